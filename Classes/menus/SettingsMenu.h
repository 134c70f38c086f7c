#pragma once

#include <cstdint>
#include <ctime>
#include <string>

#include "core/DataLogState.h"
#include "scene/MenuLayer.h"
#include "ui/Slider.h"

class SceneServices;

namespace cocos2d {
class Ref;
}

// The panel behind the tool bar's settings button: trace style, graticule elements, alerts,
// the power trace's persistence (power-meter mode), units and axis legends; a screenshot; the
// data log's start and stop requests; the data folder's file list; and the three user
// configurations, saved, loaded and reset. Its handlers write AppState directly.
//
// The decisions are static functions without widgets (tests call them as they are); the panel
// only builds the rows and forwards presses. Main thread only.
class SettingsMenu : public MenuLayer {
  public:
    struct SelectorEntry {
        int32_t mask;
        const char* key;
    };
    static constexpr int kGraticuleEntries = 6;
    static constexpr int kAlertsEntries = 3;
    static constexpr int32_t kAllGraticule = 31;
    static constexpr int32_t kAllAlerts = 3;
    static const SelectorEntry kGraticuleTable[kGraticuleEntries];
    static const SelectorEntry kAlertsTable[kAlertsEntries];

    // ---- Pure parts ----------------------------------------------------------
    static const char* graticuleTitleKey(int32_t mask);
    static const char* alertsTitleKey(int32_t mask);
    // The stored mask after the selector of an entry (mask m) is pressed; `all` is 31 or 3.
    static int32_t toggledMask(int32_t stored, int32_t m, int32_t all);
    // Whether the selector of entry mask m shows selected for a stored mask.
    static bool entrySelected(int32_t stored, int32_t m, int32_t all);
    // Persistence slider: position of a stored time, time of a position, the value text.
    static int sliderPositionForTime(float seconds);
    static float timeForSliderPercent(int percent);
    static std::string persistenceText(float seconds);
    // The data-log state after START and after STOP.
    static DataLogState afterStart(DataLogState state);
    static DataLogState afterStop(DataLogState state);
    // START and STOP: enabled or not. Data arrives from an accessory, or from the demo while no
    // capture is replayed; only then can a log be written.
    struct DataLogButtons {
        bool startEnabled;
        bool stopEnabled;
    };
    static DataLogButtons dataLogButtons(bool accessoryConnected, bool replayActive, DataLogState state);
    // "Tavik_" + stamp + ".png", or with "_2", "_3"... from the second of one second on.
    static std::string screenshotFileName(const std::tm& localTime, int sequence);
    // The first screenshot path of that second that is neither on disk nor the last one asked
    // for (a capture not yet written), so two screenshots in one second both stay.
    static std::string nextScreenshotPath(const std::string& folder, const std::tm& localTime,
                                          const std::string& lastPath);
    static bool buildsPersistenceRow(uint8_t spectrumMode) { return spectrumMode == 0; }
    static bool buildsConfigurationRows(uint8_t spectrumMode, bool replayActive) {
        return !(spectrumMode == 1 && replayActive);
    }

    // ---- Operations (no member of the panel) ---------------------------------
    // services: the running scene's; null finds it (and skips the scene's steps without one).
    static void takeScreenshot();
    static void resetConfiguration(SceneServices* services = nullptr);
    static void loadConfiguration(int slot, SceneServices* services = nullptr);
    static void saveConfiguration(int slot);

    // ---- The panel -----------------------------------------------------------
    SettingsMenu();
    ~SettingsMenu() override;
    bool init() override;
    // The data log's buttons follow the log as the session moves it (started, given up, ended by a
    // disconnect), not only as they were when the menu opened.
    void visit(cocos2d::Renderer* renderer, const cocos2d::Mat4& parentTransform,
               uint32_t parentFlags) override;

    int32_t getGraticuleIndex() const { return graticuleIndex; }
    int32_t getAlertsIndex() const { return alertsIndex; }
    // The panel's rows, top to bottom as built (a row not built is absent).
    enum Row {
        TraceStyle = 1,
        Graticule,
        Alerts,
        Persistence,
        Units,
        AxisLegends,
        Screenshot,
        DataLog,
        Files,
        Reset,
        Config1,
        Config2,
        Config3,
        RowEnd
    };
    // The index-th button of a row, left to right, for tests; null for a row not built.
    cocos2d::ui::Button* buttonAt(Row row, int index) const;
    cocos2d::ui::Slider* getSlider() const { return slider_; }
    cocos2d::ui::Text* getPersistenceValue() const { return persistenceValue_; }
    int rowCount() const;

  private:
    static constexpr int kRows = RowEnd;

    void pressSelector(bool graticule, int which);
    void startScreenshotSequence();
    void openFileList();

    int32_t graticuleIndex = 0;
    int32_t alertsIndex = 0;
    cocos2d::ui::Slider* slider_ = nullptr;
    cocos2d::ui::Text* persistenceValue_ = nullptr;
    DataLogButtons shownDataLog_{false, false};
};
