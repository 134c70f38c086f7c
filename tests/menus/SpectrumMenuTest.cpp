// The spectrum menu on the menu controller, driven by injected clicks: what each row writes
// and which restart it asks of a device session whose threads never run; which rows exist
// and how the refresh enables them; the sliders' grids on screen; pickers that apply their
// choice whenever they leave the screen; and the alerts.
#include "menus/SpectrumMenu.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "2d/Scene.h"
#include "accessory/AccessoryCommunicationDelegate.h"
#include "base/Director.h"
#include "base/Utils.h"
#include "core/AccessPoint.h"
#include "core/AppState.h"
#include "core/Localization.h"
#include "core/SpinLockGuard.h"
#include "menus/MenuRegistration.h"
#include "platform/FileUtils.h"
#include "scene/AlertViewLayer.h"
#include "scene/MenuController.h"
#include "scene/MenuFactory.h"
#include "scene/MenuTestSupport.h"
#include "scene/PickerViewMenu.h"
#include "support/AlertProbe.h"
#include "support/AppStateReset.h"
#include "support/RecordingSceneServices.h"
#include "testing/TestHarness.h"
#include "ui/Button.h"
#include "ui/ListView.h"
#include "ui/Slider.h"
#include "ui/Text.h"

namespace {

using cocos2d::Vec2;
using cocos2d::ui::Button;
using cocos2d::ui::Widget;
using Kind = AccessoryCommunicationDelegate::AcquisitionRequestKind;

// A max-hold trace of the current band at its floor with one strong bin.
void maxHoldPeak(AppState& state, float level) {
    // The guard is held to the end of the function, because the trace length, the bins and the
    // band they belong to are read and written in separate steps.
    AppState::AllLocksGuard locks(state);
    SpectrumRecord& record = state.spectrumForBand(state.spectrumSettings.band);
    record.traceLength = 256;
    // Filling the whole trace with the band's floor makes bin 100 the sole maximum, so a level of
    // -30 gives a peak of exactly -30 whatever the record held before. The 256 bins must agree
    // with the trace length set above.
    record.traces[SpectrumRecord::MaxHold].assign(256, state.bandAmplitudeMin());
    record.traces[SpectrumRecord::MaxHold][100] = level;
}

// The scene as the menu sees it: tables that open and close, reloads counted, and a device
// session whose passes never run, so the restarts can be read back.
using PanelScene = tavik_test::RecordingServicesScene;

// The part of a session request that the tests compare. The case tables build it by position, so
// the order of the fields matters: Request{Kind::Restart, true, false, false} asks for a plain
// restart that applies the settings, resets no data and does not keep the access points.
struct Request {
    Kind kind;
    bool apply, reset, keep;
};

// Each test changes the shared state, opens the panel, presses widgets at their place on screen
// and then reads back the state, the scene and the session's last request. Hardware changes belong
// before open(), because the panel decides at opening which rows it has.
class SpectrumMenuTest : public tavik_test::MenuFixtureOn<PanelScene> {
  protected:
    void SetUp() override {
        // A skip raised in SetUp keeps the test body from running, so nothing below tries to draw
        // or tap without a display.
        if (!harness.ok()) {
            GTEST_SKIP() << "no X display";
        }
        // The state is reset before the base fixture sets itself up, so whatever that builds
        // starts from this hardware and not from what an earlier test left.
        resetState();
        registerMenuPanels();
        MenuFixtureOn::SetUp();
    }
    void TearDown() override {
        MenuFixtureOn::TearDown();
        // The state is a single instance that outlives the fixture, so a connection set by one
        // test is taken back here before another begins.
        AppState::getInstance()->accessoryConnected = false;
    }

    // A 2.4 and 5 GHz accessory that scans on both Wi-Fi bands alongside the spectrum.
    void resetState() {
        HardwareInfo hardware;
        hardware.supports2p4GHz = 1;
        hardware.supports5GHz = 1;
        // Entries 1 and 2 carry the scanning ability, and a case that wants an accessory unable to
        // scan has to clear both.
        hardware.supportsSsidScan[1] = 1;
        hardware.supportsSsidScan[2] = 1;
        // With this flag set the panel has no refresh interval row, and pressing BOTH asks for no
        // restart. Cases that need the interrupting kind of scan set it to 0 before they open the
        // panel.
        hardware.scanAlongsideSpectrum = 1;
        tavik_test::resetAppState(state, hardware);
        state.utilizationEditMode = false;
        state.deviceClass = 3;
        // The counters start from nothing, which lets the CLEAR case expect exactly 1 instead of a
        // difference.
        state.usageCounters.clear();
    }

    // This toggles, so it opens the panel only when none is showing; called a second time it would
    // close it. The result is null when the top panel is of another type, which is why callers
    // assert on it before use.
    SpectrumMenu* open() {
        controller->toggleMenu(MenuType::SpectrumMenu, cocos2d::Rect(100, 0, 80, 75));
        settle();
        return dynamic_cast<SpectrumMenu*>(controller->getTopMenu());
    }
    // Loops call this at the end of a pass so that the next open() toggles from an empty
    // controller. It also serves as one of the ways a picker can leave the screen.
    void closeAll() {
        controller->hideAllMenus(false);
        settle();
    }

    // The middle is taken in the widget's own coordinates and then converted, so a widget of 80 by
    // 40 is hit at its local point (40, 20) wherever its panel stands. The position is that of the
    // moment of the call, so it must be asked for again once something has moved.
    static Vec2 centreOf(Widget* widget) {
        return widget->convertToWorldSpace(
            Vec2(widget->getContentSize().width / 2, widget->getContentSize().height / 2));
    }
    void click(Widget* widget) {
        // A failed assertion returns from this helper alone. The failure is recorded, but the
        // calling test carries on with its next line.
        ASSERT_NE(widget, nullptr);
        harness.tap(centreOf(widget));
        settle();
    }
    // A tap on a slider's bar at a percent of its width.
    void slide(cocos2d::ui::Slider* slider, int percent) {
        const cocos2d::Size size = slider->getContentSize();
        // The percent is a share of the slider's own width: on a bar 200 wide, 25 taps at x = 50,
        // while 0 and 100 tap its left and right ends.
        harness.tap(slider->convertToWorldSpace(Vec2(size.width * percent / 100.0f, size.height / 2)));
        settle();
    }
    // Null when the top panel is not a picker, for example when the press before it opened none;
    // turnWheels checks for that.
    PickerViewMenu* openPicker() { return dynamic_cast<PickerViewMenu*>(controller->getTopMenu()); }
    // Brings rows under the band, one tap per wheel (each within two rows of where it stands).
    void turnWheels(PickerViewMenu* picker,
                    const std::vector<std::pair<std::size_t, std::size_t>>& wheelRows) {
        ASSERT_NE(picker, nullptr);
        // Each pair is a wheel and the row wanted on it. The taps go one after another, with a
        // settle between them, because a wheel has to come to rest before its rows can be located
        // again.
        for (const auto& [wheel, row] : wheelRows) {
            ASSERT_LT(wheel, picker->getWheels().size());
            harness.tap(centreOf(picker->getWheels()[wheel]->getItem(row)));
            settle();
        }
    }
    // A click beside the panels: the dim layer closes the top one.
    void clickBeside() {
        // The point has to lie outside the panels a test has open. With a picker showing, one such
        // click closes the picker and leaves the menu beneath it, so a second one would close the
        // menu as well.
        harness.tap(Vec2(900, 600));
        settle();
    }

    std::optional<Request> lastRequest() const {
        // The session is asked anew on each call, and an empty result means that it has not been
        // asked for any restart yet.
        auto r = scene->session->lastAcquisitionRequest();
        if (!r) {
            return std::nullopt;
        }
        return Request{r->kind, r->applySettings, r->resetData, r->keepAccessPoints};
    }
    uint64_t requestCount() const {
        auto r = scene->session->lastAcquisitionRequest();
        // The sequence number tells a repeated request from an old one even if their fields are
        // equal. Zero stands for no request so far, so before + 1 also fits the first one a
        // session receives.
        return r ? r->sequence : 0;
    }
    uint16_t actions() const { return state.usageCounters.counter(UsageCounters::Action); }

    AlertViewLayer* openAlert() const { return tavik_test::bottomAlert(scene); }
    void addAccessPoint() {
        // The list is changed under its own lock, and the state takes ownership of the new entry
        // through the unique pointer.
        SpinLockGuard lock(state.accessPointListLock);
        state.accessPoints.push_back(std::make_unique<AccessPoint>());
    }

    // The menu works on this same instance, so a test sees the panel's writes directly and can
    // change the state beneath an open panel.
    AppState& state = *AppState::getInstance();
};

// Selection shows as the highlighted style on a button that is still enabled. A missing button
// counts as not selected, so a check for true also proves that the row exists.
bool selected(Button* button) {
    return button != nullptr && button->isEnabled() &&
           button->getBrightStyle() == Widget::BrightStyle::HIGHLIGHT;
}
bool enabledNotSelected(Button* button) {
    return button != nullptr && button->isEnabled() &&
           button->getBrightStyle() != Widget::BrightStyle::HIGHLIGHT;
}
// A missing widget does not count as disabled. EXPECT_TRUE on this therefore proves both that the
// row exists and that it is off, whereas EXPECT_FALSE says nothing about whether it exists.
bool disabled(Widget* widget) {
    return widget != nullptr && !widget->isEnabled();
}

TEST_F(SpectrumMenuTest, TheToolBarsTypeOpensThePanelWithItsRows) {
    SpectrumMenu* menu = open();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(controller->getCurrentMenuType(), MenuType::SpectrumMenu);
    EXPECT_FLOAT_EQ(menu->getContentSize().width, 384.0f);
    EXPECT_EQ(menu->getBandButton()->getTitleText(), localizedString("SPECTRUM_MENU_BAND_2_4GHZ"));
    EXPECT_EQ(menu->getTraceButton(0)->getTitleText(), localizedString("SPECTRUM_WAVE_HEAT_MAP"));
    EXPECT_EQ(menu->getTraceButton(1)->getTitleText(), localizedString("SPECTRUM_WAVE_NONE"));
    EXPECT_NE(menu->getScanOnButton(), nullptr);
    EXPECT_EQ(menu->getRefreshSlider(), nullptr) << "scans alongside the spectrum: no refresh interval";
    EXPECT_EQ(menu->getInternalAttenuationButton(), nullptr) << "no accessory connected";
    EXPECT_EQ(menu->getExternalAttenuationButton(), nullptr);
    // Every widget inside the panel, none past its right edge.
    const float right = menu->convertToWorldSpace(Vec2(menu->getContentSize().width, 0)).x;
    for (Widget* w :
         std::initializer_list<Widget*>{menu->getBandButton(), menu->getModeButton(2), menu->getTableButton(),
                                        menu->getHoldValue(), menu->getScaleOnButton()}) {
        // Both edges are compared in world coordinates, since the widgets may sit in nested
        // containers with their own origins; the half pixel leaves room for rounding.
        EXPECT_LE(w->convertToWorldSpace(Vec2(w->getContentSize().width, 0)).x, right + 0.5f);
    }
    // The panel is drawn: its grey title text and blue selected buttons over the dim layer.
    const Vec2 both = centreOf(menu->getModeButton(2));
    // The sample lies 30 pixels left of the middle of the button, so it falls on the button only
    // while that is more than 60 pixels wide.
    const cocos2d::Color4B pixel = harness.pixelAt(int(both.x) - 30, int(both.y));
    // Blue has to exceed red by more than 40, which a grey cannot do because its channels are
    // equal: (120, 120, 120) fails, (60, 110, 200) passes.
    EXPECT_GT(pixel.b, pixel.r + 40) << "BOTH, the default display mode, shows selected";
    EXPECT_TRUE(capture("spectrum-menu"));

    // A second press of the tool-bar button closes it.
    controller->toggleMenu(MenuType::SpectrumMenu, cocos2d::Rect(100, 0, 80, 75));
    settle();
    EXPECT_TRUE(controller->getMenus().empty());
}

TEST_F(SpectrumMenuTest, RowsFollowTheAccessoryAtOpening) {
    // The four flags say which rows must exist, and they are compared with whether the matching
    // getter returns a widget. The scanning flag covers two rows, the scan buttons and the
    // utilisation button.
    struct Case {
        const char* what;
        std::function<void(AppState&)> prepare;
        bool scanning, refresh, internal, external;
    };
    const Case cases[] = {
        {"scans alongside", [](AppState&) {}, true, false, false, false},
        {"scans interrupt the stream", [](AppState& s) { s.hardwareInfo.scanAlongsideSpectrum = 0; }, true,
         true, false, false},
        {"cannot scan",
         [](AppState& s) {
             s.hardwareInfo.supportsSsidScan[1] = 0;
             s.hardwareInfo.supportsSsidScan[2] = 0;
             // The interrupting kind of scan is set here too, and still no refresh row is
             // expected: that row needs an accessory that can scan at all, not just this flag at
             // 0.
             s.hardwareInfo.scanAlongsideSpectrum = 0;
         },
         false, false, false, false},
        {"connected, no attenuator", [](AppState& s) { s.accessoryConnected = true; }, true, false, false,
         true},
        {"connected with attenuator",
         [](AppState& s) {
             // A connection alone brings the external attenuation row, as the case before shows.
             // The internal one needs the attenuator as well.
             s.accessoryConnected = true;
             s.hardwareInfo.supportsAttenuation = 1;
         },
         true, false, true, true},
    };
    for (const Case& c : cases) {
        resetState();
        // The case is applied after the reset, which would undo it, and before the opening, which
        // reads it to build the rows.
        c.prepare(state);
        SpectrumMenu* menu = open();
        ASSERT_NE(menu, nullptr) << c.what;
        EXPECT_EQ(menu->getScanOnButton() != nullptr, c.scanning) << c.what;
        EXPECT_EQ(menu->getUtilizationButton() != nullptr, c.scanning) << c.what;
        EXPECT_EQ(menu->getRefreshSlider() != nullptr, c.refresh) << c.what;
        EXPECT_EQ(menu->getInternalAttenuationButton() != nullptr, c.internal) << c.what;
        EXPECT_EQ(menu->getExternalAttenuationButton() != nullptr, c.external) << c.what;
        // The tallest set of rows must fit as well, so the limit of 565 is checked for each case
        // and not just for the default panel.
        EXPECT_LE(menu->getContentSize().height, 640.0f - 75.0f) << c.what;
        closeAll();
    }
}

// Each row once: what it writes and which restart it asks for. A row that asks for none
// leaves the session's last request as it was.
TEST_F(SpectrumMenuTest, EachRowWritesItsSettingsAndAsksForItsRestart) {
    // A case runs in a fixed order: prepare before the panel opens, act on the open panel, then
    // check while it is still open. The session's request is compared after that.
    struct Case {
        const char* what;
        std::function<void(AppState&, PanelScene&)> prepare;
        std::function<void(SpectrumMenu*)> act;
        std::function<void(AppState&, PanelScene&)> check;
        std::optional<Request> restart;  // none: no new request
    };
    // One second after the epoch, so any real reading of the clock is later and a restarted
    // history can be told from a kept one.
    constexpr int64_t longAgo = 1000;
    // Each value differs from what a clock reset leaves behind, 60000 against 300000 and false
    // against true, so a reset cannot pass unnoticed.
    auto stateWithOldClock = [](AppState& s, PanelScene&) {
        s.historyStartMs = longAgo;
        s.viewSpanMs = 60000;
        s.timeMarkersPinned[2] = false;
    };
    const Case cases[] = {
        {"REAL, scans interrupt the stream",
         [](AppState& s, PanelScene&) {
             s.hardwareInfo.scanAlongsideSpectrum = 0;
             // Set to 0 first, so that the 1 found afterwards must have been written by the press.
             s.commonSettings.spectrumMode = 0;
         },
         [this](SpectrumMenu* m) { click(m->getModeButton(0)); },
         [](AppState& s, PanelScene&) {
             // The stored mode is the index of the button pressed: 0 for REAL, 1 for WATERFALL, 2
             // for BOTH. BOTH is the default, so its case starts from mode 0 to make the change
             // visible.
             EXPECT_EQ(s.spectrumSettings.displayMode, 0);
             EXPECT_EQ(s.commonSettings.spectrumMode, 1);
         },
         Request{Kind::RestartWithScan, false, false, false}},
        {"BOTH, scans alongside", [](AppState& s, PanelScene&) { s.spectrumSettings.displayMode = 0; },
         [this](SpectrumMenu* m) { click(m->getModeButton(2)); },
         [](AppState& s, PanelScene&) { EXPECT_EQ(s.spectrumSettings.displayMode, 2); }, std::nullopt},
        {"WATERFALL closes the access-point table and says so",
         [](AppState&, PanelScene& scene) { scene.ssidTableShown = true; },
         [this](SpectrumMenu* m) { click(m->getModeButton(1)); },
         [this](AppState& s, PanelScene& scene) {
             EXPECT_EQ(s.spectrumSettings.displayMode, 1);
             EXPECT_FALSE(scene.ssidTableShown);
             ASSERT_NE(openAlert(), nullptr);
             // The alert is taken down within the check, so it is gone before the next case opens
             // its panel and looks for alerts of its own.
             openAlert()->dismiss(-1);
         },
         std::nullopt},
        {"scanning OFF clears the access points", [this](AppState&, PanelScene&) { addAccessPoint(); },
         [this](SpectrumMenu* m) { click(m->getScanOffButton()); },
         [](AppState& s, PanelScene&) {
             // Switching scanning off drops the list and marks the table for sorting, and the
             // restart applies the settings without a scan phase. The next case differs only in
             // the edit mode, which spares the list but not the restart.
             EXPECT_EQ(s.spectrumSettings.ssidScanOn, 0);
             EXPECT_TRUE(s.accessPoints.empty());
             EXPECT_TRUE(s.ssidTableNeedsSort);
         },
         Request{Kind::Restart, true, false, false}},
        {"scanning OFF in edit mode keeps them",
         [this](AppState& s, PanelScene&) {
             addAccessPoint();
             s.utilizationEditMode = true;
         },
         [this](SpectrumMenu* m) { click(m->getScanOffButton()); },
         [](AppState& s, PanelScene&) { EXPECT_EQ(s.accessPoints.size(), 1u); },
         Request{Kind::Restart, true, false, false}},
        {"scanning ON begins with a scan",
         [](AppState& s, PanelScene&) {
             // All five values start opposite to what the press must leave: scanning off, a scan
             // already marked, a known battery voltage and its alert already shown.
             s.spectrumSettings.ssidScanOn = 0;
             s.spectrumSettings.ssidScanNow = 1;
             s.batteryVoltage = 4.2f;
             s.batteryAlertShown = 1;
             s.batteryAlertFlag = 1;
         },
         [this](SpectrumMenu* m) { click(m->getScanOnButton()); },
         [](AppState& s, PanelScene&) {
             EXPECT_EQ(s.spectrumSettings.ssidScanOn, 1);
             EXPECT_EQ(s.spectrumSettings.ssidScanNow, 0);
             // The voltage becomes unknown again, held as NaN. That compares unequal even to
             // itself, so it has to be tested with isnan and not with an equality check.
             EXPECT_TRUE(std::isnan(s.batteryVoltage));
             EXPECT_EQ(s.batteryAlertShown, 0);
             EXPECT_EQ(s.batteryAlertFlag, 0);
         },
         Request{Kind::RestartWithScan, true, false, false}},
        {"access-point table, scans interrupt the stream",
         [](AppState& s, PanelScene&) { s.hardwareInfo.scanAlongsideSpectrum = 0; },
         [this](SpectrumMenu* m) { click(m->getTableButton()); },
         [](AppState&, PanelScene& scene) { EXPECT_TRUE(scene.ssidTableShown); },
         Request{Kind::RestartWithScan, true, false, false}},
        {"access-point table hidden again", [](AppState&, PanelScene& scene) { scene.ssidTableShown = true; },
         [this](SpectrumMenu* m) { click(m->getTableButton()); },
         [](AppState&, PanelScene& scene) { EXPECT_FALSE(scene.ssidTableShown); }, std::nullopt},
        {"channel-utilisation table", [](AppState&, PanelScene&) {},
         [this](SpectrumMenu* m) { click(m->getUtilizationButton()); },
         [](AppState&, PanelScene& scene) { EXPECT_TRUE(scene.utilizationTableShown); }, std::nullopt},
        {"CLEAR", [this](AppState&, PanelScene&) { addAccessPoint(); },
         [this](SpectrumMenu* m) { click(m->getClearButton()); },
         [](AppState& s, PanelScene&) {
             // Clearing sets a request flag in the state and empties the list, but asks the
             // session for nothing. The press is counted twice, once under Clear here and once
             // under Action in the loop below.
             EXPECT_TRUE(s.clearRequested);
             EXPECT_TRUE(s.accessPoints.empty());
             EXPECT_EQ(s.usageCounters.counter(UsageCounters::Clear), 1);
         },
         std::nullopt},
        {"scale OFF takes the band's range",
         [](AppState& s, PanelScene&) {
             // Automatic scaling is on and the top sits at -50, away from the band's limit, so
             // both the switch and the range must be seen to change.
             s.spectrumSettings.autoScale = 1;
             s.displayRangeHigh = -50.0f;
         },
         [this](SpectrumMenu* m) { click(m->getScaleOffButton()); },
         [](AppState& s, PanelScene&) {
             EXPECT_EQ(s.spectrumSettings.autoScale, 0);
             EXPECT_FLOAT_EQ(s.displayRangeLow, s.bandAmplitudeMin());
             EXPECT_FLOAT_EQ(s.displayRangeHigh, s.bandAmplitudeMax());
         },
         std::nullopt},
        {"scale ON with nothing measured: the auto-scale top", [](AppState&, PanelScene&) {},
         [this](SpectrumMenu* m) { click(m->getScaleOnButton()); },
         [](AppState& s, PanelScene&) {
             EXPECT_EQ(s.spectrumSettings.autoScale, 1);
             EXPECT_FLOAT_EQ(s.displayRangeLow, s.bandAmplitudeMin());
             EXPECT_FLOAT_EQ(s.displayRangeHigh, s.autoScaleTop());
         },
         std::nullopt},
        {"scale ON with a strong peak: two dB above it",
         [](AppState& s, PanelScene&) { maxHoldPeak(s, -30.0f); },
         [this](SpectrumMenu* m) { click(m->getScaleOnButton()); },
         [](AppState& s, PanelScene&) {
             // This guards the case itself: were -28 not above the automatic top, the range below
             // could have come from that top and not from the peak.
             EXPECT_GT(-28.0f, s.autoScaleTop());
             EXPECT_FLOAT_EQ(s.displayRangeLow, s.bandAmplitudeMin());
             // The peak of -30 plus 2 dB gives -28. The case that follows puts its peak 1 dB under
             // the band's maximum, where the same sum would end 1 dB above it, and expects the
             // range to stop at the maximum.
             EXPECT_FLOAT_EQ(s.displayRangeHigh, -28.0f);
         },
         std::nullopt},
        {"scale ON with a peak near the band's top: the band's top",
         [](AppState& s, PanelScene&) { maxHoldPeak(s, s.bandAmplitudeMax() - 1.0f); },
         [this](SpectrumMenu* m) { click(m->getScaleOnButton()); },
         [](AppState& s, PanelScene&) { EXPECT_FLOAT_EQ(s.displayRangeHigh, s.bandAmplitudeMax()); },
         std::nullopt},
        {"band 5 GHz: the clock starts again and the history reloads", stateWithOldClock,
         [this](SpectrumMenu* m) {
             // Choosing a band takes three steps: the button opens the picker, the wheel moves to
             // row 1, and the click beside closes the picker, which is when the choice is applied.
             click(m->getBandButton());
             turnWheels(openPicker(), {{0, 1}});
             clickBeside();
         },
         [longAgo](AppState& s, PanelScene& scene) {
             EXPECT_EQ(s.spectrumSettings.band, 1);
             EXPECT_GT(s.historyStartMs, longAgo);
             // A real change of band starts a fresh history: the start time moves to now, the span
             // returns to 300000 ms, which is five minutes, the marker is pinned again and the
             // scene reloads once.
             EXPECT_EQ(s.viewSpanMs, 300000);
             EXPECT_TRUE(s.timeMarkersPinned[2]);
             EXPECT_EQ(scene.reloads, 1);
         },
         Request{Kind::Restart, true, true, true}},
        {"the same band again: no clock reset, a restart all the same", stateWithOldClock,
         [this](SpectrumMenu* m) {
             // The picker is closed without turning its wheel, so band 0 is applied over band 0.
             // The clock and the history stay as they were, yet the session is still asked to
             // restart.
             click(m->getBandButton());
             clickBeside();
         },
         [longAgo](AppState& s, PanelScene& scene) {
             EXPECT_EQ(s.spectrumSettings.band, 0);
             EXPECT_EQ(s.historyStartMs, longAgo);
             EXPECT_EQ(scene.reloads, 0);
         },
         Request{Kind::Restart, true, true, true}},
        {"band changed during a replay keeps the clock",
         [stateWithOldClock](AppState& s, PanelScene& scene) {
             stateWithOldClock(s, scene);
             // With a replay running, the new band is still stored and the restart still asked
             // for, but the start time stays and the scene does not reload.
             s.replayActive = true;
         },
         [this](SpectrumMenu* m) {
             click(m->getBandButton());
             turnWheels(openPicker(), {{0, 1}});
             clickBeside();
         },
         [longAgo](AppState& s, PanelScene& scene) {
             EXPECT_EQ(s.spectrumSettings.band, 1);
             EXPECT_EQ(s.historyStartMs, longAgo);
             EXPECT_EQ(scene.reloads, 0);
             // The replay ends with the check, before the panels are closed and the next case is
             // prepared.
             s.replayActive = false;
         },
         Request{Kind::Restart, true, true, true}},
        {"trace slot 1 to max hold", [](AppState&, PanelScene&) {},
         [this](SpectrumMenu* m) {
             click(m->getTraceButton(0));
             // The row number is the stored wave type, so row 4 gives type 4, max hold. The slot
             // starts on the heat map at row 6, two rows away and therefore within reach of one
             // tap.
             turnWheels(openPicker(), {{0, 4}});
             clickBeside();
         },
         [](AppState& s, PanelScene&) { EXPECT_EQ(s.spectrumSettings.waveTypes[0], 4); }, std::nullopt},
        {"trace slot 3 to raw", [](AppState&, PanelScene&) {},
         [this](SpectrumMenu* m) {
             click(m->getTraceButton(2));
             turnWheels(openPicker(), {{0, 1}});
             clickBeside();
         },
         [](AppState& s, PanelScene&) { EXPECT_EQ(s.spectrumSettings.waveTypes[2], 1); }, std::nullopt},
        {"internal attenuation 8 dB",
         [](AppState& s, PanelScene&) {
             s.accessoryConnected = true;
             s.hardwareInfo.supportsAttenuation = 1;
         },
         [this](SpectrumMenu* m) {
             click(m->getInternalAttenuationButton());
             // The row is stored as an index and not in dB. At 4 dB a step, index 2 is 8 dB, just
             // as index 3 shows as 12 dB in the refresh test.
             turnWheels(openPicker(), {{0, 2}});
             clickBeside();
         },
         [](AppState& s, PanelScene&) { EXPECT_EQ(s.commonSettings.internalAttenIndex, 2); },
         Request{Kind::Restart, true, false, false}},
        {"external attenuation -2.01 dB", [](AppState& s, PanelScene&) { s.accessoryConnected = true; },
         [this](SpectrumMenu* m) {
             click(m->getExternalAttenuationButton());
             // Rows 0, 2 and 1 on the three wheels combine to -2.01. Unlike the internal
             // attenuation this is stored as the value in dB, and it asks for no restart.
             turnWheels(openPicker(), {{0, 0}, {1, 2}, {2, 1}});
             clickBeside();
         },
         [](AppState& s, PanelScene&) { EXPECT_FLOAT_EQ(s.commonSettings.externalAttenuation, -2.01f); },
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        resetState();
        // These belong to the scene and not to the application state, so resetState does not reach
        // them and they are put back by hand. Otherwise a table left open by one case would turn
        // the next press on its button into a close.
        scene->reloads = 0;
        scene->ssidTableShown = false;
        scene->utilizationTableShown = false;
        c.prepare(state, *scene);
        SpectrumMenu* menu = open();
        ASSERT_NE(menu, nullptr);
        // Both counts are read after the opening, so whatever opening the panel does to them is
        // not charged to the press under test.
        const uint64_t before = requestCount();
        const uint16_t actionsBefore = actions();
        c.act(menu);
        c.check(state, *scene);
        EXPECT_EQ(actions(), actionsBefore + 1) << "one press counted; a picker closing counts nothing";
        if (c.restart) {
            // An assertion and not an expectation, because the next line dereferences the last
            // request. The exact count also catches a press that asks for two restarts.
            ASSERT_EQ(requestCount(), before + 1);
            const Request r = *lastRequest();
            EXPECT_EQ(r.kind, c.restart->kind);
            EXPECT_EQ(r.apply, c.restart->apply);
            EXPECT_EQ(r.reset, c.restart->reset);
            EXPECT_EQ(r.keep, c.restart->keep);
        } else {
            // For a row without a restart the sequence number must not move at all; comparing
            // fields would miss a repeated, identical request.
            EXPECT_EQ(requestCount(), before);
        }
        EXPECT_EQ(controller->getTopMenu(), menu) << "the panel stays open";
        closeAll();
    }
}

// The panel is opened on a prepared state and checked without any press, so this shows what the
// refresh at opening does. Rows that do not apply remain in place, disabled.
TEST_F(SpectrumMenuTest, TheRefreshEnablesWhatTheStateAllows) {
    struct Case {
        const char* what;
        std::function<void(AppState&)> prepare;
        std::function<void(SpectrumMenu*)> check;
    };
    const Case cases[] = {
        {"waterfall only: no scanning, table or scale",
         [](AppState& s) { s.spectrumSettings.displayMode = 1; },
         [](SpectrumMenu* m) {
             EXPECT_TRUE(selected(m->getModeButton(1)));
             // The other display modes stay available, which gives a way back from the waterfall
             // while scanning, table and scale are off.
             EXPECT_TRUE(enabledNotSelected(m->getModeButton(2)));
             EXPECT_TRUE(disabled(m->getScanOffButton()));
             EXPECT_TRUE(disabled(m->getScanOnButton()));
             EXPECT_TRUE(disabled(m->getTableButton()));
             EXPECT_TRUE(disabled(m->getScaleOffButton()));
             EXPECT_TRUE(disabled(m->getScaleOnButton()));
         }},
        {"defaults: scanning on, scale off, heat map only", [](AppState&) {},
         [](SpectrumMenu* m) {
             EXPECT_TRUE(selected(m->getScanOnButton()));
             EXPECT_TRUE(enabledNotSelected(m->getScanOffButton()));
             EXPECT_TRUE(enabledNotSelected(m->getTableButton()));
             EXPECT_TRUE(selected(m->getScaleOffButton()));
             EXPECT_TRUE(disabled(m->getHoldSlider())) << "no decay trace";
             EXPECT_TRUE(disabled(m->getDecaySlider()));
             EXPECT_TRUE(disabled(m->getAverageSlider())) << "no average trace";
         }},
        {"scanning off: table, utilisation and refresh off",
         [](AppState& s) {
             s.spectrumSettings.ssidScanOn = 0;
             // Needed for the refresh slider to exist at all: an accessory that scans alongside
             // has none, and a missing widget would fail the check for disabled.
             s.hardwareInfo.scanAlongsideSpectrum = 0;
         },
         [](SpectrumMenu* m) {
             EXPECT_TRUE(selected(m->getScanOffButton()));
             EXPECT_TRUE(disabled(m->getTableButton()));
             EXPECT_TRUE(disabled(m->getUtilizationButton()));
             EXPECT_TRUE(disabled(m->getRefreshSlider()));
         }},
        {"a decay and an average slot enable their sliders",
         [](AppState& s) {
             // Type 2 is the decay trace, which governs both the hold and the decay slider, and
             // type 3 is the average trace, which governs its own. One slot of the right type is
             // enough, whichever it is.
             s.spectrumSettings.waveTypes[1] = 2;
             s.spectrumSettings.waveTypes[2] = 3;
         },
         [](SpectrumMenu* m) {
             EXPECT_FALSE(disabled(m->getHoldSlider()));
             EXPECT_FALSE(disabled(m->getDecaySlider()));
             EXPECT_FALSE(disabled(m->getAverageSlider()));
             EXPECT_EQ(m->getTraceButton(1)->getTitleText(), localizedString("SPECTRUM_WAVE_DECAY"));
             EXPECT_EQ(m->getTraceButton(1)->getTitleColor(), cocos2d::Color3B(255, 0, 0));
         }},
        {"the 900 MHz demo has no band to choose",
         [](AppState& s) { s.demoSettings.model = demoHardwareByte(DemoHardware::Tavik900MHz); },
         [](SpectrumMenu* m) { EXPECT_TRUE(disabled(m->getBandButton())); }},
        {"a band the accessory does not offer has no title", [](AppState& s) { s.spectrumSettings.band = 2; },
         [](SpectrumMenu* m) {
             // An unoffered band leaves the title blank, but the button stays enabled so that a
             // valid band can still be chosen.
             EXPECT_EQ(m->getBandButton()->getTitleText(), "");
             EXPECT_TRUE(enabledNotSelected(m->getBandButton()));
         }},
        {"a wave type past the heat map", [](AppState& s) { s.spectrumSettings.waveTypes[0] = 9; },
         [](SpectrumMenu* m) { EXPECT_EQ(m->getTraceButton(0)->getTitleText(), "UNKNOWN"); }},
        {"attenuations of a connected accessory",
         [](AppState& s) {
             s.accessoryConnected = true;
             s.hardwareInfo.supportsAttenuation = 1;
             // Index 3 at 4 dB a step reads 12 dB, whereas the external value is shown as stored,
             // with two decimals.
             s.commonSettings.internalAttenIndex = 3;
             s.commonSettings.externalAttenuation = -3.5f;
         },
         [](SpectrumMenu* m) {
             EXPECT_EQ(m->getInternalAttenuationButton()->getTitleText(), "12 dB");
             EXPECT_EQ(m->getExternalAttenuationButton()->getTitleText(), "-3.50 dB");
             EXPECT_TRUE(enabledNotSelected(m->getExternalAttenuationButton()));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        resetState();
        c.prepare(state);
        SpectrumMenu* menu = open();
        ASSERT_NE(menu, nullptr);
        c.check(menu);
        closeAll();
    }
}

// The rows chosen at opening are not taken away when the connection ends. The next refresh
// disables them, so their getters still return widgets.
TEST_F(SpectrumMenuTest, AnAccessoryLeavingWhileOpenDisablesItsAttenuations) {
    state.accessoryConnected = true;
    state.hardwareInfo.supportsAttenuation = 1;
    SpectrumMenu* menu = open();
    ASSERT_NE(menu->getInternalAttenuationButton(), nullptr);
    state.accessoryConnected = false;
    click(menu->getScaleOnButton());  // any press refreshes the panel
    EXPECT_TRUE(disabled(menu->getInternalAttenuationButton()));
    EXPECT_TRUE(disabled(menu->getExternalAttenuationButton()));
}

// The sliders write their grid value and its text on every percent change; the stored
// values on the grid survive any number of refreshes, those off it are snapped onto it.
TEST_F(SpectrumMenuTest, SlidersSnapStoredValuesOntoTheirGridAndKeepThem) {
    // Without this the panel would have no refresh slider to test. The decay type set in slot 2
    // below does the same service for the hold and decay sliders, which are disabled without such
    // a trace.
    state.hardwareInfo.scanAlongsideSpectrum = 0;
    state.spectrumSettings.ssidRefreshInterval = 30.0f;
    state.spectrumSettings.holdTime = 1.0f;
    state.spectrumSettings.waveTypes[1] = 2;
    SpectrumMenu* menu = open();
    ASSERT_NE(menu->getRefreshSlider(), nullptr);
    // One percent is 0.03 s, so 1 s lies at 33.3 percent and becomes 33, and 33 times 0.03 writes
    // 0.99 back into the settings.
    EXPECT_EQ(menu->getHoldSlider()->getPercent(), 33);
    EXPECT_FLOAT_EQ(state.spectrumSettings.holdTime, 0.99f) << "1 s is off the 0.03 s grid";
    EXPECT_EQ(menu->getHoldValue()->getString(), "0.99s");
    // The refresh slider runs from 0 to 120 s, so one percent is 1.2 s and 30 s falls exactly on
    // 25 percent.
    EXPECT_FLOAT_EQ(state.spectrumSettings.ssidRefreshInterval, 30.0f) << "30 s is on the grid";
    EXPECT_EQ(menu->getRefreshValue()->getString(), "30s");

    // The stored value is turned into a percent and back at each refresh. If 0.99 s came back as
    // 32 percent through rounding down, it would slip to 0.96 s and go on falling with further
    // presses.
    for (int i = 0; i < 4; ++i) {
        click(i % 2 ? menu->getScaleOnButton() : menu->getScaleOffButton());  // each refreshes the panel
    }
    EXPECT_FLOAT_EQ(state.spectrumSettings.holdTime, 0.99f) << "no drift from refresh to refresh";
    EXPECT_FLOAT_EQ(state.spectrumSettings.ssidRefreshInterval, 30.0f);

    // Read after the presses above, which do count as actions, so that just the slider taps are
    // measured.
    const uint16_t actionsBefore = actions();
    const uint64_t requestsBefore = requestCount();
    slide(menu->getRefreshSlider(), 0);
    EXPECT_FLOAT_EQ(state.spectrumSettings.ssidRefreshInterval, 0.0f);
    // At zero the interval is shown as a word and not as 0s.
    EXPECT_EQ(menu->getRefreshValue()->getString(), localizedString("SPECTRUM_MENU_REFRESH_ALWAYS"));
    slide(menu->getRefreshSlider(), 100);
    EXPECT_FLOAT_EQ(state.spectrumSettings.ssidRefreshInterval, 120.0f);
    EXPECT_EQ(menu->getRefreshValue()->getString(), "120s");
    slide(menu->getDecaySlider(), 100);
    EXPECT_FLOAT_EQ(state.spectrumSettings.decayAmount, 10.0f);
    EXPECT_EQ(menu->getDecayValue()->getString(), "10.00dB");
    EXPECT_EQ(actions(), actionsBefore) << "sliders count nothing";
    EXPECT_EQ(requestCount(), requestsBefore) << "and restart nothing";
}

// However a picker leaves the screen, its choice is applied then, and not before.
TEST_F(SpectrumMenuTest, APickersChoiceTakesEffectWhenItLeavesHoweverClosed) {
    // Each way closes the picker by a different route; what must hold before and after it is the
    // same for all three.
    struct Way {
        const char* what;
        std::function<void()> close;
    };
    const Way ways[] = {
        {"a click beside it", [this] { clickBeside(); }},
        {"the tool bar's button again",
         [this] {
             controller->toggleMenu(MenuType::SpectrumMenu, cocos2d::Rect(100, 0, 80, 75));
             settle();
         }},
        {"all panels closed at once", [this] { closeAll(); }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.what);
        resetState();
        SpectrumMenu* menu = open();
        ASSERT_NE(menu, nullptr);
        click(menu->getTraceButton(1));
        // Buttons are numbered from 0 and the pickers' names from 1, so button 1 opens
        // TracePicker2.
        EXPECT_EQ(menu->getOpenPicker(), SpectrumMenu::TracePicker2);
        turnWheels(openPicker(), {{0, 2}});
        EXPECT_EQ(state.spectrumSettings.waveTypes[1], 0) << "nothing yet while the picker shows";
        way.close();
        EXPECT_EQ(state.spectrumSettings.waveTypes[1], 2);
        // Needed after the click beside, which leaves the menu open. After the way that closes all
        // panels it finds nothing left to close.
        closeAll();
    }
}

TEST_F(SpectrumMenuTest, PickersShowTheirRowsWithTitlesAndColours) {
    SpectrumMenu* menu = open();
    click(menu->getTraceButton(0));
    // The menu itself supplies the picker's rows, and its answers depend on which picker is open:
    // seven rows for a trace here, two for the band further down.
    EXPECT_EQ(menu->numberOfComponents(), 1u);
    EXPECT_EQ(menu->numberOfRowsInComponent(0), 7u);
    EXPECT_EQ(menu->titleForRow(0, 4), localizedString("SPECTRUM_WAVE_MAX_HOLD"));
    // Colours are packed as red, green and blue bytes, so 0x00FF00 is pure green and the 0xA6A6A6
    // of row 0 is a mid grey.
    EXPECT_EQ(menu->colorForRow(0, 4), 0x00FF00u) << "max hold's default colour";
    EXPECT_EQ(menu->colorForRow(0, 0), 0xA6A6A6u);
    PickerViewMenu* picker = openPicker();
    ASSERT_NE(picker, nullptr);
    // One number for each wheel. Row 6 is the last of the seven, which is why a stored type of 9
    // has no name and shows as UNKNOWN.
    EXPECT_EQ(picker->currentRows(), std::vector<int32_t>({6})) << "opened at the slot's heat map";
    clickBeside();

    click(menu->getBandButton());
    EXPECT_EQ(menu->numberOfRowsInComponent(0), 2u);
    EXPECT_EQ(menu->titleForRow(0, 1), localizedString("SPECTRUM_MENU_BAND_5GHZ"));
    // A row past the last one gives an empty title and not a failure.
    EXPECT_EQ(menu->titleForRow(0, 2), "");
    clickBeside();
}

TEST_F(SpectrumMenuTest, AnAccessoryThatCannotScanIsToldSoAndStillRestarts) {
    SpectrumMenu* menu = open();
    // The rows were built while it could scan; it no longer can.
    state.hardwareInfo.supportsSsidScan[1] = 0;
    // Changed after the opening on purpose: had both bands been cleared before it, the scan
    // buttons pressed below would not exist.
    state.hardwareInfo.supportsSsidScan[2] = 0;
    click(menu->getScanOnButton());
    AlertViewLayer* alert = openAlert();
    ASSERT_NE(alert, nullptr);
    // The restart still happens, but as a plain one. An accessory able to scan gets
    // RestartWithScan for the same press.
    EXPECT_EQ(lastRequest()->kind, Kind::Restart);
    EXPECT_TRUE(capture("spectrum-menu-unavailable-alert"));
    alert->dismiss(1);  // the website button only closes it
    settle();
    EXPECT_EQ(openAlert(), nullptr);

    // The table opens all the same, and the same alert tells why it stays empty; no restart,
    // though an accessory that scans between sweeps would otherwise be asked for a scan phase.
    state.hardwareInfo.scanAlongsideSpectrum = 0;
    // Taken after the restart of the first press, so the comparison below concerns the table
    // button alone.
    const uint64_t before = requestCount();
    click(menu->getTableButton());
    EXPECT_TRUE(scene->ssidTableShown);
    ASSERT_NE(openAlert(), nullptr);
    EXPECT_EQ(requestCount(), before);
    // Each alert is dismissed before the next press, so the one found afterwards must have been
    // raised by that press.
    openAlert()->dismiss(0);
    settle();

    click(menu->getUtilizationButton());
    EXPECT_TRUE(scene->utilizationTableShown);
    ASSERT_NE(openAlert(), nullptr);
    openAlert()->dismiss(0);
    settle();
}

// A window resize takes the panels away at once; an alert the panel raised stays up and
// must not report to the freed panel.
TEST_F(SpectrumMenuTest, AnAlertOutlivingThePanelReportsToNoOne) {
    // The table has to be showing already, because closing it is what makes the WATERFALL press
    // raise an alert.
    scene->ssidTableShown = true;
    SpectrumMenu* menu = open();
    click(menu->getModeButton(1));
    AlertViewLayer* alert = openAlert();
    ASSERT_NE(alert, nullptr);
    controller->setParentNode(nullptr);  // the panels go at once
    // A single step must be enough to empty the controller, so the alert is dismissed below with
    // its panel already gone.
    harness.step();
    EXPECT_TRUE(controller->getMenus().empty());
    alert->dismiss(0);  // as its OK button does
    settle();
    EXPECT_EQ(openAlert(), nullptr);
}

}  // namespace
