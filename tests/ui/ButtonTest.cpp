// Buttons: which touch events a press, a drag and a release give, in which states, and what
// the button shows.
#include <string>
#include <vector>

#include "WidgetFixture.h"
#include "ui/Button.h"
#include "ui/Layout.h"

using namespace cocos2d;
using tavik_test::near;

namespace {

// Drives a cocos2d ui::Button with synthetic touches and checks the events it gives, the pixels it
// draws, its size and its clone. The fixture's button writes touch events and clicks into one
// shared list, so a single comparison covers both which callbacks ran and their order. Tests that
// reuse the list clear it before the touch they are about. Colours are read from the drawn scene,
// so a frame has to be stepped between a change of state and its reading.
class ButtonTest : public tavik_test::WidgetFixture {
  protected:
    // A 100 x 40 scale-9 button centred at (150, 100), logging its events.
    ui::Button* makeButton(Node* parent = nullptr) {
        ui::Button* button =
            ui::Button::create("ButtonUnselected.png", "ButtonSelected.png", "ButtonDisabled.png");
        // Has to come before the size: scale 9 turns off adapting to the image, and while a button
        // adapts, a content size is only remembered.
        button->setScale9Enabled(true);
        button->setContentSize(Size(100, 40));
        // With the centred anchor the button covers x 100..200 and y 80..120, which the touch
        // points in the tests rely on.
        button->setPosition(Vec2(150, 100));
        button->addTouchEventListener([this](Ref*, ui::Widget::TouchEventType type) {
            // Indexed by the enum's value, so the names must stay in the order of TouchEventType.
            static const char* names[] = {"began", "moved", "ended", "canceled"};
            events.push_back(names[static_cast<int>(type)]);
        });
        // Logged to the same list, so that the click's place after "ended" is checked as well.
        button->addClickEventListener([this](Ref*) { events.push_back("click"); });
        (parent ? parent : scene)->addChild(button);
        return button;
    }
    std::vector<std::string> events;
};

TEST_F(ButtonTest, EndedOnlyWhenReleasedInsideElseCanceled) {
    struct Case {
        const char* name;
        std::vector<Vec2> moves;
        Vec2 release;
        std::vector<std::string> expected;
    };
    // The button's top edge is at y 120, so (150, 160) is 40 above it and cancels. (200, 120) is
    // its exact top right corner, which still counts as inside.
    const std::vector<Case> cases = {
        {"tap", {}, Vec2(150, 100), {"began", "ended", "click"}},
        {"released outside", {Vec2(150, 160)}, Vec2(150, 160), {"began", "moved", "canceled"}},
        {"out and back in",
         {Vec2(300, 100), Vec2(160, 105)},
         Vec2(160, 105),
         {"began", "moved", "moved", "ended", "click"}},
        {"released on the edge", {}, Vec2(200, 120), {"began", "ended", "click"}},
    };
    ui::Button* button = makeButton();
    for (const Case& c : cases) {
        // One button serves all the cases, so the log has to start empty for each.
        events.clear();
        harness->touchBegan(0, Vec2(150, 100));
        for (const Vec2& m : c.moves) {
            harness->touchMoved(0, m);
        }
        harness->touchEnded(0, c.release);
        EXPECT_EQ(events, c.expected) << c.name;
        // However the touch ended, the button must not go on looking pressed into the next case.
        EXPECT_FALSE(button->isHighlighted()) << c.name;
    }
}

TEST_F(ButtonTest, NoEventsWhenDisabledHiddenOrTouchOff) {
    struct Case {
        const char* name;
        // A plain function pointer, so the lambdas in the table cannot capture; they get both the
        // button and its parent and change one of them.
        void (*apply)(ui::Button*, ui::Layout*);
    };
    const std::vector<Case> cases = {
        {"disabled", [](ui::Button* b, ui::Layout*) { b->setEnabled(false); }},
        {"touch off", [](ui::Button* b, ui::Layout*) { b->setTouchEnabled(false); }},
        {"invisible", [](ui::Button* b, ui::Layout*) { b->setVisible(false); }},
        {"parent invisible", [](ui::Button*, ui::Layout* p) { p->setVisible(false); }},
        {"parent disabled", [](ui::Button*, ui::Layout* p) { p->setEnabled(false); }},
    };
    for (const Case& c : cases) {
        // A new parent and button for each case keep a state set by one from reaching the next.
        ui::Layout* parent = ui::Layout::create();
        scene->addChild(parent);
        ui::Button* button = makeButton(parent);
        c.apply(button, parent);
        events.clear();
        harness->tap(Vec2(150, 100));
        EXPECT_TRUE(events.empty()) << c.name;
        // Takes the button away with its parent; otherwise it would still lie under the next
        // case's tap.
        parent->removeFromParent();
    }
}

TEST_F(ButtonTest, DisabledDuringThePressIsCanceledAtRelease) {
    ui::Button* button = makeButton();
    harness->touchBegan(0, Vec2(150, 100));
    button->setEnabled(false);
    // The release is inside the button, so only the disabling can turn "ended" into "canceled".
    // The press that began is still closed with an event, but gives no click.
    harness->touchEnded(0, Vec2(150, 100));
    EXPECT_EQ(events, (std::vector<std::string>{"began", "canceled"}));
}

TEST_F(ButtonTest, SwallowsTheTouchItClaims) {
    int below = 0;
    auto* listener = EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [&below](Touch*, Event*) {
        ++below;
        // Returning true claims the touch, so the count goes up once for each touch that gets past
        // the button.
        return true;
    };
    Node* ground = Node::create();
    // Behind the button: with scene graph priority the node in front is asked first, so the ground
    // hears only what the button lets through.
    scene->addChild(ground, -1);
    ground->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, ground);
    ui::Button* button = makeButton();
    harness->tap(Vec2(150, 100));
    EXPECT_EQ(below, 0);
    // Also shows that the listener works, so the zero above does mean a swallowed touch.
    harness->tap(Vec2(400, 300));  // beside the button
    EXPECT_EQ(below, 1);
    button->setOpacity(0);  // a transparent button still takes its touches
    harness->tap(Vec2(150, 100));
    EXPECT_EQ(below, 1);
}

TEST_F(ButtonTest, ShowsPressedWhileHeldOrHighlightedAndDisabledWhenNotBright) {
    ui::Button* button = makeButton();
    harness->step();
    // The colours are compared with one another, not with fixed values, so the images only have to
    // differ at the button's centre.
    const Color4B normal = at(150, 100);
    harness->touchBegan(0, Vec2(150, 100));
    harness->step();
    const Color4B pressed = at(150, 100);
    EXPECT_FALSE(near(pressed, normal));
    harness->touchEnded(0, Vec2(150, 100));
    harness->step();
    EXPECT_TRUE(near(at(150, 100), normal));

    button->setHighlighted(true);
    harness->step();
    EXPECT_TRUE(near(at(150, 100), pressed));
    // Taken back first, so that the pressed look in the next frame can only come from the bright
    // style.
    button->setHighlighted(false);
    button->setBrightStyle(ui::Widget::BrightStyle::HIGHLIGHT);
    harness->step();
    EXPECT_TRUE(near(at(150, 100), pressed));

    // Greyed out as a menu does it: bright off, style normal, tinted.
    button->setBright(false);
    // Setting the style after turning bright off must not bring the normal image back; the colour
    // read next has to differ from both normal and pressed.
    button->setBrightStyle(ui::Widget::BrightStyle::NORMAL);
    harness->step();
    const Color4B disabled = at(150, 100);
    EXPECT_FALSE(near(disabled, normal));
    EXPECT_FALSE(near(disabled, pressed));
    button->setColor(Color3B(64, 64, 64));
    harness->step();
    const Color4B tinted = at(150, 100);
    // The channels are bytes but are added as int, so the sums, at most 765, cannot wrap.
    EXPECT_LT(tinted.r + tinted.g + tinted.b, disabled.r + disabled.g + disabled.b);
}

TEST_F(ButtonTest, SizeFollowsTheImageUntilScale9OrAdaptationOff) {
    ui::Button* image = ui::Button::create("ButtonUnselected.png");
    EXPECT_EQ(image->getContentSize(), Size(48, 30));
    EXPECT_EQ(image->getNormalTextureSize(), Size(48, 30));
    image->setContentSize(Size(200, 50));  // remembered, not applied while adapting
    EXPECT_EQ(image->getContentSize(), Size(48, 30));
    // Turning the adapting off applies the remembered 200 x 50 without setting it again.
    image->ignoreContentAdaptWithSize(false);
    EXPECT_EQ(image->getContentSize(), Size(200, 50));

    ui::Button* scaled = ui::Button::create("ButtonUnselected.png");
    scaled->setScale9Enabled(true);
    EXPECT_FALSE(scaled->isIgnoreContentAdaptWithSize());
    scaled->setContentSize(Size(120, 44));
    EXPECT_EQ(scaled->getContentSize(), Size(120, 44));
    scaled->setTitleText("Run");
    // The title sits in the middle of the box: half of 120 x 44.
    EXPECT_EQ(scaled->getTitleRenderer()->getPosition(), Vec2(60, 22));

    // With no image to follow, the button takes its size from its title.
    ui::Button* titleOnly = ui::Button::create();
    titleOnly->setTitleFontName(tavik_test::kFont);
    titleOnly->setTitleFontSize(16);
    titleOnly->setTitleText("SSID+");
    EXPECT_EQ(titleOnly->getContentSize(), titleOnly->getTitleRenderer()->getContentSize());
    // Without this the comparison above would also pass if both sizes were zero.
    EXPECT_GT(titleOnly->getContentSize().width, 20);
    EXPECT_EQ(titleOnly->getTitleText(), "SSID+");
}

TEST_F(ButtonTest, TitleRendererCanBeMovedAndScaledUntilTheNextImageChange) {
    ui::Button* button = makeButton();
    button->setTitleText("Mode");
    button->getTitleRenderer()->setPosition(50, 10);
    button->getTitleRenderer()->setScale(0.5f);
    EXPECT_EQ(button->getTitleRenderer()->getPosition(), Vec2(50, 10));
    button->loadTextureNormal("ButtonSelected.png");
    // Loading an image puts the title back in the middle of the 100 x 40 button, (50, 20), but
    // leaves its scale alone.
    EXPECT_EQ(button->getTitleRenderer()->getPosition(), Vec2(50, 20));
    EXPECT_EQ(button->getTitleRenderer()->getScale(), 0.5f);
}

TEST_F(ButtonTest, CloneCopiesImagesTitleAndHandlers) {
    ui::Button* button = makeButton();
    button->setTitleText("Copy");
    button->setTitleColor(Color3B(127, 127, 127));
    button->setTag(7);
    auto* copy = dynamic_cast<ui::Button*>(button->clone());
    // Stops the test here, before a null pointer is used, if the clone is not a Button.
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getContentSize(), Size(100, 40));
    EXPECT_TRUE(copy->isScale9Enabled());
    EXPECT_EQ(copy->getTitleText(), "Copy");
    EXPECT_EQ(copy->getTitleColor(), Color3B(127, 127, 127));
    EXPECT_EQ(copy->getTag(), 7);
    // The copy now covers x 300..400, clear of the original at 100..200, so the tap can reach only
    // the copy. Its handlers write to the same list as the original's.
    copy->setPosition(Vec2(350, 100));
    scene->addChild(copy);
    events.clear();
    harness->tap(Vec2(350, 100));
    EXPECT_EQ(events, (std::vector<std::string>{"began", "ended", "click"}));
}

}  // namespace
