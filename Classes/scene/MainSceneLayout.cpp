// The plot layers of the current mode, display mode and band, made and placed as
// PlotLayout lists them, and taken down again before the next layout.

#include "2d/LayerColor.h"
#include "base/Director.h"
#include "base/RefPtr.h"
#include "core/AppState.h"
#include "display/ChannelGuideLayer.h"
#include "display/CursorsLayer.h"
#include "display/GridLayer.h"
#include "display/OverlayLayer.h"
#include "display/PowerLayer.h"
#include "display/PowerUIAndTouchLayer.h"
#include "display/RssiLayer.h"
#include "display/ScalingPopoverLayer.h"
#include "display/SpectrumMeasureLayer.h"
#include "display/WaterfallLayer.h"
#include "display/WaterfallThresholdAndTouchLayer.h"
#include "scene/MainScene.h"
#include "scene/MenuController.h"
#include "scene/PlotLayout.h"
#include "scene/WifiViewFactory.h"

namespace {

// Callers test the node for null first, since it is dereferenced here unchecked. Position and size
// come from the same box, so the layer fills exactly the slot PlotLayout gave it.
void place(cocos2d::Node* node, const cocos2d::Rect& box) {
    node->setPosition(box.origin.x, box.origin.y);
    node->setContentSize(box.size);
}

// Returns null when creation fails, which addPlotLayer passes over. The two flags are independent:
// the first is the scene's mode, the second belongs to the single placement, so two cursor layers
// of one layout can differ in it.
CursorsLayer* createCursorsLayer(const cocos2d::Rect& box, bool spectrumMode, bool waterfallMode) {
    CursorsLayer* layer = cocos2d::create<CursorsLayer>();
    if (layer != nullptr) {
        place(layer, box);
        layer->setSpectrumMode(spectrumMode);
        layer->setWaterfallMode(waterfallMode);
    }
    return layer;
}

// A spectrum's graticule has level lines; a waterfall's only the time ticks at its left.
GridLayer* createGridLayer(const cocos2d::Rect& box, bool horizontalLines) {
    GridLayer* grid = GridLayer::create();
    if (grid == nullptr) {
        return nullptr;
    }
    // The size has to be set before redraw below, which builds the lines for the box the grid has
    // by then.
    place(grid, box);
    grid->setFixedDivisions(false);
    grid->setShowHorizontalLines(horizontalLines);
    grid->setShowVerticalLines(true);
    if (horizontalLines) {
        // Starting values only. In spectrum mode update runs pushGraticuleSettings right after
        // layoutLayers, and that sets the line scale anew from the display range and the grid's
        // height.
        grid->setHorizontalLineScale(0.0f, 50.0f);
    }
    grid->setLeftTickScale(0.0f, 50.0f);
    grid->redraw();
    return grid;
}

// The legends of a spectrum or waterfall of the band, or (spectrum false) of the power trace.
OverlayLayer* createOverlayLayer(bool spectrum, int32_t band, bool waterfall, bool bandEdgeLabels) {
    // The overlay comes back without position or size, and addPlotLayer places it. With spectrum
    // false the band, waterfall and edge-label setters are not called, so the layer keeps what it
    // was created with.
    OverlayLayer* overlay = OverlayLayer::create();
    if (overlay == nullptr) {
        return nullptr;
    }
    overlay->setSpectrumMode(spectrum);
    if (spectrum) {
        overlay->set2p4GHzBand(band == 0);
        overlay->set5GHzBand(band == 1);
        overlay->setSubGHzBand(band == 2);
        overlay->setWaterfallMode(waterfall);
        overlay->setShowsBandEdgeLabels(bandEdgeLabels);
    }
    return overlay;
}

// For layers that need nothing but their box. T must be a node type that cocos2d::create can make;
// a failed creation returns null with nothing placed.
template <typename T>
T* createPlacedLayer(const cocos2d::Rect& box) {
    T* layer = cocos2d::create<T>();
    if (layer != nullptr) {
        place(layer, box);
    }
    return layer;
}

// A layer of one band, its band setters called in the order 2.4 GHz, 5 GHz, sub-GHz.
template <typename T>
T* makeBandLayer(int32_t band) {
    // The three comparisons below set at most one band: band 1 gives false, true, false, and a
    // value outside 0 to 2 gives three times false. The layer is neither placed nor stored here.
    T* layer = cocos2d::create<T>();
    if (layer == nullptr) {
        return nullptr;
    }
    layer->set2p4GHzBand(band == 0);
    layer->set5GHzBand(band == 1);
    layer->setSubGHzBand(band == 2);
    return layer;
}

// Returns a reference to the member itself, so that assigning to the result makes that member hold
// the layer. Every band other than 0 and 1 selects the sub-GHz member.
template <typename T>
cocos2d::RefPtr<T>& memberOfBand(int32_t band, cocos2d::RefPtr<T>& band2p4GHz, cocos2d::RefPtr<T>& band5GHz,
                                 cocos2d::RefPtr<T>& subGHz) {
    return band == 0 ? band2p4GHz : band == 1 ? band5GHz : subGHz;
}

}  // namespace

void MainScene::tearDownPlotLayers() {
    // A scaling gesture or a span step is the plots' own: the layer that would end it (its
    // release, or the hold after a key or wheel step) goes now, and the popover with it.
    if (scalingPopoverLayer_ != nullptr) {
        scalingPopoverLayer_->hide();
    }
    // Off the scene while still held by role, so that each leaves alive; then let go together.
    for (cocos2d::RefPtr<cocos2d::Node>& layer : plotLayerList_) {
        cocos2d::dropChild(layer);
    }
    plotLayerList_.clear();
    // Empties every role at once, so that until the next layout getSSIDLayer returns null and
    // pushGraticuleSettings finds no grid to write to.
    plots_ = PlotLayers();
}

// The pointer is borrowed: plots_ keeps the ownership, and the next tearDownPlotLayers ends it, so
// callers should ask again and not store it. Null for any band but 0 and 1, and also when the
// current layout has no such layer.
cocos2d::Node* MainScene::getSSIDLayer(int band) const {
    return band == 0 ? plots_.ssid2p4GHz.get() : band == 1 ? plots_.ssid5GHz.get() : nullptr;
}

RssiLayer* MainScene::createRssiLayer(int32_t band) {
    return makeBandLayer<RssiLayer>(band);
}

// Called by update when a layout was asked for, or when the mode, display mode, band, sub-GHz
// region or SSID scanning differs from what was last laid out. The settings are copied once into
// input, which serves both PlotLayout and addPlotLayer, so boxes and layers agree on the same mode
// and band.
void MainScene::layoutLayers() {
    tearDownPlotLayers();

    AppState* state = AppState::getInstance();
    cocos2d::Director* director = cocos2d::Director::getInstance();
    PlotLayout::Input input;
    input.origin = director->getVisibleOrigin();
    input.visible = director->getVisibleSize();
    input.toolBarHeight = MenuController::getMenuBarHeight(state->deviceClass);
    input.spectrumMode = state->commonSettings.spectrumMode != 0;
    input.displayMode = state->spectrumSettings.displayMode;
    input.band = state->spectrumSettings.band;
    input.ssidScanOn = state->spectrumSettings.ssidScanOn != 0;

    // Not among PlotLayout's placements, but entered in plotLayerList_ so that it is torn down
    // with the others. It is added first, and children of equal z-order draw in the order they
    // were added, so the opaque black lies behind every plot.
    plots_.background = cocos2d::LayerColor::create(cocos2d::Color4B(0, 0, 0, 255));
    if (plots_.background != nullptr) {
        plotLayerList_.emplace_back(plots_.background.get());
        addChild(plots_.background.get());
    }
    if (!input.spectrumMode) {
        // The access-point tables belong to the analyser: they would stand over the power
        // view. Closed as their own buttons close them, so the visibility flags follow.
        hideSSIDTable();
        hideUtilizationTable();
    }
    // The order of the placements is also the stacking order, since addPlotLayer adds each layer
    // without a z-order of its own: a later one draws over an earlier one.
    for (const PlotLayout::Placement& placement : PlotLayout::layers(input)) {
        addPlotLayer(placement, input);
    }
}

// Each case creates its layer, stores it under its role in plots_ and leaves it in the local
// pointer; the common end then adds it to the list and the scene. A layer that could not be
// created stays null and is skipped, and the rest of the layout goes on.
void MainScene::addPlotLayer(const PlotLayout::Placement& placement, const PlotLayout::Input& input) {
    using Layer = PlotLayout::Layer;
    const cocos2d::Rect& box = placement.box;
    const int32_t band = input.band;
    cocos2d::Node* layer = nullptr;
    switch (placement.layer) {
        case Layer::PowerGrid:
            // The graticule keeps the defaults it is created with.
            plots_.grid = GridLayer::create();
            if (plots_.grid != nullptr) {
                place(plots_.grid.get(), box);
                plots_.grid->redraw();
            }
            layer = plots_.grid.get();
            break;
        case Layer::Grid:
            plots_.grid = createGridLayer(box, placement.horizontalLines);
            layer = plots_.grid.get();
            break;
        case Layer::WaterfallGrid:
            plots_.waterfallGrid = createGridLayer(box, placement.horizontalLines);
            if (plots_.waterfallGrid != nullptr) {
                // createGridLayer sets this scale only when horizontal lines are asked for; here
                // the waterfall's grid gets it in either case.
                plots_.waterfallGrid->setHorizontalLineScale(0.0f, 50.0f);
            }
            layer = plots_.waterfallGrid.get();
            break;
        case Layer::Power:
            plots_.power = createPlacedLayer<PowerLayer>(box);
            layer = plots_.power.get();
            break;
        case Layer::PowerTouch:
            plots_.powerTouch = createPlacedLayer<PowerUIAndTouchLayer>(box);
            layer = plots_.powerTouch.get();
            break;
        case Layer::Spectrum: {
            RssiLayer* spectrum = createRssiLayer(band);
            if (spectrum != nullptr) {
                place(spectrum, box);
                // Fills the member of the shown band only. The members of the other bands stay
                // null, as the teardown left them.
                memberOfBand(band, plots_.rssi2p4GHz, plots_.rssi5GHz, plots_.rssiSubGHz) = spectrum;
            }
            layer = spectrum;
            break;
        }
        case Layer::Waterfall: {
            WaterfallLayer* waterfall = makeBandLayer<WaterfallLayer>(band);
            if (waterfall != nullptr) {
                place(waterfall, box);
                memberOfBand(band, plots_.waterfall2p4GHz, plots_.waterfall5GHz, plots_.waterfallSubGHz) =
                    waterfall;
            }
            layer = waterfall;
            break;
        }
        case Layer::WaterfallTouch: {
            auto* touch = makeBandLayer<WaterfallThresholdAndTouchLayer>(band);
            if (touch != nullptr) {
                place(touch, box);
                // The spectrum rectangle is the placement's drawing area, passed separately from
                // the box because the box only says where the touch layer itself lies.
                touch->setSpectrumRect(placement.drawing);
                touch->setSceneServices(this);
                // The same popover that tearDownPlotLayers hides before this layer goes. The scene
                // keeps holding it; the layer is handed a plain pointer.
                touch->setScalingPopover(scalingPopoverLayer_.get());
                memberOfBand(band, plots_.waterfallTouch2p4GHz, plots_.waterfallTouch5GHz,
                             plots_.waterfallTouchSubGHz) = touch;
            }
            layer = touch;
            break;
        }
        case Layer::AccessPoints:
            // The factory returns a plain node, so the band goes in as an argument instead of
            // through the band setters used for the other layers.
            layer = WifiViewFactory::create(WifiViewFactory::Kind::AccessPointOverlay, band);
            if (layer != nullptr) {
                place(layer, box);
                (band == 0 ? plots_.ssid2p4GHz : plots_.ssid5GHz) = layer;
            }
            break;
        case Layer::Measure:
            plots_.spectrumMeasure = SpectrumMeasureLayer::create();
            if (plots_.spectrumMeasure != nullptr) {
                place(plots_.spectrumMeasure.get(), box);
            }
            layer = plots_.spectrumMeasure.get();
            break;
        case Layer::Cursors:
            plots_.cursors = createCursorsLayer(box, input.spectrumMode, placement.waterfall);
            layer = plots_.cursors.get();
            break;
        case Layer::WaterfallCursors:
            plots_.waterfallCursors = createCursorsLayer(box, input.spectrumMode, placement.waterfall);
            layer = plots_.waterfallCursors.get();
            break;
        case Layer::Overlay:
        case Layer::WaterfallOverlay: {
            // An unknown band still gets its legends, with no band-edge texts.
            cocos2d::RefPtr<OverlayLayer>& member =
                placement.layer == Layer::Overlay ? plots_.overlay : plots_.waterfallOverlay;
            member =
                createOverlayLayer(input.spectrumMode, band, placement.waterfall, placement.bandEdgeLabels);
            // member is a reference to one of the two overlay slots, so the assignment above has
            // already stored the layer, and only its place is left to set.
            if (member != nullptr) {
                place(member.get(), box);
            }
            layer = member.get();
            break;
        }
        case Layer::ChannelGuide:
            // It restarts the acquisition through us.
            plots_.channelGuide = cocos2d::create<ChannelGuideLayer>();
            if (plots_.channelGuide != nullptr) {
                plots_.channelGuide->setSceneServices(this);
                place(plots_.channelGuide.get(), box);
            }
            layer = plots_.channelGuide.get();
            break;
    }
    // The teardown walks plotLayerList_ and not the roles, so a layer put on the scene without
    // being listed here would stay there after the next layout.
    if (layer != nullptr) {
        plotLayerList_.emplace_back(layer);
        addChild(layer);
    }
}
