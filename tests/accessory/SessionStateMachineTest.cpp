// The state machine on its own: the acquisition operations, the countdown, the
// connection changes, the moves on answering packets, and the first live step.
#include <gtest/gtest.h>

#include <vector>

#include "ProtocolTestSupport.h"
#include "accessory/SessionPassEffects.h"
#include "accessory/SessionStateMachine.h"

namespace {

// Ready as an accepted authentication leaves it.
void makeReady(SessionStateMachine& machine) {
    machine.setState(SessionState::AwaitAuthResult);
    machine.authReplied(true);
    // A failed ASSERT leaves just this helper, so the calling test would go on with a machine that
    // isn't ready. Readiness outlasts a change of state, so callers set the state they need
    // afterwards.
    ASSERT_TRUE(machine.deviceReady());
}

// Runs each operation on two machines that both have a restart pending. The one without an
// accepted authentication must refuse with false and keep its state and flags; the ready one must
// accept and end up as the row says.
TEST(SessionStateMachine, AcquisitionOperationsWaitForAReadyDevice) {
    using Call = bool (*)(SessionStateMachine&);
    struct Case {
        const char* name;
        Call call;
        SessionState state;
        bool restart, applyOnRestart, resetData, keepAccessPoints, scanPhase;
    };
    // The first argument asks for the settings to be applied, the second for a data reset and the
    // third for keeping the access points. In resume and restart the last two count only along
    // with the first: resume(false, true, true) leaves both flags off, resume(true, true, true)
    // sets both. A restart has to stop the stream first, so it notes the settings for later.
    const Case cases[] = {
        {"stop", [](SessionStateMachine& m) { return m.stop(); }, SessionState::StopStreaming, false, false,
         false, false, false},
        {"resume", [](SessionStateMachine& m) { return m.resume(false, true, true); },
         SessionState::StartStreaming, true, false, false, false, false},
        {"resume with settings", [](SessionStateMachine& m) { return m.resume(true, true, true); },
         SessionState::SendSettings, true, false, true, true, false},
        {"restart", [](SessionStateMachine& m) { return m.restart(false, true, true); },
         SessionState::StopStreaming, true, false, false, false, false},
        {"restart with settings", [](SessionStateMachine& m) { return m.restart(true, true, false); },
         SessionState::StopStreaming, true, true, true, false, false},
        {"restart with a scan", [](SessionStateMachine& m) { return m.restartWithScan(true, false, true); },
         SessionState::StopStreaming, true, true, false, true, true},
    };
    AppState& app = freshAppState();
    app.commonSettings.spectrumMode = 1;
    app.spectrumSettings.ssidScanOn = 1;
    app.spectrumSettings.displayMode = 1;  // no scans: the scan timer follows the clock
    app.hardwareInfo.scanAlongsideSpectrum = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A pending restart, as the end of a scan phase leaves it.
        auto pendingRestart = [&](SessionStateMachine& m) {
            m.setState(SessionState::Streaming);
            m.accessPointsArrived(app, false, true, 1234);
            ASSERT_TRUE(m.restartRequested());
            // The arrival can move the state off Streaming. It is put back so that a refused call
            // shows as Streaming and an accepted stop as StopStreaming.
            m.setState(SessionState::Streaming);
        };
        SessionStateMachine waiting;
        pendingRestart(waiting);
        EXPECT_FALSE(c.call(waiting));
        EXPECT_EQ(waiting.state(), SessionState::Streaming);
        EXPECT_TRUE(waiting.restartRequested());
        EXPECT_FALSE(waiting.resetDataRequested());
        EXPECT_FALSE(waiting.scanPhase());

        SessionStateMachine ready;
        ready.setState(SessionState::AwaitDeviceInfo);
        ready.deviceInfoAccepted();
        makeReady(ready);
        ready.setState(SessionState::Streaming);
        PassEffects effects;
        ready.livePass(app, nullptr, true, 1234, effects);  // starts the scan timer
        ASSERT_EQ(ready.scanTimerMs(), 1234);
        pendingRestart(ready);
        EXPECT_TRUE(c.call(ready));
        EXPECT_EQ(ready.state(), c.state);
        // The restart was pending before the call, so the false in the stop row shows that stop
        // clears it.
        EXPECT_EQ(ready.restartRequested(), c.restart);
        EXPECT_EQ(ready.applySettingsOnRestart(), c.applyOnRestart);
        EXPECT_EQ(ready.resetDataRequested(), c.resetData);
        EXPECT_EQ(ready.keepAccessPoints(), c.keepAccessPoints);
        EXPECT_EQ(ready.scanPhase(), c.scanPhase);
        EXPECT_EQ(ready.forcedScan(), c.scanPhase);
        // A scan sets its timer back to 0; the other operations leave the 1234 set by the live
        // pass.
        EXPECT_EQ(ready.scanTimerMs(), c.scanPhase ? 0 : 1234);
    }
}

// timeoutExpired(true) takes one pass off and then reports whether none is left: 2 becomes 1 and
// is not expired, 1 becomes 0 and is. A count of 0 stays at 0 instead of going negative. With
// false it just looks, so 3 stays 3.
TEST(SessionStateMachine, WaitingStateCountdown) {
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
    SessionStateMachine machine;
    for (const Case& c : cases) {
        machine.setTimeoutPasses(c.passes);
        EXPECT_EQ(machine.timeoutExpired(c.countDown), c.expired) << c.passes << " " << c.countDown;
        EXPECT_EQ(machine.timeoutPasses(), c.left) << c.passes << " " << c.countDown;
    }
}

TEST(SessionStateMachine, ConnectionChangesStartTheConversationOver) {
    AppState& app = freshAppState();
    app.spectrumSettings.ssidScanOn = 1;
    // A machine in the middle of a conversation: identified, ready, scanning, timers set.
    auto busy = [&] {
        SessionStateMachine m;
        m.setState(SessionState::AwaitDeviceInfo);
        m.deviceInfoAccepted();
        makeReady(m);
        // Needs the ready device from the step before: an unready one would refuse, and the
        // dropped return value would hide it.
        m.restartWithScan(false, false, false);
        m.accessPointsArrived(app, false, false, 500);
        m.scanConfigurationSent(600);
        m.setState(SessionState::AwaitValue);
        m.valueReplied();
        return m;
    };
    {
        SessionStateMachine m = busy();
        // Shows that there is something to clear; without it the zeros below could pass on a
        // machine that was never busy.
        ASSERT_TRUE(m.scanPhase());
        ASSERT_EQ(m.ssidPacketCount(), 1u);
        m.connected();
        EXPECT_EQ(m.state(), SessionState::SendDiscover);
        EXPECT_TRUE(m.connectPending());
        EXPECT_FALSE(m.deviceIdentified());
        EXPECT_FALSE(m.scanPhase());
        EXPECT_EQ(m.scanTimerMs(), 0);
        EXPECT_EQ(m.lastSsidPacketMs(), 0);
        EXPECT_EQ(m.ssidPacketCount(), 0u);
        EXPECT_EQ(m.lastValueRequestMs(), 0);
        EXPECT_EQ(m.lastScanCommandMs(), 0);
    }
    for (bool lost : {true, false}) {
        SCOPED_TRACE(lost ? "lost device" : "failed connection");
        SessionStateMachine m = busy();
        m.connectionDropped(lost);
        EXPECT_EQ(m.state(), SessionState::SendDiscover);
        EXPECT_FALSE(m.deviceIdentified());
        EXPECT_TRUE(m.deviceReady());  // until the next discovery step
        EXPECT_FALSE(m.scanPhase());
        EXPECT_EQ(m.ssidPacketCount(), 0u);
        // A device that never connected leaves the last scan command as it was.
        EXPECT_EQ(m.lastScanCommandMs(), lost ? 0 : 600);
    }
    {
        SessionStateMachine m = busy();
        // Starting a replay over clears the scan just as a lost device does, including the 600 of
        // the last scan command.
        m.replayReset();
        EXPECT_EQ(m.state(), SessionState::SendDiscover);
        EXPECT_FALSE(m.scanPhase());
        EXPECT_EQ(m.ssidPacketCount(), 0u);
        EXPECT_EQ(m.lastScanCommandMs(), 0);
    }
}

TEST(SessionStateMachine, AccessPointPacketsCountAndACompleteListEndsAnInterruptingScan) {
    struct Case {
        const char* name;
        uint8_t displayMode, scanOn;
        float interval;
        bool alongside;
        bool ends;
    };
    // A complete list ends the scan when the device doesn't scan beside its stream and either
    // displayMode is 1 or scans are on with an interval above 0. With scans on, intervals of 30
    // and 0 give opposite results, and the last row differs from the first in alongside alone.
    const Case cases[] = {
        {"waterfall only", 1, 0, 0.0f, false, true},
        {"refreshing scans", 0, 1, 30.0f, false, true},
        {"interval 0, real-time view", 0, 1, 0.0f, false, false},
        {"scans off, real-time view", 0, 0, 30.0f, false, false},
        {"a device that scans beside its stream", 1, 0, 0.0f, true, false},
    };
    AppState& app = freshAppState();
    app.commonSettings.spectrumMode = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        app.spectrumSettings.displayMode = c.displayMode;
        app.spectrumSettings.ssidScanOn = c.scanOn;
        app.spectrumSettings.ssidRefreshInterval = c.interval;
        app.hardwareInfo.scanAlongsideSpectrum = c.alongside;
        SessionStateMachine m;
        makeReady(m);
        m.restartWithScan(false, false, false);
        // restartWithScan leaves the state at StopStreaming, the very state a finished scan should
        // lead to, so it is moved to Streaming before the packet comes.
        m.setState(SessionState::Streaming);
        m.accessPointsArrived(app, false, true, 700);
        EXPECT_EQ(m.state(), c.ends ? SessionState::StopStreaming : SessionState::Streaming);
        EXPECT_EQ(m.scanPhase(), !c.ends);
        EXPECT_TRUE(m.restartRequested());  // the stream restarts after the scan, or goes back to it
        EXPECT_EQ(m.ssidPacketCount(), 1u);
        EXPECT_EQ(m.lastSsidPacketMs(), 700);
    }
    // A packet of a running scan starts the stream and counts afresh.
    SessionStateMachine m;
    // Puts a packet and the time 800 on record, so the checks below can tell a cleared count from
    // one that never rose. The packet at 900 starts the stream without being counted, and the time
    // stays at 800.
    m.accessPointsArrived(app, false, false, 800);
    m.setState(SessionState::AwaitStream);
    m.accessPointsArrived(app, true, false, 900);
    EXPECT_EQ(m.state(), SessionState::Streaming);
    EXPECT_EQ(m.ssidPacketCount(), 0u);
    EXPECT_EQ(m.lastSsidPacketMs(), 800);
}

// Each row forces a state, delivers one answer and checks the move. The bool of spectrumArrived
// tells that the device keeps its state, so even StartStreaming stays put; a state waiting for
// something else, such as AwaitSettingsAck, ignores the spectrum.
TEST(SessionStateMachine, AnsweringPacketsMoveOnlyTheStatesThatWaitForThem) {
    struct Case {
        const char* name;
        SessionState before;
        void (*answer)(SessionStateMachine&);
        SessionState after;
    };
    const Case cases[] = {
        {"spectrum while starting", SessionState::StartStreaming,
         [](SessionStateMachine& m) { m.spectrumArrived(false); }, SessionState::Streaming},
        {"spectrum while waiting", SessionState::AwaitStream,
         [](SessionStateMachine& m) { m.spectrumArrived(false); }, SessionState::Streaming},
        {"spectrum of a device that keeps its state", SessionState::StartStreaming,
         [](SessionStateMachine& m) { m.spectrumArrived(true); }, SessionState::StartStreaming},
        {"spectrum while settings are applied", SessionState::AwaitSettingsAck,
         [](SessionStateMachine& m) { m.spectrumArrived(false); }, SessionState::AwaitSettingsAck},
        {"refused authentication", SessionState::AwaitAuthResult,
         [](SessionStateMachine& m) { m.authReplied(false); }, SessionState::AuthFailed},
        {"a single acquisition before the device is ready", SessionState::Streaming,
         [](SessionStateMachine& m) { m.singleAcquisitionComplete(); }, SessionState::Streaming},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SessionStateMachine m;
        m.setState(c.before);
        c.answer(m);
        EXPECT_EQ(m.state(), c.after);
        EXPECT_FALSE(m.deviceReady());
    }
    // A ready device's single acquisition stops the stream for good.
    SessionStateMachine m;
    makeReady(m);
    // Sets the restart flag that singleAcquisitionComplete must clear; left set, it would ask for
    // the stream to start again after the stop.
    m.restart(false, false, false);
    m.setState(SessionState::Streaming);
    m.singleAcquisitionComplete();
    EXPECT_EQ(m.state(), SessionState::StopStreaming);
    EXPECT_FALSE(m.restartRequested());
}

TEST(SessionStateMachine, LivePassDiscoversUntilTheDeviceIsIdentified) {
    AppState& app = freshAppState();
    SessionStateMachine m;
    m.connected();
    PassEffects effects;
    // The first pass on a new connection has no identified device, so it sends the discover
    // command, clears connectPending and waits for the device info.
    m.livePass(app, nullptr, true, 1000, effects);
    ASSERT_EQ(effects.writes.size(), 1u);
    EXPECT_EQ(std::vector<uint8_t>(effects.writes[0].data, effects.writes[0].data + effects.writes[0].length),
              (std::vector<uint8_t>{0xAA, 0x03, 0x03}));
    EXPECT_EQ(m.state(), SessionState::AwaitDeviceInfo);
    EXPECT_FALSE(m.connectPending());
    // Nothing answers: the discover command goes out again after 50 passes.
    int passes = 0;
    // The limit of 100 makes a command that is never resent fail the check below instead of
    // looping for ever.
    do {
        // Fresh for each pass, so a write found in it belongs to this pass and not to the first
        // discover command.
        PassEffects later;
        m.livePass(app, nullptr, true, 1000 + 100 * ++passes, later);
        if (!later.writes.empty()) {
            break;
        }
    } while (passes < 100);
    EXPECT_EQ(passes, 51);  // 50 passes of waiting, then the discover step
}

}  // namespace
