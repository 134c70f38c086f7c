#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "core/RelaxedAtomic.h"
#include "core/RgbColor.h"

// How one power trace is drawn (the live trace and the reference trace each have
// one), stored as a 12-byte little-endian image (bytes 1-3 and 11 reserved).
struct TraceChannel {
    static constexpr std::size_t kImageSize = 12;
    using Image = std::array<uint8_t, kImageSize>;

    RelaxedAtomic<uint8_t> visible;  // byte 0
    RelaxedAtomic<float> offset;     // 4-7, dB added to the drawn trace
    RgbColor color;                  // 8-10

    TraceChannel(uint8_t visible, RgbColor color);
    // The defaults of AppState::powerChannel and AppState::referenceChannel.
    static TraceChannel powerDefaults();
    static TraceChannel referenceDefaults();

    Image image() const;
    void setImage(const Image& image);
    bool applyImage(const uint8_t* data, std::size_t size);  // see applySettingsImage
};
