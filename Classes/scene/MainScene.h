#pragma once

#include <array>
#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "2d/Scene.h"
#include "base/RefPtr.h"
#include "core/FolderFault.h"
#include "display/SceneServices.h"
#include "scene/AlertViewLayer.h"
#include "scene/HistoryLoader.h"
#include "scene/HistoryWake.h"
#include "scene/PlotLayout.h"
#include "scene/SceneHost.h"
#include "scene/SiteEvaluationData.h"

namespace cocos2d {
class Label;
class Layer;
class LayerColor;
namespace ui {
class ImageView;
}
}  // namespace cocos2d

class AppState;
class ChannelGuideLayer;
class ConnectionPopoverLayer;
class CursorsLayer;
class GridLayer;
class OverlayLayer;
class PowerLayer;
class PowerUIAndTouchLayer;
class RssiLayer;
class ScalingPopoverLayer;
class SpectrumMeasureLayer;
class WaterfallLayer;
class WaterfallThresholdAndTouchLayer;

// The program's only scene: owns the plot layers and lays them out for the
// current mode, display mode and band, runs the per-frame update (play-back
// clock, history trim, band fallback, relayout, graticule scales, access-point
// ageing), rebuilds everything after a window resize, carries the tool bar and
// the history loader, and saves the working configuration when it leaves the
// stage.
//
// Every layer member may be null (its creation failed, or the layout has none)
// and every use checks.
//
// Threads: created, entered, updated, visited and left on the main thread.
// historyNeedsReload and reloadHistory are the worker thread's;
// requestHistoryReload may be called from any thread.
class MainScene : public cocos2d::Scene, public SceneServices, public AlertViewDelegate {
  public:
    // Seconds between checks for the accessory's disconnect when leaving, and how many.
    static constexpr unsigned kDisconnectWaitSeconds = 1;
    static constexpr unsigned kDisconnectWaitSteps = 15;
    // The live history keeps a day; the trim runs once a minute and keeps a minute more.
    static constexpr int64_t kLongestLiveWindowMs = 86400000;
    static constexpr int64_t kTrimPeriodMs = 60000;
    static constexpr int64_t kTrimMarginMs = 60000;
    // Access points unseen this long before the play position leave the list, checked every 10 s.
    static constexpr int64_t kAccessPointAgeMs = 180000;
    static constexpr float kAccessPointAgeingPeriodSeconds = 10.0f;
    static constexpr int kLabelZOrder = 60;
    static constexpr int kTableZOrder = 60;
    static constexpr int kWatermarkZOrder = 65;
    static constexpr uint8_t kWatermarkOpacity = 65;
    static constexpr int kConnectionPopoverZOrder = 99;
    static constexpr float kConnectionPopoverFadeSeconds = 0.5f;
    static constexpr int kSiteEvaluationPreviewZOrder = 98;
    static constexpr int kScalingPopoverZOrder = 100;
    // The tool bar's live label hides once the view lags the newest data by more.
    static constexpr int64_t kLiveLabelToleranceMs = 3000;
    // The longest a frame waits for the worker's pass that loads a newly stored sweep.
    static constexpr int64_t kSweepPassWaitUs = 3000;

    // Constructed, initialised and autoreleased. The host must outlive the scene.
    static MainScene* create(SceneHost& host);
    // The engine scene's own initialisation, serving `host`; the interface is built on entering.
    bool init(SceneHost& host);
    using cocos2d::Scene::init;  // the engine's own, which this one calls; not hidden by it

    // The director's running scene as a MainScene, or null; any thread.
    static MainScene* getRunningMainScene();

    void onEnter() override;
    // At process exit: saves configuration 0 under the three AppState locks; with
    // an accessory connected pauses the link and waits (at most 15 s) for the
    // disconnect; then stops the worker and the session threads, so that neither
    // runs a pass over the scene once the engine lets it go.
    void onExit() override;
    // Notices a window resize (the design size follows the window) and rebuilds
    // the size-dependent parts before drawing.
    void visit(cocos2d::Renderer* renderer, const cocos2d::Mat4& parentTransform,
               uint32_t parentFlags) override;
    void update(float dt) override;

    bool historyNeedsReload() const { return historyLoader_.needsReload(); }
    void reloadHistory() { historyLoader_.load(); }
    void requestHistoryReload() override {
        historyLoader_.setNeedsReload();
        HistoryWake::shared().notify();
    }
    AccessoryCommunicationDelegate* deviceSession() override;
    void setLinkPaused(bool paused) override;
    HistoryLoader& historyLoader() { return historyLoader_; }

    // Throws the plot layers away and builds those of the current settings.
    void layoutLayers();

    // The access-point table and the channel-utilisation table (WifiViewFactory views, at
    // most one shown, at z-order kTableZOrder). Showing one closes the other; a kind
    // without a creator shows nothing, and hiding then only keeps the shared flags in step.
    // The refreshes take accessPointListLock.
    bool isSSIDTableShown() const override { return ssidTable_ != nullptr; }
    bool isUtilizationTableShown() const override { return utilizationTable_ != nullptr; }
    void showSSIDTable() override;
    void showUtilizationTable() override;
    void hideSSIDTable() override;
    void hideUtilizationTable() override;
    void refreshSSIDTable(bool resort) override;
    void refreshUtilizationTable(bool resort) override;
    cocos2d::Node* getSSIDTable() const { return ssidTable_.get(); }
    cocos2d::Node* getUtilizationTable() const { return utilizationTable_.get(); }

    // Anything at the dim layer's z-order or above (menus, report preview, connection
    // popover, alerts) other than the scaling popover.
    bool isKeyboardClaimed() const override;

    // The site-evaluation report: hides the menus, captures the screen into the
    // temporary image a second later, gathers the selected access point's figures, and
    // another second later names the report, opens its preview and shows the menus
    // again. Returns at once; a second start runs a second sequence.
    void performSiteEvaluationSequence() override;
    // Nothing unless `preview` is the open preview; else forgets it and deletes the
    // temporary image (the preview takes itself off the scene).
    void closeSiteEvaluationPreview(cocos2d::Node* preview) override;
    // The answer to one of the scene's alerts (battery low or missing, battery back,
    // site evaluation ready); an alert the scene did not raise is ignored.
    void alertViewDidDismissWithButtonIndex(AlertViewLayer* alert, int buttonIndex) override;
    AlertViewLayer* getBatteryLowAlert() const { return batteryLowAlert_; }
    AlertViewLayer* getBatteryDetectedAlert() const { return batteryDetectedAlert_; }
    AlertViewLayer* getSiteEvaluationConfirmAlert() const { return siteEvaluationConfirmAlert_; }

    void captureScreenForReport();
    void buildSiteEvaluationReport();
    // Replaces an open preview by a new one holding a copy of the report data; none
    // when no preview can be made.
    void showSiteEvaluationPreview();
    void removeTemporaryScreenshot();
    cocos2d::Layer* getSiteEvaluationPreview() const { return siteEvaluationPreview_.get(); }
    const SiteEvaluationData& getSiteEvaluationData() const { return siteEvaluationData_; }

    // Puts the connection popover on the scene and fades it in (0.5 s, or at once), or
    // fades it out and takes it off; each only from the state where it applies (hidden,
    // or shown and not fading).
    void showConnectionPopover(bool animated);
    void hideConnectionPopover(bool animated);
    ConnectionPopoverLayer* getConnectionPopover() const { return connectionPopover_.get(); }
    bool isConnectionPopoverShown() const { return connectionPopoverShown_; }
    bool isConnectionPopoverAnimating() const { return connectionPopoverAnimating_; }
    cocos2d::ui::ImageView* getDemoWatermark() const { return demoWatermark_.get(); }
    cocos2d::ui::ImageView* getReplayWatermark() const { return replayWatermark_.get(); }

    // ---- Pure parts of the update (tests) -------------------------------------

    // The report's figures of the selected access point (account, BSSID, SSID, levels,
    // grade, channel, centre frequency, co- and adjacent-channel counts, data rate);
    // takes accessPointListLock.
    static void gatherSiteEvaluationData(AppState& state, SiteEvaluationData& data);
    // The report's date text, its safe and unused file name in `folder` (ending in "/")
    // and its path; takes accessPointListLock.
    static void nameSiteEvaluationReport(AppState& state, SiteEvaluationData& data, const std::tm& local,
                                         const std::string& folder);

    // The update's first step: advances the history range, the trim guides and the
    // play position. dt in seconds, nowMs the wall clock.
    static void advancePlaybackClock(AppState& state, int64_t nowMs, float dt);
    // Divisions of the time axis for a visible span in seconds.
    static int timeTickDivisions(int64_t spanSeconds);
    // The accessory's battery, in volts. Below kBatteryLowVolts a scan warns; from
    // kBatteryGoodVolts on the warning goes, and above it a stopped scan may come back.
    // The tool bar's level rises above kBatteryGoodVolts, kBatteryHighVolts and
    // kBatteryFullVolts.
    static constexpr float kBatteryLowVolts = 4.0f;
    static constexpr float kBatteryGoodVolts = 4.58f;
    static constexpr float kBatteryHighVolts = 4.69f;
    static constexpr float kBatteryFullVolts = 5.035f;
    // The tool bar's battery level: 0 without an accessory or a known voltage, else
    // 1 to 4 by the accessory's battery voltage.
    static int batteryLevel(bool connected, float volts);
    // Falls back to a band (and sub-GHz region) the accessory supports. True when
    // the current band was unsupported, whether or not another one was found.
    static bool fallBackToSupportedBand(AppState& state);
    // Removes access points last seen before playPositionMs - kAccessPointAgeMs (or
    // before 0 while the play position is not past that age). The list owns its
    // records, so the removal frees them; nothing else holds one.
    static void ageAccessPoints(AppState& state, int64_t playPositionMs);

    // What the scene holds now.
    GridLayer* getGridLayer() const { return plots_.grid.get(); }
    GridLayer* getWaterfallGridLayer() const { return plots_.waterfallGrid.get(); }
    RssiLayer* getRssiLayer(int band) const;
    // The access points over the spectrum plot of band 0 or 1 (a WifiViewFactory view);
    // null when not laid out.
    cocos2d::Node* getSSIDLayer(int band) const;
    // By SpectrumSettings::band (0 2.4 GHz, 1 5 GHz, 2 sub-GHz); null when not laid out.
    WaterfallLayer* getWaterfallLayer(int band) const;
    WaterfallThresholdAndTouchLayer* getWaterfallTouchLayer(int band) const;
    OverlayLayer* getOverlayLayer() const { return plots_.overlay.get(); }
    OverlayLayer* getWaterfallOverlayLayer() const { return plots_.waterfallOverlay.get(); }
    SpectrumMeasureLayer* getSpectrumMeasureLayer() const { return plots_.spectrumMeasure.get(); }
    ChannelGuideLayer* getChannelGuideLayer() const { return plots_.channelGuide.get(); }
    PowerLayer* getPowerLayer() const { return plots_.power.get(); }
    PowerUIAndTouchLayer* getPowerTouchLayer() const { return plots_.powerTouch.get(); }
    CursorsLayer* getCursorsLayer() const { return plots_.cursors.get(); }
    CursorsLayer* getWaterfallCursorsLayer() const { return plots_.waterfallCursors.get(); }
    bool getNeedsLayout() const { return needsLayout_; }
    // The one popover of scaling gestures, made on the first entry; null when it could
    // not be made. The plot layers that scale are handed it.
    ScalingPopoverLayer* getScalingPopoverLayer() const { return scalingPopoverLayer_.get(); }
    ScalingPopoverLayer* scalingPopover() override { return scalingPopoverLayer_.get(); }

  protected:
    friend class cocos2d::CreateAccess;
    MainScene();
    ~MainScene() override;

  private:
    void tearDownPlotLayers();
    void createReadoutLabels();
    void createScalingPopover();
    // The demo and replay watermarks over the plots, centred above the tool bar.
    void createWatermarks();
    // Each frame: which watermark shows.
    void updateWatermarks();
    // Makes one layer of the layout, places it and adds it to the scene.
    void addPlotLayer(const PlotLayout::Placement& placement, const PlotLayout::Input& input);
    RssiLayer* createRssiLayer(int32_t band);
    void pushGraticuleSettings();
    void handleResize();
    // Re-sorts the list by a table's order and refreshes it; nothing for no table.
    static void refreshTable(cocos2d::Node* table, bool resort, uint8_t criterion, uint8_t order);
    // Texts and colours of the showing read-outs, then their places and opacity
    // (hiddenFraction 0 with the tool bar shown, 1 when it has slid away).
    void updateReadouts();
    void layoutReadouts(float hiddenFraction);
    // Raises the localised alert with the scene as its delegate; null when it could not
    // be made. cancel null: no cancel button.
    AlertViewLayer* raiseAlert(const char* title, const char* message, const char* cancel,
                               const std::vector<const char*>& buttons);
    // The per-frame battery alerts and the pending site evaluation's confirmation.
    void updateBatteryAlerts();
    // The alert that the accessory went away, when the settings ask for it (alertsMask bit 2);
    // it goes by itself when an accessory connects again.
    void updateDisconnectAlert();
    // One alert, with the reason, when the live history's recording stops for its folder or the
    // data log was given up, and one when the recording goes on again.
    void updateFolderAlerts();
    // One alert, with the reason and the remedy, for each new problem of a plugged-in accessory
    // that cannot be used; it goes by itself once the problem is over.
    void updateAccessoryProblemAlert();
    // The connection popover: the device connecting, or the problem of one that cannot be used.
    void updateConnectionPopover();
    void updateSiteEvaluationConfirmation();

    SceneHost* host_ = nullptr;  // set by init, outlives the scene
    float accessPointAgeingTimer_ = 0.0f;
    int64_t lastTrimMs_ = 0;
    int64_t wokenForSweepMs_ = -1;  // the stored sweep the worker was last woken for
    HistoryLoader historyLoader_;

    // The plot layers of the current layout by role, each a child of the scene while held; the
    // layout takes them all off and starts from an empty set.
    struct PlotLayers {
        cocos2d::RefPtr<cocos2d::LayerColor> background;
        cocos2d::RefPtr<GridLayer> grid;
        cocos2d::RefPtr<GridLayer> waterfallGrid;
        cocos2d::RefPtr<OverlayLayer> overlay;
        cocos2d::RefPtr<OverlayLayer> waterfallOverlay;
        cocos2d::RefPtr<cocos2d::Node> ssid2p4GHz;
        cocos2d::RefPtr<cocos2d::Node> ssid5GHz;
        cocos2d::RefPtr<RssiLayer> rssiSubGHz;
        cocos2d::RefPtr<RssiLayer> rssi2p4GHz;
        cocos2d::RefPtr<RssiLayer> rssi5GHz;
        cocos2d::RefPtr<WaterfallLayer> waterfallSubGHz;
        cocos2d::RefPtr<WaterfallLayer> waterfall2p4GHz;
        cocos2d::RefPtr<WaterfallLayer> waterfall5GHz;
        cocos2d::RefPtr<WaterfallThresholdAndTouchLayer> waterfallTouchSubGHz;
        cocos2d::RefPtr<WaterfallThresholdAndTouchLayer> waterfallTouch2p4GHz;
        cocos2d::RefPtr<WaterfallThresholdAndTouchLayer> waterfallTouch5GHz;
        cocos2d::RefPtr<ChannelGuideLayer> channelGuide;
        cocos2d::RefPtr<SpectrumMeasureLayer> spectrumMeasure;
        cocos2d::RefPtr<PowerLayer> power;
        cocos2d::RefPtr<PowerUIAndTouchLayer> powerTouch;
        cocos2d::RefPtr<CursorsLayer> cursors;
        cocos2d::RefPtr<CursorsLayer> waterfallCursors;
    };
    PlotLayers plots_;
    // The same layers in the order they went on the scene.
    std::vector<cocos2d::RefPtr<cocos2d::Node>> plotLayerList_;

    cocos2d::RefPtr<ScalingPopoverLayer> scalingPopoverLayer_;   // a child
    cocos2d::RefPtr<ConnectionPopoverLayer> connectionPopover_;  // a child only while shown
    bool connectionPopoverShown_ = false;
    bool connectionPopoverAnimating_ = false;
    cocos2d::RefPtr<cocos2d::ui::ImageView> demoWatermark_;    // a child
    cocos2d::RefPtr<cocos2d::ui::ImageView> replayWatermark_;  // a child
    // The parts of each watermark's image that hold ink (image pixels, top row first), and
    // the image's size: each mark is drawn only there.
    struct WatermarkInk {
        std::vector<cocos2d::Rect> boxes;
        cocos2d::Size imageSize;
    };
    WatermarkInk demoInk_, replayInk_;
    SiteEvaluationData siteEvaluationData_;
    cocos2d::RefPtr<cocos2d::Layer> siteEvaluationPreview_;  // the open report preview
    cocos2d::RefPtr<cocos2d::Node> ssidTable_;               // a child while shown
    cocos2d::RefPtr<cocos2d::Node> utilizationTable_;        // a child while shown
    // The scene's alerts while they are on screen; not owned (an alert belongs to its
    // parent and leaves when dismissed, which clears the member).
    AlertViewLayer* batteryLowAlert_ = nullptr;
    // The live history's recording fault the user was last told of.
    FolderFault toldRecordingFault_ = FolderFault::None;
    // The accessory problem the user was last told of (AccessoryStatus::sequence).
    uint64_t toldAccessoryProblem_ = 0;
    AlertViewLayer* batteryDetectedAlert_ = nullptr;
    AlertViewLayer* disconnectAlert_ = nullptr;
    AlertViewLayer* accessoryProblemAlert_ = nullptr;
    bool wasConnected_ = false;
    AlertViewLayer* siteEvaluationConfirmAlert_ = nullptr;

    bool needsLayout_ = true;
    uint8_t laidOutSpectrumMode_ = 0;
    uint8_t laidOutDisplayMode_ = 0;
    int32_t laidOutBand_ = 0;
    uint8_t laidOutSubGHzRegion_ = 0;
    uint8_t laidOutSsidScanOn_ = 0;

    // Read-out labels (children for the scene's life), in the order they are built:
    // amplitude scale, horizontal scale, the two cursor pairs' position and delta, the
    // three trace slots' level and delta, the trigger state.
    std::array<cocos2d::RefPtr<cocos2d::Label>, 13> readoutLabels_{};

  public:
    cocos2d::Label* getReadoutLabel(std::size_t index) const {
        return index < readoutLabels_.size() ? readoutLabels_[index].get() : nullptr;
    }
};
