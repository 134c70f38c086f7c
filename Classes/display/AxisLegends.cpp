/*
 * Works out what a plot's axis legends say and where they stand, without keeping state between
 * calls. scaleLabels is the centre: a power trace gets two fixed corner labels at once, while the
 * other kinds first gather heights, from amplitudeLevels or from an even division of the time
 * span. Each height is then kept inside the plot with the help of last frame's box heights, and
 * the texts are filled in last, amplitude texts through levelText.
 */
#include "display/AxisLegends.h"

#include <cmath>

#include "core/Formatting.h"
#include "core/PerSize.h"
#include "display/TimeSpanTable.h"

namespace {

// A range is labelled only when at least this wide (dB).
constexpr float kNarrowestLabelledRange = 0.2f;
// More labels than this cannot be told apart on any screen; a range that would need
// them (a corrupt setting) gets none rather than a node per label.
constexpr double kMostScaleLabels = 200.0;
// A waterfall span this short (ms) gets no time labels.
constexpr int64_t kShortestLabelledSpanMs = 1000;

struct RegionEdges {
    const char* low;
    const char* high;
};
// Sub-GHz regions 0 to 7; any other region shows the first.
constexpr RegionEdges kSubGHzEdges[] = {
    {"902 MHz", "928 MHz"}, {"755 MHz", "787 MHz"}, {"862 MHz", "869 MHz"}, {"916 MHz", "928 MHz"},
    {"917 MHz", "924 MHz"}, {"866 MHz", "928 MHz"}, {"299 MHz", "345 MHz"}, {"387 MHz", "464 MHz"},
};

}  // namespace

AxisLegends::Metrics AxisLegends::metricsForClass(int32_t deviceClass) {
    static constexpr Edges kLabelMargins = {.left = 4.0f, .top = 2.0f, .right = 4.0f, .bottom = 2.0f};
    static constexpr Edges kInset1 = {.left = 1.0f, .top = 1.0f, .right = 1.0f, .bottom = 1.0f};
    static constexpr Edges kInset2 = {.left = 2.0f, .top = 2.0f, .right = 2.0f, .bottom = 2.0f};
    // Only class 0 asks for 20 dB steps; the other entries leave that flag at its default of
    // false.
    static constexpr PerSize<Metrics> kMetrics = {
        .byClass = {{.fontSize = 10.0f,
                     .labelMargins = kLabelMargins,
                     .boxInset = kInset2,
                     .twentyDbStepsWhenShared = true},
                    {.fontSize = 12.0f, .labelMargins = kLabelMargins, .boxInset = kInset1},
                    {.fontSize = 12.0f, .labelMargins = kLabelMargins, .boxInset = kInset2},
                    {.fontSize = 10.0f, .labelMargins = kLabelMargins, .boxInset = kInset2}},
        .other = {},
    };
    return kMetrics.at(deviceClass);
}

bool AxisLegends::bandEdgeTexts(bool band2p4GHz, bool band5GHz, bool bandSubGHz, uint8_t subGHzRegion,
                                std::string* low, std::string* high) {
    if (band2p4GHz) {
        *low = "2.4 GHz";
        *high = "2.5 GHz";
    }
    if (band5GHz) {
        *low = "5.145 GHz";
        *high = "5.860 GHz";
    }
    if (bandSubGHz) {
        const std::size_t count = sizeof(kSubGHzEdges) / sizeof(kSubGHzEdges[0]);
        const RegionEdges& edges = kSubGHzEdges[subGHzRegion < count ? subGHzRegion : 0];
        *low = edges.low;
        *high = edges.high;
    }
    return band2p4GHz || band5GHz || bandSubGHz;
}

std::vector<float> AxisLegends::amplitudeLevels(float low, float high, bool twentyDbSteps) {
    // Also refuses NaN and infinite bounds, which have no multiples to count.
    if (!(high - low >= kNarrowestLabelledRange) || !std::isfinite(low) || !std::isfinite(high)) {
        return {};
    }
    // From -95 to -20 dBm the multiples run from ceil(-9.5) = -9 to floor(-2) = -2: a difference
    // of 7, so 8 labels at 10 dB steps.
    const double firstTens = std::ceil(static_cast<double>(low) / 10.0);
    const double lastTens = std::floor(static_cast<double>(high) / 10.0);
    // Signed: a range between two multiples of 10 has none to label.
    const double difference = lastTens - firstTens;
    if (difference < 0.0) {
        return {};
    }
    // Truncation drops a last half step: a difference of 7 gives 3 + 1 = 4 labels at 20 dB, which
    // from -90 are -90, -70, -50 and -30.
    const double count = twentyDbSteps ? std::trunc(difference / 2.0) + 1.0 : difference + 1.0;
    // Tested while still a double, because a huge count would not fit the int it is cast to in the
    // loop.
    if (count > kMostScaleLabels) {
        return {};
    }
    const double step = twentyDbSteps ? 20.0 : 10.0;
    std::vector<float> levels;
    for (int i = 0; i < static_cast<int>(count); ++i) {
        levels.push_back(static_cast<float>(firstTens * 10.0 + i * step));
    }
    return levels;
}

// A dBm level is relative to one milliwatt, so the linear value is scaled by 0.001 to reach watts:
// -30 dBm is one microwatt.
std::string AxisLegends::levelText(float dbm, bool watts, uint32_t precision, bool withUnit) {
    if (std::isnan(dbm)) {
        return "";
    }
    // formatWithPrefix ends in the prefix, or in a blank without one; the unit follows
    // directly ("-90 dBm", "1.00 µW"), a bare number loses the blank.
    std::string text = formatWithPrefix(precision, watts ? dbToLinear(dbm) * 0.001f : dbm);
    if (withUnit) {
        return text + (watts ? "W" : "dBm");
    }
    while (!text.empty() && text.back() == ' ') {
        text.pop_back();
    }
    return text;
}

std::vector<AxisLegends::ScaleLabel> AxisLegends::scaleLabels(const Frame& frame,
                                                              const std::vector<float>& previousBoxHeights) {
    const Edges& p = frame.metrics.labelMargins;
    const Edges& b = frame.metrics.boxInset;
    const float W = frame.width;
    const float H = frame.height;
    std::vector<ScaleLabel> labels;

    if (frame.kind == Kind::Power) {
        ScaleLabel bottom;
        bottom.text = levelText(frame.low, frame.watts, 2, true);
        bottom.anchor = {1.0f, 0.0f};
        // The text is moved in by inset and margin, the box by the right inset alone, so the text
        // sits inside its box. Vertically the power boxes stand flush with the plot's edges.
        bottom.position = {W - p.right - b.right, p.bottom};
        bottom.boxAnchor = {1.0f, 0.0f};
        bottom.boxPosition = {W - b.right, 0.0f};
        ScaleLabel top;
        top.text = levelText(frame.high, frame.watts, 2, true);
        top.anchor = {1.0f, 1.0f};
        top.position = {W - p.right - b.right, H - p.top};
        top.boxAnchor = {1.0f, 1.0f};
        top.boxPosition = {W - b.right, H};
        return {bottom, top};
    }

    // Heights first, texts after: a label's unit depends on whether the one below it hid.
    std::vector<float> ys;
    std::vector<float> levels;
    std::vector<std::string> times;
    if (frame.kind == Kind::Amplitude) {
        levels = amplitudeLevels(frame.low, frame.high, frame.twentyDbSteps);
        // Cannot be zero where it divides below: amplitudeLevels returns nothing for so narrow a
        // range, and the loop then does not run.
        const double range = static_cast<double>(frame.high) - frame.low;
        for (std::size_t i = 0; i < levels.size(); ++i) {
            // With low -100, high -20 and H 400, the -90 level lands at 10 * 400 / 80 = 50.
            ys.push_back(static_cast<float>((levels[i] - static_cast<double>(frame.low)) * H / range));
        }
    } else if (frame.viewSpanMs > kShortestLabelledSpanMs) {
        // The count divides both the step and the heights, so it has to be above zero.
        const int d = TimeSpanTable::divisionsForSpan(frame.viewSpanMs / 1000);
        const int64_t stepMs = frame.viewSpanMs / d;
        // Both ends get an entry, d + 1 in all, oldest at the bottom. With 60000 ms and 4
        // divisions the seconds run 60, 45, 30, 15, 0 upwards.
        for (int j = 0; j <= d; ++j) {
            ys.push_back(static_cast<float>(j) * H / static_cast<float>(d));
            times.push_back(formatDuration((d - j) * stepMs / 1000));
        }
    }

    for (std::size_t i = 0; i < ys.size(); ++i) {
        ScaleLabel label;
        // Without a height from the last frame h is 0, and the label may stand closer to the edge
        // until the caller passes a real one.
        const float h = i < previousBoxHeights.size() ? previousBoxHeights[i] : 0.0f;
        float y = ys[i];
        // y is the label's centre, hence half the box height. With inset and margin 2, a band-edge
        // box of 14 and h 16, the lowest centre is 2 + 14 + 8 + 2 = 26.
        const float lowest = b.bottom + frame.bandEdgeBoxHeight + h / 2.0f + p.bottom;
        const float highest = H - (h / 2.0f + b.top + p.top);
        if (y < lowest) {
            y = lowest;
            label.hidden = i == 0;  // the bottom label would sit on the band-edge labels
        } else if (y > highest) {
            y = highest;
        }
        // Unequal margins put the box's centre off the label's centre by half their difference;
        // with equal ones the shift is zero.
        const float boxY = y + (p.top - p.bottom) / 2.0f;
        if (frame.kind == Kind::Amplitude) {
            label.anchor = {1.0f, 0.5f};
            label.position = {W - p.right - b.right, y};
            label.boxAnchor = {1.0f, 0.5f};
            label.boxPosition = {W - b.right, boxY};
        } else {
            label.anchor = {0.0f, 0.5f};
            label.position = {b.left + p.left, y};
            label.boxAnchor = {0.0f, 0.5f};
            label.boxPosition = {b.left, boxY};
            // The newest edge would read 0 s.
            label.hidden = label.hidden || i + 1 == ys.size();
        }
        labels.push_back(label);
    }

    if (frame.kind == Kind::Amplitude) {
        for (std::size_t i = 0; i < labels.size(); ++i) {
            // The label above a hidden one also gets the unit, so the lowest visible label still
            // carries it. Testing i == 0 first keeps labels[i - 1] within the vector.
            const bool withUnit = i == 0 || i + 1 == labels.size() || labels[i - 1].hidden;
            labels[i].text = levelText(levels[i], frame.watts, 0, withUnit);
        }
    } else {
        for (std::size_t i = 0; i < labels.size(); ++i) {
            labels[i].text = times[i];
        }
    }
    return labels;
}
