/*
 * Computes the texts and positions the power overlay shows and the new settings its drags lead to,
 * without keeping any state. Readouts go from a slot's id through a table of title, format and
 * fallback to a finished text pair. The placing functions map levels and times to plot points, and
 * the drag functions apply the same scales in reverse, so a dragged handle follows the finger.
 * Degenerate scales are caught where a drag or a marker would otherwise divide by zero.
 */
#include "display/PowerOverlay.h"

#include <algorithm>
#include <cmath>

#include "accessory/DemoRecordings.h"
#include "core/Formatting.h"
#include "core/Localization.h"
#include "core/PowerMeasurement.h"

namespace power_overlay {

namespace {

enum class ValueKind {
    None,        // a title key but no value format
    Time,        // seconds
    Frequency,   // Hz
    Percent,     // duty cycles
    Level,       // dBm or W, with the attenuation offset
    Difference,  // dB
};
// What a NaN is shown as. LowFrequency is for readings that depend on the signal's cycle, such as
// period, duty cycle and cycle mean.
enum class WhenUnknown { Dashes, LowFrequency };

struct Measurement {
    const char* titleKey;
    ValueKind kind;
    WhenUnknown unknown;
};

// Indexed by PowerMeasurement id.
constexpr Measurement kMeasurements[] = {
    {"POWER_MEASURE_DISPLAY_PERIOD", ValueKind::Time, WhenUnknown::LowFrequency},
    {"POWER_MEASURE_DISPLAY_FREQUENCY", ValueKind::Frequency, WhenUnknown::LowFrequency},
    {"POWER_MEASURE_DISPLAY_DELAY", ValueKind::None, WhenUnknown::Dashes},
    {"POWER_MEASURE_DISPLAY_RISE_TIME", ValueKind::Time, WhenUnknown::Dashes},
    {"POWER_MEASURE_DISPLAY_FALL_TIME", ValueKind::Time, WhenUnknown::Dashes},
    {"POWER_MEASURE_DISPLAY_POS_DUTY_CYCLE", ValueKind::Percent, WhenUnknown::LowFrequency},
    {"POWER_MEASURE_DISPLAY_NEG_DUTY_CYCLE", ValueKind::Percent, WhenUnknown::LowFrequency},
    {"POWER_MEASURE_DISPLAY_POS_PULSE_WIDTH", ValueKind::Time, WhenUnknown::LowFrequency},
    {"POWER_MEASURE_DISPLAY_NEG_PULSE_WIDTH", ValueKind::Time, WhenUnknown::LowFrequency},
    {"POWER_MEASURE_DISPLAY_BURST_WIDTH", ValueKind::None, WhenUnknown::Dashes},
    {"POWER_MEASURE_DISPLAY_PHASE", ValueKind::None, WhenUnknown::Dashes},
    {"POWER_MEASURE_DISPLAY_POS_OVERSHOOT", ValueKind::None, WhenUnknown::Dashes},
    {"POWER_MEASURE_DISPLAY_NEG_OVERSHOOT", ValueKind::None, WhenUnknown::Dashes},
    {"POWER_MEASURE_DISPLAY_PEAK_TO_PEAK", ValueKind::Difference, WhenUnknown::Dashes},
    {"POWER_MEASURE_DISPLAY_AMPLITUDE", ValueKind::None, WhenUnknown::Dashes},
    {"POWER_MEASURE_DISPLAY_HIGH", ValueKind::None, WhenUnknown::Dashes},
    {"POWER_MEASURE_DISPLAY_LOW", ValueKind::None, WhenUnknown::Dashes},
    {"POWER_MEASURE_DISPLAY_MAX", ValueKind::Level, WhenUnknown::Dashes},
    {"POWER_MEASURE_DISPLAY_MIN", ValueKind::Level, WhenUnknown::Dashes},
    {"POWER_MEASURE_DISPLAY_MEAN", ValueKind::Level, WhenUnknown::Dashes},
    {"POWER_MEASURE_DISPLAY_MEAN", ValueKind::Level, WhenUnknown::LowFrequency},  // CycleMean
    {"POWER_MEASURE_DISPLAY_RMS", ValueKind::Level, WhenUnknown::Dashes},
    {"POWER_MEASURE_DISPLAY_CYCLE_RMS", ValueKind::Level, WhenUnknown::LowFrequency},
};
constexpr int kMeasurementCount = static_cast<int>(sizeof(kMeasurements) / sizeof(kMeasurements[0]));
// Checks the number of entries, not their order: two swapped rows would still compile and show
// values under the wrong titles.
static_assert(kMeasurementCount == static_cast<int>(PowerMeasurement::CycleRms) + 1,
              "one entry per PowerMeasurement id");

std::string levelValue(float dbm, uint8_t powerUnits) {
    // dBm is relative to one milliwatt, so the factor 0.001 gives watts, and the formatter picks
    // the prefix.
    if (powerUnits == 1)
        return formatWithPrefix(2, dbToLinear(dbm) * 0.001f) + "W";
    return formatFixed(2, dbm) + "dBm";
}

std::string measurementValue(const Measurement& m, float v, uint8_t powerUnits, float attenuationOffset,
                             const std::function<std::string(const char*)>& localize) {
    // Tested before NaN, so a measurement without a format yields an empty text, never dashes, and
    // measurementReadouts drops its slot.
    if (m.kind == ValueKind::None)
        return {};
    if (std::isnan(v))
        return m.unknown == WhenUnknown::Dashes ? std::string("--")
                                                : localize("POWER_MEASURE_DISPLAY_LOW_FREQUENCY");
    switch (m.kind) {
        case ValueKind::Time:
            return formatWithPrefix(2, v) + "s";
        case ValueKind::Frequency:
            return formatWithPrefix(2, v) + "Hz";
        case ValueKind::Percent:
            return formatWithPrefix(2, v) + "%";
        case ValueKind::Level:
            return levelValue(v + attenuationOffset, powerUnits);
        case ValueKind::Difference:
            return formatFixed(2, v) + "dB";
        case ValueKind::None:
            break;
    }
    return {};
}

}  // namespace

const char* measurementTitleKey(int id) {
    // Ids outside the table, negative ones included, give null; measurementReadouts relies on this
    // check before it indexes the table and the values with the same id.
    if (id < 0 || id >= kMeasurementCount)
        return nullptr;
    return kMeasurements[id].titleKey;
}

std::vector<Readout> measurementReadouts(const std::array<int8_t, 6>& slots,
                                         const std::array<float, 23>& values, uint8_t powerUnits,
                                         float attenuationOffset,
                                         const std::function<std::string(const char*)>& localize) {
    std::vector<Readout> out;
    for (int8_t id : slots) {
        const char* key = measurementTitleKey(id);
        if (!key)
            continue;
        const std::string title = localize(key);
        const std::string value = measurementValue(kMeasurements[id], values[static_cast<std::size_t>(id)],
                                                   powerUnits, attenuationOffset, localize);
        // A title without its value (or the other way round) would pair the
        // following slots with the wrong texts: such a slot is left out whole.
        if (title.empty() || value.empty())
            continue;
        out.push_back({title + ":", value});
    }
    return out;
}

// The level includes the attenuation, so the offset is added to the bottom of the range before
// subtracting. With a range of -60 to 20, attenuation 10, height 400 and no trace offset, level
// -10 lands at (-10 + 50) * 400 / 80 = 200. Off the scale the sprite is pinned to the edge and
// anchored there, so it stays inside the plot, while y keeps the true position. The range must not
// be empty.
LevelHandle placeLevelHandle(float level, float rangeLow, float rangeHigh, float attenuationOffset,
                             float traceOffset, float height) {
    LevelHandle h;
    h.y = (level - (rangeLow + attenuationOffset)) * height / (rangeHigh - rangeLow) + traceOffset;
    if (h.y < 0.0f) {
        h.quadrant = HandleQuadrant::Below;
        h.spriteY = 0.0f;
        h.anchorY = 0.0f;
    } else if (h.y > height) {
        h.quadrant = HandleQuadrant::Above;
        h.spriteY = height;
        h.anchorY = 1.0f;
    } else {
        h.quadrant = HandleQuadrant::OnScale;
        h.spriteY = h.y;
        h.anchorY = 0.5f;
    }
    return h;
}

// The level is shown as given; unlike in measurementValue, no attenuation is added here.
std::string levelText(float level, uint8_t powerUnits) {
    if (powerUnits == 1)
        return formatWithPrefixDigits(false, dbToLinear(level) * 0.001f) + "W";
    return formatFixed(2, level) + "dBm";
}

// The box hangs below its line unless an edge is near. With height 400 and box height 40, a line
// at 200 puts the bottom at 160, one at 30 puts it at 0, and one at 390 puts it at 360, flush with
// the top. The height must not be negative, as std::clamp needs ordered bounds.
ValueBox placeValueBox(float y, float width, float height, float boxWidth, float boxHeight,
                       float textureHeight) {
    ValueBox box;
    box.left = width - (boxWidth + textureHeight);
    box.lineY = std::clamp(y, 0.0f, height);
    if (boxHeight > box.lineY)
        box.bottom = 0.0f;
    else if (box.lineY > height - boxHeight / 2.0f)
        box.bottom = height - boxHeight;
    else
        box.bottom = box.lineY - boxHeight;
    return box;
}

float screenSpan(float timeScale) {
    const float span = timeScale * 10.0f;
    // Callers divide by the span or scale with it, so a time scale of 0 counts as a span of 1.
    return span == 0.0f ? 1.0f : span;
}

PositionMarker placePositionMarker(float position, float timeScale, float width) {
    PositionMarker m;
    // Position 0 is the centre and positive positions lie to the left: with width 400 and a span
    // of 0.01 s, 0.0025 s gives 200 - 100 = 100. x is not clamped; side tells when it is off the
    // plot.
    m.x = width / 2.0f - position * width / screenSpan(timeScale);
    if (m.x < 0.0f)
        m.side = MarkerSide::LeftOfPlot;
    else if (m.x > width)
        m.side = MarkerSide::RightOfPlot;
    return m;
}

std::string delayText(float position) {
    return formatWithPrefixDigits(false, position) + "s";
}

float dragLevel(float level, float dy, float rangeLow, float rangeHigh, float height) {
    const float ratio = (rangeHigh - rangeLow) / height;
    // A plot height of 0 makes the ratio infinite or NaN; the level then stays as it was.
    if (!std::isfinite(ratio))
        return level;
    return level + dy * ratio;
}

float dragPosition(float position, float dx, float timeScale, float width) {
    const float span = screenSpan(timeScale);
    // Negative because a marker further right means a smaller position: with a span of 0.01 s and
    // width 400, dragging 40 to the right gives -0.001 s.
    const float step = dx * (-span / width);
    const float moved = std::isfinite(step) ? position + step : position;
    // Half a span below 0 is the plot's right edge in placePositionMarker, so a drag stops there;
    // to the left there is no limit.
    return std::max(moved, -span / 2.0f);
}

float dragOffset(float offset, float dy, float height, float labelHeight) {
    // The upper bound keeps half a label below the top: height 400 and label 40 allow at most 380.
    // The outer max makes 0 win when the plot is lower than half a label.
    return std::max(std::min(offset + dy, height - labelHeight / 2.0f), 0.0f);
}

std::string amplitudeScaleText(float amplitudeScale) {
    // A step of level per division, like the read-out's dB/div: a level would be dBm.
    return "A: " + formatWithPrefix(0, amplitudeScale) + "dB";
}

std::string timeScaleText(float timeScale) {
    return "T: " + formatWithPrefix(0, timeScale) + "s";
}

std::string demoNoPowerMeterText(bool accessoryConnected, bool replayActive, uint8_t product,
                                 bool supportsPower) {
    // The hint is only for a demo of a known product without a power meter; an empty text means
    // there is nothing to show.
    if (accessoryConnected || replayActive || product == 0 || supportsPower) {
        return "";
    }
    std::string models;
    for (DemoHardware hardware : kAllDemoHardware) {
        if (demoHasPowerMeter(hardware)) {
            // The separator goes before each model but the first, so the list neither starts nor
            // ends with it.
            models += (models.empty() ? "" : localizedString("POWER_VIEW_DEMO_MODEL_OR")) +
                      localizedString(demoHardwareTitleKey(hardware));
        }
    }
    return formatString(localizedString("POWER_VIEW_DEMO_NO_POWER_METER").c_str(), models.c_str());
}

}  // namespace power_overlay
