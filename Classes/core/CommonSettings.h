#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "core/RelaxedAtomic.h"

// Settings shared by the spectrum and power modes, stored as a 12-byte
// little-endian image (bytes 5-6 and 11 reserved: written as zero, never read).
struct CommonSettings {
    static constexpr std::size_t kImageSize = 12;
    using Image = std::array<uint8_t, kImageSize>;

    RelaxedAtomic<float> externalAttenuation;   // bytes 0-3, dB added while an accessory is connected
    RelaxedAtomic<uint8_t> internalAttenIndex;  // 4, step of the internal attenuator
    RelaxedAtomic<uint8_t> traceStyle;          // 7: 0 lines, 1 dots
    RelaxedAtomic<uint8_t> spectrumMode;        // 8: 1 spectrum analyser, 0 power meter
    RelaxedAtomic<uint8_t> powerUnits;          // 9: 0 dBm, 1 watts
    RelaxedAtomic<uint8_t> showAxisLegends;     // 10

    CommonSettings();  // the defaults

    Image image() const;
    void setImage(const Image& image);
    bool applyImage(const uint8_t* data, std::size_t size);  // see applySettingsImage
};
