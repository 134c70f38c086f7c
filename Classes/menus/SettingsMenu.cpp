#include "menus/SettingsMenu.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

#include "2d/CallFunc.h"
#include "2d/DelayTime.h"
#include "2d/Scene.h"
#include "2d/Sequence.h"
#include "accessory/AccessoryCommunicationDelegate.h"
#include "accessory/SessionState.h"
#include "base/Director.h"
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

constexpr float kScreenshotDelaySeconds = 0.25f;

SceneServices* runningServices() {
    return dynamic_cast<SceneServices*>(cocos2d::Director::getInstance()->getRunningScene());
}

void countAction(std::size_t counter) {
    AppState::getInstance()->usageCounters.add(counter);
}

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

const SettingsMenu::SelectorEntry SettingsMenu::kGraticuleTable[kGraticuleEntries] = {
    {31, "SETTINGS_GRATICULE_ALL"},        {1, "SETTINGS_GRATICULE_CROSSHAIRS"},
    {2, "SETTINGS_GRATICULE_MAJOR_TICS"},  {4, "SETTINGS_GRATICULE_MINOR_TICS"},
    {8, "SETTINGS_GRATICULE_MAJOR_GRID"},  {16, "SETTINGS_GRATICULE_MINOR_GRID"},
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

int32_t SettingsMenu::toggledMask(int32_t stored, int32_t m, int32_t all) {
    if (m == all) {
        return stored == all ? 0 : all;
    }
    return (stored & m) != 0 ? (stored & ~m) : (stored | m);
}

bool SettingsMenu::entrySelected(int32_t stored, int32_t m, int32_t all) {
    return m == all ? stored == all : (stored & m) != 0;
}

int SettingsMenu::sliderPositionForTime(float seconds) {
    // A time of the grid comes back to its own position: 1.891 s is 8.9999998 by the
    // formula, and without the allowance every opening would step the time down one position.
    const double p = (static_cast<double>(seconds) - 0.1) * 5.0251255 + 1e-4;
    if (!(p >= 0.0)) {  // also NaN
        return 0;
    }
    return static_cast<int>(std::min(100.0, std::floor(p)));
}

float SettingsMenu::timeForSliderPercent(int percent) {
    float t = static_cast<float>(percent) * 0.199f + 0.1f;
    return std::min(20.0f, std::max(0.1f, t));
}

std::string SettingsMenu::persistenceText(float seconds) {
    std::ostringstream out;
    out << seconds << "s";
    return out.str();
}

DataLogState SettingsMenu::afterStart(DataLogState state) {
    return (state == DataLogState::StartRequested || state == DataLogState::Logging) ? state
                                                                                     : DataLogState::StartRequested;
}

DataLogState SettingsMenu::afterStop(DataLogState state) {
    return (state == DataLogState::Idle || state == DataLogState::StopRequested) ? state
                                                                                 : DataLogState::StopRequested;
}

SettingsMenu::DataLogButtons SettingsMenu::dataLogButtons(bool accessoryConnected, bool replayActive,
                                                          DataLogState state) {
    if (!accessoryConnected && replayActive) {
        return {false, false};
    }
    const bool logging = state == DataLogState::StartRequested || state == DataLogState::Logging;
    return {!logging, logging};
}

std::string SettingsMenu::screenshotFileName(const std::tm& t, int sequence) {
    char stamp[30];
    const int n = std::snprintf(stamp, sizeof stamp, "%d%.2d%.2d_%.2d%.2d%.2d", t.tm_year + 1900, t.tm_mon + 1,
                                t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
    if (n < 0 || static_cast<std::size_t>(n) >= sizeof stamp) {
        stamp[0] = '\0';
    }
    std::string name = std::string(AppState::kProductWord) + "_" + stamp;
    if (sequence > 1) {
        name += "_" + std::to_string(sequence);
    }
    return name + ".png";
}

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
    std::tm local {};
    localtime_r(&now, &local);
    const std::string path = nextScreenshotPath(getAppDirectory(), local, lastScreenshotPath());
    lastScreenshotPath() = path;
    cocos2d::utils::captureScreen(nullptr, path);
}

namespace {

// Steps 1 to 10 of a load or reset; `load` replaces the settings under the locks.
template <typename Replace>
void reapplyConfiguration(SceneServices* services, Replace load) {
    AppState& state = *AppState::getInstance();
    const uint8_t demoModel = state.demoSettings.model;
    const uint8_t demoSignal = state.demoSettings.signal;
    bool waterfallOnly = false;
    {
        AppState::AllLocksGuard locks(state);
        load(state);
        state.resetMeasurements(false);
        if (state.commonSettings.spectrumMode == 1) {
            state.displayRangeLow = state.bandAmplitudeMin();
            state.displayRangeHigh = state.spectrumSettings.autoScale ? state.autoScaleTop() : state.bandAmplitudeMax();
            waterfallOnly = state.spectrumSettings.displayMode == 1;
        }
    }
    // The scene's table operations take the access-point list lock themselves: they run only
    // once the locks are given back (held across them, the load waited on itself for good).
    if (waterfallOnly && services != nullptr && services->isSSIDTableShown()) {
        services->hideSSIDTable();
    }
    if (state.commonSettings.spectrumMode != 1) {
        return;
    }
    state.runState = 0;
    state.playbackPaused = 0;
    const int64_t now = AppState::currentTimeMs();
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
    if (session == nullptr) {
        return;
    }
    if (state.accessoryConnected || (state.demoSettings.model == demoModel && state.demoSettings.signal == demoSignal)) {
        if (state.spectrumSettings.displayMode == 1) {
            session->restartAcquisition(true, true, false);
        } else {
            session->restartAcquisitionWithScan(true, true, false);
        }
    } else {
        session->setState(SessionState::SendDiscover);
    }
}

}  // namespace

void SettingsMenu::resetConfiguration(SceneServices* services) {
    reapplyConfiguration(services != nullptr ? services : runningServices(),
                         [](AppState& state) { state.resetSettingsToDefaults(); });
}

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
        AppState::AllLocksGuard locks(state);
        state.saveConfiguration(static_cast<unsigned>(slot));
        state.resetMeasurements(false);
    }
    // Saved in memory only, the configuration goes with the session: the user is told again.
    if (cocos2d::UserDefault::getInstance()->isMemoryOnly()) {
        showSettingsInMemoryAlert();
    }
}

// ---- The panel ---------------------------------------------------------------

SettingsMenu::SettingsMenu() = default;

SettingsMenu::~SettingsMenu() {
    for (int r = 0; r < kRows; ++r) {
        for (Button*& b : buttons_[r]) {
            if (b != nullptr) {
                b->release();
            }
        }
        if (titles_[r] != nullptr) {
            titles_[r]->release();
        }
        if (rows_[r] != nullptr) {
            rows_[r]->release();
        }
    }
    if (slider_ != nullptr) {
        slider_->release();
    }
    if (persistenceValue_ != nullptr) {
        persistenceValue_->release();
    }
}

Button* SettingsMenu::addButton(int row, const std::string& title) {
    Button* button = createButton(title, 10.0f);
    int index = 0;
    while (index < 3 && buttons_[row][index] != nullptr) {
        ++index;
    }
    button->retain();
    buttons_[row][index] = button;
    rows_[row]->addChild(button);
    button->addTouchEventListener([this, row, index](cocos2d::Ref*, Widget::TouchEventType type) {
        if (type == Widget::TouchEventType::ENDED) {
            onButton(row, index);
        }
    });
    return button;
}

cocos2d::ui::Text* SettingsMenu::addText(int row, const std::string& text) {
    cocos2d::ui::Text* label = createText(text, 10.0f);
    label->retain();
    titles_[row] = label;
    rows_[row]->addChild(label);
    return label;
}

bool SettingsMenu::init() {
    if (!MenuLayer::init()) {
        return false;
    }
    AppState& state = *AppState::getInstance();
    const uint8_t mode = state.commonSettings.spectrumMode;
    const bool configurations = buildsConfigurationRows(mode, state.replayActive);
    for (int r = TraceStyle; r < kRows; ++r) {
        if (r == Persistence && !buildsPersistenceRow(mode)) {
            continue;
        }
        if (r >= Reset && !configurations) {
            continue;
        }
        rows_[r] = createRowLayout();
        rows_[r]->retain();
        switch (r) {
            case TraceStyle:
                addButton(r, localizedString("SETTINGS_LINES_BUTTON"));
                addButton(r, localizedString("SETTINGS_DOTS_BUTTON"));
                break;
            case Graticule:
            case Alerts:
                addButton(r, "<");
                addButton(r, localizedString(r == Graticule ? "SETTINGS_GRATICULE_ALL" : "SETTINGS_ALERTS_ALL"));
                addButton(r, ">");
                break;
            case Persistence:
                addText(r, localizedString("SETTINGS_PERSISTANCE_TITLE") + "   ");
                slider_ = createSlider();
                slider_->retain();
                slider_->addEventListener(
                    [this](cocos2d::Ref* sender, cocos2d::ui::Slider::EventType type) { onSliderEvent(sender, type); });
                rows_[r]->addChild(slider_);
                persistenceValue_ = createText("", 10.0f);
                persistenceValue_->retain();
                persistenceValue_->setTextHorizontalAlignment(cocos2d::TextHAlignment::RIGHT);
                rows_[r]->addChild(persistenceValue_);
                break;
            case Units:
                addText(r, localizedString("SETTINGS_UNITS_TITLE"));
                addButton(r, "dBm");
                addButton(r, "mW");
                break;
            case AxisLegends:
                addText(r, localizedString("SETTINGS_AXIS_LEGENDS_TITLE"));
                addButton(r, localizedString("BUTTON_OFF"));
                addButton(r, localizedString("BUTTON_ON"));
                break;
            case Screenshot:
                addButton(r, localizedString("SETTINGS_SCREENSHOT_BUTTON"));
                break;
            case DataLog:
                addText(r, localizedString("SETTINGS_DATA_LOG_TITLE"));
                addButton(r, localizedString("SETTINGS_DATA_START_BUTTON"));
                addButton(r, localizedString("SETTINGS_DATA_STOP_BUTTON"));
                break;
            case Files:
                addButton(r, localizedString("SETTINGS_MANAGE_FILES_BUTTON"));
                break;
            case Reset:
                addButton(r, localizedString("SETTINGS_CONFIG_RESET_BUTTON"));
                break;
            default:  // the three configurations
                addText(r, localizedString(r == Config1   ? "SETTINGS_CONFIG_1_TITLE"
                                           : r == Config2 ? "SETTINGS_CONFIG_2_TITLE"
                                                          : "SETTINGS_CONFIG_3_TITLE"));
                addButton(r, localizedString("SETTINGS_CONFIG_SAVE_BUTTON"));
                addButton(r, localizedString("SETTINGS_CONFIG_LOAD_BUTTON"));
                break;
        }
        addRow(rows_[r]);
    }
    return true;
}

float SettingsMenu::preferredWidth(int deviceClass) {
    if (deviceClass == 0) {
        return 0.6f * cocos2d::Director::getInstance()->getVisibleSize().width;
    }
    return MenuLayer::preferredWidth(deviceClass);
}

void SettingsMenu::layoutRow(cocos2d::ui::Layout* row) {
    MenuLayer::layoutRow(row);
    int r = 0;
    while (r < kRows && rows_[r] != row) {
        ++r;
    }
    if (r == kRows) {
        return;
    }
    const float w = getContentSize().width - margins_.left - margins_.right;
    const float s = itemSpacing_;
    const float title = titles_[r] != nullptr ? titles_[r]->getContentSize().width : 0.0f;
    switch (r) {
        case TraceStyle:
            setWidgetWidth(buttons_[r][0], (w - s) / 2.0f);
            setWidgetWidth(buttons_[r][1], (w - s) / 2.0f);
            break;
        case Graticule:
        case Alerts: {
            Button* probe = createButton("<", fontSize_);
            const float a = 2.0f * probe->getContentSize().width;
            setWidgetWidth(buttons_[r][0], a);
            setWidgetWidth(buttons_[r][1], w - 2.0f * s - 2.0f * a);
            setWidgetWidth(buttons_[r][2], a);
            break;
        }
        case Persistence: {
            cocos2d::ui::Text* probe = createText("   30.0s", fontSize_);
            const float v = probe->getContentSize().width;
            setWidgetWidth(slider_, w - (2.0f * s + title + v));
            persistenceValue_->ignoreContentAdaptWithSize(false);
            persistenceValue_->setContentSize(cocos2d::Size(v, persistenceValue_->getContentSize().height));
            break;
        }
        case Screenshot:
        case Files:
        case Reset:
            setWidgetWidth(buttons_[r][0], w);
            break;
        default:
            setWidgetWidth(buttons_[r][0], (w - 2.0f * s - title) / 2.0f);
            setWidgetWidth(buttons_[r][1], (w - 2.0f * s - title) / 2.0f);
            break;
    }
}

void SettingsMenu::updateLayout() {
    MenuLayer::updateLayout();
}

void SettingsMenu::refreshFromState() {
    MenuLayer::refreshFromState();
    AppState& state = *AppState::getInstance();
    const bool dots = state.commonSettings.traceStyle != 0;
    setButtonSelected(buttons_[TraceStyle][0], !dots);
    setButtonSelected(buttons_[TraceStyle][1], dots);
    refreshGraticuleRow();
    refreshAlertsRow();
    if (slider_ != nullptr) {
        // A position other than the shown one raises the slider's event, which stores the time of
        // that position: the stored time comes onto the slider's grid.
        slider_->setPercent(sliderPositionForTime(state.powerSettings.persistenceTime));
        refreshPersistenceLabel();
    }
    const bool milliwatts = state.commonSettings.powerUnits != 0;
    setButtonSelected(buttons_[Units][0], !milliwatts);
    setButtonSelected(buttons_[Units][1], milliwatts);
    const bool legends = state.commonSettings.showAxisLegends != 0;
    setButtonSelected(buttons_[AxisLegends][0], !legends);
    setButtonSelected(buttons_[AxisLegends][1], legends);
    const DataLogButtons log = dataLogButtons(state.accessoryConnected, state.replayActive, state.dataLogState);
    shownDataLog_ = log;
    if (log.startEnabled) {
        setButtonSelected(buttons_[DataLog][0], false);
    } else {
        setButtonDisabled(buttons_[DataLog][0]);
    }
    if (log.stopEnabled) {
        setButtonSelected(buttons_[DataLog][1], false);
    } else {
        setButtonDisabled(buttons_[DataLog][1]);
    }
    setButtonSelected(buttons_[Files][0], false);
    for (int r = Reset; r <= Config3; ++r) {
        for (Button* b : buttons_[r]) {
            if (b != nullptr) {
                setButtonSelected(b, false);
            }
        }
    }
}

void SettingsMenu::visit(cocos2d::Renderer* renderer, const cocos2d::Mat4& parentTransform,
                         uint32_t parentFlags) {
    const AppState& state = *AppState::getInstance();
    const DataLogButtons log = dataLogButtons(state.accessoryConnected, state.replayActive, state.dataLogState);
    if (log.startEnabled != shownDataLog_.startEnabled || log.stopEnabled != shownDataLog_.stopEnabled) {
        setNeedsRefresh();
    }
    MenuLayer::visit(renderer, parentTransform, parentFlags);
}

void SettingsMenu::refreshGraticuleRow() {
    const int32_t m = kGraticuleTable[graticuleIndex].mask;
    Button* selector = buttons_[Graticule][1];
    if (selector == nullptr) {
        return;
    }
    selector->setTitleText(localizedString(graticuleTitleKey(m)));
    setButtonSelected(selector, entrySelected(AppState::getInstance()->graticuleMask, m, kAllGraticule));
}

void SettingsMenu::refreshAlertsRow() {
    const int32_t m = kAlertsTable[alertsIndex].mask;
    Button* selector = buttons_[Alerts][1];
    if (selector == nullptr) {
        return;
    }
    selector->setTitleText(localizedString(alertsTitleKey(m)));
    setButtonSelected(selector, entrySelected(AppState::getInstance()->alertsMask, m, kAllAlerts));
}

void SettingsMenu::refreshPersistenceLabel() {
    if (persistenceValue_ != nullptr) {
        persistenceValue_->setString(persistenceText(AppState::getInstance()->powerSettings.persistenceTime));
    }
}

void SettingsMenu::onSliderEvent(cocos2d::Ref* sender, cocos2d::ui::Slider::EventType type) {
    if (sender != slider_ || slider_ == nullptr || type != cocos2d::ui::Slider::EventType::ON_PERCENTAGE_CHANGED) {
        return;
    }
    AppState::getInstance()->powerSettings.persistenceTime = timeForSliderPercent(slider_->getPercent());
    refreshPersistenceLabel();
}

void SettingsMenu::pressSelector(bool graticule, int which) {
    AppState& state = *AppState::getInstance();
    int32_t& index = graticule ? graticuleIndex : alertsIndex;
    const int count = graticule ? kGraticuleEntries : kAlertsEntries;
    if (which == 0) {
        index = (index + count - 1) % count;
    } else if (which == 2) {
        index = (index + 1) % count;
    } else if (graticule) {
        state.graticuleMask = toggledMask(state.graticuleMask, kGraticuleTable[index].mask, kAllGraticule);
    } else {
        state.alertsMask = toggledMask(state.alertsMask, kAlertsTable[index].mask, kAllAlerts);
    }
    if (graticule) {
        refreshGraticuleRow();
    } else {
        refreshAlertsRow();
    }
}

void SettingsMenu::startScreenshotSequence() {
    cocos2d::Scene* scene = cocos2d::Director::getInstance()->getRunningScene();
    if (scene == nullptr) {
        return;
    }
    // On the scene, so that the sequence ends even when the menu closes meanwhile.
    scene->runAction(cocos2d::Sequence::create(
        cocos2d::CallFunc::create([] { MenuController::getInstance()->hideMenusForScreenshot(); }),
        cocos2d::DelayTime::create(kScreenshotDelaySeconds), cocos2d::CallFunc::create([] { takeScreenshot(); }),
        cocos2d::DelayTime::create(kScreenshotDelaySeconds),
        cocos2d::CallFunc::create([] { MenuController::getInstance()->showMenusAfterScreenshot(); }), nullptr));
}

void SettingsMenu::openFileList() {
    auto* list = new (std::nothrow) DataLogPickerViewMenu();
    if (list == nullptr) {
        return;
    }
    if (!list->init()) {
        delete list;
        return;
    }
    list->autorelease();
    MenuController::getInstance()->addMenu(list, cocos2d::Rect::ZERO);
}

void SettingsMenu::onButton(int row, int index) {
    AppState& state = *AppState::getInstance();
    countAction(UsageCounters::Action);
    switch (row) {
        case TraceStyle:
            state.commonSettings.traceStyle = static_cast<uint8_t>(index);
            setNeedsRefresh();
            break;
        case Graticule:
        case Alerts:
            pressSelector(row == Graticule, index);
            break;
        case Units:
            state.commonSettings.powerUnits = static_cast<uint8_t>(index);
            setNeedsRefresh();
            break;
        case AxisLegends:
            state.commonSettings.showAxisLegends = static_cast<uint8_t>(index);
            setNeedsRefresh();
            break;
        case Screenshot:
            startScreenshotSequence();
            countAction(UsageCounters::Screenshot);
            break;
        case DataLog:
            state.dataLogState = index == 0 ? afterStart(state.dataLogState) : afterStop(state.dataLogState);
            refreshFromState();
            if (index == 0) {
                countAction(UsageCounters::DataLogStart);
            }
            break;
        case Files:
            openFileList();
            setNeedsRefresh();
            break;
        case Reset:
            resetConfiguration();
            refreshFromState();
            break;
        default: {
            const int slot = row - Config1 + 1;
            if (index == 0) {
                saveConfiguration(slot);
                refreshFromState();
                countAction(UsageCounters::ConfigSave);
            } else {
                loadConfiguration(slot);
                refreshFromState();
                countAction(UsageCounters::ConfigLoad);
            }
            break;
        }
    }
}

Button* SettingsMenu::buttonAt(int row, int index) const {
    if (row < 1 || row >= kRows || index < 0 || index > 2) {
        return nullptr;
    }
    return buttons_[row][index];
}

int SettingsMenu::rowCount() const {
    return static_cast<int>(std::count_if(std::begin(rows_), std::end(rows_), [](auto* r) { return r != nullptr; }));
}
