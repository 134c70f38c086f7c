/*
 * Runs a one-line text prompt as a menu panel whose result is delivered by its leaving the screen.
 * open builds the panel, fills in its texts and hands it to MenuController. Return and Escape both
 * end in hideTopMenu; onExit then tells the delegate which outcome it was, from a flag that cancel
 * sets beforehand. The edit box can be missing, so the code that uses it tests for null first.
 */
#include "scene/LabelInputMenu.h"

#include <algorithm>

#include "base/Director.h"
#include "base/RefPtr.h"
#include "display/OverlayInput.h"
#include "scene/MenuController.h"
#include "ui/EditBox.h"
#include "ui/Layout.h"
#include "ui/Text.h"

LabelInputMenu* LabelInputMenu::open(LabelInputMenuDelegate* delegate, const std::string& text,
                                     const std::string& title, const std::string& placeholder,
                                     float belowTop) {
    auto* entry = cocos2d::create<LabelInputMenu>();
    if (entry == nullptr) {
        return nullptr;
    }
    entry->setDelegate(delegate);
    // The texts first: the box takes the keyboard as it enters, with the caret after the text.
    entry->setText(text);
    entry->setTitle(title);
    entry->setPlaceholder(placeholder);
    MenuController::getInstance()->addMenu(entry, cocos2d::Rect::ZERO);
    cocos2d::Director* director = cocos2d::Director::getInstance();
    const cocos2d::Vec2 origin = director->getVisibleOrigin();
    const cocos2d::Size visible = director->getVisibleSize();
    // With the anchor in force at the middle of the top edge, the position names that point and
    // the panel hangs down from it: a visible height of 768 and a belowTop of 20 put the top edge
    // 748 above the origin.
    entry->setIgnoreAnchorPointForPosition(false);
    entry->setAnchorPoint(cocos2d::Vec2(0.5f, 1.0f));
    entry->setPosition(cocos2d::Vec2(origin.x + visible.width / 2, origin.y + visible.height - belowTop));
    return entry;
}

LabelInputMenu::LabelInputMenu() = default;

LabelInputMenu::~LabelInputMenu() = default;

namespace {

const PerSize<PanelWidth> kLabelInputMenuWidths = {
    .byClass = {{.share = 0.75f}, {.share = 0.6f}, {.share = 0.6f}, {.points = 576.0f}},
    .other = {.points = 576.0f},
};

}  // namespace

bool LabelInputMenu::init() {
    if (!MenuLayer::init()) {
        return false;
    }
    setPanelWidths(kLabelInputMenuWidths);
    row_ = createRowLayout();
    addRow(row_.get());
    titleLabel_ = createText("LABEL: ", getFontSize());
    editBox_ = createEditBox("", "", getFontSize());
    if (editBox_ != nullptr) {
        editBox_->setMaxLength(kMaxCharacters);
        editBox_->setDelegate(this);
        editBox_->setInputMode(cocos2d::ui::EditBox::InputMode::SINGLE_LINE);
    }
    row_->addChild(titleLabel_.get());
    if (editBox_ != nullptr) {
        row_->addChild(editBox_.get());
    }
    // Escape with the box not focused (after a click beside it on the panel) cancels too; the
    // panel stands above the dim layer, whose own Escape would only close it.
    overlay_input::closeOnEscape(this, [this] { cancel(); });
    return true;
}

void LabelInputMenu::onEnter() {
    MenuLayer::onEnter();
    if (editBox_ != nullptr) {
        editBox_->openKeyboard();
    }
}

void LabelInputMenu::cancel() {
    MenuController* controller = MenuController::getInstanceIfCreated();
    if (controller != nullptr && controller->getTopMenu() == this) {
        // Set before hideTopMenu, because onExit reads the flag to choose the delegate's call and
        // may run as part of the hiding.
        cancelled_ = true;
        controller->hideTopMenu(true);
    }
}

void LabelInputMenu::editBoxReturn(cocos2d::ui::EditBox*) {
    MenuController* controller = MenuController::getInstanceIfCreated();
    // With another panel on top, hideTopMenu would close that one instead, so Return is then
    // ignored.
    if (controller != nullptr && controller->getTopMenu() == this) {
        controller->hideTopMenu(true);
    }
}

void LabelInputMenu::onExit() {
    // The delegate is told before the base class takes the panel off the screen, so getText still
    // answers with the typed text.
    if (delegate_ != nullptr) {
        if (cancelled_) {
            delegate_->labelInputMenuDidCancel(this);
        } else {
            delegate_->labelInputMenuDidFinish(this);
        }
    }
    MenuLayer::onExit();
}

void LabelInputMenu::layoutRow(cocos2d::ui::Layout* row) {
    MenuLayer::layoutRow(row);
    if (row != row_ || editBox_ == nullptr || titleLabel_ == nullptr) {
        return;
    }
    const cocos2d::ui::Margin& m = getMargins();
    // The box gets what the title and the gap leave: a panel 576 wide with side margins of 10, a
    // title of 80 and a spacing of 6 gives 576 - 20 - 86 = 470, and the content size set below is
    // 10 less, 460.
    const float width =
        getContentSize().width - m.left - m.right - (titleLabel_->getContentSize().width + getItemSpacing());
    const int fontSize = static_cast<int>(getFontSize());
    editBox_->setFontSize(fontSize);
    setWidgetWidth(editBox_.get(), width);
    editBox_->setContentSize(cocos2d::Size(width - 10.0f, static_cast<float>(fontSize) + 15.0f));
}

void LabelInputMenu::updateLayout() {
    MenuLayer::updateLayout();
}

void LabelInputMenu::refreshFromState() {}

std::string LabelInputMenu::getText() const {
    return editBox_ != nullptr ? editBox_->getText() : std::string();
}

void LabelInputMenu::setText(const std::string& text) {
    if (editBox_ != nullptr) {
        editBox_->setText(text);
    }
}

void LabelInputMenu::setTitle(const std::string& title) {
    if (titleLabel_ != nullptr) {
        titleLabel_->setString(title);
    }
    setNeedsRefresh();
    // The edit box fills what the title leaves of the row.
    setNeedsLayout();
}

void LabelInputMenu::setPlaceholder(const std::string& placeholder) {
    if (editBox_ != nullptr) {
        editBox_->setPlaceHolder(placeholder);
    }
}
