// Scroll views: dragging, coasting, springing back, their events, clipping, a drag that
// begins on a button, and the mouse wheel.
#include <cmath>
#include <string>
#include <vector>

#include "WidgetFixture.h"
#include "base/EventListenerMouse.h"
#include "base/EventMouse.h"
#include "ui/Button.h"
#include "ui/Layout.h"
#include "ui/ListView.h"
#include "ui/ScrollView.h"
#include "ui/UIDefaults.h"

using namespace cocos2d;
using tavik_test::near;

namespace {

class ScrollViewTest : public tavik_test::WidgetFixture {
  protected:
    // A 200 x 200 view at (100, 60) over a 200 x 600 container.
    ui::ScrollView* makeView(float innerHeight = 600) {
        ui::ScrollView* view = ui::ScrollView::create();
        view->setDirection(ui::ScrollView::Direction::VERTICAL);
        view->setContentSize(Size(200, 200));
        view->setPosition(Vec2(100, 60));
        view->setInnerContainerSize(Size(200, innerHeight));
        view->addEventListener([this](Ref*, ui::ScrollView::EventType type) { events.push_back(type); });
        scene->addChild(view);
        return view;
    }
    float y(ui::ScrollView* view) { return view->getInnerContainerPosition().y; }
    int count(ui::ScrollView::EventType type) const {
        int n = 0;
        for (auto e : events) {
            n += e == type;
        }
        return n;
    }
    std::vector<ui::ScrollView::EventType> events;
};

TEST_F(ScrollViewTest, StartsAtTheTopAndShortContentStaysThere) {
    ui::ScrollView* tall = makeView(600);
    EXPECT_EQ(y(tall), -400);  // the container's top at the view's top
    ui::ScrollView* shorter = makeView(50);
    EXPECT_EQ(shorter->getInnerContainerSize(), Size(200, 200));
    EXPECT_EQ(y(shorter), 0);
    // Growing keeps the top in place.
    tall->jumpToBottom();
    EXPECT_EQ(y(tall), 0);
    tall->setInnerContainerSize(Size(200, 700));
    EXPECT_EQ(y(tall), -100);
}

TEST_F(ScrollViewTest, DragMovesTheContentWithTheFinger) {
    ui::ScrollView* view = makeView();
    // A slow drag (no speed left at the end) up by 100 points.
    drag(Vec2(200, 100), Vec2(200, 200), 10, false);
    harness->stepFrames(10);  // the finger rests before it lets go
    harness->touchEnded(0, Vec2(200, 200));
    // The first kDragThreshold points only decide that it is a drag.
    EXPECT_NEAR(y(view), -400 + 100 - ui::kDragThreshold, 10.0f);
    const float rest = y(view);
    frames(30);
    EXPECT_FLOAT_EQ(y(view), rest);
    EXPECT_GT(count(ui::ScrollView::EventType::SCROLLING), 0);
}

TEST_F(ScrollViewTest, AFlickCoastsAndSlowsDown) {
    ui::ScrollView* view = makeView(4000);
    drag(Vec2(200, 80), Vec2(200, 230), 5);  // 150 points in 5 frames: 1800 points per second
    const float released = y(view);
    EXPECT_TRUE(view->isAutoScrolling());
    harness->step();
    const float first = y(view) - released;
    frames(5);
    harness->step();
    float before = y(view);
    harness->step();
    const float later = y(view) - before;
    EXPECT_GT(first, 10.0f);
    EXPECT_GT(later, 0.0f);
    EXPECT_LT(later, first);
    frames(240);
    EXPECT_FALSE(view->isAutoScrolling());
    EXPECT_GT(y(view), released + 200);
    EXPECT_EQ(count(ui::ScrollView::EventType::AUTOSCROLL_ENDED), 1);

    // Without inertia the content stops with the finger.
    view->setInertiaScrollEnabled(false);
    drag(Vec2(200, 80), Vec2(200, 230), 5);
    before = y(view);
    frames(10);
    EXPECT_FLOAT_EQ(y(view), before);
}

TEST_F(ScrollViewTest, PulledPastAnEndItFollowsHalfwayAndSpringsBack) {
    ui::ScrollView* view = makeView();
    // Pull the top of the content 100 points down (past the top end).
    drag(Vec2(200, 200), Vec2(200, 100), 20, false);
    EXPECT_LT(y(view), -400);
    EXPECT_GT(y(view), -400 - 100);  // resisted
    harness->stepFrames(10);
    harness->touchEnded(0, Vec2(200, 100));
    frames(60);
    EXPECT_FLOAT_EQ(y(view), -400);
    EXPECT_EQ(count(ui::ScrollView::EventType::BOUNCE_TOP), 1);
    EXPECT_EQ(count(ui::ScrollView::EventType::AUTOSCROLL_ENDED), 1);

    // Past the bottom: BOUNCE_BOTTOM; after it the content rests at its bottom end.
    view->jumpToBottom();
    events.clear();
    drag(Vec2(200, 100), Vec2(200, 200), 20, false);
    harness->stepFrames(10);
    harness->touchEnded(0, Vec2(200, 200));
    frames(60);
    EXPECT_FLOAT_EQ(y(view), 0);
    EXPECT_EQ(count(ui::ScrollView::EventType::BOUNCE_BOTTOM), 1);
}

TEST_F(ScrollViewTest, WithoutBounceItStopsAtTheEnd) {
    ui::ScrollView* view = makeView();
    view->setBounceEnabled(false);
    drag(Vec2(200, 200), Vec2(200, 100), 10);
    EXPECT_FLOAT_EQ(y(view), -400);
    view->jumpToBottom();
    events.clear();
    drag(Vec2(200, 60), Vec2(200, 250), 3);  // a flick into the bottom end
    frames(60);
    EXPECT_FLOAT_EQ(y(view), 0);
    EXPECT_EQ(count(ui::ScrollView::EventType::BOUNCE_BOTTOM), 0);
}

TEST_F(ScrollViewTest, ADragThatBeginsOnAButtonScrollsAndCancelsTheButton) {
    ui::ScrollView* view = makeView();
    ui::Layout* content = ui::Layout::create();
    content->setContentSize(Size(200, 600));
    content->setTouchEnabled(false);
    view->addChild(content);
    ui::Button* button = ui::Button::create("ButtonUnselected.png");
    button->setScale9Enabled(true);
    button->setContentSize(Size(180, 40));
    button->setPosition(Vec2(100, 500));  // shown at y 60 + (500 - 400) = 160
    content->addChild(button);
    std::vector<ui::Widget::TouchEventType> seen;
    button->addTouchEventListener([&seen](Ref*, ui::Widget::TouchEventType type) { seen.push_back(type); });

    // A tap still reaches the button.
    harness->tap(Vec2(200, 160));
    EXPECT_EQ(seen, (std::vector<ui::Widget::TouchEventType>{ui::Widget::TouchEventType::BEGAN,
                                                             ui::Widget::TouchEventType::ENDED}));
    EXPECT_FLOAT_EQ(y(view), -400);

    // A small wobble is still a press.
    seen.clear();
    harness->touchBegan(0, Vec2(200, 160));
    harness->touchMoved(0, Vec2(201, 163));
    harness->touchEnded(0, Vec2(201, 163));
    EXPECT_EQ(seen.back(), ui::Widget::TouchEventType::ENDED);

    // A drag becomes a scroll: the button hears CANCELED and nothing after it.
    seen.clear();
    drag(Vec2(200, 160), Vec2(200, 260), 10, false);
    EXPECT_GT(y(view), -400 + 50);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], ui::Widget::TouchEventType::BEGAN);
    EXPECT_EQ(seen[1], ui::Widget::TouchEventType::CANCELED);
    EXPECT_FALSE(button->isHighlighted());
    harness->touchEnded(0, Vec2(200, 260));
    EXPECT_EQ(seen.size(), 2u);
}

TEST_F(ScrollViewTest, ContentOutsideTheViewIsClippedAndNotTouchable) {
    ui::ScrollView* view = makeView();
    view->setScrollBarEnabled(false);
    LayerColor* red = LayerColor::create(Color4B(255, 0, 0, 255), 200, 600);
    view->addChild(red);
    ui::Button* button = ui::Button::create("ButtonUnselected.png");
    button->setPosition(Vec2(100, 100));  // container y 100: shown at -240, below the view
    view->addChild(button);
    int touches = 0;
    button->addTouchEventListener([&touches](Ref*, ui::Widget::TouchEventType) { ++touches; });
    harness->step();
    EXPECT_TRUE(near(at(200, 160), Color4B(255, 0, 0, 255)));
    EXPECT_TRUE(near(at(200, 270), Color4B(0, 0, 0, 255)));  // above the view
    EXPECT_TRUE(near(at(200, 50), Color4B(0, 0, 0, 255)));   // below it
    EXPECT_TRUE(near(at(310, 160), Color4B(0, 0, 0, 255)));  // beside it

    // Move the button out under the view's lower edge, where it would be on screen but clipped.
    button->setPosition(Vec2(100, 390));  // shown at y 50
    harness->tap(Vec2(200, 50));
    EXPECT_EQ(touches, 0);
    button->setPosition(Vec2(100, 420));  // shown at y 80
    harness->tap(Vec2(200, 80));
    EXPECT_GT(touches, 0);
}

TEST_F(ScrollViewTest, ScrollBarSitsFromItsCornerAndFollowsTheContent) {
    ui::ScrollView* view = makeView();
    view->setScrollBarWidth(4);
    view->setScrollBarColor(Color3B(0, 255, 0));
    view->setScrollBarOpacity(255);
    view->setScrollBarPositionFromCornerForVertical(Vec2(2, 8));
    harness->step();
    // Track from y 68 to 252 inside the view's box at x 100..300; the bar is a third of it.
    EXPECT_TRUE(near(at(296, 240), Color4B(0, 255, 0, 255)));
    EXPECT_TRUE(near(at(296, 80), Color4B(0, 0, 0, 255)));
    view->jumpToBottom();
    harness->step();
    EXPECT_TRUE(near(at(296, 80), Color4B(0, 255, 0, 255)));
    EXPECT_TRUE(near(at(292, 80), Color4B(0, 0, 0, 255)));  // 4 points wide, 2 from the edge
    view->setScrollBarEnabled(false);
    harness->step();
    EXPECT_TRUE(near(at(296, 80), Color4B(0, 0, 0, 255)));
}

TEST_F(ScrollViewTest, TimedScrollsEaseToTheirTargetAndReportTheirEnd) {
    ui::ScrollView* view = makeView();
    view->scrollToBottom(0.5f, true);
    harness->step();
    EXPECT_GT(y(view), -400);
    frames(15);  // a quarter second: past half way, eased out
    EXPECT_GT(y(view), -200);
    EXPECT_LT(y(view), 0);
    frames(20);
    EXPECT_FLOAT_EQ(y(view), 0);
    EXPECT_EQ(count(ui::ScrollView::EventType::AUTOSCROLL_ENDED), 1);
    EXPECT_EQ(count(ui::ScrollView::EventType::SCROLL_TO_BOTTOM), 1);
}

TEST_F(ScrollViewTest, TheWheelOverTheViewScrollsWithinItsRangeAndStopsThere) {
    ui::ScrollView* view = makeView();  // 200 x 200 at (100, 60), content 600: y -400 at the top
    int passedOn = 0;
    auto* below = EventListenerMouse::create();
    below->onMouseScroll = [&passedOn](EventMouse*) { ++passedOn; };
    scene->getEventDispatcher()->addEventListenerWithSceneGraphPriority(below, scene);

    harness->scrollAt(Vec2(200, 150), 0, -1);  // towards the user: further down the content
    EXPECT_EQ(y(view), -360);
    EXPECT_GE(count(ui::ScrollView::EventType::SCROLLING), 1);
    harness->scrollAt(Vec2(200, 150), 0, 0.5f);  // half a trackpad step
    EXPECT_EQ(y(view), -380);
    harness->scrollAt(Vec2(200, 150), 0, -50);  // far past the bottom: it stops at the end
    EXPECT_EQ(y(view), 0);
    EXPECT_EQ(count(ui::ScrollView::EventType::SCROLL_TO_BOTTOM), 1);
    harness->scrollAt(Vec2(200, 150), 0, 50);
    EXPECT_EQ(y(view), -400);
    EXPECT_EQ(passedOn, 0);

    // Outside the view, over a view whose content fits, or over a hidden one the wheel goes on.
    harness->scrollAt(Vec2(50, 150), 0, -1);
    EXPECT_EQ(y(view), -400);
    ui::ScrollView* fits = makeView(50);
    fits->setPosition(Vec2(320, 60));
    harness->scrollAt(Vec2(400, 150), 0, -1);
    EXPECT_EQ(y(fits), 0);
    view->setVisible(false);
    harness->scrollAt(Vec2(200, 150), 0, -1);
    EXPECT_EQ(y(view), -400);
    EXPECT_EQ(passedOn, 3);
}

TEST_F(ScrollViewTest, AListMovesAnItemANotchAndAWheelCallbackTakesTheSteps) {
    ui::ListView* list = ui::ListView::create();
    list->setDirection(ui::ScrollView::Direction::VERTICAL);
    list->setContentSize(Size(100, 100));
    list->setPosition(Vec2(50, 50));
    list->setItemsMargin(4);
    for (int i = 0; i < 10; ++i) {
        ui::Widget* item = ui::Widget::create();
        item->setContentSize(Size(60, 26));
        list->pushBackCustomItem(item);
    }
    scene->addChild(list);
    list->doLayout();
    const float top = list->getInnerContainerPosition().y;
    harness->scrollAt(Vec2(100, 100), 0, -2);
    EXPECT_FLOAT_EQ(list->getInnerContainerPosition().y, top + 2 * 30);

    std::vector<float> steps;
    list->setWheelCallback([&steps](float s) { steps.push_back(s); });
    harness->scrollAt(Vec2(100, 100), 0, 1);
    harness->scrollAt(Vec2(100, 100), 0, -0.25f);
    EXPECT_EQ(steps, (std::vector<float>{1, -0.25f}));
    EXPECT_FLOAT_EQ(list->getInnerContainerPosition().y, top + 2 * 30);
}

}  // namespace
