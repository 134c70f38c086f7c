// The session on its own threads: the session thread's passes, the USB I/O thread
// delivering a fake accessory's packets, and the main thread's operations at once.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "FakeAccessory.h"
#include "SessionTestSupport.h"
#include "accessory/AccessoryCommunication.h"
#include "accessory/DataLogLines.h"
#include "core/SpinLockGuard.h"

namespace {

using namespace session_test;
using namespace std::chrono_literals;

class SessionThreads : public ::testing::Test {
  protected:
    void SetUp() override {
        prepareSessionState(app, home);
        app.powerSettings.triggerAuto = 1;
        app.powerSettings.timeScaleIndex = 6;
        cocos2d::UserDefault::getInstance()->setStringForKey(AccessoryDeviceFilter::kVendorIdKey, "1a2b");
        bus.plug(accessory);
    }
    void TearDown() override {
        link.stop();
        link.clearWriteQueue(false);  // nothing may report to the session once it is gone
        session.reset();
        app.replayActive = false;
        app.liveHistory->close();
        DataLogFile::getInstance()->close();
        cocos2d::UserDefault::destroyInstance();
    }

    void connect() {
        session->bindTo(link);
        link.start();
        ASSERT_TRUE(eventually([&] { return session->isConnected(); }));
    }
    // The session state machine is not driven here: the test moves the session to
    // its waits itself and lets the accessory answer.
    void identifyDevice(const Packet& info) {
        session->setState(SessionState::AwaitDeviceInfo);
        accessory.queueRead(info);
        ASSERT_TRUE(eventually([&] { return session->getState() == SessionState::DeviceIdentified; }));
    }
    uint64_t passesDuring(std::chrono::milliseconds span) {
        const uint64_t before = session->passCount();
        std::this_thread::sleep_for(span);
        return session->passCount() - before;
    }
    // Watches the passes for at least a second and until `atLeast` of them have
    // gone by, however long a busy machine takes: the passes counted and the most a
    // pace of `periodMs` allows in the time that really went by (one more for the
    // first pass counted, which may have begun before the watch did). A slow
    // scheduler only spaces the passes further apart; passes too close together
    // still show.
    struct Pace {
        uint64_t passes;
        uint64_t most;
    };
    Pace watchPace(uint64_t atLeast, int periodMs) {
        const auto start = std::chrono::steady_clock::now();
        const uint64_t before = session->passCount();
        const auto second = start + 1000ms;
        const bool reached = eventually(
            [&] {
                return std::chrono::steady_clock::now() >= second && session->passCount() - before >= atLeast;
            },
            30s);
        const uint64_t passes = session->passCount() - before;
        const auto elapsed =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
                .count();
        EXPECT_TRUE(reached) << "only " << passes << " passes in " << elapsed << " ms";
        return {passes, static_cast<uint64_t>(elapsed / periodMs) + 2};
    }

    tavik_test::TempHome home;
    AppState& app = freshAppState();
    std::atomic<bool> sceneUp{false};
    FakeBus bus;
    FakeAccessory accessory{kFamilyVendorId, 7};  // a USB product id of the family, not a model code
    AccessoryCommunication link{bus};
    std::unique_ptr<AccessoryCommunicationDelegate> session =
        std::make_unique<AccessoryCommunicationDelegate>([this] { return sceneUp.load(); });
};

TEST_F(SessionThreads, PassesWaitForASceneAndKeepTheirPace) {
    EXPECT_TRUE(session->isThreadRunning());
    EXPECT_EQ(passesDuring(200ms), 0u);

    sceneUp = true;
    // 50 ms passes without a device: about 20 a second, never more than
    // the time allows.
    const Pace withoutDevice = watchPace(3, 50);
    EXPECT_LE(withoutDevice.passes, withoutDevice.most);

    connect();
    // 100 ms passes with a device.
    const Pace withDevice = watchPace(2, 100);
    EXPECT_LE(withDevice.passes, withDevice.most);

    session->stopThread();
    EXPECT_FALSE(session->isThreadRunning());
    const uint64_t stopped = session->passCount();
    std::this_thread::sleep_for(150ms);
    EXPECT_EQ(session->passCount(), stopped);
    session->startThread();
    EXPECT_TRUE(eventually([&] { return session->passCount() > stopped; }));
}

TEST_F(SessionThreads, ReplayKeepsTheSessionResetAndSendsNothing) {
    connect();
    identifyDevice(tavik2Info());
    session->setState(SessionState::Streaming);
    ASSERT_TRUE(createDataLogFile(*DataLogFile::getInstance(), home.path() + "/", localTimeOf(0)));
    app.dataLogState = DataLogState::Logging;
    app.batteryVoltage = 3.3f;
    app.connectionPending = true;

    app.replayActive = true;
    sceneUp = true;
    ASSERT_TRUE(eventually([&] { return app.dataLogState == DataLogState::Idle; }));
    EXPECT_EQ(session->getState(), SessionState::SendDiscover);
    EXPECT_TRUE(std::isnan(app.batteryVoltage));
    EXPECT_FALSE(app.connectionPending);
    session->setState(SessionState::Streaming);
    EXPECT_TRUE(eventually([&] { return session->getState() == SessionState::SendDiscover; }));
    EXPECT_TRUE(accessory.written().empty());
    session->stopThread();  // no pass touches the log any more
    EXPECT_FALSE(DataLogFile::getInstance()->isOpen());
}

TEST_F(SessionThreads, DirectCommandsOfTheQ7xGoThroughTheTransport) {
    FakeAccessory q7x{kFamilyVendorId, 10};
    bus.unplugAll();
    bus.plug(q7x);
    session->bindTo(link);
    link.start();
    ASSERT_TRUE(eventually([&] { return session->isConnected(); }));
    session->setState(SessionState::AwaitDeviceInfo);
    q7x.queueRead(tavik25v2Info());
    ASSERT_TRUE(eventually([&] { return session->getState() == SessionState::DeviceIdentified; }));

    session->sendScanConfigurationMode1();
    session->sendStopSubcommand2();
    ASSERT_TRUE(eventually([&] { return q7x.written().size() == 244u + 4u; }));
    const std::vector<uint8_t> written = q7x.written();
    EXPECT_EQ(written[0], 0xAA);
    EXPECT_EQ(std::vector<uint8_t>(written.end() - 4, written.end()),
              (std::vector<uint8_t>{0xAA, 0x04, 0x06, 0x02}));
    link.stop();
}

// Every thread that touches the session at once: the I/O thread with the
// accessory's packets, a demo feeder, a reader of AppState, the session thread's
// replay steps and the main thread's operations. The test ends, with no report
// from the thread sanitizer, when none of them waits for another for ever.
TEST_F(SessionThreads, AllThreadsAtOnce) {
    connect();
    identifyDevice(tavik2Info(true));
    sceneUp = true;  // the first pass makes the identified device ready

    std::atomic<bool> running{true};
    std::thread accessoryFeed([&] {
        uint8_t n = 0;
        while (running) {
            accessory.queueRead(
                concat({encodeTavik2Spectrum(ramp(256)), encodeTavik2PowerTrace(0, true, ramp(1000)),
                        encodeAck(), encodeStopReply()}));
            if (++n % 8 == 0) {
                accessory.queueRead(tavik2Info(true));
            }
            std::this_thread::sleep_for(2ms);
        }
    });
    std::thread demoFeed([&] {
        const std::vector<uint8_t> bytes = concat({tavik25Info(), encodeDualBandSpectrum(0, 0, ramp(256))});
        while (running) {
            session->didReceiveData(nullptr, nullptr, bytes.data(), static_cast<uint32_t>(bytes.size()));
            std::this_thread::sleep_for(3ms);
        }
    });
    std::thread reader([&] {
        while (running) {
            {
                SpinLockGuard measurement(app.measurementDataLock);
                SpinLockGuard power(app.powerDataLock);
                volatile std::size_t seen =
                    app.powerTrace.history.size() + app.hardwareInfo.timeScales.size();
                (void)seen;
            }
            std::this_thread::sleep_for(1ms);
        }
    });
    std::thread replayToggle([&] {
        while (running) {
            app.replayActive = !app.replayActive;
            std::this_thread::sleep_for(70ms);
        }
        app.replayActive = false;
    });

    const auto end = std::chrono::steady_clock::now() + 1500ms;
    int round = 0;
    while (std::chrono::steady_clock::now() < end) {
        switch (round++ % 8) {
            case 0:
                session->stopAcquisition();
                break;
            case 1:
                session->resumeAcquisition(true, true, false);
                break;
            case 2:
                session->restartAcquisition(false, false, false);
                break;
            case 3:
                session->restartAcquisitionWithScan(true, false, true);
                break;
            case 4:
                (void)session->getDeviceDescription();
                session->resetValueRequestTimer();
                break;
            case 5:
                app.dataLogState = DataLogState::StartRequested;
                break;
            case 6:
                app.dataLogState = DataLogState::StopRequested;
                (void)session->getState();
                break;
            default:
                session->setState(SessionState::AwaitDeviceInfo);
                break;
        }
        std::this_thread::sleep_for(1ms);
    }
    running = false;
    accessoryFeed.join();
    demoFeed.join();
    reader.join();
    replayToggle.join();
    link.stop();
    session->stopThread();

    EXPECT_FALSE(session->isConnected());
    EXPECT_FALSE(app.liveHistory->allEvents(false).empty());
}

}  // namespace
