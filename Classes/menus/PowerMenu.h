#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "scene/MenuLayer.h"
#include "scene/PickerViewMenu.h"

struct TraceHistory;

// The power meter's mode menu: the internal attenuator step and the external attenuation
// (rows only with an accessory connected), and the reference trace shown, grabbed from the
// live trace, or cleared. Nothing here restarts acquisition. Main thread only.
class PowerMenu : public MenuLayer, public PickerViewDataSource, public PickerViewDelegate {
  public:
    // Copies the live trace into the reference, keeping only the newest of several fading
    // traces. The caller holds both locks.
    static void copyNewestTrace(const TraceHistory& live, TraceHistory& reference);
    static void grabReference();
    static void clearReference();

    bool init() override;
    unsigned numberOfComponents() override;
    unsigned numberOfRowsInComponent(unsigned component) override;
    std::string titleForRow(unsigned component, unsigned row) override;
    void pickerViewDidSelect(PickerViewMenu* picker) override;

    cocos2d::ui::Button* internalButton() const { return internal_; }
    cocos2d::ui::Button* externalButton() const { return external_; }
    cocos2d::ui::Button* showButton() const { return show_; }
    cocos2d::ui::Button* grabButton() const { return grab_; }
    cocos2d::ui::Button* clearButton() const { return clear_; }

  private:
    void openPicker(int32_t which);

    int32_t openPicker_ = 0;
    cocos2d::ui::Button *internal_ = nullptr, *external_ = nullptr;
    cocos2d::ui::Button *show_ = nullptr, *grab_ = nullptr, *clear_ = nullptr;
};
