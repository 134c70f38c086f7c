#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "scene/MenuLayer.h"
#include "scene/PickerViewMenu.h"

// The trigger menu: automatic or normal triggering, delay and hold-off, and a power-level
// trigger (level, slope) or a digital one (combination, two sources with their slopes).
// Every change of a stored value asks the session to send the settings again. The three
// rows of the trigger type in force are swapped in by the layout pass. Main thread only.
class TriggerMenu : public MenuLayer, public PickerViewDataSource, public PickerViewDelegate {
  public:
    enum Picker : int32_t { NoPicker = 0, DelayPicker = 1, HoldoffPicker = 2, LevelPicker = 3 };

    // The four wheels (sign, whole, hundredths, unit) of each picker, as pure functions.
    static unsigned wheelRowCount(int32_t picker, bool watts, unsigned component);
    static std::string wheelTitle(int32_t picker, bool watts, unsigned component, unsigned row);
    static std::vector<int32_t> timeRows(float seconds);
    static std::vector<int32_t> levelRows(float dbm, bool watts);
    static float timeFromRows(const std::vector<int32_t>& rows);
    // In watts the level is never below the floor: the power range's low end, or 0.01 mW
    // while that is unknown; so 0 W never stores minus infinity.
    static float levelFromRows(const std::vector<int32_t>& rows, bool watts, float powerRangeLow);
    static float levelFloor(float powerRangeLow);

    bool init() override;
    void setupAnalogOrDigitalUI(bool analog);
    void updateLayout() override;
    unsigned numberOfComponents() override;
    unsigned numberOfRowsInComponent(unsigned component) override;
    std::string titleForRow(unsigned component, unsigned row) override;
    void pickerViewDidSelect(PickerViewMenu* picker) override;

    // Widgets by name, for tests.
    cocos2d::ui::Button* widget(const std::string& name) const;
    bool hasAnalogRows() const { return hasRows(AnalogRows); }
    bool hasDigitalRows() const { return hasRows(DigitalRows); }
    int pendingSourceA() const { return pendingSourceA_; }

  private:
    // The row groups of the two trigger types, one of them built at a time.
    enum RowGroup : int { AnalogRows = 1, DigitalRows = 2 };
    // A button's look: greyed out while nothing can be triggered (no accessory, or the rolling
    // display), else selected or not.
    static ButtonLook look(bool selected);
    // `action`, then a refresh and one more user action.
    std::function<void()> counted(std::function<void()> action);
    void openValuePicker(Picker which);
    void buildAnalogRows();
    void buildDigitalRows();
    void restart();

    int32_t openPicker_ = NoPicker;
    uint8_t pendingSourceA_ = 0;
    uint8_t pendingSourceB_ = 0;

    // The widgets, null while their row is not built.
    cocos2d::ui::Button *auto_ = nullptr, *normal_ = nullptr, *delay_ = nullptr, *holdoff_ = nullptr;
    cocos2d::ui::Button *power_ = nullptr, *digital_ = nullptr;
    cocos2d::ui::Button *level_ = nullptr, *falling_ = nullptr, *rising_ = nullptr, *ground_ = nullptr;
    std::array<cocos2d::ui::Button*, 4> combination_{};
    // [0] source A, [1] source B: "<", source, ">", falling, rising.
    std::array<std::array<cocos2d::ui::Button*, 5>, 2> sources_{};
};
