// The texts and the column layout of the thirteen read-out labels along the
// bottom edge: scales and trigger state of the power view and the measurement
// cursors' positions and differences. Pure functions over a copy of the state
// they read, so every case can be checked without a window; MainScene copies
// the state in, applies the texts, colours and places to its labels.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/PlaybackClock.h"

namespace readouts {

// Label indices, in the order the scene creates the labels.
enum Label : std::size_t {
    kAmplitudeScale = 0,
    kHorizontalScale,
    kCursorXPosition,
    kCursorXDelta,
    kCursorXPosition2,
    kCursorXDelta2,
    kTraceLevel1,
    kTraceDelta1,
    kTraceLevel2,
    kTraceDelta2,
    kTraceLevel3,
    kTraceDelta3,
    kTriggerState,
    kLabelCount
};

struct Colour {
    uint8_t r = 255, g = 255, b = 255;
    bool operator==(const Colour& o) const { return r == o.r && g == o.g && b == o.b; }
};

// What the texts depend on, copied from AppState and the window.
struct Input {
    bool spectrumMode = true;
    uint8_t powerUnits = 0;   // 0 dBm, 1 watts
    uint8_t displayMode = 0;  // 0 spectrum, 1 waterfall, 2 both
    int32_t band = 0;         // 0 2.4 GHz, 1 5 GHz, 2 sub-GHz
    uint8_t subGHzRegion = 0;
    std::array<uint8_t, 3> waveTypes{{1, 0, 0}};
    std::array<Colour, 5> traceColours{};
    bool verticalOn = true;  // the cursors are vertical lines: the read-outs follow their x
    uint8_t unitType = 0;
    std::array<uint8_t, 3> unitOptions{{0, 0, 0}};
    uint8_t activeCursor = 0;
    std::array<float, 10> positions{{0.25f, 0.75f, 0.25f, 0.75f, 0.25f, 0.75f, 0.25f, 0.75f, 0.25f, 0.75f}};
    std::array<float, 23> traceValues{};
    int64_t viewSpanMs = kDefaultViewSpanMs;
    float displayRangeLow = -100.0f, displayRangeHigh = -20.0f;
    int32_t triggerStatus = 0;
    int32_t timeScaleIndex = 0;
    float triggerPosition = 0.0f;
    bool triggerAuto = false;
    int32_t cursorTrace = 0;
    Colour powerColour{}, referenceColour{};
    float powerOffset = 0.0f, referenceOffset = 0.0f;
    float powerRangeLow = -60.0f, powerRangeHigh = 20.0f;
    std::vector<float> timeScales;
    float attenuationOffset = 0.0f;
    bool rollingMode = false;
    float plotWidth = 958.0f;   // visible width - 2
    float plotHeight = 570.0f;  // visible height - tool-bar height - 2
    // The localised trigger texts.
    std::string triggered = "TRIG'D", autoTrigger = "AUTO", uncertainTrigger = "TRIG?";
};

struct Text {
    std::string text;
    Colour colour;
};

// Rewrites the texts and colours of the labels that show (and, for the cursor
// read-outs, all of them once any of six shows). A label a case does not write
// keeps its text.
void updateTexts(const Input& in, const std::array<bool, kLabelCount>& showing,
                 std::array<Text, kLabelCount>& labels);

// Widths of the sizing texts, measured once with the labels' font.
struct Widths {
    float amplitude = 0, horizontal = 0, trigger = 0, position = 0, delta = 0, level = 0, levelDelta = 0;
};

struct LayoutInput {
    bool spectrumMode = true;
    bool cursorsOn = false;
    bool verticalOn = true;
    uint8_t displayMode = 0;
    std::array<uint8_t, 3> waveTypes{{1, 0, 0}};
    Widths widths;
    float originX = 0, originY = 0, visibleWidth = 960, handleWidth = 0, barHeight = 60;
};

struct Place {
    bool shown = false;
    float x = 0, y = 0;  // centre of the label
};

// Where each label stands; a label not shown in the case gets shown = false.
// Columns share the free width as equal gaps; when the window is too narrow for
// any gap the columns stand edge to edge rather than over each other.
std::array<Place, kLabelCount> layout(const LayoutInput& in);

// The band's edges in MHz.
void bandEdgesMHz(int32_t band, uint8_t subGHzRegion, float& low, float& high);

}  // namespace readouts
