// The measurement assembler on its own: segment sets of each band kept apart, the
// rolling strip's thinning across packets, and the trigger status over time.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "accessory/AccessoryProtocol.h"
#include "accessory/MeasurementAssembler.h"

namespace {

// The Pro's segments follow one another: two of 2 values make a sweep of 4.
std::unique_ptr<AccessoryProtocol> proProtocol() {
    // The caller owns the returned protocol and passes it into each gather call, because the
    // protocol's segment layout decides how the pieces are put together.
    return createAccessoryProtocol(productCodeOf(ModelCode::TavikPro));
}

TEST(MeasurementAssembler, BandsGatherTheirSetsApartAndClearForgetsThemAll) {
    const auto protocol = proProtocol();
    ASSERT_NE(protocol, nullptr);
    MeasurementAssembler assembler;
    const float a[] = {1, 2};
    const float b[] = {3, 4};
    std::vector<float> whole;
    // Three sets are opened side by side: one sweep set for each band and one power set. A gather
    // call returns false while its set lacks a segment, so each set now holds one of two.
    EXPECT_FALSE(assembler.gatherSweepSegment(HardwareInfo::Band2p4GHz, 2, 0, a, 2, *protocol, whole));
    EXPECT_FALSE(assembler.gatherSweepSegment(HardwareInfo::Band5GHz, 2, 0, b, 2, *protocol, whole));
    EXPECT_FALSE(assembler.gatherPowerSegment(2, 0, a, 2, *protocol, whole));
    EXPECT_EQ(assembler.sweepSegmentsHeld(HardwareInfo::Band2p4GHz), 1u);
    EXPECT_EQ(assembler.sweepSegmentsHeld(HardwareInfo::Band5GHz), 1u);
    EXPECT_EQ(assembler.powerSegmentsHeld(), 1u);

    // Segment 1 completes the 5 GHz set. The order follows the segment index: b came as index 0
    // and a as index 1, which gives 3, 4, 1, 2. Handing over the sweep empties that set, so its
    // count falls from 1 to 0.
    ASSERT_TRUE(assembler.gatherSweepSegment(HardwareInfo::Band5GHz, 2, 1, a, 2, *protocol, whole));
    EXPECT_EQ(whole, (std::vector<float>{3, 4, 1, 2}));
    EXPECT_EQ(assembler.sweepSegmentsHeld(HardwareInfo::Band5GHz), 0u);
    EXPECT_EQ(assembler.sweepSegmentsHeld(HardwareInfo::Band2p4GHz), 1u);  // untouched by the other band

    // Keeping one sample with a step of 5 leaves five still to skip, so the zero checked below
    // comes from the clear.
    assembler.thinRollingSamples(a, 1, 5);
    assembler.clear();
    EXPECT_EQ(assembler.powerSegmentsHeld(), 0u);
    EXPECT_EQ(assembler.sweepSegmentsHeld(HardwareInfo::Band2p4GHz), 0u);
    EXPECT_EQ(assembler.rollingSkipCount(), 0u);
    // After the clear the second segment alone completes nothing.
    whole.clear();
    EXPECT_FALSE(assembler.gatherSweepSegment(HardwareInfo::Band2p4GHz, 2, 1, b, 2, *protocol, whole));
    EXPECT_TRUE(whole.empty());
    // More than 255 segments cannot be numbered: refused.
    EXPECT_FALSE(assembler.gatherPowerSegment(256, 0, a, 2, *protocol, whole));
    EXPECT_EQ(assembler.powerSegmentsHeld(), 0u);
}

TEST(MeasurementAssembler, RollingSamplesKeepOneThenSkipTheStepAcrossPackets) {
    MeasurementAssembler assembler;
    const float first[] = {0, 1, 2, 3, 4};
    // Sample 0 is kept, 1 and 2 are skipped, 3 is kept and 4 is skipped. One skip of the step of
    // two is left for the next packet.
    EXPECT_EQ(assembler.thinRollingSamples(first, 5, 2), (std::vector<float>{0, 3}));
    EXPECT_EQ(assembler.rollingSkipCount(), 1u);
    const float second[] = {5, 6, 7, 8};
    // The leftover skip takes 5, then 6 is kept, and 7 and 8 use up its two skips.
    EXPECT_EQ(assembler.thinRollingSamples(second, 4, 2), (std::vector<float>{6}));
    EXPECT_EQ(assembler.rollingSkipCount(), 0u);
    EXPECT_EQ(assembler.thinRollingSamples(second, 4, 0), (std::vector<float>{5, 6, 7, 8}));
}

TEST(MeasurementAssembler, TriggerStatusFollowsTheLastTrigger) {
    struct Case {
        const char* name;
        bool triggered;
        int64_t lastTriggerAgoMs;  // -1: never
        std::optional<int32_t> status;
    };
    // An age of 10 s or more gives 1, ages of 2 s and 5 s give 2, and 0.5 s gives no new status.
    // The last case puts the trigger 100 s in the future, and that negative age counts as no
    // recent trigger.
    const Case cases[] = {
        {"triggered", true, -1, 0},
        {"never triggered", false, -1, 1},
        {"triggered 11 s ago", false, 11000, 1},
        {"triggered 10 s ago", false, 10000, 1},
        {"triggered 5 s ago", false, 5000, 2},
        {"triggered 2 s ago", false, 2000, 2},
        {"triggered just now", false, 500, std::nullopt},
        {"a clock that went back", false, -100000, 1},
    };
    constexpr int64_t kNow = 1700000000000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MeasurementAssembler assembler;
        if (c.lastTriggerAgoMs != -1) {
            assembler.noteTrigger(kNow - c.lastTriggerAgoMs);
        }
        EXPECT_EQ(assembler.triggerStatus(c.triggered, kNow), c.status);
    }
    // A triggered trace is the new last trigger.
    MeasurementAssembler assembler;
    // No noteTrigger call comes first: the triggered status call must itself record kNow. The next
    // two calls then see ages of 1999 and 2000 ms, on either side of the 2 s limit.
    EXPECT_EQ(assembler.triggerStatus(true, kNow), 0);
    EXPECT_EQ(assembler.triggerStatus(false, kNow + 1999), std::nullopt);
    EXPECT_EQ(assembler.triggerStatus(false, kNow + 2000), 2);
}

}  // namespace
