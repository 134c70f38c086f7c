// Table views: cells made only for the rows in view and reused through 1,000 rows, taps on
// the right row, offsets, reloads and single-row updates.
#include <set>
#include <string>
#include <vector>

#include "WidgetFixture.h"
#include "base/EventListenerMouse.h"
#include "base/EventMouse.h"
#include "extension/TableView.h"
#include "extension/TableViewCell.h"
#include "extension/TableViewDataSource.h"
#include "extension/TableViewDelegate.h"

using namespace cocos2d;
using namespace cocos2d::extension;

namespace {

// Rows 20 points high; counts the cells it had to make and the taps it heard.
class Rows : public TableViewDataSource, public TableViewDelegate {
  public:
    explicit Rows(std::ptrdiff_t count) : count(count) {}
    Size cellSizeForTable(TableView*) override { return Size(200, 20); }
    // A dequeued cell still carries what its previous row put in it, so everything that depends on
    // the row is written after the branch, for new and reused cells alike.
    TableViewCell* tableCellAtIndex(TableView* table, std::ptrdiff_t idx) override {
        TableViewCell* cell = table->dequeueCell();
        if (!cell) {
            cell = new TableViewCell();
            cell->init();
            // A new object starts with one reference; autorelease gives that one up later, so the
            // cell lives on through the reference its parent takes.
            cell->autorelease();
            cell->setContentSize(Size(200, 20));
            ++made;
        }
        cell->setTag(static_cast<int>(idx));  // what the row shows
        // Kept in the order of the requests, repeats included, so that a test can tell which rows
        // were asked for and how often.
        asked.push_back(idx);
        return cell;
    }
    // The count is read afresh on every call, so a test can change it and reload the table.
    std::ptrdiff_t numberOfCellsInTableView(TableView*) override {
        ++counted;
        return count;
    }
    void tableCellTouched(TableView*, TableViewCell* cell) override { touched.push_back(cell->getIdx()); }

    std::ptrdiff_t count;
    int made = 0;
    int counted = 0;
    std::vector<std::ptrdiff_t> asked;
    std::vector<std::ptrdiff_t> touched;
};

// The table covers x 100 to 300 and y 100 to 200 with y pointing up. At rest on the top row, row n
// therefore lies between y 180 - 20n and 200 - 20n.
class TableViewTest : public tavik_test::WidgetFixture {
  protected:
    // A 200 x 100 view at (100, 100): five rows in view.
    TableView* makeTable(Rows& rows) {
        TableView* table = TableView::create(&rows, Size(200, 100));
        table->setDirection(ScrollView::Direction::VERTICAL);
        table->setVerticalFillOrder(TableView::VerticalFillOrder::TOP_DOWN);
        table->setDelegate(&rows);
        table->setBounceable(true);
        table->setPosition(Vec2(100, 100));
        // This offset does not last: the tests expect the reload below to leave row 0 at the top,
        // which for 1,000 rows is an offset of -19900.
        table->setContentOffset(Vec2(0, 0), false);
        table->reloadData();
        scene->addChild(table);
        harness->step();
        return table;
    }
    // Reads the rows from the container's children, not from the table's own records. The cast
    // holds as long as the container has nothing but cells in it. A set makes the result
    // independent of the order in which cells were added.
    std::set<std::ptrdiff_t> shown(TableView* table) {
        std::set<std::ptrdiff_t> rows;
        for (Node* child : table->getContainer()->getChildren()) {
            rows.insert(static_cast<TableViewCell*>(child)->getIdx());
        }
        return rows;
    }
};

TEST_F(TableViewTest, ReloadShowsTheFirstRowsFromTheTop) {
    Rows rows(1000);
    TableView* table = makeTable(rows);
    EXPECT_EQ(table->getContainer()->getContentSize(), Size(200, 20000));
    EXPECT_EQ(table->minContainerOffset(), Vec2(0, 100 - 20000));
    // The offset is where the content's bottom edge lies relative to the view's. Content 20000
    // high has its top edge level with the view's at 100 - 20000 = -19900, and offset 0 shows the
    // last rows.
    EXPECT_EQ(table->getContentOffset(), Vec2(0, 100 - 20000));
    EXPECT_EQ(shown(table), (std::set<std::ptrdiff_t>{0, 1, 2, 3, 4}));
    TableViewCell* first = table->cellAtIndex(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getTag(), 0);
    // Cells are placed by their bottom-left corner, so the first row starts 20 points below the
    // content's top edge.
    EXPECT_EQ(first->getPosition(), Vec2(0, 20000 - 20));

    // A short table: the rows at the top of the view.
    Rows few(2);
    TableView* shortTable = makeTable(few);
    // Two rows are 40 points high; lifting them by 100 - 40 = 60 puts them against the top edge.
    EXPECT_EQ(shortTable->getContentOffset(), Vec2(0, 60));
    EXPECT_EQ(shown(shortTable), (std::set<std::ptrdiff_t>{0, 1}));
}

TEST_F(TableViewTest, ScrollingThroughAThousandRowsReusesAHandfulOfCells) {
    Rows rows(1000);
    TableView* table = makeTable(rows);
    const int countedBefore = rows.counted;
    // Steps of 7 do not divide the row height, so the borders of the rows fall at changing places
    // in the view. Off a border, 100 points touch six rows, for example 13 + 4 x 20 + 7, hence the
    // limit of 6.
    for (float y = table->minContainerOffset().y; y <= 0.0f; y += 7.0f) {
        table->setContentOffset(Vec2(0, y));
        EXPECT_LE(table->getUsedCellCount(), 6u);
    }
    // The loop stops short of the end: 2842 steps of 7 lead from -19900 to -6. The last rows need
    // this exact offset.
    table->setContentOffset(Vec2(0, 0));
    EXPECT_EQ(shown(table), (std::set<std::ptrdiff_t>{995, 996, 997, 998, 999}));
    // Six cells can be in use at once, and one spare is allowed on top.
    EXPECT_LE(rows.made, 7);
    EXPECT_GT(rows.counted, countedBefore + 1000);  // asked again while scrolling
    for (Node* child : table->getContainer()->getChildren()) {
        auto* cell = static_cast<TableViewCell*>(child);
        EXPECT_EQ(cell->getTag(), cell->getIdx());  // every reused cell refilled for its row
    }
}

TEST_F(TableViewTest, DraggingScrollsWithInertiaAndReusesCells) {
    Rows rows(1000);
    TableView* table = makeTable(rows);
    const float top = table->getContentOffset().y;
    // The finger moves 80 points in four moves of 20 and is still moving when it lets go.
    drag(Vec2(200, 110), Vec2(200, 190), 4);  // a flick upwards: later rows come into view
    frames(120);
    // The finger alone accounts for 80 points, so passing 200 takes a coast of more than 120. By
    // then ten rows have gone by, and row 0 must have left the view.
    EXPECT_GT(table->getContentOffset().y, top + 200);
    EXPECT_LE(rows.made, 7);
    EXPECT_TRUE(rows.touched.empty());
    EXPECT_FALSE(shown(table).count(0));
}

TEST_F(TableViewTest, ATapReportsTheRowUnderIt) {
    Rows rows(1000);
    TableView* table = makeTable(rows);
    harness->tap(Vec2(150, 195));  // top row of the view: row 0
    harness->tap(Vec2(150, 125));  // fourth row: row 3
    EXPECT_EQ(rows.touched, (std::vector<std::ptrdiff_t>{0, 3}));
    // The view's top edge now lies 10010 points below the top of the content. Row 500 spans 10000
    // to 10020, so its lower half fills y 190 to 200 and row 501 follows from 170 to 190.
    table->setContentOffset(Vec2(0, table->minContainerOffset().y + 20 * 500 + 10));  // row 500 half shown
    harness->tap(Vec2(150, 195));
    EXPECT_EQ(rows.touched.back(), 500);
    harness->tap(Vec2(150, 185));
    EXPECT_EQ(rows.touched.back(), 501);
    // Outside the view, or a drag: no tap.
    rows.touched.clear();
    // x 350 is to the right of the table, which ends at 300.
    harness->tap(Vec2(350, 150));
    // Starts and ends inside the table, so only the 20 points of movement keep it from being a
    // tap.
    drag(Vec2(150, 150), Vec2(150, 170), 4);
    EXPECT_TRUE(rows.touched.empty());
}

TEST_F(TableViewTest, ATouchThatStopsACoastIsNoTap) {
    Rows rows(1000);
    makeTable(rows);
    drag(Vec2(200, 110), Vec2(200, 190), 4);
    // One frame only, so that the table is still coasting when the next touch lands.
    harness->step();
    harness->tap(Vec2(150, 150));
    EXPECT_TRUE(rows.touched.empty());
    // The same tap again, now on a table at rest, shows that the first was swallowed because of
    // the coast and not because of its place.
    harness->tap(Vec2(150, 150));
    EXPECT_EQ(rows.touched.size(), 1u);
}

TEST_F(TableViewTest, RowsTappedBelowAShortTableAreNoRows) {
    Rows few(2);
    makeTable(few);
    // The two rows cover y 160 to 200, so this point is 10 points below the last one.
    harness->tap(Vec2(150, 150));  // under the two rows at the top
    EXPECT_TRUE(few.touched.empty());
    harness->tap(Vec2(150, 190));
    EXPECT_EQ(few.touched, (std::vector<std::ptrdiff_t>{0}));
}

TEST_F(TableViewTest, UpdateCellAtIndexAsksForThatRowAgain) {
    Rows rows(10);
    TableView* table = makeTable(rows);
    // Drops the requests made by the first load, so that the list holds those of the updates
    // alone.
    rows.asked.clear();
    for (std::ptrdiff_t i = 0; i < 12; ++i) {
        table->updateCellAtIndex(i);  // rows out of view (and past the end) are left alone
    }
    // One request for each row in view and none for rows 5 to 11, of which 10 and 11 do not exist.
    EXPECT_EQ(rows.asked, (std::vector<std::ptrdiff_t>{0, 1, 2, 3, 4}));
    EXPECT_EQ(shown(table), (std::set<std::ptrdiff_t>{0, 1, 2, 3, 4}));
    // Five cells are in view; one more may be made while a row is being replaced.
    EXPECT_LE(rows.made, 6);
}

TEST_F(TableViewTest, AReloadWithFewerRowsKeepsNoStaleCells) {
    Rows rows(1000);
    TableView* table = makeTable(rows);
    // Brings rows 995 to 999 into view, none of which exists after the reload.
    table->setContentOffset(Vec2(0, 0));
    rows.count = 3;
    table->reloadData();
    EXPECT_EQ(shown(table), (std::set<std::ptrdiff_t>{0, 1, 2}));
    rows.count = 0;
    table->reloadData();
    EXPECT_TRUE(shown(table).empty());
    // With no rows left, a tap in the middle of the view must find no old cell to report.
    harness->tap(Vec2(150, 150));
    EXPECT_TRUE(rows.touched.empty());
}

TEST_F(TableViewTest, TheWheelOverTheTableScrollsItsRowsAndShortTablesLetItPass) {
    Rows rows(1000);
    TableView* table = makeTable(rows);  // 200 x 100 at (100, 100)
    const float top = table->minContainerOffset().y;
    harness->scrollAt(Vec2(200, 150), 0, -1);  // towards the user: later rows
    EXPECT_EQ(table->getContentOffset().y, top + ScrollView::kWheelStepPoints);
    // Exactly five rows starting at row 2 means that the view moved by two whole rows, so this
    // line relies on a wheel step of 40 points.
    EXPECT_EQ(shown(table), (std::set<std::ptrdiff_t>{2, 3, 4, 5, 6}));
    // Five steps back after one forward would overshoot by four; the wheel stops at the limit even
    // though the table may bounce.
    harness->scrollAt(Vec2(200, 150), 0, 5);  // back past the top: it stops there
    EXPECT_EQ(table->getContentOffset().y, top);
    harness->scrollAt(Vec2(50, 150), 0, -1);  // beside the table
    EXPECT_EQ(table->getContentOffset().y, top);

    Rows few(2);
    TableView* shortTable = makeTable(few);
    // Moved away from the first table, so that the wheel event below meets only the short one.
    shortTable->setPosition(Vec2(100, 300));
    int passedOn = 0;
    auto* below = EventListenerMouse::create();
    below->onMouseScroll = [&passedOn](EventMouse*) { ++passedOn; };
    // The listener sits on the scene, behind the table, so it hears the event only if the table
    // does not keep it.
    scene->getEventDispatcher()->addEventListenerWithSceneGraphPriority(below, scene);
    harness->scrollAt(Vec2(200, 350), 0, -1);
    // The content is lower than the view and has nowhere to go: the offset stays, and the event
    // travels on.
    EXPECT_EQ(shortTable->getContentOffset(), Vec2(0, 60));
    EXPECT_EQ(passedOn, 1);
}

}  // namespace
