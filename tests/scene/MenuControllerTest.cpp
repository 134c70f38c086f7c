// The menu controller on a real scene: panels open over their anchor inside the window at
// every interface-metrics class, a tool-bar toggle while a menu is open closes everything,
// clicks beside the panels close the top one, and panels leave the screen top-down before
// any is released; Escape closes the top panel and the wheel stops at the dim layer.
#include "scene/MenuController.h"

#include <gtest/gtest.h>

#include "MenuTestSupport.h"
#include "base/EventDispatcher.h"
#include "base/EventListenerKeyboard.h"
#include "base/EventListenerMouse.h"
#include "base/EventMouse.h"
#include "scene/MenuBar.h"
#include "ui/ScrollView.h"

namespace {

using tavik_test::ButtonPanel;

class TallPanel : public ButtonPanel {
  public:
    TallPanel() { rows = 40; }
};

// Each TEST_F gets a fresh fixture object, which supplies the harness, controller and scene used
// below. The exact lists compared with ButtonPanel::exits() also need that static record to be
// empty when a test starts.
class MenuControllerTest : public tavik_test::MenuFixture {};

TEST_F(MenuControllerTest, PanelOpensOverItsAnchorInsideTheWindowAtEveryMetricsClass) {
    // toggleMenu builds its panel by type through MenuFactory, so the creator has to be registered
    // first. Tests that hand a finished panel to addMenu need no registration.
    MenuFactory::registerCreator(MenuType::SettingsMenu, &MenuFactory::create<ButtonPanel>);
    struct Case {
        int deviceClass;
        float anchorX;  // left edge of a 60-point button standing on the tool bar
        float width, fontSize, rowSpacing;
    };
    // Anchor 450 has its middle at 480, where both widths fit: 384 spans 288 to 672 and 720 spans
    // 120 to 840. Anchors 0 and 900 force a correction: centring 384 on 30 would start at -162,
    // and on 930 would end at 1122.
    const Case cases[] = {
        {0, 450, 720, 16, 5}, {1, 450, 384, 14, 6}, {2, 450, 384, 18, 8}, {3, 450, 384, 16, 8},
        {3, 0, 384, 16, 8},   {3, 900, 384, 16, 8}, {0, 0, 720, 16, 5},   {0, 900, 720, 16, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("class " + std::to_string(c.deviceClass) + " anchor " + std::to_string(c.anchorX));
        // Set before the toggle, because the metrics checked below belong to the panel that this
        // toggle creates.
        AppState::getInstance()->deviceClass = c.deviceClass;
        const cocos2d::Rect anchor(c.anchorX, 10, 60, 60);
        controller->toggleMenu(MenuType::SettingsMenu, anchor);
        ASSERT_EQ(controller->getMenus().size(), 1u);
        EXPECT_EQ(controller->getCurrentMenuType(), MenuType::SettingsMenu);
        settle();
        MenuLayer* panel = controller->getTopMenu();
        const cocos2d::Vec2 at = panel->getPosition();
        const cocos2d::Size size = panel->getContentSize();
        EXPECT_FLOAT_EQ(size.width, c.width);
        // The anchor starts at y = 10 and is 60 high, so its top edge is 70.
        EXPECT_FLOAT_EQ(at.y, 70.0f) << "stands on the anchor";
        EXPECT_GE(at.x, 2.0f);
        EXPECT_LE(at.x + size.width, 958.0f);
        // Centring is only promised where neither side margin pushed the panel. A panel resting at
        // 2 or ending at 958 has been moved off its anchor's middle.
        if (at.x > 2.0f && at.x + size.width < 958.0f) {
            EXPECT_FLOAT_EQ(at.x + size.width / 2, anchor.getMidX()) << "centred on the anchor";
        }
        EXPECT_FLOAT_EQ(panel->getFontSize(), c.fontSize);
        EXPECT_FLOAT_EQ(panel->getRowSpacing(), c.rowSpacing);
        EXPECT_FLOAT_EQ(panel->getItemSpacing(), 2.5f);
        EXPECT_FLOAT_EQ(panel->getMargins().left, 5.0f);
        EXPECT_GT(size.height, 10.0f);
        EXPECT_EQ(controller->getDimLayer()->getOpacity(), MenuController::kDimOpacity);

        // Drawn where it stands: the panel's ground is lighter than the dim layer beside it.
        const cocos2d::Color4B inside = harness.pixelAt(int(at.x + 3), int(at.y + size.height / 2));
        // The comparison point changes sides with the panel: one starting right of x = 400 is
        // compared with x = 100, any other with x = 900.
        const cocos2d::Color4B beside = harness.pixelAt(int(at.x > 400 ? 100 : 900), 400);
        EXPECT_GT(int(inside.r) + inside.g + inside.b, int(beside.r) + beside.g + beside.b);

        // Even without animation the panels are not gone when this call returns; the frames
        // stepped below let the removal finish.
        controller->hideAllMenus(false);
        harness.step();
        harness.step();
        // An assertion rather than an expectation, since a leftover panel would make the next
        // case's toggle close menus instead of opening one.
        ASSERT_TRUE(controller->getMenus().empty());
    }
}

TEST_F(MenuControllerTest, PanelNeverGrowsTallerThanTheWindowAboveTheToolBar) {
    // Forty rows ask for more height than the window has, so the limit and not the content decides
    // the panel's height.
    controller->addMenu(ButtonPanel::make("tall", 40), cocos2d::Rect(400, 0, 60, 75));
    settle();
    MenuLayer* panel = controller->getTopMenu();
    const float barHeight = controller->getMenuBar()->getContentSize().height;
    EXPECT_FLOAT_EQ(panel->getContentSize().height, 640.0f - barHeight);
    EXPECT_TRUE(panel->getScrollView()->isBounceEnabled()) << "the rows scroll instead";

    // It opens on its first rows: the content's top stands at the top of the scroll view.
    cocos2d::ui::ScrollView* view = panel->getScrollView();
    // Gives a node's top edge in world coordinates, so nodes with different parents can be
    // compared. The point handed to convertToWorldSpace counts from the node's lower left corner,
    // which puts the top at its content height.
    auto topOf = [](cocos2d::Node* node) {
        return node->convertToWorldSpace(cocos2d::Vec2(0, node->getContentSize().height)).y;
    };
    cocos2d::Node* firstRow = panel->getContentLayout()->getChildren().front();
    // The row and the container are checked separately, because a container aligned with the view
    // could still lay out its first row further down.
    EXPECT_NEAR(topOf(firstRow), topOf(view), 0.5f);
    EXPECT_NEAR(topOf(view->getInnerContainer()), topOf(view), 0.5f);

    // Scrolled down, it stays as far down when its height changes.
    harness.scrollAt(view->convertToWorldSpace(cocos2d::Vec2(20, 20)), 0, -3);
    settle();
    // Positive once the content's top has moved above the view's top; the value is the distance
    // scrolled down from the first row.
    const float scrolled = topOf(view->getInnerContainer()) - topOf(view);
    // Without real movement here, the last check would merely compare zero with zero.
    ASSERT_GT(scrolled, 10.0f);
    // Nodes are placed from their lower left corner, so a new view height shifts the distance
    // between the two tops unless the container is moved along with it.
    panel->setContentSize(cocos2d::Size(panel->getContentSize().width, 400.0f));
    settle();
    EXPECT_NEAR(topOf(view->getInnerContainer()) - topOf(view), scrolled, 0.5f);
}

TEST_F(MenuControllerTest, ToggleWhileAMenuIsOpenClosesEverythingWhateverTheType) {
    MenuFactory::registerCreator(MenuType::SpectrumMenu, &MenuFactory::create<ButtonPanel>);
    MenuFactory::registerCreator(MenuType::SettingsMenu, &MenuFactory::create<ButtonPanel>);
    const cocos2d::Rect anchor(100, 0, 60, 75);
    controller->toggleMenu(MenuType::SpectrumMenu, anchor);
    settle();
    controller->addMenu(ButtonPanel::make("sub"), cocos2d::Rect::ZERO);
    settle();
    ASSERT_EQ(controller->getMenus().size(), 2u);

    // Asks for a type other than the open one, to show that the argument is ignored while panels
    // are open: both close and no settings panel takes their place.
    controller->toggleMenu(MenuType::SettingsMenu, anchor);
    EXPECT_EQ(controller->getMenus().size(), 2u) << "closing takes the fade";
    settle();
    EXPECT_TRUE(controller->getMenus().empty());
    EXPECT_EQ(controller->getDimLayer(), nullptr);
    EXPECT_EQ(controller->getCurrentMenuType(), MenuType::None);

    // The type is read without running a frame, so it must be set within the call, before the
    // panel has faded in.
    controller->toggleMenu(MenuType::SettingsMenu, anchor);
    EXPECT_EQ(controller->getCurrentMenuType(), MenuType::SettingsMenu)
        << "idle again: the next toggle opens";
}

TEST_F(MenuControllerTest, TypesWithoutAPanelOpenNothingAndLogOneLine) {
    struct Case {
        int type;
        bool logs;
    };
    // 6 and values past the table name no menu; 9 names one whose panel is not registered.
    const Case cases[] = {{6, false}, {11, false}, {12, false}, {-1, false}, {9, true}};
    // The cases share one controller, so a refused toggle must leave it idle. A dim layer or type
    // left behind would carry over into the next case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        ::testing::internal::CaptureStderr();
        controller->toggleMenu(static_cast<MenuType>(c.type), cocos2d::Rect(100, 0, 60, 75));
        const std::string log = ::testing::internal::GetCapturedStderr();
        EXPECT_TRUE(controller->getMenus().empty());
        EXPECT_EQ(controller->getDimLayer(), nullptr);
        EXPECT_EQ(controller->getCurrentMenuType(), MenuType::None);
        // Captured anew for each case, so the newline count is the number of lines logged by this
        // one call. The case for 9 holds only while no creator is registered for that type.
        EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), c.logs ? 1 : 0) << log;
    }
}

TEST_F(MenuControllerTest, SubPanelOpensAtItsParentsAnchorAndClicksBesideCloseTheTopPanel) {
    ButtonPanel* menu = ButtonPanel::make("menu");
    const cocos2d::Rect anchor(200, 0, 60, 75);
    controller->addMenu(menu, anchor);
    EXPECT_EQ(controller->getCurrentMenuType(), MenuType::None) << "pushed directly, not by type";
    settle();
    // Naming menu as the parent panel makes the sub-panel's exit entry say whether menu still
    // existed at that moment, hence "sub->alive" further down instead of plain "sub".
    ButtonPanel* sub = ButtonPanel::make("sub", 1, menu);
    controller->addMenu(sub, cocos2d::Rect::ZERO);
    // Checked before any frame runs: addMenu places the panel at once. An empty rectangle gives no
    // anchor of its own, so it shares the parent's centre and stands on that anchor's top, 0 + 75.
    EXPECT_FLOAT_EQ(sub->getPositionX() + sub->getContentSize().width / 2,
                    menu->getPositionX() + menu->getContentSize().width / 2);
    EXPECT_FLOAT_EQ(sub->getPositionY(), 75.0f);
    settle();
    // Off the dim layer is not released: the controller still holds the panel in its list, which
    // keeps this pointer usable and lets the panel come back later.
    EXPECT_EQ(menu->getParent(), nullptr) << "only the top panel stays on the dim layer";
    EXPECT_EQ(ButtonPanel::exits(), std::vector<std::string>({"menu"}));

    // A click beside the panels closes the sub-panel and brings the menu back from opacity 0.
    harness.tap(cocos2d::Vec2(900, 500));
    harness.step();
    // Long enough for the sub-panel to fade out and be removed, but short of the end of the menu's
    // own fade in, which the opacity check relies on.
    harness.stepFrames(31);
    ASSERT_EQ(controller->getMenus().size(), 1u);
    EXPECT_EQ(menu->getParent(), controller->getDimLayer());
    EXPECT_LT(menu->getOpacity(), 255) << "fading back in";
    // Clicks during a fade of the dim layer reach what lies below: none here, so nothing.
    settle();
    EXPECT_EQ(menu->getOpacity(), 255);
    EXPECT_EQ(ButtonPanel::exits(), std::vector<std::string>({"menu", "sub->alive"}));

    harness.tap(cocos2d::Vec2(900, 500));
    harness.step();
    EXPECT_EQ(controller->getMenus().size(), 1u) << "the last panel closes with the dim layer's fade";
    // A second click while the closing is under way must neither start another close nor disturb
    // the running one.
    harness.tap(cocos2d::Vec2(900, 500));  // during the fade: not claimed
    settle();
    EXPECT_TRUE(controller->getMenus().empty());
    EXPECT_EQ(controller->getDimLayer(), nullptr);
}

TEST_F(MenuControllerTest, EscapeClosesTheTopPanelAPressAndTheWheelGoesNoFurtherThanTheDimLayer) {
    int keysBelow = 0, wheelsBelow = 0;
    auto* keys = cocos2d::EventListenerKeyboard::create();
    keys->onKeyPressed = [&keysBelow](cocos2d::EventKeyboard::KeyCode, cocos2d::Event*) { ++keysBelow; };
    auto* wheel = cocos2d::EventListenerMouse::create();
    wheel->onMouseScroll = [&wheelsBelow](cocos2d::EventMouse*) { ++wheelsBelow; };
    // With scene graph priority, nodes drawn in front receive events before the scene. These
    // counters therefore rise only for events that nothing above the scene has stopped.
    scene->getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys, scene);
    scene->getEventDispatcher()->addEventListenerWithSceneGraphPriority(wheel, scene);

    ButtonPanel* menu = ButtonPanel::make("menu");
    controller->addMenu(menu, cocos2d::Rect(200, 0, 60, 75));
    settle();
    controller->addMenu(ButtonPanel::make("sub"), cocos2d::Rect::ZERO);
    settle();
    harness.scrollAt(cocos2d::Vec2(900, 500), 0, 1);  // beside the panels, over the plots
    EXPECT_EQ(wheelsBelow, 0);

    harness.keyPress(cocos2d::EventKeyboard::KeyCode::KEY_ESCAPE);
    settle();
    ASSERT_EQ(controller->getMenus().size(), 1u);
    EXPECT_EQ(controller->getTopMenu(), menu);
    // The menu comes first because it left the screen when the sub-panel covered it, not because
    // it was closed.
    EXPECT_EQ(ButtonPanel::exits(), std::vector<std::string>({"menu", "sub"}));
    harness.keyPress(cocos2d::EventKeyboard::KeyCode::KEY_ESCAPE);
    settle();
    EXPECT_TRUE(controller->getMenus().empty());
    EXPECT_EQ(keysBelow, 0);

    // With nothing open the keys and the wheel go on to the scene.
    harness.keyPress(cocos2d::EventKeyboard::KeyCode::KEY_ESCAPE);
    harness.scrollAt(cocos2d::Vec2(900, 500), 0, 1);
    // Both earlier presses were consumed by panels, so this is the first to arrive. The wheel
    // count is compared at the end of the test, where 1 means only this second scroll came
    // through.
    EXPECT_EQ(keysBelow, 1);

    // Pressed quickly, while the panel above still fades out, each press closes one more.
    controller->addMenu(ButtonPanel::make("first"), cocos2d::Rect(200, 0, 60, 75));
    settle();
    for (const char* name : {"second", "third"}) {
        controller->addMenu(ButtonPanel::make(name), cocos2d::Rect::ZERO);
        settle();
    }
    // Three panels are open. The first press starts the third's fade and the second, five frames
    // later, must count against the second panel although it is not on screen, leaving 3 - 2 = 1.
    harness.keyPress(cocos2d::EventKeyboard::KeyCode::KEY_ESCAPE);
    harness.stepFrames(5);
    harness.keyPress(cocos2d::EventKeyboard::KeyCode::KEY_ESCAPE);
    settle();
    settle();  // the third's fade, then the first's
    ASSERT_EQ(controller->getMenus().size(), 1u);
    EXPECT_EQ(controller->getTopMenu()->getOpacity(), 255) << "the first panel back on screen";
    controller->addMenu(ButtonPanel::make("again"), cocos2d::Rect::ZERO);
    settle();
    harness.keyPress(cocos2d::EventKeyboard::KeyCode::KEY_ESCAPE);
    harness.stepFrames(5);
    // Here the second press falls on the last panel, so it has to close the dim layer too, even
    // though the panel above is still fading.
    harness.keyPress(cocos2d::EventKeyboard::KeyCode::KEY_ESCAPE);
    settle();
    EXPECT_TRUE(controller->getMenus().empty()) << "two quick presses over two panels close both";
    // Still 1 from the press made with nothing open: none of the quick presses slipped through to
    // the scene during a fade.
    EXPECT_EQ(keysBelow, 1);
    EXPECT_EQ(wheelsBelow, 1);
}

TEST_F(MenuControllerTest, ClicksReachWhatLiesBelowOnlyWhileTheDimLayerFades) {
    cocos2d::ui::Button* below = cocos2d::ui::Button::create("ButtonUnselected.png");
    // Lets the button take the size set next instead of its texture's. Centred on (860, 560), it
    // covers x 800 to 920 and y 530 to 590, well away from the panel over the anchor at 200.
    below->setScale9Enabled(true);
    below->setContentSize(cocos2d::Size(120, 60));
    below->setPosition(cocos2d::Vec2(860, 560));
    int pressed = 0;
    below->addClickEventListener([&pressed](cocos2d::Ref*) { ++pressed; });
    scene->addChild(below);

    controller->addMenu(ButtonPanel::make("menu"), cocos2d::Rect(200, 0, 60, 75));
    // A single frame starts the fade without finishing it; settling here would put the click in
    // the other half of the test.
    harness.step();
    harness.tap(cocos2d::Vec2(860, 560));  // the dim layer is fading in
    harness.step();
    EXPECT_EQ(pressed, 1);
    EXPECT_EQ(controller->getMenus().size(), 1u) << "the click did not close the panel";

    settle();
    harness.tap(cocos2d::Vec2(860, 560));  // now it lands on the dim layer
    harness.step();
    // The count stays at 1 because the dim layer now swallows the click and uses it to close the
    // panel.
    EXPECT_EQ(pressed, 1);
    settle();
    EXPECT_TRUE(controller->getMenus().empty());
}

TEST_F(MenuControllerTest, ClosingAllLetsEveryPanelReportBeforeAnyIsReleased) {
    ButtonPanel* a = ButtonPanel::make("a");
    controller->addMenu(a, cocos2d::Rect(200, 0, 60, 75));
    ButtonPanel* b = ButtonPanel::make("b", 1, a);
    controller->addMenu(b, cocos2d::Rect::ZERO);
    // The parents form a chain, c to b to a, so each upper panel's exit entry shows whether the
    // panel beneath it was still alive.
    ButtonPanel* c = ButtonPanel::make("c", 1, b);
    // Pushed before the fades are over, and closed at once.
    controller->addMenu(c, cocos2d::Rect::ZERO);
    harness.step();
    controller->hideAllMenus(false);
    EXPECT_EQ(controller->getMenus().size(), 3u) << "removal waits for the action's end";
    harness.step();
    harness.step();
    EXPECT_TRUE(controller->getMenus().empty());
    // Every panel has been released by now, so a, b and c no longer point to live objects and only
    // the recorded strings may be read.
    EXPECT_TRUE(ButtonPanel::alive().empty());
    const std::vector<std::string>& exits = ButtonPanel::exits();
    // An empty list would let the loop pass without checking anything, and calling back() on it
    // would be undefined.
    ASSERT_FALSE(exits.empty());
    for (const std::string& entry : exits) {
        EXPECT_EQ(entry.find("freed"), std::string::npos) << entry;
    }
    // The bottom panel leaves last, which is what keeps each parent alive while its child reports.
    EXPECT_EQ(exits.back(), "a");
}

TEST_F(MenuControllerTest, PanelAtAPointKeepsThePointAndTheStoredAnchor) {
    controller->addMenu(ButtonPanel::make("menu"), cocos2d::Rect(600, 0, 60, 75));
    // Held as a copy, so that a change made by addMenuAtPoint would show up in the comparison.
    const cocos2d::Rect stored = controller->getAnchorRect();
    ButtonPanel* picker = ButtonPanel::make("picker");
    controller->addMenuAtPoint(picker, cocos2d::Vec2(700, 300));
    EXPECT_EQ(picker->getPosition(), cocos2d::Vec2(700, 300)) << "no centring, no correction";
    EXPECT_TRUE(controller->getAnchorRect().equals(stored));
    // With two panels open this removes only the picker. The same call below meets a single panel
    // and takes the dim layer away as well.
    controller->hideTopMenu(false);
    harness.step();
    harness.step();
    EXPECT_EQ(controller->getMenus().size(), 1u);
    controller->hideTopMenu(false);
    harness.step();
    harness.step();
    EXPECT_TRUE(controller->getMenus().empty()) << "one panel: hideTopMenu closes all";
    EXPECT_EQ(controller->getDimLayer(), nullptr);
}

TEST_F(MenuControllerTest, ScreenshotHidesPanelsDimLayerAndToolBarAndShowsThemAgain) {
    controller->addMenu(ButtonPanel::make("menu"), cocos2d::Rect(200, 0, 60, 75));
    settle();
    MenuLayer* panel = controller->getTopMenu();
    controller->hideMenusForScreenshot();
    EXPECT_EQ(panel->getOpacity(), 0);
    EXPECT_EQ(controller->getDimLayer()->getOpacity(), 0);
    EXPECT_FLOAT_EQ(controller->getMenuBar()->visiblePercent(), 0.0f) << "the tool bar slid away at once";
    // The opacities change at once, but the pixel can only show it after another frame has been
    // drawn.
    harness.step();
    const cocos2d::Color4B middle =
        harness.pixelAt(int(panel->getPositionX() + 50), int(panel->getPositionY() + 10));
    EXPECT_LT(int(middle.r) + middle.g + middle.b, 10) << "nothing drawn over the empty scene";
    controller->showMenusAfterScreenshot();
    EXPECT_EQ(panel->getOpacity(), 255);
    // The dim layer must return to its own opacity and not to the panels' 255, or the scene behind
    // it would be darkened too far.
    EXPECT_EQ(controller->getDimLayer()->getOpacity(), MenuController::kDimOpacity);
    EXPECT_FLOAT_EQ(controller->getMenuBar()->visiblePercent(), 100.0f);
}

TEST_F(MenuControllerTest, DetachingClosesOpenPanelsAtOnce) {
    controller->addMenu(ButtonPanel::make("menu"), cocos2d::Rect(200, 0, 60, 75));
    settle();
    // No frame is stepped after this call: unlike hideAllMenus(false), detaching has to remove
    // panels, dim layer and tool bar before it returns, and the panel must still report its exit.
    controller->setParentNode(nullptr);
    EXPECT_TRUE(controller->getMenus().empty());
    EXPECT_EQ(controller->getDimLayer(), nullptr);
    EXPECT_EQ(controller->getMenuBar(), nullptr);
    EXPECT_EQ(ButtonPanel::exits(), std::vector<std::string>({"menu"}));
}

}  // namespace
