// The session's own operations: the device filter, the acquisition operations, the
// connection callbacks and the waiting-state countdown.
#include <gtest/gtest.h>

#include <cmath>

#include "SessionTestSupport.h"
#include "core/AccessPoint.h"
#include "core/UsageAnalytics.h"

namespace {

using namespace session_test;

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
    app.inBackground = false;
}

TEST_F(DeviceSession, AcquisitionOperationsWaitForAReadyDevice) {
    struct Case {
        const char* name;
        std::function<void(AccessoryCommunicationDelegate&)> call;
        SessionState state;
        bool restart, applyOnRestart, resetData, keepAccessPoints, scanPhase;
    };
    const Case cases[] = {
        {"stop", [](auto& s) { s.stopAcquisition(); }, SessionState::StopStreaming, false, false, false,
         false, false},
        {"resume", [](auto& s) { s.resumeAcquisition(false, true, true); }, SessionState::StartStreaming,
         true, false, false, false, false},
        {"resume with settings", [](auto& s) { s.resumeAcquisition(true, true, true); },
         SessionState::SendSettings, true, false, true, true, false},
        {"restart", [](auto& s) { s.restartAcquisition(false, true, true); }, SessionState::StopStreaming,
         true, false, false, false, false},
        {"restart with settings", [](auto& s) { s.restartAcquisition(true, true, false); },
         SessionState::StopStreaming, true, true, true, false, false},
        {"restart with a scan", [](auto& s) { s.restartAcquisitionWithScan(true, false, true); },
         SessionState::StopStreaming, true, true, false, true, true},
    };
    identify(tavik2Info());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto preset = [&] {
            session->setState(SessionState::Streaming);
            record().restartRequested = true;  // as a pending restart leaves it
            record().applySettingsOnRestart = false;
            record().resetDataRequested = false;
            record().keepAccessPoints = false;
            record().scanPhase = false;
            record().forcedScan = false;
            record().scanTimerMs = 1234;
        };
        preset();
        record().deviceReady = false;
        c.call(*session);
        EXPECT_EQ(session->getState(), SessionState::Streaming);
        EXPECT_TRUE(record().restartRequested);
        EXPECT_FALSE(record().resetDataRequested);
        EXPECT_FALSE(record().scanPhase);

        preset();
        record().deviceReady = true;
        c.call(*session);
        EXPECT_EQ(session->getState(), c.state);
        EXPECT_EQ(record().restartRequested, c.restart);
        EXPECT_EQ(record().applySettingsOnRestart, c.applyOnRestart);
        EXPECT_EQ(record().resetDataRequested, c.resetData);
        EXPECT_EQ(record().keepAccessPoints, c.keepAccessPoints);
        EXPECT_EQ(record().scanPhase, c.scanPhase);
        EXPECT_EQ(record().forcedScan, c.scanPhase);
        EXPECT_EQ(record().scanTimerMs, c.scanPhase ? 0 : 1234);
    }
}

TEST_F(DeviceSession, LastAcquisitionRequestIsReadBackWhetherOrNotTheDeviceWasReady) {
    using Kind = AccessoryCommunicationDelegate::AcquisitionRequestKind;
    EXPECT_FALSE(session->lastAcquisitionRequest().has_value());
    struct Case {
        const char* name;
        std::function<void(AccessoryCommunicationDelegate&)> call;
        Kind kind;
        bool applySettings, resetData, keepAccessPoints;
    };
    const Case cases[] = {
        {"restart", [](auto& s) { s.restartAcquisition(true, false, true); }, Kind::Restart, true, false, true},
        {"restart with scan", [](auto& s) { s.restartAcquisitionWithScan(false, true, false); },
         Kind::RestartWithScan, false, true, false},
        {"resume", [](auto& s) { s.resumeAcquisition(true, true, true); }, Kind::Resume, true, true, true},
        {"stop", [](auto& s) { s.stopAcquisition(); }, Kind::Stop, false, false, false},
    };
    uint64_t previous = 0;
    for (bool ready : {false, true}) {
        session->record().deviceReady = ready;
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
    session->setState(SessionState::SendDiscover);
    EXPECT_EQ(session->getState(), SessionState::SendDiscover);
    EXPECT_FALSE(record().deviceIdentified);
    // Any other state is taken as it is, identification kept.
    identify(tavik2Info());
    session->setState(SessionState::Stopped);
    EXPECT_TRUE(record().deviceIdentified);
}

TEST_F(DeviceSession, ConnectionCallbacksResetTheSession) {
    StubDevice device(kFamilyVendorId, 6);
    identify(tavik2Info());
    feed({0xAA, 0x60});  // a fragment of the demo's last packet
    record().scanPhase = true;
    record().ssidPacketCount = 4;
    record().lastValueRequestMs = 99;
    app.batteryAlertShown = 1;
    app.ssidScanInProgress = true;

    session->didConnect(nullptr, &device);
    EXPECT_TRUE(session->isConnected());
    EXPECT_TRUE(app.accessoryConnected);
    EXPECT_TRUE(app.connectionPending);
    EXPECT_TRUE(app.clearRequested);
    EXPECT_FALSE(app.ssidScanInProgress);
    EXPECT_TRUE(std::isnan(app.batteryVoltage));
    EXPECT_EQ(app.batteryAlertShown, 0);
    EXPECT_EQ(session->getState(), SessionState::SendDiscover);
    EXPECT_TRUE(record().connectPending);
    EXPECT_FALSE(record().deviceIdentified);
    EXPECT_FALSE(record().scanPhase);
    EXPECT_EQ(record().ssidPacketCount, 0u);
    EXPECT_EQ(record().lastValueRequestMs, 0);
    EXPECT_TRUE(record().resetReceiveBuffer);

    // The device's first bytes start an empty buffer: the demo's fragment would
    // otherwise be taken for a device information of an unknown model.
    session->setState(SessionState::AwaitDeviceInfo);
    feed(tavik25Info(), &device);
    EXPECT_EQ(session->getState(), SessionState::DeviceIdentified);
    EXPECT_EQ(record().receiveLength, 0u);

    record().deviceReady = true;
    record().lastValueRequestMs = 99;
    app.batteryVoltage = 3.5f;
    session->didDisconnect(nullptr, &device, 0);
    EXPECT_FALSE(session->isConnected());
    EXPECT_FALSE(app.accessoryConnected);
    EXPECT_FALSE(app.connectionPending);
    EXPECT_TRUE(std::isnan(app.batteryVoltage));
    EXPECT_EQ(session->getState(), SessionState::SendDiscover);
    EXPECT_FALSE(record().deviceIdentified);
    EXPECT_TRUE(record().deviceReady);  // until the next discovery step
    EXPECT_EQ(record().lastValueRequestMs, 0);
}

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
        usage->start(false);
        if (c.identified) {
            identify(tavik2Info(), &device);
        } else {
            session->didConnect(nullptr, &device);
        }
        record().deviceReady = c.ready;
        session->didDisconnect(nullptr, &device, 0);
        EXPECT_FALSE(usage->isRunning());
        std::deque<UsagePacket> stored;
        app.loadPendingUsagePackets(stored);
        EXPECT_EQ(stored.size(), c.packets);
        app.savePendingUsagePackets({});
    }
}

TEST_F(DeviceSession, FailedConnectionKeepsTheValueTimerAndBattery) {
    StubDevice device(kFamilyVendorId, 6);
    record().lastValueRequestMs = 99;
    record().lastScanCommandMs = 77;
    app.batteryVoltage = 3.5f;
    app.connectionPending = true;
    app.dataLogState = DataLogState::Logging;
    session->didFailToConnect(nullptr, &device, -4);
    EXPECT_FALSE(session->isConnected());
    EXPECT_FALSE(app.accessoryConnected);
    EXPECT_FALSE(app.connectionPending);
    EXPECT_EQ(app.dataLogState, DataLogState::Idle);
    EXPECT_EQ(app.batteryVoltage, 3.5f);
    EXPECT_EQ(record().lastValueRequestMs, 99);
    EXPECT_EQ(record().lastScanCommandMs, 77);
    EXPECT_EQ(session->getState(), SessionState::SendDiscover);
}

TEST_F(DeviceSession, WaitingStateCountdown) {
    struct Case {
        int32_t passes;
        bool countDown;
        bool expired;
        int32_t left;
    };
    const Case cases[] = {
        {0, true, true, 0},    {1, true, true, 0},  {2, true, false, 1},
        {50, true, false, 49}, {0, false, true, 0}, {3, false, false, 3},
    };
    for (const Case& c : cases) {
        session->setTimeoutPasses(c.passes);
        EXPECT_EQ(session->timeoutExpired(c.countDown), c.expired) << c.passes << " " << c.countDown;
        EXPECT_EQ(record().timeoutPasses, c.left);
    }
    // A wait of 50 passes expires on the 50th.
    session->setTimeoutPasses(50);
    int passes = 1;
    while (!session->timeoutExpired(true)) {
        ++passes;
    }
    EXPECT_EQ(passes, 50);
}

TEST_F(DeviceSession, ScannedAccessPointsAreMergedIntoTheList) {
    std::vector<std::unique_ptr<AccessPoint>> scan;
    scan.push_back(std::make_unique<AccessPoint>());
    scan.back()->bssid = {1, 2, 3, 4, 5, 6};
    app.accessPoints.clear();
    session->mergeScannedAccessPoints(std::move(scan));
    ASSERT_EQ(app.accessPoints.size(), 1u);
    EXPECT_EQ(app.accessPoints[0]->bssid[5], 6);
}

TEST_F(DeviceSession, DirectCommandsNeedADevice) {
    identify(tavik25v2Info());  // the demo's Q7x: no transport, no device
    // Nothing to send through; the calls must simply do nothing.
    session->sendScanConfigurationMode1();
    session->sendStopSubcommand1();
    EXPECT_EQ(record().lastScanCommandMs, 0);
}

}  // namespace
