/*
 * Turns a copied Input into label strings and colours, and separately works out where the labels
 * stand. updateTexts rewrites the scales and trigger state, then hands the cursors to helpers that
 * compute a position and a difference and store both through setPair. layout chooses the columns
 * for the same modes and placeRow spreads them across the bar. The two halves call neither each
 * other nor share state, yet they must agree on which label carries which reading: kTraceLevel1,
 * for one, holds a time when the waterfall stands alone and a level otherwise.
 */
#include "scene/Readouts.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/Formatting.h"
#include "display/WaterfallImage.h"

namespace readouts {
namespace {

const char* const kDelta = "\xce\x94";  // U+0394
const Colour kFrequencyColour{255, 255, 130};
const Colour kTimeColour{0, 255, 255};

std::string digits(float v) {
    return formatWithPrefixDigits(false, v);
}
std::string digitsOr(float v) {
    return std::isnan(v) ? std::string("--") : digits(v);
}
std::string fixedOr(uint32_t precision, float v) {
    return std::isnan(v) ? std::string("--") : formatFixed(precision, v);
}
// A level in dBm as watts.
float watts(float dBm) {
    // The factor turns milliwatts into watts: 30 dBm is 1000 mW, so 1 W.
    return dbToLinear(dBm) * 0.001f;
}

// Drops the part of v beyond a whole step, towards zero on both sides: with step 2, 7.9 gives 6
// and -7.9 gives -6. A step of zero or less returns v as it is, which avoids the division.
float truncateTo(float v, float step) {
    return step > 0.0f ? std::trunc(v / step) * step : v;
}

// found tells an empty list from a real scale of 0, so callers must look at it before they use the
// result.
float limitedTimeScale(const Input& in, bool& found) {
    found = !in.timeScales.empty();
    if (!found) {
        return 0.0f;
    }
    const int32_t last = static_cast<int32_t>(in.timeScales.size()) - 1;
    // The index is clamped, so a negative one reads the first scale and one past the end reads the
    // last.
    return in.timeScales[static_cast<std::size_t>(std::max(0, std::min(in.timeScaleIndex, last)))];
}

void setPair(std::array<Text, kLabelCount>& labels, std::size_t position, std::size_t delta,
             std::string positionText, std::string deltaText, Colour colour) {
    labels[position] = {std::move(positionText), colour};
    labels[delta] = {std::move(deltaText), colour};
}

// "@dBm:"/"@W:" position and difference of two levels in dBm.
void levelTexts(const Input& in, uint32_t precision, float a, float b, std::string& position,
                std::string& delta) {
    if (in.powerUnits == 1) {
        position = "@W:" + digitsOr(watts(a)) + "W";
        // The difference is taken between the powers, not the dBm values: 30 dBm against 20 dBm is
        // 1 W less 0.1 W, so 0.9 W.
        delta = std::string(kDelta) + "W:" + digits(std::fabs(watts(b) - watts(a))) + "W";
    } else {
        position = "@dBm:" + fixedOr(precision, a) + "dBm";
        // The difference of two dBm levels is a ratio, hence the unit dB.
        delta = std::string(kDelta) + "dBm:" + formatFixed(precision, std::fabs(b - a)) + "dB";
    }
}

// Cursor positions are fractions of the plot width, snapped to a thousandth of it. In band 0,
// position 0.2504 is 250.4 steps, cut to 250, which reads 2425 MHz.
void frequencyTexts(const Input& in, int a, int b, std::array<Text, kLabelCount>& labels) {
    float low = 0, high = 0;
    bandEdgesMHz(in.band, in.subGHzRegion, low, high);
    const float w = in.plotWidth;
    const float step = w / 1000.0f;
    // Hertz per unit of plot width, kept in double because a float near 2.4e9 can only move in
    // steps of 256 Hz.
    const double perPoint = (static_cast<double>(high) - low) * 1e6 / w;
    const float f = static_cast<float>(low * 1e6 + truncateTo(in.positions[a] * w, step) * perPoint);
    // The distance itself is truncated, not the two positions, so it can be a step off from the
    // difference of the shown values: 0.2509 and 0.5001 snap to steps 250 and 500, but lie 249
    // whole steps apart.
    const float df =
        static_cast<float>(std::fabs(truncateTo(in.positions[a] * w - in.positions[b] * w, step)) * perPoint);
    setPair(labels, kCursorXPosition, kCursorXDelta, "@Hz: " + digitsOr(f) + "Hz",
            std::string(kDelta) + "Hz: " + digits(df) + "Hz", kFrequencyColour);
}

// Reads the cursors' x as time or frequency (unitType 0), degrees (1) or percent (2); with another
// unitType the labels keep their text.
void powerTimeTexts(const Input& in, int a, int b, Colour colour, std::array<Text, kLabelCount>& labels) {
    const float w = in.plotWidth;
    const float step = w / 1000.0f;
    const std::string deltaT = std::string(kDelta) + "t:";
    if (in.unitType == 0) {
        bool found = false;
        const float scale = limitedTimeScale(in, found);
        // The plot is ten divisions wide, so s is the seconds across it; without a scale it counts
        // as one second.
        const float s = found ? scale * 10.0f : 1.0f;
        // The x where time is zero: mid-plot for a triggerPosition of 0, further left as that
        // grows. With s = 0.01 and w = 958, a triggerPosition of 0.002 gives 479 - 191.6 = 287.4.
        // The minimum holds it at the right edge.
        const float triggerX = std::min(w, w / 2.0f - (w / s) * in.triggerPosition);
        auto t = [&](int i) { return truncateTo(in.positions[i] * w - triggerX, step) * s / w; };
        const float d = t(b) - t(a);
        float position = 0, difference = 0;
        bool infinite = false;
        std::string unit = "s";
        if (in.unitOptions[0] == 1) {
            // Time zero has no reciprocal and is shown as 0 Hz; 0.0025 s reads 400 Hz, and times
            // before the trigger lose their sign.
            position = t(a) == 0.0f ? 0.0f : std::fabs(1.0f / t(a));
            // Cursors on the same step have no finite frequency, so the infinity sign replaces the
            // number and the division is skipped.
            infinite = d == 0.0f;
            difference = infinite ? 0.0f : std::fabs(1.0f / d);
            unit = "Hz";
        } else {
            position = t(a);
            difference = std::fabs(d);
        }
        setPair(labels, kCursorXPosition, kCursorXDelta, "@t: " + digitsOr(position) + unit,
                "\xce\x94t: " + (infinite ? std::string("\xe2\x88\x9e") : digits(difference)) + unit, colour);
        return;
    }
    if (in.unitType != 1 && in.unitType != 2) {
        return;
    }
    const float scale = in.unitType == 1 ? 360.0f : 100.0f;
    const std::string suffix = in.unitType == 1 ? "\xc2\xb0" : "%";
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The order of the cursors does not matter here, since only the magnitude of spread is used
    // below.
    const float spread = truncateTo(in.positions[1] * w - in.positions[0] * w, step);
    float position = nan, difference = nan;
    if (in.unitOptions[0] == 0) {
        // The plot runs from -scale to +scale with zero in the middle: in degrees, position 0.75
        // reads 180, and cursors at 0.25 and 0.75 are 360 apart.
        position = truncateTo(in.positions[a] * w, step) * 2.0f * scale / w - scale;
        difference = std::fabs(spread) * 2.0f * scale / w;
    } else if (in.unitOptions[0] == 1) {
        // Positions 8 and 9 mark a reference span that counts as one full scale. With marks at 0.2
        // and 0.6, a cursor at 0.4 is halfway, so 180 degrees or 50 percent.
        const float r0 = in.positions[8] * w, r1 = in.positions[9] * w;
        const float reference = truncateTo(r1 - r0, step);
        // Marks less than a step apart truncate to a zero reference; the values then stay NaN and
        // print as "--" instead of dividing by zero.
        if (r0 != r1 && reference != 0.0f) {
            position = truncateTo(in.positions[a] * w - r0, step) / reference * scale;
            difference = std::fabs(spread / reference) * scale;
        }
    }
    setPair(labels, kCursorXPosition, kCursorXDelta, "@t:" + digitsOr(position) + suffix,
            deltaT + digitsOr(difference) + suffix, colour);
}

// The level pair (the cursors' y positions) on trace-level label 1.
void levelPairTexts(const Input& in, int a, int b, std::array<Text, kLabelCount>& labels) {
    const float h = in.plotHeight;
    const float step = h / 800.0f;
    auto qy = [step](float v) { return truncateTo(v, step); };
    std::string position, delta;
    if (in.spectrumMode) {
        // Maps a height fraction onto the display range: with -100 to -20, 0.25 reads -80 before
        // the attenuation offset, which cancels out of the difference in dB.
        auto level = [&](int i) {
            return qy(in.positions[2 + i] * h) * (in.displayRangeHigh - in.displayRangeLow) / h +
                   in.displayRangeLow + in.attenuationOffset;
        };
        levelTexts(in, 1, level(a), level(b), position, delta);
        setPair(labels, kTraceLevel1, kTraceDelta1, position, delta, kFrequencyColour);
        return;
    }
    Colour colour = in.traceColours[0];
    float offset = 0.0f;
    if (in.cursorTrace == 0) {
        colour = in.powerColour;
        offset = in.powerOffset;
    } else if (in.cursorTrace == 1) {
        colour = in.referenceColour;
        offset = in.referenceOffset;
    }
    if (in.unitOptions[1] == 0) {
        auto level = [&](int i) {
            // The trace's offset is in plot units, so it comes off before scaling. With h = 570, a
            // range of -60 to 20 and an offset of 57, position 0.25 reads about -48 dBm.
            return qy(in.positions[2 + i] * h - offset) * (in.powerRangeHigh - in.powerRangeLow) / h +
                   in.powerRangeLow + in.attenuationOffset;
        };
        levelTexts(in, 2, level(a), level(b), position, delta);
    } else if (in.unitOptions[1] == 2) {
        const float nan = std::numeric_limits<float>::quiet_NaN();
        const float spread = qy(in.positions[3] * h - in.positions[2] * h);
        float value = nan, difference = nan;
        if (in.unitOptions[2] == 0) {
            value = qy(in.positions[2 + a] * h) * 100.0f / h;
            difference = std::fabs(spread) * 100.0f / h;
        } else if (in.unitOptions[2] == 1) {
            // Positions 6 and 7 are the 0 and 100 percent marks: with 0.2 and 0.6, a cursor at 0.5
            // reads 75 percent. Marks that fall within one step leave "--".
            const float r0 = in.positions[6] * h, r1 = in.positions[7] * h;
            const float reference = qy(r1 - r0);
            if (r0 != r1 && reference != 0.0f) {
                value = qy(in.positions[2 + a] * h - r0) / reference * 100.0f;
                difference = std::fabs(spread / reference) * 100.0f;
            }
        }
        // The percentage is one of plot height in both units; powerUnits changes only the prefix
        // and the number format.
        if (in.powerUnits == 1) {
            position = "@W:" + digitsOr(value) + "%";
            delta = std::string(kDelta) + "W:" + digitsOr(difference) + "%";
        } else {
            position = "@dBm:" + fixedOr(2, value) + "%";
            delta = std::string(kDelta) + "dBm:" + fixedOr(2, difference) + "%";
        }
    } else {
        return;
    }
    setPair(labels, kTraceLevel1, kTraceDelta1, position, delta, colour);
}

}  // namespace

void bandEdgesMHz(int32_t band, uint8_t subGHzRegion, float& low, float& high) {
    static const float kSubGHz[8][2] = {{902, 928}, {755, 787}, {862, 869}, {916, 928},
                                        {917, 924}, {866, 928}, {299, 345}, {387, 464}};
    if (band == 0) {
        low = 2400;
        high = 2500;
    } else if (band == 1) {
        low = 5145;
        high = 5860;
    } else {
        // A region beyond the table falls back to its first row, which keeps the index in range.
        const std::size_t r = subGHzRegion < 8 ? subGHzRegion : 0;
        low = kSubGHz[r][0];
        high = kSubGHz[r][1];
    }
}

void updateTexts(const Input& in, const std::array<bool, kLabelCount>& showing,
                 std::array<Text, kLabelCount>& labels) {
    if (!in.spectrumMode) {
        if (showing[kAmplitudeScale]) {
            // The amplitude axis is logarithmic in either unit: a division is a step in dB,
            // never a number of watts.
            const float d = (in.powerRangeHigh - in.powerRangeLow) * 0.125f;
            // Eight divisions cover the range: -60 to 20 dB gives 10 dB each.
            labels[kAmplitudeScale].text = "A:" + fixedOr(2, d) + "dB/div";
        }
        if (showing[kHorizontalScale]) {
            bool found = false;
            const float s = limitedTimeScale(in, found);
            labels[kHorizontalScale].text =
                "T:" + (found && !std::isnan(s) ? formatWithPrefix(0, s) : std::string("--")) + "s/div";
        }
    }
    if (showing[kTriggerState]) {
        std::string& text = labels[kTriggerState].text;
        // Rolling mode blanks the trigger text; a status other than 0, 1 or 2 leaves the previous
        // text standing.
        if (in.rollingMode) {
            text.clear();
        } else if (in.triggerStatus == 0) {
            text = in.triggered;
        } else if (in.triggerStatus == 1) {
            text = in.triggerAuto ? in.autoTrigger : in.uncertainTrigger;
        } else if (in.triggerStatus == 2) {
            text = in.uncertainTrigger;
        }
    }
    // The trace differences and kCursorXDelta are not tested, because layout shows each of them
    // only together with a label that is.
    if (!showing[kCursorXPosition] && !showing[kTraceLevel1] && !showing[kTraceLevel2] &&
        !showing[kTraceLevel3] && !showing[kCursorXPosition2] && !showing[kCursorXDelta2]) {
        return;
    }
    // a is the cursor whose position is printed, b the one it is compared with; an activeCursor
    // other than 1 counts as 0.
    const int a = in.activeCursor == 1 ? 1 : 0;
    const int b = 1 - a;
    const bool waterfall = in.spectrumMode && (in.displayMode == 1 || in.displayMode == 2);
    const bool spectrum = !in.spectrumMode || in.displayMode == 0 || in.displayMode == 2;

    // This must run before the spectrum part: with both views on, the times written to trace label
    // 1 are replaced by levels below, and remain only in kCursorXPosition2 and kCursorXDelta2.
    if (waterfall) {
        frequencyTexts(in, a, b, labels);
        const double span = static_cast<double>(WaterfallImage::shownSpanFor(in.viewSpanMs));
        // Position 1 is age zero and position 0 the full span: at 0.25 of a 20000 ms span the
        // reading is 15 s.
        auto age = [&](int i) { return static_cast<float>((span - in.positions[4 + i] * span) / 1000.0); };
        const float t = age(a);
        const float dt = std::fabs(age(b) - t);
        const std::string position = "@t: " + digitsOr(t) + "s";
        const std::string delta = std::string(kDelta) + "t: " + digits(dt) + "s";
        setPair(labels, kTraceLevel1, kTraceDelta1, position, delta, kTimeColour);
        if (in.displayMode == 2) {
            setPair(labels, kCursorXPosition2, kCursorXDelta2, position, delta, kTimeColour);
        }
    }
    if (!spectrum) {
        return;
    }
    if (!in.verticalOn) {
        levelPairTexts(in, a, b, labels);
        return;
    }
    std::string position, delta;
    if (in.spectrumMode) {
        for (std::size_t k = 0; k < 3; ++k) {
            const uint8_t w = in.waveTypes[k];
            if (w < 1 || w > 5) {
                continue;
            }
            // The values start at index 3, two per wave type, one for each cursor: type 2 at
            // cursor 1 is index 6. The check above keeps the index at 12 or less.
            const float vA = in.traceValues[3 + 2 * (w - 1) + static_cast<std::size_t>(a)];
            const float vB = in.traceValues[3 + 2 * (w - 1) + static_cast<std::size_t>(b)];
            levelTexts(in, 1, vA, vB, position, delta);
            // Relies on Label listing each level right before its difference, slot after slot. The
            // colour follows the wave type, not the slot.
            setPair(labels, kTraceLevel1 + 2 * k, kTraceDelta1 + 2 * k, position, delta,
                    in.traceColours[w - 1]);
        }
        frequencyTexts(in, a, b, labels);
        return;
    }
    const Colour colour = in.cursorTrace == 1 ? in.referenceColour : in.powerColour;
    levelTexts(in, 2, in.traceValues[3 + static_cast<std::size_t>(a)],
               in.traceValues[3 + static_cast<std::size_t>(b)], position, delta);
    setPair(labels, kTraceLevel1, kTraceDelta1, position, delta, colour);
    powerTimeTexts(in, a, b, colour, labels);
}

namespace {

// Labels stacked in one column share its centre x; width is the room reserved for the widest of
// them.
struct Column {
    float width;
    std::vector<std::pair<std::size_t, float>> labels;  // label, y
};

void placeRow(const LayoutInput& in, const std::vector<Column>& columns,
              std::array<Place, kLabelCount>& places) {
    float total = 0;
    for (const Column& c : columns) {
        total += c.width;
    }
    const float avail = in.visibleWidth - in.handleWidth;
    // Gaps also stand before the first and after the last column. Four columns of 100 in 960 leave
    // 560 for five gaps of 112, so the first centres are at 162 and 374. When the columns are too
    // wide the gap is 0 and the row runs on past the right end.
    const float gap = std::max(0.0f, (avail - total) / static_cast<float>(columns.size() + 1));
    float before = 0;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const float x = in.originX + static_cast<float>(i + 1) * gap + before + columns[i].width / 2.0f;
        for (const auto& label : columns[i].labels) {
            places[label.first] = {true, x, label.second};
        }
        before += columns[i].width;
    }
}

}  // namespace

// Starts with every place hidden, so a case only has to name the labels it shows.
std::array<Place, kLabelCount> layout(const LayoutInput& in) {
    std::array<Place, kLabelCount> places{};
    const Widths& w = in.widths;
    const float top = in.originY + 0.75f * in.barHeight;
    const float middle = in.originY + 0.5f * in.barHeight;
    const float bottom = in.originY + 0.25f * in.barHeight;
    const float colX = std::max(w.position, w.delta);
    const float colL = std::max(w.level, w.levelDelta);
    std::vector<Column> row;

    if (!in.cursorsOn) {
        if (in.spectrumMode) {
            return places;
        }
        const float avail = in.visibleWidth - in.handleWidth;
        const float left = in.originX + 5.0f + w.amplitude / 2.0f;
        const float right = in.originX + avail - 5.0f - w.horizontal / 2.0f;
        // The centre is that of the whole visible width, while the right label keeps clear of the
        // handle; the test below therefore checks both sides for overlap.
        const float centre = in.originX + in.visibleWidth / 2.0f;
        if (left + w.amplitude / 2.0f <= centre - w.trigger / 2.0f &&
            centre + w.trigger / 2.0f <= right - w.horizontal / 2.0f) {
            places[kAmplitudeScale] = {true, left, middle};
            places[kHorizontalScale] = {true, right, middle};
            places[kTriggerState] = {true, centre, middle};
            return places;
        }
        // Too narrow for the edges and the centre: side by side.
        placeRow(in,
                 {{w.amplitude, {{kAmplitudeScale, middle}}},
                  {w.trigger, {{kTriggerState, middle}}},
                  {w.horizontal, {{kHorizontalScale, middle}}}},
                 places);
        return places;
    }
    if (!in.spectrumMode) {
        // One column may hold an x reading above a level, so both middle columns take the widest
        // of the four widths.
        const float colM = std::max(colX, colL);
        row.push_back({w.amplitude, {{kAmplitudeScale, middle}}});
        if (in.verticalOn) {
            row.push_back({colM, {{kCursorXPosition, top}, {kTraceLevel1, bottom}}});
        } else {
            row.push_back({colM, {{kTraceLevel1, middle}}});
        }
        row.push_back({w.trigger, {{kTriggerState, middle}}});
        if (in.verticalOn) {
            row.push_back({colM, {{kCursorXDelta, top}, {kTraceDelta1, bottom}}});
        } else {
            row.push_back({colM, {{kTraceDelta1, middle}}});
        }
        row.push_back({w.horizontal, {{kHorizontalScale, middle}}});
    } else if (in.displayMode == 1) {
        // With the waterfall alone, the trace label 1 pair carries the times that updateTexts
        // wrote there.
        row = {{colL, {{kTraceLevel1, middle}}},
               {colX, {{kCursorXPosition, middle}}},
               {colL, {{kTraceDelta1, middle}}},
               {colX, {{kCursorXDelta, middle}}}};
    } else if (!in.verticalOn) {
        if (in.displayMode == 2) {
            row = {{w.level, {{kTraceLevel1, middle}}},
                   {w.position, {{kCursorXPosition2, middle}}},
                   {w.levelDelta, {{kTraceDelta1, middle}}},
                   {w.delta, {{kCursorXDelta2, middle}}}};
        } else {
            row = {{w.level, {{kTraceLevel1, middle}}}, {w.levelDelta, {{kTraceDelta1, middle}}}};
        }
    } else {
        std::vector<std::size_t> slots;
        for (std::size_t k = 0; k < 3; ++k) {
            // Must match the range test in updateTexts, or a label would be shown whose text was
            // not refreshed.
            if (in.waveTypes[k] >= 1 && in.waveTypes[k] <= 5) {
                slots.push_back(k);
            }
        }
        const bool both = in.displayMode == 2;
        if (slots.empty()) {
            if (both) {
                row = {{w.position, {{kCursorXPosition, middle}}},
                       {w.position, {{kCursorXPosition2, middle}}},
                       {w.delta, {{kCursorXDelta, middle}}},
                       {w.delta, {{kCursorXDelta2, middle}}}};
            } else {
                row = {{w.position, {{kCursorXPosition, middle}}}, {w.delta, {{kCursorXDelta, middle}}}};
            }
        } else {
            // Heights as fractions of the bar, the row chosen by the number of traces: two stand
            // at 0.75 and 0.25.
            static const float kStack[3][3] = {{0.5f, 0, 0}, {0.75f, 0.25f, 0}, {0.75f, 0.5f, 0.25f}};
            Column levels{w.level, {}}, deltas{w.levelDelta, {}};
            for (std::size_t i = 0; i < slots.size(); ++i) {
                const float y = in.originY + kStack[slots.size() - 1][i] * in.barHeight;
                // The label follows the slot and the height follows the count, so a lone trace in
                // slot 1 puts kTraceLevel2 at mid-height.
                levels.labels.push_back({kTraceLevel1 + 2 * slots[i], y});
                deltas.labels.push_back({kTraceDelta1 + 2 * slots[i], y});
            }
            Column position{w.position, {}}, delta{w.delta, {}};
            if (both) {
                position.labels = {{kCursorXPosition, top}, {kCursorXPosition2, bottom}};
                delta.labels = {{kCursorXDelta, top}, {kCursorXDelta2, bottom}};
            } else {
                position.labels = {{kCursorXPosition, middle}};
                delta.labels = {{kCursorXDelta, middle}};
            }
            row = {position, levels, delta, deltas};
        }
    }
    placeRow(in, row, places);
    return places;
}

}  // namespace readouts
