/*
 * Checks colour ramps byte by byte against known colours, reading them as packed RGB triples. One
 * table of reference entries serves two tests: five ramps must match it exactly, the waterfall
 * rainbow within one step per channel. The other tests cover the edges of the fire ramp's
 * segments, the HSV conversion beneath the rainbows, ramps of unusual length, the choice of ramp
 * by scheme number, and copying. The tests share nothing but constants and helpers, so they can
 * run in any order.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>

#include "display/ColorRamp.h"

namespace {

using Rgb = std::array<int, 3>;

// Entry i starts at byte 3 * i, so entry 86 is bytes 258 to 260. There is no range check: i must
// be below size(), and an empty ramp has no data to read.
Rgb entry(const ColorRamp& ramp, uint32_t i) {
    const uint8_t* p = ramp.data() + 3 * i;
    return {p[0], p[1], p[2]};
}

Rgb hsv(float hue, float saturation, float value) {
    // Starts from a colour that no case expects, so a conversion that returned without writing
    // would fail instead of passing as black.
    uint8_t rgb[3] = {1, 2, 3};
    ColorRamp::hsvToRgb(hue, saturation, value, rgb);
    return {rgb[0], rgb[1], rgb[2]};
}

// The table fills these fields by position, so their order must match its columns.
struct Sample {
    uint32_t entry;
    Rgb grey, fire, xray, green, rainbow, waterfall;
};

// Reference entries of the 256-entry ramps.
const Sample kSamples[] = {
    {0, {0, 0, 0}, {85, 0, 0}, {86, 93, 84}, {0, 50, 0}, {255, 0, 255}, {63, 0, 255}},
    {64, {64, 64, 64}, {213, 0, 0}, {108, 131, 121}, {0, 101, 0}, {0, 65, 255}, {0, 99, 255}},
    {86, {86, 86, 86}, {255, 3, 0}, {115, 144, 134}, {0, 119, 0}, {0, 175, 255}, {0, 209, 255}},
    {128, {128, 128, 128}, {255, 129, 0}, {130, 169, 159}, {0, 152, 0}, {0, 255, 124}, {0, 255, 28}},
    {171, {171, 171, 171}, {255, 255, 3}, {145, 195, 185}, {0, 187, 0}, {89, 255, 0}, {248, 255, 0}},
    {200, {200, 200, 200}, {255, 255, 90}, {155, 213, 202}, {0, 210, 0}, {234, 255, 0}, {255, 127, 0}},
    {255, {255, 255, 255}, {255, 255, 255}, {174, 246, 235}, {0, 255, 0}, {255, 0, 0}, {255, 0, 0}},
};

TEST(ColorRamp, ReferenceEntriesOf256EntryRampsAreExact) {
    const ColorRamp grey = ColorRamp::makeGrey(256), fire = ColorRamp::makeFire(256),
                    xray = ColorRamp::makeXRay(256), green = ColorRamp::makeGreen(256),
                    rainbow = ColorRamp::makeRainbow(256);
    for (const Sample& s : kSamples) {
        SCOPED_TRACE("entry " + std::to_string(s.entry));
        EXPECT_EQ(entry(grey, s.entry), s.grey);
        EXPECT_EQ(entry(fire, s.entry), s.fire);
        EXPECT_EQ(entry(xray, s.entry), s.xray);
        // Green climbs evenly from 50 to 255 and fractions are cut off: entry 128 is 50 + 205 x
        // 128 / 255 = 152.9, stored as 152.
        EXPECT_EQ(entry(green, s.entry), s.green);
        // The hue falls from 300 at entry 0 to 0 at entry 255. Entry 64 has hue 224.7, which is
        // 15.3 degrees short of pure blue at 240, so green is 255 x 15.3 / 60 = 65.
        EXPECT_EQ(entry(rainbow, s.entry), s.rainbow);
    }
}

TEST(ColorRamp, WaterfallRainbowMatchesReferenceWithinOneStep) {
    // The single-precision sine may differ in its last unit between math libraries.
    const ColorRamp ramp = ColorRamp::makeWaterfallRainbow(256);
    for (const Sample& s : kSamples) {
        SCOPED_TRACE("entry " + std::to_string(s.entry));
        const Rgb got = entry(ramp, s.entry);
        // The channels are ints, so the difference may go negative before abs. Where the table has
        // 209, the values 208 to 210 pass.
        for (int c = 0; c < 3; ++c)
            EXPECT_LE(std::abs(got[c] - s.waterfall[c]), 1) << "channel " << c;
    }
}

// Each third of the ramp raises one channel: red from 85 to 255 up to entry 85, then green up to
// 170, then blue, the last two by 3 per entry. Entry 108 therefore has green 3 x 23 = 69.
TEST(ColorRamp, FireSegmentBoundariesAndSinglePrecisionDips) {
    const ColorRamp fire = ColorRamp::makeFire(256);
    const std::pair<uint32_t, Rgb> cases[] = {
        {85, {255, 0, 0}},   {86, {255, 3, 0}},     {170, {255, 255, 0}},
        {108, {254, 69, 0}}, {193, {254, 254, 69}},  // 255t + 255(1 - t) rounds below 255
    };
    for (const auto& [i, rgb] : cases)
        EXPECT_EQ(entry(fire, i), rgb) << "entry " << i;
}

TEST(ColorRamp, HsvConversion) {
    struct Case {
        float hue, saturation, value;
        Rgb rgb;
    };
    // Fractions are cut, not rounded: half of 255 is 127.5 and becomes 127. Hues outside 0 to 360,
    // and NaN, give black.
    const Case cases[] = {
        {0, 1, 1, {255, 0, 0}},     {360, 1, 1, {255, 0, 0}},  // 360 wraps to red, not black
        {361, 1, 1, {0, 0, 0}},     {-1, 1, 1, {0, 0, 0}},           {NAN, 1, 1, {0, 0, 0}},
        {120, 1, 1, {0, 255, 0}},   {240, 0.5f, 1, {127, 127, 255}}, {60, 1, 1, {255, 255, 0}},
        {300, 1, 1, {255, 0, 255}}, {200, 0, 0.5f, {127, 127, 127}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(hsv(c.hue, c.saturation, c.value), c.rgb) << "hue " << c.hue;
}

TEST(ColorRamp, EmptyAndSingleEntryRamps) {
    using Maker = std::function<ColorRamp(uint32_t)>;
    const std::pair<const char*, Maker> makers[] = {
        {"grey", ColorRamp::makeGrey},       {"fire", ColorRamp::makeFire},
        {"xray", ColorRamp::makeXRay},       {"green", ColorRamp::makeGreen},
        {"rainbow", ColorRamp::makeRainbow}, {"waterfall", ColorRamp::makeWaterfallRainbow},
    };
    // One entry: the first colour of the step ramps; black for the rainbows, whose hue is 0/0.
    const Rgb single[] = {{0, 0, 0}, {85, 0, 0}, {86, 93, 84}, {0, 50, 0}, {0, 0, 0}, {0, 0, 0}};
    // The index m pairs each maker with its colour in single, so both lists must keep the same
    // order.
    for (std::size_t m = 0; m < std::size(makers); ++m) {
        SCOPED_TRACE(makers[m].first);
        const ColorRamp empty = makers[m].second(0);
        EXPECT_EQ(empty.size(), 0u);
        EXPECT_EQ(empty.data(), nullptr);
        const ColorRamp one = makers[m].second(1);
        // Must stop the test on failure, since the next line reads entry 0.
        ASSERT_EQ(one.size(), 1u);
        EXPECT_EQ(entry(one, 0), single[m]);
    }
}

TEST(ColorRamp, StepRampsSpreadOverOtherCounts) {
    // 11 entries: step v = trunc(i x 255 / 10), so entry 5 is 127 and the last 255.
    const ColorRamp grey = ColorRamp::makeGrey(11);
    // 1 x 255 / 10 is 25.5, cut to 25.
    EXPECT_EQ(entry(grey, 1), (Rgb{25, 25, 25}));
    EXPECT_EQ(entry(grey, 5), (Rgb{127, 127, 127}));
    EXPECT_EQ(entry(grey, 10), (Rgb{255, 255, 255}));
    const ColorRamp rainbow = ColorRamp::makeRainbow(3);  // hues 300, 150, 0
    EXPECT_EQ(entry(rainbow, 0), (Rgb{255, 0, 255}));
    // Hue 150 lies half-way from green at 120 to cyan at 180, so blue is half of 255, cut to 127.
    EXPECT_EQ(entry(rainbow, 1), (Rgb{0, 255, 127}));
    EXPECT_EQ(entry(rainbow, 2), (Rgb{255, 0, 0}));
}

TEST(ColorRamp, SchemeSelectsGeneratorPerView) {
    struct Case {
        int32_t scheme;
        ColorRamp density, waterfall;
    };
    // Scheme 0 alone differs between the two views. A negative scheme gives grey in both, as 4
    // does.
    const Case cases[] = {
        {0, ColorRamp::makeRainbow(256), ColorRamp::makeWaterfallRainbow(256)},
        {1, ColorRamp::makeFire(256), ColorRamp::makeFire(256)},
        {2, ColorRamp::makeXRay(256), ColorRamp::makeXRay(256)},
        {3, ColorRamp::makeGreen(256), ColorRamp::makeGreen(256)},
        {4, ColorRamp::makeGrey(256), ColorRamp::makeGrey(256)},
        {-1, ColorRamp::makeGrey(256), ColorRamp::makeGrey(256)},
    };
    auto same = [](const ColorRamp& a, const ColorRamp& b) {
        // The sizes are compared first, so that equal() cannot read past the end of a shorter b.
        return a.size() == b.size() && std::equal(a.data(), a.data() + 3 * a.size(), b.data());
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(same(ColorRamp::forDensity(c.scheme, 256), c.density)) << "scheme " << c.scheme;
        EXPECT_TRUE(same(ColorRamp::forWaterfall(c.scheme, 256), c.waterfall)) << "scheme " << c.scheme;
    }
}

TEST(ColorRamp, CopyOutlivesOriginal) {
    ColorRamp copy;
    // Starts with four entries, so the assignment below has to replace existing contents, while
    // copy starts out default-constructed.
    ColorRamp assigned(4);
    {
        const ColorRamp original = ColorRamp::makeFire(256);
        copy = original;
        ColorRamp constructed(original);
        // Copies a copy, so both the copy constructor and assignment are covered. Both sources are
        // destroyed at the end of this block, and the checks after it would read freed memory if a
        // copy merely pointed into them.
        assigned = constructed;
    }
    ASSERT_EQ(copy.size(), 256u);
    EXPECT_EQ(entry(copy, 86), (Rgb{255, 3, 0}));
    ASSERT_EQ(assigned.size(), 256u);
    EXPECT_EQ(entry(assigned, 255), (Rgb{255, 255, 255}));
}

}  // namespace
