#pragma once

#include <cstdint>
#include <string>

#include "core/HistoryDatabase.h"
#include "scene/LabelInputMenu.h"
#include "scene/MenuLayer.h"
#include "scene/PickerViewMenu.h"

class HistoryDatabaseManager;

// What switching between the live history and a replayed capture asks of the program around the
// menu: the history loader's reload and the accessory link's pause. The program's own goes to the
// running main scene and the application's link; tests put a recording one in its place.
class CaptureReplayHost {
  public:
    virtual void requestHistoryReload() = 0;
    virtual void setLinkPaused(bool paused) = 0;

    // The host in use; `host` null restores the program's own.
    static CaptureReplayHost& current();
    static void setCurrent(CaptureReplayHost* host);

  protected:
    ~CaptureReplayHost() = default;
};

// The capture menu: REPLAY and LIVE, OPEN (the capture file list), TRIM GUIDE, TRIM SAVE (the
// trim-guide range, replayed once saved) and SAVE (the shown history), the name typed in a text
// entry panel. Every outcome is told in an alert. A capture is opened read-only; saving never
// leaves a partial file, and replaces an existing one only after the user agreed.
//
// Opening and saving run as a BusyJob, off the main thread, one at a time: the window keeps
// drawing, the busy indicator turns, and BusyJob::cancel (Escape, a close request) stops either at
// once. While one runs, the file buttons do nothing.
//
// Main thread only.
class HistoryMenu : public MenuLayer, public LabelInputMenuDelegate, public PickerViewDelegate {
  public:
    HistoryMenu();
    ~HistoryMenu() override;

    bool init() override;

    // The save of the pending range under the typed name; Escape in the entry (the base's
    // labelInputMenuDidCancel) saves nothing and says nothing.
    void labelInputMenuDidFinish(LabelInputMenu* labelInput) override;
    void pickerViewDidSelect(PickerViewMenu* picker) override;

    void showFilePicker();
    void startSave(bool trimRange);

    // Closes the replayed capture and starts opening `path` in its place. The replay starts once
    // the few pages the first frame needs are checked; every other page is checked beside it. A
    // refusal, before or after the replay started, is told in an alert and leaves no capture open
    // (a replay then goes live); a cancelled open goes live without a word. False when another job
    // runs: nothing is opened then (a replay goes live).
    static bool openCapture(const std::string& path);
    // Closes the replayed capture (its private copy goes) and cancels an open under way.
    static void goLive();
    // Starts exporting [fromMs, toMs] of the live history or the capture into `path`, which must not
    // exist unless `replace`. The export goes to a hidden sibling that one rename puts in place
    // once it is complete, so nothing ever appears under the name half written. Tells the outcome
    // in an alert and, after a save that succeeded with `openAfter`, replays it; a cancelled save
    // leaves nothing and says nothing. False when another job runs.
    static bool saveCapture(const std::string& path, bool fromCapture, int64_t fromMs, int64_t toMs,
                            bool openAfter, bool replace);

    bool getExportFromCapture() const { return exportFromCapture_; }
    bool getOpenAfterSave() const { return openAfterSave_; }
    int64_t getExportFromMs() const { return exportFromMs_; }
    int64_t getExportToMs() const { return exportToMs_; }

    cocos2d::ui::Button* getReplayButton() const { return replayButton_; }
    cocos2d::ui::Button* getLiveButton() const { return liveButton_; }
    cocos2d::ui::Button* getOpenButton() const { return openButton_; }
    cocos2d::ui::Button* getTrimGuideButton() const { return trimGuideButton_; }
    cocos2d::ui::Button* getTrimSaveButton() const { return trimSaveButton_; }
    cocos2d::ui::Button* getSaveButton() const { return saveButton_; }

  private:
    static void captureOpened(bool ok, CaptureRefusal why, int64_t first, int64_t last, bool wasReplay,
                              bool cancelled);
    static void captureVerified(CaptureRefusal verdict, bool cancelled);
    void onReplay();
    void onLive();
    void onOpen();
    void onTrimGuide();
    void onTrimSave();
    void onSave();
    void counted();

    bool exportFromCapture_ = false;
    bool openAfterSave_ = false;
    int64_t exportFromMs_ = 0;
    int64_t exportToMs_ = 0;
    cocos2d::ui::Button* replayButton_ = nullptr;
    cocos2d::ui::Button* liveButton_ = nullptr;
    cocos2d::ui::Button* openButton_ = nullptr;
    cocos2d::ui::Button* trimGuideButton_ = nullptr;
    cocos2d::ui::Button* trimSaveButton_ = nullptr;
    cocos2d::ui::Button* saveButton_ = nullptr;
};
