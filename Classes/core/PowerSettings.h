#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "core/RelaxedAtomic.h"

// The power meter's settings, stored as a 44-byte little-endian image (bytes
// 26-27 reserved: written as zero, never read).
struct PowerSettings {
    static constexpr std::size_t kImageSize = 44;
    using Image = std::array<uint8_t, kImageSize>;
    static constexpr std::size_t kMeasurementSlotCount = 6;

    RelaxedAtomic<int32_t> cursorTrace;          // bytes 0-3: 0 live trace, 1 reference
    RelaxedAtomic<float> persistenceTime;        // 4-7, seconds
    RelaxedAtomic<int32_t> timeScaleIndex;       // 8-11, into HardwareInfo::timeScales
    RelaxedAtomic<int32_t> amplitudeScaleIndex;  // 12-15, into HardwareInfo::amplitudeScales
    RelaxedAtomic<float> triggerPosition;        // 16-19, seconds
    RelaxedAtomic<float> triggerHoldoff;         // 20-23, seconds
    RelaxedAtomic<uint8_t> triggerAuto;          // 24: 1 automatic, 0 normal
    RelaxedAtomic<uint8_t> triggerOnPower;       // 25: 1 analog (power), 0 digital
    RelaxedAtomic<float> analogLevel;            // 28-31, dBm
    RelaxedAtomic<uint8_t> analogSlope;          // 32
    RelaxedAtomic<uint8_t> digitalType;          // 33, 0 to 3
    RelaxedAtomic<uint8_t> digitalSource1;       // 34
    RelaxedAtomic<uint8_t> digitalSource2;       // 35
    RelaxedAtomic<uint8_t> digitalSlope1;        // 36
    RelaxedAtomic<uint8_t> digitalSlope2;        // 37
    // 38-43: PowerMeasurement id shown in each read-out slot, -1 none.
    std::array<RelaxedAtomic<int8_t>, kMeasurementSlotCount> measurementSlots;

    PowerSettings();  // the defaults

    Image image() const;
    void setImage(const Image& image);
    bool applyImage(const uint8_t* data, std::size_t size);  // see applySettingsImage
};
