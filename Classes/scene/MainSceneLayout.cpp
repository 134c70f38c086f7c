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

template <typename T>
void dropLayer(T*& layer) {
    if (layer != nullptr) {
        layer->removeFromParentAndCleanup(true);
        layer->release();
        layer = nullptr;
    }
}

void place(cocos2d::Node* node, const cocos2d::Rect& box) {
    node->setPosition(box.origin.x, box.origin.y);
    node->setContentSize(box.size);
}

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
    place(grid, box);
    grid->setFixedDivisions(false);
    grid->setShowHorizontalLines(horizontalLines);
    grid->setShowVerticalLines(true);
    if (horizontalLines) {
        grid->setHorizontalLineScale(0.0f, 50.0f);
    }
    grid->setLeftTickScale(0.0f, 50.0f);
    grid->redraw();
    return grid;
}

// The legends of a spectrum or waterfall of the band, or (spectrum false) of the power trace.
OverlayLayer* createOverlayLayer(bool spectrum, int32_t band, bool waterfall, bool bandEdgeLabels) {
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
    T* layer = cocos2d::create<T>();
    if (layer == nullptr) {
        return nullptr;
    }
    layer->set2p4GHzBand(band == 0);
    layer->set5GHzBand(band == 1);
    layer->setSubGHzBand(band == 2);
    return layer;
}

template <typename T>
T*& memberOfBand(int32_t band, T*& band2p4GHz, T*& band5GHz, T*& subGHz) {
    return band == 0 ? band2p4GHz : band == 1 ? band5GHz : subGHz;
}

}  // namespace

void MainScene::tearDownPlotLayers() {
    // A scaling gesture or a span step is the plots' own: the layer that would end it (its
    // release, or the hold after a key or wheel step) goes now, and the popover with it.
    if (scalingPopoverLayer_ != nullptr) {
        scalingPopoverLayer_->hide();
    }
    dropLayer(backgroundLayer_);
    dropLayer(gridLayer_);
    dropLayer(waterfallGridLayer_);
    dropLayer(overlayLayer_);
    dropLayer(waterfallOverlayLayer_);
    dropLayer(ssidLayer2p4GHz_);
    dropLayer(ssidLayer5GHz_);
    dropLayer(rssiLayerSubGHz_);
    dropLayer(rssiLayer2p4GHz_);
    dropLayer(rssiLayer5GHz_);
    dropLayer(waterfallLayerSubGHz_);
    dropLayer(waterfallLayer2p4GHz_);
    dropLayer(waterfallLayer5GHz_);
    dropLayer(waterfallTouchLayerSubGHz_);
    dropLayer(waterfallTouchLayer2p4GHz_);
    dropLayer(waterfallTouchLayer5GHz_);
    dropLayer(channelGuideLayer_);
    dropLayer(spectrumMeasureLayer_);
    dropLayer(powerLayer_);
    dropLayer(powerTouchLayer_);
    dropLayer(cursorsLayer_);
    dropLayer(waterfallCursorsLayer_);
}

cocos2d::Node* MainScene::getSSIDLayer(int band) const {
    return band == 0 ? ssidLayer2p4GHz_ : band == 1 ? ssidLayer5GHz_ : nullptr;
}

RssiLayer* MainScene::createRssiLayer(int32_t band) {
    return makeBandLayer<RssiLayer>(band);
}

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

    backgroundLayer_ = cocos2d::LayerColor::create(cocos2d::Color4B(0, 0, 0, 255));
    if (backgroundLayer_ != nullptr) {
        backgroundLayer_->retain();
        addChild(backgroundLayer_);
    }
    if (!input.spectrumMode) {
        // The access-point tables belong to the analyser: they would stand over the power
        // view. Closed as their own buttons close them, so the visibility flags follow.
        hideSSIDTable();
        hideUtilizationTable();
    }
    for (const PlotLayout::Placement& placement : PlotLayout::layers(input)) {
        addPlotLayer(placement, input);
    }
}

void MainScene::addPlotLayer(const PlotLayout::Placement& placement, const PlotLayout::Input& input) {
    using Layer = PlotLayout::Layer;
    const cocos2d::Rect& box = placement.box;
    const int32_t band = input.band;
    cocos2d::Node* layer = nullptr;
    switch (placement.layer) {
        case Layer::PowerGrid:
            // The graticule keeps the defaults it is created with.
            gridLayer_ = GridLayer::create();
            if (gridLayer_ != nullptr) {
                place(gridLayer_, box);
                gridLayer_->redraw();
            }
            layer = gridLayer_;
            break;
        case Layer::Grid:
            gridLayer_ = createGridLayer(box, placement.horizontalLines);
            layer = gridLayer_;
            break;
        case Layer::WaterfallGrid:
            waterfallGridLayer_ = createGridLayer(box, placement.horizontalLines);
            if (waterfallGridLayer_ != nullptr) {
                waterfallGridLayer_->setHorizontalLineScale(0.0f, 50.0f);
            }
            layer = waterfallGridLayer_;
            break;
        case Layer::Power:
            powerLayer_ = createPlacedLayer<PowerLayer>(box);
            layer = powerLayer_;
            break;
        case Layer::PowerTouch:
            powerTouchLayer_ = createPlacedLayer<PowerUIAndTouchLayer>(box);
            layer = powerTouchLayer_;
            break;
        case Layer::Spectrum: {
            RssiLayer* spectrum = createRssiLayer(band);
            if (spectrum != nullptr) {
                place(spectrum, box);
                memberOfBand(band, rssiLayer2p4GHz_, rssiLayer5GHz_, rssiLayerSubGHz_) = spectrum;
            }
            layer = spectrum;
            break;
        }
        case Layer::Waterfall: {
            WaterfallLayer* waterfall = makeBandLayer<WaterfallLayer>(band);
            if (waterfall != nullptr) {
                place(waterfall, box);
                memberOfBand(band, waterfallLayer2p4GHz_, waterfallLayer5GHz_, waterfallLayerSubGHz_) = waterfall;
            }
            layer = waterfall;
            break;
        }
        case Layer::WaterfallTouch: {
            auto* touch = makeBandLayer<WaterfallThresholdAndTouchLayer>(band);
            if (touch != nullptr) {
                place(touch, box);
                touch->setSpectrumRect(placement.drawing);
                touch->setSceneServices(this);
                touch->setScalingPopover(scalingPopoverLayer_);
                memberOfBand(band, waterfallTouchLayer2p4GHz_, waterfallTouchLayer5GHz_, waterfallTouchLayerSubGHz_) =
                    touch;
            }
            layer = touch;
            break;
        }
        case Layer::AccessPoints:
            layer = WifiViewFactory::create(WifiViewFactory::Kind::AccessPointOverlay, band);
            if (layer != nullptr) {
                place(layer, box);
                (band == 0 ? ssidLayer2p4GHz_ : ssidLayer5GHz_) = layer;
            }
            break;
        case Layer::Measure:
            spectrumMeasureLayer_ = SpectrumMeasureLayer::create();
            if (spectrumMeasureLayer_ != nullptr) {
                place(spectrumMeasureLayer_, box);
            }
            layer = spectrumMeasureLayer_;
            break;
        case Layer::Cursors:
            cursorsLayer_ = createCursorsLayer(box, input.spectrumMode, placement.waterfall);
            layer = cursorsLayer_;
            break;
        case Layer::WaterfallCursors:
            waterfallCursorsLayer_ = createCursorsLayer(box, input.spectrumMode, placement.waterfall);
            layer = waterfallCursorsLayer_;
            break;
        case Layer::Overlay:
        case Layer::WaterfallOverlay: {
            // An unknown band still gets its legends, with no band-edge texts.
            OverlayLayer*& member = placement.layer == Layer::Overlay ? overlayLayer_ : waterfallOverlayLayer_;
            member = createOverlayLayer(input.spectrumMode, band, placement.waterfall, placement.bandEdgeLabels);
            if (member != nullptr) {
                place(member, box);
            }
            layer = member;
            break;
        }
        case Layer::ChannelGuide:
            // It restarts the acquisition through us.
            channelGuideLayer_ = cocos2d::create<ChannelGuideLayer>();
            if (channelGuideLayer_ != nullptr) {
                channelGuideLayer_->setSceneServices(this);
                place(channelGuideLayer_, box);
            }
            layer = channelGuideLayer_;
            break;
    }
    if (layer != nullptr) {
        layer->retain();
        addChild(layer);
    }
}
