// The settings menu: its decisions as tables, then the panel on the menu controller, pressed as
// a user presses it: each row's effect on AppState, and configurations saved, changed, loaded
// and reset, compared field by field.
#include "menus/SettingsMenu.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "SettingsMenuTestSupport.h"
#include "base/Director.h"
#include "core/Localization.h"
#include "scene/MainScene.h"
#include "scene/WifiViewFactory.h"
#include "support/AppStateReset.h"
#include "support/RecordingSceneHost.h"
#include "ui/Slider.h"
#include "ui/Text.h"
#include "wifi/WifiViewRegistration.h"

namespace {

using Bytes = std::vector<uint8_t>;

TEST(SettingsMenuRules, SelectorTitlesAndToggles) {
    // The title belongs to an exact mask. 31 is 1+2+4+8+16, all five graticule bits, while 3 is
    // two bits at once, which is no single entry, so it falls to NONE.
    EXPECT_STREQ(SettingsMenu::graticuleTitleKey(16), "SETTINGS_GRATICULE_MINOR_GRID");
    EXPECT_STREQ(SettingsMenu::graticuleTitleKey(31), "SETTINGS_GRATICULE_ALL");
    EXPECT_STREQ(SettingsMenu::graticuleTitleKey(3), "SETTINGS_GRATICULE_NONE");
    EXPECT_STREQ(SettingsMenu::alertsTitleKey(2), "SETTINGS_ALERTS_ON_DISCONNECT");
    EXPECT_STREQ(SettingsMenu::alertsTitleKey(0), "SETTINGS_ALERTS_NONE");
    struct Case {
        int32_t stored, m, all, after;
        bool allSelectedAfter;
    } cases[] = {
        {31, 31, 31, 0, false},                       // ALL on everything clears everything
        {5, 31, 31, 31, true},                        // ALL on anything else sets everything
        {31, 1, 31, 30, false},                       // CROSSHAIRS off: ALL no longer selected
        {30, 1, 31, 31, true},  {3, 1, 3, 2, false},  // alerts ON_STARTUP off
        {2, 1, 3, 3, true},                           // and on again
    };
    for (const Case& c : cases) {
        // A single entry flips its own bit: 31 with 1 gives 30, and 30 with 1 gives 31 again. The
        // ALL entry is not a plain flip, since 5 would then become 26; it fills the mask to 31
        // unless the mask is already full.
        const int32_t after = SettingsMenu::toggledMask(c.stored, c.m, c.all);
        EXPECT_EQ(after, c.after) << c.stored << " " << c.m;
        // Passing the full mask as the entry asks about the ALL row itself. It counts as selected
        // only while no bit is missing, so 30 out of 31 is not enough.
        EXPECT_EQ(SettingsMenu::entrySelected(after, c.all, c.all), c.allSelectedAfter);
    }
    // 30 is 11110 in binary: the bit of value 2 is set and the bit of value 1 is not.
    EXPECT_TRUE(SettingsMenu::entrySelected(30, 2, 31));
    EXPECT_FALSE(SettingsMenu::entrySelected(30, 1, 31));
}

TEST(SettingsMenuRules, PersistenceSliderAndText) {
    // The scale is linear from 0.1 s to 20 s, so one percent is 0.199 s. Halfway is 0.1 + 50 *
    // 0.199 = 10.05 s.
    EXPECT_FLOAT_EQ(SettingsMenu::timeForSliderPercent(0), 0.1f);
    EXPECT_FLOAT_EQ(SettingsMenu::timeForSliderPercent(100), 20.0f);
    EXPECT_FLOAT_EQ(SettingsMenu::timeForSliderPercent(50), 10.05f);
    EXPECT_EQ(SettingsMenu::persistenceText(SettingsMenu::timeForSliderPercent(100)), "20s");
    // 2 s lies at (2.0 - 0.1) / 0.199 = 9.55 percent and lands on 9, so the fraction is dropped,
    // not rounded. Position 9 stands for 0.1 + 9 * 0.199 = 1.891 s, the text expected below.
    EXPECT_EQ(SettingsMenu::sliderPositionForTime(2.0f), 9);
    const float grid = SettingsMenu::timeForSliderPercent(9);
    EXPECT_EQ(SettingsMenu::persistenceText(grid), "1.891s");
    // Since the conversion back drops the fraction, a float error just under a whole percent could
    // cost a step. Walking all 101 positions shows that none of them slips to its neighbour.
    for (int p = 0; p <= 100; ++p) {
        EXPECT_EQ(SettingsMenu::sliderPositionForTime(SettingsMenu::timeForSliderPercent(p)), p)
            << "a time of the grid stays where it is, so opening the menu again keeps it";
    }
    // Times outside the scale stop at its ends. NaN needs its own check because it compares false
    // with every bound, and converting it to an integer has no defined result.
    EXPECT_EQ(SettingsMenu::sliderPositionForTime(0.0f), 0);
    EXPECT_EQ(SettingsMenu::sliderPositionForTime(500.0f), 100);
    EXPECT_EQ(SettingsMenu::sliderPositionForTime(std::nanf("")), 0);
}

TEST(SettingsMenuRules, DataLogRequestsAndButtons) {
    using S = DataLogState;
    // A start leaves a running log alone, but it replaces a stop that is still pending, so the
    // latest press wins.
    EXPECT_EQ(SettingsMenu::afterStart(S::Idle), S::StartRequested);
    EXPECT_EQ(SettingsMenu::afterStart(S::Logging), S::Logging);
    EXPECT_EQ(SettingsMenu::afterStart(S::StopRequested), S::StartRequested);
    // A stop without a log does nothing. A start not yet carried out still becomes a stop request
    // instead of going straight back to Idle.
    EXPECT_EQ(SettingsMenu::afterStop(S::Idle), S::Idle);
    EXPECT_EQ(SettingsMenu::afterStop(S::StartRequested), S::StopRequested);
    EXPECT_EQ(SettingsMenu::afterStop(S::Logging), S::StopRequested);
    struct Case {
        bool connected, replay;
        S state;
        bool start, stop;
    } cases[] = {
        {false, true, S::Idle, false, false},    // a replay delivers no data to log
        {false, false, S::Idle, true, false},    // the demo does
        {true, false, S::Logging, false, true},  // an accessory does
        {true, false, S::StartRequested, false, true}, {true, false, S::StopRequested, true, false},
    };
    for (const Case& c : cases) {
        // A pending request already counts as its target: StartRequested offers only the stop
        // button, StopRequested only the start button. At most one of the two is enabled in each
        // case.
        const auto b = SettingsMenu::dataLogButtons(c.connected, c.replay, c.state);
        EXPECT_EQ(b.startEnabled, c.start);
        EXPECT_EQ(b.stopEnabled, c.stop);
    }
}

TEST(SettingsMenuRules, ScreenshotsOfOneSecondGetTheirOwnNames) {
    std::tm t{};
    // std::tm counts years from 1900 and months from 0, so 124 and 2 are March 2024, written as
    // 202403 in the name. The day of the month counts from 1 and stays 5.
    t.tm_year = 124;
    t.tm_mon = 2;
    t.tm_mday = 5;
    t.tm_hour = 7;
    t.tm_min = 8;
    t.tm_sec = 9;
    // Number 1 adds no suffix; from 2 on the number is appended before the extension.
    EXPECT_EQ(SettingsMenu::screenshotFileName(t, 1), "Tavik_20240305_070809.png");
    EXPECT_EQ(SettingsMenu::screenshotFileName(t, 2), "Tavik_20240305_070809_2.png");
    tavik_test::TempFolder folder;
    // The file name is appended to the base as it is, so the base has to end with the slash.
    const std::string base = folder.path() + "/";
    EXPECT_EQ(SettingsMenu::nextScreenshotPath(base, t, ""), base + "Tavik_20240305_070809.png");
    // The first capture may not be written yet when the second is asked for.
    EXPECT_EQ(SettingsMenu::nextScreenshotPath(base, t, base + "Tavik_20240305_070809.png"),
              base + "Tavik_20240305_070809_2.png");
    // With both names on disk, numbers 1 and 2 are taken and the search goes on to 3. Files in the
    // folder and the path handed out last are two separate reasons to skip a name.
    folder.write("Tavik_20240305_070809.png", "x");
    folder.write("Tavik_20240305_070809_2.png", "x");
    EXPECT_EQ(SettingsMenu::nextScreenshotPath(base, t, ""), base + "Tavik_20240305_070809_3.png");
}

// Everything a configuration holds, as stored bytes.
struct Snapshot {
    int32_t graticule, alerts;
    Bytes cursors, common, spectrum, power, powerChannel, referenceChannel, demo;
    std::string account, address;
    // A field added to the struct has to be added here as well, or a load that loses it would
    // still compare as equal.
    bool operator==(const Snapshot& o) const {
        return graticule == o.graticule && alerts == o.alerts && cursors == o.cursors && common == o.common &&
               spectrum == o.spectrum && power == o.power && powerChannel == o.powerChannel &&
               referenceChannel == o.referenceChannel && demo == o.demo && account == o.account &&
               address == o.address;
    }
};

// Takes any image with begin() and end() and copies its bytes, so a snapshot keeps its values when
// the settings change afterwards.
template <typename Image>
Bytes bytesOf(const Image& image) {
    return Bytes(image.begin(), image.end());
}

// The values fill the struct by position, in the order its members are declared. Most of them
// share the type Bytes, so two swapped lines would still compile. It takes no lock itself; a
// caller that needs the state held still holds the locks around the call.
Snapshot snapshot(const AppState& s) {
    return {s.graticuleMask,
            s.alertsMask,
            bytesOf(s.cursorSettings.image()),
            bytesOf(s.commonSettings.image()),
            bytesOf(s.spectrumSettings.image()),
            bytesOf(s.powerSettings.image()),
            bytesOf(s.powerChannel.image()),
            bytesOf(s.referenceChannel.image()),
            bytesOf(s.demoSettings.image()),
            s.accountName,
            s.accountAddress};
}

class SettingsMenuTest : public settings_test::Fixture {
  protected:
    // autorelease() gives up the reference from new once the pool is drained, so the menu has to
    // be with the controller before settle() runs frames. The check on init() is an EXPECT because
    // an ASSERT cannot be used in a function that returns a value.
    SettingsMenu* open() {
        auto* menu = new SettingsMenu();
        EXPECT_TRUE(menu->init());
        menu->autorelease();
        controller->addMenu(menu, cocos2d::Rect(400, 0, 80, 75));
        settle();
        return menu;
    }
    // A button that does not exist fails inside click(), which returns early from click() alone;
    // the test itself goes on. After the frame that click() runs, one more lets the panel show the
    // new state.
    void press(SettingsMenu* menu, SettingsMenu::Row row, int index) {
        click(menu->buttonAt(row, index));
        harness.step();
    }
};

TEST_F(SettingsMenuTest, EachRowWritesItsSetting) {
    state->commonSettings.spectrumMode = 0;  // power meter: all thirteen rows
    SettingsMenu* menu = open();
    // Fatal, because the presses below count on each of these rows being there.
    ASSERT_EQ(menu->rowCount(), 13);
    EXPECT_TRUE(capture("settings-menu-power"));
    // Opening alone writes the setting. 2 s lies between position 9 (1.891 s) and position 10
    // (2.09 s) and takes the lower one.
    EXPECT_FLOAT_EQ(state->powerSettings.persistenceTime, SettingsMenu::timeForSliderPercent(9))
        << "opening brings the stored 2 s onto the slider's grid";
    EXPECT_EQ(menu->getPersistenceValue()->getString(), "1.891s");

    const uint16_t actions = counter(UsageCounters::Action);
    // Choosing 1 first and then 0 makes the second press prove something: the value is back at 0
    // only if that press wrote it.
    press(menu, SettingsMenu::TraceStyle, 1);
    EXPECT_EQ(state->commonSettings.traceStyle, 1);
    press(menu, SettingsMenu::TraceStyle, 0);
    EXPECT_EQ(state->commonSettings.traceStyle, 0);
    press(menu, SettingsMenu::Units, 1);
    EXPECT_EQ(state->commonSettings.powerUnits, 1);
    press(menu, SettingsMenu::AxisLegends, 0);
    EXPECT_EQ(state->commonSettings.showAxisLegends, 0);
    press(menu, SettingsMenu::AxisLegends, 1);
    EXPECT_EQ(state->commonSettings.showAxisLegends, 1);

    // Graticule: "<" from ALL shows MINOR_GRID, ">" wraps back; CROSSHAIRS switched off.
    press(menu, SettingsMenu::Graticule, 0);
    // The middle button of a selector carries the title of the entry shown, and pressing it
    // toggles that entry. The arrows on either side only move between entries.
    EXPECT_EQ(menu->buttonAt(SettingsMenu::Graticule, 1)->getTitleText(),
              localizedString("SETTINGS_GRATICULE_MINOR_GRID"));
    press(menu, SettingsMenu::Graticule, 2);
    EXPECT_EQ(menu->getGraticuleIndex(), 0);
    // From index 0, the ALL entry, one step forward shows CROSSHAIRS with the bit of value 1. The
    // middle button then turns the mask from 31 into 30.
    press(menu, SettingsMenu::Graticule, 2);
    press(menu, SettingsMenu::Graticule, 1);
    EXPECT_EQ(state->graticuleMask, 30);
    // Alerts: ON_STARTUP off and on.
    press(menu, SettingsMenu::Alerts, 2);
    // The arrow has moved from ALL to ON_STARTUP, whose bit is 1, so the mask goes from 3 to 2 and
    // with the second press back to 3.
    press(menu, SettingsMenu::Alerts, 1);
    EXPECT_EQ(state->alertsMask, 2);
    press(menu, SettingsMenu::Alerts, 1);
    EXPECT_EQ(state->alertsMask, 3);
    // Twelve presses so far: five on the plain rows, four on the graticule and three on the
    // alerts. The arrows count as actions too, although they change no setting.
    EXPECT_EQ(counter(UsageCounters::Action), actions + 12);

    // The slider, dragged by code as a user would: 100 is 20 s.
    menu->getSlider()->setPercent(100);
    // No touch was involved, so setPercent() itself has to tell the panel about the new value,
    // which then reaches both the setting and the text.
    EXPECT_FLOAT_EQ(state->powerSettings.persistenceTime, 20.0f);
    EXPECT_EQ(menu->getPersistenceValue()->getString(), "20s");
    EXPECT_EQ(counter(UsageCounters::Action), actions + 12) << "the slider counts no action";
}

TEST_F(SettingsMenuTest, DataLogButtonsRequestAndFollowTheState) {
    state->accessoryConnected = true;
    SettingsMenu* menu = open();
    EXPECT_TRUE(menu->buttonAt(SettingsMenu::DataLog, 0)->isEnabled());
    EXPECT_FALSE(menu->buttonAt(SettingsMenu::DataLog, 1)->isEnabled());
    press(menu, SettingsMenu::DataLog, 0);
    EXPECT_EQ(state->dataLogState.load(), DataLogState::StartRequested);
    EXPECT_FALSE(menu->buttonAt(SettingsMenu::DataLog, 0)->isEnabled());
    EXPECT_TRUE(menu->buttonAt(SettingsMenu::DataLog, 1)->isEnabled());
    EXPECT_EQ(counter(UsageCounters::DataLogStart), 1);
    // The session's thread never runs in this fixture, so the test plays its part and moves the
    // request on to a running log.
    state->dataLogState = DataLogState::Logging;
    press(menu, SettingsMenu::DataLog, 1);
    EXPECT_EQ(state->dataLogState.load(), DataLogState::StopRequested);

    // The session gives a running log up (its folder refused a line) while the menu stays open:
    // the row shows it stopped by the next frames, without a press.
    state->dataLogState = DataLogState::Logging;
    settle();
    // The start button must first be seen disabled. Otherwise finding it enabled further down
    // would not show that the row followed the change to Idle.
    ASSERT_FALSE(menu->buttonAt(SettingsMenu::DataLog, 0)->isEnabled());
    state->dataLogState = DataLogState::Idle;
    settle();
    EXPECT_TRUE(menu->buttonAt(SettingsMenu::DataLog, 0)->isEnabled());
    EXPECT_FALSE(menu->buttonAt(SettingsMenu::DataLog, 1)->isEnabled());
}

TEST_F(SettingsMenuTest, SpectrumReplayMenuHasNoConfigurationRows) {
    state->commonSettings.spectrumMode = 1;
    state->replayActive = true;
    SettingsMenu* menu = open();
    // Eight rows, against thirteen for the power meter outside a replay. A row that is left out
    // has no widgets, so buttonAt() and getSlider() give null and callers have to expect that.
    EXPECT_EQ(menu->rowCount(), 8);
    EXPECT_EQ(menu->buttonAt(SettingsMenu::Reset, 0), nullptr);
    EXPECT_EQ(menu->getSlider(), nullptr);
    EXPECT_FALSE(menu->buttonAt(SettingsMenu::DataLog, 0)->isEnabled()) << "a replay delivers nothing to log";
}

TEST_F(SettingsMenuTest, SaveChangeLoadAndResetRoundTripFieldByField) {
    SettingsMenu* menu = open();
    state->graticuleMask = 9;
    state->alertsMask = 1;
    state->commonSettings.traceStyle = 1;
    state->spectrumSettings.displayMode = 2;
    // 7.5 s is not on the slider's grid, where position 37 is 7.463 s. It is set after open(),
    // since opening a power-meter menu would move it onto the grid, and the load must bring back
    // exactly 7.5.
    state->powerSettings.persistenceTime = 7.5f;
    state->cursorSettings.cursorsOn = 1;
    state->accountName = "東京";
    // Taken from the live state before SAVE, so the comparison after LOAD covers both the writing
    // and the reading. The name in multi-byte characters checks that text comes back byte for
    // byte.
    const Snapshot saved = snapshot(*state);
    press(menu, SettingsMenu::Config2, 0);  // SAVE 2
    EXPECT_EQ(counter(UsageCounters::ConfigSave), 1);

    state->graticuleMask = 31;
    state->commonSettings.traceStyle = 0;
    state->spectrumSettings.displayMode = 0;
    state->accountName = "changed";
    // Drops what was recorded up to here, so that the list checked below holds only what the load
    // asks for.
    scene->calls.clear();
    press(menu, SettingsMenu::Config2, 1);  // LOAD 2
    EXPECT_TRUE(snapshot(*state) == saved);
    EXPECT_EQ(counter(UsageCounters::ConfigLoad), 1);
    EXPECT_EQ(scene->calls, std::vector<std::string>({"reload"}));
    // Fatal, because the next line reads the request, which is empty when none was made.
    ASSERT_TRUE(scene->session->lastAcquisitionRequest().has_value());
    EXPECT_EQ(scene->session->lastAcquisitionRequest()->kind,
              AccessoryCommunicationDelegate::AcquisitionRequestKind::RestartWithScan);

    press(menu, SettingsMenu::Reset, 0);  // RESET
    {
        // The expected defaults are not listed here: a second reset must change nothing after
        // RESET. Both snapshots and the reset run under all locks, and the block releases them
        // before the next press works on the same state.
        AppState::AllLocksGuard locks(*state);
        const Snapshot now = snapshot(*state);
        state->resetSettingsToDefaults();
        EXPECT_TRUE(now == snapshot(*state));
    }
    press(menu, SettingsMenu::Config3, 1);  // LOAD 3, never saved: the defaults
    EXPECT_EQ(state->graticuleMask, 31);
    // Loading the empty slot also leaves it marked with the current settings version.
    EXPECT_EQ(state->storedSettingsVersion(3), AppState::kSettingsVersion);
}

TEST_F(SettingsMenuTest, LoadOrResetDuringReplayGoesLiveAndResumesTheLink) {
    // A power-meter menu during a replay still has LOAD; a spectrum configuration leaves the replay.
    state->commonSettings.spectrumMode = 1;
    {
        // Slot 1 gets a spectrum configuration directly, without the menu. The locks are held only
        // for the save, and the mode is put back afterwards so that the menu opens for the power
        // meter.
        AppState::AllLocksGuard locks(*state);
        state->saveConfiguration(1);
    }
    state->commonSettings.spectrumMode = 0;
    state->replayActive = true;
    state->runState = 1;
    SettingsMenu* menu = open();
    press(menu, SettingsMenu::Config1, 1);
    EXPECT_FALSE(state->replayActive);
    EXPECT_EQ(state->runState, 0);
    EXPECT_EQ(state->viewSpanMs, 300000);
    // The comparison includes the order: the views are reloaded first, then the link is resumed.
    EXPECT_EQ(scene->calls, std::vector<std::string>({"reload", "resume link"}));

    // Power-meter configuration: the clock, run state and link stay as they are.
    state->commonSettings.spectrumMode = 0;
    {
        // The load above switched the state to spectrum mode, so the mode was set back to 0 before
        // this slot is stored.
        AppState::AllLocksGuard locks(*state);
        state->saveConfiguration(2);
    }
    state->replayActive = true;
    state->runState = 1;
    scene->calls.clear();
    press(menu, SettingsMenu::Config2, 1);
    EXPECT_TRUE(state->replayActive);
    EXPECT_EQ(state->runState, 1);
    EXPECT_TRUE(scene->calls.empty());

    // RESET brings the analyser's defaults back, which leaves the replay as LOAD does.
    press(menu, SettingsMenu::Reset, 0);
    EXPECT_FALSE(state->replayActive);
    EXPECT_EQ(state->runState, 0);
    // The list was empty after the previous load, so both entries come from RESET.
    EXPECT_EQ(scene->calls, std::vector<std::string>({"reload", "resume link"}));
}

// Without an accessory a configuration of another demo recording starts the discovery
// again, which plays the new recording; the same recording, or an accessory, restarts the
// acquisition.
TEST_F(SettingsMenuTest, LoadWithoutAnAccessoryOfAnotherDemoRestartsTheDiscovery) {
    using Kind = AccessoryCommunicationDelegate::AcquisitionRequestKind;
    struct Case {
        const char* what;
        bool connected;
        // What the state holds just before the load. The stored configuration has 1 for both, so
        // any other value makes it another recording.
        uint8_t modelBeforeLoad, signalBeforeLoad;
        bool discovers;
    } cases[] = {
        {"another model", false, 3, 1, true},
        {"another signal", false, 1, 4, true},
        {"the same recording", false, 1, 1, false},
        {"an accessory connected", true, 3, 1, false},
    };
    state->demoSettings.model = 1;
    state->demoSettings.signal = 1;
    {
        AppState::AllLocksGuard locks(*state);
        state->saveConfiguration(1);
    }
    SettingsMenu* menu = open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        state->accessoryConnected = c.connected;
        state->demoSettings.model = c.modelBeforeLoad;
        state->demoSettings.signal = c.signalBeforeLoad;
        // Each pass starts from Streaming, because a pass that starts the discovery leaves the
        // session in SendDiscover.
        scene->session->setState(SessionState::Streaming);
        const auto before = scene->session->lastAcquisitionRequest();
        press(menu, SettingsMenu::Config1, 1);  // LOAD 1
        EXPECT_EQ(state->demoSettings.model, 1);
        const auto after = scene->session->lastAcquisitionRequest();
        if (c.discovers) {
            EXPECT_EQ(scene->session->getState(), SessionState::SendDiscover);
            // The discovery replaces the acquisition request instead of adding to it, so the
            // sequence stays put. No request yet counts as 0 on both sides.
            EXPECT_EQ(after.has_value() ? after->sequence : 0, before.has_value() ? before->sequence : 0);
        } else {
            EXPECT_EQ(scene->session->getState(), SessionState::Streaming);
            ASSERT_TRUE(after.has_value());
            // Exactly one new request for one press: the sequence rises by 1, or starts at 1 when
            // there was none before.
            EXPECT_EQ(after->sequence, (before.has_value() ? before->sequence : 0) + 1);
            EXPECT_EQ(after->kind, Kind::RestartWithScan);
        }
    }
    state->accessoryConnected = false;
}

// The settings menu over the real main scene with its real access-point table: the scene's
// table operations take the access-point list lock as they do in the program.
class SettingsMenuOnTheSceneTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!harness.ok()) {
            GTEST_SKIP() << "no X display";
        }
        // The settings store is dropped before the temporary home is set up, so that it is opened
        // afresh there.
        cocos2d::UserDefault::destroyInstance();
        home = std::make_unique<tavik_test::TempHome>();
        cocos2d::FileUtils::getInstance()->setSearchPaths({"res/desktop/sd", "res", ""});
        // The views have to be registered before the scene is created for it to get the real
        // table.
        registerWifiViews();
        tavik_test::resetAppState(*state);
        state->deviceClass = 3;
        scene = MainScene::create(host);
        harness.runScene(scene);
        harness.stepFrames(2);
    }
    void TearDown() override {
        // TearDown() also runs after a skipped SetUp(), when there is no scene or menu to take
        // down.
        if (harness.ok()) {
            MenuController::getInstance()->hideAllMenus(false);
            cocos2d::Director::getInstance()->reset();
            state->inBackground = false;
        }
        WifiViewFactory::clear();
        cocos2d::UserDefault::destroyInstance();
        // The home goes last, after the scene and the settings store that used it are gone.
        home.reset();
    }
    SettingsMenu* open() {
        auto* menu = new SettingsMenu();
        EXPECT_TRUE(menu->init());
        menu->autorelease();
        MenuController::getInstance()->addMenu(menu, cocos2d::Rect(400, 0, 80, 75));
        // The panel has to be at rest before a press works out where its button is on the screen.
        harness.stepFrames(40);
        return menu;
    }
    // A press that does not come back ends the test program: a load waiting on a lock it
    // holds itself never returns.
    void press(SettingsMenu* menu, SettingsMenu::Row row, int index) {
        cocos2d::ui::Button* button = menu->buttonAt(row, index);
        // Checked before the watchdog starts: returning early with a thread not yet joined would
        // terminate the program.
        ASSERT_NE(button, nullptr);
        const cocos2d::Size size = button->getContentSize();
        const cocos2d::Vec2 centre =
            button->convertToWorldSpace(cocos2d::Vec2(size.width / 2, size.height / 2));
        std::mutex mutex;
        std::condition_variable returned;
        bool done = false;
        std::thread watchdog([&] {
            std::unique_lock<std::mutex> lock(mutex);
            // The predicate covers a press that finishes before this thread begins to wait, as
            // well as wake-ups without a reason; the notification alone could be missed.
            if (!returned.wait_for(lock, std::chrono::seconds(30), [&] { return done; })) {
                std::fprintf(stderr, "the press on row %d, button %d did not return within 30 s\n",
                             static_cast<int>(row), index);
                // The main thread is stuck at this point, so the program ends without running
                // destructors, which might wait for the same lock.
                std::_Exit(1);
            }
        });
        harness.tap(centre);
        harness.step();
        {
            std::lock_guard<std::mutex> lock(mutex);
            done = true;
        }
        returned.notify_all();
        // The thread uses the mutex, the condition and the flag of this call by reference, so it
        // must have ended before they go out of scope.
        watchdog.join();
    }

    cocos2d::TestHarness harness{960, 640};
    std::unique_ptr<tavik_test::TempHome> home;
    // Declared before the host that keeps its address, so it is built first and destroyed after
    // it.
    AccessoryCommunicationDelegate session{[] { return false; }};
    tavik_test::RecordingSceneHost host{&session};
    AppState* state = AppState::getInstance();
    MainScene* scene = nullptr;
};

TEST_F(SettingsMenuOnTheSceneTest, LoadOfAWaterfallOnlyConfigurationClosesTheOpenTable) {
    // The test sets and saves the state itself, so the session's thread must not work on it at the
    // same time.
    session.stopThread();
    state->spectrumSettings.displayMode = 1;
    {
        AppState::AllLocksGuard locks(*state);
        state->saveConfiguration(1);
    }
    state->spectrumSettings.displayMode = 0;
    scene->showSSIDTable();
    harness.stepFrames(2);
    ASSERT_TRUE(scene->isSSIDTableShown());
    SettingsMenu* menu = open();
    // The counter-check: settings written while both views stay visible leave the table open, so
    // it is the waterfall-only mode in slot 1 that closes it.
    press(menu, SettingsMenu::Reset, 0);
    EXPECT_TRUE(scene->isSSIDTableShown()) << "the defaults show both views";
    press(menu, SettingsMenu::Config1, 1);
    EXPECT_FALSE(scene->isSSIDTableShown());
    EXPECT_FALSE(state->ssidTableVisible);
    EXPECT_EQ(state->spectrumSettings.displayMode, 1);
    // The locks were given back: the next frames draw and the list can be taken.
    harness.stepFrames(3);
    // try_lock() returns at once, so a lock still held shows up as a failed check and not as a
    // test that hangs.
    EXPECT_TRUE(state->accessPointListLock.try_lock());
    state->accessPointListLock.unlock();
}

TEST_F(SettingsMenuTest, ScreenshotHidesTheMenusAndWritesOneFile) {
    SettingsMenu* menu = open();
    press(menu, SettingsMenu::Screenshot, 0);
    EXPECT_EQ(counter(UsageCounters::Screenshot), 1);
    harness.stepFrames(5);
    // The press has only started the capture. The menus are faded out for some frames, then come
    // back by themselves within the next forty.
    EXPECT_EQ(controller->getDimLayer()->getOpacity(), 0) << "hidden while the picture is taken";
    harness.stepFrames(40);
    EXPECT_EQ(controller->getDimLayer()->getOpacity(), MenuController::kDimOpacity);
    std::vector<std::string> pngs;
    // The folder belongs to this test alone, so any picture in it comes from the one press above.
    for (const std::string& name : cocos2d::FileUtils::getInstance()->listFiles(folder)) {
        if (name.find(".png") != std::string::npos) {
            pngs.push_back(name);
        }
    }
    ASSERT_EQ(pngs.size(), 1u);
    EXPECT_NE(pngs[0].find("Tavik_"), std::string::npos);
}

}  // namespace
