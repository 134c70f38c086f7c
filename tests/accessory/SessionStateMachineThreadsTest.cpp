// The live state machine on its threads: a simulated accessory of each model on a
// simulated bus, the USB transport's I/O thread and the session thread. The accessory
// records every command it was written, the transport reports every write's tag.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <mutex>
#include <thread>
#include <utility>

#include "FakeAccessory.h"
#include "SessionTestSupport.h"
#include "SimulatedBus.h"
#include "accessory/AccessoryCommunication.h"
#include "accessory/AccessoryDeviceFilter.h"
#include "core/SpinLockGuard.h"

namespace {

using namespace session_test;
using namespace std::chrono_literals;
using Bytes = std::vector<uint8_t>;

struct Written {
    Bytes command;
    int32_t tag;
};

class StateMachine : public ::testing::Test {
  protected:
    void SetUp() override {
        DataLogFile::getInstance()->close();
        app.runState = 0;
        app.replayActive = false;
        app.inBackground = false;
        app.hardwareInfo = HardwareInfo();
        app.demoSettings.model = 6;  // no demo in the way before the accessory connects
        app.spectrumSettings.ssidScanOn = 0;
        app.powerSettings.timeScaleIndex = 9;
        app.commonSettings.internalAttenIndex = 3;
        app.liveHistory->close();
        ASSERT_TRUE(app.liveHistory->openOrCreate(home.folder() / "history.db", app.hardwareInfoRow(),
                                                  app.appStateRow()));
        cocos2d::UserDefault::getInstance()->setStringForKey(AccessoryDeviceFilter::kVendorIdKey, "1a2b");
        storeTestSecrets();
    }
    void TearDown() override {
        link.stop();
        link.clearWriteQueue(false);
        session.reset();
        app.liveHistory->close();
        cocos2d::UserDefault::destroyInstance();
    }

    // An accessory that lives until the transport has stopped.
    SimulatedAccessory& make(SimulatedModel model, int32_t productId) {
        accessories.push_back(std::make_unique<SimulatedAccessory>(model, kFamilyVendorId, productId));
        return *accessories.back();
    }
    void connect(SimulatedAccessory& accessory) {
        simulated = &accessory;
        bus.attach(accessory);
        session->bindTo(link);
        // The session's own handlers, and a note of every write's tag on the way.
        link.setDataCallbacks(
            [this](AccessoryCommunication* l, AccessoryDevice* device, const uint8_t* bytes, int32_t count) {
                session->didReceiveData(l, device, bytes, static_cast<uint32_t>(count));
            },
            [this](AccessoryCommunication* l, AccessoryDevice* device, int32_t tag, int32_t status) {
                std::lock_guard<std::mutex> lock(tagsMutex);
                tags.emplace_back(tag, status);
                session->didWriteData(l, device, tag, status);
            });
        link.start();
        sceneUp = true;
    }
    bool reaches(SessionState state, std::chrono::milliseconds limit = 10s) {
        return eventually([&] { return session->getState() == state; }, limit);
    }
    // The commands that went out, each with the tag of its write (failed writes left out).
    std::vector<Written> written() {
        std::vector<std::pair<int32_t, int32_t>> reported;
        {
            std::lock_guard<std::mutex> lock(tagsMutex);
            reported = tags;
        }
        std::vector<Written> out;
        std::vector<Bytes> commands = simulated->commands();
        size_t next = 0;
        for (const auto& [tag, status] : reported) {
            if (status == 0 && next < commands.size()) {
                Written one{commands[next++], tag};
                if (tag < kMarkerTag) {
                    out.push_back(std::move(one));
                }
            }
        }
        return out;
    }
    // Returns once everything queued on the link so far has reached the device: the
    // link writes its queue in order, so a marker's report comes after theirs. The
    // marker is no command (it does not begin with 0xAA) and the device ignores it.
    void drainLink() {
        static const uint8_t marker[] = {0x00};
        const int32_t tag = nextMarkerTag++;
        ASSERT_TRUE(link.write(marker, 1, tag, false));
        ASSERT_TRUE(eventually([&] {
            std::lock_guard<std::mutex> lock(tagsMutex);
            return std::find_if(tags.begin(), tags.end(), [&](const std::pair<int32_t, int32_t>& t) {
                       return t.first == tag;
                   }) != tags.end();
        }));
    }
    // Waits until the session thread has made `passes` more passes.
    void waitForPasses(uint64_t passes) {
        const uint64_t target = session->passCount() + passes;
        ASSERT_TRUE(eventually([&] { return session->passCount() >= target; }));
    }

    // The first written command whose byte 2 is `id`, after `from` of them. A write's
    // report comes just after the device took it, so this waits for it a little.
    Written firstWith(uint8_t id, size_t from = 0) {
        Written found{{}, -1};
        eventually([&] {
            std::vector<Written> all = written();
            for (size_t i = from; i < all.size(); ++i) {
                if (all[i].command.size() > 2 && all[i].command[2] == id) {
                    found = all[i];
                    return true;
                }
            }
            return false;
        });
        return found;
    }

    tavik_test::TempHome home;
    AppState& app = freshAppState();
    std::atomic<bool> sceneUp{false};
    std::vector<std::unique_ptr<SimulatedAccessory>> accessories;
    SimulatedBus bus;
    AccessoryCommunication link{bus};
    std::unique_ptr<AccessoryCommunicationDelegate> session =
        std::make_unique<AccessoryCommunicationDelegate>([this] { return sceneUp.load(); });
    SimulatedAccessory* simulated = nullptr;
    static constexpr int32_t kMarkerTag = 1000;  // the session's own tags are small
    int32_t nextMarkerTag = kMarkerTag;
    std::mutex tagsMutex;
    std::vector<std::pair<int32_t, int32_t>> tags;
};

Bytes zeros(size_t n) {
    return Bytes(n, 0);
}

// The settings command each model gets in spectrum mode with time-scale index 9,
// internal attenuator step 3, no channel focus, as its first settings command.
Bytes expectedSettings(SimulatedModel model) {
    Bytes b;
    switch (model) {
        case SimulatedModel::Tavik:
            b = zeros(32);
            b[6] = 9;   // time-scale code
            b[11] = 3;  // attenuator step
            b[14] = 0xFF;
            b[22] = 1;  // sequence
            b[23] = 0;  // spectrum mode
            b[1] = 0x20;
            break;
        case SimulatedModel::TavikPro:
            b = zeros(20);
            b[1] = 0x14;
            b[4] = 1;
            b[5] = 17 - 9;
            break;
        case SimulatedModel::TavikJ4x:
            b = zeros(8);
            b[1] = 0x08;
            b[4] = 1;
            break;
        case SimulatedModel::TavikQ7x:
            b = zeros(12);
            b[1] = 0x0C;
            b[4] = 1;
            break;
        case SimulatedModel::TavikM6x:
        case SimulatedModel::TavikM3x:
            b = zeros(72);
            b[1] = 0x48;
            b[4] = 1;
            b[5] = model == SimulatedModel::TavikM6x ? 2 : 1;  // Europe; 433 MHz
            break;
    }
    b[0] = 0xAA;
    b[2] = 0x02;
    b[3] = 0x53;
    return b;
}

const Bytes kDiscover{0xAA, 0x03, 0x03};
const Bytes kSpectrum{0xAA, 0x03, 0x05};
const Bytes kPower{0xAA, 0x03, 0x01};

class EveryModel : public StateMachine, public ::testing::WithParamInterface<SimulatedModel> {};

TEST_P(EveryModel, StreamsStopsAndRestartsWithTheModelsCommands) {
    const SimulatedModel model = GetParam();
    const bool q7x = model == SimulatedModel::TavikQ7x;
    const bool polled = model == SimulatedModel::Tavik;
    const bool subGHz = model == SimulatedModel::TavikM6x || model == SimulatedModel::TavikM3x;
    app.spectrumSettings.subGHzRegion = model == SimulatedModel::TavikM3x ? 7 : 2;
    if (subGHz) {
        app.spectrumSettings.band = 2;
    }
    SimulatedAccessory& accessory = make(model, q7x ? 10 : subGHz ? 11 : 7);
    connect(accessory);

    // Streaming: a polled device stays in StartStreaming and is asked again every pass.
    if (polled) {
        ASSERT_TRUE(eventually([&] { return accessory.count(5) >= 4; }));
        EXPECT_EQ(session->getState(), SessionState::StartStreaming);
    } else {
        ASSERT_TRUE(reaches(SessionState::Streaming));
        EXPECT_TRUE(accessory.streamingSpectrum());
    }
    ASSERT_TRUE(eventually([&] {
        size_t n = 0;
        for (const EventRow& row : app.liveHistory->allEvents(false)) {
            n += row.event_type == EventType::Spectrum;
        }
        return n >= 2;
    }));

    std::vector<Written> start = written();
    ASSERT_GE(start.size(), 3u);
    EXPECT_EQ(start[0].command, kDiscover);
    EXPECT_EQ(start[0].tag, 1);
    size_t next = 1;
    if (q7x) {
        EXPECT_EQ(start[1].command, SimulatedAccessory::authResponseFor(testSecrets()));
        EXPECT_EQ(start[1].tag, 2);
        next = 2;
    }
    Written settings = firstWith(2);
    EXPECT_EQ(settings.command, expectedSettings(model));
    EXPECT_EQ(settings.tag, 2);
    Written spectrum = firstWith(5, next);
    EXPECT_EQ(spectrum.command, kSpectrum);
    EXPECT_EQ(spectrum.tag, 3);
    if (q7x) {
        // The battery value, asked for once the device is ready.
        Written value = firstWith(4);
        EXPECT_EQ(value.command, (Bytes{0xAA, 0x03, 0x04}));
        EXPECT_EQ(value.tag, 2);
        EXPECT_TRUE(eventually(
            [&] { return std::fabs(app.batteryVoltage - SimulatedAccessory::kBatteryVolts) < 0.001f; }));
    }
    EXPECT_FALSE(app.connectionPending);

    // A restart with new settings stops the stream, applies them and streams again.
    const int settingsBefore = accessory.count(2);
    const size_t writtenBefore = written().size();
    session->restartAcquisition(true, false, false);
    ASSERT_TRUE(eventually([&] { return accessory.count(2) > settingsBefore; }));
    if (polled) {
        ASSERT_TRUE(eventually([&] { return session->getState() == SessionState::StartStreaming; }));
        EXPECT_EQ(accessory.count(6), 0);  // a polled stream is never sent a stop
    } else {
        ASSERT_TRUE(reaches(SessionState::Streaming));
        Written stop = firstWith(6, writtenBefore);
        EXPECT_EQ(stop.command, q7x ? (Bytes{0xAA, 0x04, 0x06, 0x03}) : (Bytes{0xAA, 0x03, 0x06}));
        EXPECT_EQ(stop.tag, 1);
    }
    Written again = firstWith(2, writtenBefore);
    ASSERT_GE(again.command.size(), 5u);
    EXPECT_EQ(again.command[polled ? 22 : 4], 2);  // the next sequence number

    // Stop: the session ends idle and the device stops sending.
    session->stopAcquisition();
    ASSERT_TRUE(reaches(SessionState::Stopped));
    if (polled) {
        // A command queued by the pass before the stop may still reach the device;
        // the passes after it ask for nothing more.
        waitForPasses(1);
        drainLink();
        const int asked = accessory.count(5);
        waitForPasses(5);
        drainLink();
        EXPECT_EQ(accessory.count(5), asked);
    } else {
        EXPECT_TRUE(eventually([&] { return !accessory.streaming(); }));
    }
}

INSTANTIATE_TEST_SUITE_P(Models, EveryModel,
                         ::testing::Values(SimulatedModel::Tavik, SimulatedModel::TavikPro,
                                           SimulatedModel::TavikJ4x, SimulatedModel::TavikQ7x,
                                           SimulatedModel::TavikM6x, SimulatedModel::TavikM3x));

TEST_F(StateMachine, ARefusedAuthenticationGoesBackToDiscovery) {
    SimulatedAccessory& accessory = make(SimulatedModel::TavikQ7x, 10);
    AuthenticationSecrets other = testSecrets();
    other.key[0] ^= 0x0101;
    accessory.setSecrets(other);
    connect(accessory);
    ASSERT_TRUE(eventually([&] { return accessory.count(3) >= 3; }));
    EXPECT_EQ(accessory.count(2), 0);  // never configured
    EXPECT_FALSE(accessory.streaming());
    EXPECT_TRUE(app.connectionPending);
    // Each round answered the challenge and was refused.
    std::vector<Written> all = written();
    ASSERT_GE(all.size(), 2u);
    EXPECT_EQ(all[1].command.size(), 20u);
    EXPECT_EQ(all[1].tag, 2);
}

TEST_F(StateMachine, ThePolledModelGetsItsCommandEveryPass) {
    app.commonSettings.spectrumMode = 0;  // the power meter
    SimulatedAccessory& accessory = make(SimulatedModel::Tavik, 7);
    connect(accessory);
    ASSERT_TRUE(eventually([&] { return accessory.count(1) >= 2; }));
    // One a pass: counted against the passes, with the link drained at both ends so
    // that a slow I/O thread does not hide commands still queued. The pass running
    // when the count begins may have queued its command already.
    drainLink();
    const int before = accessory.count(1);
    const uint64_t firstPass = session->passCount();
    waitForPasses(10);
    const uint64_t passes = session->passCount() - firstPass;
    drainLink();
    EXPECT_GE(static_cast<uint64_t>(accessory.count(1) - before) + 1, passes);
    // Never more than one a pass: every command written so far came from a pass of its own.
    // Counted against the passes, not the clock: on a busy machine the link thread delivers
    // what it has queued in bursts, closer together than the passes that wrote it.
    const int total = accessory.count(1);
    EXPECT_LE(static_cast<uint64_t>(total), session->passCount());
    EXPECT_EQ(session->getState(), SessionState::StartStreaming);

    // One spectrum command first, then the power command on every pass.
    std::vector<Written> all = written();
    size_t afterSettings = 0;
    while (afterSettings < all.size() && all[afterSettings].command[2] != 2) {
        ++afterSettings;
    }
    ASSERT_LT(afterSettings + 3, all.size());
    EXPECT_EQ(all[afterSettings].command[23], 1);  // power-meter mode
    EXPECT_EQ(all[afterSettings + 1].command, kSpectrum);
    EXPECT_EQ(all[afterSettings + 2].command, kPower);
    EXPECT_EQ(all[afterSettings + 3].command, kPower);
    EXPECT_EQ(all[afterSettings + 3].tag, 3);
    EXPECT_EQ(accessory.count(5), 1);
    EXPECT_TRUE(eventually([&] {
        SpinLockGuard power(app.powerDataLock);
        return !app.powerTrace.isEmpty();
    }));
}

TEST_F(StateMachine, ScansInterruptTheStreamOfADeviceThatCannotScanAlongside) {
    app.spectrumSettings.ssidScanOn = 1;
    app.spectrumSettings.ssidRefreshInterval = 30.0f;
    SimulatedAccessory& accessory = make(SimulatedModel::TavikJ4x, 7);
    connect(accessory);
    // The first settings begin a scan phase: the scan command, and a second one a
    // second later; the scan's last packet ends the phase and the stream resumes.
    ASSERT_TRUE(eventually([&] { return accessory.count(7) >= 2; }));
    ASSERT_TRUE(eventually([&] { return accessory.streamingSpectrum(); }));
    ASSERT_TRUE(reaches(SessionState::Streaming));
    Written scan = firstWith(7);
    EXPECT_EQ(scan.command, (Bytes{0xAA, 0x03, 0x07}));
    EXPECT_EQ(scan.tag, 3);
    std::vector<Written> all = written();
    size_t first = 0;
    while (first < all.size() && all[first].command != scan.command) {
        ++first;
    }
    ASSERT_LT(first + 1, all.size());
    EXPECT_EQ(all[first + 1].command, scan.command);  // the repeat, before anything else
    EXPECT_EQ(all[first + 1].tag, 5);
    EXPECT_GE(accessory.count(6), 1);  // stopped after the scan
    bool heard = false;
    for (const EventRow& row : app.liveHistory->allEvents(false)) {
        heard |= row.event_type == EventType::AccessPoints;
    }
    EXPECT_TRUE(heard);
}

TEST_F(StateMachine, TheQ7xAsksForItsBatteryAndScansTheCurrentBand) {
    app.spectrumSettings.ssidScanOn = 1;
    app.spectrumSettings.ssidRefreshInterval = 30.0f;
    app.spectrumSettings.band = 0;
    SimulatedAccessory& accessory = make(SimulatedModel::TavikQ7x, 10);
    connect(accessory);
    ASSERT_TRUE(eventually([&] { return accessory.count(7) >= 1; }));
    Written scan = firstWith(7);
    ASSERT_EQ(scan.command.size(), 244u);
    EXPECT_EQ(scan.tag, 3);
    EXPECT_EQ(scan.command[3], 2);  // the scan the session starts
    EXPECT_EQ((Bytes(scan.command.begin() + 4, scan.command.begin() + 10)),
              (Bytes{0, 0, 0, 0, 0xFF, 0xFF}));  // 2.4 GHz only
    ASSERT_TRUE(reaches(SessionState::Streaming));
    EXPECT_TRUE(eventually([&] { return accessory.streamingSpectrum(); }));
    EXPECT_GE(accessory.count(4), 1);
}

TEST_F(StateMachine, UnpluggingReturnsToTheDemoAndRepluggingStreamsAgain) {
    SimulatedAccessory& accessory = make(SimulatedModel::TavikPro, 7);
    connect(accessory);
    ASSERT_TRUE(reaches(SessionState::Streaming));
    accessory.unplug();
    ASSERT_TRUE(eventually([&] { return !app.accessoryConnected; }));
    EXPECT_FALSE(session->isConnected());
    accessory.plugIn();
    ASSERT_TRUE(eventually([&] { return session->isConnected(); }));
    ASSERT_TRUE(reaches(SessionState::Streaming));
    EXPECT_EQ(accessory.count(3), 2);
}

// Pulled out in the middle of a packet: the half that arrived goes with the connection, so the
// accessory plugged in again is identified by its first answer and streams sweeps again.
TEST_F(StateMachine, UnpluggedInTheMiddleOfAPacketStreamsAgainWhenPluggedIn) {
    SimulatedAccessory& accessory = make(SimulatedModel::TavikJ4x, 10);
    connect(accessory);
    ASSERT_TRUE(reaches(SessionState::Streaming));
    accessory.unplugMidPacket();
    ASSERT_TRUE(eventually([&] { return !app.accessoryConnected; }));
    EXPECT_FALSE(accessory.plugged());
    accessory.plugIn();
    ASSERT_TRUE(eventually([&] { return session->isConnected(); }));
    ASSERT_TRUE(reaches(SessionState::Streaming));
    EXPECT_EQ(accessory.count(3), 2) << "the first discover after the replug was answered";
    const int64_t streamed = app.liveHistory->newestSweepMs();
    EXPECT_TRUE(eventually([&] { return app.liveHistory->newestSweepMs() > streamed; }));
}

TEST_F(StateMachine, AFailedWriteIsAskedAgainAfterTheWait) {
    SimulatedAccessory& accessory = make(SimulatedModel::TavikM6x, 11);
    accessory.failNextWrite();  // the first discover never reaches the device
    connect(accessory);
    std::this_thread::sleep_for(1s);
    EXPECT_EQ(session->getState(), SessionState::AwaitDeviceInfo);
    EXPECT_EQ(accessory.count(3), 0);
    // 50 passes later the discover goes out again.
    ASSERT_TRUE(reaches(SessionState::Streaming, 15s));
    EXPECT_EQ(accessory.count(3), 1);
    std::lock_guard<std::mutex> lock(tagsMutex);
    ASSERT_FALSE(tags.empty());
    EXPECT_EQ(tags[0], (std::pair<int32_t, int32_t>{1, -1}));
}

}  // namespace
