#pragma once

#include <cstdint>
#include <vector>

#include "math/Rect.h"

// Which plot layers the main scene stacks for a mode, a display mode, a band and
// the access-point scan, and where each stands, in the scene's points. The plot
// area is the visible area above one tool-bar height (also while the tool bar is
// slid away); with both views the spectrum takes the upper half and the waterfall
// the lower. Layers stand one point inside their grid. MainScene makes the layers
// and places them as listed, so every mode's layout can be checked without a window.
class PlotLayout {
  public:
    // Each names the scene's layer it becomes; the spectrum, waterfall and touch layers
    // are the band's own.
    enum class Layer : uint8_t {
        PowerGrid,      // the graticule with the defaults it is created with
        Grid,           // the spectrum's or waterfall's graticule (the upper one with both views)
        WaterfallGrid,  // the lower graticule with both views
        Power,
        PowerTouch,
        Spectrum,
        Waterfall,
        WaterfallTouch,
        AccessPoints,
        Measure,
        Cursors,
        WaterfallCursors,  // the lower plot's with both views
        Overlay,
        WaterfallOverlay,  // the lower plot's with both views
        ChannelGuide,
    };

    struct Input {
        cocos2d::Vec2 origin;  // the window's visible area
        cocos2d::Size visible;
        float toolBarHeight = 0.0f;
        bool spectrumMode = true;
        int32_t displayMode = 0;  // 0 spectrum, 1 waterfall, 2 both; any other: none
        int32_t band = 0;         // 0 2.4 GHz, 1 5 GHz, 2 sub-GHz; any other: no traces
        bool ssidScanOn = false;
    };

    struct Placement {
        Layer layer = Layer::Grid;
        cocos2d::Rect box;
        bool horizontalLines = false;  // a grid's
        bool waterfall = false;        // cursors or legends over a waterfall
        bool bandEdgeLabels = false;   // legends that name the band's edges
        // The waterfall touch layer's drawing part, in its own points; zero: all of it.
        cocos2d::Rect drawing;
    };

    static cocos2d::Rect plotArea(const Input& input);

    // In stacking order, later on top (above the black background, which is always there).
    static std::vector<Placement> layers(const Input& input);
};
