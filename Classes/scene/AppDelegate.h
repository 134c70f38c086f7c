#pragma once

#include <pthread.h>

#include <atomic>
#include <memory>
#include <string>

#include "platform/Application.h"
#include "scene/SceneHost.h"

class AccessoryCommunication;
class AccessoryCommunicationDelegate;
class SingleInstanceLock;

// The alert that the settings store cannot be used and the session's settings are kept in memory
// only; start-up shows it once, and a configuration saved while it holds shows it again.
void showSettingsInMemoryAlert();

// The application delegate: brings the program up in a fixed order (settings
// store, AppState, configurations, live history, window, search paths, the scene,
// the on-screen log, the USB link, the play-back clock, the worker thread), saves
// the working configuration when the window is minimised, and owns the USB link
// and the worker thread. It is the main scene's host: the scene pauses the link,
// stops both threads and finds the device session through it.
//
// Threads: everything runs on the main thread except workerThread, which runs the
// history loader when the scene wakes it (HistoryWake), every 100 ms at the latest,
// and decides the tool bar's busy indicator.
class AppDelegate : private cocos2d::Application, public SceneHost {
  public:
    static constexpr float kDesignWidth = 960.0f;
    static constexpr float kDesignHeight = 640.0f;
    // The smallest window the user may drag it to: the narrow tool bar with its status area,
    // a plot above it, and a menu panel beside the tool bar's height still fit.
    static constexpr float kSmallestWidth = 800.0f;
    static constexpr float kSmallestHeight = 600.0f;
    static constexpr float kFrameInterval = 1.0f / 60.0f;
    static constexpr int32_t kScreenLogLevelMask = 31;
    static constexpr float kScreenLogLifetimeSeconds = 15.0f;
    static constexpr float kLinkStartDelaySeconds = 1.0f;
    static constexpr unsigned kWorkerPeriodMs = 100;
    static constexpr const char* kWindowTitle = "Tavik";
    static constexpr const char* kLiveHistoryFileName = "history.db";
    // Beside the live history: held by the running copy, so that a second one steps back.
    static constexpr const char* kInstanceLockFileName = "tavik.lock";
    static constexpr float kAlreadyRunningWidth = 480.0f;
    static constexpr float kAlreadyRunningHeight = 140.0f;

    AppDelegate();
    // Stops the worker if it still runs, then the session's and the USB link's
    // threads, and lets both objects go.
    ~AppDelegate() override;
    AppDelegate(const AppDelegate&) = delete;
    AppDelegate& operator=(const AppDelegate&) = delete;

    // The delegate while it exists, else null.
    static AppDelegate* getInstance();

    // The engine's frame loop; returns the process's exit status.
    using cocos2d::Application::run;

    void initGLContextAttrs() override;
    // False only when no window can be made (no display). While another copy
    // runs for this user, it touches neither the settings nor the live history:
    // it says so on stderr and in a small window, and ends when that is closed.
    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;

    // The USB transport and the device session, made by start-up; null before.
    AccessoryCommunication* getLink() const { return link.get(); }
    AccessoryCommunicationDelegate* getSession() const { return session.get(); }

    // Stops the worker after its current pass and joins it. Does nothing when it
    // does not run, so the scene's exit and the destructor may both call it.
    void stopWorkerThread() override;
    bool isWorkerRunning() const { return workerRunning.load(); }

    // Stops the device session's thread (after its current pass).
    void stopSessionThread() override;
    // Pauses the USB link, when start-up has made it.
    void pauseLink() override;
    void resumeLink() override;
    AccessoryCommunicationDelegate* deviceSession() override { return session.get(); }

    // One pass of the worker: the history loader of the running scene, the busy
    // indicator's decision and, in spectrum mode with an accessory, the waterfall
    // rebuild flags. Nothing without a running MainScene.
    static void runWorkerPass();

    // The settings file an older version of the store kept:
    // $XDG_CACHE_HOME/Tavik/UserDefault.xml (XDG_CACHE_HOME defaults to ~/.cache).
    static std::string legacySettingsFilePath();

  private:
    static void* workerThread(void* delegate);
    void startWorkerThread();
    void removeEmptyLegacySettingsFile();
    static void setResourceSearchPaths();
    bool showAlreadyRunning();

    // Declared in this order so that the link goes first: its last reports reach a
    // session that still exists.
    std::unique_ptr<AccessoryCommunicationDelegate> session;
    std::unique_ptr<AccessoryCommunication> link;
    std::unique_ptr<SingleInstanceLock> instanceLock;
    pthread_t workerHandle{};
    pthread_attr_t workerAttributes{};
    bool workerJoinable = false;  // main thread only: started and not yet joined
    std::atomic<bool> workerRunning{false};
    std::atomic<bool> workerStopRequested{false};
};
