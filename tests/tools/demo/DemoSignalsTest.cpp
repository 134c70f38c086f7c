// The simulation behind the demo recordings: what a recording needs to loop without a seam.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "demo/BandScene.h"
#include "demo/BurstTimeline.h"
#include "demo/SignalMath.h"
#include "demo/Transmitters.h"

namespace {

std::vector<double> startsSeen(const BurstTimeline& timeline, double t, double dwell) {
    std::vector<double> starts;
    timeline.forEachOverlapping(t, dwell, [&](const Burst& b) { starts.push_back(b.start); });
    return starts;
}

}  // namespace

TEST(BurstTimeline, FindsBurstsAcrossTheLoopSeam) {
    BurstTimeline timeline(10.0);
    Burst late;
    late.start = 9.9;
    late.end = 10.3;  // runs on into the next lap
    timeline.add(late);
    Burst early;
    early.start = 0.5;
    early.end = 0.6;
    timeline.add(early);
    Burst outside;  // given past the loop: kept at 2.0
    outside.start = 12.0;
    outside.end = 12.1;
    timeline.add(outside);

    struct Case {
        double t;
        double dwell;
        std::vector<double> starts;
    };
    const Case cases[] = {
        {9.95, 0.01, {9.9}},      // inside the late burst
        {0.1, 0.01, {9.9}},       // the late burst's tail at the start of the loop
        {20.2, 0.01, {9.9}},      // the same two laps on
        {0.35, 0.1, {}},          // between bursts
        {0.55, 0.001, {0.5}},     //
        {9.99, 0.6, {9.9, 0.5}},  // a dwell across the seam sees both sides
        {2.05, 0.01, {2.0}},      //
        {-8.0, 0.01, {2.0}},      // a time before the loop is a time in it
    };
    for (const Case& c : cases) {
        EXPECT_EQ(startsSeen(timeline, c.t, c.dwell), c.starts) << "t " << c.t;
    }
}

TEST(PeriodicWander, RepeatsWithTheLoopAndStaysInRange) {
    PeriodicWander wander(7, 180.0, 1, 30);
    for (double t = 0; t < 180.0; t += 1.7) {
        EXPECT_NEAR(wander.at(t), wander.at(t + 180.0), 1e-9);
        EXPECT_GE(wander.at(t), -1.0);
        EXPECT_LE(wander.at(t), 1.0);
    }
}

TEST(WindowWeight, RampsInsideAWindowThatMayWrap) {
    struct Case {
        double t;
        double start;
        double end;
        double weight;
    };
    const Case cases[] = {
        {5, 4, 8, 1},     {3, 4, 8, 0},     {8, 4, 8, 0}, {4.5, 4, 8, 0.5}, {7.5, 4, 8, 0.5},
        {9.5, 9, 1, 0.5}, {0.5, 9, 1, 0.5}, {0, 9, 1, 1}, {2, 9, 1, 0},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(windowWeight(c.t, c.start, c.end, 1.0, 10.0), c.weight, 1e-9) << "t " << c.t;
    }
}

TEST(MicrowaveOven, FiresOnEveryOtherHalfCycleOfItsMains) {
    // Watched through a filter wide enough to hold the whole swing, the oven is on for
    // half of each mains cycle: 10 ms on, 10 ms off at 50 Hz.
    for (double mains : {50.0, 60.0}) {
        SCOPED_TRACE(mains);
        MicrowaveOven::Settings settings;
        settings.mainsHz = mains;
        settings.cooking.windows = {{60, 180}};
        settings.lowPowerChance = 0;  // at full power: no switching on and off
        MicrowaveOven oven(settings, 360.0);
        SweepPlan plan;
        plan.dwellS = 0.0001;
        plan.rbwMHz = 60;
        for (int i = 0; i < 3000; ++i) {  // 0.3 s from 100 s into the loop
            plan.frequencyMHz.push_back(settings.baseMHz + 0.5 * settings.swingMHz);
            plan.timeS.push_back(100.0 + plan.dwellS * i);
        }
        std::vector<double> milliwatts(plan.timeS.size(), 0.0);
        oven.addTo(plan, milliwatts);
        std::vector<double> rises;
        size_t on = 0;
        for (size_t i = 1; i < milliwatts.size(); ++i) {
            bool firing = milliwattsToDbm(std::max(milliwatts[i], 1e-30)) > -80.0;
            on += firing ? 1 : 0;
            if (firing && milliwatts[i - 1] < dbmToMilliwatts(-80.0)) {
                rises.push_back(plan.timeS[i]);
            }
        }
        ASSERT_GE(rises.size(), 10u);
        std::vector<double> cycles;
        for (size_t k = 1; k < rises.size(); ++k) {
            cycles.push_back(rises[k] - rises[k - 1]);
        }
        std::sort(cycles.begin(), cycles.end());
        EXPECT_NEAR(cycles[cycles.size() / 2], 1.0 / mains, 0.03 / mains);
        EXPECT_NEAR(static_cast<double>(on) / static_cast<double>(milliwatts.size()), 0.5, 0.08);
    }
}
