// The overlay's pure parts: the channel span of every kind of access point in both
// bands, the fade and level animation on a stepped clock, colours, label placement, the
// batches the drawing takes, what a touch hits, and the picker's rows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "core/AccessPoint.h"
#include "core/AppState.h"
#include "core/Localization.h"
#include "wifi/AccessPointOverlay.h"

namespace {

using P = AccessPoint::Protocol;
using Span = AccessPointOverlay::Span;

// Builds an access point from just the fields that describe its channel; the others keep their
// defaults. In the cases below a secondary of 1 lies above the primary, 2 below it and 0 means
// none, and a width of -1 means that no width was reported.
AccessPoint accessPoint(int32_t band, uint8_t protocols, uint16_t channel, int32_t width,
                        int32_t secondary = 0, uint32_t seg1 = 0, uint32_t seg2 = 0) {
    AccessPoint ap;
    ap.band = band;
    ap.protocols = protocols;
    ap.channel = channel;
    ap.channelWidth = width;
    ap.secondaryChannel = secondary;
    ap.channelSegment1 = seg1;
    ap.channelSegment2 = seg2;
    return ap;
}

// Each case pins down which rule wins when several could apply: the mode first, then the width,
// then the secondary channel. With ax among the modes, for example, a width of 40 and a secondary
// below are both ignored: channel 6 stays centred at 37 with the 22 and 20 MHz edges.
TEST(AccessPointOverlay, TwoPointFourGigahertzShapesByModeAndWidth) {
    const uint8_t bgn = P::Protocol80211b | P::Protocol80211g | P::Protocol80211n;
    struct Case {
        const char* what;
        AccessPoint ap;
        bool ellipse;
        float centre, bottom, top;  // MHz from 2,400 MHz
    };
    // Centres count from 2,400 MHz, so channel 6 at 2,437 MHz is 37. A secondary channel shifts a
    // 40 MHz shape by 10 MHz: channel 11 is at 62 and goes down to 52, channel 9 is at 52 and goes
    // up to 62. Where the pair would leave the band, as below channel 4 or above channel 10, the
    // shape keeps the primary's centre (27 and 57).
    const Case cases[] = {
        {"b alone is the DSSS ellipse", accessPoint(0, P::Protocol80211b, 1, 20), true, 12, 22, 20},
        {"b on channel 14 sits 12 MHz above 13", accessPoint(0, P::Protocol80211b, 14, 20), true, 87, 22, 20},
        {"b with g: g dominates", accessPoint(0, P::Protocol80211b | P::Protocol80211g, 6, 20), false, 37, 20,
         16.25f},
        {"n 20 MHz", accessPoint(0, bgn, 11, 20), false, 62, 20, 16.25f},
        {"n width not reported", accessPoint(0, bgn, 6, -1), false, 37, 20, 16.25f},
        {"n reporting 80 MHz in 2.4 GHz", accessPoint(0, bgn, 6, 80), false, 37, 20, 16.25f},
        {"g 10 MHz", accessPoint(0, P::Protocol80211g, 3, 10), false, 22, 10, 10},
        {"n other width", accessPoint(0, bgn, 3, 30), false, 22, 22, 20},
        {"40 MHz secondary below on 11", accessPoint(0, bgn, 11, 40, 2), false, 52, 40, 33.75f},
        {"40 MHz secondary below on 5", accessPoint(0, bgn, 5, 40, 2), false, 22, 40, 33.75f},
        {"40 MHz secondary below on 4: no room", accessPoint(0, bgn, 4, 40, 2), false, 27, 40, 33.75f},
        {"40 MHz secondary above on 9", accessPoint(0, bgn, 9, 40, 1), false, 62, 40, 33.75f},
        {"40 MHz secondary above on 10: no room", accessPoint(0, bgn, 10, 40, 1), false, 57, 40, 33.75f},
        {"40 MHz without a secondary", accessPoint(0, bgn, 6, 40, 0), false, 37, 40, 33.75f},
        {"ax dominates n", accessPoint(0, P::Protocol80211ax | bgn, 6, 40, 2), false, 37, 22, 20},
        {"a in 2.4 GHz", accessPoint(0, P::Protocol80211a, 6, 20), false, 37, 22, 20},
        {"no mode at all", accessPoint(0, 0, 6, 20), false, 37, 22, 20},
        {"channel byte is the low byte", accessPoint(0, P::Protocol80211g, 0x0106, 20), false, 37, 20,
         16.25f},
    };
    for (const Case& c : cases) {
        Span s;
        // The assertion ends the whole test when no span comes back, so the checks below never
        // read a span that was not filled in. The cases after the failing one are then not run.
        ASSERT_TRUE(AccessPointOverlay::span(c.ap, &s)) << c.what;
        EXPECT_EQ(s.isEllipse, c.ellipse) << c.what;
        EXPECT_FLOAT_EQ(s.centreMHz, c.centre) << c.what;
        EXPECT_FLOAT_EQ(s.bottomMHz, c.bottom) << c.what;
        EXPECT_FLOAT_EQ(s.topMHz, c.top) << c.what;
    }
}

// In this band the result may also be that nothing is drawn, so each case says whether span
// returns true. The cases vary the width, the secondary channel and the two segment fields to show
// which of them decides the centre.
TEST(AccessPointOverlay, FiveGigahertzBlocksByWidthAndSegments) {
    const uint8_t ac = P::Protocol80211a | P::Protocol80211n | P::Protocol80211ac;
    struct Case {
        const char* what;
        AccessPoint ap;
        bool drawn;
        int centreChannel, width;
    };
    // The centre is given as a channel number. At 40 MHz the secondary moves it by two: 36 with
    // its secondary above and 40 with its secondary below both give 38, the same block seen from
    // either half. A segment of 0 or 255 counts as absent. A segment that is present can overrule
    // the secondary: 36 with segment 42 becomes the 80 MHz block around 42, and with segment 37,
    // which names no block, nothing is drawn.
    const Case cases[] = {
        {"20 MHz", accessPoint(1, ac, 36, 20), true, 36, 20},
        {"channel 165 is drawn", accessPoint(1, ac, 165, 20), true, 165, 20},
        {"channel 169 is not", accessPoint(1, ac, 169, 20), false, 0, 0},
        {"below channel 36", accessPoint(1, ac, 32, 20), false, 0, 0},
        {"10 MHz", accessPoint(1, ac, 36, 10), false, 0, 0},
        {"width not reported", accessPoint(1, ac, 36, -1), false, 0, 0},
        {"40 MHz on its centre", accessPoint(1, ac, 38, 40), true, 38, 40},
        {"40 MHz secondary above", accessPoint(1, ac, 36, 40, 1), true, 38, 40},
        {"40 MHz secondary below", accessPoint(1, ac, 40, 40, 2), true, 38, 40},
        {"40 MHz without a secondary", accessPoint(1, ac, 36, 40, 0), true, 36, 40},
        {"segments 255 are none", accessPoint(1, ac, 100, 40, 1, 255, 255), true, 102, 40},
        {"40 MHz segment on its own primary", accessPoint(1, ac, 36, 40, 1, 36), true, 36, 40},
        {"40 MHz segment naming the 40 MHz centre", accessPoint(1, ac, 36, 40, 1, 38), true, 38, 40},
        {"40 MHz primary a centre, segment elsewhere", accessPoint(1, ac, 46, 40, 0, 44), true, 46, 40},
        {"40 MHz segment naming nothing", accessPoint(1, ac, 36, 40, 1, 37), false, 0, 0},
        {"40 MHz segment in an 80 MHz block", accessPoint(1, ac, 36, 40, 1, 42), true, 42, 80},
        {"80 MHz by its segment", accessPoint(1, ac, 36, 80, 0, 42), true, 42, 80},
        {"80 MHz on a primary that is an 80 MHz centre", accessPoint(1, ac, 42, 80), true, 42, 80},
        {"80 MHz upper block", accessPoint(1, ac, 157, 80, 0, 155), true, 155, 80},
        {"80 MHz without a block", accessPoint(1, ac, 36, 80), false, 0, 0},
        {"80 MHz, second segment the same", accessPoint(1, ac, 36, 80, 0, 42, 42), true, 42, 80},
        {"160 MHz by the first segment", accessPoint(1, ac, 36, 160, 0, 50), true, 50, 160},
        {"160 MHz by the second segment", accessPoint(1, ac, 36, 160, 0, 42, 50), true, 50, 160},
        {"160 MHz primary a 160 MHz centre", accessPoint(1, ac, 114, 160), true, 114, 160},
        {"two different 80 MHz segments", accessPoint(1, ac, 36, 160, 0, 42, 58), true, 42, 160},
        {"160 MHz without a block", accessPoint(1, ac, 36, 160, 0, 46), false, 0, 0},
        {"a band of neither Wi-Fi plot", accessPoint(2, ac, 36, 20), false, 0, 0},
    };
    for (const Case& c : cases) {
        Span s;
        const bool drawn = AccessPointOverlay::span(c.ap, &s);
        ASSERT_EQ(drawn, c.drawn) << c.what;
        // For a case that is not drawn, the centre and width in the table are only fillers and the
        // span holds no result to compare.
        if (!drawn) {
            continue;
        }
        EXPECT_FALSE(s.isEllipse) << c.what;
        // Channel n lies at 5,000 + 5n MHz and this plot counts from 5,145 MHz, hence 5n - 145.
        // Channel 38 gives 45 MHz, channel 36 gives 35.
        EXPECT_FLOAT_EQ(s.centreMHz, 5.0f * static_cast<float>(c.centreChannel) - 145.0f) << c.what;
        EXPECT_FLOAT_EQ(s.bottomMHz, static_cast<float>(c.width)) << c.what;
        // Top and bottom are equally wide: 5 GHz shapes are plain blocks, without the narrower top
        // of the 2.4 GHz ones.
        EXPECT_FLOAT_EQ(s.topMHz, static_cast<float>(c.width)) << c.what;
    }
}

// An access point as the merge leaves a new one (no fade yet, level at its RSSI), then
// rescanned at another level.
AccessPoint rescanned(float previousLevel, float rssi) {
    AccessPoint ap;
    // The fade is already complete, so in the tests that use this helper only the level moves,
    // unless they set the progress back themselves.
    ap.appearProgress = 1.0f;
    ap.displayedLevel = previousLevel;
    // The start level equals the displayed level and the target equals the RSSI, which is the
    // state at the very beginning of a move. Setting just one of a pair would describe a move
    // already under way.
    ap.animationStartLevel = previousLevel;
    ap.targetLevel = rssi;
    ap.rssi = rssi;
    return ap;
}

// Steps the animation the way a frame does: the elapsed time goes through animationInterval first,
// so a dt that counts as a pause moves nothing. Tests that need a long step to take effect call
// animate directly. The access point is changed in place, so consecutive runs continue one
// another.
void run(AccessPoint& ap, int frames, float dt) {
    for (int i = 0; i < frames; ++i) {
        AccessPointOverlay::animate(ap, AccessPointOverlay::animationInterval(dt, true));
    }
}

// 90 frames at 60 per second are 1.5 s, half of the fade. The next 91 bring the total to 181, one
// more than the 180 that make three seconds, so rounding in the summed steps cannot leave the
// progress just short of 1, and the extra frame shows that it stops there. The level already
// stands at its RSSI and must not move meanwhile.
TEST(AccessPointOverlay, NewAccessPointFadesInOverThreeSeconds) {
    AccessPoint ap;
    ap.rssi = ap.displayedLevel = ap.targetLevel = -60.0f;
    run(ap, 90, 1.0f / 60.0f);
    EXPECT_NEAR(ap.appearProgress, 0.5f, 1e-3f);
    run(ap, 91, 1.0f / 60.0f);
    EXPECT_FLOAT_EQ(ap.appearProgress, 1.0f);
    EXPECT_FLOAT_EQ(ap.displayedLevel, -60.0f);
}

// The way up is 30 dB in three seconds, or 10 dB a second: after 1.5 s the level is 15 dB above
// -80, at -65. The second run goes slightly past three seconds to show that the level stops.
TEST(AccessPointOverlay, RisingLevelReachesTheRssiInThreeSecondsAndStops) {
    AccessPoint ap = rescanned(-80.0f, -50.0f);
    run(ap, 90, 1.0f / 60.0f);
    EXPECT_NEAR(ap.displayedLevel, -65.0f, 0.01f);  // a constant rate
    run(ap, 95, 1.0f / 60.0f);
    EXPECT_FLOAT_EQ(ap.displayedLevel, -50.0f);

    // Long frames land on the RSSI instead of passing it.
    AccessPoint slow = rescanned(-80.0f, -50.0f);
    // Each 0.9 s frame is worth 9 dB: -71, -62, -53, and the fourth would reach -44 if the step
    // were not cut off at -50.
    for (int i = 0; i < 4; ++i) {
        run(slow, 1, 0.9f);
        EXPECT_LE(slow.displayedLevel, -50.0f);
    }
    EXPECT_FLOAT_EQ(slow.displayedLevel, -50.0f);
}

// Falling is an easing, not a constant rate: a step takes dt/3 of the remaining distance. The
// first frame covers 30/180, about 0.17 dB, and later ones less, so in these 60 frames the level
// must drop every time without arriving. After one second it is near -58.5.
TEST(AccessPointOverlay, FallingLevelApproachesTheRssiWithoutPassingIt) {
    AccessPoint ap = rescanned(-50.0f, -80.0f);
    float previous = ap.displayedLevel;
    for (int i = 0; i < 60; ++i) {
        run(ap, 1, 1.0f / 60.0f);
        EXPECT_LT(ap.displayedLevel, previous);
        EXPECT_GT(ap.displayedLevel, -80.0f);
        previous = ap.displayedLevel;
    }
    // A third of what remains per second: after 1 s about 30 x (1 - e^(-1/3)) below.
    EXPECT_NEAR(ap.displayedLevel, -50.0f - 30.0f * (1.0f - std::exp(-1.0f / 3.0f)), 0.1f);

    // A step longer than the whole way stops at the RSSI and stays there, rather than
    // running away below it.
    AccessPointOverlay::animate(ap, 5.0f);
    EXPECT_FLOAT_EQ(ap.displayedLevel, -80.0f);
    run(ap, 60, 1.0f / 60.0f);
    EXPECT_FLOAT_EQ(ap.displayedLevel, -80.0f);
}

TEST(AccessPointOverlay, LevelWithinAPixelOfTheRssiLandsOnIt) {
    // settleWithin is one device pixel in dB; a level that comes closer lands on the RSSI
    // and stays there, one still further away keeps easing.
    struct Case {
        float from, rssi, settleWithin;
        bool lands;
    } const cases[] = {
        {-50.0f, -80.0f, 0.2f, false},   // far above: eases down
        {-79.9f, -80.0f, 0.2f, true},    // falling, a fraction of a pixel left
        {-80.1f, -80.0f, 0.2f, true},    // rising, likewise
        {-79.0f, -80.0f, 0.2f, false},   // five pixels left
        {-79.99f, -80.0f, 0.0f, false},  // no pixel size known: the easing as it is
    };
    // Landing is tested by exact equality, because a level that lands takes the RSSI's own value
    // and not one close to it. At -79.9 with 0.2 dB per pixel the 0.1 dB left is under the limit;
    // at -79 the 1 dB left is not.
    for (const Case& c : cases) {
        AccessPoint ap = rescanned(c.from, c.rssi);
        AccessPointOverlay::animate(ap, 1.0f / 60.0f, c.settleWithin);
        EXPECT_EQ(ap.displayedLevel == c.rssi, c.lands) << c.from << " " << c.settleWithin;
        // Whichever way it moves, the level stays between where it began and the RSSI, so landing
        // never overshoots.
        EXPECT_GE(ap.displayedLevel, std::min(c.from, c.rssi));
        EXPECT_LE(ap.displayedLevel, std::max(c.from, c.rssi));
        // A second frame must leave a landed level alone; otherwise it would start to move again
        // around the RSSI.
        if (c.lands) {
            AccessPointOverlay::animate(ap, 1.0f / 60.0f, c.settleWithin);
            EXPECT_EQ(ap.displayedLevel, c.rssi);
            EXPECT_EQ(ap.targetLevel, c.rssi);
        }
    }

    // A fall of 30 dB at a fifth of a dB per pixel settles in about 3 ln(150) = 15 s.
    AccessPoint ap = rescanned(-50.0f, -80.0f);
    // The distance left is 30 e^(-t/3) dB, which falls to 0.2 after about 15 s, or some 900
    // frames. The limit of 3,600 frames ends the loop if the level never lands; the time would
    // then read 60 s and fail the check below.
    int frames = 0;
    while (ap.displayedLevel != -80.0f && frames < 60 * 60) {
        AccessPointOverlay::animate(ap, 1.0f / 60.0f, 0.2f);
        ++frames;
    }
    EXPECT_NEAR(frames / 60.0f, 3.0f * std::log(150.0f), 0.5f);
}

// A frame's time counts only if an update ran and the time is a plausible number. After a pause,
// or with a negative or NaN time, the interval is zero, so the animation resumes where it stood
// instead of jumping.
TEST(AccessPointOverlay, FrameAfterAPauseCountsAsNoTime) {
    EXPECT_FLOAT_EQ(AccessPointOverlay::animationInterval(1.0f / 60.0f, true), 1.0f / 60.0f);
    EXPECT_EQ(AccessPointOverlay::animationInterval(1.0f / 60.0f, false), 0.0f);  // no update ran
    EXPECT_EQ(AccessPointOverlay::animationInterval(12.0f, true), 0.0f);
    EXPECT_EQ(AccessPointOverlay::animationInterval(-1.0f, true), 0.0f);
    EXPECT_EQ(AccessPointOverlay::animationInterval(NAN, true), 0.0f);

    AccessPoint ap = rescanned(-80.0f, -50.0f);
    // The fade is set back to 0.2 so that both animations have some way to go; with either one
    // finished, time that slipped through could go unnoticed. Thirty seconds would complete both.
    ap.appearProgress = 0.2f;
    run(ap, 1, 30.0f);
    EXPECT_FLOAT_EQ(ap.displayedLevel, -80.0f);
    EXPECT_FLOAT_EQ(ap.appearProgress, 0.2f);
}

// With no RSSI there is nothing to move towards, so the displayed level holds. With no displayed
// level there is nothing to ease from, so the first frame takes the RSSI at once. In both cases a
// NaN must not spread into the displayed level, where later steps could not get rid of it.
TEST(AccessPointOverlay, UnknownLevels) {
    AccessPoint noRssi = rescanned(-70.0f, NAN);
    run(noRssi, 30, 1.0f / 60.0f);
    EXPECT_FLOAT_EQ(noRssi.displayedLevel, -70.0f);

    AccessPoint neverDrawn = rescanned(NAN, -60.0f);
    run(neverDrawn, 1, 1.0f / 60.0f);
    EXPECT_FLOAT_EQ(neverDrawn.displayedLevel, -60.0f);
}

// The height is linear between the two ends of the range: -60 is 40 of the 80 dB above -100, so
// 100 of 200 points. Levels outside the range are held at its ends. An unknown level, or a range
// whose ends coincide and would mean dividing by zero, gives 0.
TEST(AccessPointOverlay, LevelHeightStaysInsideThePlot) {
    EXPECT_FLOAT_EQ(AccessPointOverlay::levelHeight(-60.0f, -100.0f, -20.0f, 200.0f), 100.0f);
    EXPECT_FLOAT_EQ(AccessPointOverlay::levelHeight(-10.0f, -100.0f, -20.0f, 200.0f), 200.0f);
    EXPECT_FLOAT_EQ(AccessPointOverlay::levelHeight(-130.0f, -100.0f, -20.0f, 200.0f), 0.0f);
    EXPECT_FLOAT_EQ(AccessPointOverlay::levelHeight(NAN, -100.0f, -20.0f, 200.0f), 0.0f);
    EXPECT_FLOAT_EQ(AccessPointOverlay::levelHeight(-60.0f, -20.0f, -20.0f, 200.0f), 0.0f);
}

// Without a highlight the trace colour is used. With one, the access point whose BSSID matches
// turns white and any other grey. The fade only sets the alpha: 0.5 x 255 is 127.5, cut to 127.
TEST(AccessPointOverlay, ColoursFollowTheHighlightAndTheFade) {
    AccessPoint ap;
    ap.bssid = {1, 2, 3, 4, 5, 6};
    ap.traceColor = {10, 200, 30, 255};
    ap.appearProgress = 0.5f;
    const std::array<uint8_t, 6> other{9, 9, 9, 9, 9, 9};
    EXPECT_EQ(AccessPointOverlay::colour(ap, false, ap.bssid), (std::array<uint8_t, 4>{10, 200, 30, 127}));
    EXPECT_EQ(AccessPointOverlay::colour(ap, true, ap.bssid), (std::array<uint8_t, 4>{255, 255, 255, 127}));
    EXPECT_EQ(AccessPointOverlay::colour(ap, true, other), (std::array<uint8_t, 4>{96, 96, 96, 127}));
}

TEST(AccessPointOverlay, LabelSitsOnTheShapeButNeverLeavesTheTop) {
    // The y is the label's centre. A label 20 high on a shape of 100 is centred at 110. On a shape
    // of 190 it would be centred at 200 and reach 210, past the plot's 200, so it is held at 190.
    EXPECT_EQ(AccessPointOverlay::labelPosition(40.0f, 20.0f, 100.0f, 200.0f), cocos2d::Vec2(40.0f, 110.0f));
    EXPECT_EQ(AccessPointOverlay::labelPosition(40.0f, 20.0f, 190.0f, 200.0f), cocos2d::Vec2(40.0f, 190.0f));
    EXPECT_EQ(AccessPointOverlay::labelFontSize(3), 13.0f);
    EXPECT_EQ(AccessPointOverlay::labelFontSize(0), 10.0f);
    EXPECT_EQ(AccessPointOverlay::labelFontSize(7), 5.0f);
}

// A shape for the touch test, with its base at y 0 and its sides given as full widths, not half
// widths. An ellipse there gets the same width twice.
AccessPointShape shape(bool ellipse, float centre, float height, float bottom, float top) {
    AccessPointShape s;
    s.isEllipse = ellipse;
    s.centreX = centre;
    s.height = height;
    s.bottomWidth = bottom;
    s.topWidth = top;
    return s;
}

// The result gives each item a batch number, and batches are drawn in rising order: even numbers
// hold shapes, odd ones names. Fewer batches mean fewer draws, but an item may move to an earlier
// batch only where the picture stays the same.
TEST(AccessPointOverlay, BatchesKeepWhatCoversWhatWhereItShows) {
    using Drawn = AccessPointOverlay::Drawn;
    const std::array<uint8_t, 4> grey{96, 96, 96, 255};
    const std::array<uint8_t, 4> white{255, 255, 255, 255};
    // This colour is translucent. Two translucent layers can blend differently in the other order
    // even if their colour is equal, so fading items must keep their order wherever they meet.
    const std::array<uint8_t, 4> fading{96, 96, 96, 120};
    const cocos2d::Rect left(0, 0, 100, 100);
    const cocos2d::Rect overLeft(50, 50, 100, 40);       // meets left
    const cocos2d::Rect right(300, 0, 100, 100);         // meets neither
    const cocos2d::Rect pastOverLeft(140, 80, 100, 20);  // meets overLeft only
    const cocos2d::Rect pastThat(200, 95, 90, 20);       // meets pastOverLeft only
    // Inside this test the name hides the free function shape above; here it makes a drawn item
    // from a box and a colour.
    auto shape = [](const cocos2d::Rect& box, const std::array<uint8_t, 4>& rgba) {
        return Drawn{false, box, rgba};
    };
    auto name = [](const cocos2d::Rect& box, const std::array<uint8_t, 4>& rgba) {
        return Drawn{true, box, rgba};
    };
    struct Case {
        const char* what;
        std::vector<Drawn> items;
        std::vector<int> batches;
    };
    // Take the second case: the white shape meets the grey name in batch 1, so it goes to 2. Its
    // own white name may be drawn before or after it, and only has to follow the grey shape and
    // the grey name, so it stays in 1. The last grey name meets the white shape and so ends up in
    // 3.
    const Case cases[] = {
        {"a grey crowd: every shape in one draw, every name in the next",
         {shape(left, grey), name(overLeft, grey), shape(overLeft, grey), name(left, grey),
          shape(right, grey)},
         {0, 1, 0, 1, 0}},
        {"the chosen one over a grey name it meets comes after it, and so does what covers it",
         {shape(left, grey), name(overLeft, grey), shape(overLeft, white), name(left, white),
          shape(left, grey), name(overLeft, grey)},
         {0, 1, 2, 1, 2, 3}},
        {"what meets nothing of another colour stays in the first two batches",
         {shape(left, grey), name(left, grey), shape(right, white), name(right, white)},
         {0, 1, 0, 1}},
        {"while fading, a name goes after its own shape, and a shape it meets after it",
         {shape(left, fading), name(overLeft, fading), shape(overLeft, fading), name(right, fading)},
         {0, 1, 2, 1}},
        {"names meeting in one colour keep their order (antialiased glyphs do not commute)",
         {shape(left, grey), name(overLeft, grey), shape(overLeft, white), name(pastOverLeft, grey),
          name(pastThat, grey)},
         {0, 1, 2, 3, 3}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AccessPointOverlay::batches(c.items), c.batches) << c.what;
    }
}

// The rule the batching keeps, asked of every earlier item: the batch after the highest one of
// an earlier item whose box meets this one's, unless the two may go in either order.
std::vector<int> batchesOneByOne(const std::vector<AccessPointOverlay::Drawn>& items) {
    std::vector<int> batch(items.size(), 0);
    for (std::size_t i = 0; i < items.size(); ++i) {
        int after = 0;
        for (std::size_t j = 0; j < i; ++j) {
            // Order does not matter between two items of one opaque colour, since whichever comes
            // second paints the same colour. Two names are excepted, because the soft edges of
            // their glyphs blend.
            const bool eitherOrder = items[j].rgba == items[i].rgba && items[i].rgba[3] == 255 &&
                                     !(items[j].isName && items[i].isName);
            if (!eitherOrder && items[j].box.intersectsRect(items[i].box)) {
                // Items of the same kind may share a batch even when they meet, which is right
                // only as long as a batch draws its items in list order. A shape and a name cannot
                // share one, so the later item goes at least one batch further.
                after = std::max(after, batch[j] + (items[j].isName == items[i].isName ? 0 : 1));
            }
        }
        // The step above already yields numbers of the right parity, even for shapes and odd for
        // names. Rounding up therefore matters only for a name that has nothing to follow: it
        // moves from 0 to 1.
        const int parity = items[i].isName ? 1 : 0;
        batch[i] = after % 2 == parity ? after : after + 1;
    }
    return batch;
}

TEST(AccessPointOverlay, BatchesOfCrowdedSitesAreThoseOfTheRuleAskedOfEveryEarlierItem) {
    using Drawn = AccessPointOverlay::Drawn;
    // The fixed seed makes a failing site come back on the next run. The numbers are reduced with
    // a remainder because the standard fixes the generator's output but not that of its
    // distributions, which can differ between libraries.
    std::mt19937 random(20261217);
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    // The order matters, since a layout uses the first few entries: two give grey and white, four
    // are all opaque, and six add the two translucent colours whose order must be kept.
    const std::array<uint8_t, 4> palette[] = {{96, 96, 96, 255},  {255, 255, 255, 255}, {60, 160, 250, 255},
                                              {200, 40, 40, 255}, {96, 96, 96, 120},    {60, 160, 250, 7}};
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Layout {
        const char* what;
        int sites;
        int accessPoints;  // at most
        int colours;       // the first so many of the palette
        bool odd;          // now and then a box that is empty, turned over, NaN or infinite
    };
    const Layout layouts[] = {
        {"a few access points", 200, 6, 6, false},
        {"a settled grey crowd with the chosen one", 20, 300, 2, false},
        {"trace colours", 20, 300, 4, false},
        {"fading in", 20, 300, 6, false},
        {"odd boxes among them", 60, 40, 6, true},
    };
    for (const Layout& layout : layouts) {
        for (int site = 0; site < layout.sites; ++site) {
            // Shapes stand on the plot's bottom edge over one of a few channel spans (so that
            // edges coincide and boxes touch), their names on top of them.
            std::vector<Drawn> items;
            // The count runs from 0 up to and including the layout's maximum, so empty lists are
            // tried too.
            const int count = pick(layout.accessPoints + 1);
            for (int a = 0; a < count; ++a) {
                const auto& rgba = palette[pick(layout.colours)];
                const float left = 25.0f * static_cast<float>(pick(14));
                // The span is 25, 50 or 75 points wide; the extra 4 are a margin of 2 on each
                // side, matching the origin at left - 2 and the height + 4 in the box below.
                const float width = 25.0f * static_cast<float>(1 + pick(3)) + 4.0f;
                const float height = 4.0f * static_cast<float>(pick(100));
                items.push_back({false, cocos2d::Rect(left - 2.0f, -2.0f, width, height + 4.0f), rgba});
                // About one shape in ten goes without a name, so shapes and names do not simply
                // alternate.
                if (pick(10) != 0) {
                    const float nameWidth = 60.0f + static_cast<float>(pick(60));
                    items.push_back(
                        {true,
                         cocos2d::Rect(left + width / 2.0f - nameWidth / 2.0f, height, nameWidth, 17.0f),
                         rgba});
                }
                if (layout.odd && pick(6) == 0) {
                    const float oddValues[] = {nan, inf, -inf, 0.0f, -30.0f};
                    // The box changed is that of the item added last: the name if there is one,
                    // otherwise the shape. The reference is valid only until the next push_back,
                    // which may move the vector's items.
                    cocos2d::Rect& box = items.back().box;
                    (pick(2) == 0 ? box.origin.x : box.size.width) = oddValues[pick(5)];
                    if (pick(3) == 0) {
                        box.size.height = oddValues[pick(5)];
                    }
                }
            }
            // Batch numbers must be equal item by item; an order that merely looks the same is not
            // enough. For odd boxes the reference asks intersectsRect itself, so its answer for a
            // NaN or infinite box is the one to match.
            EXPECT_EQ(AccessPointOverlay::batches(items), batchesOneByOne(items))
                << layout.what << ", site " << site;
        }
    }
}

// If the point lies in a label, only the labels' access points are returned; the shapes are asked
// only when no label is hit. More than one may come back, by rising index.
TEST(AccessPointOverlay, TouchesHitLabelsBeforeShapes) {
    // 0: trapezoid 100 wide at the bottom, 80 at the top (100 high) around x 200;
    // 1: ellipse 60 wide, 100 high around x 230; 2: flat, nothing to hit.
    const std::vector<AccessPointShape> shapes{shape(false, 200, 100, 100, 80), shape(true, 230, 100, 60, 60),
                                               shape(false, 400, 0, 40, 30)};
    using Boxes = std::vector<std::pair<std::size_t, cocos2d::Rect>>;
    // Label 0 over both shapes' middle, label 1 overlapping it to the right.
    const Boxes labels{{0, cocos2d::Rect(180, 60, 40, 16)}, {1, cocos2d::Rect(200, 66, 50, 16)}};
    using List = std::vector<std::size_t>;
    struct Case {
        const char* what;
        cocos2d::Vec2 p;
        List hit;
    };
    // The trapezoid's half width shrinks from 50 to 40 over its height: at y 2 the left edge is at
    // 150.2, so 152 is inside; at y 98 it is at 159.8, so 155 is outside. The ellipse is the upper
    // half of one centred on the base: 28 from its middle is within 29.4 at y 20, but beyond 18 at
    // y 80. A flat shape has no height to divide by and is never hit.
    const Case cases[] = {
        {"both labels", {215, 70}, {0, 1}},
        {"label 1 alone, though both shapes hold the point", {222, 78}, {1}},
        {"inside both shapes", {225, 50}, {0, 1}},
        {"trapezoid's slanted side, bottom", {152, 2}, {0}},
        {"outside the narrower top", {155, 98}, {}},
        {"ellipse only, near its rim", {258, 20}, {1}},
        {"outside the ellipse's curve", {258, 80}, {}},
        {"below the base", {200, -1}, {}},
        {"a shape of no height", {400, 0}, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AccessPointOverlay::candidatesAt(c.p, labels, shapes), c.hit) << c.what;
    }
    // A label whose shape is gone (a tag past the shapes) hides no shape.
    EXPECT_EQ(AccessPointOverlay::candidatesAt({225, 50}, Boxes{{7, cocos2d::Rect(200, 40, 40, 16)}}, shapes),
              (List{0, 1}));
}

// Row 0 is the heading, so row n shows candidate n - 1, and a row past the last candidate reads
// UNKNOWN. An access point without an SSID is named by its BSSID. The 26 letters are cut to the
// first 11, three dots and the last 11.
TEST(AccessPointOverlay, PickerRowsNameEachCandidate) {
    std::vector<AccessPointShape> candidates(4);
    candidates[0].ssid = "Kestrel-Home";
    candidates[1].bssid = {0x0E, 0x44, 0x21, 0x7B, 0x05, 0xA8};  // hidden
    candidates[2].ssid = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    // The lone byte E9 is not valid UTF-8 and is shown as the replacement character, EF BF BD, so
    // the label never receives malformed text.
    candidates[3].ssid = "Caf\xE9";  // Latin-1, not UTF-8
    EXPECT_EQ(AccessPointOverlay::pickerTitle(candidates, 0),
              localizedString("SSID_LAYER_SELECT_AP_SECTION"));
    EXPECT_EQ(AccessPointOverlay::pickerTitle(candidates, 1), "Kestrel-Home");
    EXPECT_EQ(AccessPointOverlay::pickerTitle(candidates, 2), "[0e:44:21:7b:05:a8]");
    EXPECT_EQ(AccessPointOverlay::pickerTitle(candidates, 3), "ABCDEFGHIJK...PQRSTUVWXYZ");
    EXPECT_EQ(AccessPointOverlay::pickerTitle(candidates, 4), "Caf\xEF\xBF\xBD");
    EXPECT_EQ(AccessPointOverlay::pickerTitle(candidates, 5), "UNKNOWN");

    // The alert names a hidden network with a localised text, where the picker shows its BSSID;
    // the picker has to tell several hidden ones apart.
    EXPECT_EQ(AccessPointOverlay::alertName(candidates[1]), localizedString("SSID_LAYER_HIDDEN_SSID"));
    EXPECT_EQ(AccessPointOverlay::alertName(candidates[3]), "Caf\xEF\xBF\xBD");
}

TEST(AccessPointOverlay, ChoosingWritesBssidAndSsidBytes) {
    SelectedAccessPoint selected;
    // Filling the array first makes old bytes visible: any x left behind the new SSID would fail
    // the loop below.
    selected.ssid.fill('x');
    AccessPointShape named;
    named.bssid = {1, 2, 3, 4, 5, 6};
    // The length is passed explicitly because the SSID contains a zero byte, at which a plain
    // literal would end after two bytes.
    named.ssid = std::string("A\xFF\0B", 4);  // raw bytes are kept, not the shown text
    AccessPointOverlay::choose(named, &selected);
    EXPECT_EQ(selected.bssid, named.bssid);
    EXPECT_EQ(selected.ssidLength, 4);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(selected.ssid.data()), 4), named.ssid);
    for (std::size_t i = 4; i < selected.ssid.size(); ++i) {
        EXPECT_EQ(selected.ssid[i], 0) << i;
    }

    // The hidden one is chosen after a named one, into the same selection, so the four earlier
    // SSID bytes must be cleared and not merely hidden by a length of 0.
    AccessPointShape hidden;
    hidden.bssid = {6, 5, 4, 3, 2, 1};
    AccessPointOverlay::choose(hidden, &selected);
    EXPECT_EQ(selected.ssidLength, 0);
    EXPECT_EQ(selected.ssid, (std::array<uint8_t, 32>{}));
}

}  // namespace
