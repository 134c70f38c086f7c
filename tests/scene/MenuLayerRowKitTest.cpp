// The row kit: a row declared once sizes its widgets by their width rules, the refresh writes
// what each shows, presses reach their handlers, and rows leave by group.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "MenuTestSupport.h"
#include "scene/MenuLayer.h"
#include "ui/Button.h"
#include "ui/Layout.h"
#include "ui/Slider.h"
#include "ui/Text.h"

namespace {

using cocos2d::ui::Button;
using cocos2d::ui::Layout;
using cocos2d::ui::Widget;

// The expected widths below are computed from these three values, and makePanel gives the same
// ones to the panel. Changing one here moves both sides together, except kInner, which must stay
// the panel's width of 300 less its two side margins.
constexpr float kFont = 16.0f;
constexpr float kSpacing = 4.0f;
constexpr float kInner = 290.0f;  // 300 wide, margins of 5

// Each test declares rows on a real MenuLayer, lets the harness run frames so that the refresh and
// the layout happen, and then reads the widgets back by row id. Nothing is measured straight after
// declaring, because the work is done when a frame is stepped.
class RowKitTest : public tavik_test::MenuFixture {
  protected:
    // On the scene, or (onScene false) for the menu controller to show.
    MenuLayer* makePanel(bool onScene = true) {
        // The panel is autoreleased, so it needs a parent before the next frame drains the pool.
        // With onScene true the scene keeps it; with false the caller must hand it to the
        // controller before stepping.
        auto* panel = new MenuLayer();
        EXPECT_TRUE(panel->init());
        panel->autorelease();
        panel->setMargins(cocos2d::ui::Margin(5, 5, 5, 5));
        panel->setFontSize(kFont);
        panel->setItemSpacing(kSpacing);
        panel->setContentSize(cocos2d::Size(300, 400));
        if (onScene)
            scene->addChild(panel);
        return panel;
    }
    // The tap goes through the harness at the widget's centre in world space, so it takes the
    // route of a real touch and not a direct call of the handler. The step afterwards lets the
    // frame's work finish. A null widget ends only this helper, and the calling test goes on.
    void press(Widget* widget) {
        ASSERT_NE(widget, nullptr);
        const cocos2d::Size size = widget->getContentSize();
        harness.tap(widget->convertToWorldSpace(cocos2d::Vec2(size.width / 2, size.height / 2)));
        harness.step();
    }
    // The widths come in child order, which is the order of declaration, so they can be compared
    // index by index with a case's list.
    static std::vector<float> widths(Layout* row) {
        std::vector<float> out;
        for (cocos2d::Node* child : row->getChildren())
            out.push_back(child->getContentSize().width);
        return out;
    }
};

TEST_F(RowKitTest, WidthRulesShareWhatIsLeftOfTheRow) {
    const float level = MenuLayer::textWidth("Level", kFont);
    const float mode = MenuLayer::textWidth("Mode", kFont);
    // The probe is never put in a row. It is sized as a padded button at the same font, which
    // gives the width that ownWidth() should produce for the same title.
    Button* probe = MenuLayer::createButton("Own", kFont);
    MenuLayer::setButtonFontSize(probe, true, kFont);
    const float own = probe->getContentSize().width;
    const MenuLayer::WidthRule forty = [](const MenuLayer::RowMetrics&) { return 40.0f; };
    const MenuLayer::WidthRule third = [](const MenuLayer::RowMetrics& m) { return m.inner / 3.0f; };
    auto none = [] {};

    struct Case {
        const char* what;
        std::function<void(MenuLayer::RowBuilder&)> declare;
        std::vector<float> widths;
    };
    // Each case gives the widths left after the fixed widgets and the gaps are taken from kInner.
    // For the two buttons of 40 around "Mid" that is 290 - 80 - 2 * 4 = 202 for the middle one.
    const Case cases[] = {
        {"a text keeps its width, the buttons share the rest",
         [&](MenuLayer::RowBuilder& row) { row.text("Level").button("A", none).button("B", none); },
         {level, (kInner - level - 2 * kSpacing) / 2, (kInner - level - 2 * kSpacing) / 2}},
        {"segments of one control touch",
         [&](MenuLayer::RowBuilder& row) {
             // No spacing is taken off between segments, so each gets 290 / 3, about 96.67. Were
             // they spaced like buttons, each would be (290 - 8) / 3 = 94.
             row.segment("A", SegmentPosition::Start, none)
                 .segment("B", SegmentPosition::Middle, none)
                 .segment("C", SegmentPosition::End, none);
         },
         {kInner / 3, kInner / 3, kInner / 3}},
        {"a text before segments keeps its gap",
         [&](MenuLayer::RowBuilder& row) {
             // Only the gap between the text and the first segment counts, so one spacing is
             // subtracted and not two.
             row.text("Mode")
                 .segment("A", SegmentPosition::Start, none)
                 .segment("B", SegmentPosition::End, none);
         },
         {mode, (kInner - mode - kSpacing) / 2, (kInner - mode - kSpacing) / 2}},
        {"width rules are the widgets' own",
         [&](MenuLayer::RowBuilder& row) {
             row.button("<", none).width(forty).button("Mid", none).button(">", none).width(forty);
         },
         {40, kInner - 80 - 2 * kSpacing, 40}},
        {"a text given a width keeps it whatever it says",
         [&](MenuLayer::RowBuilder& row) { row.text("a long, long label").width(third).button("B", none); },
         {kInner / 3, kInner - kInner / 3 - kSpacing}},
        {"a button told its own width keeps its title's",
         [&](MenuLayer::RowBuilder& row) { row.button("Own", none).ownWidth().button("B", none); },
         {own, kInner - own - kSpacing}},
        {"a widget that does not stand leaves its room to the others",
         [&](MenuLayer::RowBuilder& row) {
             // Two widths are expected for three declared buttons, so the hidden one must be
             // missing from the row's children and must not cost a gap either: (290 - 4) / 2 =
             // 143.
             row.button("A", none).button("Hidden", none).standsWhen([] { return false; }).button("C", none);
         },
         {(kInner - kSpacing) / 2, (kInner - kSpacing) / 2}},
    };
    MenuLayer* panel = makePanel();
    int id = 0;
    // The rows share one panel under ids 0 to 6, so a single step lays them all out. The second
    // loop restarts the ids and walks the cases in the same order to pair each row with its
    // expectation.
    for (const Case& c : cases) {
        MenuLayer::RowBuilder row = panel->declareRow(true, id++);
        c.declare(row);
    }
    harness.step();
    id = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<float> got = widths(panel->rowLayout(id++));
        ASSERT_EQ(got.size(), c.widths.size());
        for (std::size_t i = 0; i < got.size(); ++i)
            EXPECT_NEAR(got[i], c.widths[i], 0.01f) << "widget " << i;
    }
}

TEST_F(RowKitTest, TheRefreshWritesWhatEachWidgetShowsAndPressesReachTheirHandlers) {
    std::string title = "first";
    int chosen = 1;
    bool enabled = true;
    bool selected = false;
    int percent = 30;
    int refreshes = 0;
    int presses = 0;
    std::vector<int> choices;
    MenuLayer* panel = makePanel(false);
    cocos2d::ui::Text* shown = nullptr;
    // A modifier applies to the widget declared just before it: selectedWhen belongs to "Press",
    // percent to the slider, enabledWhen to "Greyed". The lambdas capture the locals by reference,
    // so a later change of a local is what the next refresh reads.
    panel->declareRow(true, 1)
        .text("")
        .shows([&] { return title; })
        .into(shown)
        .button("Press", [&] { ++presses; })
        .selectedWhen([&] { return selected; })
        .slider([](int) {})
        .percent([&] { return percent; })
        .button("Greyed", [] {})
        .enabledWhen([&] { return enabled; })
        .refresh([&] { ++refreshes; });
    panel->declareRow(true, 2).choice(
        {"A", "B", "C"}, [&](int index) { choices.push_back(index); }, [&] { return chosen; },
        [&] { return enabled; });
    controller->addMenu(panel, cocos2d::Rect(300, 0, 60, 75));
    settle();

    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->getString(), "first");
    EXPECT_EQ(panel->rowButton(1, 0)->getBrightStyle(), Widget::BrightStyle::NORMAL);
    EXPECT_TRUE(panel->rowButton(1, 1)->isEnabled()) << "buttons are counted, the text and slider are not";
    EXPECT_EQ(panel->rowButton(1, 2), nullptr);
    // Children are counted with every widget, unlike rowButton: the text is 0, "Press" 1, the
    // slider 2 and "Greyed" 3.
    auto* slider = dynamic_cast<cocos2d::ui::Slider*>(panel->rowLayout(1)->getChildren().at(2));
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(slider->getPercent(), 30);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(panel->rowButton(2, i)->getBrightStyle() == Widget::BrightStyle::HIGHLIGHT, i == 1) << i;

    // How many refreshes opening the panel takes is not fixed here, so the count is noted and
    // later only has to have grown.
    const int refreshesBefore = refreshes;
    press(panel->rowButton(1, 0));
    // The third button reports index 2 while chosen is still 1. The handler only records the
    // press; the shown choice comes from the getter.
    press(panel->rowButton(2, 2));
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(choices, std::vector<int>({2}));

    title = "second";
    selected = true;
    percent = 70;
    enabled = false;
    chosen = 2;
    // The request only marks the panel; the step carries it out and writes all the changed values
    // in one go.
    panel->setNeedsRefresh();
    harness.step();
    EXPECT_GT(refreshes, refreshesBefore);
    EXPECT_EQ(shown->getString(), "second");
    EXPECT_EQ(panel->rowButton(1, 0)->getBrightStyle(), Widget::BrightStyle::HIGHLIGHT);
    EXPECT_EQ(slider->getPercent(), 70);
    EXPECT_FALSE(panel->rowButton(1, 1)->isEnabled());
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(panel->rowButton(2, i)->isEnabled()) << "a choice not enabled greys every button";
}

TEST_F(RowKitTest, RowsNotBuiltMakeNothingAndAGroupLeavesTogether) {
    MenuLayer* panel = makePanel();
    Button* kept = nullptr;
    Button* dropped = nullptr;
    Button* never = nullptr;
    // This row is added before any other and then marked as last, so the rows declared later have
    // to be placed above it and not simply appended.
    Layout* last = MenuLayer::createRowLayout();
    panel->addRow(last);
    panel->keepRowLast(last);
    panel->declareRow(true, 1).button("Kept", [] {}).into(kept);
    // The third argument is the group. Rows 2 and 3 share group 7, while row 1 names none and so
    // must survive dropRows(7).
    panel->declareRow(true, 2, 7).button("Dropped", [] {}).into(dropped);
    panel->declareRow(true, 3, 7).text("Dropped too");
    // With false the chain can still be written in full, but no widget is made: the pointer given
    // to into() stays null and id 4 finds no row.
    panel->declareRow(false, 4).button("Never", [] {}).into(never).shows([] { return "x"; });
    harness.step();

    // The row added by hand is not a declared one, so 3 are counted here while the content holds
    // 4.
    EXPECT_EQ(panel->declaredRowCount(), 3);
    EXPECT_EQ(never, nullptr);
    EXPECT_EQ(panel->rowLayout(4), nullptr);
    EXPECT_EQ(panel->rowButton(4, 0), nullptr);
    const auto& rows = panel->getContentLayout()->getChildren();
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows.at(0), panel->rowLayout(1));
    EXPECT_EQ(rows.back(), last) << "declared rows go above the row kept last";

    ASSERT_NE(dropped, nullptr);
    EXPECT_TRUE(panel->hasRows(7));
    // The group's rows, their ids and the pointers set by into() are gone as soon as this returns,
    // before any frame. Only the layout waits, which is why the panel is dirty until the next
    // step.
    panel->dropRows(7);
    EXPECT_FALSE(panel->hasRows(7));
    EXPECT_EQ(dropped, nullptr) << "a member pointed at a dropped widget is cleared";
    EXPECT_EQ(panel->rowLayout(2), nullptr);
    EXPECT_EQ(panel->declaredRowCount(), 1);
    EXPECT_EQ(kept, panel->rowButton(1, 0));
    EXPECT_TRUE(panel->isLayoutDirty());
    harness.step();
    EXPECT_EQ(panel->getContentLayout()->getChildrenCount(), 2u);
}

}  // namespace
