#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "core/RelaxedAtomic.h"

// The measurement cursors, stored as a 52-byte little-endian image. Fields are
// atomic because the menus change them while views on other threads read them.
struct CursorSettings {
    static constexpr std::size_t kImageSize = 52;
    using Image = std::array<uint8_t, kImageSize>;

    RelaxedAtomic<uint8_t> cursorsOn;  // byte 0
    RelaxedAtomic<uint8_t> tracking;   // 1: 0 independent, 1 the pair moves together
    // 2: 1 while the cursors are vertical lines, set along the frequency (or time) axis:
    // the pair of positions 0 and 1. The one byte every reader decides the orientation by.
    RelaxedAtomic<uint8_t> verticalOn;
    // 3: its complement, horizontal lines along the amplitude axis (positions 2 and 3).
    RelaxedAtomic<uint8_t> horizontalOn;
    RelaxedAtomic<uint8_t> unitType;  // 4: the vertical lines' unit, 0 base, 1 phase, 2 ratio
    // 5-7: [0] the vertical lines' reference (0 graticule, 1 captured pair), [1] the
    // horizontal lines' unit, [2] their reference.
    std::array<RelaxedAtomic<uint8_t>, 3> unitOptions;
    // 8-10: never interpreted, but carried through every load and save.
    std::array<RelaxedAtomic<uint8_t>, 3> reserved;
    RelaxedAtomic<uint8_t> activeCursor;  // 11
    // 12-51: normalised positions (0 to 1) as five pairs: 0 the vertical lines' x, 1 the
    // horizontal lines' y, 2 the waterfall's time lines, 3 the horizontal lines' captured
    // reference, 4 the vertical lines' one.
    std::array<RelaxedAtomic<float>, 10> positions;

    CursorSettings();  // the defaults

    Image image() const;
    void setImage(const Image& image);
    // A stored image applies only when it is at least kImageSize bytes long (surplus
    // ignored); otherwise nothing changes and the result is false.
    bool applyImage(const uint8_t* data, std::size_t size);
};
