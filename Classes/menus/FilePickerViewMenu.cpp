#include "menus/FilePickerViewMenu.h"

#include <algorithm>

#include "base/Director.h"
#include "core/AppState.h"
#include "core/Formatting.h"
#include "core/Localization.h"
#include "menus/CaptureFileRules.h"
#include "scene/MenuController.h"
#include "ui/Button.h"
#include "ui/Layout.h"

FilePickerViewMenu::FilePickerViewMenu() = default;

FilePickerViewMenu::~FilePickerViewMenu() {
    for (cocos2d::Ref* widget : {static_cast<cocos2d::Ref*>(buttonRow_), static_cast<cocos2d::Ref*>(selectButton_),
                                 static_cast<cocos2d::Ref*>(cancelButton_)}) {
        if (widget != nullptr) {
            widget->release();
        }
    }
}

bool FilePickerViewMenu::init() {
    if (!PickerViewMenu::init()) {
        return false;
    }
    // The wheel row must stay the last row: take it out, put the buttons in, then the wheel again.
    cocos2d::ui::Layout* wheelRow = getWheelRow();
    wheelRow->retain();
    removeAllRows();
    setDataSource(this);

    buttonRow_ = createRowLayout();
    buttonRow_->retain();
    selectButton_ = createButton(localizedString("FILE_PICKER_SELECT_BUTTON"), getFontSize());
    selectButton_->retain();
    cancelButton_ = createButton(localizedString("FILE_PICKER_CANCEL_BUTTON"), getFontSize());
    cancelButton_->retain();
    selectButton_->addTouchEventListener([this](cocos2d::Ref*, cocos2d::ui::Widget::TouchEventType type) {
        if (type == cocos2d::ui::Widget::TouchEventType::ENDED) {
            choose(FilePickerChoice::Select);
        }
    });
    cancelButton_->addTouchEventListener([this](cocos2d::Ref*, cocos2d::ui::Widget::TouchEventType type) {
        if (type == cocos2d::ui::Widget::TouchEventType::ENDED) {
            choose(FilePickerChoice::Cancel);
        }
    });
    buttonRow_->addChild(selectButton_);
    buttonRow_->addChild(cancelButton_);
    addRow(buttonRow_);
    addRow(wheelRow);
    wheelRow->release();
    return true;
}

void FilePickerViewMenu::onEnter() {
    PickerViewMenu::onEnter();
}

void FilePickerViewMenu::onExit() {
    PickerViewMenu::onExit();
}

void FilePickerViewMenu::updateLayout() {
    PickerViewMenu::updateLayout();
}

float FilePickerViewMenu::preferredWidth(int deviceClass) {
    const float visibleWidth = cocos2d::Director::getInstance()->getVisibleSize().width;
    switch (deviceClass) {
        case 0:
            return 0.9f * visibleWidth;
        case 1:
            return 0.6f * visibleWidth;
        case 2:
            return 0.5f * visibleWidth;
        default:
            return 480.0f;
    }
}

void FilePickerViewMenu::layoutRow(cocos2d::ui::Layout* row) {
    if (row != getWheelRow()) {
        MenuLayer::layoutRow(row);
        if (row == buttonRow_) {
            for (cocos2d::ui::Button* button : {selectButton_, cancelButton_}) {
                setButtonSelected(button, false);
            }
        }
        return;
    }
    PickerViewMenu::layoutRow(row);
}

void FilePickerViewMenu::choose(FilePickerChoice choice) {
    if (choice_ != FilePickerChoice::None) {
        return;
    }
    choice_ = choice;
    setNeedsRefresh();
    AppState::getInstance()->usageCounters.add(UsageCounters::Action);
    MenuController::getInstance()->hideTopMenu(true);
}

unsigned FilePickerViewMenu::numberOfComponents() {
    fileNames_ = listCaptureFiles(getAppDirectory());
    return 1;
}

unsigned FilePickerViewMenu::numberOfRowsInComponent(unsigned /*component*/) {
    return static_cast<unsigned>(fileNames_.size());
}

std::string FilePickerViewMenu::titleForRow(unsigned /*component*/, unsigned row) {
    const std::string text = row < fileNames_.size() ? fileNames_[row] : std::string("[Unknown]");
    return captureFileTitle(text, AppState::getInstance()->deviceClass);
}

std::string FilePickerViewMenu::selectedFilePath() const {
    const std::vector<int32_t> rows = selectedRows();
    if (rows.empty() || rows[0] < 0 || static_cast<std::size_t>(rows[0]) >= fileNames_.size()) {
        return "";
    }
    return getAppDirectory() + fileNames_[static_cast<std::size_t>(rows[0])];
}
