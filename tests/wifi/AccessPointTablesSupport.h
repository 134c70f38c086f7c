// The main scene under the test harness with the Wi-Fi views registered, for the tests of
// the two access-point tables: access points put straight into AppState, touches on the
// tables' buttons and rows, and the texts of a row.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>

#include "2d/Label.h"
#include "accessory/AccessoryCommunicationDelegate.h"
#include "base/Director.h"
#include "base/Utils.h"
#include "core/AppState.h"
#include "extension/TableView.h"
#include "platform/FileUtils.h"
#include "scene/AlertViewLayer.h"
#include "scene/MainScene.h"
#include "scene/WifiViewFactory.h"
#include "support/AlertProbe.h"
#include "support/AppStateReset.h"
#include "support/FrameCapture.h"
#include "support/RecordingSceneHost.h"
#include "support/TempFolder.h"
#include "testing/TestHarness.h"
#include "ui/Button.h"
#include "wifi/SSIDTableViewCell.h"
#include "wifi/WifiViewRegistration.h"

namespace tavik_test {

// Runs the main scene over the one shared AppState, so each test starts from a reset state and
// clears the lists when it ends.
class TablesFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        // The skip leaves SetUp here and the test body does not run, but TearDown still does, with
        // scene null. That is why TearDown asks harness.ok() again.
        if (!harness.ok()) {
            GTEST_SKIP() << "no X display";
        }
        cocos2d::FileUtils::getInstance()->setSearchPaths({"res/desktop/sd", "res", ""});
        registerWifiViews();
        resetAppState(state, everyBandHardware());
        {
            // The guard ends with this block, before the scene is built and its frames run, so
            // they do not meet locks already held by this thread.
            AppState::AllLocksGuard locks(state);
            state.optimizationBssids = {};
        }
        state.deviceClass = 3;
        state.utilizationEditMode = false;
        scene = MainScene::create(host);
        harness.runScene(scene);
        harness.stepFrames(2);
    }
    void TearDown() override {
        if (harness.ok()) {
            // The scene goes down before the records are cleared, so no table is left showing rows
            // of freed access points.
            cocos2d::Director::getInstance()->reset();
            state.inBackground = false;
            AppState::AllLocksGuard locks(state);
            state.clearAccessPoints();
            state.optimizationBssids = {};
        }
        WifiViewFactory::clear();
    }

    // AppState owns the new record. The reference stays good while the list grows, since the list
    // holds pointers, and ends when the record is removed. Records differ in the last BSSID byte:
    // id 5 gives 0A:00:00:00:00:05, so tests need a distinct id for each access point.
    AccessPoint& add(const std::string& ssid, uint8_t id, int32_t band, uint16_t channel, float rssi) {
        auto ap = std::make_unique<AccessPoint>();
        // An SSID holds at most 32 bytes; a longer name is cut by bytes.
        ap->ssidLength = static_cast<uint8_t>(std::min<std::size_t>(ssid.size(), 32));
        std::copy(ssid.begin(), ssid.begin() + ap->ssidLength, ap->ssid.begin());
        ap->bssid = {0x0A, 0, 0, 0, 0, id};
        ap->band = band;
        ap->channel = channel;
        ap->channelWidth = 20;
        ap->protocols = AccessPoint::Protocol80211g | AccessPoint::Protocol80211n;
        ap->security = 4;
        ap->cipher = 2;
        ap->rssi = rssi;
        ap->timesSeen = 3;
        ap->lastSeen = AppState::currentTimeMs();
        AppState::AllLocksGuard locks(state);
        state.accessPoints.push_back(std::move(ap));
        // Asks the SSID table for a re-sort; the utilization table has a flag of its own, which is
        // not raised here.
        state.ssidTableNeedsSort = true;
        return *state.accessPoints.back();
    }

    // The middle is taken in the node's own coordinates and then converted, so scrolled or scaled
    // parents are counted.
    static cocos2d::Vec2 centreOf(cocos2d::Node* node) {
        const cocos2d::Size s = node->getContentSize();
        return node->convertToWorldSpace(cocos2d::Vec2(s.width / 2, s.height / 2));
    }
    void tapOn(cocos2d::Node* node) {
        harness.tap(centreOf(node));
        harness.stepFrames(2);
    }
    SSIDTableViewCell* row(cocos2d::extension::TableView* table, std::ptrdiff_t index) const {
        // Null when the table has no cell at that index, which ssidOf turns into "<no row>".
        return dynamic_cast<SSIDTableViewCell*>(table->cellAtIndex(index));
    }
    static std::string ssidOf(SSIDTableViewCell* cell) {
        return cell != nullptr ? cell->getSsidLabel()->getString() : "<no row>";
    }

    // The open alert's texts, and a press on one of its buttons (-1 cancel).
    AlertViewLayer* openAlert() const { return tavik_test::topAlert(scene); }
    static std::string textsOf(cocos2d::Node* node) {
        return tavik_test::asLines(tavik_test::labelTexts(node));
    }
    void pressAlertButton(AlertViewLayer* alert, int index) {
        // A failed ASSERT leaves this helper, not the test that called it.
        ASSERT_NE(tavik_test::alertContent(alert), nullptr);
        if (cocos2d::ui::Button* button = tavik_test::alertButton(alert, index)) {
            harness.tap(centreOf(button));
            harness.stepFrames(40);
            return;
        }
        ADD_FAILURE() << "no button " << index;
    }

    // Writes the next frame to <build folder>/<name>.png, for the eye.
    bool capture(const std::string& name) { return tavik_test::captureFrame(harness, name); }

    TempHome home;
    AccessoryCommunicationDelegate session{[] { return false; }};
    // The host keeps a pointer to session, so session must stay declared before it: members are
    // destroyed in reverse order.
    RecordingSceneHost host{&session};
    cocos2d::TestHarness harness{960, 640};
    AppState& state = *AppState::getInstance();
    MainScene* scene = nullptr;
};

}  // namespace tavik_test
