#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "math/Vec2.h"

// What the axis legends of one plot show, and where: the two band-edge texts, the
// amplitude labels on every 10 dB (20 dB on the smallest screens with both views)
// along the right edge of a spectrum, the time labels along the left edge of a
// waterfall, and the low and high labels of the power trace. Pure functions in the
// plot's own points (origin at its bottom-left corner); OverlayLayer puts labels
// and their boxes where these say.
class AxisLegends {
  public:
    struct Edges {
        float left = 0.0f, top = 0.0f, right = 0.0f, bottom = 0.0f;
    };
    struct Metrics {
        float fontSize = 0.0f;
        Edges labelMargins;  // the label inside its corner, and the room around it in its box
        Edges boxInset;      // the box from the plot's edges
        // The amplitude labels step by 20 dB rather than 10 while the spectrum shares the
        // screen with the waterfall.
        bool twentyDbStepsWhenShared = false;
    };
    // By interface-metrics class; an unknown class gets all zeros.
    static Metrics metricsForClass(int32_t deviceClass);

    // The band-edge texts of the band flags set, applied in the order 2.4 GHz,
    // 5 GHz, sub-GHz (the last set one wins); false when no flag is set, and the
    // labels then keep the texts they had.
    static bool bandEdgeTexts(bool band2p4GHz, bool band5GHz, bool bandSubGHz, uint8_t subGHzRegion,
                              std::string* low, std::string* high);

    enum class Kind { Amplitude, Time, Power };

    // One frame's inputs. low and high are the plot's bottom and top in dBm (the
    // attenuation offset included); the span is the waterfall's in milliseconds.
    struct Frame {
        Kind kind = Kind::Amplitude;
        float width = 0.0f, height = 0.0f;
        Metrics metrics;
        float low = 0.0f, high = 0.0f;
        bool twentyDbSteps = false;  // amplitude labels every 20 dB
        int64_t viewSpanMs = 0;
        bool watts = false;              // levels in W instead of dBm
        float bandEdgeBoxHeight = 0.0f;  // of the low band-edge box, 0 when it is not shown
    };

    struct ScaleLabel {
        std::string text;
        cocos2d::Vec2 anchor, position;
        cocos2d::Vec2 boxAnchor, boxPosition;
        bool hidden = false;  // drawn at opacity 0, box too
    };

    // The scale labels in order (bottom first). previousBoxHeights[i] is the height
    // the i-th box had in the last frame (missing entries count as 0): it keeps a
    // label's box off the plot's edges.
    static std::vector<ScaleLabel> scaleLabels(const Frame& frame,
                                               const std::vector<float>& previousBoxHeights);

    // The amplitude labels' levels, bottom first: the multiples of 10 dB from the
    // first at or above low to the last at or below high (every other one with 20 dB
    // steps). None for a range narrower than 0.2 dB, or one with no multiple in it.
    static std::vector<float> amplitudeLevels(float low, float high, bool twentyDbSteps);

    // A level as a legend writes it: formatWithPrefix's number and prefix, then the
    // unit ("dBm", or "W" for the level converted to watts) or no unit; empty for NaN.
    static std::string levelText(float dbm, bool watts, uint32_t precision, bool withUnit);
};
