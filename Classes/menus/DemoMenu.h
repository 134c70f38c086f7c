#pragma once

#include <cstdint>
#include <string>

#include "scene/MenuLayer.h"
#include "scene/PickerViewMenu.h"

enum class DemoPicker : int32_t { None = 0, Hardware = 1, Signal = 2 };

// The demo menu: which recorded model and which of its signals the demo plays while no
// accessory is connected. Each button opens a wheel picker; the choice is taken when the
// picker leaves the screen, and the session starts over (or restarts its acquisition) so
// that playback follows it. Main thread only.
class DemoMenu : public MenuLayer, public PickerViewDataSource, public PickerViewDelegate {
  public:
    // Titles and the pickers' rows, as pure functions of the stored bytes.
    static std::string hardwareTitle(int model);
    static std::string signalTitle(int signal);
    static int modelForRow(int row);
    static int rowForModel(int model);
    static unsigned signalRowCount(int model);
    static int signalForRow(int model, int row);
    static int rowForSignal(int model, int signal);
    // The signal a model plays after a change: its own signals unchanged, any other its first.
    static int clampSignal(int model, int signal);

    bool init() override;
    unsigned numberOfComponents() override;
    unsigned numberOfRowsInComponent(unsigned component) override;
    std::string titleForRow(unsigned component, unsigned row) override;
    void pickerViewDidSelect(PickerViewMenu* picker) override;

    cocos2d::ui::Button* hardwareButton() const { return hardwareButton_; }
    cocos2d::ui::Button* signalButton() const { return signalButton_; }

  private:
    void openPicker(DemoPicker which, int startRow);

    DemoPicker openPicker_ = DemoPicker::None;
    cocos2d::ui::Button* hardwareButton_ = nullptr;
    cocos2d::ui::Button* signalButton_ = nullptr;
};
