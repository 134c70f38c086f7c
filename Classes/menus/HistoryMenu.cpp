#include "menus/HistoryMenu.h"

#include <atomic>
#include <vector>

#include "2d/Node.h"
#include "base/Director.h"
#include "base/RefPtr.h"
#include "core/AppState.h"
#include "core/DataFolderNames.h"
#include "core/Formatting.h"
#include "core/HistoryDatabaseManager.h"
#include "core/Localization.h"
#include "core/PartialFile.h"
#include "core/PlaybackClock.h"
#include "menus/CaptureFileRules.h"
#include "menus/FilePickerViewMenu.h"
#include "platform/FileUtils.h"
#include "scene/AlertViewLayer.h"
#include "scene/BusyJob.h"
#include "scene/MainScene.h"
#include "scene/MenuController.h"
#include "ui/Button.h"

namespace {

class ProgramReplayHost : public CaptureReplayHost {
  public:
    void requestHistoryReload() override {
        if (MainScene* scene = MainScene::getRunningMainScene()) {
            scene->requestHistoryReload();
        }
    }
    void setLinkPaused(bool paused) override {
        if (MainScene* scene = MainScene::getRunningMainScene()) {
            scene->setLinkPaused(paused);
        }
    }
};

CaptureReplayHost* replayHostOverride = nullptr;

// The open under way, so that going live cancels it and not a save.
bool openRunning = false;

void showAlert(const std::string& title, const std::string& message) {
    if (AlertViewLayer* alert =
            AlertViewLayer::create(title, message, "", {localizedString("ALERTVIEW_OK")})) {
        alert->show();
    }
}

void showAlert(AlertKeys keys) {
    showAlert(localizedString(keys.title), localizedString(keys.message));
}

// A file button pressed while a job runs is not taken, and says why: after an open every page
// of the capture is read, which takes seconds for a large one, and a press that did nothing would
// look like a fault.
void showBusyAlert() {
    showAlert(localizedString("CAPTURE_MENU_BUSY_ALERT_TITLE"),
              localizedString(openRunning ? "CAPTURE_MENU_BUSY_CHECK_ALERT_MSG"
                                          : "CAPTURE_MENU_BUSY_SAVE_ALERT_MSG"));
}

// The question whether to replace an existing capture. It lives as a child of its alert, so the
// pending save outlives the menu that asked, however the menu stack closes meanwhile.
class ReplaceQuestion : public cocos2d::Node, public AlertViewDelegate {
  public:
    static void ask(const std::string& path, const std::string& fileName, bool fromCapture, int64_t fromMs,
                    int64_t toMs, bool openAfter) {
        const std::string message =
            formatString(localizedString("CAPTURE_MENU_FILE_EXISTS_ALERT_MSG").c_str(), fileName.c_str());
        AlertViewLayer* alert =
            AlertViewLayer::create(localizedString("CAPTURE_MENU_FILE_EXISTS_ALERT_TITLE"), message,
                                   localizedString("CAPTURE_MENU_KEEP_FILE_BUTTON"),
                                   {localizedString("CAPTURE_MENU_REPLACE_FILE_BUTTON")});
        if (alert == nullptr) {
            return;
        }
        auto* question = cocos2d::create<ReplaceQuestion>();
        if (question == nullptr) {
            return;
        }
        question->path_ = path;
        question->fromCapture_ = fromCapture;
        question->fromMs_ = fromMs;
        question->toMs_ = toMs;
        question->openAfter_ = openAfter;
        alert->addChild(question);
        alert->setDelegate(question);
        alert->show();
    }

    void alertViewDidDismissWithButtonIndex(AlertViewLayer*, int buttonIndex) override {
        if (buttonIndex == 0) {
            HistoryMenu::saveCapture(path_, fromCapture_, fromMs_, toMs_, openAfter_, true);
        }
    }

  private:
    std::string path_;
    bool fromCapture_ = false;
    int64_t fromMs_ = 0;
    int64_t toMs_ = 0;
    bool openAfter_ = false;
};

// A save of [fromMs, toMs] of `manager` into `path`, by way of a temporary sibling that one rename
// puts in place: a crash, a kill or a cancel leaves nothing under the user's name. Job thread.
bool exportInto(HistoryDatabaseManager* manager, const std::string& path, int64_t fromMs, int64_t toMs,
                bool replace, const std::atomic<bool>& cancel) {
    if (manager == nullptr || !manager->isOpen()) {
        return false;
    }
    const std::string partial = partialSiblingPath(path);
    if (!manager->exportRange(partial, fromMs, toMs, &cancel)) {
        return false;
    }
    if (cancel.load()) {
        removePartialFile(partial);
        return false;
    }
    return placePartialFile(partial, path, replace);
}

// A job's step changed what the capture menu shows (live or replay): the menus on the stack show
// it, whichever of them started the job, and none if it has gone meanwhile.
void refreshCaptureMenus() {
    if (MenuController* controller = MenuController::getInstanceIfCreated()) {
        for (MenuLayer* menu : controller->getMenus()) {
            if (auto* captureMenu = dynamic_cast<HistoryMenu*>(menu)) {
                captureMenu->setNeedsRefresh();
            }
        }
    }
}

}  // namespace

CaptureReplayHost& CaptureReplayHost::current() {
    static ProgramReplayHost program;
    return replayHostOverride != nullptr ? *replayHostOverride : program;
}

void CaptureReplayHost::setCurrent(CaptureReplayHost* host) {
    replayHostOverride = host;
}

HistoryMenu::HistoryMenu() = default;

HistoryMenu::~HistoryMenu() = default;

bool HistoryMenu::init() {
    if (!MenuLayer::init()) {
        return false;
    }
    const AppState& state = *AppState::getInstance();
    declareRow()
        .segment(localizedString("CAPTURE_MENU_REPLAY_BUTTON"), SegmentPosition::Start,
                 [this] { onReplay(); })
        .selectedWhen([&state] { return state.replayActive.load(); })
        .into(replayButton_)
        .segment(localizedString("CAPTURE_MENU_LIVE_BUTTON"), SegmentPosition::End, [this] { onLive(); })
        .selectedWhen([&state] { return !state.replayActive; })
        .into(liveButton_);
    declareRow().button(localizedString("CAPTURE_MENU_OPEN_BUTTON"), [this] { onOpen(); }).into(openButton_);
    declareRow()
        .button(localizedString("CAPTURE_MENU_TRIM_GUIDE_BUTTON"), [this] { onTrimGuide(); })
        .selectedWhen([&state] { return state.trimGuideEnabled.load(); })
        .into(trimGuideButton_)
        .button(localizedString("CAPTURE_MENU_TRIM_SAVE_BUTTON"), [this] { onTrimSave(); })
        .look([&state] { return lookOf(state.trimGuideEnabled, false); })
        .into(trimSaveButton_);
    declareRow()
        .button(localizedString("CAPTURE_MENU_SAVE_LABEL_BUTTON"), [this] { onSave(); })
        .look(ButtonLook::Normal)
        .into(saveButton_);
    return true;
}

void HistoryMenu::counted() {
    setNeedsRefresh();
    AppState::getInstance()->usageCounters.add(UsageCounters::Action);
}

void HistoryMenu::onReplay() {
    if (!AppState::getInstance()->replayActive) {
        if (BusyJob::isRunning()) {
            showBusyAlert();
        } else {
            showFilePicker();
        }
    }
    counted();
}

void HistoryMenu::onLive() {
    if (AppState::getInstance()->replayActive) {
        goLive();
    }
    counted();
}

void HistoryMenu::onOpen() {
    // One file job at a time: while one runs (the busy indicator turns) the file buttons say so.
    if (BusyJob::isRunning()) {
        showBusyAlert();
    } else {
        showFilePicker();
    }
    counted();
}

void HistoryMenu::onTrimGuide() {
    AppState& state = *AppState::getInstance();
    state.trimGuideEnabled = !state.trimGuideEnabled;
    counted();
}

void HistoryMenu::onTrimSave() {
    // A disabled button takes no touch; the check keeps a stray call from saving all the same.
    if (AppState::getInstance()->trimGuideEnabled) {
        if (BusyJob::isRunning()) {
            showBusyAlert();
        } else {
            startSave(true);
        }
    }
    counted();
}

void HistoryMenu::onSave() {
    if (BusyJob::isRunning()) {
        showBusyAlert();
    } else {
        startSave(false);
    }
    counted();
}

void HistoryMenu::showFilePicker() {
    auto* list = cocos2d::create<FilePickerViewMenu>();
    if (list == nullptr) {
        return;
    }
    list->setIgnoreAnchorPointForPosition(false);
    list->setAnchorPoint(cocos2d::Vec2(0.5f, 0.5f));
    list->setDelegate(this);
    cocos2d::Director* director = cocos2d::Director::getInstance();
    MenuController::getInstance()->addMenuAtPoint(
        list, director->getVisibleOrigin() + director->getVisibleSize() / 2);
}

void HistoryMenu::pickerViewDidSelect(PickerViewMenu* picker) {
    auto* list = dynamic_cast<FilePickerViewMenu*>(picker);
    if (list == nullptr) {
        return;
    }
    // An empty list offers no file: SELECT there is no choice, and the replayed capture stays.
    if (list->getChoice() == FilePickerChoice::Select && !list->selectedFilePath().empty()) {
        openCapture(list->selectedFilePath());
    }
    setNeedsRefresh();
}

void HistoryMenu::startSave(bool trimRange) {
    const AppState& state = *AppState::getInstance();
    exportFromCapture_ = state.replayActive;
    exportFromMs_ = trimRange ? state.markerFromMs : state.historyStartMs;
    exportToMs_ = trimRange ? state.markerToMs : state.historyEndMs;
    openAfterSave_ = trimRange;

    LabelInputMenu::open(this, "", localizedString("CAPTURE_MENU_SAVE_LABEL_TITLE"),
                         localizedString("CAPTURE_MENU_SAVE_LABEL_PLACEHOLDER"));
}

void HistoryMenu::labelInputMenuDidFinish(LabelInputMenu* labelInput) {
    const CaptureName name = cleanCaptureName(labelInput != nullptr ? labelInput->getText() : std::string());
    if (name.verdict == CaptureNameVerdict::TooLong) {
        showAlert(localizedString("CAPTURE_MENU_INVALID_FILENAME_ALERT_TITLE"),
                  formatString(localizedString("CAPTURE_MENU_LONG_FILENAME_ALERT_MSG").c_str(),
                               static_cast<int>(kLongestDataFileNameBytes)));
    } else if (name.verdict != CaptureNameVerdict::Ok) {
        showAlert(captureNameAlert(name.verdict));
    } else {
        const std::string path = getAppDirectory() + name.fileName;
        if (cocos2d::FileUtils::getInstance()->isFileExist(path)) {
            ReplaceQuestion::ask(path, name.fileName, exportFromCapture_, exportFromMs_, exportToMs_,
                                 openAfterSave_);
        } else if (saveCapture(path, exportFromCapture_, exportFromMs_, exportToMs_, openAfterSave_, false)) {
            openAfterSave_ = false;
        }
    }
    setNeedsRefresh();
}

bool HistoryMenu::saveCapture(const std::string& path, bool fromCapture, int64_t fromMs, int64_t toMs,
                              bool openAfter, bool replace) {
    AppState& state = *AppState::getInstance();
    HistoryDatabaseManager* manager = fromCapture ? state.captureHistory.get() : state.liveHistory.get();
    return BusyJob::start([=](const BusyJob::Cancel& cancel, const BusyJob::Post& post) {
        const bool saved = exportInto(manager, path, fromMs, toMs, replace, *cancel);
        post([=] {
            if (*cancel) {
                return;  // nothing was put under the user's name, and nobody waits for a word
            }
            showAlert(saveResultAlert(saved));
            if (saved && openAfter) {
                openCapture(path);
            }
        });
    });
}

bool HistoryMenu::openCapture(const std::string& path) {
    if (BusyJob::isRunning()) {
        return false;
    }
    AppState& state = *AppState::getInstance();
    if (state.captureHistory) {
        state.captureHistory->close();
    }
    const bool wasReplay = state.replayActive;
    state.replayActive = false;
    if (!state.captureHistory) {
        state.captureHistory = std::make_unique<HistoryDatabaseManager>();
    }
    HistoryDatabaseManager* manager = state.captureHistory.get();
    const bool started = BusyJob::start([=](const BusyJob::Cancel& cancel, const BusyJob::Post& post) {
        CaptureRefusal why = CaptureRefusal::None;
        const bool ok = manager->openExisting(path, &why, cancel.get());
        const int64_t first = ok ? manager->minTimestamp() : -1;
        const int64_t last = ok ? manager->maxTimestamp() : -1;
        post([=] { captureOpened(ok, why, first, last, wasReplay, *cancel); });
        if (ok && !*cancel) {
            // The first frame needs none of this: the replay runs while every page is read.
            const CaptureRefusal verdict = manager->verifyOpenCapture(cancel.get());
            post([=] { captureVerified(verdict, *cancel); });
        }
        post([] { openRunning = false; });
    });
    openRunning = started;
    if (!started && wasReplay) {
        goLive();
    }
    return started;
}

void HistoryMenu::captureOpened(bool ok, CaptureRefusal why, int64_t first, int64_t last, bool wasReplay,
                                bool cancelled) {
    AppState& state = *AppState::getInstance();
    if (ok && !cancelled) {
        int64_t start = first < 0 ? last : first;
        int64_t end = last < 0 ? start : last;
        if (start < 0) {
            start = end = 0;
        }
        setPlaybackWindow(state, start, end, false);
        state.replayActive = true;
        CaptureReplayHost::current().requestHistoryReload();
        CaptureReplayHost::current().setLinkPaused(true);
        refreshCaptureMenus();
        return;
    }
    state.captureHistory->close();
    if (BusyJob::isClosing()) {
        return;
    }
    if (!cancelled) {
        showAlert(openRefusalAlert(why));
    }
    if (wasReplay) {
        goLive();
    }
}

void HistoryMenu::captureVerified(CaptureRefusal verdict, bool cancelled) {
    AppState& state = *AppState::getInstance();
    if (verdict == CaptureRefusal::None || !state.replayActive) {
        return;  // sound, or already left for the live history
    }
    if (BusyJob::isClosing()) {
        state.captureHistory->close();
        return;
    }
    // A capture that fails the check of every page is not replayed on: what it showed may be wrong.
    if (!cancelled) {
        showAlert(openRefusalAlert(verdict));
    }
    goLive();
}

void HistoryMenu::goLive() {
    AppState& state = *AppState::getInstance();
    if (openRunning) {
        BusyJob::cancel();
    }
    // Nothing is replayed any more: its private copy, if it needed one, goes now.
    if (state.captureHistory) {
        state.captureHistory->close();
    }
    const int64_t now = AppState::currentTimeMs();
    restartPlaybackClock(state, now);
    state.replayActive = false;
    CaptureReplayHost::current().requestHistoryReload();
    CaptureReplayHost::current().setLinkPaused(false);
    refreshCaptureMenus();
}
