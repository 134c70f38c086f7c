// The tool bar under a real director and window, driven by injected presses: its
// two layouts, the run button's table against a device session whose requests are
// read back, the menus its buttons open, the mode switch and its refusals, the
// handle's slides, the play-back bar's slides, the status indicators and the busy
// wheels.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "2d/Label.h"
#include "2d/Sprite.h"
#include "MenuTestSupport.h"
#include "ToolBarTestSupport.h"
#include "base/Director.h"
#include "core/Localization.h"
#include "core/UsageCounters.h"
#include "platform/Application.h"
#include "scene/AlertViewLayer.h"
#include "scene/BusyJob.h"
#include "scene/MenuBar.h"
#include "scene/MenuController.h"
#include "scene/MenuFactory.h"
#include "scene/PlayMenuBar.h"
#include "support/AlertProbe.h"
#include "support/RecordingSceneServices.h"
#include "testing/TestHarness.h"
#include "ui/Layout.h"
#include "ui/Text.h"

namespace {

using namespace toolbar_test;
using Kind = AccessoryCommunicationDelegate::AcquisitionRequestKind;

// The desktop bar: 75 points high, a 24-point handle, 75-point buttons and a
// connection icon 18.75 points wide, so the wide layout needs 24 + 8 x 75 + 28.125.
constexpr float kBarHeight = 75.0f;
// The 28.125 is one and a half times the icon's 18.75 points. 652.125 has an exact float value, so
// a bar of just this width can test the boundary without rounding.
constexpr float kWideWidth = 652.125f;

// Fixture that works on the menu controller's own tool bar, in a scene that records requests and
// reloads. Presses go through the harness as touches, and the outcome is read from AppState, the
// session, the alerts and the buttons' images.
class MenuBarTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!harness_.ok()) {
            GTEST_SKIP() << "no X display";
        }
        useProgramSearchPaths();
        g_nowMs = 1700000000000;
        // The clock is installed before the state is reset and the bar is made, so that what they
        // read of the time is the stepped one.
        AppState::setTimeSource(&steppedClock);
        resetAnalyser(state_, g_nowMs);
        // The wish for the busy wheels is static and outlives any bar, so it is cleared before the
        // new bar is built and again in TearDown.
        MenuBar::hideBusyIndicator();
        scene_ = tavik_test::RecordingServicesScene::create();
        harness_.runScene(scene_);
        harness_.step();
        // The tool bar as the program has it: the menu controller's, on the scene.
        MenuController::getInstance()->setParentNode(scene_);
        bar_ = MenuController::getInstance()->getMenuBar();
        ASSERT_NE(bar_, nullptr);
        harness_.step();
    }
    void TearDown() override {
        // The controller and the factory's creators are shared by the whole process. They are
        // cleared here so that the next test starts without this scene and without the panels
        // registered for it.
        MenuController::getInstance()->setParentNode(nullptr);
        MenuFactory::clear();
        MenuBar::hideBusyIndicator();
        AppState::setTimeSource(nullptr);
    }

    // The alerts on the scene, and every text each one shows.
    std::vector<std::vector<std::string>> alerts() const {
        return tavik_test::waitingAlertTexts(scene_, tavik_test::LabelWalk::WithProtected);
    }
    void dismissAlerts() {
        for (AlertViewLayer* alert : tavik_test::waitingAlerts(scene_)) {
            alert->dismiss(-1);
        }
        // The 40 frames, about two thirds of a second, give the dismissed alerts time to leave the
        // scene before the next press.
        harness_.stepFrames(40);
    }

    // As the menu controller makes it: sized after creation, then rebuilt.
    MenuBar* makeBar(float width) {
        MenuBar* bar = MenuBar::create(3);
        bar->setSceneServices(scene_);
        bar->setContentSize(cocos2d::Size(width, kBarHeight));
        bar->recreateMenuBar();
        scene_->addChild(bar, 70);
        return bar;
    }
    // The old bar may be destroyed by its removal, so bar_ is pointed at the new one at once.
    // Pointers to buttons taken from the old bar must not be used afterwards.
    void replaceBar(float width) {
        bar_->removeFromParentAndCleanup(true);
        bar_ = makeBar(width);
        harness_.step();
    }

    // convertToWorldSpace takes a point measured from the node's lower left corner, so half the
    // content size is the centre whatever the anchor point is.
    static cocos2d::Vec2 centreOf(cocos2d::Node* node) {
        const cocos2d::Size size = node->getContentSize();
        return node->convertToWorldSpace(cocos2d::Vec2(size.width / 2.0f, size.height / 2.0f));
    }
    // Frames and the wall clock together, as the real loop runs them.
    void wait(float seconds) {
        const int frames = static_cast<int>(seconds * 60.0f + 0.5f);
        for (int i = 0; i < frames; ++i) {
            g_nowMs += 1000 / 60;
            harness_.step();
        }
    }
    // A press that moves by dx in steps and is released after `seconds`.
    void drag(cocos2d::Vec2 from, float dx, float seconds) {
        harness_.touchBegan(0, from);
        cocos2d::Vec2 p = from;
        const int steps = std::max(1, static_cast<int>(std::abs(dx) / 40.0f));
        for (int i = 0; i < steps; ++i) {
            p.x += dx / steps;
            harness_.touchMoved(0, p);
        }
        wait(seconds);
        harness_.touchEnded(0, p);
    }
    // Empty until the session has had its first request, so callers take the sequence as 0 in that
    // case.
    std::optional<AccessoryCommunicationDelegate::AcquisitionRequest> lastRequest() const {
        return scene_->session->lastAcquisitionRequest();
    }
    // Counters run on through a test, so they are compared with a value read just before the
    // press, not with fixed numbers.
    uint16_t actions() const { return state_.usageCounters.counter(UsageCounters::Action); }
    uint16_t runStateChanges() const { return state_.usageCounters.counter(UsageCounters::RunStateChange); }

    AppState& state_ = *AppState::getInstance();
    cocos2d::TestHarness harness_{960, 640};
    tavik_test::RecordingServicesScene* scene_ = nullptr;
    MenuBar* bar_ = nullptr;
};

TEST_F(MenuBarTest, TheGroupsShareTheWidthInTheWideAndTheNarrowLayout) {
    struct Case {
        float width;
        bool wide;
    };
    // The layout changes exactly at kWideWidth: that width is still wide, and half a point less is
    // narrow.
    for (const Case& c :
         {Case{960.0f, true}, Case{kWideWidth, true}, Case{kWideWidth - 0.5f, false}, Case{560.0f, false}}) {
        replaceBar(c.width);
        SCOPED_TRACE(c.width);
        EXPECT_EQ(bar_->isWideLayout(), c.wide);
        EXPECT_EQ(bar_->getSpacerButton() != nullptr, c.wide);
        EXPECT_EQ(bar_->getSettingsButton() != nullptr, c.wide);
        const float hw = bar_->handleWidth();
        EXPECT_FLOAT_EQ(hw, 24.0f);
        const float left = bar_->getLeftGroup()->getContentSize().width;
        // The wide layout has six buttons on the left and gives this group the spare width: at 960
        // points it is 450 + 307.875 = 757.875. The narrow one has five buttons, 375 points, and
        // no spare.
        EXPECT_FLOAT_EQ(left, c.wide ? 6 * 75.0f + (c.width - kWideWidth) : 5 * 75.0f);
        EXPECT_FLOAT_EQ(bar_->getLeftGroup()->getPositionX(), hw);
        EXPECT_FLOAT_EQ(bar_->getMiddleGroup()->getPositionX(), hw + left);
        // The middle group is one button wide, so at 960 points the right group starts at 24 +
        // 757.875 + 75 = 856.875 and has 103.125 points left for itself.
        EXPECT_FLOAT_EQ(bar_->getRightGroup()->getPositionX(), hw + left + 75.0f);
        // The status button takes what is left, so the right group ends at the bar's end.
        EXPECT_NEAR(bar_->getRightGroup()->getPositionX() + bar_->getRightGroup()->getContentSize().width,
                    c.width, 0.01f);
        // The play-back bar waits under the right group, as wide as the left group.
        EXPECT_FLOAT_EQ(bar_->getPlayMenuBar()->getContentSize().width, left);
        EXPECT_EQ(bar_->getPlayBarHolder()->getOpacity(), 0);
        EXPECT_TRUE(showsImage(bar_->getModeButton(), "SpectrumIconUnselected.png"));
        EXPECT_TRUE(showsImage(bar_->getTriggerButton(), "BlankIcon.png")) << "no trigger for the analyser";
        EXPECT_TRUE(showsImage(bar_->getRunButton(), "CaptureFlyOutUnselected.png"));
        EXPECT_TRUE(showsImage(bar_->getSwitchButton(), "SendrixIconUnselected.png"));
    }
}

TEST_F(MenuBarTest, RunButtonOfThePowerMeterPausesRunsAndArmsSingleAcquisitions) {
    // Mode 0 is the power meter and mode 1 the analyser. The bar does not learn of a direct change
    // to the state by itself here, hence the explicit update.
    state_.commonSettings.spectrumMode = 0;
    bar_->updateMenuBar();
    // Run states in the table are 0 running, 1 paused, 2 armed for a single acquisition and 3
    // captured. A short press toggles 0 and 1 and re-arms 2 and 3; a hold arms from 0 and 1 and
    // returns to running from 2 and 3.
    struct Case {
        const char* name;
        bool hold;
        int32_t before;
        int32_t after;
        std::optional<Kind> request;
        bool apply;  // resume with settings and a data reset
        // Arming counts as a change of run state, even from 2 to 2; pausing and running do not.
        int changes;
        const char* image;
    };
    const Case cases[] = {
        {"short press pauses", false, 0, 1, Kind::Stop, false, 0, "PlayIconUnselected.png"},
        {"short press runs", false, 1, 0, Kind::Resume, false, 0, "PauseIconUnselected.png"},
        {"short press re-arms", false, 2, 2, Kind::Resume, true, 1, "SingleShotIconUnselected.png"},
        {"short press after a capture re-arms", false, 3, 2, Kind::Resume, true, 1,
         "SingleShotIconUnselected.png"},
        {"short press in an unknown state", false, 7, 7, std::nullopt, false, 0, nullptr},
        {"hold on a running meter arms", true, 0, 2, Kind::Resume, true, 1, "SingleShotIconUnselected.png"},
        {"hold on a paused meter arms", true, 1, 2, Kind::Resume, true, 1, "SingleShotIconUnselected.png"},
        {"hold while armed runs", true, 2, 0, Kind::Resume, false, 0, "PauseIconUnselected.png"},
        {"hold after a capture runs", true, 3, 0, Kind::Resume, false, 0, "PauseIconUnselected.png"},
    };
    const cocos2d::Vec2 run = centreOf(bar_->getRunButton());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The state is written directly for each row, then the bar is updated, so that its picture
        // agrees with the state before the press.
        state_.runState = c.before;
        bar_->updateMenuBar();
        const uint64_t sequence = lastRequest() ? lastRequest()->sequence : 0;
        const uint16_t actionsBefore = actions();
        const uint16_t changesBefore = runStateChanges();

        harness_.touchBegan(0, run);
        EXPECT_TRUE(bar_->getRunButton()->isHighlighted());
        if (c.hold) {
            // The hold takes effect while the finger is still down: the state has changed by now,
            // but the request is sent at the release.
            wait(1.1f);
            EXPECT_EQ(state_.runState, c.after) << "the hold decides the mode";
            EXPECT_EQ(lastRequest() ? lastRequest()->sequence : 0, sequence)
                << "the command waits for the release";
        }
        harness_.touchEnded(0, run);

        EXPECT_EQ(state_.runState, c.after);
        const auto request = lastRequest();
        if (c.request) {
            ASSERT_TRUE(request);
            // The sequence has risen by exactly one, so a hold does not also send the command of a
            // short press.
            EXPECT_EQ(request->sequence, sequence + 1);
            EXPECT_EQ(request->kind, *c.request);
            EXPECT_EQ(request->applySettings, c.apply);
            EXPECT_EQ(request->resetData, c.apply);
            EXPECT_FALSE(request->keepAccessPoints);
        } else {
            EXPECT_EQ(request ? request->sequence : 0, sequence) << "no command";
        }
        EXPECT_EQ(runStateChanges(), changesBefore + c.changes);
        // A press counts as one action whether it was short or held, and also in the unknown state
        // 7, where nothing else happens.
        EXPECT_EQ(actions(), actionsBefore + 1);
        EXPECT_FALSE(bar_->getRunButton()->isHighlighted());
        if (c.image != nullptr) {
            EXPECT_TRUE(showsImage(bar_->getRunButton(), c.image));
        }
    }
}

TEST_F(MenuBarTest, SwitchChangesModeOrRefusesWithTheAccessorysReason) {
    // The demo rows have neither capability and still switch, so the capability flags matter only
    // with an accessory connected. The replay row has both capabilities and no accessory, which
    // leaves the replay as the one reason for its refusal.
    struct Case {
        const char* name;
        uint8_t modeBefore;
        bool connected, replay, power, spectrumBands;
        int32_t displayMode;
        uint8_t modeAfter;
        std::optional<Kind> request;
        const char* alertKey;  // the refusal's message
        const char* alertButton;
    };
    const Case cases[] = {
        {"demo to the power meter", 1, false, false, false, false, 0, 0, Kind::Restart, nullptr, nullptr},
        {"demo back to the analyser", 0, false, false, false, false, 0, 1, Kind::RestartWithScan, nullptr,
         nullptr},
        {"to a waterfall-only analyser", 0, false, false, false, false, 1, 1, Kind::Restart, nullptr,
         nullptr},
        {"accessory with a power meter", 1, true, false, true, true, 0, 0, Kind::Restart, nullptr, nullptr},
        {"accessory without a power meter", 1, true, false, false, true, 0, 1, std::nullopt,
         "MENU_BAR_NO_POWER_MODE_ALERT_MSG", "ALERTVIEW_OK"},
        {"accessory without a spectrum band", 0, true, false, true, false, 0, 0, std::nullopt,
         "MENU_BAR_NO_SPECTRUM_MODE_ALERT_MSG", nullptr},
        {"during a capture's replay", 1, false, true, true, true, 0, 1, std::nullopt,
         "MENU_BAR_SWITCH_DURING_PLAYBACK_ALERT_MSG", "ALERTVIEW_OK"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row starts from a fresh state because a successful switch changes the mode, the
        // time window and the run state that the next row would otherwise inherit.
        resetAnalyser(state_, g_nowMs);
        state_.commonSettings.spectrumMode = c.modeBefore;
        state_.accessoryConnected = c.connected;
        state_.replayActive = c.replay;
        state_.hardwareInfo.supportsPower = c.power;
        state_.hardwareInfo.supports2p4GHz = c.spectrumBands;
        state_.spectrumSettings.displayMode = c.displayMode;
        state_.powerTriggered = true;
        // A window the analyser's return starts afresh.
        state_.historyStartMs = g_nowMs - 50000;
        // The start, span, pin and pause set here all differ from what a return to the analyser
        // must leave: both times at now, a span of 300000 ms (five minutes), the play position
        // pinned and the run state 0.
        state_.viewSpanMs = 60000;
        state_.timeMarkersPinned[2] = false;
        state_.runState = 1;
        bar_->updateMenuBar();
        const uint64_t sequence = lastRequest() ? lastRequest()->sequence : 0;
        const int reloads = scene_->reloads;
        const uint16_t actionsBefore = actions();
        // The clock moves between the set-up and the press, so a window started at the press can
        // be told from one started at the reset.
        g_nowMs += 777;

        harness_.tap(centreOf(bar_->getSwitchButton()));

        EXPECT_EQ(state_.commonSettings.spectrumMode, c.modeAfter);
        const auto request = lastRequest();
        if (c.request) {
            ASSERT_TRUE(request);
            EXPECT_EQ(request->sequence, sequence + 1);
            // Going to the power meter is a plain restart. Going to the analyser adds a scan in
            // display mode 0 and none in display mode 1, the waterfall alone.
            EXPECT_EQ(request->kind, *c.request);
            EXPECT_TRUE(request->applySettings);
            EXPECT_TRUE(request->resetData);
            EXPECT_FALSE(request->keepAccessPoints);
        } else {
            EXPECT_EQ(request ? request->sequence : 0, sequence) << "refused: no command";
        }
        // True only when the switch went through; the refused row that starts in the power meter
        // stays at 0, so it must neither reload the scene nor start the window afresh.
        const bool toAnalyser = c.modeBefore == 0 && c.modeAfter == 1;
        EXPECT_EQ(scene_->reloads, reloads + (toAnalyser ? 1 : 0));
        if (toAnalyser) {
            EXPECT_EQ(state_.historyStartMs, g_nowMs.load());
            EXPECT_EQ(state_.playPositionMs, g_nowMs.load());
            EXPECT_EQ(state_.viewSpanMs, 300000);
            EXPECT_TRUE(state_.timeMarkersPinned[2]);
            EXPECT_EQ(state_.runState, 0);
        }
        // The trigger flag falls on each press of the switch, including those that are refused and
        // leave the mode alone.
        EXPECT_FALSE(state_.powerTriggered);
        EXPECT_EQ(actions(), actionsBefore + 1) << "refusals count too";
        const auto shown = alerts();
        if (c.alertKey == nullptr) {
            EXPECT_TRUE(shown.empty());
        } else {
            // One alert, no title, the reason and a single button ("OK" literally without a spectrum band).
            ASSERT_EQ(shown.size(), 1u);
            const std::vector<std::string> expected = {localizedString(c.alertKey),
                                                       c.alertButton ? localizedString(c.alertButton) : "OK"};
            EXPECT_EQ(shown[0], expected);
        }
        // An alert left standing would be found again by the next row, which expects either none
        // or exactly one.
        dismissAlerts();
        EXPECT_FALSE(bar_->getSwitchButton()->isHighlighted());
        // The two buttons swap pictures: the mode button shows the mode in use and the switch
        // button the one it leads to.
        EXPECT_TRUE(showsImage(bar_->getModeButton(), c.modeAfter == 1 ? "SpectrumIconUnselected.png"
                                                                       : "SendrixIconUnselected.png"));
        EXPECT_TRUE(showsImage(bar_->getSwitchButton(), c.modeAfter == 1 ? "SendrixIconUnselected.png"
                                                                         : "SpectrumIconUnselected.png"));
    }
}

TEST_F(MenuBarTest, MenuButtonsOpenTheMenuOfTheModeOrCloseTheOpenOne) {
    using tavik_test::ButtonPanel;
    // A plain test panel stands in for each menu the table can open, so the test sees which type
    // is asked for without depending on the menus' own content.
    for (MenuType type : {MenuType::SpectrumMenu, MenuType::PowerMenu, MenuType::SpectrumCursors,
                          MenuType::SpectrumMeasureMenu, MenuType::PowerMeasureMenu, MenuType::TriggerMenu,
                          MenuType::DemoMenu, MenuType::SettingsMenu, MenuType::HistoryMenu}) {
        MenuFactory::registerCreator(type, &MenuFactory::create<ButtonPanel>);
    }
    MenuController* menus = MenuController::getInstance();
    struct Case {
        const char* name;
        uint8_t mode;
        bool connected;
        // A pointer to the getter, not to the button, lets the table be written once; the button
        // is looked up in each row after the bar has been updated.
        cocos2d::ui::Button* (MenuBar::*button)() const;
        MenuType opens;
    };
    const Case cases[] = {
        {"analyser's menu", 1, false, &MenuBar::getModeButton, MenuType::SpectrumMenu},
        {"power meter's menu", 0, false, &MenuBar::getModeButton, MenuType::PowerMenu},
        {"cursors", 1, false, &MenuBar::getCursorsButton, MenuType::SpectrumCursors},
        {"analyser's measurements", 1, false, &MenuBar::getMeasureButton, MenuType::SpectrumMeasureMenu},
        {"power measurements", 0, false, &MenuBar::getMeasureButton, MenuType::PowerMeasureMenu},
        {"trigger of the power meter", 0, false, &MenuBar::getTriggerButton, MenuType::TriggerMenu},
        {"no trigger in the analyser", 1, false, &MenuBar::getTriggerButton, MenuType::None},
        {"demo", 1, false, &MenuBar::getDemoButton, MenuType::DemoMenu},
        {"no demo with an accessory", 1, true, &MenuBar::getDemoButton, MenuType::None},
        {"settings", 1, true, &MenuBar::getSettingsButton, MenuType::SettingsMenu},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        state_.commonSettings.spectrumMode = c.mode;
        state_.accessoryConnected = c.connected;
        // The bar holds its own notion of the connection beside the one in AppState, so both are
        // set and then the bar is updated.
        bar_->setConnected(c.connected);
        bar_->updateMenuBar();
        cocos2d::ui::Button* button = (bar_->*c.button)();
        const uint16_t before = actions();
        harness_.tap(centreOf(button));
        EXPECT_EQ(menus->getCurrentMenuType(), c.opens);
        if (c.opens == MenuType::None) {
            // A press that opens nothing is not counted, unlike a refused mode switch. The row
            // ends here because there is no menu to close.
            EXPECT_EQ(actions(), before);
            continue;
        }
        EXPECT_EQ(actions(), before + 1);
        EXPECT_TRUE(button->isHighlighted());
        // The panel stands on the button.
        const cocos2d::Rect box = button->getBoundingBox();
        // The bounding box is measured in the button's parent, so its origin is converted through
        // the parent; converting through the button itself would add its position twice.
        EXPECT_TRUE(menus->getAnchorRect().equals(
            cocos2d::Rect(button->getParent()->convertToWorldSpace(box.origin), box.size)));
        // The second click of a double-click, while the menu fades in, leaves it open.
        harness_.step();
        harness_.tap(centreOf(button));
        harness_.step();
        EXPECT_EQ(menus->getCurrentMenuType(), c.opens);
        harness_.stepFrames(40);
        // One menu in the list shows that the second tap did not stack another panel on the first,
        // which the current type alone would not tell.
        EXPECT_EQ(menus->getMenus().size(), 1u);
        // Any menu button closes an open menu instead of opening another; then none is lit.
        harness_.tap(centreOf(bar_->getCursorsButton()));
        harness_.stepFrames(40);
        EXPECT_EQ(menus->getCurrentMenuType(), MenuType::None);
        EXPECT_TRUE(menus->getMenus().empty());
        EXPECT_FALSE(button->isHighlighted());
    }

    // With the play-back bar in, the switch opens the capture menu.
    state_.commonSettings.spectrumMode = 1;
    // The argument turns the slide off, so a single frame is enough before the press.
    bar_->showPlayBar(false);
    harness_.step();
    harness_.tap(centreOf(bar_->getSwitchButton()));
    EXPECT_EQ(menus->getCurrentMenuType(), MenuType::HistoryMenu);
    EXPECT_TRUE(bar_->getSwitchButton()->isHighlighted());
}

TEST_F(MenuBarTest, TheStatusButtonTellsTheVersionAndTheAccessoryOnlyWhileOneIsConnected) {
    const cocos2d::Vec2 status = centreOf(bar_->getStatusButton());
    harness_.tap(status);
    EXPECT_TRUE(alerts().empty());
    state_.accessoryConnected = true;
    // Read after the first tap, so the count covers just the press with an accessory connected.
    const uint16_t before = actions();
    harness_.tap(status);
    const auto shown = alerts();
    ASSERT_EQ(shown.size(), 1u);
    const std::string version = cocos2d::Application::getInstance() != nullptr
                                    ? cocos2d::Application::getInstance()->getVersion()
                                    : std::string();
    // No accessory protocol in this session: an empty description.
    EXPECT_EQ(shown[0],
              (std::vector<std::string>{"Hardware Info!!", "App Version: " + version + "\n", "OK"}));
    EXPECT_EQ(actions(), before + 1);
    dismissAlerts();
}

TEST_F(MenuBarTest, RunButtonSlidesThePlayBackBarOverTheLeftGroup) {
    // The run button sits in the middle group, so dragging it moves that group. The left group
    // moves with it and leaves the screen at hx - l, while the middle one goes from hx + l to hx.
    cocos2d::ui::Layout* left = bar_->getLeftGroup();
    cocos2d::ui::Layout* middle = bar_->getMiddleGroup();
    const float hx = bar_->handleWidth();
    const float l = left->getContentSize().width;

    // Dragged half-way: the two groups cross-fade.
    harness_.touchBegan(0, centreOf(bar_->getRunButton()));
    cocos2d::Vec2 p = centreOf(bar_->getRunButton());
    // Ten moves of a twentieth of the width bring the groups half-way, where each opacity is 255 /
    // 2 cut to 127.
    for (int i = 0; i < 10; ++i) {
        p.x -= l / 20.0f;
        harness_.touchMoved(0, p);
    }
    EXPECT_NEAR(middle->getPositionX(), hx + l / 2.0f, 0.01f);
    EXPECT_NEAR(left->getPositionX(), hx - l / 2.0f, 0.01f);
    EXPECT_EQ(left->getOpacity(), 127);
    EXPECT_EQ(bar_->getPlayBarHolder()->getOpacity(), 127);
    // Let go after a long press: past the middle, so it slides in.
    wait(1.1f);
    harness_.touchEnded(0, p);
    wait(0.3f);
    EXPECT_FLOAT_EQ(middle->getPositionX(), hx);
    EXPECT_FLOAT_EQ(left->getPositionX(), hx - l);
    // Once the slide has ended, the end positions, the opacities, the enabled state and the
    // pictures all have to agree; a bar that only looked right would still let the hidden buttons
    // take presses.
    EXPECT_TRUE(bar_->isPlayBarShown());
    EXPECT_EQ(bar_->getPlayBarHolder()->getOpacity(), 255);
    EXPECT_EQ(left->getOpacity(), 0);
    EXPECT_FALSE(bar_->getModeButton()->isEnabled()) << "the hidden buttons take no presses";
    EXPECT_TRUE(showsImage(bar_->getRunButton(), "CaptureFlyInUnselected.png"));
    EXPECT_TRUE(showsImage(bar_->getSwitchButton(), "CaptureUnselected.png"));

    // A tap bounces it and leaves it shown, unrelabelled.
    harness_.tap(centreOf(bar_->getRunButton()));
    // After 0.4 s the bounce is at its far point, a quarter of the left group's width away from
    // rest. The tolerance of one point allows for where the frame falls.
    wait(0.4f);
    EXPECT_NEAR(middle->getPositionX(), hx + 0.25f * l, 1.0f);
    wait(0.6f);
    EXPECT_FLOAT_EQ(middle->getPositionX(), hx);

    // While it shows, the switch button stays in the analyser.
    harness_.tap(centreOf(bar_->getSwitchButton()));
    EXPECT_EQ(state_.commonSettings.spectrumMode, 1);
    EXPECT_TRUE(bar_->getSwitchButton()->isHighlighted());
    // The lit switch button is put out by hand, so the next press starts with no button selected.
    bar_->deselectAllButtons();

    // A quick flick to the right puts it away.
    drag(centreOf(bar_->getRunButton()), 60.0f, 0.1f);
    wait(0.3f);
    EXPECT_FLOAT_EQ(middle->getPositionX(), hx + l);
    EXPECT_FALSE(bar_->isPlayBarShown());
    EXPECT_TRUE(bar_->getModeButton()->isEnabled());
    EXPECT_TRUE(showsImage(bar_->getSwitchButton(), "SendrixIconUnselected.png"));

    // The power meter has none: switching puts a shown bar away at once.
    bar_->showPlayBar(false);
    harness_.step();
    EXPECT_TRUE(bar_->isPlayBarShown());
    state_.commonSettings.spectrumMode = 0;
    bar_->updateMenuBar();
    // No frame runs between the update and this check, so the bar has to be put away directly and
    // not by a slide.
    EXPECT_FLOAT_EQ(middle->getPositionX(), hx + l);
    EXPECT_EQ(bar_->getPlayBarHolder()->getOpacity(), 0);
}

TEST_F(MenuBarTest, TheHandleSlidesTheBarAwayAndBack) {
    // Hidden, the bar keeps its 24-point handle inside the 960-point window, so it can be pulled
    // back. The way between the two places is therefore 936 points.
    const float hiddenX = 960.0f - 24.0f;
    const cocos2d::Vec2 handle(12.0f, 37.5f);
    // The handle travels with the bar, so its centre has to be worked out afresh for each press:
    // half of 24 and half of 75 points from the bar's corner.
    auto handleAt = [&] { return cocos2d::Vec2(bar_->getPositionX() + 12.0f, 37.5f); };

    // Dragged far to the right and held: the handle stops inside the window's edge.
    drag(handle, 2000.0f, 1.1f);
    EXPECT_FLOAT_EQ(bar_->getPositionX(), hiddenX);
    // Zero percent is reached although the handle still shows, so the share is measured over the
    // 936 points of travel. This agrees with the 50 percent at 468 at the end of the test.
    EXPECT_FLOAT_EQ(bar_->visiblePercent(), 0.0f);
    wait(0.3f);
    EXPECT_TRUE(showsImage(bar_->getHandleButton(), "FlyoutUnselected.png"));

    // A quick flick to the left slides it in; the handle turns after the slide.
    drag(handleAt(), -40.0f, 0.05f);
    EXPECT_FALSE(showsImage(bar_->getHandleButton(), "FlyinUnselected.png"));
    wait(0.3f);
    EXPECT_FLOAT_EQ(bar_->getPositionX(), 0.0f);
    EXPECT_TRUE(showsImage(bar_->getHandleButton(), "FlyinUnselected.png"));

    // Far to the left stops at the window's edge.
    drag(handleAt(), -300.0f, 0.05f);
    EXPECT_FLOAT_EQ(bar_->getPositionX(), 0.0f);
    wait(0.3f);

    // A tap bounces it a quarter of the way and back, and relabels nothing.
    harness_.tap(handleAt());
    wait(0.4f);
    // A quarter of the full 960-point width is 240; a quarter of the 936 points of travel would be
    // 234, outside the tolerance.
    EXPECT_NEAR(bar_->getPositionX(), 240.0f, 1.0f);
    // The picture of the hidden state is planted during the bounce. A relabel at its end would
    // replace it, so finding it again shows that none took place.
    bar_->getHandleButton()->loadTextures("FlyoutUnselected.png", "FlyoutUnselected.png",
                                          "FlyoutUnselected.png");
    wait(0.7f);
    EXPECT_FLOAT_EQ(bar_->getPositionX(), 0.0f);
    EXPECT_TRUE(showsImage(bar_->getHandleButton(), "FlyoutUnselected.png")) << "no relabel after a bounce";

    // Held past a second exactly at the middle: back to the shown place.
    drag(handleAt(), 480.0f, 1.1f);
    wait(0.3f);
    EXPECT_FLOAT_EQ(bar_->getPositionX(), 0.0f);

    // Without animation it moves at once and relabels on the next tick.
    bar_->hide(false);
    // The new position can be read before a frame has run, but the handle's picture is still the
    // old one until the step below.
    EXPECT_FLOAT_EQ(bar_->getPositionX(), hiddenX);
    EXPECT_TRUE(showsImage(bar_->getHandleButton(), "FlyinUnselected.png"));
    harness_.step();
    EXPECT_TRUE(showsImage(bar_->getHandleButton(), "FlyoutUnselected.png"));
    bar_->setPositionX(hiddenX / 2.0f);
    EXPECT_FLOAT_EQ(bar_->visiblePercent(), 50.0f);
}

TEST_F(MenuBarTest, TheConnectionIconShowsTheBatteryAndTheLiveLabelFollowsTheScene) {
    // Levels 1 and 2 tint the icon red, 3 yellow and 4 green. Level 0 and the out-of-range 5 leave
    // it white, and without a connection the level is ignored, as the last row shows with 4.
    struct Case {
        bool connected;
        int level;
        const char* image;
        cocos2d::Color3B tint;
    };
    const Case cases[] = {
        {false, 0, "disconnectedIcon.png", {255, 255, 255}},
        {true, 0, "connectedIcon.png", {255, 255, 255}},
        {true, 1, "connectedIcon.png", {255, 0, 0}},
        {true, 2, "connectedIcon.png", {255, 0, 0}},
        {true, 3, "connectedIcon.png", {255, 255, 0}},
        {true, 4, "connectedIcon.png", {0, 255, 0}},
        {true, 5, "connectedIcon.png", {255, 255, 255}},
        {false, 4, "disconnectedIcon.png", {255, 255, 255}},
    };
    cocos2d::TextureCache* cache = cocos2d::Director::getInstance()->getTextureCache();
    for (const Case& c : cases) {
        bar_->setConnected(c.connected);
        bar_->setBatteryLevel(c.level);
        cocos2d::Sprite* icon = bar_->getConnectionIcon();
        // The texture cache returns the same object for the same image, so comparing pointers is
        // enough to tell which picture the icon has.
        EXPECT_EQ(icon->getTexture(), cache->addImage(c.image)) << c.connected << " " << c.level;
        EXPECT_EQ(icon->getColor(), c.tint) << c.connected << " " << c.level;
    }
    bar_->hideLiveLabel();
    EXPECT_EQ(bar_->getLiveLabel()->getOpacity(), 0);
    bar_->showLiveLabel();
    EXPECT_EQ(bar_->getLiveLabel()->getOpacity(), 255);

    // Connected, the wide layout has no demo to offer.
    bar_->setConnected(true);
    EXPECT_TRUE(showsImage(bar_->getDemoButton(), "BlankIcon.png"));
}

TEST_F(MenuBarTest, TheNarrowLayoutsCombinedButtonChangesRoleWhenHeld) {
    // 600 points lie below the wide layout's 652.125, so the bar has no settings button of its own
    // and one button serves for both demo and settings.
    replaceBar(600.0f);
    cocos2d::ui::Button* combined = bar_->getDemoButton();
    EXPECT_TRUE(showsImage(combined, "DemoIconUnselected.png"));
    const uint16_t before = actions();
    harness_.touchBegan(0, centreOf(combined));
    wait(1.1f);
    // The role has changed while the finger is still down; the release then lights the button.
    // Hold and release together count as one action.
    EXPECT_TRUE(bar_->getShowSettings());
    EXPECT_TRUE(showsImage(combined, "SettingsIconUnselected.png"));
    harness_.touchEnded(0, centreOf(combined));
    EXPECT_TRUE(combined->isHighlighted());
    EXPECT_EQ(actions(), before + 1);

    // Held again it turns back; connected, it is the settings button whatever it was.
    harness_.touchBegan(0, centreOf(combined));
    wait(1.1f);
    harness_.touchEnded(0, centreOf(combined));
    EXPECT_FALSE(bar_->getShowSettings());
    EXPECT_TRUE(showsImage(combined, "DemoIconUnselected.png"));
    // The button has just been turned back to the demo, so the settings picture here comes from
    // the connection and not from the earlier hold.
    bar_->setConnected(true);
    EXPECT_TRUE(showsImage(combined, "SettingsIconUnselected.png"));
}

// The brightest pixel in the square the outer wheel turns in.
int brightestAround(const cocos2d::TestHarness& harness, cocos2d::Sprite* wheel) {
    const cocos2d::Vec2 centre = wheel->getParent()->convertToWorldSpace(wheel->getPosition());
    // Ten pixels to each side give a square of 21 by 21. The largest of the three colour channels
    // is kept, so a coloured pixel counts as much as a white one.
    const int half = 10;
    int brightest = 0;
    for (int y = static_cast<int>(centre.y) - half; y <= static_cast<int>(centre.y) + half; ++y) {
        for (int x = static_cast<int>(centre.x) - half; x <= static_cast<int>(centre.x) + half; ++x) {
            cocos2d::Color4B pixel = harness.pixelAt(x, y);
            brightest = std::max({brightest, int(pixel.r), int(pixel.g), int(pixel.b)});
        }
    }
    return brightest;
}

TEST_F(MenuBarTest, WheelsFollowTheWishWithinAFrame) {
    ASSERT_NE(bar_->getOuterWheel(), nullptr);
    ASSERT_NE(bar_->getInnerWheel(), nullptr);
    EXPECT_EQ(bar_->getOuterWheel()->getOpacity(), 0);
    // The brightness with the wheels hidden is the baseline for the last check, since the bar's
    // own background is not black by any promise.
    const int hidden = brightestAround(harness_, bar_->getOuterWheel());

    struct Step {
        bool show;
        uint8_t opacity;
    };
    // Showing twice in a row has to leave the wheels as they are, and showing again after a hide
    // has to work. The last step leaves them shown for the pixel check.
    const Step steps[] = {{true, 255}, {true, 255}, {false, 0}, {true, 255}};
    for (const Step& s : steps) {
        // These static calls only record the wish, which is why the flag is checked at once but
        // the opacities after a frame.
        s.show ? MenuBar::showBusyIndicator() : MenuBar::hideBusyIndicator();
        EXPECT_EQ(MenuBar::busyIndicatorRequested.load(), s.show);
        harness_.step();
        EXPECT_EQ(bar_->getOuterWheel()->getOpacity(), s.opacity);
        EXPECT_EQ(bar_->getInnerWheel()->getOpacity(), s.opacity);
    }
    // Opacity alone would not reveal a wheel covered by something else, so the picture itself is
    // read: it must be at least 101 levels brighter than the baseline.
    EXPECT_GT(brightestAround(harness_, bar_->getOuterWheel()), hidden + 100)
        << "shown wheels are drawn under the connection icon";
}

TEST_F(MenuBarTest, NewToolBarShowsTheCurrentWishAndItsWheelsTurn) {
    // The wish comes before the bar exists, and no frame runs before the opacity is read, so
    // building the bar has to take the wish over.
    MenuBar::showBusyIndicator();
    MenuBar* fresh = makeBar(960.0f);
    EXPECT_EQ(fresh->getOuterWheel()->getOpacity(), 255) << "applied while it is built";

    const float outerBefore = fresh->getOuterWheel()->getRotation();
    const float innerBefore = fresh->getInnerWheel()->getRotation();
    harness_.stepFrames(10);
    // In cocos2d a growing rotation turns clockwise, so the two wheels must change with opposite
    // signs.
    EXPECT_GT(fresh->getOuterWheel()->getRotation(), outerBefore) << "outer wheel turns clockwise";
    EXPECT_LT(fresh->getInnerWheel()->getRotation(), innerBefore) << "inner wheel turns the other way";
    // The wish is looked at again in later frames; a single running action shows that this does
    // not start a second turn on top of the first.
    EXPECT_EQ(fresh->getOuterWheel()->getNumberOfRunningActions(), 1u);
}

// Long file work turns the wheels while it runs, whatever the worker wishes, and Escape cancels
// it before any panel hears the key; the work's steps run on the main thread and see the cancel.
TEST_F(MenuBarTest, AJobTurnsTheWheelsAndEscapeCancelsIt) {
    // `started` is written by the worker and read by the test, so it is atomic. `sawCancel` can be
    // a plain bool because it is written in a posted step, on the main thread.
    std::atomic<bool> started{false};
    bool sawCancel = false;
    ASSERT_TRUE(BusyJob::start([&](const BusyJob::Cancel& cancel, const BusyJob::Post& post) {
        started = true;
        // The worker has no end of its own: it waits for the cancel flag, so the job can finish
        // only if the key press reaches it.
        while (!*cancel) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // The posted step may run after the worker's function has returned, so it takes its own
        // copy of `cancel` instead of a reference to the parameter.
        post([&sawCancel, cancel] { sawCancel = *cancel; });
    }));
    EXPECT_FALSE(BusyJob::start([](const BusyJob::Cancel&, const BusyJob::Post&) {})) << "one job at a time";
    harness_.stepFrames(3);
    // SetUp withdrew the wish for the wheels and nothing has asked for them since, so it is the
    // running job that shows them.
    EXPECT_EQ(bar_->getOuterWheel()->getOpacity(), 255);
    EXPECT_TRUE(BusyJob::isRunning());
    harness_.keyPress(cocos2d::EventKeyboard::KeyCode::KEY_ESCAPE);
    harness_.keyRelease(cocos2d::EventKeyboard::KeyCode::KEY_ESCAPE);
    // The loop has to step frames and not just sleep, because the posted step runs on this thread.
    // The limit of 600 rounds lets a job that never ends fail the checks below instead of holding
    // this loop for good.
    for (int frame = 0; frame < 600 && BusyJob::isRunning(); ++frame) {
        harness_.step();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(started);
    EXPECT_FALSE(BusyJob::isRunning());
    EXPECT_TRUE(sawCancel);
    // The wheels follow in the frame after the job has ended, so one more step is needed before
    // their opacity is read.
    harness_.step();
    EXPECT_EQ(bar_->getOuterWheel()->getOpacity(), 0);
}

}  // namespace
