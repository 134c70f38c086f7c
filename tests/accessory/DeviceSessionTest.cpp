// The session's own operations: the device filter, the acquisition operations, the
// connection callbacks and the waiting-state countdown.
#include <gtest/gtest.h>

#include <cmath>

#include "SessionTestSupport.h"
#include "core/AccessPoint.h"
#include "core/UsageAnalytics.h"

namespace {

using namespace session_test;

// The base set-up runs first because the session is used straight after it; from then on the
// filter knows kFamilyVendorId, which the product rows of the filter test depend on.
class DeviceSession : public SessionTest {
  protected:
    void SetUp() override {
        SessionTest::SetUp();
        session->deviceFilter().setVendorId(kFamilyVendorId);
    }
};

TEST_F(DeviceSession, FilterAcceptsTheFamilysProductsOnly) {
    struct Case {
        const char* name;
        StubDevice device;
        bool inBackground;
        bool accepted;
    };
    // A device gets in by either of two routes: the family's vendor id with product 7, 10 or 11,
    // or protocol strings, which count even under vendor 1, product 2. Being in the background
    // overrules both, so the last two rows repeat accepted devices and expect a refusal.
    Case cases[] = {
        {"product 7", StubDevice(kFamilyVendorId, 7), false, true},
        {"product 10", StubDevice(kFamilyVendorId, 10), false, true},
        {"product 11", StubDevice(kFamilyVendorId, 11), false, true},
        {"product 8", StubDevice(kFamilyVendorId, 8), false, false},
        {"product 9", StubDevice(kFamilyVendorId, 9), false, false},
        {"another vendor", StubDevice(kFamilyVendorId + 1, 7), false, false},
        {"protocol strings", StubDevice(1, 2, {"com.example.accessory"}), false, true},
        {"product 7 in the background", StubDevice(kFamilyVendorId, 7), true, false},
        {"protocol strings in the background", StubDevice(1, 2, {"com.example.accessory"}), true, false},
    };
    for (Case& c : cases) {
        app.inBackground = c.inBackground;
        EXPECT_EQ(session->shouldConnect(nullptr, &c.device), c.accepted) << c.name;
    }
    // The last two rows leave the flag true, so it is put back to the foreground value.
    app.inBackground = false;
}

// What each operation does to the flags is the state machine's (SessionStateMachineTest);
// here the session passes them on only once the device is ready.
TEST_F(DeviceSession, AcquisitionOperationsWaitForAReadyDevice) {
    struct Case {
        const char* name;
        std::function<void(AccessoryCommunicationDelegate&)> call;
        SessionState state;
    };
    // For a resume the first argument chooses the state: true goes through SendSettings, false
    // straight to StartStreaming. A restart has to stop first, so both kinds end in StopStreaming
    // here, even the row that asks for settings.
    const Case cases[] = {
        {"stop", [](auto& s) { s.stopAcquisition(); }, SessionState::StopStreaming},
        {"resume", [](auto& s) { s.resumeAcquisition(false, true, true); }, SessionState::StartStreaming},
        {"resume with settings", [](auto& s) { s.resumeAcquisition(true, true, true); },
         SessionState::SendSettings},
        {"restart", [](auto& s) { s.restartAcquisition(false, true, true); }, SessionState::StopStreaming},
        {"restart with a scan", [](auto& s) { s.restartAcquisitionWithScan(true, false, true); },
         SessionState::StopStreaming},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh session: only a discovery pass forgets that a device was ready.
        session = std::make_unique<AccessoryCommunicationDelegate>([] { return false; });
        identify(tavik25v2Info());
        // No row expects Streaming as its result, so finding it unchanged after the call proves
        // that the operation was held back.
        session->setState(SessionState::Streaming);
        c.call(*session);
        EXPECT_EQ(session->getState(), SessionState::Streaming);  // identified, not yet authenticated

        authenticate();
        // Set again so that the second call starts from the same state as the first and only
        // readiness differs.
        session->setState(SessionState::Streaming);
        c.call(*session);
        EXPECT_EQ(session->getState(), c.state);
    }
}

TEST_F(DeviceSession, LastAcquisitionRequestIsReadBackWhetherOrNotTheDeviceWasReady) {
    using Kind = AccessoryCommunicationDelegate::AcquisitionRequestKind;
    // Before any operation there is no request at all, rather than one with default values.
    EXPECT_FALSE(session->lastAcquisitionRequest().has_value());
    struct Case {
        const char* name;
        std::function<void(AccessoryCommunicationDelegate&)> call;
        Kind kind;
        bool applySettings, resetData, keepAccessPoints;
    };
    // The flags are given in the order applySettings, resetData, keepAccessPoints. The two restart
    // rows alternate them, so resetData exchanged with either neighbour would show. A stop takes
    // no flags and must read back as three times false.
    const Case cases[] = {
        {"restart", [](auto& s) { s.restartAcquisition(true, false, true); }, Kind::Restart, true, false,
         true},
        {"restart with scan", [](auto& s) { s.restartAcquisitionWithScan(false, true, false); },
         Kind::RestartWithScan, false, true, false},
        {"resume", [](auto& s) { s.resumeAcquisition(true, true, true); }, Kind::Resume, true, true, true},
        {"stop", [](auto& s) { s.stopAcquisition(); }, Kind::Stop, false, false, false},
    };
    // Sequence numbers start at 1 and rise by one per call, whatever its kind. They run on across
    // both rounds: the four calls without a ready device get 1 to 4, the four with one get 5 to 8.
    uint64_t previous = 0;
    // The unready round has to come first, since nothing in the loop takes readiness away again.
    for (bool ready : {false, true}) {
        if (ready) {
            identify(tavik25v2Info());
            authenticate();
        }
        for (const Case& c : cases) {
            c.call(*session);
            auto request = session->lastAcquisitionRequest();
            ASSERT_TRUE(request.has_value()) << c.name;
            EXPECT_EQ(request->kind, c.kind) << c.name;
            EXPECT_EQ(request->applySettings, c.applySettings) << c.name;
            EXPECT_EQ(request->resetData, c.resetData) << c.name;
            EXPECT_EQ(request->keepAccessPoints, c.keepAccessPoints) << c.name;
            EXPECT_EQ(request->sequence, previous + 1) << c.name;
            previous = request->sequence;
        }
    }
}

TEST_F(DeviceSession, DiscoveryAgainForgetsTheIdentification) {
    identify(tavik2Info());
    session->setState(SessionState::Streaming);
    // Entering SendDiscover is what drops the identification; the Streaming state set next does
    // not bring it back, so the acknowledgement that follows changes nothing.
    session->setState(SessionState::SendDiscover);
    EXPECT_EQ(session->getState(), SessionState::SendDiscover);
    // Unidentified, the session looks at nothing but device information.
    session->setState(SessionState::Streaming);
    feed(encodeAck());
    EXPECT_EQ(session->getState(), SessionState::Streaming);
    // Any other state is taken as it is, identification kept.
    identify(tavik2Info());
    session->setState(SessionState::Stopped);
    // The same acknowledgement now moves the state on, which shows that setting Stopped left the
    // identification in place.
    feed(encodeAck());
    EXPECT_EQ(session->getState(), SessionState::SettingsApplied);
}

TEST_F(DeviceSession, ConnectionCallbacksResetTheSession) {
    StubDevice device(kFamilyVendorId, 6);
    identify(tavik2Info());
    // These two bytes are not a whole packet, so they stay in the receive buffer until something
    // empties it.
    feed({0xAA, 0x60});  // a fragment of the demo's last packet
    // This and the next flag start at values that a connection must undo, so the checks below
    // cannot pass by default.
    app.batteryAlertShown = 1;
    app.ssidScanInProgress = true;

    session->didConnect(nullptr, &device);
    EXPECT_TRUE(session->isConnected());
    EXPECT_TRUE(app.accessoryConnected);
    EXPECT_TRUE(app.connectionPending);
    EXPECT_TRUE(app.clearRequested);
    EXPECT_FALSE(app.ssidScanInProgress);
    // An unknown voltage is held as NaN, which is unequal even to itself, so it needs isnan and
    // not a comparison.
    EXPECT_TRUE(std::isnan(app.batteryVoltage));
    EXPECT_EQ(app.batteryAlertShown, 0);
    EXPECT_EQ(session->getState(), SessionState::SendDiscover);

    // The device's first bytes start an empty buffer: the demo's fragment would
    // otherwise be taken for a device information of an unknown model.
    session->setState(SessionState::AwaitDeviceInfo);
    feed(tavik25Info(), &device);
    EXPECT_EQ(session->getState(), SessionState::DeviceIdentified);

    // The connection already made this NaN. A real reading is put in so that the NaN found
    // afterwards can only come from the disconnection.
    app.batteryVoltage = 3.5f;
    session->didDisconnect(nullptr, &device, 0);
    EXPECT_FALSE(session->isConnected());
    EXPECT_FALSE(app.accessoryConnected);
    EXPECT_FALSE(app.connectionPending);
    EXPECT_TRUE(std::isnan(app.batteryVoltage));
    EXPECT_EQ(session->getState(), SessionState::SendDiscover);
}

// The three rows share one session and go from the least to the most advanced device. Only the
// last, identified and authenticated, may leave a usage packet behind.
TEST_F(DeviceSession, DisconnectStopsUsageReportingAndQueuesAPacketOnlyForAReadyDevice) {
    struct Case {
        const char* name;
        bool identified, ready;
        std::size_t packets;
    };
    const Case cases[] = {
        {"never identified", false, false, 0},
        {"identified, not authenticated", true, false, 0},
        {"ready", true, true, 1},
    };
    UsageAnalytics* usage = UsageAnalytics::getInstance();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StubDevice device(kFamilyVendorId, 10);
        // Reporting is started for each row, so that finding it stopped afterwards is the work of
        // didDisconnect, even for a device that was never identified.
        usage->start(false);
        if (c.identified) {
            identify(tavik25v2Info(), &device);
            if (c.ready) {
                authenticate(&device);
            }
        } else {
            session->didConnect(nullptr, &device);
        }
        session->didDisconnect(nullptr, &device, 0);
        EXPECT_FALSE(usage->isRunning());
        std::deque<UsagePacket> stored;
        app.loadPendingUsagePackets(stored);
        EXPECT_EQ(stored.size(), c.packets);
        // Empties the stored queue so that the next row counts only its own packets.
        app.savePendingUsagePackets({});
    }
}

TEST_F(DeviceSession, FailedConnectionKeepsTheValueTimerAndBattery) {
    StubDevice device(kFamilyVendorId, 6);
    app.batteryVoltage = 3.5f;
    app.connectionPending = true;
    app.dataLogState = DataLogState::Logging;
    // Unlike didDisconnect, a failed attempt leaves the battery voltage alone: 3.5 stays 3.5
    // instead of becoming NaN. It still clears the pending connection, sets the data log to Idle
    // and returns to SendDiscover.
    session->didFailToConnect(nullptr, &device, -4);
    EXPECT_FALSE(session->isConnected());
    EXPECT_FALSE(app.accessoryConnected);
    EXPECT_FALSE(app.connectionPending);
    EXPECT_EQ(app.dataLogState, DataLogState::Idle);
    EXPECT_EQ(app.batteryVoltage, 3.5f);
    EXPECT_EQ(session->getState(), SessionState::SendDiscover);
}

// The countdown itself is the state machine's (SessionStateMachineTest).
TEST_F(DeviceSession, WaitingStateCountdown) {
    // A wait of 50 passes expires on the 50th.
    session->setTimeoutPasses(50);
    // Starts at 1 because the loop condition makes a call before the body first runs. With 50
    // passes, 49 calls return false and raise the count to 50, and the 50th call ends the loop.
    int passes = 1;
    while (!session->timeoutExpired(true)) {
        ++passes;
    }
    EXPECT_EQ(passes, 50);
    // Once expired, the wait still reads as expired when the argument is false.
    EXPECT_TRUE(session->timeoutExpired(false));
}

TEST_F(DeviceSession, ScannedAccessPointsAreMergedIntoTheList) {
    std::vector<std::unique_ptr<AccessPoint>> scan;
    scan.push_back(std::make_unique<AccessPoint>());
    scan.back()->bssid = {1, 2, 3, 4, 5, 6};
    // The list starts empty, so the single entry expected below must come from the scan.
    app.accessPoints.clear();
    session->mergeScannedAccessPoints(std::move(scan));
    // Has to stop the test on a wrong size, since the next line indexes the first entry. Its last
    // address byte, 6, identifies it as the scanned access point.
    ASSERT_EQ(app.accessPoints.size(), 1u);
    EXPECT_EQ(app.accessPoints[0]->bssid[5], 6);
}

TEST_F(DeviceSession, DirectCommandsNeedADevice) {
    identify(tavik25v2Info());  // the demo's Q7x: no transport, no device
    // Nothing to send through; the calls must simply do nothing.
    session->sendScanConfigurationMode1();
    session->sendStopSubcommand1();
    // The state is still the one identification left, so the commands did not disturb the session.
    EXPECT_EQ(session->getState(), SessionState::DeviceIdentified);
}

}  // namespace
