// The scene's own alerts on a running scene: battery low or missing while the accessory
// scans, the battery back, the confirmation of a pending site evaluation, what their buttons
// do, and alerts leaving when the window is resized.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "2d/Label.h"
#include "accessory/AccessoryCommunicationDelegate.h"
#include "base/Director.h"
#include "core/AccessPoint.h"
#include "core/AppState.h"
#include "core/Localization.h"
#include "platform/FileUtils.h"
#include "platform/GLView.h"
#include "scene/AlertViewLayer.h"
#include "scene/MainScene.h"
#include "scene/MenuBar.h"
#include "scene/MenuController.h"
#include "support/AlertProbe.h"
#include "support/AppStateReset.h"
#include "support/RecordingSceneHost.h"
#include "support/TempFolder.h"
#include "testing/TestHarness.h"
#include "ui/Button.h"

namespace {

using Kind = AccessoryCommunicationDelegate::AcquisitionRequestKind;
// Stands for a battery voltage that is not known. The scene raises no battery alert for it, which
// gives each test a quiet start.
const float kNaN = std::numeric_limits<float>::quiet_NaN();

// The points differ in the last byte of their address, which is what tells the selected one from
// the others.
std::unique_ptr<AccessPoint> accessPoint(uint8_t last, bool graded) {
    auto point = std::make_unique<AccessPoint>();
    point->bssid = {1, 2, 3, 4, 5, last};
    point->isGraded = graded;
    return point;
}

// Runs a real MainScene and drives it through AppState: a test changes the state, steps frames so
// that the scene notices, and then looks at the alerts. The state is a singleton that outlives
// each test, so SetUp() and TearDown() both put back what the tests touch.
class SceneAlerts : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!harness.ok()) {
            GTEST_SKIP() << "no X display";
        }
        cocos2d::FileUtils::getInstance()->setSearchPaths({"res/desktop/sd", "res", ""});
        HardwareInfo hardware;
        hardware.supports2p4GHz = 1;
        hardware.supportsSsidScan[1] = 1;  // scans in 2.4 GHz
        // The reset comes first, because it would wipe the settings made below.
        tavik_test::resetAppState(state, hardware);
        state.deviceClass = 3;
        state.spectrumSettings.band = 0;
        state.spectrumSettings.ssidScanOn = 1;
        // Set before the scene exists, so that its first frames find nothing to warn about.
        state.batteryVoltage = kNaN;
        state.batteryAlertFlag = 0;
        state.batteryAlertShown = 0;
        state.siteEvaluationPending = false;
        state.utilizationEditMode = false;
        scene = MainScene::create(host_);
        harness.runScene(scene);
        harness.stepFrames(2);
    }
    void TearDown() override {
        // GoogleTest calls TearDown() also after a skip in SetUp(), when there is no scene to take
        // down.
        if (harness.ok()) {
            state.batteryVoltage = kNaN;
            state.siteEvaluationPending = false;
            // The scene goes before the access points are cleared, so no frame runs on a
            // half-cleaned state.
            cocos2d::Director::getInstance()->reset();
            state.inBackground = false;
            AppState::AllLocksGuard locks(state);
            state.accessPoints.clear();
        }
    }
    // A change of state is not seen until the scene runs. The default leaves time for an alert to
    // open or close, not just for the check itself.
    void frames(int n = 30) { harness.stepFrames(n); }

    // The title of every alert that waits for the user, bottom first.
    std::vector<std::string> alertTitles() const {
        std::vector<std::string> titles;
        for (AlertViewLayer* alert : tavik_test::waitingAlerts(scene)) {
            // An alert without a title is left out of the list, so an empty list means that no
            // titled alert is waiting.
            if (const std::string title = tavik_test::alertTitle(alert); !title.empty()) {
                titles.push_back(title);
            }
        }
        return titles;
    }
    // Clicks button `index` (-1 cancel) of the alert.
    void press(AlertViewLayer* alert, int index) {
        // A failed assertion here leaves press() but not the calling test, which goes on to its
        // own checks.
        ASSERT_NE(alert, nullptr);
        cocos2d::ui::Button* button = tavik_test::alertButton(alert, index);
        ASSERT_NE(button, nullptr) << "no button " << index;
        // Taps the middle of the button, converted to window coordinates, so the click takes the
        // same way through the scene as a user's.
        harness.tap(button->convertToWorldSpace(
            cocos2d::Vec2(button->getContentSize().width / 2, button->getContentSize().height / 2)));
        frames();
    }
    // Every text of the topmost alert that waits for the user, one line each.
    std::string topAlertText() const {
        return tavik_test::asLines(
            tavik_test::labelTexts(tavik_test::alertContent(tavik_test::topAlert(scene))));
    }
    // Looks the keys up in the current language, so that the expectations do not depend on the
    // wording of the texts.
    std::vector<std::string> titles(std::initializer_list<const char*> keys) const {
        std::vector<std::string> out;
        for (const char* key : keys) {
            out.push_back(localizedString(key));
        }
        return out;
    }

    // The order of these members matters. The session comes before the host that keeps its
    // address, and the temporary home comes before the harness and the state. They are destroyed
    // in the reverse order.
    AccessoryCommunicationDelegate session{[] { return false; }};
    tavik_test::TempHome home_;
    tavik_test::RecordingSceneHost host_{&session};
    cocos2d::TestHarness harness{960, 640};
    AppState& state = *AppState::getInstance();
    MainScene* scene = nullptr;
};

TEST_F(SceneAlerts, BatteryLowWhileScanningIsRaisedOnceWithdrawnAtFourPointFiveEightAndBackOffersScanning) {
    // Below 4.0 V. The 30 frames that follow all see this voltage, and still one alert is
    // expected.
    state.batteryVoltage = 3.9f;
    frames();
    EXPECT_EQ(alertTitles(), titles({"BATTERY_LOW_ALERT_TITLE"}));
    // The two flags end at different times: this one is cleared when the alert is withdrawn at
    // 4.58 V, the other when the returned battery has been announced.
    EXPECT_TRUE(state.batteryAlertFlag);
    EXPECT_TRUE(state.batteryAlertShown);

    // Between 4.0 and 4.58 V nothing changes; at 4.58 V the alert is withdrawn.
    state.batteryVoltage = 4.2f;
    frames();
    EXPECT_EQ(alertTitles(), titles({"BATTERY_LOW_ALERT_TITLE"}));
    state.batteryVoltage = 4.58f;
    frames();
    EXPECT_TRUE(alertTitles().empty());
    EXPECT_EQ(scene->getBatteryLowAlert(), nullptr);
    EXPECT_FALSE(state.batteryAlertFlag);

    // Scanning off and the battery above 4.58 V: scanning may come back.
    state.spectrumSettings.ssidScanOn = 0;
    state.batteryVoltage = 4.6f;
    frames();
    EXPECT_EQ(alertTitles(), titles({"BATTERY_DETECTED_ALERT_TITLE"}));
    EXPECT_FALSE(state.batteryAlertShown);
    {
        // The braces release the lock before press() steps the frames in which the list is
        // emptied.
        SpinLockGuard lock(state.accessPointListLock);
        state.accessPoints.push_back(accessPoint(1, false));
    }
    // Yes must do three things: switch scanning on, drop the old access points and ask the session
    // for a restart that includes the scan.
    press(scene->getBatteryDetectedAlert(), 0);  // Yes
    EXPECT_EQ(scene->getBatteryDetectedAlert(), nullptr);
    EXPECT_TRUE(state.spectrumSettings.ssidScanOn);
    EXPECT_TRUE(state.accessPoints.empty());
    ASSERT_TRUE(session.lastAcquisitionRequest().has_value());
    EXPECT_EQ(session.lastAcquisitionRequest()->kind, Kind::RestartWithScan);
    // Offered once: it is not raised again.
    frames();
    EXPECT_TRUE(alertTitles().empty());
}

// The live history's recording refused by its folder is told once with its reason however many
// frames and passes it lasts, its return once; a data log given up is told once. The journal's
// place taken by a directory makes the recording's writes fail for real, also as root.
TEST_F(SceneAlerts, RecordingAndDataLogStoppedByTheFolderAreToldOnceEachWithTheReason) {
    const std::string live = home_.path() + "/history.db";
    ASSERT_TRUE(state.liveHistory->openOrCreate(live, state.hardwareInfoRow(), state.appStateRow()));
    const float values[] = {-50.0f};
    // One round of recording. The write problem comes to light here, and the scene tells the user
    // in the frames that follow.
    const auto pass = [&] {
        state.liveHistory->logSpectrum(values, 1, state.sweepCalibration(0));
        state.liveHistory->commit();
    };
    // A round that succeeds comes first, to show that ordinary recording raises nothing.
    pass();
    frames();
    EXPECT_TRUE(alertTitles().empty());

    // SQLite keeps its rollback journal beside the database under this suffix. It cannot open a
    // directory as a file, so the commits fail.
    ASSERT_EQ(mkdir((live + "-journal").c_str(), 0700), 0);
    for (int i = 0; i < 3; ++i) {
        pass();
        frames();
    }
    EXPECT_EQ(alertTitles(), titles({"RECORDING_STOPPED_TITLE"}));
    EXPECT_NE(topAlertText().find(localizedString("FOLDER_FAULT_OTHER")), std::string::npos)
        << topAlertText();

    ASSERT_EQ(rmdir((live + "-journal").c_str()), 0);
    for (int i = 0; i < 3; ++i) {
        pass();
        frames();
    }
    // Nobody has pressed a button, so the first alert is still open and the new one lies on top of
    // it.
    EXPECT_EQ(alertTitles(), titles({"RECORDING_STOPPED_TITLE", "RECORDING_RESUMED_TITLE"}));
    state.liveHistory->close();

    // Set by hand, as no data log runs in this test. Stepping the frames twice shows that the
    // fault is told a single time.
    state.dataLogStopFault = FolderFault::NoSpace;  // as the session leaves it
    frames();
    frames();
    EXPECT_EQ(alertTitles(),
              titles({"RECORDING_STOPPED_TITLE", "RECORDING_RESUMED_TITLE", "DATA_LOG_STOPPED_TITLE"}));
    EXPECT_NE(topAlertText().find(localizedString("FOLDER_FAULT_NO_SPACE")), std::string::npos)
        << topAlertText();
}

// Covers a low and a missing battery, which have different titles but the same accessor and the
// same OK button. Editing the utilisation is what decides whether the list survives.
TEST_F(SceneAlerts, OkOnBatteryLowTurnsScanningOffAndKeepsTheListWhileTheUtilisationIsEdited) {
    struct Case {
        const char* name;
        float volts;
        const char* title;
        bool editing;
        bool listKept;
    } cases[] = {
        {"low", 3.5f, "BATTERY_LOW_ALERT_TITLE", false, false},
        {"none", 0.0f, "BATTERY_NONE_ALERT_TITLE", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // OK in the previous round switched scanning off and left the alert flag set. Either would
        // keep the next alert from appearing.
        state.spectrumSettings.ssidScanOn = 1;
        state.batteryAlertFlag = 0;
        state.utilizationEditMode = c.editing;
        {
            SpinLockGuard lock(state.accessPointListLock);
            state.accessPoints.push_back(accessPoint(1, false));
        }
        state.batteryVoltage = c.volts;
        frames();
        ASSERT_EQ(alertTitles(), titles({c.title}));
        press(scene->getBatteryLowAlert(), 0);
        EXPECT_EQ(scene->getBatteryLowAlert(), nullptr);
        EXPECT_FALSE(state.spectrumSettings.ssidScanOn);
        EXPECT_EQ(state.accessPoints.empty(), !c.listKept);
        ASSERT_TRUE(session.lastAcquisitionRequest().has_value());
        // A plain restart without the scan, and the collected data is kept.
        EXPECT_EQ(session.lastAcquisitionRequest()->kind, Kind::Restart);
        EXPECT_FALSE(session.lastAcquisitionRequest()->resetData);
        // The flag holds until the battery recovers: no second alert meanwhile.
        frames();
        EXPECT_TRUE(alertTitles().empty());
        // The unknown voltage has to be in place before the next round clears the flag, or the old
        // voltage could raise another alert.
        state.batteryVoltage = kNaN;
        frames(2);
        // Held to the end of the round, which is possible because no more frames are stepped in
        // it.
        SpinLockGuard lock(state.accessPointListLock);
        state.accessPoints.clear();
    }
}

TEST_F(SceneAlerts, NoAlertWithoutScanningOrInABandTheAccessoryCannotScan) {
    state.batteryVoltage = 3.0f;
    state.spectrumSettings.ssidScanOn = 0;
    frames();
    EXPECT_TRUE(alertTitles().empty());
    // Scanning is switched on again so that the missing ability to scan is the one thing left to
    // hold the alert back. Band 0 is looked up at index 1 of that table.
    state.spectrumSettings.ssidScanOn = 1;
    state.hardwareInfo.supportsSsidScan[1] = 0;
    frames();
    EXPECT_TRUE(alertTitles().empty());
}

TEST_F(SceneAlerts, APendingSiteEvaluationIsConfirmedOnceItsOwnAccessPointIsGraded) {
    // Matches the first access point below. The second is graded already, and must not count for
    // the selected one.
    state.selectedAccessPoint.bssid = {1, 2, 3, 4, 5, 1};
    {
        SpinLockGuard lock(state.accessPointListLock);
        state.accessPoints.push_back(accessPoint(1, false));
        state.accessPoints.push_back(accessPoint(2, true));  // graded, but another one
    }
    state.siteEvaluationPending = true;
    frames();
    EXPECT_TRUE(alertTitles().empty());
    EXPECT_TRUE(state.siteEvaluationPending);

    state.accessPoints[0]->isGraded = true;
    frames();
    EXPECT_EQ(alertTitles(), titles({"MAIN_SCENE_SITE_EVAL_CONFIRM_ALERT_TITLE"}));
    // The request is used up when the question appears, not when it is answered, so it is not
    // asked again in each frame.
    EXPECT_FALSE(state.siteEvaluationPending);

    // Cancel: no report; a later request asks again, and Yes starts the report.
    press(scene->getSiteEvaluationConfirmAlert(), -1);
    EXPECT_EQ(scene->getSiteEvaluationConfirmAlert(), nullptr);
    // Cancel leaves the menu bar in full view, which shows that no capture was started.
    EXPECT_EQ(MenuController::getInstance()->getMenuBar()->visiblePercent(), 100.0f);
    state.siteEvaluationPending = true;
    frames();
    ASSERT_EQ(alertTitles(), titles({"MAIN_SCENE_SITE_EVAL_CONFIRM_ALERT_TITLE"}));
    press(scene->getSiteEvaluationConfirmAlert(), 0);
    EXPECT_EQ(MenuController::getInstance()->getMenuBar()->visiblePercent(), 0.0f);  // hidden for the capture
    // The bar is still hidden after the 30 frames of press(). These further ones let the capture
    // finish and bring it back.
    frames(150);
    EXPECT_EQ(MenuController::getInstance()->getMenuBar()->visiblePercent(), 100.0f);
}

TEST_F(SceneAlerts, AResizeTakesAnOpenAlertDown) {
    state.batteryVoltage = 3.9f;
    frames();
    ASSERT_NE(scene->getBatteryLowAlert(), nullptr);
    harness.view()->setFrameSize(800, 600);
    frames();
    EXPECT_EQ(scene->getBatteryLowAlert(), nullptr);
    // The voltage is still 3.9 V, so this also shows that the alert is not raised anew after the
    // resize.
    EXPECT_TRUE(alertTitles().empty());
    EXPECT_TRUE(state.spectrumSettings.ssidScanOn);  // taken down, not answered OK
    // Goes back to the size the harness started with.
    harness.view()->setFrameSize(960, 640);
    frames(2);
}

}  // namespace
