// The wheel picker on the menu controller: its wheels and band for the panel's font size,
// rows preset before the first build and clamped by it, a tap bringing a row under the band
// (and where a tap ends and a drag begins), and the choice reaching the delegate whenever
// the picker leaves the screen.
#include "scene/PickerViewMenu.h"

#include <gtest/gtest.h>

#include <memory>

#include "MenuTestSupport.h"
#include "ui/ImageView.h"
#include "ui/ListView.h"

namespace {

using cocos2d::Vec2;

// Components of row titles; records every report with the rows it read.
class Choices final : public PickerViewDataSource, public PickerViewDelegate {
  public:
    // The object is data source and delegate in one, and it owns its titles. The report list
    // therefore tells both how often the picker reported and what it had taken each time.
    explicit Choices(std::vector<std::vector<std::string>> columns) : columns(std::move(columns)) {}
    unsigned numberOfComponents() override { return static_cast<unsigned>(columns.size()); }
    unsigned numberOfRowsInComponent(unsigned c) override { return static_cast<unsigned>(columns[c].size()); }
    std::string titleForRow(unsigned c, unsigned r) override { return columns[c][r]; }
    // Just the first row of the first component is red and the rest are white, so a picture shows
    // whether colours go to the right row.
    uint32_t colorForRow(unsigned c, unsigned r) override { return c == 0 && r == 0 ? 0xFF0000 : 0xFFFFFF; }
    // The rows are read inside the callback, so a report holds what the picker had taken by then
    // and is not changed by later moves.
    void pickerViewDidSelect(PickerViewMenu* picker) override { reports.push_back(picker->selectedRows()); }

    std::vector<std::vector<std::string>> columns;
    std::vector<std::vector<int32_t>> reports;
};

std::vector<std::string> numbered(const char* stem, int n) {
    std::vector<std::string> rows;
    for (int i = 0; i < n; ++i) {
        rows.push_back(std::string(stem) + " " + std::to_string(i));
    }
    return rows;
}

class PickerViewMenuTest : public tavik_test::MenuFixture {
  protected:
    // Outlives the test body: a picker still open reports to it when the fixture closes it.
    Choices& own(std::vector<std::vector<std::string>> columns) {
        // The vector holds pointers, so a reference returned earlier stays valid when a later call
        // makes the vector grow. Tests that open one picker per case depend on this.
        owned.push_back(std::make_unique<Choices>(std::move(columns)));
        return *owned.back();
    }

    // Opens a picker in the order the tests rely on: source and delegate first, then the
    // controller, then the preset rows, and only then frames. The wheels are not yet built when
    // selectRows is called, so the rows are kept and applied by the first build. An empty list
    // skips the call altogether.
    PickerViewMenu* push(Choices* choices, const std::vector<int32_t>& rows) {
        auto* picker = new PickerViewMenu();
        EXPECT_TRUE(picker->init());
        picker->autorelease();
        picker->setDataSource(choices);
        picker->setDelegate(choices);
        controller->addMenu(picker, cocos2d::Rect(300, 0, 60, 75));
        if (!rows.empty()) {
            picker->selectRows(rows);
        }
        settle();
        return picker;
    }
    // The row's centre includes the current scroll, so it moves as the wheel turns. Compared with
    // wheelMiddle it tells which row stands under the band.
    static Vec2 rowCentre(cocos2d::ui::ListView* wheel, std::size_t row) {
        cocos2d::ui::Widget* item = wheel->getItem(row);
        return item->convertToWorldSpace(
            Vec2(item->getContentSize().width / 2, item->getContentSize().height / 2));
    }
    static float wheelMiddle(cocos2d::ui::ListView* wheel) {
        return wheel->convertToWorldSpace(Vec2(0, wheel->getContentSize().height / 2)).y;
    }
    std::vector<std::unique_ptr<Choices>> owned;

    void closeByClickBeside() {
        // The point lies beside the open panel, and a tap there closes the top one only. The
        // frames after it let the fade end, so that the panel has left the screen and its report
        // has arrived.
        harness.tap(Vec2(900, 600));
        settle();
    }
};

TEST_F(PickerViewMenuTest, WheelsFillThePanelFiveRowsHighUnderOneBand) {
    Choices& choices = own({numbered("Model", 6), numbered("Signal", 9)});
    PickerViewMenu* picker = push(&choices, {});
    ASSERT_EQ(picker->getWheels().size(), 2u);
    EXPECT_FLOAT_EQ(picker->getContentSize().width, 288.0f);
    // Font 16: rows 24 high, wheels 5 x (24 + 3).
    float framesWidth = 0;
    // The pieces form one row of frame images, each as high as a wheel: 5 * 27 = 135. Their widths
    // must add up to the panel's 288 less its margins of 10, with no gap or overlap.
    for (cocos2d::Node* piece : picker->getWheelRow()->getChildren()) {
        EXPECT_FLOAT_EQ(piece->getContentSize().height, 135.0f);
        framesWidth += piece->getContentSize().width;
    }
    EXPECT_EQ(picker->getWheelRow()->getChildrenCount(), 5u) << "edge, wheel, middle, wheel, edge";
    EXPECT_NEAR(framesWidth, 288.0f - 10.0f, 0.01f) << "the frame pieces join edge to edge";
    for (cocos2d::ui::ListView* wheel : picker->getWheels()) {
        EXPECT_FLOAT_EQ(wheel->getContentSize().height, 135.0f);
        EXPECT_FLOAT_EQ(wheel->getPositionY(), 5.0f);
        EXPECT_NEAR(rowCentre(wheel, 0).y, wheelMiddle(wheel), 0.5f) << "row 0 under the band";
    }
    EXPECT_FLOAT_EQ(picker->getContentSize().height, 135.0f + 10.0f);
    // The band is drawn across the middle: blue over the wheel there, not above it.
    const Vec2 middle(rowCentre(picker->getWheels()[0], 0).x + 40, wheelMiddle(picker->getWheels()[0]));
    // Rows are 27 apart, so 10 below the centre is still in the middle row, and 30 above it is
    // already in the next one. The blue must be clearly stronger in the first.
    const cocos2d::Color4B band = harness.pixelAt(int(middle.x), int(middle.y - 10));
    const cocos2d::Color4B above = harness.pixelAt(int(middle.x), int(middle.y + 30));
    EXPECT_GT(band.b, above.b + 40);
    EXPECT_TRUE(capture("picker"));
}

TEST_F(PickerViewMenuTest, ATitleWiderThanItsWheelIsDrawnSmallerAndWhole) {
    Choices& choices = own({{"Lab [00:1a:2b:3c:4d:01]", "非公開ネットワーク [00:1a:2b:3c:4d:02]"}});
    PickerViewMenu* picker = push(&choices, {1});
    ASSERT_EQ(picker->getWheels().size(), 1u);
    cocos2d::ui::ListView* wheel = picker->getWheels()[0];
    const float left = wheel->convertToWorldSpace(Vec2::ZERO).x;
    const float right = wheel->convertToWorldSpace(Vec2(wheel->getContentSize().width, 0)).x;
    for (std::size_t r = 0; r < 2; ++r) {
        // A row's title is found by its tag, which is the row's index.
        cocos2d::Node* title = wheel->getItem(r)->getChildByTag(static_cast<int>(r));
        ASSERT_NE(title, nullptr);
        // The bounding box is in the item's space and already includes the title's scale, so these
        // edges are those of the text as drawn. Using the content size would give the unscaled
        // width and fail for the long title.
        const cocos2d::Rect box = title->getBoundingBox();
        const float from = wheel->getItem(r)->convertToWorldSpace(box.origin).x;
        const float to = wheel->getItem(r)->convertToWorldSpace(Vec2(box.getMaxX(), 0)).x;
        EXPECT_GE(from, left) << r;
        EXPECT_LE(to, right) << r;
        EXPECT_NEAR((from + to) / 2, (left + right) / 2, 0.5f) << "centred, row " << r;
    }
    EXPECT_FLOAT_EQ(wheel->getItem(0)->getChildByTag(0)->getScale(), 1.0f)
        << "a title that fits keeps its size";
    EXPECT_TRUE(capture("picker-long-title"));
}

TEST_F(PickerViewMenuTest, PresetRowsAreShownClampedAndReportedOnClose) {
    struct Case {
        std::vector<int32_t> preset;
        std::vector<int32_t> reported;
    };
    // The first wheel has 6 rows, so a preset of 10 becomes index 5. The values are clamped one by
    // one: the 1 beside it is kept.
    const Case cases[] = {
        {{3, 7}, {3, 7}},
        {{10, 1}, {5, 1}},  // past the end: the last row
        {{2}, {2, 0}},      // a component not given starts at 0
        {{-4, 2}, {0, 2}},  // negative rows are out of range too
    };
    for (const Case& c : cases) {
        // The third component has no rows at all. It still takes a place in the report, as 0, but
        // it has no row to measure, so the loop below looks at the first two wheels only.
        Choices& choices = own({numbered("Model", 6), numbered("Signal", 9), {}});
        PickerViewMenu* picker = push(&choices, c.preset);
        for (std::size_t w = 0; w < 2; ++w) {
            const std::size_t row = static_cast<std::size_t>(c.reported[w]);
            EXPECT_NEAR(rowCentre(picker->getWheels()[w], row).y, wheelMiddle(picker->getWheels()[w]), 0.5f);
        }
        closeByClickBeside();
        std::vector<int32_t> expected = c.reported;
        expected.push_back(0);  // the empty component
        // The comparison covers the whole list, so a second report during opening or closing would
        // fail it too.
        EXPECT_EQ(choices.reports, std::vector<std::vector<int32_t>>({expected}));
    }
}

TEST_F(PickerViewMenuTest, TapBringsARowUnderTheBandAndOnlyClosingReportsIt) {
    Choices& choices = own({numbered("Channel", 12)});
    PickerViewMenu* picker = push(&choices, {4});
    cocos2d::ui::ListView* wheel = picker->getWheels()[0];

    // The row already under the band: nothing moves.
    const float before = wheel->getInnerContainerPosition().y;
    harness.tap(rowCentre(wheel, 4));
    harness.stepFrames(40);
    EXPECT_FLOAT_EQ(wheel->getInnerContainerPosition().y, before);

    // Two rows below the band: a press held long without moving is still a tap.
    const Vec2 target = rowCentre(wheel, 6);
    harness.touchBegan(0, target);
    // The finger rests for 30 frames without moving. The time limit of a tap applies to a touch
    // that moved, so this one still brings row 6 under the band.
    harness.stepFrames(30);
    harness.touchEnded(0, target);
    harness.stepFrames(40);
    EXPECT_NEAR(rowCentre(wheel, 6).y, wheelMiddle(wheel), 0.5f);
    // The two getters differ while the picker is open: currentRows reads where the wheels stand,
    // here 6, and selectedRows what was last taken, still 4. Leaving the screen copies the first
    // into the second and then reports.
    EXPECT_EQ(picker->currentRows(), std::vector<int32_t>({6}));
    EXPECT_EQ(picker->selectedRows(), std::vector<int32_t>({4})) << "nothing taken while it is open";
    EXPECT_TRUE(choices.reports.empty());

    closeByClickBeside();
    EXPECT_EQ(choices.reports, std::vector<std::vector<int32_t>>({{6}}));
}

TEST_F(PickerViewMenuTest, TheMouseWheelTurnsTheWheelUnderItARowANotchWithinItsRows) {
    Choices& choices = own({numbered("Channel", 12), numbered("Band", 3)});
    PickerViewMenu* picker = push(&choices, {4, 1});
    cocos2d::ui::ListView* channels = picker->getWheels()[0];
    // The pointer is placed over the first wheel, half across and half up. The second wheel must
    // then stay at row 1 through all the cases.
    const Vec2 over(channels->convertToWorldSpace(Vec2(channels->getContentSize().width / 2, 10)).x,
                    wheelMiddle(channels));
    struct Case {
        const char* name;
        float steps;
        int32_t row;
    };
    // Towards the user: later rows; away: earlier; past either end the end row stays.
    const Case cases[] = {
        {"towards the user", -1, 5},        {"two notches at once", -2, 7},
        {"half a trackpad step", -0.5f, 7}, {"its other half", -0.5f, 8},
        {"away from the user", 3, 5},       {"far past the first row", 40, 0},
        {"far past the last row", -40, 11},
    };
    for (const Case& c : cases) {
        harness.scrollAt(over, 0, c.steps);
        harness.stepFrames(20);
        EXPECT_EQ(picker->currentRows(), std::vector<int32_t>({c.row, 1})) << c.name;
        EXPECT_NEAR(rowCentre(channels, static_cast<std::size_t>(c.row)).y, wheelMiddle(channels), 0.5f)
            << c.name;
    }
    // Notches quicker than the turn add up from where the wheel is heading.
    harness.scrollAt(over, 0, 1);
    harness.step();
    harness.scrollAt(over, 0, 1);
    harness.stepFrames(20);
    EXPECT_EQ(picker->currentRows(), std::vector<int32_t>({9, 1}));
    closeByClickBeside();
    EXPECT_EQ(choices.reports, std::vector<std::vector<int32_t>>({{9, 1}}));
}

int64_t pickerClockMs = 0;
// The clock is a plain function, which cannot capture anything, so its time lives in a variable
// beside it that the test moves by hand.
int64_t pickerClock() {
    return pickerClockMs;
}

// A touch that moved is still a tap while it lasted at most 199 ms and moved the wheel less
// than 4 points; past either it is a drag and the wheel stays where the finger left it.
TEST_F(PickerViewMenuTest, AMovedTouchIsATapJustUnderEitherThreshold) {
    // Each pair of cases keeps one measure small and puts the other on both sides of its limit: 3
    // and 4 points with no time passed, then 199 and 200 ms with 1 point moved.
    struct Case {
        float travel;
        int64_t heldMs;
        bool tap;
    } cases[] = {{3.0f, 0, true}, {4.0f, 0, false}, {1.0f, 199, true}, {1.0f, 200, false}};
    // The time source is shared by the whole program, so it is set once for the loop and taken
    // away again after the last case.
    AppState::setTimeSource(&pickerClock);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.travel << " points in " << c.heldMs << " ms");
        Choices& choices = own({numbered("Channel", 12)});
        PickerViewMenu* picker = push(&choices, {4});
        cocos2d::ui::ListView* wheel = picker->getWheels()[0];
        const float before = wheel->getInnerContainerPosition().y;
        const Vec2 target = rowCentre(wheel, 6);
        // Every case starts from the same time. Stepping frames does not move this clock, so the
        // touch lasts exactly heldMs.
        pickerClockMs = 5000000;
        // The wheel starts to follow a finger 5 points away; back from there, it has moved `travel`.
        harness.touchBegan(0, target);
        // Six points is past the distance at which the wheel starts to follow. Going back to
        // `travel` then leaves the wheel moved by just that much, which the next check confirms
        // before the finger is lifted.
        harness.touchMoved(0, target + Vec2(0, 6));
        harness.touchMoved(0, target + Vec2(0, c.travel));
        EXPECT_FLOAT_EQ(wheel->getInnerContainerPosition().y - before, c.travel);
        pickerClockMs += c.heldMs;
        harness.touchEnded(0, target + Vec2(0, c.travel));
        harness.stepFrames(40);
        // A tap brings the touched row 6 under the band. A drag leaves the wheel up to 4 points
        // off, less than half of the 27 between rows, so row 4 is still the current one.
        EXPECT_EQ(picker->currentRows(), std::vector<int32_t>({c.tap ? 6 : 4}));
        closeByClickBeside();
    }
    AppState::setTimeSource(nullptr);
}

TEST_F(PickerViewMenuTest, SelectRowsOnBuiltWheelsScrollsOnlyToRowsThatExist) {
    Choices& choices = own({numbered("A", 5), numbered("B", 5)});
    PickerViewMenu* picker = push(&choices, {});
    // On wheels already built, a row out of range is ignored and not clamped: component B has rows
    // 0 to 4, so 9 leaves it at 0. A preset before the build would have gone to the last row.
    picker->selectRows({3, 9});
    harness.stepFrames(40);
    EXPECT_EQ(picker->currentRows(), std::vector<int32_t>({3, 0}));
    // Rows set by a call are taken at once, while the picker is still open, unlike rows turned to
    // by hand.
    EXPECT_EQ(picker->selectedRows(), std::vector<int32_t>({3, 0}));
    picker->reloadAllComponents();
    harness.step();
    EXPECT_EQ(picker->currentRows(), std::vector<int32_t>({0, 0})) << "a reload starts at row 0";
}

TEST_F(PickerViewMenuTest, PanelPushedOverThePickerTakesItsRowsAndClosingAgainReportsAgain) {
    Choices& choices = own({numbered("Measure", 16)});
    PickerViewMenu* picker = push(&choices, {2});
    // Putting another panel on top takes the picker off the screen, and that alone makes it take
    // its rows and report, although it is not closed.
    controller->addMenu(tavik_test::ButtonPanel::make("over"), cocos2d::Rect::ZERO);
    settle();
    EXPECT_EQ(choices.reports, std::vector<std::vector<int32_t>>({{2}}));

    closeByClickBeside();  // the panel over it
    ASSERT_EQ(controller->getTopMenu(), picker);
    EXPECT_EQ(picker->currentRows(), std::vector<int32_t>({2})) << "back as it was, not rebuilt";
    closeByClickBeside();  // the picker
    // Leaving the screen for the second time reports again even though the choice is still 2. A
    // delegate must therefore accept the same rows twice.
    EXPECT_EQ(choices.reports, std::vector<std::vector<int32_t>>({{2}, {2}}));
    EXPECT_TRUE(controller->getMenus().empty());
}

TEST_F(PickerViewMenuTest, PickerWithoutDataShowsOneEmptyFrameAndReportsNoRows) {
    Choices& choices = own({});
    // The preset row 3 has no component to belong to, so it must be dropped without harm when the
    // frame is built.
    PickerViewMenu* picker = push(&choices, {3});
    EXPECT_TRUE(picker->getWheels().empty());
    // With two wheels the frame has 5 pieces. With none it still gets one wheel piece between its
    // edges, so the panel keeps its shape.
    EXPECT_EQ(picker->getWheelRow()->getChildrenCount(), 3u) << "edge, wheel, edge";
    closeByClickBeside();
    EXPECT_EQ(choices.reports, std::vector<std::vector<int32_t>>({{}}));
}

TEST_F(PickerViewMenuTest, ShortWheelDraggedPastItsBottomSpringsToItsLastRow) {
    // Two rows are fewer than the five the wheel shows. Its end position must therefore come from
    // the last row reaching the band, not from the list filling the view.
    Choices& choices = own({std::vector<std::string>{"Off", "On"}});
    PickerViewMenu* picker = push(&choices, {});
    cocos2d::ui::ListView* wheel = picker->getWheels()[0];
    const Vec2 start = rowCentre(wheel, 0);
    harness.touchBegan(0, start);
    harness.step();
    for (int i = 1; i <= 8; ++i) {
        // The finger moves 8 points a frame up to 64, more than two rows of 27, while only one row
        // follows row 0. The wheel is thus pulled past its end.
        harness.touchMoved(0, start + Vec2(0, 8.0f * i));
        harness.step();
    }
    harness.touchEnded(0, start + Vec2(0, 64));
    // The wait is longer than elsewhere because the wheel has to come back from beyond its end
    // before row 1 rests under the band.
    harness.stepFrames(90);
    EXPECT_NEAR(rowCentre(wheel, 1).y, wheelMiddle(wheel), 0.5f);
    EXPECT_EQ(picker->currentRows(), std::vector<int32_t>({1}));
}

}  // namespace
