#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// What the power overlay shows and how its gestures move values, apart from the
// engine: the measurement read-outs, where the trigger-level handle and the
// trigger-position marker stand, the dragged level's value box, the texts of the
// handles and of the scaling popover, and the drag arithmetic.
namespace power_overlay {

// ---- Read-outs --------------------------------------------------------------

// The localisation key that titles a PowerMeasurement id, or null for an id that
// is not one (empty slots: -1 and anything above 22).
const char* measurementTitleKey(int id);

struct Readout {
    std::string title;  // localised, followed by ":"
    std::string value;
};

// The read-outs of the six slots, one per slot that has both a title and a
// value, in slot order. `values` holds AppState::powerMeasurements (NaN when not
// measured); `localize` turns a key into its text. Levels (Max, Min, Mean,
// CycleMean, Rms, CycleRms) carry the attenuation offset and show in dBm, or in
// watts with `powerUnits` 1; PeakToPeak is a level difference and shows in dB
// either way. Ids without a value format (Delay, BurstWidth, Phase, the
// overshoots, Amplitude, High, Low) show nothing.
std::vector<Readout> measurementReadouts(const std::array<int8_t, 6>& slots,
                                         const std::array<float, 23>& values, uint8_t powerUnits,
                                         float attenuationOffset,
                                         const std::function<std::string(const char*)>& localize);

// ---- Trigger level ----------------------------------------------------------

// Which quadrant of the handle texture shows: on the scale, pinned below the
// plot's bottom or above its top.
enum class HandleQuadrant { OnScale, Below, Above };

struct LevelHandle {
    float y = 0.0f;        // the level's height in the layer (may lie outside 0..H)
    float spriteY = 0.0f;  // where the handle stands
    float anchorY = 0.5f;
    HandleQuadrant quadrant = HandleQuadrant::OnScale;
};
// `level` is dBm with the attenuation offset; the trace is drawn without it and
// lifted by the live trace's offset (points).
LevelHandle placeLevelHandle(float level, float rangeLow, float rangeHigh, float attenuationOffset,
                             float traceOffset, float height);

// The dragged level's text: "-12.34dBm", or in watts with three digits.
std::string levelText(float level, uint8_t powerUnits);

// The value box beside the level line: its left edge and bottom, with the box's
// size (boxWidth, boxHeight) and the handle texture's height.
struct ValueBox {
    float left = 0.0f;
    float bottom = 0.0f;
    float lineY = 0.0f;  // the level line's height, held to the plot
};
ValueBox placeValueBox(float y, float width, float height, float boxWidth, float boxHeight,
                       float textureHeight);

// ---- Trigger position -------------------------------------------------------

// The screen's time span: ten divisions of the current scale, 1 s without one.
float screenSpan(float timeScale);

enum class MarkerSide { OnPlot, LeftOfPlot, RightOfPlot };
struct PositionMarker {
    float x = 0.0f;  // the position's x in the layer (a delay lies left of the centre)
    MarkerSide side = MarkerSide::OnPlot;
};
PositionMarker placePositionMarker(float position, float timeScale, float width);

// The delay label's text: three significant digits and "s".
std::string delayText(float position);

// ---- Gestures ---------------------------------------------------------------

// A level dragged by dy points; unchanged when the range and height give no
// finite ratio.
float dragLevel(float level, float dy, float rangeLow, float rangeHigh, float height);
// A position dragged by dx points: right moves the trigger later (a smaller
// delay); never below minus half the screen's span; unchanged when not finite.
float dragPosition(float position, float dx, float timeScale, float width);
// A trace offset dragged by dy points, held between 0 and the plot's height
// minus half the ground label's height.
float dragOffset(float offset, float dy, float height, float labelHeight);

// The scaling popover's texts, a step per division: "A: 5 dB", "T: 1 ms".
std::string amplitudeScaleText(float amplitudeScale);
std::string timeScaleText(float timeScale);

// ---- A demo model without a power meter ---------------------------------------

// What the power view says over its empty plot while the demo plays a model whose device
// has no power meter (no accessory connected, no replay, the demo's device identified by
// its product code): which demo models have one. Empty in every other case.
std::string demoNoPowerMeterText(bool accessoryConnected, bool replayActive, uint8_t product,
                                 bool supportsPower);

}  // namespace power_overlay
