#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "scene/MenuLayer.h"
#include "scene/PickerViewMenu.h"

// The power meter's measure menu: one button per read-out slot, titled with the
// measurement it shows; each opens a picker of the measurements offered. Main thread only.
class PowerMeasureMenu : public MenuLayer, public PickerViewDataSource, public PickerViewDelegate {
  public:
    static constexpr int kSlotCount = 6;
    static constexpr unsigned kPickerRows = 16;

    static std::string measurementTitle(int id);  // a stored id outside -1 to 22 reads "UNKNOWN"
    static int idForRow(int row);                 // -1 for row 0 and past the rows
    static int rowForId(int id);                  // 0 for an id the picker does not offer

    bool init() override;
    unsigned numberOfComponents() override;
    unsigned numberOfRowsInComponent(unsigned component) override;
    std::string titleForRow(unsigned component, unsigned row) override;
    void pickerViewDidSelect(PickerViewMenu* picker) override;

    cocos2d::ui::Button* slotButton(int slot) const { return buttons_[static_cast<std::size_t>(slot - 1)]; }

  private:
    void openPicker(int slot);

    int32_t openPicker_ = 0;
    std::array<cocos2d::ui::Button*, kSlotCount> buttons_{};
};
