// Demo playback on the session thread: with no accessory the session plays the demo
// recordings into the live history at the recorded device's pacing. Time is stepped: the
// clock behind AppState::currentTimeMs advances a fixed step with every pass, so the
// pacing is exact whatever the machine's load.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <thread>

#include "FakeAccessory.h"
#include "SessionTestSupport.h"
#include "accessory/DemoRecordings.h"
#include "core/SpinLockGuard.h"

namespace {

using namespace session_test;

// Runs a real session on its own thread and checks which events demo playback stores in the live
// history. A test picks the model and signal in app.demoSettings, lets the thread make a number of
// passes, stops it and reads the rows back from a database in a temporary home. The session's pass
// counter also drives the clock, so the gaps between timestamps follow from passes and step size.
// Tests with several cases call TearDown and SetUp themselves and must then create a new session
// and hand it to the clock.
constexpr uint8_t kTavikDemo = demoHardwareByte(DemoHardware::Tavik);
constexpr uint8_t kProDemo = demoHardwareByte(DemoHardware::TavikPro);
constexpr uint8_t kJ4xDemo = demoHardwareByte(DemoHardware::TavikJ4x);
constexpr uint8_t k900MHzDemo = demoHardwareByte(DemoHardware::Tavik900MHz);
constexpr uint8_t kQ7xDemo = demoHardwareByte(DemoHardware::TavikJ4xV2);

constexpr int64_t kEpochMs = 1700000000000;
// Atomic, like the step below, because the session thread reads the clock while the test thread
// may change both.
std::atomic<const AccessoryCommunicationDelegate*> steppedSession{nullptr};
std::atomic<int64_t> stepMs{50};

// During pass k the clock reads k steps after the epoch.
int64_t steppedClock() {
    const AccessoryCommunicationDelegate* session = steppedSession.load();
    // With no session set the clock stands still at the epoch. With 50 ms steps, pass 20 reads one
    // second after it.
    return kEpochMs + (session != nullptr ? static_cast<int64_t>(session->passCount()) * stepMs.load() : 0);
}

class DemoPlayback : public ::testing::Test {
  protected:
    void SetUp() override {
        DataLogFile::getInstance()->close();
        app.runState = 0;
        app.replayActive = false;
        app.inBackground = false;
        app.hardwareInfo = HardwareInfo();  // no thread runs yet
        app.liveHistory->close();
        // A fresh database for every run, also within a test of several cases.
        ASSERT_TRUE(
            app.liveHistory->openOrCreate(home.folder() / ("history" + std::to_string(++runs) + ".db"),
                                          app.hardwareInfoRow(), app.appStateRow()));
        resourceRoot = cocos2d::FileUtils::getInstance()->getDefaultResourceRootPath();
        stepMs = 50;
        // Null when SetUp is called again within a test, because TearDown has dropped the session.
        // Such a test must store its new session here before running passes.
        steppedSession = session.get();
        AppState::setTimeSource(&steppedClock);
    }
    void TearDown() override {
        // The thread has to end first, since it uses the clock, the history and the session that
        // are taken down next.
        session->stopThread();
        AppState::setTimeSource(nullptr);
        steppedSession = nullptr;
        session.reset();
        app.liveHistory->close();
        cocos2d::FileUtils::getInstance()->setDefaultResourceRootPath(resourceRoot);
        cocos2d::UserDefault::destroyInstance();
    }

    // Lets the session thread run until it has made `passes` passes in all.
    void runPasses(uint64_t passes) {
        sceneUp = true;
        // The 60 seconds are real time and only limit a hang. They have no bearing on the stepped
        // timestamps.
        ASSERT_TRUE(eventually([&] { return session->passCount() >= passes; }, std::chrono::seconds(60)));
        sceneUp = false;
        session->stopThread();
    }

    std::vector<EventRow> events(EventType type) {
        std::vector<EventRow> matching;
        for (EventRow& row : app.liveHistory->allEvents(true)) {
            if (row.event_type == type) {
                matching.push_back(std::move(row));
            }
        }
        return matching;
    }
    // Gives one gap fewer than there are rows, and none for zero or one row. A loop over an empty
    // result checks nothing, so the tests assert a minimum number of rows first.
    static std::vector<int64_t> gaps(const std::vector<EventRow>& rows) {
        std::vector<int64_t> result;
        for (size_t i = 1; i < rows.size(); ++i) {
            result.push_back(rows[i].timestamp - rows[i - 1].timestamp);
        }
        return result;
    }

    // Recordings of our own, in a resource folder of the test's.
    void useOwnRecordings() {
        cocos2d::FileUtils::getInstance()->setDefaultResourceRootPath(recordings.path() + "/");
    }
    void writeRecording(uint8_t model, DemoRecording recording, const std::vector<uint8_t>& bytes,
                        uint8_t signal = 1, int32_t region = 0) {
        // Uses the same path function as the playback code, so the file lands where the player
        // looks for that model, signal and region.
        std::string path = recordings / demoRecordingPath(model, recording, signal, region);
        std::string folder = path.substr(0, path.rfind('/'));
        ASSERT_TRUE(cocos2d::FileUtils::getInstance()->createDirectory(folder));
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    // Writes the least a Pro demo needs to reach its sweeps: device information, the settings
    // acknowledgement and the given spectrum bytes, which may be incomplete on purpose.
    void writeProRecordings(const std::vector<uint8_t>& spectrum) {
        writeRecording(kProDemo, DemoRecording::DeviceInfo, tavik2Info());
        writeRecording(kProDemo, DemoRecording::Settings, encodeAck());
        writeRecording(kProDemo, DemoRecording::Spectrum2p4GHz, spectrum);
        app.demoSettings.model = kProDemo;
    }

    tavik_test::TempHome home;
    int runs = 0;
    tavik_test::TempFolder recordings;
    std::string resourceRoot;
    AppState& app = freshAppState();
    // Declared before the session because the session's callback reads it. Members are destroyed
    // in reverse order, so the flag outlives the session.
    std::atomic<bool> sceneUp{false};
    std::unique_ptr<AccessoryCommunicationDelegate> session =
        std::make_unique<AccessoryCommunicationDelegate>([this] { return sceneUp.load(); });
};

TEST_F(DemoPlayback, DefaultModelPlaysIntoTheLiveHistoryAtItsPacing) {
    // The defaults: the Q7x model with the Wi-Fi signal and its access points.
    ASSERT_EQ(app.demoSettings.model, kQ7xDemo);
    ASSERT_EQ(app.demoSettings.signal, 1);
    runPasses(100);  // 5 s of stepped time

    EXPECT_EQ(app.hardwareInfo.product, productCodeOf(ModelCode::TavikQ7x));
    EXPECT_EQ(session->getState(), SessionState::Streaming);
    std::vector<EventRow> sweeps = events(EventType::Spectrum);
    // Five seconds hold about 20 sweeps at 250 ms. The lower bound leaves room for the passes
    // spent on device information and settings.
    ASSERT_GE(sweeps.size(), 15u);
    for (int64_t gap : gaps(sweeps)) {
        EXPECT_EQ(gap, 250);  // the model's 2.4 GHz sweep period
    }
    std::vector<EventRow> scans = events(EventType::AccessPoints);
    // Scans fall 0 and 4 s after the first sweep, and a third would need 8 s, more than the 5 s
    // played.
    ASSERT_EQ(scans.size(), 2u);
    EXPECT_EQ(scans[0].timestamp, sweeps[0].timestamp);  // no delay before the first scan
    EXPECT_EQ(scans[1].timestamp - scans[0].timestamp, 4000);
    EXPECT_GE(app.ssidScanCount, 2u);
    // The first settings began a recording and a fresh play-back clock.
    EXPECT_EQ(app.viewSpanMs, 300000);
    EXPECT_LE(app.historyStartMs, sweeps[0].timestamp);
}

TEST_F(DemoPlayback, EachModelKeepsItsOwnPacing) {
    struct Case {
        uint8_t model;
        uint8_t signal;
        int32_t band;
        // Milliseconds per pass. The 5 GHz row takes 250 because 40 passes of 50 ms make only 2 s,
        // too short for four sweeps 1250 ms apart, while 40 of 250 ms make 10 s. Every expected
        // gap is a multiple of its step, so it can be met exactly.
        int64_t step;
        uint64_t passes;
        int64_t sweepGapMs;
    };
    const Case cases[] = {
        {kTavikDemo, 1, 0, 50, 40, 200},   // two 52-byte segments a sweep, one every 100 ms
        {kProDemo, 3, 0, 50, 40, 200},     // one 260-byte sweep every 200 ms
        {kJ4xDemo, 1, 1, 250, 40, 1250},   // 5 GHz
        {k900MHzDemo, 6, 2, 50, 40, 250},  // sub-GHz, Europe chosen by the signal
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.model));
        TearDown();
        SetUp();
        session = std::make_unique<AccessoryCommunicationDelegate>([this] { return sceneUp.load(); });
        steppedSession = session.get();
        // Must come after SetUp, which puts the step back to 50.
        stepMs = c.step;
        app.demoSettings.model = c.model;
        app.demoSettings.signal = c.signal;
        app.spectrumSettings.band = c.band;
        runPasses(c.passes);
        std::vector<EventRow> sweeps = events(EventType::Spectrum);
        ASSERT_GE(sweeps.size(), 4u);
        for (int64_t gap : gaps(sweeps)) {
            EXPECT_EQ(gap, c.sweepGapMs);
        }
        EXPECT_EQ(app.spectrumSettings.band, c.band);
    }
    // Holds for the last row only, whose signal selects the region, so it is checked once after
    // the loop.
    EXPECT_EQ(app.spectrumSettings.subGHzRegion, 2);
}

TEST_F(DemoPlayback, AccessPointsPlayOnlyWithTheWifiSignalAfterTheDevicesDelay) {
    // The Pro waits 110 s before its first scan, then scans every 20 s.
    stepMs = 5000;
    app.demoSettings.model = kProDemo;
    app.demoSettings.signal = 1;
    app.demoSettings.option = 1;
    // 60 passes of 5 s cover 300 s, enough for the 110 s delay and several scans 20 s apart.
    runPasses(60);
    std::vector<EventRow> scans = events(EventType::AccessPoints);
    std::vector<EventRow> sweeps = events(EventType::Spectrum);
    ASSERT_GE(scans.size(), 3u);
    ASSERT_FALSE(sweeps.empty());
    EXPECT_GE(scans[0].timestamp - sweeps[0].timestamp, 110000);
    for (int64_t gap : gaps(scans)) {
        EXPECT_EQ(gap, 20000);
    }

    struct Case {
        uint8_t signal;
        uint8_t option;
    };
    // Each case switches off one of the two conditions, the Wi-Fi signal or the option, and leaves
    // the other on.
    for (const Case& c : {Case{0, 1}, Case{1, 0}}) {
        TearDown();
        SetUp();
        session = std::make_unique<AccessoryCommunicationDelegate>([this] { return sceneUp.load(); });
        steppedSession = session.get();
        stepMs = 5000;
        app.demoSettings.model = kProDemo;
        app.demoSettings.signal = c.signal;
        app.demoSettings.option = c.option;
        // 200 s of stepped time, well past the 110 s delay, so missing scans cannot be put down to
        // stopping too early.
        runPasses(40);
        // Sweeps prove that the demo was playing, which gives the empty list of scans its meaning.
        EXPECT_FALSE(events(EventType::Spectrum).empty());
        EXPECT_TRUE(events(EventType::AccessPoints).empty()) << "signal " << int(c.signal);
    }
}

TEST_F(DemoPlayback, RecordingsWrapAtTheirLastWholePacket) {
    useOwnRecordings();
    // Three sweeps and a stray half packet that must never be played.
    std::vector<uint8_t> spectrum =
        concat({encodeTavik2Spectrum(repeated(256, 100)), encodeTavik2Spectrum(repeated(256, 140)),
                encodeTavik2Spectrum(repeated(256, 180))});
    // Half of a 260-byte sweep. After the third sweep the offset is 780 of 910 bytes, and the 130
    // left are too few for a packet, so playback returns to the start.
    spectrum.insert(spectrum.end(), 130, 0xAA);
    writeProRecordings(spectrum);
    runPasses(40);
    std::vector<EventRow> sweeps = events(EventType::Spectrum);
    ASSERT_GE(sweeps.size(), 5u);
    EXPECT_NE(sweeps[0].data, sweeps[1].data);
    EXPECT_NE(sweeps[1].data, sweeps[2].data);
    // The fourth sweep equals the first, so the stray bytes were neither played nor joined to the
    // packet after the wrap.
    EXPECT_EQ(sweeps[3].data, sweeps[0].data);
    EXPECT_EQ(sweeps[4].data, sweeps[1].data);
}

TEST_F(DemoPlayback, RecordingsShorterThanOnePacketAreSkipped) {
    useOwnRecordings();
    Packet sweep = encodeTavik2Spectrum(repeated(256, 120));
    // 200 of the sweep's 260 bytes, so the recording exists but holds no whole packet.
    writeProRecordings(Packet(sweep.begin(), sweep.begin() + 200));
    runPasses(30);
    // Shows that the device information was played, so the missing sweeps come from the short
    // recording and not from a demo that never began.
    EXPECT_EQ(app.hardwareInfo.product, productCodeOf(ModelCode::TavikPro));
    EXPECT_TRUE(events(EventType::Spectrum).empty());
    EXPECT_NE(session->getState(), SessionState::AwaitDeviceInfo);  // the demo went on streaming nothing

    // A device-information recording cut short never identifies the demo device.
    TearDown();
    SetUp();
    // Needed again because TearDown restored the original resource root. The folder still holds
    // the first half's files, and only the device information is replaced below.
    useOwnRecordings();
    session = std::make_unique<AccessoryCommunicationDelegate>([this] { return sceneUp.load(); });
    steppedSession = session.get();
    Packet info = tavik2Info();
    writeRecording(kProDemo, DemoRecording::DeviceInfo, Packet(info.begin(), info.begin() + 40));
    app.demoSettings.model = kProDemo;
    runPasses(20);
    EXPECT_EQ(session->getState(), SessionState::AwaitDeviceInfo);
    EXPECT_EQ(app.hardwareInfo.product, 0);
}

TEST_F(DemoPlayback, AModelWithoutRecordingsPlaysNothing) {
    app.demoSettings.model = kDemoHardwareCount;  // one past the last
    // Set by hand so that any attempt to start or restart the demo would show as a change of
    // state.
    session->setState(SessionState::Streaming);
    // Counts events of every type, and compares with a count taken earlier instead of zero, in
    // case the new history already holds rows.
    const size_t before = app.liveHistory->allEvents(false).size();
    runPasses(20);
    EXPECT_EQ(session->getState(), SessionState::Streaming);
    EXPECT_EQ(app.hardwareInfo.product, 0);
    EXPECT_EQ(app.liveHistory->allEvents(false).size(), before);
}

TEST_F(DemoPlayback, PausingStopsTheStreamAndResumingRestartsIt) {
    // The thread stays running throughout this test, so each step waits for a condition instead of
    // counting passes with runPasses. TearDown stops it at the end.
    sceneUp = true;
    ASSERT_TRUE(eventually([&] { return session->getState() == SessionState::Streaming; }));
    app.runState = 1;
    ASSERT_TRUE(eventually([&] { return session->getState() == SessionState::Stopped; }));
    const size_t sweepsWhilePaused = events(EventType::Spectrum).size();
    const uint64_t passes = session->passCount();
    // Ten further passes prove that the thread is still alive, so the unchanged sweep count means
    // a paused stream and not a stalled thread.
    ASSERT_TRUE(eventually([&] { return session->passCount() >= passes + 10; }));
    EXPECT_EQ(events(EventType::Spectrum).size(), sweepsWhilePaused);

    app.runState = 0;
    session->resumeAcquisition(false, false, false);
    ASSERT_TRUE(eventually([&] { return session->getState() == SessionState::Streaming; }));
    // Reaching Streaming does not mean a sweep is stored yet, so the new data gets a wait of its
    // own.
    ASSERT_TRUE(eventually([&] { return events(EventType::Spectrum).size() > sweepsWhilePaused; }));
}

}  // namespace
