#pragma once

#include <functional>
#include <string>

#include "scene/MenuLayer.h"

struct CursorSettings;

// The cursor menu: cursors on or off, vertical or horizontal, independent or tracking, and
// the read-out's unit type (power meter only) and unit option. Its handlers write
// CursorSettings and ask for a layout pass; layoutRow shows the state, so there is no
// refresh of its own. Each orientation keeps its own unit type and option. Main thread only.
class SpectrumCursors : public MenuLayer {
  public:
    // What the unit-option row shows.
    struct OptionRow {
        std::string titleKey;  // localised
        std::string first;     // shown as it stands when `firstLocalised` is false
        bool firstLocalised = false;
        std::string secondKey;  // localised; empty: a single segment
        bool changed = true;    // false: an unknown unit type leaves the row as it was
    };
    static OptionRow optionRow(bool spectrumMode, bool verticalOn, int unitType, int powerUnits);
    // The unit type and option of the orientation in use.
    static int currentUnitType(const CursorSettings& settings);
    static int currentOption(const CursorSettings& settings);
    static void setCurrentUnitType(CursorSettings& settings, int unitType);
    static void setCurrentOption(CursorSettings& settings, int option);
    // The second option's press: with a phase or ratio unit in power-meter mode the cursor
    // pair in use becomes the reference span, lower value first.
    static void captureReference(CursorSettings& settings, bool spectrumMode);

    bool init() override;

    cocos2d::ui::Layout* unitTypeRow() const { return rowLayout(UnitTypeRow); }
    cocos2d::ui::Button* button(int row, int index) const { return rowButton(row, index); }

  private:
    enum { OnRow, OrientationRow, MovementRow, UnitTypeRow, OptionRowIndex, RowCount };
    void act(const std::function<void()>& write);
    // What the option row shows for the cursor settings now.
    static OptionRow currentOptionRow();
    // Whether the option row's second segment stands in it.
    bool secondOptionStands() const;

    cocos2d::ui::Text* optionTitle_ = nullptr;
};
