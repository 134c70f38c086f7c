#pragma once

#include "2d/Scene.h"
#include "scene/HistoryLoader.h"

// The program's only scene. So far it carries the tool bar and the history
// loader, and saves the working configuration when it leaves the stage.
//
// Threads: created, entered and left on the main thread. historyNeedsReload and
// reloadHistory are the worker thread's; requestHistoryReload may be called from
// any thread.
class MainScene : public cocos2d::Scene {
  public:
    // Seconds between checks for the accessory's disconnect when leaving, and how many.
    static constexpr unsigned kDisconnectWaitSeconds = 1;
    static constexpr unsigned kDisconnectWaitSteps = 15;

    // Constructed, initialised and autoreleased.
    static MainScene* create();
    // The engine scene's own initialisation; the interface is built on entering.
    bool init() override;

    // The director's running scene as a MainScene, or null; any thread.
    static MainScene* getRunningMainScene();

    void onEnter() override;
    // At process exit: saves configuration 0 under the three AppState locks; with
    // an accessory connected pauses the link and waits (at most 15 s) for the
    // disconnect; then stops the worker and the session threads.
    void onExit() override;

    bool historyNeedsReload() const { return historyLoader_.needsReload(); }
    void reloadHistory() { historyLoader_.load(); }
    void requestHistoryReload() { historyLoader_.setNeedsReload(); }

    HistoryLoader& historyLoader() { return historyLoader_; }

  protected:
    MainScene();
    ~MainScene() override;

  private:
    HistoryLoader historyLoader_;
};
