/*
 * Checks the channel tables of the radio plans: which channels a plan lists, which 20 MHz channels
 * one of them covers, and its frequency span in kHz. The tables of cases pin down single values
 * and the refusals for unknown plans and channels. The last test then feeds the listed channels
 * through the other two functions, so an edit to one table that no longer fits the others is
 * caught.
 */
#include "core/ChannelPlan.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Channels = std::vector<uint16_t>;

// Lets the case tables hold plain numbers, including values such as -1 that the functions must
// answer without a matching plan.
ChannelPlan plan(int value) {
    return static_cast<ChannelPlan>(value);
}

Channels seq(uint16_t first, uint16_t last, uint16_t step = 1) {
    Channels out;
    // Both ends are included. The counter is wider than uint16_t, so it can pass a last value of
    // 65535 and end the loop instead of wrapping to 0.
    for (uint32_t c = first; c <= last; c += step) {
        out.push_back(static_cast<uint16_t>(c));
    }
    return out;
}

TEST(ChannelPlan, ChannelLists) {
    struct Case {
        int plan;
        Channels expected;
    };
    const Case cases[] = {
        {0, {}},
        {1, seq(1, 14)},
        {2, seq(1, 13)},
        {3, seq(1, 13)},
        {4, seq(1, 9)},
        {5, seq(5, 13)},
        {6, seq(11, 26)},
        {7, seq(0, 10)},
        {8, {36,  40,  44,  48,  52,  56,  60,  64,  100, 104, 108, 112, 116,
             120, 124, 128, 132, 136, 140, 144, 149, 153, 157, 161, 165}},
        {9, {38, 46, 54, 62, 102, 110, 118, 126, 134, 142, 151, 159}},
        {10, {42, 58, 106, 122, 138, 155}},
        {11, {50, 114}},
        {12, {}},
        {-1, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(channelsOfPlan(plan(c.plan)), c.expected) << "plan " << c.plan;
    }
}

TEST(ChannelPlan, OccupiedChannels) {
    struct Case {
        int plan;
        uint16_t channel;
        Channels expected;
    };
    // The 40 MHz plans of the 2.4 GHz band name one channel of the pair: plan 4 the lower, so 1
    // covers 1 and 5, and plan 5 the upper, so 5 covers the same two. In the wide 5 GHz plans the
    // number is the middle of the block: 42 covers 36 to 48. An unlisted channel covers nothing.
    const Case cases[] = {
        {1, 14, {14}},
        {1, 15, {}},
        {2, 14, {}},
        {3, 1, {1}},
        {3, 0, {}},
        {4, 1, {1, 5}},
        {4, 9, {9, 13}},
        {4, 10, {}},
        {5, 5, {1, 5}},
        {5, 13, {9, 13}},
        {5, 4, {}},
        {6, 11, {}},  // no 20 MHz channels under ZigBee or the custom plan
        {7, 0, {}},
        {8, 36, {36}},
        {8, 144, {144}},
        {8, 149, {149}},
        {8, 165, {165}},
        {8, 68, {}},
        {8, 148, {}},
        {8, 169, {}},
        {9, 46, {44, 48}},
        {9, 40, {}},
        {9, 142, {140, 144}},
        {9, 151, {149, 153}},
        {9, 159, {157, 161}},
        {9, 167, {}},
        {10, 42, {36, 40, 44, 48}},
        {10, 155, {149, 153, 157, 161}},
        {10, 46, {}},
        {11, 50, {36, 40, 44, 48, 52, 56, 60, 64}},
        {11, 114, {100, 104, 108, 112, 116, 120, 124, 128}},
        {11, 42, {}},
        {0, 1, {}},
        {12, 36, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(occupiedChannels(plan(c.plan), c.channel), c.expected)
            << "plan " << c.plan << " ch " << c.channel;
    }
}

TEST(ChannelPlan, FrequencyRangeInKHz) {
    struct Case {
        int plan;
        uint16_t channel;
        float low, high;
    };
    // For plans 1 to 5 a channel sits at 2407 + 5 * channel MHz, except 14 at 2484. Channel 1 is
    // at 2412, and plan 3 takes 10 MHz to either side, plan 1 takes 11. On 5 GHz the middle is
    // 5000 + 5 * channel: 50 gives 5250 and 80 MHz to either side. A refused channel gives 0 and
    // 0.
    const Case cases[] = {
        {3, 1, 2402000, 2422000},
        {3, 14, 0, 0},
        {1, 14, 2473000, 2495000},
        {1, 1, 2401000, 2423000},
        {2, 13, 2462000, 2482000},
        {4, 9, 2442000, 2482000},
        {4, 1, 2402000, 2442000},
        {4, 10, 0, 0},
        {5, 5, 2402000, 2442000},
        {5, 13, 2442000, 2482000},
        {5, 4, 0, 0},
        {6, 11, 2403500, 2406500},
        {6, 26, 2478500, 2481500},
        {6, 27, 0, 0},
        {7, 0, 2403699, 2404699},
        {7, 10, 2478930, 2479930},
        {7, 11, 0, 0},
        {8, 36, 5170000, 5190000},
        {8, 37, 5175000, 5195000},  // any channel of the band, centred on its number
        {9, 46, 5210000, 5250000},
        {10, 42, 5170000, 5250000},
        {11, 50, 5170000, 5330000},
        {11, 165, 5745000, 5905000},
        {8, 35, 0, 0},
        {8, 166, 0, 0},
        {0, 1, 0, 0},
        {12, 36, 0, 0},
    };
    for (const Case& c : cases) {
        // Starting from -1 shows that the outputs are written for refused channels too, where 0 is
        // expected.
        float low = -1, high = -1;
        std::pair<float, float> span = channelFrequencyRange(plan(c.plan), c.channel, &low, &high);
        // Exact comparison works because these kHz values are whole numbers below 2^24, which a
        // float holds without rounding.
        EXPECT_EQ(span.first, c.low) << "plan " << c.plan << " ch " << c.channel;
        EXPECT_EQ(span.second, c.high) << "plan " << c.plan << " ch " << c.channel;
        EXPECT_EQ(low, c.low);
        EXPECT_EQ(high, c.high);
    }
    // The output pointers may be left out. Channel 6 is at 2437 MHz, so its lower edge is 2427.
    EXPECT_EQ(channelFrequencyRange(ChannelPlan::Wifi2p4GHz20MHz, 6).first, 2427000.0f);
}

TEST(ChannelPlan, WidthSteps) {
    // The position in the array is the plan number, so a new plan needs an entry here and a higher
    // loop limit.
    const int expected[] = {1, 5, 5, 5, 9, 9, 1, 1, 1, 1, 1, 1, 1};
    for (int p = 0; p <= 12; ++p) {
        EXPECT_EQ(channelPlanWidthSteps(plan(p)), expected[p]) << "plan " << p;
    }
    EXPECT_EQ(channelPlanWidthSteps(plan(-1)), 1);
}

// Every listed channel has a span, and every Wi-Fi channel covers 20 MHz
// channels whose own spans lie inside it: the guide, the zoom and the grading
// rely on the three tables agreeing.
TEST(ChannelPlan, TablesAgree) {
    // Plans 0 and 12 are left out because they list no channels.
    for (int p = 1; p <= 11; ++p) {
        for (uint16_t c : channelsOfPlan(plan(p))) {
            std::pair<float, float> span = channelFrequencyRange(plan(p), c);
            EXPECT_LT(span.first, span.second) << "plan " << p << " ch " << c;
            EXPECT_GT(span.first, 0.0f) << "plan " << p << " ch " << c;
            // These two plans have spans but cover no 20 MHz Wi-Fi channels, so the second half of
            // the check does not apply to them.
            if (plan(p) == ChannelPlan::ZigBee || plan(p) == ChannelPlan::KVDCustom) {
                continue;
            }
            Channels covered = occupiedChannels(plan(p), c);
            ASSERT_FALSE(covered.empty()) << "plan " << p << " ch " << c;
            // The covered channels are looked up in a 20 MHz plan of the same band; plans from 8
            // upwards are the 5 GHz ones.
            ChannelPlan base = p >= 8 ? ChannelPlan::Wifi5GHz20MHz : ChannelPlan::B;
            for (uint16_t sub : covered) {
                std::pair<float, float> subSpan = channelFrequencyRange(base, sub);
                // The middle is compared and not the edges, since spans differ in width between
                // plans: channel 1 reaches from 2401 to 2423 MHz in plan 1 but from 2402 to 2422
                // in plan 3.
                float centre = (subSpan.first + subSpan.second) / 2;
                EXPECT_GE(centre, span.first) << "plan " << p << " ch " << c << " sub " << sub;
                EXPECT_LE(centre, span.second) << "plan " << p << " ch " << c << " sub " << sub;
            }
        }
    }
}

}  // namespace
