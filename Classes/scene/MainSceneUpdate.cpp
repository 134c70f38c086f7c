// The scene's per-frame update: the play-back clock, the live history's trim,
// the tool bar's live label, connection and battery, the demo's internal-hardware
// fallback, the band fallback, the relayout, the graticule scales and the
// access-point ageing, the read-outs and the scene's alerts. The table steps wait for
// the tables; each is a handful of comparisons once they exist.
#include <algorithm>
#include <cmath>

#include "accessory/AccessoryCommunicationDelegate.h"
#include "core/AppState.h"
#include "display/GridLayer.h"
#include "display/TimeSpanTable.h"
#include "scene/BusyJob.h"
#include "scene/MainScene.h"
#include "scene/MenuBar.h"
#include "scene/MenuController.h"

void MainScene::advancePlaybackClock(AppState& state, int64_t nowMs, float dt) {
    int64_t step = 0;
    if (state.replayActive) {
        step = static_cast<int64_t>(dt * 1000.0f);
    } else {
        // Live: the end follows the clock and the window keeps at most a day.
        step = nowMs - state.historyEndMs;
        state.historyEndMs = nowMs;
        if (state.historyStartMs + kLongestLiveWindowMs < nowMs) {
            state.historyStartMs = nowMs - kLongestLiveWindowMs;
        }
    }
    const int64_t start = state.historyStartMs;
    const int64_t end = state.historyEndMs;
    auto clamp = [start, end](int64_t t) { return std::max(start, std::min(t, end)); };

    const int64_t from = state.timeMarkersPinned[0] ? start : clamp(state.markerFromMs);
    state.markerFromMs = from;
    int64_t to = state.timeMarkersPinned[1] ? end : clamp(state.markerToMs);
    state.markerToMs = std::max(to, from);

    int64_t play = state.playPositionMs;
    if (!state.playbackPaused) {
        play = state.timeMarkersPinned[2] ? end : play + step;
    }
    state.playPositionMs = clamp(play);
}

int MainScene::timeTickDivisions(int64_t spanSeconds) {
    return TimeSpanTable::divisionsForSpan(spanSeconds);
}

int MainScene::batteryLevel(bool connected, float volts) {
    if (!connected || std::isnan(volts)) {
        return 0;
    }
    if (volts > kBatteryFullVolts) {
        return 4;
    }
    if (volts > kBatteryHighVolts) {
        return 3;
    }
    return volts > kBatteryGoodVolts ? 2 : 1;
}

bool MainScene::fallBackToSupportedBand(AppState& state) {
    const HardwareInfo& info = state.hardwareInfo;
    auto regionSupported = [&info](uint8_t region) {
        if (region <= 5) {
            return info.supports900MHz != 0;
        }
        if (region == 6) {
            return info.supports315MHz != 0;
        }
        if (region == 7) {
            return info.supports433MHz != 0;
        }
        return true;
    };
    const int32_t band = state.spectrumSettings.band;
    const uint8_t region = state.spectrumSettings.subGHzRegion;
    bool unsupported = false;
    if (band == 0) {
        unsupported = !info.supports2p4GHz;
    } else if (band == 1) {
        unsupported = !info.supports5GHz;
    } else if (band == 2) {
        unsupported = !info.supportsSubGHz || !regionSupported(region);
    }
    if (!unsupported) {
        return false;
    }
    if (info.supports2p4GHz) {
        state.spectrumSettings.band = 0;
    } else if (info.supports5GHz) {
        state.spectrumSettings.band = 1;
    } else if (info.supportsSubGHz) {
        state.spectrumSettings.band = 2;
        if (!regionSupported(region)) {
            if (info.supports900MHz) {
                state.spectrumSettings.subGHzRegion = 0;
            } else if (info.supports433MHz) {
                state.spectrumSettings.subGHzRegion = 7;
            } else if (info.supports315MHz) {
                state.spectrumSettings.subGHzRegion = 6;
            }
        }
    }
    state.displayRangeLow = state.bandAmplitudeMin();
    state.displayRangeHigh =
        state.spectrumSettings.autoScale ? state.autoScaleTop() : state.bandAmplitudeMax();
    return true;
}

void MainScene::ageAccessPoints(AppState& state, int64_t playPositionMs) {
    const int64_t threshold = playPositionMs > kAccessPointAgeMs ? playPositionMs - kAccessPointAgeMs : 0;
    SpinLockGuard lock(state.accessPointListLock);
    auto& list = state.accessPoints;
    list.erase(std::remove_if(list.begin(), list.end(),
                              [threshold](const std::unique_ptr<AccessPoint>& point) {
                                  return !point || point->lastSeen < threshold;
                              }),
               list.end());
}

void MainScene::update(float dt) {
    AppState* state = AppState::getInstance();
    const int64_t now = AppState::currentTimeMs();

    advancePlaybackClock(*state, now, dt);

    // Once a minute the live history loses what lies a minute before the history
    // start; a closed database is tried again next frame. Not while a file job runs: a save
    // holds the history's lock for its whole export, and the frame would wait for it.
    HistoryDatabaseManager* live = state->liveHistory.get();
    if (!state->replayActive && now >= lastTrimMs_ + kTrimPeriodMs && live != nullptr && live->isOpen() &&
        !BusyJob::isRunning()) {
        live->deleteRange(0, state->historyStartMs - kTrimMarginMs);
        lastTrimMs_ = now;
    }
    // A newly stored sweep is loaded as soon as the play position reaches it, not at the worker's
    // next period.
    const int64_t stored = live != nullptr ? live->newestSweepMs() : -1;
    if (stored >= 0 && stored != wokenForSweepMs_ && stored <= state->playPositionMs) {
        wokenForSweepMs_ = stored;
        const uint64_t request = HistoryWake::shared().notify();
        // The pass that loads one new sweep takes well under a millisecond: waiting for it lets the
        // views of this frame, updated after the scene, draw the sweep a frame sooner. A longer pass
        // (a reload under way, a busy machine) is not waited for beyond the ceiling.
        HistoryWake::shared().waitForPass(request, std::chrono::microseconds(kSweepPassWaitUs));
    }

    // The live label shows while the view keeps up with the newest data.
    MenuBar* toolBar = MenuController::getInstance()->getMenuBar();
    if (toolBar != nullptr) {
        if (state->replayActive || state->playPositionMs + kLiveLabelToleranceMs < state->historyEndMs) {
            toolBar->hideLiveLabel();
        } else {
            toolBar->showLiveLabel();
        }
    }

    cocos2d::Scene::update(dt);

    if (toolBar != nullptr) {
        toolBar->setConnected(state->accessoryConnected);
        toolBar->setBatteryLevel(batteryLevel(state->accessoryConnected, state->batteryVoltage));
        if (state->menuBarNeedsUpdate) {
            // The device that connected (or the demo, once an accessory left) switched the mode
            // under the menus: a menu of the mode that went away does not stay open over the other.
            MenuController::getInstance()->hideAllMenus(true);
            toolBar->updateMenuBar();
            state->menuBarNeedsUpdate = false;
        }
    }

    // A demo that stands for an internal accessory plays the scanning model.
    if (!state->accessoryConnected && state->demoSettings.internalHardware) {
        state->spectrumSettings.ssidScanOn = 1;
        if (state->demoSettings.model != demoHardwareByte(DemoHardware::TavikJ4xV2)) {
            state->demoSettings.model = demoHardwareByte(DemoHardware::TavikJ4xV2);
            state->demoSettings.signal = static_cast<uint8_t>(DemoSignal::Wifi);
            if (AccessoryCommunicationDelegate* session = deviceSession()) {
                session->setState(SessionState::SendDiscover);
            }
        }
    }

    updateWatermarks();

    const bool spectrumMode = state->commonSettings.spectrumMode != 0;
    if (spectrumMode && fallBackToSupportedBand(*state)) {
        if (AccessoryCommunicationDelegate* session = deviceSession()) {
            if (state->spectrumSettings.displayMode == 1) {
                session->restartAcquisition(acquisition::kApplySettingsAndResetKeepingAccessPoints);
            } else {
                session->restartAcquisitionWithScan(acquisition::kApplySettingsAndResetKeepingAccessPoints);
            }
        }
    }

    const uint8_t mode = state->commonSettings.spectrumMode;
    const uint8_t displayMode = static_cast<uint8_t>(state->spectrumSettings.displayMode);
    const int32_t band = state->spectrumSettings.band;
    const uint8_t region = state->spectrumSettings.subGHzRegion;
    const uint8_t scanning = state->spectrumSettings.ssidScanOn;
    if (needsLayout_ || mode != laidOutSpectrumMode_ || displayMode != laidOutDisplayMode_ ||
        band != laidOutBand_ || region != laidOutSubGHzRegion_ || scanning != laidOutSsidScanOn_) {
        layoutLayers();
        needsLayout_ = false;
        laidOutSpectrumMode_ = mode;
        laidOutDisplayMode_ = displayMode;
        laidOutBand_ = band;
        laidOutSubGHzRegion_ = region;
        laidOutSsidScanOn_ = scanning;
    }

    pushGraticuleSettings();

    updateReadouts();
    layoutReadouts(toolBar != nullptr ? 1.0f - toolBar->visiblePercent() / 100.0f : 1.0f);

    updateConnectionPopover();

    // Ageing runs only while a table shows the list.
    accessPointAgeingTimer_ += dt;
    if ((isSSIDTableShown() || isUtilizationTableShown()) &&
        accessPointAgeingTimer_ >= kAccessPointAgeingPeriodSeconds && !state->utilizationEditMode) {
        accessPointAgeingTimer_ = 0.0f;
        ageAccessPoints(*state, state->playPositionMs);
        state->ssidTableNeedsSort = true;
        state->utilizationTableNeedsSort = true;
    }
    if (state->ssidTableNeedsSort || state->utilizationTableNeedsSort) {
        refreshSSIDTable(true);
        refreshUtilizationTable(true);
        state->ssidTableNeedsSort = false;
        state->utilizationTableNeedsSort = false;
    }

    updateBatteryAlerts();
    updateDisconnectAlert();
    updateFolderAlerts();
    updateAccessoryProblemAlert();

    if (!spectrumMode) {
        state->ssidScanInProgress = false;
    }
    if (state->clearRequested) {
        state->clearRequested = false;
        state->selectedAccessPoint.ssidLength = 0;
        state->selectedAccessPoint.bssid.fill(0);
    }
    updateSiteEvaluationConfirmation();
}

void MainScene::pushGraticuleSettings() {
    AppState* state = AppState::getInstance();
    const int32_t mask = state->graticuleMask;
    for (GridLayer* grid : {plots_.grid.get(), plots_.waterfallGrid.get()}) {
        if (grid == nullptr) {
            continue;
        }
        // The crosshair bit is not shown on these plots.
        grid->setShowCrosshair(false);
        grid->setShowMajorTicks((mask & 2) != 0);
        grid->setShowMinorTicks((mask & 4) != 0);
        grid->setShowMajorGrid((mask & 8) != 0);
        grid->setShowMinorGrid((mask & 16) != 0);
    }
    if (!state->commonSettings.spectrumMode) {
        return;
    }
    const double offset = state->attenuationOffset();
    const double low = static_cast<double>(state->displayRangeLow) + offset;
    const double high = static_cast<double>(state->displayRangeHigh) + offset;
    const int divisions = timeTickDivisions(state->viewSpanMs / 1000);
    for (GridLayer* grid : {plots_.grid.get(), plots_.waterfallGrid.get()}) {
        if (grid == nullptr) {
            continue;
        }
        const double g = grid->getContentSize().height;
        // Lines on the multiples of 10 dB; 2 points of margin at each edge.
        const double first = 10.0 * std::floor(low / 10.0);
        const double perDb = (g - 4.0) / (high - low);
        grid->setHorizontalLineScale(static_cast<float>((first - low) * perDb + 2.0),
                                     static_cast<float>(10.0 * perDb));
        const float tickSpacing = static_cast<float>((g - 4.0) / divisions);
        const bool ownTicks = grid == plots_.waterfallGrid || state->spectrumSettings.displayMode == 1;
        grid->setLeftTicksUseOwnScale(ownTicks);
        if (ownTicks) {
            grid->setLeftTickScale(2.0f, tickSpacing);
        }
    }
}
