/*
 * Turns one Input into an ordered list of placements and keeps no state, so equal inputs give
 * equal lists. layers() takes the rectangle from plotArea(), halves it for the split view, and
 * appends placements made by small helpers that set the fields a layer needs and leave the others
 * at their defaults. The order of the appends is the stacking order, so moving one changes what
 * covers what.
 */
#include "scene/PlotLayout.h"

namespace {

using Layer = PlotLayout::Layer;
using Placement = PlotLayout::Placement;

// Takes one point off each side: a box at (0, 44) of 320 x 436 becomes (1, 45) of 318 x 434.
// Nothing clamps the size, so the box must be at least 2 points each way.
cocos2d::Rect inner(const cocos2d::Rect& box) {
    return cocos2d::Rect(box.origin.x + 1.0f, box.origin.y + 1.0f, box.size.width - 2.0f,
                         box.size.height - 2.0f);
}

Placement at(Layer layer, const cocos2d::Rect& box) {
    Placement placement;
    placement.layer = layer;
    placement.box = box;
    return placement;
}

Placement grid(Layer layer, const cocos2d::Rect& box, bool horizontalLines) {
    Placement placement = at(layer, box);
    placement.horizontalLines = horizontalLines;
    return placement;
}

Placement overWaterfall(Layer layer, const cocos2d::Rect& box, bool waterfall) {
    Placement placement = at(layer, box);
    placement.waterfall = waterfall;
    return placement;
}

Placement legends(Layer layer, const cocos2d::Rect& box, bool waterfall, bool bandEdgeLabels) {
    Placement placement = overWaterfall(layer, box, waterfall);
    placement.bandEdgeLabels = bandEdgeLabels;
    return placement;
}

}  // namespace

// The bottom edge rises by the bar height and the height shrinks by as much, so the top edge stays
// put: 480 points from y 0 with a 44-point bar give y 44 to 480.
cocos2d::Rect PlotLayout::plotArea(const Input& input) {
    return cocos2d::Rect(input.origin.x, input.origin.y + input.toolBarHeight, input.visible.width,
                         input.visible.height - input.toolBarHeight);
}

std::vector<Placement> PlotLayout::layers(const Input& input) {
    const cocos2d::Rect plot = plotArea(input);
    // Y grows upward, so the upper half starts at the middle. A plot from y 44 of height 436
    // splits at y 262.
    const float half = plot.size.height / 2.0f;
    const cocos2d::Rect upper(plot.origin.x, plot.origin.y + half, plot.size.width, half);
    const cocos2d::Rect lower(plot.origin.x, plot.origin.y, plot.size.width, half);

    // Band 2 is known but not Wi-Fi, so it gets traces without access points.
    const bool knownBand = input.band >= 0 && input.band <= 2;
    const bool wifiBand = input.band == 0 || input.band == 1;
    std::vector<Placement> list;
    auto add = [&list](bool shown, const Placement& placement) {
        if (shown) {
            list.push_back(placement);
        }
    };
    // The traces need a band; the access points a Wi-Fi band's spectrum with scanning
    // on; the grade lines scanning on in any band (they hide themselves on sub-GHz).
    auto spectrumLayers = [&](const cocos2d::Rect& box) {
        add(knownBand, at(Layer::Spectrum, box));
        add(input.ssidScanOn && wifiBand, at(Layer::AccessPoints, box));
    };

    // Band, display mode and scanning have no effect here, and the early return leaves out the
    // channel guide.
    if (!input.spectrumMode) {
        add(true, at(Layer::PowerGrid, plot));
        add(true, at(Layer::Power, inner(plot)));
        add(true, overWaterfall(Layer::Cursors, inner(plot), false));
        add(true, at(Layer::PowerTouch, inner(plot)));
        add(true, legends(Layer::Overlay, inner(plot), false, true));
        return list;
    }
    switch (input.displayMode) {
        case 0:
            add(true, grid(Layer::Grid, plot, true));
            spectrumLayers(inner(plot));
            add(true, overWaterfall(Layer::Cursors, inner(plot), false));
            add(input.ssidScanOn, at(Layer::Measure, inner(plot)));
            add(true, legends(Layer::Overlay, inner(plot), false, true));
            break;
        case 1:
            add(true, grid(Layer::Grid, plot, false));
            add(knownBand, at(Layer::Waterfall, inner(plot)));
            add(true, overWaterfall(Layer::Cursors, inner(plot), true));
            add(knownBand, at(Layer::WaterfallTouch, inner(plot)));
            add(true, legends(Layer::Overlay, inner(plot), true, true));
            break;
        case 2: {
            // The lower half has its own layer names, so no layer is listed twice.
            add(true, grid(Layer::Grid, upper, true));
            add(true, grid(Layer::WaterfallGrid, lower, false));
            add(knownBand, at(Layer::Waterfall, inner(lower)));
            spectrumLayers(inner(upper));
            add(true, overWaterfall(Layer::Cursors, inner(upper), false));
            add(true, overWaterfall(Layer::WaterfallCursors, inner(lower), true));
            add(input.ssidScanOn, at(Layer::Measure, inner(upper)));
            // Over both plots, so that a pinch on either acts; it draws in the lower
            // plot's inner box, which starts at its own origin.
            Placement touch = at(Layer::WaterfallTouch, inner(plot));
            // For a 320 x 436 plot the touch box is 318 x 434 and the drawing part 318 x 216.
            touch.drawing = cocos2d::Rect(0.0f, 0.0f, inner(lower).size.width, inner(lower).size.height);
            add(knownBand, touch);
            add(true, legends(Layer::Overlay, inner(upper), false, true));
            // The spectrum's band edges stand right above; the waterfall needs none.
            add(true, legends(Layer::WaterfallOverlay, inner(lower), true, false));
            break;
        }
        default:  // an unknown display mode shows the background alone
            // Returning instead of breaking skips the channel guide, so the list stays empty.
            return list;
    }
    // Over the whole plot area, both views at once.
    add(true, at(Layer::ChannelGuide, inner(plot)));
    return list;
}
