#include "menus/SpectrumCursors.h"

#include <algorithm>

#include "core/AppState.h"
#include "core/CursorSettings.h"
#include "core/Localization.h"
#include "menus/MenuPanelSupport.h"
#include "ui/Button.h"
#include "ui/Layout.h"
#include "ui/LinearLayoutParameter.h"
#include "ui/Text.h"

using cocos2d::ui::Button;
using cocos2d::ui::Layout;
using cocos2d::ui::Widget;

SpectrumCursors::OptionRow SpectrumCursors::optionRow(bool spectrumMode, bool verticalOn, int unitType,
                                                      int powerUnits) {
    OptionRow row;
    if (spectrumMode || unitType == 0) {
        row.titleKey = "CURSOR_UNIT_BASE_TITLE";
        if (verticalOn) {
            row.first = "s";
            row.secondKey = "Hz";
        } else {
            row.first = powerUnits == 1 ? "mW" : "dBm";
        }
        return row;
    }
    if (unitType == 1 || unitType == 2) {
        row.titleKey = unitType == 1 ? "CURSOR_UNIT_PHASE_TITLE" : "CURSOR_UNIT_RATIO_TITLE";
        row.first = unitType == 2 && !verticalOn ? "CURSOR_UNIT_OPTION_GRID" : "CURSOR_UNIT_OPTION_DIVISION";
        row.firstLocalised = true;
        row.secondKey = "CURSOR_UNIT_OPTION_CURSOR";
        return row;
    }
    row.changed = false;
    return row;
}

int SpectrumCursors::currentUnitType(const CursorSettings& settings) {
    return settings.verticalOn ? settings.unitType : settings.unitOptions[1];
}

int SpectrumCursors::currentOption(const CursorSettings& settings) {
    return settings.verticalOn ? settings.unitOptions[0] : settings.unitOptions[2];
}

void SpectrumCursors::setCurrentUnitType(CursorSettings& settings, int unitType) {
    if (settings.verticalOn) {
        settings.unitType = static_cast<uint8_t>(unitType);
    } else {
        settings.unitOptions[1] = static_cast<uint8_t>(unitType);
    }
}

void SpectrumCursors::setCurrentOption(CursorSettings& settings, int option) {
    settings.unitOptions[settings.verticalOn ? 0 : 2] = static_cast<uint8_t>(option);
}

void SpectrumCursors::captureReference(CursorSettings& settings, bool spectrumMode) {
    if (spectrumMode || currentUnitType(settings) == 0) {
        return;
    }
    const bool vertical = settings.verticalOn != 0;
    const float a = settings.positions[vertical ? 0 : 2];
    const float b = settings.positions[vertical ? 1 : 3];
    const std::size_t lower = vertical ? 8 : 6;
    settings.positions[lower] = std::min(a, b);
    settings.positions[lower + 1] = std::max(a, b);
}

SpectrumCursors::~SpectrumCursors() {
    for (auto& row : buttons_) {
        for (Button* b : row) {
            if (b != nullptr) {
                b->release();
            }
        }
    }
    for (Layout* row : rows_) {
        if (row != nullptr) {
            row->release();
        }
    }
    if (optionTitle_ != nullptr) {
        optionTitle_->release();
    }
}

void SpectrumCursors::act(const std::function<void()>& write) {
    write();
    setNeedsLayout();
    menu_support::countAction();
}

bool SpectrumCursors::init() {
    if (!MenuLayer::init()) {
        return false;
    }
    CursorSettings& cursors = AppState::getInstance()->cursorSettings;
    const bool powerMeter = AppState::getInstance()->commonSettings.spectrumMode == 0;
    const float size = 10.0f;
    auto makeRow = [this](int index) {
        rows_[index] = createRowLayout();
        rows_[index]->retain();
        addRow(rows_[index]);
        return rows_[index];
    };
    auto keep = [this](int row, int index, Button* b, std::function<void()> write) {
        b->retain();
        buttons_[row][index] = b;
        rows_[row]->addChild(b);
        menu_support::onTouchEnded(b, [this, write] { act(write); });
    };

    makeRow(OnRow);
    keep(OnRow, 0, createButton(localizedString("BUTTON_OFF"), size), [&cursors] { cursors.cursorsOn = 0; });
    keep(OnRow, 1, createButton(localizedString("BUTTON_ON"), size), [&cursors] { cursors.cursorsOn = 1; });

    makeRow(OrientationRow);
    keep(OrientationRow, 0, createButton(localizedString("CURSORS_HORIZONTAL_BUTTON"), size), [&cursors] {
        cursors.verticalOn = 0;
        cursors.horizontalOn = 1;
    });
    keep(OrientationRow, 1, createButton(localizedString("CURSORS_VERTICAL_BUTTON"), size), [&cursors] {
        cursors.verticalOn = 1;
        cursors.horizontalOn = 0;
    });

    makeRow(MovementRow);
    keep(MovementRow, 0, createButton(localizedString("CURSORS_INDEPENDENT_BUTTON"), size),
         [&cursors] { cursors.tracking = 0; });
    keep(MovementRow, 1, createButton(localizedString("CURSORS_TRACKING_BUTTON"), size),
         [&cursors] { cursors.tracking = 1; });

    if (powerMeter) {
        makeRow(UnitTypeRow);
        const char* keys[] = {"CURSORS_UNIT_TYPE_BASE", "CURSORS_UNIT_TYPE_PHASE", "CURSORS_UNIT_TYPE_RATIO"};
        const SegmentPosition positions[] = {SegmentPosition::Start, SegmentPosition::Middle, SegmentPosition::End};
        for (int i = 0; i < 3; ++i) {
            keep(UnitTypeRow, i, createSegmentedButton(localizedString(keys[i]), positions[i], size),
                 [&cursors, i] { setCurrentUnitType(cursors, i); });
        }
    }

    makeRow(OptionRowIndex);
    optionTitle_ = createText(localizedString("CURSOR_UNIT_BASE_TITLE"), size);
    optionTitle_->retain();
    rows_[OptionRowIndex]->addChild(optionTitle_);
    keep(OptionRowIndex, 0, createSegmentedButton("s", SegmentPosition::Start, size),
         [&cursors] { setCurrentOption(cursors, 0); });
    keep(OptionRowIndex, 1, createSegmentedButton("Hz", SegmentPosition::End, size), [&cursors] {
        setCurrentOption(cursors, 1);
        captureReference(cursors, AppState::getInstance()->commonSettings.spectrumMode != 0);
    });
    return true;
}

void SpectrumCursors::keepChildren(Layout* row, std::initializer_list<Widget*> children) {
    std::size_t i = 0;
    bool same = row->getChildrenCount() == children.size();
    for (Widget* w : children) {
        same = same && row->getChildren().at(i++) == w;
    }
    if (same) {
        return;
    }
    row->removeAllChildrenWithCleanup(false);
    for (Widget* w : children) {
        row->addChild(w);
    }
}

namespace {
void touch(Widget* left) {
    if (auto* p = dynamic_cast<cocos2d::ui::LinearLayoutParameter*>(left->getLayoutParameter())) {
        p->setMargin(cocos2d::ui::Margin());
    }
}
}  // namespace

void SpectrumCursors::layoutRow(Layout* row) {
    AppState& state = *AppState::getInstance();
    const CursorSettings& cursors = state.cursorSettings;
    const bool spectrumMode = state.commonSettings.spectrumMode != 0;
    const bool vertical = cursors.verticalOn != 0;
    const int unitType = currentUnitType(cursors);
    auto& b = buttons_;

    // Which widgets stand in the row, and their titles, before the base sizes them.
    if (row == rows_[UnitTypeRow]) {
        if (vertical) {
            keepChildren(row, {b[UnitTypeRow][0], b[UnitTypeRow][1], b[UnitTypeRow][2]});
        } else {
            keepChildren(row, {b[UnitTypeRow][0], b[UnitTypeRow][2]});
        }
    }
    OptionRow option;
    if (row == rows_[OptionRowIndex]) {
        option = optionRow(spectrumMode, vertical, unitType, state.commonSettings.powerUnits);
        if (option.changed) {
            optionTitle_->setString(localizedString(option.titleKey));
            b[OptionRowIndex][0]->setTitleText(option.firstLocalised ? localizedString(option.first) : option.first);
            if (option.secondKey.empty()) {
                keepChildren(row, {optionTitle_, b[OptionRowIndex][0]});
            } else {
                b[OptionRowIndex][1]->setTitleText(option.secondKey == "Hz" ? "Hz" : localizedString(option.secondKey));
                keepChildren(row, {optionTitle_, b[OptionRowIndex][0], b[OptionRowIndex][1]});
            }
        }
    }

    MenuLayer::layoutRow(row);
    const float inner = getContentSize().width - getMargins().left - getMargins().right;
    const float s = getItemSpacing();
    auto pair = [&](int r, bool second) {
        setWidgetWidth(b[r][0], (inner - s) / 2);
        setWidgetWidth(b[r][1], (inner - s) / 2);
        setButtonSelected(b[r][0], !second);
        setButtonSelected(b[r][1], second);
    };
    if (row == rows_[OnRow]) {
        pair(OnRow, cursors.cursorsOn != 0);
    } else if (row == rows_[OrientationRow]) {
        pair(OrientationRow, vertical);
        if (spectrumMode && state.spectrumSettings.displayMode == 1) {
            setButtonDisabled(b[OrientationRow][0]);
            setButtonDisabled(b[OrientationRow][1]);
        }
    } else if (row == rows_[MovementRow]) {
        pair(MovementRow, cursors.tracking == 1);
    } else if (row == rows_[UnitTypeRow]) {
        const int shown = vertical ? 3 : 2;
        for (int i = 0; i < 3; ++i) {
            setWidgetWidth(b[UnitTypeRow][i], inner / shown);
        }
        touch(b[UnitTypeRow][0]);
        touch(b[UnitTypeRow][1]);
        setSegmentPosition(b[UnitTypeRow][0], SegmentPosition::Start);
        const int selected = spectrumMode ? 0 : unitType;
        if (selected >= 0 && selected <= 2) {
            for (int i = 0; i < 3; ++i) {
                setSegmentSelected(b[UnitTypeRow][i], i == selected);
            }
        }
    } else if (row == rows_[OptionRowIndex]) {
        const float rest = inner - (optionTitle_->getContentSize().width + s);
        Button* first = b[OptionRowIndex][0];
        Button* second = b[OptionRowIndex][1];
        if (row->getChildrenCount() == 3) {
            setSegmentPosition(first, SegmentPosition::Start);
            setWidgetWidth(first, rest / 2);
            setWidgetWidth(second, rest / 2);
            touch(first);
            const bool secondOn = currentOption(cursors) != 0;
            setSegmentSelected(first, !secondOn);
            setSegmentSelected(second, secondOn);
        } else {
            setSegmentPosition(first, SegmentPosition::Single);
            setWidgetWidth(first, rest);
            setSegmentSelected(first, true);
        }
    }
}

void SpectrumCursors::updateLayout() {
    MenuLayer::updateLayout();
}
