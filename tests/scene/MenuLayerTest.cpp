// The menu panel base: rows laid out from the top with their spacings, scrolling only for
// content taller than the panel, one refresh and one layout per visit, and the shared
// widget factories' states.
#include "scene/MenuLayer.h"

#include <gtest/gtest.h>

#include "2d/Label.h"
#include "MenuTestSupport.h"
#include "ui/Button.h"
#include "ui/EditBox.h"
#include "ui/LinearLayoutParameter.h"
#include "ui/ScrollView.h"
#include "ui/Slider.h"
#include "ui/Text.h"

namespace {

using cocos2d::ui::Button;
using cocos2d::ui::Layout;
using cocos2d::ui::LinearLayoutParameter;

// Counts its passes; a refresh may ask for a layout.
class CountingPanel : public MenuLayer {
  public:
    // Overriding this pair shows how often a frame really refreshes and lays out. The layout
    // override still calls the base, so the geometry the other tests measure is the real one.
    void refreshFromState() override {
        ++refreshes;
        if (layoutFromRefresh) {
            setNeedsLayout();
        }
    }
    void updateLayout() override {
        ++layouts;
        MenuLayer::updateLayout();
    }
    int refreshes = 0;
    int layouts = 0;
    // When set, every refresh asks for a layout from inside itself, which tests whether that
    // request is served in the same visit or left for the next frame.
    bool layoutFromRefresh = false;
};

class MenuLayerTest : public tavik_test::MenuFixture {
  protected:
    // Builds a panel of equal rows, each a text and two buttons, and puts it on the scene. With
    // the default size and margins of 5 the scroll view is 290 by 190. The counters stay at 0
    // until the caller steps a frame, so a test sees the first pass too.
    CountingPanel* makePanel(int rows, float width = 300, float height = 200) {
        auto* panel = new CountingPanel();
        EXPECT_TRUE(panel->init());
        panel->autorelease();
        panel->setMargins(cocos2d::ui::Margin(5, 5, 5, 5));
        panel->setFontSize(16);
        panel->setRowSpacing(8);
        panel->setItemSpacing(2.5f);
        for (int r = 0; r < rows; ++r) {
            Layout* row = MenuLayer::createRowLayout();
            row->addChild(MenuLayer::createText("Label", 16));
            row->addChild(MenuLayer::createButton("On", 16));
            row->addChild(MenuLayer::createButton("Off", 16));
            panel->addRow(row);
        }
        panel->setContentSize(cocos2d::Size(width, height));
        scene->addChild(panel);
        return panel;
    }
    // Works only for a widget that has a linear layout parameter, which rows and their widgets
    // have after a layout. The reference points into that parameter, so read it at once and do not
    // keep it across a layout.
    static const cocos2d::ui::Margin& marginOf(cocos2d::Node* node) {
        auto* widget = dynamic_cast<cocos2d::ui::Widget*>(node);
        return dynamic_cast<LinearLayoutParameter*>(widget->getLayoutParameter())->getMargin();
    }
};

TEST_F(MenuLayerTest, RowsStartAtTheTopWithSpacingBetweenButNotAfterTheLast) {
    CountingPanel* panel = makePanel(3);
    harness.step();
    Layout* content = panel->getContentLayout();
    ASSERT_EQ(content->getChildrenCount(), 3u);
    const auto& rows = content->getChildren();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // Spacing is carried as the bottom margin of a row and the right margin of a widget. The
        // last of each has 0, otherwise the content would measure one spacing too much.
        EXPECT_FLOAT_EQ(marginOf(rows.at(i)).bottom, i + 1 < rows.size() ? 8.0f : 0.0f) << "row " << i;
        const auto& widgets = rows.at(i)->getChildren();
        for (std::size_t w = 0; w < widgets.size(); ++w) {
            EXPECT_FLOAT_EQ(marginOf(widgets.at(w)).right, w + 1 < widgets.size() ? 2.5f : 0.0f);
        }
    }
    // The first row's top touches the scroll view's top; the content is shorter than the view.
    cocos2d::ui::ScrollView* view = panel->getScrollView();
    // Node space has y pointing up from the bottom edge, so the top edge is at the full height.
    // Both tops are compared in world space because the row and the view have different parents.
    const cocos2d::Vec2 firstTop =
        rows.at(0)->convertToWorldSpace(cocos2d::Vec2(0, rows.at(0)->getContentSize().height));
    const cocos2d::Vec2 viewTop = view->convertToWorldSpace(cocos2d::Vec2(0, view->getContentSize().height));
    EXPECT_NEAR(firstTop.y, viewTop.y, 0.5f);
    EXPECT_FLOAT_EQ(view->getPositionX(), 5.0f);
    // The panel's 200 less the top and bottom margins of 5.
    EXPECT_FLOAT_EQ(view->getContentSize().height, 190.0f);
    EXPECT_FALSE(view->isBounceEnabled());
    EXPECT_FALSE(view->isScrollBarEnabled());

    const float rowHeight = rows.at(0)->getContentSize().height;
    // Three rows, the two gaps of 8 between them and the margins of 10: a third gap here would
    // mean the last row had kept its spacing.
    EXPECT_FLOAT_EQ(panel->preferredHeight(), 3 * rowHeight + 2 * 8 + 10);
}

TEST_F(MenuLayerTest, ContentOnePointTallerThanTheViewScrolls) {
    CountingPanel* probe = makePanel(4);
    // The height is asked for before any frame has run, so preferredHeight must measure the rows
    // itself and not rely on a finished layout.
    const float content = probe->preferredHeight() - 10;  // without the margins
    struct Case {
        float viewHeight;
        bool scrolls;
    };
    // The two cases sit on either side of the limit. Content exactly as tall as the view must not
    // scroll, and a view one point shorter must. The margins are added back when the panel is
    // made, so that the view gets precisely this height.
    for (const Case& c : {Case{content, false}, Case{content - 1, true}}) {
        CountingPanel* panel = makePanel(4, 300, c.viewHeight + 10);
        harness.step();
        EXPECT_EQ(panel->getScrollView()->isBounceEnabled(), c.scrolls);
        EXPECT_EQ(panel->getScrollView()->isScrollBarEnabled(), c.scrolls);
        if (c.scrolls) {
            EXPECT_FLOAT_EQ(panel->getScrollView()->getScrollBarWidth(), 2.0f);
        }
    }
}

TEST_F(MenuLayerTest, EmptyPanelMeasuresItsMarginsOnly) {
    CountingPanel* panel = makePanel(0);
    // Without rows there is no spacing either, so only 5 above and 5 below remain.
    EXPECT_FLOAT_EQ(panel->preferredHeight(), 10.0f);
}

TEST_F(MenuLayerTest, ChangesInOneFrameCostOneRefreshAndOneLayout) {
    CountingPanel* panel = makePanel(2);
    harness.step();
    // A new panel needs no request: its first frame refreshes once and lays out once.
    EXPECT_EQ(panel->refreshes, 1);
    EXPECT_EQ(panel->layouts, 1);

    // The same metrics again: nothing to do.
    panel->setFontSize(16);
    // Setting a metric to the value it already has must not mark the layout dirty. A panel that
    // sets its metrics again on each visit would otherwise lay out every time.
    panel->setRowSpacing(8);
    panel->setItemSpacing(2.5f);
    panel->setMargins(cocos2d::ui::Margin(5, 5, 5, 5));
    harness.step();
    EXPECT_EQ(panel->layouts, 1);

    // The same size again still lays out; many changes in one frame are one pass.
    panel->setContentSize(panel->getContentSize());
    // The new size, the new font and two refresh requests fall in one frame and raise each counter
    // by just one, from 1 to 2.
    panel->setFontSize(18);
    panel->setNeedsRefresh();
    panel->setNeedsRefresh();
    harness.step();
    EXPECT_EQ(panel->layouts, 2);
    EXPECT_EQ(panel->refreshes, 2);

    // A layout asked for by the refresh is done in the same visit.
    panel->layoutFromRefresh = true;
    panel->setNeedsRefresh();
    // The refresh has to run before the layout within the visit. In the other order the layout it
    // asks for would wait a frame, leaving layouts at 2 and the panel dirty.
    harness.step();
    EXPECT_EQ(panel->refreshes, 3);
    EXPECT_EQ(panel->layouts, 3);
    EXPECT_FALSE(panel->isLayoutDirty());
}

TEST_F(MenuLayerTest, ButtonStatesShowTheirImageAndTitleColour) {
    Button* button = MenuLayer::createButton("Auto", 16);
    MenuLayer::setButtonSelected(button, true);
    EXPECT_EQ(button->getBrightStyle(), cocos2d::ui::Widget::BrightStyle::HIGHLIGHT);
    EXPECT_EQ(button->getTitleColor(), cocos2d::Color3B(255, 255, 255));
    // Disabling replaces the selected state and does not add to it: the highlight goes, and the
    // title turns from white to dark grey.
    MenuLayer::setButtonDisabled(button);
    EXPECT_EQ(button->getBrightStyle(), cocos2d::ui::Widget::BrightStyle::NORMAL) << "no longer selected";
    EXPECT_FALSE(button->isEnabled());
    EXPECT_FALSE(button->isBright());
    EXPECT_EQ(button->getTitleColor(), cocos2d::Color3B(64, 64, 64));
    // Passing false still counts as setting a state, so it brings a disabled button back to
    // enabled with the plain grey title.
    MenuLayer::setButtonSelected(button, false);
    EXPECT_TRUE(button->isEnabled()) << "selecting enables again";
    EXPECT_EQ(button->getTitleColor(), cocos2d::Color3B(127, 127, 127));

    // Padded buttons are their title plus the font size across and the class's padding up.
    const float titleHeight = button->getTitleRenderer()->getContentSize().height;
    // The title height is read once before the loop, which holds because the font stays at 16.
    // Class 2 adds 12 to it and class 3 adds 10.
    for (int deviceClass : {2, 3}) {
        // The class is shared program state and is read when the button is sized, so it must be
        // set before setButtonFontSize. The loop ends on 3, the value the fixture also sets.
        AppState::getInstance()->deviceClass = deviceClass;
        MenuLayer::setButtonFontSize(button, true, 16);
        EXPECT_FLOAT_EQ(button->getContentSize().height, titleHeight + (deviceClass == 2 ? 12 : 10));
    }
    MenuLayer::setButtonFontSize(button, false, 16);
    EXPECT_FLOAT_EQ(button->getContentSize().height, titleHeight);
}

TEST_F(MenuLayerTest, SegmentsTakeTheFourPositionsOnly) {
    const char* names[] = {"Start", "Middle", "End", "Single"};
    for (int p = 0; p < 4; ++p) {
        // The casts rely on the positions being numbered 0 to 3 in the order of the names.
        Button* segment = MenuLayer::createSegmentedButton("A", static_cast<SegmentPosition>(p), 16);
        ASSERT_NE(segment, nullptr);
        EXPECT_GT(segment->getNormalTextureSize().width, 0) << names[p] << " image is found";
        const cocos2d::Size size = segment->getContentSize();
        // Each segment moves to the following position, and the last wraps round to the first: (3
        // + 1) % 4 = 0. The size must hold although the image changes.
        MenuLayer::setSegmentPosition(segment, static_cast<SegmentPosition>((p + 1) % 4));
        EXPECT_EQ(segment->getContentSize(), size) << "a new position keeps the size";
    }
    // One past the last position and one before the first must be refused with null, with no
    // button made.
    EXPECT_EQ(MenuLayer::createSegmentedButton("A", static_cast<SegmentPosition>(4), 16), nullptr);
    EXPECT_EQ(MenuLayer::createSegmentedButton("A", static_cast<SegmentPosition>(-1), 16), nullptr);
}

TEST_F(MenuLayerTest, EditBoxFontSizesAreWholeNumbers) {
    CountingPanel* panel = makePanel(0);
    Layout* row = MenuLayer::createRowLayout();
    cocos2d::ui::EditBox* box = MenuLayer::createEditBox("", "name", 16.5f);
    ASSERT_NE(box, nullptr);
    row->addChild(box);
    panel->addRow(row);
    // The size reaches the box by two ways, through the factory and through the panel it stands
    // in. Both start from 16.5, and the box must end at 16 for its text and its placeholder, not
    // 17.
    panel->setFontSize(16.5f);
    harness.step();
    EXPECT_EQ(box->getFontSize(), 16);
    EXPECT_EQ(box->getPlaceholderFontSize(), 16);
}

TEST_F(MenuLayerTest, PanelOfEveryFactoryWidgetOnTheController) {
    // Built by hand and not with makePanel, as the controller is to place and size this one. No
    // content size, margins or spacings are set, so the panel's own defaults are in force.
    auto* panel = new CountingPanel();
    ASSERT_TRUE(panel->init());
    panel->autorelease();
    Layout* first = MenuLayer::createRowLayout();
    first->addChild(MenuLayer::createText("Mode", 16));
    const SegmentPosition positions[] = {SegmentPosition::Start, SegmentPosition::Middle,
                                         SegmentPosition::End};
    const char* titles[] = {"Real-time", "Waterfall", "Both"};
    for (int i = 0; i < 3; ++i) {
        Button* segment = MenuLayer::createSegmentedButton(titles[i], positions[i], 16);
        // Just the middle segment is selected, so the captured picture shows both states side by
        // side.
        MenuLayer::setSegmentSelected(segment, i == 1);
        first->addChild(segment);
    }
    panel->addRow(first);
    Layout* second = MenuLayer::createRowLayout();
    second->addChild(MenuLayer::createButton("Peaks", 16));
    Button* selected = MenuLayer::createButton("Hold", 16);
    MenuLayer::setButtonSelected(selected, true);
    second->addChild(selected);
    Button* disabled = MenuLayer::createButton("Scan", 16);
    MenuLayer::setButtonDisabled(disabled);
    second->addChild(disabled);
    second->addChild(MenuLayer::createSegmentedButton("Single", SegmentPosition::Single, 16));
    panel->addRow(second);
    Layout* third = MenuLayer::createRowLayout();
    third->addChild(MenuLayer::createText("Level", 16));
    third->addChild(MenuLayer::createSlider());
    third->addChild(MenuLayer::createEditBox("", "Name", 16));
    panel->addRow(third);
    // The panel gets its parent here, before the first frame is stepped. The width checked below
    // is the one it has after settling on the controller.
    controller->addMenu(panel, cocos2d::Rect(300, 0, 60, 75));
    settle();
    // Segments of one control touch; the rows stand in the panel's width.
    const auto& segments = first->getChildren();
    EXPECT_FLOAT_EQ(marginOf(segments.at(1)).right, 2.5f);
    // The row's measured width has to fit between the side margins, for which 10 is taken off the
    // panel's width.
    EXPECT_LE(MenuLayer::measureRow(second).width, panel->getContentSize().width - 10);
    EXPECT_TRUE(capture("menu-panel"));
}

}  // namespace
