// The text entry panel on the menu controller, typed into as a user would: the box takes the
// keys as soon as the panel opens, the edit box fills the row beside the title, the 101st
// character is refused, Japanese arrives as UTF-8, Return and the keypad's Enter close the
// panel, Escape cancels it, and the text reaches the delegate only when the panel leaves the
// screen.
#include "scene/LabelInputMenu.h"

#include <gtest/gtest.h>

#include "MenuTestSupport.h"
#include "ui/EditBox.h"
#include "ui/Text.h"

namespace {

using cocos2d::Vec2;

class RecordingDelegate : public LabelInputMenuDelegate {
  public:
    void labelInputMenuDidFinish(LabelInputMenu* menu) override { texts.push_back(menu->getText()); }
    void labelInputMenuDidCancel(LabelInputMenu*) override { ++cancels; }
    std::vector<std::string> texts;
    int cancels = 0;
};

class LabelInputMenuTest : public tavik_test::MenuFixture {
  protected:
    LabelInputMenu* push(LabelInputMenuDelegate* delegate, const std::string& text = "") {
        auto* menu = new LabelInputMenu();
        EXPECT_TRUE(menu->init());
        menu->autorelease();
        menu->setDelegate(delegate);
        controller->addMenu(menu, cocos2d::Rect(300, 0, 60, 75));
        menu->setText(text);
        menu->setTitle("Account name: ");
        menu->setPlaceholder("Name");
        settle();
        return menu;
    }
    void clickInto(LabelInputMenu* menu) {
        cocos2d::ui::EditBox* box = menu->getEditBox();
        harness.tap(box->convertToWorldSpace(Vec2(20, box->getContentSize().height / 2)));
        harness.step();
    }
    void closeByClickBeside() {
        harness.tap(Vec2(900, 600));
        settle();
    }

    RecordingDelegate delegate;
};

TEST_F(LabelInputMenuTest, EditBoxFillsTheRowBesideTheTitle) {
    LabelInputMenu* menu = push(&delegate);
    EXPECT_FLOAT_EQ(menu->getContentSize().width, 576.0f);
    const float title = menu->getTitleLabel()->getContentSize().width;
    EXPECT_EQ(menu->getTitleLabel()->getString(), "Account name: ");
    EXPECT_FLOAT_EQ(menu->getEditBox()->getContentSize().width, 566.0f - title - 2.5f - 10.0f);
    EXPECT_FLOAT_EQ(menu->getEditBox()->getContentSize().height, 31.0f);
    EXPECT_EQ(menu->getEditBox()->getFontSize(), 16);
}

TEST_F(LabelInputMenuTest, KeysTypedBeforeAnyClickGoIntoTheBoxAfterTheText) {
    // As the menus open it: the texts given, then pushed, and typed into at once.
    LabelInputMenu* menu = LabelInputMenu::open(&delegate, "Lab", "Name: ", "Name");
    ASSERT_NE(menu, nullptr);
    harness.typeText(" 2");
    harness.step();
    EXPECT_TRUE(menu->getEditBox()->isEditing());
    EXPECT_EQ(menu->getText(), "Lab 2");
    settle();
    harness.typeText("b");
    EXPECT_EQ(menu->getText(), "Lab 2b") << "the box keeps the keys once the panel has faded in";

    // Covered and brought back, the box has the keys again.
    controller->addMenu(tavik_test::ButtonPanel::make("over"), cocos2d::Rect::ZERO);
    settle();
    closeByClickBeside();
    ASSERT_EQ(controller->getTopMenu(), menu);
    harness.typeText("c");
    EXPECT_EQ(menu->getText(), "Lab 2bc");
}

TEST_F(LabelInputMenuTest, TypingStopsAtOneHundredCharactersAndReportsOnlyOnClose) {
    LabelInputMenu* menu = push(&delegate);
    ASSERT_TRUE(menu->getEditBox()->isEditing());
    harness.typeText(std::string(99, 'a'));
    harness.typeText("\xe5\x90\x8d");  // the 100th character is a three-byte one
    harness.typeText("b");
    harness.step();
    EXPECT_EQ(menu->getText(), std::string(99, 'a') + "\xe5\x90\x8d") << "the 101st character is refused";

    EXPECT_TRUE(delegate.texts.empty()) << "typing reports nothing";
    // Return closes the panel as a click beside it does, and the text is reported then.
    harness.keyPress(cocos2d::EventKeyboard::KeyCode::KEY_ENTER);
    harness.keyRelease(cocos2d::EventKeyboard::KeyCode::KEY_ENTER);
    settle();
    EXPECT_EQ(controller->getTopMenu(), nullptr);
    EXPECT_EQ(delegate.texts, std::vector<std::string>({std::string(99, 'a') + "\xe5\x90\x8d"}));
}

TEST_F(LabelInputMenuTest, KeypadEnterClosesThePanelAsReturnDoes) {
    push(&delegate);
    harness.typeText("Lab 3");
    harness.keyPress(cocos2d::EventKeyboard::KeyCode::KEY_KP_ENTER);
    harness.keyRelease(cocos2d::EventKeyboard::KeyCode::KEY_KP_ENTER);
    settle();
    EXPECT_EQ(controller->getTopMenu(), nullptr);
    EXPECT_EQ(delegate.texts, std::vector<std::string>({"Lab 3"}));
}

TEST_F(LabelInputMenuTest, EscapeCancelsThePanelInTheBoxOrBesideItAndReturnClosesOnlyTheTop) {
    auto press = [this](cocos2d::EventKeyboard::KeyCode key) {
        harness.keyPress(key);
        harness.keyRelease(key);
        settle();
    };
    tavik_test::ButtonPanel* below = tavik_test::ButtonPanel::make("below");
    controller->addMenu(below, cocos2d::Rect::ZERO);
    settle();
    LabelInputMenu* menu = push(&delegate, "Lab 2");
    harness.typeText("b");
    press(cocos2d::EventKeyboard::KeyCode::KEY_ESCAPE);  // in the box: the entry is cancelled
    EXPECT_EQ(controller->getTopMenu(), below);
    EXPECT_TRUE(delegate.texts.empty()) << "a cancelled entry hands over no text";
    EXPECT_EQ(delegate.cancels, 1);
    press(cocos2d::EventKeyboard::KeyCode::KEY_ESCAPE);  // the second press closes the panel below
    EXPECT_EQ(controller->getTopMenu(), nullptr);
    EXPECT_EQ(delegate.cancels, 1);

    // With the box left by a click on the panel's title, Escape cancels all the same.
    menu = push(&delegate, "Lab 4");
    harness.tap(menu->getTitleLabel()->convertToWorldSpace(cocos2d::Vec2(5, 5)));
    harness.step();
    ASSERT_FALSE(menu->getEditBox()->isEditing());
    ASSERT_EQ(controller->getTopMenu(), menu);
    press(cocos2d::EventKeyboard::KeyCode::KEY_ESCAPE);
    EXPECT_EQ(controller->getTopMenu(), nullptr);
    EXPECT_TRUE(delegate.texts.empty());
    EXPECT_EQ(delegate.cancels, 2);

    // Return in a box under another panel closes nothing of the panel above.
    LabelInputMenu* lower = push(&delegate, "x");
    clickInto(lower);
    tavik_test::ButtonPanel* over = tavik_test::ButtonPanel::make("over");
    controller->addMenu(over, cocos2d::Rect::ZERO);
    settle();
    lower->editBoxReturn(lower->getEditBox());
    settle();
    EXPECT_EQ(controller->getTopMenu(), over);
}

TEST_F(LabelInputMenuTest, JapaneseArrivesAsUtf8AndCoveringThePanelReportsIt) {
    LabelInputMenu* menu = push(&delegate, "東京");
    harness.typeText("本社 3階");
    harness.step();
    EXPECT_TRUE(capture("label-input-japanese"));
    const std::string typed = "東京本社 3階";
    EXPECT_EQ(menu->getText(), typed);

    controller->addMenu(tavik_test::ButtonPanel::make("over"), cocos2d::Rect::ZERO);
    settle();
    EXPECT_EQ(delegate.texts, std::vector<std::string>({typed}));
    closeByClickBeside();
    EXPECT_EQ(controller->getTopMenu(), menu);
    EXPECT_EQ(menu->getText(), typed) << "the text stays while the panel lives";
    closeByClickBeside();
    EXPECT_EQ(delegate.texts, std::vector<std::string>({typed, typed}));
}

TEST_F(LabelInputMenuTest, PanelWithoutDelegateClosesSilently) {
    LabelInputMenu* menu = push(nullptr, "kept");
    clickInto(menu);
    harness.typeText("!");
    closeByClickBeside();
    EXPECT_TRUE(controller->getMenus().empty());
}

}  // namespace
