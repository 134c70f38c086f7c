// The read-outs' texts in each mode and unit, and their columns at the narrowest
// and widest windows.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "core/Formatting.h"
#include "scene/Readouts.h"

namespace {

using namespace readouts;

// Stands for a reading that does not exist; the cases below expect it to be written as two dashes,
// never as a number.
const float kNaN = std::numeric_limits<float>::quiet_NaN();

// A 1000 x 800 point plot, so that one quantisation step is one point.
Input baseInput() {
    // Fields not set here keep the defaults of Input, and many expected texts depend on them. With
    // the cursors left alone the 2.4 GHz plot reads 2425 MHz and a delta of 50 MHz, which puts the
    // pair at 0.25 and 0.75 of a 100 MHz span. Changing a default shifts those texts.
    Input in;
    in.plotWidth = 1000.0f;
    in.plotHeight = 800.0f;
    return in;
}

// One row of the text table. setUp alters a fresh baseInput(), label is the index of the one
// read-out that is compared, and the other labels of the row are not looked at.
struct TextCase {
    const char* name;
    std::function<void(Input&)> setUp;
    std::size_t label;
    std::string expected;
};

class ReadoutTexts : public ::testing::TestWithParam<TextCase> {};

// Each label starts as "old", so a case can tell a label that was left alone from one that was
// cleared. trigger_rolling expects an empty text, while trigger_unknown_keeps_text expects "old".
// All labels are marked as showing, because hidden ones are not written.
TEST_P(ReadoutTexts, WritesTheLabel) {
    const TextCase& c = GetParam();
    Input in = baseInput();
    c.setUp(in);
    std::array<bool, kLabelCount> showing;
    showing.fill(true);
    std::array<Text, kLabelCount> labels;
    for (Text& t : labels) {
        t.text = "old";
    }
    updateTexts(in, showing, labels);
    EXPECT_EQ(labels[c.label].text, c.expected);
}

// Switches from the spectrum to the power view. Cases call it first and then set their own fields
// on top.
void power(Input& in) {
    in.spectrumMode = false;
}

// The expected strings hold UTF-8 bytes for the delta, micro, degree and infinity signs. They fix
// the number of digits and the spacing as well as the value, so a change of formatting shows up
// here too.
const TextCase kTextCases[] = {
    // Scales of the power view.
    {"amplitude_dbm", power, kAmplitudeScale, "A:10.00dB/div"},
    {"amplitude_watts",
     [](Input& in) {
         power(in);
         // Watts change the level read-outs but not this scale, which stays in decibels per
         // division.
         in.powerUnits = 1;
     },
     kAmplitudeScale, "A:10.00dB/div"},
    {"amplitude_nan",
     [](Input& in) {
         power(in);
         // One missing end of the range is enough to make the whole scale unknown, hence the
         // dashes in place of a number.
         in.powerRangeHigh = kNaN;
     },
     kAmplitudeScale, "A:--dB/div"},
    {"time_scale_index_limited",
     [](Input& in) {
         power(in);
         in.timeScales = {0.5f, 0.001f};
         // Past the end of the two-entry table, so the last entry is used: 0.001 s per division
         // reads 1 ms. The empty table of the next case has no last entry and gives dashes.
         in.timeScaleIndex = 9;
     },
     kHorizontalScale, "T:1 ms/div"},
    {"time_scale_empty_table", power, kHorizontalScale, "T:--s/div"},
    {"scales_untouched_in_spectrum_mode", [](Input&) {}, kAmplitudeScale, "old"},
    // Trigger state.
    {"trigger_rolling", [](Input& in) { in.rollingMode = true; }, kTriggerState, ""},
    {"trigger_triggered", [](Input& in) { in.triggerStatus = 0; }, kTriggerState, "TRIG'D"},
    {"trigger_auto",
     [](Input& in) {
         in.triggerStatus = 1;
         // With status 1 the auto flag decides the text: AUTO when it is set, TRIG? when it is
         // not, as the next case shows.
         in.triggerAuto = true;
     },
     kTriggerState, "AUTO"},
    {"trigger_normal_waiting", [](Input& in) { in.triggerStatus = 1; }, kTriggerState, "TRIG?"},
    {"trigger_uncertain", [](Input& in) { in.triggerStatus = 2; }, kTriggerState, "TRIG?"},
    {"trigger_unknown_keeps_text", [](Input& in) { in.triggerStatus = 7; }, kTriggerState, "old"},
    // Frequency cursors on the spectrum.
    {"frequency_2p4", [](Input&) {}, kCursorXPosition, "@Hz: 2425 MHz"},
    {"frequency_delta", [](Input&) {}, kCursorXDelta, "\xce\x94Hz: 50.0 MHz"},
    {"frequency_other_cursor_active", [](Input& in) { in.activeCursor = 1; }, kCursorXPosition,
     "@Hz: 2475 MHz"},
    {"frequency_5ghz",
     [](Input& in) {
         in.band = 1;
         // The left edge of the plot, so the text is the lowest frequency of the band's range.
         in.positions[0] = 0.0f;
     },
     kCursorXPosition, "@Hz: 5145 MHz"},
    {"frequency_unknown_region",
     [](Input& in) {
         in.band = 2;
         // A region number without an entry of its own must still give a usable range. The right
         // edge then reads 928 MHz.
         in.subGHzRegion = 42;
         in.positions[0] = 1.0f;
     },
     kCursorXPosition, "@Hz: 928 MHz"},
    {"frequency_nan", [](Input& in) { in.positions[0] = kNaN; }, kCursorXPosition, "@Hz: --Hz"},
    // Trace levels under the cursors, each unit.
    {"level_dbm",
     [](Input& in) {
         in.traceValues[3] = -50.5f;
         // The first slot has its values at index 3 for the first cursor and 4 for the second. The
         // first cursor is active, so the level comes from index 3.
         in.traceValues[4] = -60.0f;
     },
     kTraceLevel1, "@dBm:-50.5dBm"},
    {"level_delta_dbm",
     [](Input& in) {
         in.traceValues[3] = -50.5f;
         // The delta is the distance between the two values, -50.5 and -60.0, so 9.5. Its unit is
         // dB and not dBm, because a difference of two dBm levels is a ratio.
         in.traceValues[4] = -60.0f;
     },
     kTraceDelta1,
     "\xce\x94"
     "dBm:9.5dB"},
    {"level_nan", [](Input& in) { in.traceValues[3] = kNaN; }, kTraceLevel1, "@dBm:--dBm"},
    {"level_watts",
     [](Input& in) {
         in.powerUnits = 1;
         // -30 dBm is a thousandth of a milliwatt, which reads 1.00 microwatt.
         in.traceValues[3] = -30.0f;
         in.traceValues[4] = -40.0f;
     },
     kTraceLevel1, "@W:1.00 \xce\xbcW"},
    {"level_delta_watts",
     [](Input& in) {
         in.powerUnits = 1;
         // The levels are converted before they are subtracted: -30 dBm is 1000 nW and -40 dBm is
         // 100 nW, which leaves 900 nW. Converting the difference of 10 dB instead would give a
         // meaningless power.
         in.traceValues[3] = -30.0f;
         in.traceValues[4] = -40.0f;
     },
     kTraceDelta1, "\xce\x94W:900 nW"},
    {"level_third_slot_max_hold",
     [](Input& in) {
         in.waveTypes = {0, 0, 4};
         // The third slot starts at index 9 where the first starts at 3, so the values advance by
         // three for each slot. An empty second slot does not move the third one forward.
         in.traceValues[9] = -70.0f;
     },
     kTraceLevel3, "@dBm:-70.0dBm"},
    {"heat_map_slot_keeps_text",
     [](Input& in) {
         // Type 6 has no level under a cursor, so its slot is passed over and the label keeps what
         // it had.
         in.waveTypes = {6, 0, 0};
     },
     kTraceLevel1, "old"},
    // Waterfall age: newest row at the top, the limited span at the bottom.
    {"waterfall_top",
     [](Input& in) {
         in.displayMode = 1;
         // In the waterfall view this position is the height of the time cursor. 1 is the top row,
         // whose age is zero.
         in.positions[4] = 1.0f;
     },
     kTraceLevel1, "@t: 0 s"},
    {"waterfall_bottom_span_limited",
     [](Input& in) {
         in.displayMode = 1;
         in.positions[4] = 0.0f;
         // A span of 5 ms is far below the shortest one accepted. It is raised to 60 s, and that
         // is what the bottom row reads.
         in.viewSpanMs = 5;
     },
     kTraceLevel1, "@t: 60.0 s"},
    {"both_views_lower_plot_time", [](Input& in) { in.displayMode = 2; }, kCursorXPosition2, "@t: 225 s"},
    {"both_views_slot_overwrites_time",
     [](Input& in) {
         in.displayMode = 2;
         // With both views on, the time of the lower plot and the level of the first slot compete
         // for this label. The level has to win; the time has its own label, checked in the case
         // before.
         in.traceValues[3] = -80.0f;
     },
     kTraceLevel1, "@dBm:-80.0dBm"},
    // Level pair (cursors' y positions) on the spectrum and the power trace.
    {"level_pair_spectrum", [](Input& in) { in.verticalOn = false; }, kTraceLevel1, "@dBm:-80.0dBm"},
    {"level_pair_spectrum_delta", [](Input& in) { in.verticalOn = false; }, kTraceDelta1,
     "\xce\x94"
     "dBm:40.0dB"},
    {"level_pair_watts",
     [](Input& in) {
         in.verticalOn = false;
         in.powerUnits = 1;
         in.displayRangeLow = -40;
         // The range is now 80 dB from -40 to 40. The cursor at 0.25 stands at -40 + 0.25 * 80 =
         // -20 dBm, which is 10 microwatts.
         in.displayRangeHigh = 40;
     },
     kTraceLevel1, "@W:10.0 \xce\xbcW"},
    {"level_pair_power",
     [](Input& in) {
         power(in);
         in.verticalOn = false;
     },
     kTraceLevel1, "@dBm:-40.00dBm"},
    {"ratio_of_plot",
     [](Input& in) {
         power(in);
         in.verticalOn = false;
         // Option 2 turns the level read-outs into a percentage. Without reference cursors the
         // whole plot is 100 %, so cursors at 0.25 and 0.75 are 50.00% apart.
         in.unitOptions[1] = 2;
     },
     kTraceDelta1,
     "\xce\x94"
     "dBm:50.00%"},
    {"ratio_reference_same_place",
     [](Input& in) {
         power(in);
         in.verticalOn = false;
         in.unitOptions = {0, 2, 1};
         // The third option measures against the reference pair at 6 and 7. Put in one place they
         // span nothing, and the division by zero must end in dashes.
         in.positions[7] = in.positions[6];
     },
     kTraceLevel1, "@dBm:--%"},
    // Power trace time cursors.
    {"power_time_from_trigger",
     [](Input& in) {
         power(in);
         in.timeScales = {0.01f};
         // Time is counted from the trigger in the middle of the plot. The second cursor at 0.75
         // is a quarter of ten divisions of 10 ms to the right of it, so 25 ms.
         in.activeCursor = 1;
     },
     kCursorXPosition, "@t: 25.0 ms"},
    {"power_time_delta",
     [](Input& in) {
         power(in);
         // Half of the plot lies between the cursors: five of its ten divisions of 10 ms.
         in.timeScales = {0.01f};
     },
     kCursorXDelta, "\xce\x94t: 50.0 ms"},
    {"power_reciprocal_on_trigger",
     [](Input& in) {
         power(in);
         in.unitOptions[0] = 1;
         // Both cursors stand on the trigger, at time zero. The position then reads 0 Hz, although
         // the reciprocal of zero has no finite value; the delta in the next case reads infinity
         // instead.
         in.positions[0] = in.positions[1] = 0.5f;
     },
     kCursorXPosition, "@t: 0 Hz"},
    {"power_reciprocal_same_time_infinite",
     [](Input& in) {
         power(in);
         in.unitOptions[0] = 1;
         in.positions[0] = in.positions[1] = 0.5f;
     },
     kCursorXDelta, "\xce\x94t: \xe2\x88\x9eHz"},
    {"power_phase",
     [](Input& in) {
         power(in);
         in.unitType = 1;
         in.activeCursor = 1;
     },
     kCursorXPosition, "@t:180 \xc2\xb0"},
    {"power_ratio_reference_same_place",
     [](Input& in) {
         power(in);
         in.unitType = 2;
         // The meaning of the first option depends on unitType: with 0 a value of 1 asks for the
         // reciprocal, with 2 it selects the reference pair at 8 and 9.
         in.unitOptions[0] = 1;
         in.positions[9] = in.positions[8];
     },
     kCursorXDelta, "\xce\x94t:--%"},
    {"power_phase_unknown_reference",
     [](Input& in) {
         power(in);
         in.unitType = 1;
         // No reference is known under 3, so the phase cannot be worked out. The degree sign stays
         // and the number becomes dashes.
         in.unitOptions[0] = 3;
     },
     kCursorXPosition, "@t:--\xc2\xb0"},
    {"power_level_watts",
     [](Input& in) {
         power(in);
         in.powerUnits = 1;
         in.traceValues[3] = 0.0f;
     },
     kTraceLevel1, "@W:1.00 mW"},
};

// The row's name becomes part of the test's name. GoogleTest requires such names to be unique and
// made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, ReadoutTexts, ::testing::ValuesIn(kTextCases),
                         [](const ::testing::TestParamInfo<TextCase>& info) { return info.param.name; });

// The showing flags are all false here, so this checks that updateTexts() leaves hidden labels
// alone in place of writing texts nobody sees.
TEST(ReadoutTextsShowing, NothingWrittenWhileTheCursorLabelsAreHidden) {
    Input in = baseInput();
    std::array<bool, kLabelCount> showing{};
    std::array<Text, kLabelCount> labels;
    for (Text& t : labels) {
        t.text = "old";
    }
    updateTexts(in, showing, labels);
    for (const Text& t : labels) {
        EXPECT_EQ(t.text, "old");
    }
}

TEST(ReadoutTextsColours, SlotsTakeTheirTraceColourAndFrequencyTheFixedOne) {
    Input in = baseInput();
    // Type 2 takes the colour at index 1: the colours are stored one below the wave type, because
    // type 0 stands for an empty slot.
    in.waveTypes = {2, 0, 0};
    in.traceColours[1] = {10, 20, 30};
    std::array<bool, kLabelCount> showing;
    showing.fill(true);
    std::array<Text, kLabelCount> labels;
    updateTexts(in, showing, labels);
    EXPECT_EQ(labels[kTraceLevel1].colour, (Colour{10, 20, 30}));
    EXPECT_EQ(labels[kCursorXPosition].colour, (Colour{255, 255, 130}));
}

// The read-outs move in whole steps: a thousandth of the plot's width along the frequency,
// an 800th of its height along the level. A cursor part of a step away reads as the step.
TEST(ReadoutTextsSteps, PositionsAreTakenInWholeStepsOfThePlot) {
    const std::string deltaHz = "\xce\x94Hz: ";
    // The literal is split because a hex escape takes in every hex digit that follows. Without the
    // split, the d and B of dBm would become part of the last byte. The H of Hz is no hex digit,
    // so the text above needs no split.
    const std::string deltaDbm =
        "\xce\x94"
        "dBm:";
    // Positions are cut down to a step, not rounded. 0.2509 of 1000 steps is 250.9 and counts as
    // 250, the same step as 0.25, so the delta is zero; 0.2519 counts as 251 and gives one step.
    // For the level, 0.2511 of 800 steps is 200.88 and counts as 200, while 0.2514 is 201.12 and
    // counts as 201, which is 0.1 dB higher.
    struct Case {
        const char* name;
        float plotWidth, plotHeight;
        std::array<float, 4> positions;  // the horizontal-axis pair, then the level pair
        bool verticalOn;                 // the read-outs follow the cursors' x
        std::size_t label;
        std::string expected;
    } cases[] = {
        // 1000 points wide: one step a point, 100 kHz of the 2.4 GHz band.
        {"frequency_under_a_step",
         1000,
         800,
         {0.25f, 0.2509f, 0.25f, 0.75f},
         true,
         kCursorXDelta,
         deltaHz + formatWithPrefixDigits(false, 0.0f) + "Hz"},
        {"frequency_one_step",
         1000,
         800,
         {0.25f, 0.2519f, 0.25f, 0.75f},
         true,
         kCursorXDelta,
         deltaHz + formatWithPrefixDigits(false, 100000.0f) + "Hz"},
        // 500 points wide: one step half a point, still 100 kHz.
        {"frequency_half_point_steps",
         500,
         800,
         {0.25f, 0.2514f, 0.25f, 0.75f},
         true,
         kCursorXDelta,
         deltaHz + formatWithPrefixDigits(false, 100000.0f) + "Hz"},
        // 800 points high: one step a point, a tenth of a dB of the 80 dB range.
        {"level_under_a_step",
         1000,
         800,
         {0.25f, 0.75f, 0.2511f, 0.75f},
         false,
         kTraceLevel1,
         "@dBm:-80.0dBm"},
        {"level_one_step", 1000, 800, {0.25f, 0.75f, 0.2514f, 0.75f}, false, kTraceLevel1, "@dBm:-79.9dBm"},
        // 400 points high: one step half a point, still a tenth of a dB.
        {"level_half_point_steps",
         1000,
         400,
         {0.25f, 0.75f, 0.25f, 0.2524f},
         false,
         kTraceDelta1,
         deltaDbm + "0.1dB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Input in = baseInput();
        in.plotWidth = c.plotWidth;
        in.plotHeight = c.plotHeight;
        in.verticalOn = c.verticalOn;
        // Only the first four positions are replaced: the horizontal pair at 0 and 1, then the
        // level pair at 2 and 3.
        for (std::size_t i = 0; i < 4; ++i) {
            in.positions[i] = c.positions[i];
        }
        std::array<bool, kLabelCount> showing;
        showing.fill(true);
        std::array<Text, kLabelCount> labels;
        updateTexts(in, showing, labels);
        EXPECT_EQ(labels[c.label].text, c.expected);
    }
}

// ---- layout ----

struct LayoutCase {
    // shown is the complete set of visible labels, so a label that appears without being listed
    // fails the case just as a missing one does.
    const char* name;
    std::function<void(LayoutInput&)> setUp;
    std::set<std::size_t> shown;
};

class ReadoutLayout : public ::testing::TestWithParam<LayoutCase> {};

// Widths in the proportions of the real sizing texts.
Widths typicalWidths() {
    Widths w;
    w.amplitude = 96;
    w.horizontal = 104;
    w.trigger = 38;
    w.position = 92;
    w.delta = 94;
    w.level = 112;
    w.levelDelta = 108;
    return w;
}

// Cursors on in a window `width` wide whose origin is 7 points in, beside a 30-point handle:
// 930 points for the columns at 960.
LayoutInput cursorsOnLayout(float width) {
    LayoutInput in;
    in.widths = typicalWidths();
    in.cursorsOn = true;
    in.visibleWidth = width;
    in.handleWidth = 30;
    in.originX = 7;
    in.barHeight = 60;
    return in;
}

// Gives the width the test expects layout() to have reserved for a label, so that its edges can be
// computed from the centre that a Place holds.
float widthOf(const Widths& w, const LayoutInput& in, std::size_t label) {
    switch (label) {
        case kAmplitudeScale:
            return w.amplitude;
        case kHorizontalScale:
            return w.horizontal;
        case kTriggerState:
            return w.trigger;
        case kCursorXPosition:
        case kCursorXPosition2:
            return w.position;
        case kCursorXDelta:
        case kCursorXDelta2:
            return w.delta;
        default:
            // Relies on the numbering of the trace labels: levels have even indices and deltas odd
            // ones. Inserting a label before them would swap the two widths.
            return label % 2 == 0 ? w.level : w.levelDelta;
    }
    (void)in;
}

TEST_P(ReadoutLayout, ShowsTheCaseLabelsWithoutOverlapAtEveryWidth) {
    const LayoutCase& c = GetParam();
    // At 240 points only 210 are left beside the handle, less than the 406 that the four columns
    // of the plain spectrum view need. The columns may then run out on the right, but must neither
    // overlap nor start left of the origin.
    for (float width : {240.0f, 960.0f, 3840.0f}) {
        SCOPED_TRACE(width);
        LayoutInput in = cursorsOnLayout(width);
        c.setUp(in);
        const std::array<Place, kLabelCount> places = layout(in);
        std::set<std::size_t> shown;
        for (std::size_t i = 0; i < kLabelCount; ++i) {
            if (places[i].shown) {
                shown.insert(i);
            }
        }
        EXPECT_EQ(shown, c.shown);
        for (std::size_t i : shown) {
            const float wi = widthOf(in.widths, in, i);
            EXPECT_GE(places[i].x - wi / 2, in.originX - 0.01f) << i;
            // The right edge is checked just for the windows that have room for all columns.
            if (width > 900) {
                EXPECT_LE(places[i].x + wi / 2, in.originX + in.visibleWidth - in.handleWidth + 0.01f) << i;
            }
            for (std::size_t j : shown) {
                // Labels are a fifth of the bar high and rows a quarter apart: only a
                // shared row can overlap.
                if (j <= i || std::fabs(places[i].y - places[j].y) >= in.barHeight / 5) {
                    continue;
                }
                const float wj = widthOf(in.widths, in, j);
                // A pair is apart when either label ends before the other begins. The small
                // tolerance absorbs float rounding where two labels touch.
                const bool apart = places[i].x + wi / 2 <= places[j].x - wj / 2 + 0.01f ||
                                   places[j].x + wj / 2 <= places[i].x - wi / 2 + 0.01f;
                EXPECT_TRUE(apart) << i << " and " << j;
            }
        }
    }
}

// Wave types 0 and 6 give no labels. The remaining slots keep the labels of their own number, so
// with types 6, 2 and 4 the second and third pairs are shown and the first is not.
const LayoutCase kLayoutCases[] = {
    {"spectrum_cursors_off", [](LayoutInput& in) { in.cursorsOn = false; }, {}},
    {"power_cursors_off",
     [](LayoutInput& in) {
         in.cursorsOn = false;
         in.spectrumMode = false;
     },
     {kAmplitudeScale, kHorizontalScale, kTriggerState}},
    {"power_cursors_on",
     [](LayoutInput& in) { in.spectrumMode = false; },
     {kAmplitudeScale, kCursorXPosition, kTraceLevel1, kTriggerState, kCursorXDelta, kTraceDelta1,
      kHorizontalScale}},
    {"power_level_pair",
     [](LayoutInput& in) {
         in.spectrumMode = false;
         // The level pair has no horizontal position to report, so the two cursor position labels
         // disappear.
         in.verticalOn = false;
     },
     {kAmplitudeScale, kTraceLevel1, kTriggerState, kTraceDelta1, kHorizontalScale}},
    {"waterfall_only",
     [](LayoutInput& in) { in.displayMode = 1; },
     {kTraceLevel1, kCursorXPosition, kTraceDelta1, kCursorXDelta}},
    {"spectrum_one_slot", [](LayoutInput&) {}, {kCursorXPosition, kTraceLevel1, kCursorXDelta, kTraceDelta1}},
    {"both_views_three_slots",
     [](LayoutInput& in) {
         in.displayMode = 2;
         in.waveTypes = {1, 3, 5};
     },
     {kCursorXPosition, kCursorXPosition2, kCursorXDelta, kCursorXDelta2, kTraceLevel1, kTraceDelta1,
      kTraceLevel2, kTraceDelta2, kTraceLevel3, kTraceDelta3}},
    {"spectrum_two_slots_heat_map_skipped",
     [](LayoutInput& in) {
         in.waveTypes = {6, 2, 4};
     },
     {kCursorXPosition, kCursorXDelta, kTraceLevel2, kTraceDelta2, kTraceLevel3, kTraceDelta3}},
    {"both_views_no_slot",
     [](LayoutInput& in) {
         in.displayMode = 2;
         in.waveTypes = {0, 6, 0};
     },
     {kCursorXPosition, kCursorXPosition2, kCursorXDelta, kCursorXDelta2}},
    {"spectrum_no_slot",
     [](LayoutInput& in) {
         in.waveTypes = {0, 0, 0};
     },
     {kCursorXPosition, kCursorXDelta}},
    {"both_views_level_pair",
     [](LayoutInput& in) {
         in.displayMode = 2;
         // The upper plot's cursors now report levels, but the lower plot still has its time, so
         // the second position and delta labels stay.
         in.verticalOn = false;
     },
     {kTraceLevel1, kCursorXPosition2, kTraceDelta1, kCursorXDelta2}},
    {"spectrum_level_pair", [](LayoutInput& in) { in.verticalOn = false; }, {kTraceLevel1, kTraceDelta1}},
};

INSTANTIATE_TEST_SUITE_P(Cases, ReadoutLayout, ::testing::ValuesIn(kLayoutCases),
                         [](const ::testing::TestParamInfo<LayoutCase>& info) { return info.param.name; });

// Columns share the free width as equal gaps, each centred in its own width; the power
// view's scales without cursors stand at the two ends and the middle.
TEST(ReadoutLayoutColumns, EachColumnStandsWhereTheGapsPutIt) {
    // A centre is the origin, plus the gaps and widths to the left, plus half of the column's own
    // width. The second spectrum column, for example, stands at 7 + 209.6 + 92 + 56 = 364.6.
    struct Case {
        const char* name;
        std::function<void(LayoutInput&)> setUp;
        std::vector<std::pair<std::size_t, float>> centres;
    } cases[] = {
        // Widths 92, 112, 94, 108 in 930 points: gaps of (930 - 406) / 5 = 104.8.
        {"spectrum_one_slot",
         [](LayoutInput&) {},
         {{kCursorXPosition, 7 + 104.8f + 46},
          {kTraceLevel1, 7 + 2 * 104.8f + 92 + 56},
          {kCursorXDelta, 7 + 3 * 104.8f + 92 + 112 + 47},
          {kTraceDelta1, 7 + 4 * 104.8f + 92 + 112 + 94 + 54}}},
        // Five columns 96, 112, 38, 112, 104 (the cursor columns as wide as the widest text):
        // gaps of (930 - 462) / 6 = 78.
        {"power_cursors_on",
         [](LayoutInput& in) { in.spectrumMode = false; },
         {{kAmplitudeScale, 7 + 78 + 48},
          {kCursorXPosition, 7 + 2 * 78 + 96 + 56},
          {kTraceLevel1, 7 + 2 * 78 + 96 + 56},
          {kTriggerState, 7 + 3 * 78 + 96 + 112 + 19},
          {kCursorXDelta, 7 + 4 * 78 + 96 + 112 + 38 + 56},
          {kHorizontalScale, 7 + 5 * 78 + 96 + 112 + 38 + 112 + 52}}},
        {"power_cursors_off",
         [](LayoutInput& in) {
             in.spectrumMode = false;
             // Without cursors the outer scales keep 5 points from the ends of the 930-point area.
             // The trigger state is centred on the full 960-point window, not on the part beside
             // the handle.
             in.cursorsOn = false;
         },
         {{kAmplitudeScale, 7 + 5 + 48}, {kHorizontalScale, 7 + 930 - 5 - 52}, {kTriggerState, 7 + 480}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LayoutInput in = cursorsOnLayout(960);
        c.setUp(in);
        const std::array<Place, kLabelCount> places = layout(in);
        for (const auto& [label, x] : c.centres) {
            EXPECT_TRUE(places[label].shown) << label;
            EXPECT_NEAR(places[label].x, x, 0.01f) << label;
        }
    }
}

// The rows lie at quarters of the bar above its origin: 10 + 45 for the frequency, 10 + 15 for the
// time and 10 + 30 for a single slot. The equal x shows that frequency and time share one column.
TEST(ReadoutLayoutRows, BothViewsStackFrequencyOverLowerPlotTime) {
    LayoutInput in;
    in.widths = typicalWidths();
    in.cursorsOn = true;
    in.displayMode = 2;
    in.originY = 10;
    in.barHeight = 60;
    const std::array<Place, kLabelCount> places = layout(in);
    EXPECT_FLOAT_EQ(places[kCursorXPosition].y, 55.0f);
    EXPECT_FLOAT_EQ(places[kCursorXPosition2].y, 25.0f);
    EXPECT_FLOAT_EQ(places[kCursorXPosition].x, places[kCursorXPosition2].x);
    EXPECT_FLOAT_EQ(places[kTraceLevel1].y, 40.0f);  // one slot: the middle row
}

}  // namespace
