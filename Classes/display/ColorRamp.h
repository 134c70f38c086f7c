#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The colour schemes the user picks in the colour menu (SpectrumSettings::colorScheme
// and colorSchemeSelection); any other stored value shows grey.
enum class ColorScheme : int32_t { Rainbow = 0, Fire = 1, XRay = 2, Green = 3 };

// A table of RGB byte triples, entry 0 for the lowest value or count, the last entry
// for the highest. Views build one each time they recolour and drop it afterwards.
//
// Every generator works in single precision, one rounding per operation as written
// (the build uses -ffp-contract=off and no fast-math): the entries are compared
// byte for byte with reference tables.
class ColorRamp {
  public:
    ColorRamp() = default;
    explicit ColorRamp(uint32_t count);  // count entries of black

    uint32_t size() const { return count_; }
    static constexpr std::size_t bytesPerEntry() { return 3; }
    // Entry i's red byte is data()[3 i]; null for an empty ramp.
    const uint8_t* data() const { return rgb_.empty() ? nullptr : rgb_.data(); }
    uint8_t* data() { return rgb_.empty() ? nullptr : rgb_.data(); }

    static ColorRamp makeGrey(uint32_t count);
    static ColorRamp makeFire(uint32_t count);   // dark red, red, yellow, white
    static ColorRamp makeXRay(uint32_t count);   // blue-grey to pale cyan
    static ColorRamp makeGreen(uint32_t count);  // dark green to green
    // Hue 300 (magenta) down to 0 (red) in even steps: the density map's rainbow.
    static ColorRamp makeRainbow(uint32_t count);
    // Hue from just above 255 down to 0, slowed near both ends by a sine term so the
    // middle of the waterfall's level range gets most of the colours.
    static ColorRamp makeWaterfallRainbow(uint32_t count);

    // The ramp of a scheme for the density map (count: its level rows) and for the
    // waterfall and its colour bar. The two differ only for the rainbow.
    static ColorRamp forDensity(int32_t scheme, uint32_t count);
    static ColorRamp forWaterfall(int32_t scheme, uint32_t count);

    // Hue in degrees, saturation and value 0 to 1, into rgb[0..2]. A hue of exactly
    // 360 is red (not black); a hue outside [0, 360] or NaN gives black.
    static void hsvToRgb(float hue, float saturation, float value, uint8_t* rgb);

  private:
    void set(uint32_t entry, uint8_t red, uint8_t green, uint8_t blue);

    uint32_t count_ = 0;
    std::vector<uint8_t> rgb_;
};
