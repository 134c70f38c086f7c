// The plot layers of every mode without a window: which are stacked, in which
// order, where each stands and how it is set up.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "scene/PlotLayout.h"

namespace {

using Layer = PlotLayout::Layer;

// The names returned here are the first word of the expected strings in the table below, so a
// changed name must be changed there too. The switch has no default, which lets a compiler that
// checks enum switches point out a layer added without a name; such a value would read "?".
const char* nameOf(Layer layer) {
    switch (layer) {
        case Layer::PowerGrid:
            return "PowerGrid";
        case Layer::Grid:
            return "Grid";
        case Layer::WaterfallGrid:
            return "WaterfallGrid";
        case Layer::Power:
            return "Power";
        case Layer::PowerTouch:
            return "PowerTouch";
        case Layer::Spectrum:
            return "Spectrum";
        case Layer::Waterfall:
            return "Waterfall";
        case Layer::WaterfallTouch:
            return "WaterfallTouch";
        case Layer::AccessPoints:
            return "AccessPoints";
        case Layer::Measure:
            return "Measure";
        case Layer::Cursors:
            return "Cursors";
        case Layer::WaterfallCursors:
            return "WaterfallCursors";
        case Layer::Overlay:
            return "Overlay";
        case Layer::WaterfallOverlay:
            return "WaterfallOverlay";
        case Layer::ChannelGuide:
            return "ChannelGuide";
    }
    return "?";
}

// %g drops trailing zeros, so a whole size reads 565 and a half reads 282.5, as the expected
// strings write them. It keeps six significant digits, so differences beyond those do not show in
// the comparison.
std::string boxText(const cocos2d::Rect& box) {
    char text[96];
    std::snprintf(text, sizeof text, "%g,%g %gx%g", box.origin.x, box.origin.y, box.size.width,
                  box.size.height);
    return text;
}

// "Grid 8,79 960x565 lines": the layer, its box and what it is set up with.
std::string describe(const PlotLayout::Placement& p) {
    // The parts are joined in a fixed order: lines, waterfall, edges, drawing. An expected string
    // has to list them in that order to match.
    std::string text = std::string(nameOf(p.layer)) + " " + boxText(p.box);
    if (p.horizontalLines) {
        text += " lines";
    }
    if (p.waterfall) {
        text += " waterfall";
    }
    if (p.bandEdgeLabels) {
        text += " edges";
    }
    // A zero rectangle is left out, so an expected string without "drawing" also checks that none
    // was set.
    if (!p.drawing.equals(cocos2d::Rect::ZERO)) {
        text += " drawing " + boxText(p.drawing);
    }
    return text;
}

// A 960 x 640 visible area from (8, 4) over a 75-point tool bar: the plot area is
// 8,79 960x565, each half 282.5 high.
TEST(PlotLayout, EachModeStacksItsLayersInThePlotArea) {
    struct Case {
        const char* name;
        // Changes only what a row needs; everything else keeps the defaults of Input, which the
        // 2.4 GHz row with its empty function checks as they are.
        std::function<void(PlotLayout::Input&)> set;
        std::vector<std::string> layers;
    };
    // Grids take the full area, the other layers a box one point smaller on each side: 8,79
    // 960x565 becomes 9,80 958x563. With both views the upper half starts at 79 + 282.5 = 361.5,
    // and its inner box is 9,362.5 958x280.5.
    const Case cases[] = {
        {"the power meter, whatever the analyser's settings",
         [](PlotLayout::Input& in) {
             // With spectrumMode on, the three settings after this one would split the view, drop
             // the traces and add the grade lines; here none of them may show.
             in.spectrumMode = false;
             in.displayMode = 2;
             in.band = 3;
             in.ssidScanOn = true;
         },
         {"PowerGrid 8,79 960x565", "Power 9,80 958x563", "Cursors 9,80 958x563", "PowerTouch 9,80 958x563",
          "Overlay 9,80 958x563 edges"}},
        {"the spectrum of 2.4 GHz",
         [](PlotLayout::Input&) {},
         {"Grid 8,79 960x565 lines", "Spectrum 9,80 958x563", "Cursors 9,80 958x563",
          "Overlay 9,80 958x563 edges", "ChannelGuide 9,80 958x563"}},
        {"scanning adds the access points and the grade lines",
         [](PlotLayout::Input& in) { in.ssidScanOn = true; },
         {"Grid 8,79 960x565 lines", "Spectrum 9,80 958x563", "AccessPoints 9,80 958x563",
          "Cursors 9,80 958x563", "Measure 9,80 958x563", "Overlay 9,80 958x563 edges",
          "ChannelGuide 9,80 958x563"}},
        {"scanning over sub-GHz: no access points",
         [](PlotLayout::Input& in) {
             // Scanning alone brings Measure, while AccessPoints also depends on the band, so only
             // the latter goes.
             in.band = 2;
             in.ssidScanOn = true;
         },
         {"Grid 8,79 960x565 lines", "Spectrum 9,80 958x563", "Cursors 9,80 958x563", "Measure 9,80 958x563",
          "Overlay 9,80 958x563 edges", "ChannelGuide 9,80 958x563"}},
        {"an unknown band has no trace but its legends",
         [](PlotLayout::Input& in) {
             in.band = 3;
             in.ssidScanOn = true;
         },
         {"Grid 8,79 960x565 lines", "Cursors 9,80 958x563", "Measure 9,80 958x563",
          "Overlay 9,80 958x563 edges", "ChannelGuide 9,80 958x563"}},
        {"the waterfall of 5 GHz",
         [](PlotLayout::Input& in) {
             // Scanning is on here to show that the waterfall alone takes neither AccessPoints nor
             // Measure.
             in.displayMode = 1;
             in.band = 1;
             in.ssidScanOn = true;
         },
         {"Grid 8,79 960x565", "Waterfall 9,80 958x563", "Cursors 9,80 958x563 waterfall",
          "WaterfallTouch 9,80 958x563", "Overlay 9,80 958x563 waterfall edges",
          "ChannelGuide 9,80 958x563"}},
        {"the waterfall of an unknown band",
         [](PlotLayout::Input& in) {
             // Without a waterfall to touch, WaterfallTouch goes along with Waterfall.
             in.displayMode = 1;
             in.band = -1;
         },
         {"Grid 8,79 960x565", "Cursors 9,80 958x563 waterfall", "Overlay 9,80 958x563 waterfall edges",
          "ChannelGuide 9,80 958x563"}},
        {"both views: the spectrum above, the waterfall below, one touch layer over both",
         [](PlotLayout::Input& in) {
             // The touch layer's box covers both halves, but its drawing is held to the lower one,
             // given from the layer's own corner: 0,0 and 280.5 high. Only the upper overlay
             // carries the band edge labels.
             in.displayMode = 2;
             in.band = 1;
             in.ssidScanOn = true;
         },
         {"Grid 8,361.5 960x282.5 lines", "WaterfallGrid 8,79 960x282.5", "Waterfall 9,80 958x280.5",
          "Spectrum 9,362.5 958x280.5", "AccessPoints 9,362.5 958x280.5", "Cursors 9,362.5 958x280.5",
          "WaterfallCursors 9,80 958x280.5 waterfall", "Measure 9,362.5 958x280.5",
          "WaterfallTouch 9,80 958x563 drawing 0,0 958x280.5", "Overlay 9,362.5 958x280.5 edges",
          "WaterfallOverlay 9,80 958x280.5 waterfall", "ChannelGuide 9,80 958x563"}},
        {"an unknown display mode: the background alone",
         [](PlotLayout::Input& in) { in.displayMode = 3; },
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new Input for each row keeps one row's settings out of the next.
        PlotLayout::Input input;
        // An origin off zero on both axes, with different values, makes a dropped or swapped
        // offset show in the boxes.
        input.origin = cocos2d::Vec2(8.0f, 4.0f);
        input.visible = cocos2d::Size(960.0f, 640.0f);
        input.toolBarHeight = 75.0f;
        c.set(input);
        std::vector<std::string> layers;
        for (const PlotLayout::Placement& placement : PlotLayout::layers(input)) {
            layers.push_back(describe(placement));
        }
        // Comparing whole lists checks the stacking order as well as missing or extra layers; the
        // unknown display mode must give an empty list.
        EXPECT_EQ(layers, c.layers);
    }
}

}  // namespace
