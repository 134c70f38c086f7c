// The power overlay's texts, placements and drag arithmetic as pure functions.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "core/Formatting.h"
#include "core/Localization.h"
#include "display/PowerOverlay.h"

namespace {

using namespace power_overlay;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Keys stand for their texts, so a test sees which key titled a slot.
std::string keyAsText(const char* key) {
    return std::string(key);
}

std::array<float, 23> measured() {
    std::array<float, 23> v{};
    v.fill(kNaN);
    return v;
}

TEST(PowerOverlay, ReadoutTextsByIdUnitAndNaN) {
    std::array<float, 23> values = measured();
    values[0] = 0.002f;   // period, s
    values[1] = 500.0f;   // frequency, Hz
    values[5] = 25.0f;    // duty cycle, %
    values[13] = 12.5f;   // peak to peak, dB
    values[17] = -12.0f;  // max, dBm
    values[20] = -20.0f;  // cycle mean, dBm
    struct Case {
        int8_t id;
        uint8_t units;
        float attenuation;
        const char* title;
        std::string value;
    };
    const Case cases[] = {
        {0, 0, 0, "POWER_MEASURE_DISPLAY_PERIOD:", formatWithPrefix(2, 0.002f) + "s"},
        {1, 0, 0, "POWER_MEASURE_DISPLAY_FREQUENCY:", formatWithPrefix(2, 500.0f) + "Hz"},
        {5, 0, 0, "POWER_MEASURE_DISPLAY_POS_DUTY_CYCLE:", formatWithPrefix(2, 25.0f) + "%"},
        {17, 0, 10, "POWER_MEASURE_DISPLAY_MAX:", "-2.00dBm"},  // with the attenuation offset
        {17, 1, 0, "POWER_MEASURE_DISPLAY_MAX:", formatWithPrefix(2, dbToLinear(-12.0f) * 0.001f) + "W"},
        {20, 0, 0, "POWER_MEASURE_DISPLAY_MEAN:", "-20.00dBm"},         // titled like the mean
        {13, 0, 10, "POWER_MEASURE_DISPLAY_PEAK_TO_PEAK:", "12.50dB"},  // a difference: no offset
        {13, 1, 10, "POWER_MEASURE_DISPLAY_PEAK_TO_PEAK:", "12.50dB"},  // and no watts
        // Not measured: dashes or the low-frequency text, per id.
        {3, 0, 0, "POWER_MEASURE_DISPLAY_RISE_TIME:", "--"},
        {19, 0, 0, "POWER_MEASURE_DISPLAY_MEAN:", "--"},
        {21, 1, 0, "POWER_MEASURE_DISPLAY_RMS:", "--"},
        {6, 0, 0, "POWER_MEASURE_DISPLAY_NEG_DUTY_CYCLE:", "POWER_MEASURE_DISPLAY_LOW_FREQUENCY"},
        {22, 0, 0, "POWER_MEASURE_DISPLAY_CYCLE_RMS:", "POWER_MEASURE_DISPLAY_LOW_FREQUENCY"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "id " << int(c.id) << " units " << int(c.units));
        const auto r =
            measurementReadouts({c.id, -1, -1, -1, -1, -1}, values, c.units, c.attenuation, keyAsText);
        ASSERT_EQ(r.size(), 1u);
        EXPECT_EQ(r[0].title, c.title);
        EXPECT_EQ(r[0].value, c.value);
    }
}

// Every id the power measure menu offers, not measured: the pulse figures that need a full
// cycle say the signal is too slow, the others show dashes, in either unit.
TEST(PowerOverlay, EachOfferedMeasurementNotMeasuredShowsItsOwnMark) {
    const std::string slow = "POWER_MEASURE_DISPLAY_LOW_FREQUENCY";
    const struct {
        int8_t id;
        std::string mark;
    } cases[] = {
        {0, slow},   // period
        {1, slow},   // frequency
        {3, "--"},   // rise time
        {4, "--"},   // fall time
        {5, slow},   // positive duty cycle
        {6, slow},   // negative duty cycle
        {7, slow},   // positive pulse width
        {8, slow},   // negative pulse width
        {13, "--"},  // peak to peak
        {17, "--"},  // max
        {18, "--"},  // min
        {19, "--"},  // mean
        {20, slow},  // cycle mean
        {21, "--"},  // RMS
        {22, slow},  // cycle RMS
    };
    for (const auto& c : cases) {
        for (uint8_t units : {0, 1}) {
            SCOPED_TRACE(testing::Message() << "id " << int(c.id) << " units " << int(units));
            const auto r =
                measurementReadouts({-1, -1, c.id, -1, -1, -1}, measured(), units, 10.0f, keyAsText);
            ASSERT_EQ(r.size(), 1u);
            EXPECT_EQ(r[0].value, c.mark);
        }
    }
}

TEST(PowerOverlay, AWattReadoutOfMinusThirtyDbmIsOneMicrowatt) {
    std::array<float, 23> values = measured();
    values[18] = -30.0f;
    const auto r = measurementReadouts({18, -1, -1, -1, -1, -1}, values, 1, 0.0f, keyAsText);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].value, formatWithPrefix(2, 0.000001f) + "W");
}

TEST(PowerOverlay, TitlesAndValuesStayPairedSlotBySlot) {
    std::array<float, 23> values = measured();
    values[17] = -1.0f;
    values[18] = -2.0f;
    values[9] = 0.5f;  // burst width: a title key but no value format
    // Empty slots, an id past the table, an id without a format and an id whose
    // title is not translated all drop out whole; the rest keep their order.
    auto localize = [](const char* key) {
        return std::string(key) == "POWER_MEASURE_DISPLAY_MEAN" ? std::string() : std::string(key);
    };
    const auto r = measurementReadouts({-1, 18, 23, 9, 19, 17}, values, 0, 0.0f, localize);
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0].title, "POWER_MEASURE_DISPLAY_MIN:");
    EXPECT_EQ(r[0].value, "-2.00dBm");
    EXPECT_EQ(r[1].title, "POWER_MEASURE_DISPLAY_MAX:");
    EXPECT_EQ(r[1].value, "-1.00dBm");
    EXPECT_TRUE(measurementReadouts({-1, -1, -1, -1, -1, -1}, values, 0, 0.0f, keyAsText).empty());
    EXPECT_EQ(measurementTitleKey(127), nullptr);
}

TEST(PowerOverlay, LevelHandleStandsAtItsLevelOrPinnedToAnEdge) {
    // Range -40..0 dBm over 400 points.
    struct Case {
        const char* name;
        float level, attenuation, offset;
        float y, spriteY, anchorY;
        HandleQuadrant quadrant;
    };
    const Case cases[] = {
        {"inside", -30, 0, 0, 100, 100, 0.5f, HandleQuadrant::OnScale},
        {"lifted by the trace's offset", -30, 0, 50, 150, 150, 0.5f, HandleQuadrant::OnScale},
        {"level carries the attenuation", -20, 10, 0, 100, 100, 0.5f, HandleQuadrant::OnScale},
        {"above the top", 5, 0, 0, 450, 400, 1.0f, HandleQuadrant::Above},
        {"below the bottom", -45, 0, 0, -50, 0, 0.0f, HandleQuadrant::Below},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const LevelHandle h = placeLevelHandle(c.level, -40, 0, c.attenuation, c.offset, 400);
        EXPECT_NEAR(h.y, c.y, 1e-3f);
        EXPECT_NEAR(h.spriteY, c.spriteY, 1e-3f);
        EXPECT_EQ(h.anchorY, c.anchorY);
        EXPECT_EQ(h.quadrant, c.quadrant);
    }
    EXPECT_EQ(levelText(-12.345f, 0), "-12.35dBm");
    EXPECT_EQ(levelText(-30.0f, 1), formatWithPrefixDigits(false, 0.000001f) + "W");
}

TEST(PowerOverlay, ValueBoxSitsBelowTheLineAndStaysInThePlot) {
    // Plot 600 x 400, box 100 x 20, handle texture 32 high: the box's left edge at 468.
    struct Case {
        float y, bottom, lineY;
    };
    const Case cases[] = {
        {200, 180, 200},  // below the line
        {10, 0, 10},      // too low to fit below: at the bottom
        {395, 380, 395},  // near the top: under the top edge
        {-30, 0, 0},      // the line is held to the plot
        {450, 380, 400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "y " << c.y);
        const ValueBox box = placeValueBox(c.y, 600, 400, 100, 20, 32);
        EXPECT_FLOAT_EQ(box.left, 468);
        EXPECT_FLOAT_EQ(box.bottom, c.bottom);
        EXPECT_FLOAT_EQ(box.lineY, c.lineY);
    }
}

TEST(PowerOverlay, PositionMarkerMovesLeftWithADelay) {
    // 1 ms per division: the screen spans 10 ms over 600 points.
    struct Case {
        float position, timeScale, x;
        MarkerSide side;
    };
    const Case cases[] = {
        {0, 0.001f, 300, MarkerSide::OnPlot},
        {0.002f, 0.001f, 180, MarkerSide::OnPlot},
        {-0.004f, 0.001f, 540, MarkerSide::OnPlot},
        {0.02f, 0.001f, -900, MarkerSide::LeftOfPlot},  // a long delay: the sideways arrow
        {-0.006f, 0.001f, 660, MarkerSide::RightOfPlot},
        {0.25f, 0.0f, 150, MarkerSide::OnPlot},  // no scale: a span of 1 s
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.position << " s at " << c.timeScale << " s/div");
        const PositionMarker m = placePositionMarker(c.position, c.timeScale, 600);
        EXPECT_NEAR(m.x, c.x, 1e-2f);
        EXPECT_EQ(m.side, c.side);
    }
    EXPECT_EQ(delayText(0.00125f), formatWithPrefixDigits(false, 0.00125f) + "s");
}

TEST(PowerOverlay, DragsMoveLevelsPositionsAndOffsetsWithinTheirLimits) {
    EXPECT_FLOAT_EQ(dragLevel(-30, 100, -40, 0, 400), -20);
    EXPECT_FLOAT_EQ(dragLevel(-30, -100, -40, 0, 400), -40);
    EXPECT_FLOAT_EQ(dragLevel(-30, 10, kNaN, 0, 400), -30);  // no ratio: unchanged
    EXPECT_FLOAT_EQ(dragLevel(-30, 10, -40, 0, 0), -30);

    // 1 ms per division over 600 points: 60 points to the right is a millisecond less delay.
    EXPECT_NEAR(dragPosition(0.002f, 60, 0.001f, 600), 0.001f, 1e-7f);
    EXPECT_NEAR(dragPosition(0.0f, -600, 0.001f, 600), 0.01f, 1e-7f);   // delays grow without bound
    EXPECT_NEAR(dragPosition(0.0f, 400, 0.001f, 600), -0.005f, 1e-7f);  // never below half the span
    EXPECT_NEAR(dragPosition(0.001f, 10, 0.001f, 0), 0.001f, 1e-7f);

    // Ground label 30 high on a 400-point plot: the offset stays within 0..385.
    EXPECT_FLOAT_EQ(dragOffset(100, 50, 400, 30), 150);
    EXPECT_FLOAT_EQ(dragOffset(370, 50, 400, 30), 385);
    EXPECT_FLOAT_EQ(dragOffset(20, -50, 400, 30), 0);

    // The scaling popover: a step of level per division is in dB (a level would be dBm), a step
    // of time in seconds with its prefix.
    const struct {
        std::string text;
        const char* expected;
    } popoverTexts[] = {
        {amplitudeScaleText(5.0f), "A: 5 dB"},
        {amplitudeScaleText(20.0f), "A: 20 dB"},
        {timeScaleText(0.001f), "T: 1 ms"},
        {timeScaleText(0.0005f), "T: 500 \xC2\xB5s"},
    };
    for (const auto& c : popoverTexts)
        EXPECT_EQ(c.text, c.expected);
}

// Over the empty power view of a demo model that has no power meter: which demo models have
// one, named as the demo menu names them. Nothing with an accessory, in a replay, before the
// demo's device is known, or when it has a power meter.
TEST(PowerOverlay, ADemoModelWithoutAPowerMeterIsToldWhichModelsHaveOne) {
    const std::string notice = demoNoPowerMeterText(false, false, 10, false);
    EXPECT_NE(notice.find(localizedString("DEMO_HDWR_TAVIK") + localizedString("POWER_VIEW_DEMO_MODEL_OR") +
                          localizedString("DEMO_HDWR_TAVIK_PRO")),
              std::string::npos)
        << notice;
    EXPECT_EQ(notice.find(localizedString("DEMO_HDWR_TAVIK_J4x_V2")), std::string::npos) << notice;
    EXPECT_EQ(demoNoPowerMeterText(true, false, 10, false), "");
    EXPECT_EQ(demoNoPowerMeterText(false, true, 10, false), "");
    EXPECT_EQ(demoNoPowerMeterText(false, false, 0, false), "");
    EXPECT_EQ(demoNoPowerMeterText(false, false, 6, true), "");
}

}  // namespace
