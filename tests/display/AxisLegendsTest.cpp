// The rules of the axis legends: which levels and ages get a label, where each
// label and its box stand, which ones hide, and how they are written.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "display/AxisLegends.h"

namespace {

using Kind = AxisLegends::Kind;
const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

std::vector<std::string> texts(const std::vector<AxisLegends::ScaleLabel>& labels, bool visibleOnly = false) {
    std::vector<std::string> out;
    for (const auto& l : labels)
        if (!visibleOnly || !l.hidden)
            out.push_back(l.text);
    return out;
}

AxisLegends::Frame frameOf(Kind kind, float low, float high, float height = 400.0f) {
    AxisLegends::Frame f;
    f.kind = kind;
    f.width = 600.0f;
    f.height = height;
    f.metrics = AxisLegends::metricsForClass(3);
    f.low = low;
    f.high = high;
    f.bandEdgeBoxHeight = 17.0f;
    return f;
}

TEST(AxisLegends, AmplitudeLevelsAreTheMultiplesOfTenInsideTheRange) {
    struct Case {
        const char* name;
        float low, high;
        bool twenty;
        std::vector<float> levels;
    } cases[] = {
        {"both ends on multiples", -100, -20, false, {-100, -90, -80, -70, -60, -50, -40, -30, -20}},
        {"ends between multiples", -95, -15, false, {-90, -80, -70, -60, -50, -40, -30, -20}},
        {"20 dB steps", -100, -20, true, {-100, -80, -60, -40, -20}},
        {"20 dB steps, odd count of tens", -100, -30, true, {-100, -80, -60, -40}},
        {"range crossing 0", -5, 12, false, {0, 10}},
        {"one multiple", -52, -48, false, {-50}},
        // Between two multiples the count of tens is negative: nothing, not a label
        // outside the plot (with either step).
        {"no multiple inside", -54, -51, false, {}},
        {"no multiple inside, 20 dB", -54, -51, true, {}},
        {"narrower than 0.2 dB", -50.1f, -49.95f, false, {}},
        {"upside down", -20, -100, false, {}},
        {"NaN", kNaN, -20, false, {}},
        {"infinite", -kInf, kInf, false, {}},
        {"too wide to label", -1e6f, 1e6f, false, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AxisLegends::amplitudeLevels(c.low, c.high, c.twenty), c.levels) << c.name;
}

TEST(AxisLegends, LevelTextsCarryTheUnitAfterThePrefix) {
    struct Case {
        float dbm;
        bool watts;
        uint32_t precision;
        bool unit;
        const char* text;
    } cases[] = {
        {-90, false, 0, true, "-90 dBm"},
        {-90, false, 0, false, "-90"},
        {0, false, 0, true, "0 dBm"},
        {-10, false, 2, true, "-10.00 dBm"},
        {-30, true, 2, true, "1.00 \xC2\xB5W"},  // 1 µW
        {-30, true, 0, false, "1 \xC2\xB5"},
        {20, true, 2, true, "100.00 mW"},
        {kNaN, false, 0, true, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AxisLegends::levelText(c.dbm, c.watts, c.precision, c.unit), c.text) << c.dbm;
}

TEST(AxisLegends, AmplitudeLabelsKeepOffTheEdgesAndTheBottomOneHides) {
    // -100 to -20 dBm over 400 points: a label every 50 points from the bottom edge.
    AxisLegends::Frame f = frameOf(Kind::Amplitude, -100, -20);
    for (float boxHeight : {0.0f, 17.0f}) {  // the first frame, then with last frame's boxes
        SCOPED_TRACE(boxHeight);
        auto labels = AxisLegends::scaleLabels(f, std::vector<float>(9, boxHeight));
        ASSERT_EQ(labels.size(), 9u);
        // The bottom one is raised above the band-edge box and hidden; the one after
        // it takes the unit, as does the top one, lowered into the plot.
        EXPECT_EQ(texts(labels), (std::vector<std::string>{"-100 dBm", "-90 dBm", "-80", "-70", "-60", "-50",
                                                           "-40", "-30", "-20 dBm"}));
        EXPECT_TRUE(labels[0].hidden);
        for (std::size_t i = 1; i < labels.size(); ++i)
            EXPECT_FALSE(labels[i].hidden) << i;
        EXPECT_FLOAT_EQ(labels[0].position.y, 2 + 17 + boxHeight / 2 + 2);
        EXPECT_FLOAT_EQ(labels[1].position.y, 50);
        EXPECT_FLOAT_EQ(labels[8].position.y, 400 - (boxHeight / 2 + 2 + 2));
        // Right edge: label 4 points inside its box, the box 2 points inside the plot,
        // the box centred on the label's text.
        EXPECT_FLOAT_EQ(labels[3].position.x, 600 - 4 - 2);
        EXPECT_EQ(labels[3].anchor, cocos2d::Vec2(1.0f, 0.5f));
        EXPECT_FLOAT_EQ(labels[3].boxPosition.x, 600 - 2);
        EXPECT_FLOAT_EQ(labels[3].boxPosition.y, labels[3].position.y);
        EXPECT_EQ(labels[3].boxAnchor, cocos2d::Vec2(1.0f, 0.5f));
    }

    // Without band-edge labels the scale may come down to the bottom edge.
    f.bandEdgeBoxHeight = 0.0f;
    f.low = -96;
    auto labels = AxisLegends::scaleLabels(f, {});
    ASSERT_FALSE(labels.empty());
    EXPECT_FLOAT_EQ(labels[0].position.y, 6 * 400.0f / 76);  // -90 stands where it belongs
    EXPECT_FALSE(labels[0].hidden);
    EXPECT_EQ(labels[0].text, "-90 dBm");
}

TEST(AxisLegends, TimeLabelsShowTheAgeOfEachDivision) {
    struct Case {
        int64_t spanMs;
        std::vector<std::string> all;
    } cases[] = {
        {1000, {}},  // a second or less: no labels
        {300000, {"5m", "4m", "3m", "2m", "1m", "0s"}},
        {45000, {"45s", "37s", "30s", "22s", "15s", "7s", "0s"}},  // below the table: 6 divisions
        {20000000,
         {"5hr 33m 19s", "4hr 37m 46s", "3hr 42m 13s", "2hr 46m 39s", "1hr 51m 6s", "55m 33s", "0s"}},
        {150000, {"2m 30s", "1m 52s", "1m 15s", "37s", "0s"}},  // between entries: 120 s's four
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.spanMs);
        AxisLegends::Frame f = frameOf(Kind::Time, -100, -20, 300.0f);
        f.viewSpanMs = c.spanMs;
        auto labels = AxisLegends::scaleLabels(f, {});
        EXPECT_EQ(texts(labels), c.all);
        if (labels.empty())
            continue;
        // The oldest stands on the band-edge labels and the newest would read 0 s: both hide.
        EXPECT_TRUE(labels.front().hidden);
        EXPECT_TRUE(labels.back().hidden);
        for (std::size_t j = 1; j + 1 < labels.size(); ++j) {
            EXPECT_FALSE(labels[j].hidden) << j;
            EXPECT_FLOAT_EQ(labels[j].position.y, j * 300.0f / (labels.size() - 1));
            EXPECT_FLOAT_EQ(labels[j].position.x, 2 + 4);  // left edge
            EXPECT_FLOAT_EQ(labels[j].boxPosition.x, 2);
            EXPECT_EQ(labels[j].anchor, cocos2d::Vec2(0.0f, 0.5f));
        }
    }
}

TEST(AxisLegends, PowerLabelsStandInTheRightCornersWithTheirUnit) {
    AxisLegends::Frame f = frameOf(Kind::Power, -60, 20);
    auto labels = AxisLegends::scaleLabels(f, {});
    ASSERT_EQ(labels.size(), 2u);
    EXPECT_EQ(texts(labels), (std::vector<std::string>{"-60.00 dBm", "20.00 dBm"}));
    EXPECT_EQ(labels[0].anchor, cocos2d::Vec2(1.0f, 0.0f));
    EXPECT_EQ(labels[0].position, cocos2d::Vec2(600 - 4 - 2, 2));
    EXPECT_EQ(labels[0].boxPosition, cocos2d::Vec2(600 - 2, 0));
    EXPECT_EQ(labels[1].anchor, cocos2d::Vec2(1.0f, 1.0f));
    EXPECT_EQ(labels[1].position, cocos2d::Vec2(600 - 4 - 2, 400 - 2));
    EXPECT_EQ(labels[1].boxPosition, cocos2d::Vec2(600 - 2, 400));
    EXPECT_FALSE(labels[0].hidden || labels[1].hidden);
    f.watts = true;
    EXPECT_EQ(texts(AxisLegends::scaleLabels(f, {})), (std::vector<std::string>{"1.00 nW", "100.00 mW"}));
}

TEST(AxisLegends, BandEdgesFollowTheBandAndRegion) {
    struct Case {
        bool b24, b5, sub;
        uint8_t region;
        const char *low, *high;
    } cases[] = {
        {true, false, false, 0, "2.4 GHz", "2.5 GHz"},    {false, true, false, 0, "5.145 GHz", "5.860 GHz"},
        {false, false, true, 0, "902 MHz", "928 MHz"},    {false, false, true, 1, "755 MHz", "787 MHz"},
        {false, false, true, 2, "862 MHz", "869 MHz"},    {false, false, true, 3, "916 MHz", "928 MHz"},
        {false, false, true, 4, "917 MHz", "924 MHz"},    {false, false, true, 5, "866 MHz", "928 MHz"},
        {false, false, true, 6, "299 MHz", "345 MHz"},    {false, false, true, 7, "387 MHz", "464 MHz"},
        {false, false, true, 8, "902 MHz", "928 MHz"},    {false, false, true, 255, "902 MHz", "928 MHz"},
        {true, true, false, 0, "5.145 GHz", "5.860 GHz"},  // several flags: the last in band order wins
    };
    for (const Case& c : cases) {
        std::string low = "old", high = "old";
        EXPECT_TRUE(AxisLegends::bandEdgeTexts(c.b24, c.b5, c.sub, c.region, &low, &high));
        EXPECT_EQ(low, c.low) << int(c.region);
        EXPECT_EQ(high, c.high) << int(c.region);
    }
    std::string low = "old", high = "old";
    EXPECT_FALSE(AxisLegends::bandEdgeTexts(false, false, false, 0, &low, &high));
    EXPECT_EQ(low + high, "oldold");
}

TEST(AxisLegends, MetricsByInterfaceClass) {
    EXPECT_FLOAT_EQ(AxisLegends::metricsForClass(0).fontSize, 10);
    EXPECT_FLOAT_EQ(AxisLegends::metricsForClass(1).boxInset.left, 1);
    EXPECT_FLOAT_EQ(AxisLegends::metricsForClass(2).fontSize, 12);
    EXPECT_FLOAT_EQ(AxisLegends::metricsForClass(3).labelMargins.right, 4);
    for (int32_t unknown : {-1, 4}) {
        AxisLegends::Metrics m = AxisLegends::metricsForClass(unknown);
        EXPECT_EQ(m.fontSize + m.labelMargins.left + m.boxInset.top, 0.0f) << unknown;
    }
}

}  // namespace
