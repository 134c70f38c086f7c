// List views: item placement, jumps and scrolls to an item, the item nearest a point, and
// plain nodes in the container.
#include <vector>

#include "WidgetFixture.h"
#include "ui/ListView.h"

using namespace cocos2d;

namespace {

// Checks where a vertical list puts its items and how jumps, timed scrolls and drags move its
// container. makeList builds and lays out the list for the tests, apart from the one about plain
// nodes, and tags each item with its index so that a test can still tell it after a removal.
// centreInView adds the container's offset to an item's position, which turns container
// coordinates into the view's; a centred item gives 67.5, half of 135.
class ListViewTest : public tavik_test::WidgetFixture {
  protected:
    // A 100 x 135 wheel of `rows` items 24 high, 4 apart.
    ui::ListView* makeList(int rows) {
        ui::ListView* list = ui::ListView::create();
        list->setDirection(ui::ScrollView::Direction::VERTICAL);
        list->setContentSize(Size(100, 135));
        list->setPosition(Vec2(50, 50));
        list->setItemsMargin(4);
        list->setGravity(ui::ListView::Gravity::RIGHT);
        list->setBounceEnabled(true);
        list->setScrollBarEnabled(false);
        for (int i = 0; i < rows; ++i) {
            ui::Widget* item = ui::Widget::create();
            item->setContentSize(Size(60, 24));
            item->setTag(i);
            list->pushBackCustomItem(item);
        }
        scene->addChild(list);
        // Places the items at once, as tests read positions before a frame has run.
        list->doLayout();
        return list;
    }
    // An item's centre in the list's view.
    float centreInView(ui::ListView* list, std::size_t i) {
        // A widget's position is its centre here, as its default anchor is the middle.
        return list->getInnerContainerPosition().y + list->getItem(i)->getPositionY();
    }
};

TEST_F(ListViewTest, ItemsStackFromTheTopWithMarginAndGravity) {
    ui::ListView* list = makeList(10);
    EXPECT_EQ(list->getItems().size(), 10u);
    // Ten items and nine gaps: 240 + 36 = 276, with no margin above the first or below the last.
    EXPECT_EQ(list->getInnerContainerSize(), Size(100, 10 * 24 + 9 * 4));
    ui::Widget* first = list->getItem(0);
    EXPECT_EQ(first->getBoundingBox().origin, Vec2(40, 276 - 24));  // right-aligned
    EXPECT_EQ(list->getItem(1)->getBoundingBox().getMaxY(), 276 - 24 - 4);
    EXPECT_EQ(list->getIndex(list->getItem(3)), 3);
    list->removeItem(0);
    list->doLayout();
    EXPECT_EQ(list->getItem(0)->getTag(), 1);
    EXPECT_EQ(list->getInnerContainerSize().height, 9 * 24 + 8 * 4);
}

TEST_F(ListViewTest, JumpToItemCentresItEvenAtTheEnds) {
    ui::ListView* list = makeList(10);
    // Centring an end item takes the container past its scroll range of -141 to 0. Item 0 has its
    // centre at 264, so the container goes to 67.5 - 264 = -196.5; item 9, at 12, puts it at 55.5.
    for (std::size_t i : {0u, 4u, 9u}) {
        list->jumpToItem(i, Vec2::ANCHOR_MIDDLE, Vec2::ANCHOR_MIDDLE);
        EXPECT_FLOAT_EQ(centreInView(list, i), 67.5f) << "item " << i;
        EXPECT_EQ(list->getCenterItemInCurrentView(), list->getItem(i)) << "item " << i;
    }
    // It stays there until the user drags.
    frames(30);
    EXPECT_FLOAT_EQ(centreInView(list, 9), 67.5f);
}

TEST_F(ListViewTest, ScrollToItemGetsThereInTheGivenTime) {
    ui::ListView* list = makeList(10);
    list->jumpToItem(1, Vec2::ANCHOR_MIDDLE, Vec2::ANCHOR_MIDDLE);
    list->scrollToItem(6, Vec2::ANCHOR_MIDDLE, Vec2::ANCHOR_MIDDLE, 0.5f);
    // Fifteen frames are a quarter of a second, half the scroll's time; 16 more make 31, one over
    // the 30 it needs.
    frames(15);
    EXPECT_NE(list->getCenterItemInCurrentView(), list->getItem(6));
    frames(16);
    EXPECT_FLOAT_EQ(centreInView(list, 6), 67.5f);
    EXPECT_EQ(list->getCenterItemInCurrentView(), list->getItem(6));
}

TEST_F(ListViewTest, ClosestItemToAPointOfTheView) {
    ui::ListView* list = makeList(10);
    list->jumpToTop();  // items 0..4 in view: item i spans 135 - 28 i - 24 .. 135 - 28 i
    struct Case {
        float y;
        int expected;
    };
    // Distance is measured to item centres, at 123 - 28 i. For y 107 item 1 (95) is 12 away and
    // item 0 (123) is 16; for -40 item 6 (-45) wins although it lies below the view.
    for (const Case& c : std::vector<Case>{{130, 0}, {107, 1}, {95, 1}, {67, 2}, {2, 4}, {-40, 6}}) {
        ui::Widget* item = list->getClosestItemToPosition(Vec2(50, c.y), Vec2::ANCHOR_MIDDLE);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->getTag(), c.expected) << "y " << c.y;
    }
    EXPECT_EQ(
        list->getClosestItemToPositionInCurrentView(Vec2(0.5f, 1.0f), Vec2::ANCHOR_MIDDLE_TOP)->getTag(), 0);
    EXPECT_EQ(makeList(0)->getCenterItemInCurrentView(), nullptr);
}

TEST_F(ListViewTest, TouchEventsOfItsOwnAndADragThatMovesIt) {
    ui::ListView* list = makeList(10);
    list->jumpToItem(4, Vec2::ANCHOR_MIDDLE, Vec2::ANCHOR_MIDDLE);
    std::vector<ui::Widget::TouchEventType> seen;
    list->addTouchEventListener([&seen](Ref*, ui::Widget::TouchEventType type) { seen.push_back(type); });
    const float before = list->getInnerContainerPosition().y;
    // With item 4 centred the container is at -84.5, so a drag of 40 stays short of the bottom end
    // at 0.
    drag(Vec2(100, 100), Vec2(100, 140), 8);
    EXPECT_EQ(seen.front(), ui::Widget::TouchEventType::BEGAN);
    EXPECT_EQ(seen.back(), ui::Widget::TouchEventType::ENDED);
    EXPECT_EQ(list->getTouchEndPosition(), Vec2(100, 140));
    EXPECT_GT(list->getInnerContainerPosition().y, before + 20);
}

TEST_F(ListViewTest, PlainNodesStayInAContainerOfTheGivenSize) {
    ui::ListView* list = ui::ListView::create();
    list->setContentSize(Size(200, 100));
    // A LayerColor is no widget, so it does not count as an item, and the container's height
    // cannot come from items.
    LayerColor* page = LayerColor::create(Color4B::WHITE, 160, 300);
    page->setPosition(20, 20);
    list->addChild(page);
    list->setInnerContainerSize(Size(200, 340));
    list->jumpToTop();
    scene->addChild(list);
    frames(2);
    EXPECT_TRUE(list->getItems().empty());
    EXPECT_EQ(list->getInnerContainerSize(), Size(200, 340));
    EXPECT_EQ(list->getInnerContainerPosition().y, -240);
    EXPECT_EQ(page->getPosition(), Vec2(20, 20));
}

}  // namespace
