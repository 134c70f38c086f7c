// Which plot layers exist for the current mode, display mode and band, and where
// they stand: the plot area is the visible area above one tool-bar height (also
// while the tool bar is slid away); with both views the spectrum takes the upper
// half and the waterfall the lower. Layers stand one point inside their grid.
#include <new>

#include "2d/LayerColor.h"
#include "base/Director.h"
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

struct Box {
    float x, y, width, height;
    Box inner() const { return {x + 1.0f, y + 1.0f, width - 2.0f, height - 2.0f}; }
};

void place(cocos2d::Node* node, const Box& box) {
    node->setPosition(box.x, box.y);
    node->setContentSize(cocos2d::Size(box.width, box.height));
}

// The layers' common way of being made: allocate, construct, init; null when any
// step fails.
template <typename T>
T* createLayer() {
    T* layer = new (std::nothrow) T();
    if (layer == nullptr) {
        return nullptr;
    }
    if (!layer->init()) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

CursorsLayer* createCursorsLayer(const Box& box, bool spectrumMode, bool waterfallMode) {
    CursorsLayer* layer = createLayer<CursorsLayer>();
    if (layer != nullptr) {
        place(layer, box);
        layer->setSpectrumMode(spectrumMode);
        layer->setWaterfallMode(waterfallMode);
    }
    return layer;
}

template <typename T>
T* createPlacedLayer(const Box& box) {
    T* layer = createLayer<T>();
    if (layer != nullptr) {
        place(layer, box);
    }
    return layer;
}

// A layer of one band, its band setters called in the order 2.4 GHz, 5 GHz, sub-GHz.
template <typename T>
T* makeBandLayer(int32_t band) {
    T* layer = createLayer<T>();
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

GridLayer* MainScene::createGridLayer(float x, float y, float width, float height, bool horizontalLines) {
    GridLayer* grid = GridLayer::create();
    if (grid == nullptr) {
        return nullptr;
    }
    place(grid, {x, y, width, height});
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

OverlayLayer* MainScene::createOverlayLayer(bool spectrum, int32_t band, bool waterfall,
                                            bool bandEdgeLabels) {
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

void MainScene::layoutLayers() {
    tearDownPlotLayers();

    AppState* state = AppState::getInstance();
    const bool spectrumMode = state->commonSettings.spectrumMode != 0;
    const int32_t displayMode = state->spectrumSettings.displayMode;
    const int32_t band = state->spectrumSettings.band;

    cocos2d::Director* director = cocos2d::Director::getInstance();
    const cocos2d::Vec2 origin = director->getVisibleOrigin();
    const cocos2d::Size visible = director->getVisibleSize();
    const float barHeight = MenuController::getMenuBarHeight(state->deviceClass);
    const Box plot{origin.x, origin.y + barHeight, visible.width, visible.height - barHeight};
    const float half = plot.height / 2.0f;
    const Box upper{plot.x, plot.y + half, plot.width, half};
    const Box lower{plot.x, plot.y, plot.width, half};

    backgroundLayer_ = cocos2d::LayerColor::create(cocos2d::Color4B(0, 0, 0, 255));
    if (backgroundLayer_ != nullptr) {
        backgroundLayer_->retain();
        addChild(backgroundLayer_);
    }

    auto adopt = [this](cocos2d::Node* node) {
        if (node != nullptr) {
            node->retain();
            addChild(node);
        }
    };
    auto spectrumLayerOn = [&](const Box& box) {
        RssiLayer* layer = band >= 0 && band <= 2 ? createRssiLayer(band) : nullptr;
        if (layer == nullptr) {
            return;
        }
        place(layer, box);
        (band == 0 ? rssiLayer2p4GHz_ : band == 1 ? rssiLayer5GHz_ : rssiLayerSubGHz_) = layer;
        adopt(layer);
    };

    auto waterfallLayerOn = [&](const Box& box) {
        WaterfallLayer* layer = band >= 0 && band <= 2 ? makeBandLayer<WaterfallLayer>(band) : nullptr;
        if (layer == nullptr) {
            return;
        }
        place(layer, box);
        memberOfBand(band, waterfallLayer2p4GHz_, waterfallLayer5GHz_, waterfallLayerSubGHz_) = layer;
        adopt(layer);
    };
    // drawing: the waterfall's part of the box in the layer's points (zero: all of it).
    auto waterfallTouchLayerOn = [&](const Box& box, const cocos2d::Rect& drawing) {
        auto* layer = band >= 0 && band <= 2 ? makeBandLayer<WaterfallThresholdAndTouchLayer>(band) : nullptr;
        if (layer == nullptr) {
            return;
        }
        place(layer, box);
        layer->setSpectrumRect(drawing);
        layer->setSceneServices(this);
        layer->setScalingPopover(scalingPopoverLayer_);
        memberOfBand(band, waterfallTouchLayer2p4GHz_, waterfallTouchLayer5GHz_, waterfallTouchLayerSubGHz_) =
            layer;
        adopt(layer);
    };

    // The access points over a Wi-Fi band's spectrum, with scanning on.
    auto ssidLayerOn = [&](const Box& box) {
        if (!state->spectrumSettings.ssidScanOn || (band != 0 && band != 1)) {
            return;
        }
        cocos2d::Node* layer = WifiViewFactory::create(WifiViewFactory::Kind::AccessPointOverlay, band);
        if (layer == nullptr) {
            return;
        }
        place(layer, box);
        (band == 0 ? ssidLayer2p4GHz_ : ssidLayer5GHz_) = layer;
        adopt(layer);
    };
    // With scanning on, in any band: the lines hide themselves on sub-GHz.
    auto measureLayerOn = [&](const Box& box) {
        if (!state->spectrumSettings.ssidScanOn) {
            return;
        }
        spectrumMeasureLayer_ = SpectrumMeasureLayer::create();
        if (spectrumMeasureLayer_ != nullptr) {
            place(spectrumMeasureLayer_, box);
        }
        adopt(spectrumMeasureLayer_);
    };
    // Over the whole plot area, both views at once; it restarts the acquisition through us.
    auto channelGuideOn = [&]() {
        channelGuideLayer_ = new (std::nothrow) ChannelGuideLayer();
        if (channelGuideLayer_ == nullptr) {
            return;
        }
        if (!channelGuideLayer_->init()) {
            delete channelGuideLayer_;
            channelGuideLayer_ = nullptr;
            return;
        }
        channelGuideLayer_->autorelease();
        channelGuideLayer_->setSceneServices(this);
        place(channelGuideLayer_, plot.inner());
        adopt(channelGuideLayer_);
    };
    // An unknown band still gets its legends, with no band-edge texts.
    auto overlayOn = [&](OverlayLayer*& member, const Box& box, bool waterfall, bool bandEdgeLabels) {
        member = createOverlayLayer(true, band, waterfall, bandEdgeLabels);
        if (member != nullptr) {
            place(member, box);
        }
        adopt(member);
    };

    if (!spectrumMode) {
        // The access-point tables belong to the analyser: they would stand over the power
        // view. Closed as their own buttons close them, so the visibility flags follow.
        hideSSIDTable();
        hideUtilizationTable();
        // The graticule keeps the defaults it is created with.
        gridLayer_ = GridLayer::create();
        if (gridLayer_ != nullptr) {
            place(gridLayer_, plot);
            gridLayer_->redraw();
            adopt(gridLayer_);
        }
        powerLayer_ = createPlacedLayer<PowerLayer>(plot.inner());
        adopt(powerLayer_);
        cursorsLayer_ = createCursorsLayer(plot.inner(), false, false);
        adopt(cursorsLayer_);
        powerTouchLayer_ = createPlacedLayer<PowerUIAndTouchLayer>(plot.inner());
        adopt(powerTouchLayer_);
        overlayLayer_ = createOverlayLayer(false, band, false, true);
        if (overlayLayer_ != nullptr) {
            place(overlayLayer_, plot.inner());
        }
        adopt(overlayLayer_);
        return;
    }

    switch (displayMode) {
        case 0:
            gridLayer_ = createGridLayer(plot.x, plot.y, plot.width, plot.height, true);
            adopt(gridLayer_);
            spectrumLayerOn(plot.inner());
            ssidLayerOn(plot.inner());
            cursorsLayer_ = createCursorsLayer(plot.inner(), true, false);
            adopt(cursorsLayer_);
            measureLayerOn(plot.inner());
            overlayOn(overlayLayer_, plot.inner(), false, true);
            channelGuideOn();
            break;
        case 1:
            gridLayer_ = createGridLayer(plot.x, plot.y, plot.width, plot.height, false);
            adopt(gridLayer_);
            waterfallLayerOn(plot.inner());
            cursorsLayer_ = createCursorsLayer(plot.inner(), true, true);
            adopt(cursorsLayer_);
            waterfallTouchLayerOn(plot.inner(), cocos2d::Rect::ZERO);
            overlayOn(overlayLayer_, plot.inner(), true, true);
            channelGuideOn();
            break;
        case 2:
            gridLayer_ = createGridLayer(upper.x, upper.y, upper.width, upper.height, true);
            adopt(gridLayer_);
            waterfallGridLayer_ = createGridLayer(lower.x, lower.y, lower.width, lower.height, false);
            if (waterfallGridLayer_ != nullptr) {
                waterfallGridLayer_->setHorizontalLineScale(0.0f, 50.0f);
            }
            adopt(waterfallGridLayer_);
            waterfallLayerOn(lower.inner());
            spectrumLayerOn(upper.inner());
            ssidLayerOn(upper.inner());
            cursorsLayer_ = createCursorsLayer(upper.inner(), true, false);
            adopt(cursorsLayer_);
            waterfallCursorsLayer_ = createCursorsLayer(lower.inner(), true, true);
            adopt(waterfallCursorsLayer_);
            measureLayerOn(upper.inner());
            // Over both plots, so that a pinch on either acts; it draws in the lower
            // plot's inner box, which starts at its own origin.
            waterfallTouchLayerOn(plot.inner(),
                                  cocos2d::Rect(0.0f, 0.0f, lower.inner().width, lower.inner().height));
            overlayOn(overlayLayer_, upper.inner(), false, true);
            // The spectrum's band edges stand right above; the waterfall needs none.
            overlayOn(waterfallOverlayLayer_, lower.inner(), true, false);
            channelGuideOn();
            break;
        default:  // an unknown display mode shows the background alone
            break;
    }
}
