#include "scene/AppDelegate.h"

#include <pwd.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include "2d/CallFunc.h"
#include "2d/DelayTime.h"
#include "2d/Label.h"
#include "2d/LayerColor.h"
#include "2d/Scene.h"
#include "2d/Sequence.h"
#include "accessory/AccessoryCommunication.h"
#include "accessory/AccessoryCommunicationDelegate.h"
#include "base/Director.h"
#include "core/AppState.h"
#include "core/CaptureCopy.h"
#include "core/Formatting.h"
#include "core/Localization.h"
#include "core/PartialFile.h"
#include "core/PlaybackClock.h"
#include "core/ScreenLog.h"
#include "core/SingleInstanceLock.h"
#include "platform/FileUtils.h"
#include "platform/GLView.h"
#include "platform/UserDefault.h"
#include "scene/AlertViewLayer.h"
#include "scene/MainScene.h"
#include "scene/MenuBar.h"
#include "scene/MenuController.h"

namespace {

std::atomic<AppDelegate*> g_delegate{nullptr};

std::string homeFolder() {
    const char* home = getenv("HOME");
    if (home != nullptr && home[0] == '/') {
        return home;
    }
    if (const passwd* entry = getpwuid(getuid())) {
        if (entry->pw_dir != nullptr) {
            return entry->pw_dir;
        }
    }
    return std::string();
}

}  // namespace

void showSettingsInMemoryAlert() {
    if (AlertViewLayer* alert = AlertViewLayer::create(localizedString("SETTINGS_IN_MEMORY_TITLE"),
                                                       localizedString("SETTINGS_IN_MEMORY_MSG"), "",
                                                       {localizedString("ALERTVIEW_OK")})) {
        alert->show();
    }
}

AppDelegate::AppDelegate() : instanceLock(std::make_unique<SingleInstanceLock>()) {
    g_delegate.store(this);
}

AppDelegate::~AppDelegate() {
    stopWorkerThread();
    // No thread of ours may still use the USB link when the process's exit handlers
    // release the USB context: the link's own thread ends here.
    stopSessionThread();
    if (link) {
        link->stop();
    }
    link.reset();
    session.reset();
    // No thread records any more: the last pass is committed and the file left whole, without a
    // journal beside it. A replayed capture's private copy, if it needed one, goes with it.
    AppState::getInstance()->liveHistory->close();
    if (AppState::getInstance()->captureHistory) {
        AppState::getInstance()->captureHistory->close();
    }
    g_delegate.store(nullptr);
}

AppDelegate* AppDelegate::getInstance() {
    return g_delegate.load();
}

std::string AppDelegate::legacySettingsFilePath() {
    const char* cache = getenv("XDG_CACHE_HOME");
    // Only an absolute XDG_CACHE_HOME counts; anything else means the default.
    std::string folder =
        (cache != nullptr && cache[0] == '/') ? std::string(cache) : homeFolder() + "/.cache";
    return folder + "/Tavik/UserDefault.xml";
}

void AppDelegate::initGLContextAttrs() {
    cocos2d::GLContextAttrs attributes;
    attributes.redBits = 8;
    attributes.greenBits = 8;
    attributes.blueBits = 8;
    attributes.alphaBits = 8;
    attributes.depthBits = 24;
    attributes.stencilBits = 8;
    attributes.multisamplingCount = 0;
    cocos2d::GLView::setGLContextAttrs(attributes);
}

void AppDelegate::removeEmptyLegacySettingsFile() {
    cocos2d::UserDefault::getInstance();
    const std::string path = legacySettingsFilePath();
    cocos2d::FileUtils* files = cocos2d::FileUtils::getInstance();
    if (!files->isFileExist(path)) {
        return;
    }
    if (files->getDataFromFile(path).isNull()) {
        // The store opens again on its next use.
        cocos2d::UserDefault::destroyInstance();
        files->removeFile(path);
    }
}

bool AppDelegate::applicationDidFinishLaunching() {
    // Before the settings store and the live history are touched: a second copy would empty the
    // running copy's recording.
    if (instanceLock->acquire(getTempDirectory() + kInstanceLockFileName) ==
        SingleInstanceLock::Result::HeldByAnother) {
        std::fprintf(stderr,
                     "Tavik: another copy of Tavik is already running for this user; this one does not "
                     "start\n");
        return showAlreadyRunning();
    }
    removeEmptyLegacySettingsFile();
    // What a copy that was killed left behind: private copies of captures it replayed, and the
    // hidden files of saves it did not finish.
    CaptureCopy::removeLeftovers();
    removeStalePartialFiles(getAppDirectory());

    AppState* state = AppState::getInstance();

    // Settings of an older generation (or none) are replaced by the defaults in every slot.
    const int storedVersion = state->storedAppVersion(0);
    if (storedVersion == -1 || (storedVersion >= 0 && storedVersion < AppState::kAppVersion)) {
        state->resetSettingsToDefaults();
        for (unsigned slot = 0; slot < AppState::kConfigurationSlots; ++slot) {
            state->saveConfiguration(slot);
        }
    }

    state->clearUsageCounters();
    state->loadConfiguration(0);
    state->ensureInstallationId();
    state->ensureDemoFirstRunTimestamp();

    // Empties the file and starts a new recording. A failure leaves the manager
    // closed, and every operation on it does nothing.
    HardwareInfoRow hardware;
    {
        SpinLockGuard measurement(state->measurementDataLock);
        hardware = state->hardwareInfoRow();
    }
    state->liveHistory->openOrCreate(getTempDirectory() + kLiveHistoryFileName, hardware,
                                     state->appStateRow());

    cocos2d::Director* director = cocos2d::Director::getInstance();
    if (director->getOpenGLView() == nullptr) {
        cocos2d::GLView* view = cocos2d::GLView::createWithRect(
            kWindowTitle, cocos2d::Rect(0.0f, 0.0f, kDesignWidth, kDesignHeight), 1.0f, true);
        if (view == nullptr) {
            std::fprintf(stderr, "Tavik: cannot open the window (is there a display?)\n");
            return false;
        }
        view->setMinimumFrameSize(kSmallestWidth, kSmallestHeight);
        director->setOpenGLView(view);
    }
    director->setAnimationInterval(kFrameInterval);
    director->setContentScaleFactor(1.0f);

    state->deviceClass = 3;  // desktop

    director->getOpenGLView()->setDesignResolutionSize(kDesignWidth, kDesignHeight,
                                                       cocos2d::ResolutionPolicy::NO_BORDER);
    setResourceSearchPaths();

    MainScene* scene = MainScene::create(*this);

    // Kept for the parsers' diagnostics but never put on the stage.
    ScreenLog* screenLog = new ScreenLog();
    screenLog->setLevelMask(kScreenLogLevelMask);
    screenLog->setTimeout(kScreenLogLifetimeSeconds);
    screenLog->setPosition(director->getVisibleOrigin());
    screenLog->setContentSize(director->getVisibleSize());
    state->screenLog = screenLog;
    director->runWithScene(scene);
    if (cocos2d::UserDefault::getInstance()->isMemoryOnly()) {
        // The store told stderr why; a desktop user sees no terminal, and the on-screen log is
        // never shown. An alert, once the scene runs: the session's settings will not outlast it.
        scene->scheduleOnce([](float) { showSettingsInMemoryAlert(); }, 0.0f, "settingsInMemory");
    }

    link = std::make_unique<AccessoryCommunication>();
    // Its thread starts at once and waits for the running scene.
    session = std::make_unique<AccessoryCommunicationDelegate>();
    // Device filter, connected, connect failed, disconnected, data received, write completed.
    session->bindTo(*link);
    // The session asks for a reload when new settings take effect; it reaches the
    // scene the way every thread does, through the running scene, and does nothing
    // when none runs. The session thread is stopped before the scene is destroyed.
    session->setHistoryReloadRequest([] {
        if (auto* running = dynamic_cast<MainScene*>(cocos2d::Director::getInstance()->getRunningScene())) {
            running->requestHistoryReload();
        }
    });

    // The link's thread starts a second after the scene, so no device is opened
    // before the scene runs.
    AccessoryCommunication* startedLink = link.get();
    scene->runAction(cocos2d::Sequence::createWithTwoActions(
        cocos2d::DelayTime::create(kLinkStartDelaySeconds),
        cocos2d::CallFunc::create([startedLink] { startedLink->start(); })));

    restartPlaybackClock(*state, AppState::currentTimeMs());

    startWorkerThread();
    return true;
}

void AppDelegate::setResourceSearchPaths() {
    cocos2d::FileUtils::getInstance()->setSearchPaths({"res/desktop/sd", "res", ""});  // "": the root
}

bool AppDelegate::showAlreadyRunning() {
    cocos2d::Director* director = cocos2d::Director::getInstance();
    if (director->getOpenGLView() == nullptr) {
        cocos2d::GLView* view = cocos2d::GLView::createWithRect(
            kWindowTitle, cocos2d::Rect(0.0f, 0.0f, kAlreadyRunningWidth, kAlreadyRunningHeight), 1.0f,
            false);
        if (view == nullptr) {
            return false;  // stderr has said it all
        }
        director->setOpenGLView(view);
    }
    director->setAnimationInterval(kFrameInterval);
    director->getOpenGLView()->setDesignResolutionSize(kAlreadyRunningWidth, kAlreadyRunningHeight,
                                                       cocos2d::ResolutionPolicy::NO_BORDER);
    setResourceSearchPaths();

    cocos2d::Scene* scene = cocos2d::Scene::create();
    scene->addChild(cocos2d::LayerColor::create(cocos2d::Color4B(38, 40, 44, 255)));
    const float margin = 20.0f;
    cocos2d::Label* message = cocos2d::Label::createWithTTF(localizedString("ALREADY_RUNNING_MSG"),
                                                            AppState::kRegularFontPath, 16.0f);
    if (message != nullptr) {
        message->setDimensions(kAlreadyRunningWidth - 2.0f * margin, kAlreadyRunningHeight - 2.0f * margin);
        message->setAlignment(cocos2d::TextHAlignment::LEFT, cocos2d::TextVAlignment::CENTER);
        message->setTextColor(cocos2d::Color4B(220, 220, 220, 255));
        message->setPosition(cocos2d::Vec2(kAlreadyRunningWidth / 2.0f, kAlreadyRunningHeight / 2.0f));
        scene->addChild(message);
    }
    director->runWithScene(scene);
    return true;
}

void AppDelegate::applicationDidEnterBackground() {
    cocos2d::Director::getInstance()->stopAnimation();
    AppState* state = AppState::getInstance();
    {
        AppState::AllLocksGuard locks(*state);
        state->saveConfiguration(0);
    }
    if (state->accessoryConnected && link) {
        link->setPaused(true);
    }
    state->inBackground = true;
}

void AppDelegate::applicationWillEnterForeground() {
    cocos2d::Director::getInstance()->startAnimation();
    if (link) {
        link->setPaused(false);
    }
    AppState::getInstance()->inBackground = false;
}

// ---- Worker thread ------------------------------------------------------------

void AppDelegate::startWorkerThread() {
    if (workerJoinable) {
        return;
    }
    // Set before the thread exists, so that its end (which clears workerRunning)
    // always comes after this start; put back when the thread cannot be made.
    const bool wasRunning = workerRunning.exchange(true);
    const bool wasStopRequested = workerStopRequested.exchange(false);
    int result = pthread_attr_init(&workerAttributes);
    if (result == 0) {
        result = pthread_attr_setdetachstate(&workerAttributes, PTHREAD_CREATE_JOINABLE);
        if (result == 0) {
            result = pthread_create(&workerHandle, &workerAttributes, &AppDelegate::workerThread, this);
        }
        if (result != 0) {
            pthread_attr_destroy(&workerAttributes);
        }
    }
    if (result != 0) {
        workerRunning.store(wasRunning);
        workerStopRequested.store(wasStopRequested);
        std::fprintf(stderr, "Tavik: cannot start the worker thread (%s); the history will not be shown\n",
                     strerror(result));
        return;
    }
    workerJoinable = true;
}

void AppDelegate::stopWorkerThread() {
    if (!workerJoinable) {
        return;
    }
    workerStopRequested.store(true);
    HistoryWake::shared().notify();
    pthread_join(workerHandle, nullptr);
    pthread_attr_destroy(&workerAttributes);
    workerJoinable = false;
}

void AppDelegate::pauseLink() {
    if (link) {
        link->setPaused(true);
    }
}

void AppDelegate::resumeLink() {
    if (link) {
        link->setPaused(false);
    }
}

void AppDelegate::stopSessionThread() {
    if (session) {
        session->stopThread();
    }
}

void* AppDelegate::workerThread(void* argument) {
    AppDelegate* delegate = static_cast<AppDelegate*>(argument);
    while (!delegate->workerStopRequested.load()) {
        runWorkerPass();
        HistoryWake::shared().passDone();
        // A stored sweep or a reload request wakes the worker early; the period is the longest wait.
        HistoryWake::shared().wait(std::chrono::milliseconds(kWorkerPeriodMs));
    }
    delegate->workerRunning.store(false);
    return nullptr;
}

void AppDelegate::runWorkerPass() {
    MainScene* scene = MainScene::getRunningMainScene();
    if (scene == nullptr) {
        return;
    }
    AppState* state = AppState::getInstance();
    const bool reloadPending = scene->historyNeedsReload();
    // Only the main thread creates the controller and its tool bar; here they are only looked at.
    MenuController* controller = MenuController::getInstanceIfCreated();
    const bool hasToolBar = controller != nullptr && controller->getMenuBar() != nullptr;

    auto scanPending = [state] {
        return state->commonSettings.spectrumMode != 0 && state->ssidScanInProgress;
    };
    if ((reloadPending || scanPending()) && hasToolBar) {
        MenuBar::showBusyIndicator();
    }

    scene->reloadHistory();

    if (!scanPending() && hasToolBar) {
        MenuBar::hideBusyIndicator();
    }
    if (state->commonSettings.spectrumMode != 0 && state->accessoryConnected) {
        SpinLockGuard lock(state->measurementDataLock);
        state->spectrumSubGHz.waterfallNeedsRebuild = true;
        state->spectrum2p4GHz.waterfallNeedsRebuild = true;
        state->spectrum5GHz.waterfallNeedsRebuild = true;
    }
}
