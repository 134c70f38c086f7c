// Power traces and spectrum segments through the data-received handler: run-state
// gate, segment gathering, the rolling strip, triggers, single acquisitions and
// the live history.
#include <gtest/gtest.h>

#include <cmath>

#include "SessionTestSupport.h"
#include "accessory/PowerPulseStatistics.h"

namespace {

using namespace session_test;

// Calibration of the first model's and the Pro's power samples: raw x 0.25 - 60 dBm.
float powerLevel(uint8_t raw) {
    // Steps of 0.25 are exact in a float, so the tests can compare levels for equality. Raw 0
    // gives -60 dBm and raw 239 gives -0.25 dBm.
    return static_cast<float>(raw) * 0.25f - 60.0f;
}

// The raw samples of the first model's segment s: every sample of the whole trace
// at position p is p % 256 once the six interleaved segments are put in order.
std::vector<uint8_t> tavikPowerSegment(uint8_t s) {
    std::vector<uint8_t> raw(40);
    for (int j = 0; j < 40; ++j) {
        // Segment s holds positions s, s + 6, s + 12 and so on. The highest value is 5 + 6 * 39 =
        // 239, so nothing wraps within the 240 samples.
        raw[j] = static_cast<uint8_t>(s + 6 * j);
    }
    return raw;
}

class MeasurementPackets : public SessionTest {
  protected:
    // The base set-up has to run first. With the automatic trigger on, untriggered traces are
    // taken too, so a test about the normal trigger must switch it off itself.
    void SetUp() override {
        SessionTest::SetUp();
        app.powerSettings.triggerAuto = 1;
        app.powerSettings.timeScaleIndex = 6;  // 10 ms per division: not the rolling strip
    }
    void feedTavikTrace(std::initializer_list<uint8_t> segments) {
        for (uint8_t s : segments) {
            // Each segment goes in as a packet and a call of its own, marked as triggered.
            feed(encodeTavikPowerTrace(s, true, tavikPowerSegment(s)));
        }
    }
};

TEST_F(MeasurementPackets, NoDataIsTakenWhilePausedOrCaptured) {
    identify(tavik2Info());
    app.powerTraceUpdated = false;
    for (int32_t runState : {1, 3}) {
        SCOPED_TRACE(runState);
        app.runState = runState;
        // AwaitStream is a state that spectrum data would normally turn into Streaming. That it
        // stays shows that run states 1 and 3 hold back the state change as well as the data.
        session->setState(SessionState::AwaitStream);
        feed(encodeTavik2PowerTrace(0, true, ramp(1000)));
        feed(encodeTavik2Spectrum(ramp(256)));
        EXPECT_TRUE(app.powerTrace.history.empty());
        EXPECT_FALSE(app.powerTraceUpdated);
        EXPECT_TRUE(events(EventType::Spectrum).empty());
        EXPECT_EQ(session->getState(), SessionState::AwaitStream);
        EXPECT_EQ(app.runState, runState);
    }
}

TEST_F(MeasurementPackets, FirstModelTraceIsGatheredFromSixSegments) {
    identify(tavikInfo());
    // Five of the six segments are only held. The trace reaches the history with the sixth.
    feedTavikTrace({0, 1, 2, 3, 4});
    EXPECT_TRUE(app.powerTrace.history.empty());
    feedTavikTrace({5});
    ASSERT_EQ(app.powerTrace.history.size(), 1u);
    const std::vector<float>& trace = app.powerTrace.history[0];
    ASSERT_EQ(trace.size(), 240u);
    for (std::size_t p = 0; p < trace.size(); ++p) {
        ASSERT_EQ(trace[p], powerLevel(static_cast<uint8_t>(p))) << p;
    }
    EXPECT_TRUE(app.powerTraceUpdated);
    // The highest raw sample is 239, so the maximum must be 239 * 0.25 - 60 = -0.25 dBm.
    EXPECT_EQ(app.powerMeasurements[static_cast<int>(PowerMeasurement::Max)], powerLevel(239));
    EXPECT_TRUE(events(EventType::Power).empty());  // whole traces are not recorded
}

TEST_F(MeasurementPackets, SegmentGatheringHandsOverOneCompleteSetAtATime) {
    struct Case {
        const char* name;
        std::vector<uint8_t> segments;
        std::size_t traces;
    };
    // Segment 0 opens a new set and drops whatever is held; the others fill their own place in any
    // order. In the last case 3, 4 and 5 are dropped when 0 arrives, and 0, 1 and 2 make only half
    // a set. In the case of the set that starts afresh, the second run lacks segment 0 and so
    // yields no second trace.
    const Case cases[] = {
        {"in order", {0, 1, 2, 3, 4, 5}, 1},
        {"out of order", {0, 3, 1, 5, 2, 4}, 1},
        {"segment 0 again restarts the set", {0, 1, 2, 0, 1, 2, 3, 4, 5}, 1},
        {"a set that never completes is dropped", {0, 1, 2, 3, 4, 0, 1, 2, 3, 4, 5}, 1},
        {"a segment beyond the count is dropped", {0, 1, 2, 6, 3, 4, 5}, 1},
        {"a repeated segment is not counted twice", {0, 1, 1, 2, 3, 4, 5}, 1},
        {"after a whole set the next one starts afresh", {0, 1, 2, 3, 4, 5, 1, 2, 3, 4, 5}, 1},
        {"two sets", {0, 1, 2, 3, 4, 5, 0, 1, 2, 3, 4, 5}, 2},
        {"segments before segment 0 go with the set it drops", {3, 4, 5, 0, 1, 2}, 0},
    };
    identify(tavikInfo());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        feed(encodeAck());  // empties the gathering buffers
        app.powerTrace.clear();
        for (uint8_t s : c.segments) {
            feed(encodeTavikPowerTrace(s, true, tavikPowerSegment(s)));
        }
        // The ASSERT stops here on a wrong count. The loop below then checks the order of the
        // samples, which shows that segments are placed by index and not by arrival.
        ASSERT_EQ(app.powerTrace.history.size(), c.traces);
        for (const auto& trace : app.powerTrace.history) {
            ASSERT_EQ(trace.size(), 240u);
            for (std::size_t p = 0; p < trace.size(); ++p) {
                ASSERT_EQ(trace[p], powerLevel(static_cast<uint8_t>(p))) << p;
            }
        }
    }
}

TEST_F(MeasurementPackets, SpectrumSweepIsGatheredAndStoredAsAnEvent) {
    identify(tavikInfo());
    // Segment 0 carries 10, 12, up to 108 and segment 1 carries 11, 13, up to 109. Interleaved,
    // they give 10 to 109 without a gap, so point i must be i + 10.
    std::vector<uint8_t> even(50), odd(50);
    for (int j = 0; j < 50; ++j) {
        even[j] = static_cast<uint8_t>(2 * j + 10);
        odd[j] = static_cast<uint8_t>(2 * j + 11);
    }
    feed(encodeTavikSpectrum(0, even));
    EXPECT_TRUE(events(EventType::Spectrum).empty());
    feed(encodeTavikSpectrum(1, odd));
    const auto stored = events(EventType::Spectrum);
    ASSERT_EQ(stored.size(), 1u);
    ASSERT_EQ(stored[0].data.size(), 100u);
    for (std::size_t i = 0; i < 100; ++i) {
        ASSERT_EQ(stored[0].data[i], i + 10) << i;
    }
}

TEST_F(MeasurementPackets, SweepsOfEachBandAreStoredWithTheirLength) {
    struct Case {
        const char* name;
        Packet info;
        Packet sweep;
        uint8_t region;
        std::size_t points;
    };
    // The expected length is that of the sweep fed: 256 points, or 512 for the 5 GHz band. The
    // last case uses a region number above 7 and must still store its sweep whole.
    const Case cases[] = {
        {"Pro 2.4 GHz", tavik2Info(), encodeTavik2Spectrum(ramp(256)), 0, 256},
        {"J4x 2.4 GHz", tavik25Info(), encodeDualBandSpectrum(0, 0, ramp(256)), 0, 256},
        {"J4x 5 GHz", tavik25Info(), encodeDualBandSpectrum(1, 0, ramp(512)), 0, 512},
        {"Q7x 5 GHz", tavik25v2Info(), encodeDualBandSpectrum(1, 0, ramp(512)), 0, 512},
        {"sub-GHz Japan", s1gInfo(), encodeTavikS1GSpectrum(0, ramp(256)), 3, 256},
        {"sub-GHz 433 MHz", s1gInfo(), encodeTavikS1GSpectrum(0, ramp(256)), 7, 256},
        {"sub-GHz region above 7", s1gInfo(), encodeTavikS1GSpectrum(0, ramp(256)), 8, 256},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Going back to SendDiscover leaves the previous model behind, so that the next device
        // information can be accepted.
        session->setState(SessionState::SendDiscover);
        identify(c.info);
        app.spectrumSettings.subGHzRegion = c.region;
        // Stored events pile up over the cases. The count is therefore compared with the one
        // before this sweep, and the newest event is the last.
        const std::size_t before = events(EventType::Spectrum).size();
        feed(c.sweep);
        const auto stored = events(EventType::Spectrum);
        ASSERT_EQ(stored.size(), before + 1);
        EXPECT_EQ(stored.back().data.size(), c.points);
    }
}

TEST_F(MeasurementPackets, SpectrumDataStartsTheStream) {
    struct Case {
        const char* name;
        Packet info;
        Packet packet;
        SessionState before, after;
    };
    // Only the two states that lead up to the stream move on to Streaming. While settings await
    // their acknowledgement, a sweep still in flight must not end that wait.
    const Case cases[] = {
        {"Pro sweep while starting", tavik2Info(), encodeTavik2Spectrum(ramp(256)),
         SessionState::StartStreaming, SessionState::Streaming},
        {"J4x status while waiting", tavik25Info(), encodeSpectrumStatus(), SessionState::AwaitStream,
         SessionState::Streaming},
        {"sweep while settings are applied", tavik2Info(), encodeTavik2Spectrum(ramp(256)),
         SessionState::AwaitSettingsAck, SessionState::AwaitSettingsAck},
        // The first model is polled: its state is the session's own.
        {"first model while starting", tavikInfo(), encodeTavikSpectrum(0, ramp(50)),
         SessionState::StartStreaming, SessionState::StartStreaming},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        session->setState(SessionState::SendDiscover);
        identify(c.info);
        // The state is set after identify, which leaves the session in DeviceIdentified and would
        // overwrite an earlier choice.
        session->setState(c.before);
        feed(c.packet);
        EXPECT_EQ(session->getState(), c.after);
    }
}

TEST_F(MeasurementPackets, RollingStripKeepsEveryThirdSampleWithAStepOfTwo) {
    identify(tavik2Info());
    // 0.1 s per division over a base of 0.05 s: skip two samples after each kept one.
    app.hardwareInfo.timeScales = {0.4f, 0.2f, 0.1f, 0.1f, 0.05f};
    app.hardwareInfo.rollingScaleIndex = 4;
    app.hardwareInfo.rollingBaseScaleIndex = 4;
    // Index 2 picks 0.1 s from the scales above and the base index 4 picks 0.05 s. Their ratio of
    // 2 is the number of samples to skip.
    app.powerSettings.timeScaleIndex = 2;
    ASSERT_TRUE(app.isRollingMode());
    std::vector<uint8_t> raw = ramp(1000);
    feed(encodeTavik2PowerTrace(0, true, raw));
    // This is a reference, so it also shows the samples that the second packet appends further
    // down.
    const std::vector<float>& strip = app.powerTrace.rollingHistory;
    ASSERT_EQ(strip.size(), 334u);  // samples 0, 3, ..., 999
    for (std::size_t i = 0; i < strip.size(); ++i) {
        ASSERT_EQ(strip[i], powerLevel(raw[3 * i])) << i;
    }
    EXPECT_TRUE(app.powerTrace.history.empty());

    // The event holds raw bytes rather than dBm levels, and it holds the thinned samples, not all
    // 1000 of the packet.
    const auto stored = events(EventType::Power);
    ASSERT_EQ(stored.size(), 1u);
    ASSERT_EQ(stored[0].data.size(), 335u);  // the leading byte, then the kept samples
    EXPECT_EQ(stored[0].data[0], 0);
    EXPECT_EQ(stored[0].data[1], raw[0]);
    EXPECT_EQ(stored[0].data[2], raw[3]);

    // The two samples still to skip carry over: the next packet starts at its third.
    feed(encodeTavik2PowerTrace(0, true, raw));
    // Sample 999 was kept last, so both of its skips are open. The second packet loses samples 0
    // and 1 and keeps 2, 5, up to 998, which are 333 samples.
    ASSERT_EQ(strip.size(), 334u + 333u);
    EXPECT_EQ(strip[334], powerLevel(raw[2]));
}

TEST_F(MeasurementPackets, RollingStripHoldsTheNewest2000AndCompletesASingleAcquisition) {
    identify(tavik2Info());
    // 49/64 s per division over 1/64 s: keep one sample in 50, 20 of a packet.
    app.hardwareInfo.timeScales = {0.765625f, 0.5f, 0.25f, 0.125f, 0.015625f};
    app.hardwareInfo.rollingScaleIndex = 4;
    app.hardwareInfo.rollingBaseScaleIndex = 4;
    app.powerSettings.timeScaleIndex = 0;
    // The 1990 old samples and 20 new ones make 2010, so the ten oldest must go. That leaves 1980
    // old values at indexes 0 to 1979, and the new ones start at 1980.
    app.powerTrace.rollingHistory.assign(1990, -99.0f);
    // Run state 2 asks for a single acquisition. This one packet must end it with state 3,
    // although the packet is not triggered.
    app.runState = 2;
    feed(encodeTavik2PowerTrace(0, false, ramp(1000)));
    const std::vector<float>& strip = app.powerTrace.rollingHistory;
    ASSERT_EQ(strip.size(), 2000u);
    EXPECT_EQ(strip[1979], -99.0f);
    EXPECT_EQ(strip[1980], powerLevel(0));
    EXPECT_EQ(strip[1981], powerLevel(50));
    // The last kept sample is number 950. The ramp wraps at 256, so its raw value is 950 - 768 =
    // 182, or -14.5 dBm.
    EXPECT_EQ(strip[1999], powerLevel(950 % 256));
    EXPECT_EQ(app.runState, 3);
}

TEST_F(MeasurementPackets, NormalTriggerTakesOnlyTriggeredTracesOutsideTheRollingStrip) {
    identify(tavik2Info());
    // With the automatic trigger off, an untriggered trace is dropped and a triggered one is
    // stored.
    app.powerSettings.triggerAuto = 0;
    feed(encodeTavik2PowerTrace(0, false, ramp(1000)));
    EXPECT_TRUE(app.powerTrace.history.empty());
    feed(encodeTavik2PowerTrace(0, true, ramp(1000)));
    EXPECT_EQ(app.powerTrace.history.size(), 1u);

    app.powerSettings.timeScaleIndex = 0;  // the rolling strip takes every trace
    ASSERT_TRUE(app.isRollingMode());
    feed(encodeTavik2PowerTrace(0, false, ramp(1000)));
    EXPECT_FALSE(app.powerTrace.rollingHistory.empty());
}

TEST_F(MeasurementPackets, TriggerStatusFollowsTheLastTriggeredTrace) {
    identify(tavik2Info());
    // The value 7 is none of the statuses the handler sets, so it shows whether a packet has
    // written the field.
    app.triggerStatus = 7;
    feed(encodeTavik2PowerTrace(0, false, ramp(1000)));
    EXPECT_EQ(app.triggerStatus, 1);  // never triggered: automatic
    feed(encodeTavik2PowerTrace(0, true, ramp(1000)));
    EXPECT_EQ(app.triggerStatus, 0);
    app.triggerStatus = 7;
    feed(encodeTavik2PowerTrace(0, false, ramp(1000)));
    EXPECT_EQ(app.triggerStatus, 7);  // a trigger just now leaves it
}

// How a ready device's stream then stops is the state machine's (SessionStateMachineTest).
TEST_F(MeasurementPackets, SingleAcquisitionEndsWithOneTrace) {
    identify(tavik2Info());
    app.runState = 2;
    // This is set beforehand so that the false checked below proves that the end of the
    // acquisition clears it.
    app.powerTriggered = true;
    session->setState(SessionState::Streaming);
    // Before the device is ready only the run state follows.
    feed(encodeTavik2PowerTrace(0, true, ramp(1000)));
    EXPECT_EQ(app.runState, 3);
    EXPECT_FALSE(app.powerTriggered);
    EXPECT_EQ(session->getState(), SessionState::Streaming);
    // Captured: the next trace changes nothing.
    feed(encodeTavik2PowerTrace(0, true, ramp(1000)));
    // The history still holds the one trace: in run state 3 the second packet was refused.
    EXPECT_EQ(app.powerTrace.history.size(), 1u);

    // Spectrum sweeps leave the run state alone.
    app.runState = 2;
    feed(encodeTavik2Spectrum(ramp(256)));
    EXPECT_EQ(app.runState, 2);
}

}  // namespace
