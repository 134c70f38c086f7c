/*
 * Builds and keeps what stands around the plots: read-outs, watermarks, popovers and the two Wi-Fi
 * tables. onEnter creates the pieces that do not exist yet, visit compares the scene's size with
 * the view's before drawing and lets handleResize adapt or remake them, and onExit saves the
 * settings and stops the threads before the scene is taken down. The state shared with the worker
 * thread lives in AppState, and its locks are taken around the parts that touch measurements or
 * the access-point list. The scene drives the device link and the threads only through its host.
 */
#include "scene/MainScene.h"

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>

#include "2d/CallFunc.h"
#include "2d/FadeTo.h"
#include "2d/HeldChild.h"
#include "2d/Label.h"
#include "2d/LayerColor.h"
#include "2d/Sequence.h"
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
#include "platform/FileUtils.h"
#include "platform/GLView.h"
#include "platform/Image.h"
#include "scene/AccessPointTableView.h"
#include "scene/BusyJob.h"
#include "scene/ConnectionPopoverLayer.h"
#include "scene/MenuBar.h"
#include "scene/MenuController.h"
#include "scene/SiteEvaluationView.h"
#include "scene/WatermarkInk.h"
#include "scene/WifiViewFactory.h"
#include "ui/ImageView.h"
#include "ui/Scale9Sprite.h"

MainScene::MainScene() = default;

MainScene::~MainScene() {
    // Every child leaves cleaned up while the scene it reports to is whole: one whose action
    // still runs is also held by the action manager, and would outlive the scene.
    removeAllChildrenWithCleanup(true);
}

MainScene* MainScene::create(SceneHost& host) {
    return cocos2d::create<MainScene>(host);
}

// The host is kept by address and called as late as onExit, so it has to outlive the scene's time
// on screen.
bool MainScene::init(SceneHost& host) {
    host_ = &host;
    return cocos2d::Scene::init();
}

// Null when no scene runs or the running one is of another type, so callers have to test the
// result.
MainScene* MainScene::getRunningMainScene() {
    return dynamic_cast<MainScene*>(cocos2d::Director::getInstance()->getRunningScene());
}

AccessoryCommunicationDelegate* MainScene::deviceSession() {
    return host_->deviceSession();
}

void MainScene::setLinkPaused(bool paused) {
    if (paused) {
        host_->pauseLink();
    } else {
        host_->resumeLink();
    }
}

// Band numbers as used by the getters here: 0 is 2.4 GHz, 1 is 5 GHz and 2 is sub-GHz. Another
// number gives null, as does a band whose layer was not made.
RssiLayer* MainScene::getRssiLayer(int band) const {
    switch (band) {
        case 0:
            return plots_.rssi2p4GHz.get();
        case 1:
            return plots_.rssi5GHz.get();
        case 2:
            return plots_.rssiSubGHz.get();
        default:
            return nullptr;
    }
}

namespace {

// Picks one of three layers by the same band numbers as getRssiLayer, with null for a number
// outside 0 to 2.
template <typename T>
T* ofBand(int band, const cocos2d::RefPtr<T>& band2p4GHz, const cocos2d::RefPtr<T>& band5GHz,
          const cocos2d::RefPtr<T>& subGHz) {
    return band == 0 ? band2p4GHz.get() : band == 1 ? band5GHz.get() : band == 2 ? subGHz.get() : nullptr;
}

}  // namespace

WaterfallLayer* MainScene::getWaterfallLayer(int band) const {
    return ofBand(band, plots_.waterfall2p4GHz, plots_.waterfall5GHz, plots_.waterfallSubGHz);
}

WaterfallThresholdAndTouchLayer* MainScene::getWaterfallTouchLayer(int band) const {
    return ofBand(band, plots_.waterfallTouch2p4GHz, plots_.waterfallTouch5GHz, plots_.waterfallTouchSubGHz);
}

// Can run more than once for the same scene, so each piece is made only when its pointer is still
// null; a piece that could not be made is tried again on the next entry.
void MainScene::onEnter() {
    cocos2d::Scene::onEnter();
    MenuController::getInstance()->setParentNode(this);
    scheduleUpdate();
    // Before the layout: the waterfall's controls are handed the popover.
    if (scalingPopoverLayer_ == nullptr) {
        createScalingPopover();
    }
    // The first update lays the plots out once more (needsLayout stays set).
    layoutLayers();
    // The first label stands for the whole set: when it exists, none of the others is made again.
    if (readoutLabels_[0] == nullptr) {
        createReadoutLabels();
    }
    // Only made here, not added: showConnectionPopover puts it into the scene, and the reference
    // held here keeps it alive until then.
    if (connectionPopover_ == nullptr) {
        connectionPopover_ = ConnectionPopoverLayer::create();
        if (connectionPopover_ != nullptr) {
            connectionPopover_->setLocalZOrder(kConnectionPopoverZOrder);
        }
    }
    if (demoWatermark_ == nullptr && replayWatermark_ == nullptr) {
        createWatermarks();
    }
}

void MainScene::createWatermarks() {
    cocos2d::Director* director = cocos2d::Director::getInstance();
    const cocos2d::Vec2 origin = director->getVisibleOrigin();
    const cocos2d::Size visible = director->getVisibleSize();
    const float barHeight = MenuController::getMenuBarHeight(AppState::getInstance()->deviceClass);
    // Centres a mark in the area above the tool bar. With a visible height of 768 and a bar of 68
    // the centre lies at 384 + 34 = 418, which is 68 + 700 / 2. An image 1000 high is then scaled
    // by 700 / 1000 = 0.7.
    auto make = [&](const char* image, uint8_t opacity) -> cocos2d::ui::ImageView* {
        cocos2d::ui::ImageView* mark = cocos2d::ui::ImageView::create(image);
        if (mark == nullptr) {
            return nullptr;
        }
        mark->setPosition(cocos2d::Vec2(origin.x + visible.width / 2.0f,
                                        origin.y + visible.height / 2.0f + barHeight / 2.0f));
        mark->setOpacity(opacity);
        // Never taller than the plots above the tool bar.
        const float height = mark->getContentSize().height;
        if (height > visible.height - barHeight) {
            mark->setScale((visible.height - barHeight) / height);
        }
        addChild(mark, kWatermarkZOrder);
        return mark;
    };
    // These opacities hold only until updateWatermarks first runs, which sets both from the
    // current state.
    demoWatermark_ = make("demo.png", 64);
    replayWatermark_ = make("replay.png", 0);
    // Loads the picture a second time, since the boxes are worked out from its pixels. When the
    // file is not found or cannot be decoded the boxes stay empty, and updateWatermarks then sets
    // no clipping.
    auto inkOf = [](const char* file) {
        WatermarkInk ink;
        cocos2d::Image image;
        const std::string path = cocos2d::FileUtils::getInstance()->fullPathForFilename(file);
        if (!path.empty() && image.initWithImageFile(path)) {
            ink.boxes = watermark_ink::boxesOf(image);
            ink.imageSize =
                cocos2d::Size(static_cast<float>(image.getWidth()), static_cast<float>(image.getHeight()));
        }
        return ink;
    };
    demoInk_ = inkOf("demo.png");
    replayInk_ = inkOf("replay.png");
}

// At most one mark shows. A replay wins whatever is connected; the demo mark needs neither a
// replay, nor a connected accessory, nor internal hardware; otherwise both opacities are 0.
void MainScene::updateWatermarks() {
    AppState* state = AppState::getInstance();
    uint8_t demo = 0;
    uint8_t replay = 0;
    if (state->replayActive) {
        replay = kWatermarkOpacity;
    } else if (!state->accessoryConnected && !state->demoSettings.internalHardware) {
        demo = kWatermarkOpacity;
    }
    const std::pair<cocos2d::ui::ImageView*, const WatermarkInk*> marks[] = {
        {demoWatermark_.get(), &demoInk_}, {replayWatermark_.get(), &replayInk_}};
    for (const auto& [mark, ink] : marks) {
        if (mark == nullptr) {
            continue;
        }
        mark->setOpacity(mark == demoWatermark_ ? demo : replay);
        // Where the mark stands now (a resize moves it); without ink boxes it is drawn whole.
        auto* renderer = dynamic_cast<cocos2d::ui::Scale9Sprite*>(mark->getVirtualRenderer());
        // The clip rectangles are worked out again on each call while the mark shows, and skipped
        // for an invisible mark, where they would have no effect.
        if (renderer != nullptr && mark->getOpacity() != 0 && !ink->boxes.empty()) {
            renderer->setClipRects(watermark_ink::clipRectsFor(ink->boxes, *renderer, ink->imageSize));
        }
    }
}

void MainScene::showConnectionPopover(bool animated) {
    if (connectionPopover_ == nullptr || connectionPopoverShown_) {
        return;
    }
    // The shown flag changes at once, so a second call does nothing, while the animating flag
    // stays set until the last action of the sequence has run.
    connectionPopoverShown_ = true;
    connectionPopoverAnimating_ = true;
    addChild(connectionPopover_.get(), kConnectionPopoverZOrder);
    connectionPopover_->setOpacity(0);
    // Without animation the fade lasts 0 seconds but still goes through the action manager, so the
    // opacity and the animating flag change when the sequence runs, not before this method
    // returns.
    connectionPopover_->runAction(cocos2d::Sequence::create(
        cocos2d::FadeTo::create(animated ? kConnectionPopoverFadeSeconds : 0.0f, 255),
        cocos2d::CallFunc::create([this] { connectionPopoverAnimating_ = false; }), nullptr));
}

void MainScene::hideConnectionPopover(bool animated) {
    if (connectionPopover_ == nullptr || !connectionPopoverShown_) {
        return;
    }
    // Cleared at the start of the fade, so the popover already counts as hidden while it is still
    // a child of the scene and fading.
    connectionPopoverShown_ = false;
    connectionPopoverAnimating_ = true;
    connectionPopover_->runAction(
        cocos2d::Sequence::create(cocos2d::FadeTo::create(animated ? kConnectionPopoverFadeSeconds : 0.0f, 0),
                                  cocos2d::CallFunc::create([this] {
                                      // The scene keeps its reference, so the popover can be shown again.
                                      connectionPopover_->removeFromParentAndCleanup(true);
                                      connectionPopoverAnimating_ = false;
                                  }),
                                  nullptr));
}

void MainScene::createScalingPopover() {
    scalingPopoverLayer_ = ScalingPopoverLayer::create();
    if (scalingPopoverLayer_ == nullptr) {
        return;
    }
    scalingPopoverLayer_->setOpacity(0);  // invisible until the first gesture shows it
    addChild(scalingPopoverLayer_.get(), kScalingPopoverZOrder);
}

// True when a visible child stands at or above the dim layer's order, as an open panel does. The
// scaling popover is left out because it stays a child all the time: it is hidden by opacity 0,
// which isVisible does not take into account.
bool MainScene::isKeyboardClaimed() const {
    for (const cocos2d::Node* child : getChildren()) {
        if (child != scalingPopoverLayer_ && child->isVisible() &&
            child->getLocalZOrder() >= MenuController::kDimLayerZOrder) {
            return true;
        }
    }
    return false;
}

void MainScene::createReadoutLabels() {
    cocos2d::Director* director = cocos2d::Director::getInstance();
    const cocos2d::Vec2 origin = director->getVisibleOrigin();
    const float barHeight = MenuController::getMenuBarHeight(AppState::getInstance()->deviceClass);
    // 2.5 GHz written in MHz.
    const std::string frequency = "2500";
    const cocos2d::Color4B white(255, 255, 255, 255), red(255, 0, 0, 255), orange(255, 127, 0, 255),
        magenta(255, 0, 255, 255), yellow(255, 255, 0, 255), cyan(0, 255, 255, 255);
    struct Readout {
        std::string text;
        cocos2d::Color4B colour;
    };
    // The index decides a label's place: 2c is the upper and 2c + 1 the lower one of column c, and
    // 12 is the trigger label. The bytes ce 94 are a Greek capital delta in UTF-8. Before "dBm"
    // the literal is split, because d is a hex digit and would be read as part of the escape.
    const Readout readouts[13] = {
        {"A:10.00dB/div", white},
        {"Hz:10.00GHz/div", white},
        {"@Hz: " + frequency + " MHz", red},
        {"\xce\x94Hz: " + frequency + " MHz", red},
        {"@Hz: " + frequency + " MHz", red},
        {"\xce\x94Hz: " + frequency + " MHz", red},
        {"@dBm: -100.00dBm", orange},
        {"\xce\x94"
         "dBm: -100.00dBm",
         orange},
        {"@dBm: -100.00dBm", magenta},
        {"\xce\x94"
         "dBm: -100.00dBm",
         magenta},
        {"@dBm: -100.00dBm", yellow},
        {"\xce\x94"
         "dBm: -100.00dBm",
         yellow},
        {"TRIG?", cyan},
    };
    for (std::size_t i = 0; i < readoutLabels_.size(); ++i) {
        cocos2d::Label* label =
            cocos2d::Label::createWithTTF(readouts[i].text, AppState::kRegularFontPath, barHeight / 5.0f);
        // A label that cannot be made leaves its entry null; the placing below then counts it as
        // having no width.
        if (label == nullptr) {
            continue;
        }
        label->setAnchorPoint(cocos2d::Vec2(0.0f, 0.5f));
        label->setTextColor(readouts[i].colour);
        addChild(label, kLabelZOrder);
        readoutLabels_[i] = label;
    }
    // Six columns of two (upper, lower), then the trigger label; each column starts
    // 4 points after the columns before it. The read-outs move every frame once
    // they are refreshed; these places hold until then.
    float x = origin.x;
    for (std::size_t column = 0; column < 6; ++column) {
        cocos2d::Label* upper = readoutLabels_[2 * column].get();
        cocos2d::Label* lower = readoutLabels_[2 * column + 1].get();
        float width = 0.0f;
        if (upper != nullptr) {
            upper->setPosition(x, origin.y + 0.75f * barHeight);
            width = upper->getContentSize().width;
        }
        if (lower != nullptr) {
            lower->setPosition(x, origin.y + 0.25f * barHeight);
            width = std::max(width, lower->getContentSize().width);
        }
        // A column is as wide as the wider of its two labels, and the gap of 4 is added once,
        // after the first column. From origin 0, widths of 90 and 100 put the second column at 94
        // and the third at 194.
        x = (column == 0 ? origin.x + 4.0f : x) + width;
    }
    if (readoutLabels_[12] != nullptr) {
        readoutLabels_[12]->setPosition(x, origin.y + 0.5f * barHeight);
    }
}

void MainScene::onExit() {
    // An open or a save under way is cancelled and waited for: a save leaves nothing under the
    // user's name, and no job thread outlives the scene.
    BusyJob::cancelAndFinish();
    AppState* state = AppState::getInstance();
    {
        // The worker can still be running here, so the settings are saved under all the locks. The
        // block ends before the waits below: a thread that needed one of these locks could not
        // finish while this one held it.
        AppState::AllLocksGuard locks(*state);
        state->saveConfiguration(0);
    }

    if (state->accessoryConnected) {
        // Let the accessory go cleanly: its disconnect queues the last usage report
        // and closes the data log.
        host_->pauseLink();
        state->inBackground = true;
        // Blocks the main thread, looking again after each sleep, and goes on as soon as the
        // accessory is gone or the steps are used up. An accessory that never disconnects
        // therefore delays the exit but cannot prevent it.
        for (unsigned step = 0; step < kDisconnectWaitSteps && state->accessoryConnected; ++step) {
            std::this_thread::sleep_for(std::chrono::seconds(kDisconnectWaitSeconds));
        }
    } else {
        state->inBackground = true;
    }

    // Neither thread may run a pass over the scene once the engine destroys it.
    host_->stopWorkerThread();
    host_->stopSessionThread();

    cocos2d::Scene::onExit();
    // A panel still fading out reports its choice as it leaves: a file list its SELECT, which
    // starts an open. That job is cancelled and waited for like the one above; a job thread left
    // running would end the program with an abort at exit.
    BusyJob::cancelAndFinish();
    // Comes after Scene::onExit, so that the controller still has its parent while the panels
    // leave; onEnter sets it again.
    MenuController::getInstance()->setParentNode(nullptr);
    unscheduleUpdate();
}

void MainScene::visit(cocos2d::Renderer* renderer, const cocos2d::Mat4& parentTransform,
                      uint32_t parentFlags) {
    cocos2d::GLView* view = cocos2d::Director::getInstance()->getOpenGLView();
    // The size is compared on every frame, but handleResize stores the new size in the scene, so
    // one change is handled once. The check comes before the children are drawn.
    if (view != nullptr && !(view->getDesignResolutionSize() == getContentSize())) {
        handleResize();
    }
    cocos2d::Scene::visit(renderer, parentTransform, parentFlags);
}

void MainScene::handleResize() {
    cocos2d::GLView* view = cocos2d::Director::getInstance()->getOpenGLView();
    setContentSize(view->getDesignResolutionSize());
    AppState* state = AppState::getInstance();
    if (state->commonSettings.spectrumMode) {
        // The worker moves sweeps into these records under the same lock, so the flags are changed
        // only while it is held.
        SpinLockGuard lock(state->measurementDataLock);
        for (SpectrumRecord* record :
             {&state->spectrumSubGHz, &state->spectrum2p4GHz, &state->spectrum5GHz}) {
            record->peaksDirty = true;
            // Counts already made cumulative are repainted as they are, not cumulated twice.
            if (!record->densityNeedsRebuild) {
                record->densityNeedsRedraw = true;
            }
            // Has to follow the test above, which reads the flag's old value; set first, it would
            // keep densityNeedsRedraw from ever being set here.
            record->densityNeedsRebuild = true;
            record->waterfallNeedsRebuild = true;
        }
    }
    if (SiteEvaluationView* preview = SiteEvaluationView::of(siteEvaluationPreview_.get())) {
        preview->setNeedsRebuild();
    }
    if (scalingPopoverLayer_ != nullptr) {
        cocos2d::Director* director = cocos2d::Director::getInstance();
        const cocos2d::Vec2 origin = director->getVisibleOrigin();
        const cocos2d::Size visible = director->getVisibleSize();
        scalingPopoverLayer_->setIgnoreAnchorPointForPosition(false);
        scalingPopoverLayer_->setAnchorPoint(cocos2d::Vec2(0.5f, 0.5f));
        scalingPopoverLayer_->setPosition(origin.x + visible.width / 2.0f, origin.y + visible.height / 2.0f);
    }
    const cocos2d::Vec2 visibleOrigin = cocos2d::Director::getInstance()->getVisibleOrigin();
    const cocos2d::Size visibleSize = cocos2d::Director::getInstance()->getVisibleSize();
    for (cocos2d::ui::ImageView* mark : {demoWatermark_.get(), replayWatermark_.get()}) {
        if (mark != nullptr) {
            mark->setPosition(visibleOrigin + cocos2d::Vec2(visibleSize / 2.0f));
        }
    }
    // Alerts are laid out for the old size: they go, answered as if the program took them down.
    const cocos2d::Vector<cocos2d::Node*> children = getChildren();
    for (cocos2d::Node* child : children) {
        if (auto* alert = dynamic_cast<AlertViewLayer*>(child)) {
            alert->dismiss(-1);
        }
    }
    // The tool bar is rebuilt for the new size, slid away if it was.
    MenuController* menus = MenuController::getInstance();
    // Read before the parent is taken away, since the bar found afterwards is a new one. Anything
    // short of 100 counts as slid away: a bar caught at 40 percent in mid-slide ends up hidden.
    // With no bar at all, 100 is assumed and nothing is hidden.
    const float toolBarShown =
        menus->getMenuBar() != nullptr ? menus->getMenuBar()->visiblePercent() : 100.0f;
    menus->setParentNode(nullptr);
    menus->setParentNode(this);
    if (toolBarShown != 100.0f && menus->getMenuBar() != nullptr) {
        menus->getMenuBar()->hide(false);
    }
    if (connectionPopover_ != nullptr) {
        connectionPopover_->setContentSize(
            cocos2d::Size(visibleOrigin.x + visibleSize.width, visibleOrigin.y + visibleSize.height));
    }
    // A table is laid out once, for the size it was made at: a shown one is made again.
    if (ssidTable_ != nullptr) {
        // The drop has to come first: showSSIDTable creates a table only when the pointer is null
        // and would otherwise keep the one laid out for the old size.
        cocos2d::dropChild(ssidTable_);
        showSSIDTable();
    }
    if (utilizationTable_ != nullptr) {
        cocos2d::dropChild(utilizationTable_);
        showUtilizationTable();
    }
    // The plots are not laid out here; the flag leaves that to the next update.
    needsLayout_ = true;
}

// The two tables exclude each other, so an open utilisation table goes first. Calling this with
// the table already open keeps that table. When the table cannot be made, the method returns
// before the visible flag is set.
void MainScene::showSSIDTable() {
    AppState* state = AppState::getInstance();
    if (utilizationTable_ != nullptr) {
        cocos2d::dropChild(utilizationTable_);
        state->utilizationTableVisible = false;
    }
    if (ssidTable_ == nullptr) {
        ssidTable_ = WifiViewFactory::create(WifiViewFactory::Kind::AccessPointTable);
        if (ssidTable_ == nullptr) {
            return;
        }
        addChild(ssidTable_.get(), kTableZOrder);
    }
    state->ssidTableVisible = true;
}

// Works without an open table too, and showUtilizationTable relies on that. Besides removing the
// table it ends the utilisation editing and clears the channel utilisation; the list lock is held
// for the clearing alone.
void MainScene::hideSSIDTable() {
    AppState* state = AppState::getInstance();
    cocos2d::dropChild(ssidTable_);
    state->utilizationEditMode = false;
    state->ssidTableVisible = false;
    SpinLockGuard lock(state->accessPointListLock);
    state->clearChannelUtilization();
}

// Going through hideSSIDTable means that each call also leaves edit mode and clears the channel
// utilisation, even when the utilisation table is already open.
void MainScene::showUtilizationTable() {
    hideSSIDTable();
    if (utilizationTable_ == nullptr) {
        utilizationTable_ = WifiViewFactory::create(WifiViewFactory::Kind::UtilizationTable);
        if (utilizationTable_ == nullptr) {
            return;
        }
        addChild(utilizationTable_.get(), kTableZOrder);
    }
    AppState::getInstance()->utilizationTableVisible = true;
}

// Unlike hideSSIDTable, this leaves the edit mode and the channel utilisation as they are.
void MainScene::hideUtilizationTable() {
    cocos2d::dropChild(utilizationTable_);
    AppState::getInstance()->utilizationTableVisible = false;
}

// Sorting and refilling happen under one hold of the list lock. The worker merges access points
// under the same lock, so the rows cannot change between the two steps. A null table, or a node of
// another type, returns early, and then the list is not sorted either.
void MainScene::refreshTable(cocos2d::Node* table, bool resort, uint8_t criterion, uint8_t order) {
    auto* view = dynamic_cast<AccessPointTableView*>(table);
    if (view == nullptr) {
        return;
    }
    AppState* state = AppState::getInstance();
    SpinLockGuard lock(state->accessPointListLock);
    if (resort) {
        state->sortAccessPointsUsingCriteria(criterion, order);
    }
    view->refreshTableUnderListLock();
}

// Each table has its own sort settings, but both sort the one shared access-point list, so the
// order left behind is that of the last table refreshed with resort set.
void MainScene::refreshSSIDTable(bool resort) {
    const SpectrumSettings& settings = AppState::getInstance()->spectrumSettings;
    refreshTable(ssidTable_.get(), resort, settings.ssidTableSortCriteria, settings.ssidTableSortOrder);
}

void MainScene::refreshUtilizationTable(bool resort) {
    const SpectrumSettings& settings = AppState::getInstance()->spectrumSettings;
    refreshTable(utilizationTable_.get(), resort, settings.utilizationTableSortCriteria,
                 settings.utilizationTableSortOrder);
}
