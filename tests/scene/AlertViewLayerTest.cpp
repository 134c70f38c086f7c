// The modal alert on a real scene: its parts and button rows for each combination of texts,
// the pressed button's index reaching the delegate once, clicks swallowed while it is up,
// a message too long for the window, and Escape.
#include "scene/AlertViewLayer.h"

#include <gtest/gtest.h>

#include "2d/Label.h"
#include "MenuTestSupport.h"
#include "base/EventDispatcher.h"
#include "base/EventListenerKeyboard.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/ScrollView.h"

namespace {

using cocos2d::Node;
using cocos2d::Vec2;
using cocos2d::ui::Button;

// Keeps every call and not just the last, so a second report from the same alert shows up as an
// extra entry.
class RecordingDelegate : public AlertViewDelegate {
  public:
    void alertViewDidDismissWithButtonIndex(AlertViewLayer* alert, int buttonIndex) override {
        alerts.push_back(alert);
        indexes.push_back(buttonIndex);
    }
    std::vector<AlertViewLayer*> alerts;
    std::vector<int> indexes;
};

class AlertViewLayerTest : public tavik_test::MenuFixture {
  protected:
    // The delegate is set before show(), so no answer can be missed. The 30 frames let the fade-in
    // end, which the opacity checks and the clicks of the tests count on.
    AlertViewLayer* showAlert(const std::string& title, const std::string& message, const std::string& cancel,
                              const std::vector<std::string>& others) {
        AlertViewLayer* alert = AlertViewLayer::create(title, message, cancel, others);
        alert->setDelegate(&delegate);
        // Kept past its removal so that the test can look at it afterwards.
        alert->retain();
        kept.push_back(alert);
        alert->show();
        harness.stepFrames(30);
        return alert;
    }
    // A button's tag is its index: -1 for cancel, 0 and up for the others. The type has to be
    // checked as well, because -1 is also the tag of a cocos2d node that was given none, such as a
    // label. Gives nullptr when the alert has no such button.
    static Button* buttonOf(AlertViewLayer* alert, int index) {
        Node* container = alert->getChildByTag(AlertViewLayer::kContainerTag);
        for (Node* child : container->getChildren()) {
            if (auto* button = dynamic_cast<Button*>(child); button != nullptr && button->getTag() == index) {
                return button;
            }
        }
        return nullptr;
    }
    // Node space starts at the lower left corner whatever the anchor point is, so half the size is
    // the middle.
    static Vec2 centreOf(Node* node) {
        return node->convertToWorldSpace(
            Vec2(node->getContentSize().width / 2, node->getContentSize().height / 2));
    }
    // Taps a place on the window and doesn't call the button's callback, so whatever lies on top
    // there gets the click. The tests for swallowed clicks depend on this.
    void click(Node* node) { harness.tap(centreOf(node)); }

    // Gives back the references taken in showAlert while the harness still stands, and only then
    // lets the base class take it down.
    void TearDown() override {
        for (AlertViewLayer* alert : kept) {
            alert->release();
        }
        tavik_test::MenuFixture::TearDown();
    }

    RecordingDelegate delegate;
    std::vector<AlertViewLayer*> kept;
};

TEST_F(AlertViewLayerTest, PartsAndButtonRowsFollowTheTextsGiven) {
    struct Case {
        const char* name;
        std::string title, message, cancel;
        std::vector<std::string> others;
        // Only one pair of buttons shares a row: two buttons make 1 row, three make 2 and four
        // make 3.
        int rows;  // button rows
    };
    const Case cases[] = {
        {"all parts, two buttons", "Title", "Message", "Cancel", {"OK"}, 1},
        {"no title", "", "Message", "Cancel", {}, 1},
        {"no message", "Title", "", "", {"OK"}, 1},
        {"three buttons", "Title", "Message", "Cancel", {"A", "B"}, 2},
        {"four buttons", "Title", "Message", "Cancel", {"A", "B", "C"}, 3},
        {"no buttons", "Title", "Message", "", {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AlertViewLayer* alert = showAlert(c.title, c.message, c.cancel, c.others);
        ASSERT_EQ(alert->getParent(), scene);
        EXPECT_EQ(alert->getLocalZOrder(), 100);
        EXPECT_EQ(alert->getOpacity(), 127) << "the veil";
        Node* container = alert->getChildByTag(AlertViewLayer::kContainerTag);
        ASSERT_NE(container, nullptr);
        ASSERT_NE(alert->getChildByTag(AlertViewLayer::kSpotlightTag), nullptr);
        Node* background = alert->getChildByTag(AlertViewLayer::kBackgroundTag);
        ASSERT_NE(background, nullptr);
        // The veil is half transparent at 127 of 255, while the panel on it must stay opaque and
        // so must not inherit its parent's opacity.
        EXPECT_EQ(container->getOpacity(), 255);
        EXPECT_FLOAT_EQ(container->getContentSize().width, 384 - 30);
        EXPECT_FLOAT_EQ(background->getContentSize().height, container->getContentSize().height + 25);

        bool hasMessage = false;
        int labels = 0;
        std::vector<float> rowTops;
        for (Node* child : container->getChildren()) {
            // The message is recognised by its scroll view. Its text isn't a direct child of the
            // container, so the label count below covers the title alone and is 1 even when both
            // texts are given.
            hasMessage = hasMessage || dynamic_cast<cocos2d::ui::ScrollView*>(child) != nullptr;
            labels += dynamic_cast<cocos2d::Label*>(child) != nullptr;
            if (auto* button = dynamic_cast<Button*>(child)) {
                const float top = button->getBoundingBox().getMaxY();
                // Buttons count as one row when their top edges are equal. The floats are compared
                // exactly, so buttons of one row must be laid out at the very same height.
                if (std::find(rowTops.begin(), rowTops.end(), top) == rowTops.end()) {
                    rowTops.push_back(top);
                }
            }
        }
        EXPECT_EQ(labels, c.title.empty() ? 0 : 1);
        EXPECT_EQ(hasMessage, !c.message.empty());
        EXPECT_EQ(buttonOf(alert, -1) != nullptr, !c.cancel.empty());
        EXPECT_EQ(static_cast<int>(rowTops.size()), c.rows);
        if (!c.cancel.empty() && !c.others.empty()) {
            EXPECT_LT(buttonOf(alert, -1)->getPositionX(), buttonOf(alert, 0)->getPositionX())
                << "cancel on the left";
        }
        // The alert is removed only when its fade-out has ended, hence the frames before the
        // check. getParent() can still be called then because the fixture holds a reference.
        alert->dismiss(-1);
        harness.stepFrames(30);
        EXPECT_EQ(alert->getParent(), nullptr) << "removed after its fade";
    }
    EXPECT_TRUE(capture("alert-last")) << "the alert without buttons is gone";
}

TEST_F(AlertViewLayerTest, DelegateHearsThePressedButtonOnceAndCancelAsMinusOne) {
    struct Case {
        int pressed;  // -1 the cancel button; -2 taken down by the program
        int reported;
    };
    // The last case calls dismiss twice from the program and must still report -1 just once.
    for (const Case& c : {Case{-1, -1}, Case{0, 0}, Case{2, 2}, Case{-2, -1}}) {
        SCOPED_TRACE(c.pressed);
        delegate.indexes.clear();
        AlertViewLayer* alert = showAlert("Title", "Message", "Cancel", {"A", "B", "C"});
        if (c.pressed == -2) {
            alert->dismiss(-1);
            alert->dismiss(-1);
        } else {
            // Two quick clicks: the second lands during the fade-out.
            click(buttonOf(alert, c.pressed));
            harness.step();
            click(buttonOf(alert, c.pressed));
            harness.step();
            // The third click goes to a different button: B after A, otherwise A. An answer
            // already given must be neither repeated nor replaced while the alert fades.
            click(buttonOf(alert, c.pressed == 0 ? 1 : 0));
        }
        harness.stepFrames(30);
        EXPECT_EQ(delegate.indexes, std::vector<int>({c.reported}));
        EXPECT_EQ(delegate.alerts.back(), alert);
        EXPECT_EQ(alert->getParent(), nullptr);
    }
}

// With a cancel button Escape reports -1, and with a single other button it reports 0. Given two
// choices and no cancel there is no answer to assume, so the alert stays up and the delegate hears
// nothing.
TEST_F(AlertViewLayerTest, EscapeAnswersAsTheCancelOrTheOnlyButtonAndGoesNoFurther) {
    int heardBelow = 0;
    auto* below = cocos2d::EventListenerKeyboard::create();
    below->onKeyPressed = [&heardBelow](cocos2d::EventKeyboard::KeyCode, cocos2d::Event*) { ++heardBelow; };
    // Listeners with scene graph priority are called from the topmost node down. This one sits on
    // the scene, under the alert, and hears a key only if the alert lets it through.
    scene->getEventDispatcher()->addEventListenerWithSceneGraphPriority(below, scene);
    struct Case {
        const char* name;
        std::string cancel;
        std::vector<std::string> others;
        std::vector<int> reported;  // empty: the alert stays up
    };
    const Case cases[] = {
        {"cancel and others", "Cancel", {"A", "B"}, {-1}},
        {"a notice with one button", "", {"OK"}, {0}},
        {"a choice without cancel", "", {"Replace", "Keep"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        delegate.indexes.clear();
        AlertViewLayer* alert = showAlert("Title", "Message", c.cancel, c.others);
        harness.keyPress(cocos2d::EventKeyboard::KeyCode::KEY_ESCAPE);
        harness.keyPress(cocos2d::EventKeyboard::KeyCode::KEY_ESCAPE);  // a second press is no second answer
        harness.stepFrames(30);
        EXPECT_EQ(delegate.indexes, c.reported);
        EXPECT_EQ(alert->getParent() != nullptr, c.reported.empty());
        // An alert left up would take the Escape meant for the next case. The -1 this reports is
        // cleared at the start of the next round.
        if (alert->getParent() != nullptr)
            alert->dismiss(-1);
        harness.stepFrames(30);
    }
    // Covers all six key presses, including those the alert gave no answer to and those during a
    // fade-out.
    EXPECT_EQ(heardBelow, 0);
}

TEST_F(AlertViewLayerTest, ClicksBelowAreSwallowedWhileTheAlertIsUp) {
    Button* below = Button::create("ButtonUnselected.png");
    below->setScale9Enabled(true);
    below->setContentSize(cocos2d::Size(200, 60));
    below->setPosition(Vec2(120, 600));
    int pressed = 0;
    below->addClickEventListener([&pressed](cocos2d::Ref*) { ++pressed; });
    scene->addChild(below);

    // Without message or buttons there is no child control to catch the click, so the layer itself
    // has to swallow it.
    AlertViewLayer* alert = showAlert("Title", "", "", {});
    click(below);
    harness.step();
    EXPECT_EQ(pressed, 0);
    alert->dismiss(-1);
    // One frame after dismiss the fade has begun but the alert is still on the scene, so it must
    // go on taking clicks.
    harness.step();
    click(below);
    harness.step();
    EXPECT_EQ(pressed, 0) << "also while it fades out";
    harness.stepFrames(30);
    click(below);
    harness.step();
    EXPECT_EQ(pressed, 1) << "gone: the window takes clicks again";
}

TEST_F(AlertViewLayerTest, TooLongMessageScrollsAndThePanelSpansTheVisibleHeight) {
    std::string message;
    for (int i = 0; i < 80; ++i) {
        message += "Line " + std::to_string(i) + " of a message far too long for the window.\n";
    }
    AlertViewLayer* alert = showAlert("Title", message, "Cancel", {"OK"});
    Node* background = alert->getChildByTag(AlertViewLayer::kBackgroundTag);
    // 80 lines don't fit, so the panel stops growing at the visible height of 640 and the rest of
    // the text is reached by scrolling.
    EXPECT_FLOAT_EQ(background->getContentSize().height, 640.0f);
    cocos2d::ui::ScrollView* scroll = nullptr;
    for (Node* child : alert->getChildByTag(AlertViewLayer::kContainerTag)->getChildren()) {
        scroll = scroll ? scroll : dynamic_cast<cocos2d::ui::ScrollView*>(child);
    }
    ASSERT_NE(scroll, nullptr);
    EXPECT_TRUE(scroll->isBounceEnabled());
    EXPECT_GT(scroll->getInnerContainerSize().height, scroll->getContentSize().height);
    EXPECT_NE(buttonOf(alert, 0), nullptr);
    // The box is in the container's coordinates, so 0 is the container's bottom edge. A long
    // message must not push the buttons below it.
    EXPECT_GE(buttonOf(alert, 0)->getBoundingBox().getMinY(), 0.0f) << "buttons stay inside the panel";
}

TEST_F(AlertViewLayerTest, JapaneseAlertAsTheUserSeesIt) {
    showAlert("アクセサリが見つかりません", "USB ケーブルを確認してから、もう一度お試しください。",
              "キャンセル", {"再試行"});
    EXPECT_TRUE(capture("alert-japanese"));
}

}  // namespace
