/*
 * Builds the settings panel and carries out its larger operations: screenshots, data-log requests,
 * and saving, loading or resetting whole configurations. The small static functions compute
 * titles, masks, slider positions and next states from their arguments alone, and the row
 * callbacks declared in init connect them to AppState. Loading and resetting share one routine
 * that replaces the settings under all locks, releases them, and only then talks to the scene and
 * the device session. Data logging is driven by requests: the buttons only move dataLogState, and
 * visit compares it each frame with what the panel shows.
 */
#include "menus/SettingsMenu.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <sstream>

#include "2d/CallFunc.h"
#include "2d/DelayTime.h"
#include "2d/Scene.h"
#include "2d/Sequence.h"
#include "accessory/AccessoryCommunicationDelegate.h"
#include "accessory/SessionState.h"
#include "base/Director.h"
#include "base/RefPtr.h"
#include "base/Utils.h"
#include "core/AppState.h"
#include "core/Formatting.h"
#include "core/Localization.h"
#include "core/PlaybackClock.h"
#include "display/SceneServices.h"
#include "menus/DataLogPickerViewMenu.h"
#include "platform/UserDefault.h"
#include "scene/AppDelegate.h"
#include "scene/MenuController.h"
#include "ui/Button.h"
#include "ui/Layout.h"
#include "ui/Text.h"

namespace {

using cocos2d::ui::Button;
using cocos2d::ui::Widget;

// Waited twice: after the menus are hidden, so that frames without them are drawn before the
// capture, and after the capture, so that they do not come back into the picture.
constexpr float kScreenshotDelaySeconds = 0.25f;

SceneServices* runningServices() {
    return dynamic_cast<SceneServices*>(cocos2d::Director::getInstance()->getRunningScene());
}

// Takes the counter to raise, unlike menu_support::countAction: a press may raise the general
// action counter and one of its own.
void countAction(std::size_t counter) {
    AppState::getInstance()->usageCounters.add(counter);
}

// lstat does not follow links, so a symbolic link whose target is gone still counts as a taken
// name.
bool fileExists(const std::string& path) {
    struct stat info {};
    return lstat(path.c_str(), &info) == 0;
}

// The last screenshot path handed to the engine: its file may not be written yet.
std::string& lastScreenshotPath() {
    static std::string path;
    return path;
}

}  // namespace

// Order of the entries the arrows step through. 31 is the sum of the five single bits 1, 2, 4, 8
// and 16, so the first entry stands for all of them together.
const SettingsMenu::SelectorEntry SettingsMenu::kGraticuleTable[kGraticuleEntries] = {
    {31, "SETTINGS_GRATICULE_ALL"},       {1, "SETTINGS_GRATICULE_CROSSHAIRS"},
    {2, "SETTINGS_GRATICULE_MAJOR_TICS"}, {4, "SETTINGS_GRATICULE_MINOR_TICS"},
    {8, "SETTINGS_GRATICULE_MAJOR_GRID"}, {16, "SETTINGS_GRATICULE_MINOR_GRID"},
};
const SettingsMenu::SelectorEntry SettingsMenu::kAlertsTable[kAlertsEntries] = {
    {3, "SETTINGS_ALERTS_ALL"},
    {1, "SETTINGS_ALERTS_ON_STARTUP"},
    {2, "SETTINGS_ALERTS_ON_DISCONNECT"},
};

// ---- Pure parts ------------------------------------------------------------

const char* SettingsMenu::graticuleTitleKey(int32_t mask) {
    for (const SelectorEntry& e : kGraticuleTable) {
        if (e.mask == mask) {
            return e.key;
        }
    }
    return "SETTINGS_GRATICULE_NONE";
}

const char* SettingsMenu::alertsTitleKey(int32_t mask) {
    for (const SelectorEntry& e : kAlertsTable) {
        if (e.mask == mask) {
            return e.key;
        }
    }
    return "SETTINGS_ALERTS_NONE";
}

// The entry for everything switches between full and empty, and a partial mask becomes full first:
// with `all` 31, a stored 5 turns into 31 and a second press gives 0. A single entry flips only
// its own bit: 5 with m = 4 gives 1.
int32_t SettingsMenu::toggledMask(int32_t stored, int32_t m, int32_t all) {
    if (m == all) {
        return stored == all ? 0 : all;
    }
    return (stored & m) != 0 ? (stored & ~m) : (stored | m);
}

// The entry for everything is lit only when the mask is complete, whereas a single entry is lit
// whenever its bit is set, also as part of everything.
bool SettingsMenu::entrySelected(int32_t stored, int32_t m, int32_t all) {
    return m == all ? stored == all : (stored & m) != 0;
}

// Inverse of timeForSliderPercent, rounding down: 5 s gives about 24.6 and so position 24, whose
// own time is 4.876 s. Results are held within 0 to 100.
int SettingsMenu::sliderPositionForTime(float seconds) {
    // A time of the grid comes back to its own position: 1.891 s is 8.9999998 by the
    // formula, and without the allowance every opening would step the time down one position.
    const double p = (static_cast<double>(seconds) - 0.1) * 5.0251255 + 1e-4;
    // Written as a negated comparison because every comparison with NaN is false; `p < 0.0` would
    // let NaN through to the integer cast, which is undefined for it.
    if (!(p >= 0.0)) {  // also NaN
        return 0;
    }
    return static_cast<int>(std::min(100.0, std::floor(p)));
}

// Positions 0 to 100 span 0.1 s to 20 s in steps of 0.199 s: position 9 is 1.891 s. The clamp
// catches positions outside the range and rounding at its ends.
float SettingsMenu::timeForSliderPercent(int percent) {
    float t = static_cast<float>(percent) * 0.199f + 0.1f;
    return std::min(20.0f, std::max(0.1f, t));
}

// The default stream format gives up to six significant digits and drops trailing zeros: "1.891s",
// but "20s" for the top position.
std::string SettingsMenu::persistenceText(float seconds) {
    std::ostringstream out;
    out << seconds << "s";
    return out.str();
}

// Pressing start again while a log is requested or running changes nothing. From a pending stop it
// goes back to a start request, replacing the stop.
DataLogState SettingsMenu::afterStart(DataLogState state) {
    return (state == DataLogState::StartRequested || state == DataLogState::Logging)
               ? state
               : DataLogState::StartRequested;
}

// The mirror of afterStart: with no log running, or a stop already requested, the state stays, so
// a repeated press makes no second request.
DataLogState SettingsMenu::afterStop(DataLogState state) {
    return (state == DataLogState::Idle || state == DataLogState::StopRequested)
               ? state
               : DataLogState::StopRequested;
}

// Without an accessory during a replay both buttons are off. Otherwise exactly one is on, and a
// mere start request already counts as logging, so the buttons swap at the press and do not wait
// for the log to begin.
SettingsMenu::DataLogButtons SettingsMenu::dataLogButtons(bool accessoryConnected, bool replayActive,
                                                          DataLogState state) {
    if (!accessoryConnected && replayActive) {
        return {false, false};
    }
    const bool logging = state == DataLogState::StartRequested || state == DataLogState::Logging;
    return {!logging, logging};
}

// std::tm counts years from 1900 and months from 0, hence the two additions. With a four-digit
// year the stamp takes 15 characters; should it ever not fit, it is left out whole instead of
// being cut.
std::string SettingsMenu::screenshotFileName(const std::tm& t, int sequence) {
    char stamp[30];
    const int n = std::snprintf(stamp, sizeof stamp, "%d%.2d%.2d_%.2d%.2d%.2d", t.tm_year + 1900,
                                t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
    if (n < 0 || static_cast<std::size_t>(n) >= sizeof stamp) {
        stamp[0] = '\0';
    }
    // The first name of a second has no number; the next ones end in "_2", "_3" and so on.
    std::string name = std::string(AppState::kProductWord) + "_" + stamp;
    if (sequence > 1) {
        name += "_" + std::to_string(sequence);
    }
    return name + ".png";
}

// `folder` is joined as it is, so it must end with a separator. Names have a resolution of one
// second: for a second shot within it, sequence 1 is refused because it equals lastPath, even if
// that file is not on disk yet, and the result ends in "_2".
std::string SettingsMenu::nextScreenshotPath(const std::string& folder, const std::tm& localTime,
                                             const std::string& lastPath) {
    for (int sequence = 1;; ++sequence) {
        const std::string path = folder + screenshotFileName(localTime, sequence);
        if (path != lastPath && !fileExists(path)) {
            return path;
        }
    }
}

// ---- Operations ------------------------------------------------------------

void SettingsMenu::takeScreenshot() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // The chosen path is remembered before the capture is requested, because the engine takes the
    // picture only after drawing a frame and the file appears later still.
    const std::string path = nextScreenshotPath(getAppDirectory(), local, lastScreenshotPath());
    lastScreenshotPath() = path;
    cocos2d::utils::captureScreen(nullptr, path);
}

namespace {

// Steps 1 to 10 of a load or reset; `load` replaces the settings under the locks.
template <typename Replace>
void reapplyConfiguration(SceneServices* services, Replace load) {
    AppState& state = *AppState::getInstance();
    // Kept from before the load, to tell further down whether the new settings ask for a different
    // demo signal.
    const uint8_t demoModel = state.demoSettings.model;
    const uint8_t demoSignal = state.demoSettings.signal;
    bool waterfallOnly = false;
    {
        // The settings, the cleared measurements and the display range change under one hold of
        // the locks, so no thread that takes them can see new settings beside measurements made
        // with the old ones.
        AppState::AllLocksGuard locks(state);
        load(state);
        state.resetMeasurements(false);
        if (state.commonSettings.spectrumMode == 1) {
            // The range is derived from the settings just loaded, so it has to follow load(); with
            // auto scale on, only the top differs.
            state.displayRangeLow = state.bandAmplitudeMin();
            state.displayRangeHigh =
                state.spectrumSettings.autoScale ? state.autoScaleTop() : state.bandAmplitudeMax();
            waterfallOnly = state.spectrumSettings.displayMode == 1;
        }
    }
    // The scene's table operations take the access-point list lock themselves: they run only
    // once the locks are given back (held across them, the load waited on itself for good).
    if (waterfallOnly && services != nullptr && services->isSSIDTableShown()) {
        services->hideSSIDTable();
    }
    // In the other modes the work ends here: the run state, the playback clock, the history and
    // the session are left alone.
    if (state.commonSettings.spectrumMode != 1) {
        return;
    }
    state.runState = 0;
    state.playbackPaused = 0;
    const int64_t now = AppState::currentTimeMs();
    // Read before the flag is cleared on the next line, since the link is let go again below only
    // if a replay was being shown.
    const bool wasReplay = state.replayActive;
    state.replayActive = false;
    restartPlaybackClock(state, now);
    if (services == nullptr) {
        return;
    }
    services->requestHistoryReload();
    // The capture's open paused the link; leaving the replay lets the accessory back, as going
    // live does, or no accessory could connect again.
    if (wasReplay) {
        services->setLinkPaused(false);
    }
    AccessoryCommunicationDelegate* session = services->deviceSession();
    // Without a session the new settings still hold; there is just no acquisition to restart.
    if (session == nullptr) {
        return;
    }
    // A connected accessory, or an unchanged demo model and signal, means the present source stays
    // and only has to take over the settings. Otherwise the session goes back to SendDiscover. In
    // display mode 1 the restart is made without the scan.
    if (state.accessoryConnected ||
        (state.demoSettings.model == demoModel && state.demoSettings.signal == demoSignal)) {
        if (state.spectrumSettings.displayMode == 1) {
            session->restartAcquisition(acquisition::kApplySettingsAndReset);
        } else {
            session->restartAcquisitionWithScan(acquisition::kApplySettingsAndReset);
        }
    } else {
        session->setState(SessionState::SendDiscover);
    }
}

}  // namespace

// Null `services` means those of the running scene; passing another makes the routine work without
// one.
void SettingsMenu::resetConfiguration(SceneServices* services) {
    reapplyConfiguration(services != nullptr ? services : runningServices(),
                         [](AppState& state) { state.resetSettingsToDefaults(); });
}

// Only slots 1 to 3 exist; any other number returns before a lock is taken or a setting changed.
void SettingsMenu::loadConfiguration(int slot, SceneServices* services) {
    if (slot < 1 || slot > 3) {
        return;
    }
    reapplyConfiguration(services != nullptr ? services : runningServices(),
                         [slot](AppState& state) { state.loadConfiguration(static_cast<unsigned>(slot)); });
}

void SettingsMenu::saveConfiguration(int slot) {
    if (slot < 1 || slot > 3) {
        return;
    }
    AppState& state = *AppState::getInstance();
    {
        // The locks end with this block, so the alert below is raised without holding them.
        AppState::AllLocksGuard locks(state);
        state.saveConfiguration(static_cast<unsigned>(slot));
        state.resetMeasurements(false);
    }
    // Saved in memory only, or not made durable, the configuration goes with the session: the user
    // is told again.
    cocos2d::UserDefault* store = cocos2d::UserDefault::getInstance();
    if (store->isMemoryOnly() || store->hasUnflushedWrites()) {
        showSettingsInMemoryAlert();
    }
}

// ---- The panel ---------------------------------------------------------------

SettingsMenu::SettingsMenu() = default;

SettingsMenu::~SettingsMenu() = default;

namespace {

// Two buttons that store 0 and 1 in a setting; the second shows selected for any value but 0.
template <typename Setting>
void addSwitch(MenuLayer::RowBuilder row, Setting& setting, const std::string& first,
               const std::string& second, const std::function<void()>& pressed) {
    // The setting is captured by reference and used long after this call, so it must outlive the
    // row; the settings passed here belong to the AppState singleton.
    row.choice(
        {first, second},
        [&setting, pressed](int index) {
            setting = static_cast<uint8_t>(index);
            pressed();
        },
        [&setting] { return setting != 0 ? 1 : 0; });
}

}  // namespace

namespace {

const PerSize<PanelWidth> kSettingsMenuWidths = {
    .byClass = {{.share = 0.6f}, {.share = 0.4f}, {.share = 0.4f}, {.points = 384.0f}},
    .other = {.points = 384.0f},
};

}  // namespace

bool SettingsMenu::init() {
    if (!MenuLayer::init()) {
        return false;
    }
    setPanelWidths(kSettingsMenuWidths);
    AppState& state = *AppState::getInstance();
    CommonSettings& common = state.commonSettings;
    // Read once: which rows exist is settled while the panel is built, whereas titles, looks and
    // selections are read again through their callbacks at each refresh.
    const uint8_t mode = common.spectrumMode;
    const bool configurations = buildsConfigurationRows(mode, state.replayActive);
    // Every press counts as an action before it acts.
    auto act = [](std::function<void()> action) {
        // The action is copied into the returned handler, which is called long after init has
        // returned.
        return [action] {
            countAction(UsageCounters::Action);
            action();
        };
    };
    auto refreshed = [this] { setNeedsRefresh(); };
    auto dataLog = [&state] {
        return dataLogButtons(state.accessoryConnected, state.replayActive, state.dataLogState);
    };
    // The selectors' arrows are twice as wide as an arrow's own button.
    const WidthRule arrow = [](const RowMetrics& m) {
        return 2.0f * createButton("<", m.fontSize)->getContentSize().width;
    };

    addSwitch(declareRow(true, TraceStyle), common.traceStyle, localizedString("SETTINGS_LINES_BUTTON"),
              localizedString("SETTINGS_DOTS_BUTTON"), act(refreshed));
    // Builds the graticule row, then the alerts row, from the same code. Each callback captures
    // `graticule` by value, as the loop variable is gone when a button is pressed.
    for (const bool graticule : {true, false}) {
        declareRow(true, graticule ? Graticule : Alerts)
            .button("<", act([this, graticule] { pressSelector(graticule, 0); }))
            .width(arrow)
            .button(localizedString(graticule ? "SETTINGS_GRATICULE_ALL" : "SETTINGS_ALERTS_ALL"),
                    act([this, graticule] { pressSelector(graticule, 1); }))
            .shows([this, graticule] {
                return localizedString(graticule ? graticuleTitleKey(kGraticuleTable[graticuleIndex].mask)
                                                 : alertsTitleKey(kAlertsTable[alertsIndex].mask));
            })
            .selectedWhen([this, graticule, &state] {
                return graticule
                           ? entrySelected(state.graticuleMask, kGraticuleTable[graticuleIndex].mask,
                                           kAllGraticule)
                           : entrySelected(state.alertsMask, kAlertsTable[alertsIndex].mask, kAllAlerts);
            })
            .button(">", act([this, graticule] { pressSelector(graticule, 2); }))
            .width(arrow);
    }
    PowerSettings& power = state.powerSettings;
    auto persistence = [&power] { return persistenceText(power.persistenceTime); };
    declareRow(buildsPersistenceRow(mode), Persistence)
        .text(localizedString("SETTINGS_PERSISTANCE_TITLE") + "   ")
        // A position other than the shown one raises the slider's event, which stores the time of
        // that position: the stored time comes onto the slider's grid.
        .slider([this, &power, persistence](int percent) {
            // Updates the label directly, so the seconds follow the slider while it moves without
            // a refresh of the panel.
            power.persistenceTime = timeForSliderPercent(percent);
            persistenceValue_->setString(persistence());
        })
        .percent([&power] { return sliderPositionForTime(power.persistenceTime); })
        .into(slider_)
        .text("")
        .width([](const RowMetrics& m) { return textWidth("   30.0s", m.fontSize); })
        .align(cocos2d::TextHAlignment::RIGHT)
        .shows(persistence)
        .into(persistenceValue_);
    addSwitch(declareRow(true, Units).text(localizedString("SETTINGS_UNITS_TITLE")), common.powerUnits, "dBm",
              "mW", act(refreshed));
    addSwitch(declareRow(true, AxisLegends).text(localizedString("SETTINGS_AXIS_LEGENDS_TITLE")),
              common.showAxisLegends, localizedString("BUTTON_OFF"), localizedString("BUTTON_ON"),
              act(refreshed));
    // The press raises two counters: the general one in act, and the screenshot's own once the
    // sequence has been started, not finished.
    declareRow(true, Screenshot).button(localizedString("SETTINGS_SCREENSHOT_BUTTON"), act([this] {
                                            startScreenshotSequence();
                                            countAction(UsageCounters::Screenshot);
                                        }));
    // The row's refresh step stores the button states it has just shown in shownDataLog_, which
    // visit compares with the live ones.
    declareRow(true, DataLog)
        .text(localizedString("SETTINGS_DATA_LOG_TITLE"))
        .button(localizedString("SETTINGS_DATA_START_BUTTON"), act([this, &state] {
                    state.dataLogState = afterStart(state.dataLogState);
                    refreshFromState();
                    countAction(UsageCounters::DataLogStart);
                }))
        .look([dataLog] { return lookOf(dataLog().startEnabled, false); })
        .button(localizedString("SETTINGS_DATA_STOP_BUTTON"), act([this, &state] {
                    state.dataLogState = afterStop(state.dataLogState);
                    refreshFromState();
                }))
        .look([dataLog] { return lookOf(dataLog().stopEnabled, false); })
        .refresh([this, dataLog] { shownDataLog_ = dataLog(); });
    declareRow(true, Files)
        .button(localizedString("SETTINGS_MANAGE_FILES_BUTTON"), act([this] {
                    openFileList();
                    setNeedsRefresh();
                }))
        .look(ButtonLook::Normal);
    declareRow(configurations, Reset)
        .button(localizedString("SETTINGS_CONFIG_RESET_BUTTON"), act([this] {
                    resetConfiguration();
                    refreshFromState();
                }))
        .look(ButtonLook::Normal);
    const std::string configurationTitles[] = {localizedString("SETTINGS_CONFIG_1_TITLE"),
                                               localizedString("SETTINGS_CONFIG_2_TITLE"),
                                               localizedString("SETTINGS_CONFIG_3_TITLE")};
    // The row number is computed from Config1, so the three configuration rows must be consecutive
    // in the Row enumeration.
    for (int slot = 1; slot <= 3; ++slot) {
        declareRow(configurations, Config1 + slot - 1)
            .text(configurationTitles[slot - 1])
            .button(localizedString("SETTINGS_CONFIG_SAVE_BUTTON"), act([this, slot] {
                        saveConfiguration(slot);
                        refreshFromState();
                        countAction(UsageCounters::ConfigSave);
                    }))
            .look(ButtonLook::Normal)
            .button(localizedString("SETTINGS_CONFIG_LOAD_BUTTON"), act([this, slot] {
                        loadConfiguration(slot);
                        refreshFromState();
                        countAction(UsageCounters::ConfigLoad);
                    }))
            .look(ButtonLook::Normal);
    }
    return true;
}

// The log state and the connection can change without a press in this menu. Comparing on each
// frame catches that, and asking for a refresh only on a difference keeps the panel from being
// refreshed every frame.
void SettingsMenu::visit(cocos2d::Renderer* renderer, const cocos2d::Mat4& parentTransform,
                         uint32_t parentFlags) {
    const AppState& state = *AppState::getInstance();
    const DataLogButtons log =
        dataLogButtons(state.accessoryConnected, state.replayActive, state.dataLogState);
    if (log.startEnabled != shownDataLog_.startEnabled || log.stopEnabled != shownDataLog_.stopEnabled) {
        setNeedsRefresh();
    }
    MenuLayer::visit(renderer, parentTransform, parentFlags);
}

// `which` is 0 for the left arrow, 2 for the right one and 1 for the button between them. The
// arrows only choose the entry shown; the stored mask changes with the middle button alone.
void SettingsMenu::pressSelector(bool graticule, int which) {
    AppState& state = *AppState::getInstance();
    int32_t& index = graticule ? graticuleIndex : alertsIndex;
    const int count = graticule ? kGraticuleEntries : kAlertsEntries;
    if (which == 0) {
        // Adding count before the remainder keeps the value from going negative: from entry 0 of
        // 6, (0 + 5) % 6 gives 5, the last one.
        index = (index + count - 1) % count;
    } else if (which == 2) {
        index = (index + 1) % count;
    } else if (graticule) {
        state.graticuleMask = toggledMask(state.graticuleMask, kGraticuleTable[index].mask, kAllGraticule);
    } else {
        state.alertsMask = toggledMask(state.alertsMask, kAlertsTable[index].mask, kAllAlerts);
    }
    refreshRow(graticule ? Graticule : Alerts);
}

// Only queues the steps and returns; the picture is taken later, while the scene runs them. With
// no running scene nothing happens, and the menus are not hidden.
void SettingsMenu::startScreenshotSequence() {
    cocos2d::Scene* scene = cocos2d::Director::getInstance()->getRunningScene();
    if (scene == nullptr) {
        return;
    }
    // On the scene, so that the sequence ends even when the menu closes meanwhile.
    scene->runAction(cocos2d::Sequence::create(
        cocos2d::CallFunc::create([] { MenuController::getInstance()->hideMenusForScreenshot(); }),
        cocos2d::DelayTime::create(kScreenshotDelaySeconds),
        cocos2d::CallFunc::create([] { takeScreenshot(); }),
        cocos2d::DelayTime::create(kScreenshotDelaySeconds),
        cocos2d::CallFunc::create([] { MenuController::getInstance()->showMenusAfterScreenshot(); }),
        nullptr));
}

void SettingsMenu::openFileList() {
    if (auto* list = cocos2d::create<DataLogPickerViewMenu>()) {
        MenuController::getInstance()->addMenu(list, cocos2d::Rect::ZERO);
    }
}

// Rows count from 1 and a row has at most three buttons, 0 to 2; anything outside gives null
// instead of reaching rowButton.
Button* SettingsMenu::buttonAt(Row row, int index) const {
    if (row < 1 || row >= kRows || index < 0 || index > 2) {
        return nullptr;
    }
    return rowButton(row, index);
}

int SettingsMenu::rowCount() const {
    return declaredRowCount();
}
