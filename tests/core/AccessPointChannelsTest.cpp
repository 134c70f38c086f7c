/*
 * Checks which frequencies and channels a Wi-Fi record covers, given its band, width, secondary
 * channel, channel and segments. A table of placements is turned into records one row at a time,
 * and each record is asked for its frequency span, channel span, occupied list and overlap list.
 * Further tests cover the variants that take the channel and segments as arguments, null outputs,
 * the static nominal span and the 5 GHz channel tables. The tests share no state, so they can run
 * in any order.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "core/AccessPoint.h"
#include "core/ChannelPlan.h"

namespace {

using Channels = std::vector<uint16_t>;

// Both ends are included, so fromTo(12, 14) gives 12, 13 and 14, and a start above the end gives
// an empty list. The end must stay below 65535, where the 16-bit counter would wrap to 0 and never
// pass it.
Channels fromTo(uint16_t from, uint16_t to) {
    Channels channels;
    for (uint16_t c = from; c <= to; ++c)
        channels.push_back(c);
    return channels;
}

// One row of inputs and expected results. The two flags are independent: 5 GHz channel 165 bonded
// upward has no frequency span but a channel span of 0 to 0, while 2.4 GHz channel 6 at 40 MHz
// without a secondary has 2427 to 2447 MHz but no channel span.
struct Placement {
    const char* name;
    int32_t band;
    int32_t width;
    // In the 40 MHz rows for 2.4 GHz, 1 bonds with the channel four above and 2 with the one four
    // below: channel 9 with 1 occupies 9 and 13, channel 11 with 2 occupies 7 and 11.
    int32_t secondary;
    uint16_t channel;
    // A segment can widen the block beyond the stated width: 5 GHz channel 36 at 40 MHz with
    // segment 50 expects 5250 plus and minus 80, so 5170 to 5330 MHz.
    uint32_t segment1;
    uint32_t segment2;
    bool frequencyOk;
    // Compared only when frequencyOk is set. Channel 6 in 2.4 GHz is centred on 2437, and 10 to
    // each side gives 2427 and 2447.
    float low, high;  // MHz
    bool channelSpanOk;
    uint16_t lowChannel, highChannel;
    Channels occupied;
    // Not always the channel span written out: channel 9 bonded with 13 spans 5 to 14, but its
    // list ends at 13.
    Channels overlap;
};

// GoogleTest picks up this operator and prints the row's name in a failure; without it the
// parameter would appear as raw bytes.
std::ostream& operator<<(std::ostream& out, const Placement& p) {
    return out << p.name;
}

AccessPoint recordFor(const Placement& p) {
    AccessPoint ap;
    ap.band = p.band;
    ap.channelWidth = p.width;
    ap.secondaryChannel = p.secondary;
    ap.channel = p.channel;
    ap.channelSegment1 = p.segment1;
    ap.channelSegment2 = p.segment2;
    return ap;
}

class AccessPointChannels_Placement : public ::testing::TestWithParam<Placement> {};

TEST_P(AccessPointChannels_Placement, SpansAndListsMatchTheBandRules) {
    const Placement& p = GetParam();
    const AccessPoint ap = recordFor(p);

    // No expected frequency is negative, so a -1 still in place shows that nothing was written.
    float low = -1, high = -1;
    // A wrong result ends the row here, because the flag decides which of the checks below
    // applies.
    ASSERT_EQ(ap.frequencySpan(&low, &high), p.frequencyOk);
    if (p.frequencyOk) {
        EXPECT_FLOAT_EQ(low, p.low);
        EXPECT_FLOAT_EQ(high, p.high);
    } else {
        EXPECT_EQ(low, -1) << "a failed span writes nothing";
        EXPECT_EQ(high, -1);
    }

    // The start value is 999 rather than 0 because the row for channel 165 at 40 MHz succeeds with
    // 0 at both ends, and a zero start could not reveal a missing write.
    uint16_t lowChannel = 999, highChannel = 999;
    ASSERT_EQ(ap.channelSpan(&lowChannel, &highChannel), p.channelSpanOk);
    if (p.channelSpanOk) {
        EXPECT_EQ(lowChannel, p.lowChannel);
        EXPECT_EQ(highChannel, p.highChannel);
    } else {
        EXPECT_EQ(lowChannel, 999);
        EXPECT_EQ(highChannel, 999);
    }

    // The lists are compared whatever the flags say: channel 6 at 40 MHz without a secondary has
    // no channel span, yet it occupies 6 and overlaps 2 to 10.
    EXPECT_EQ(ap.occupiedChannelList(), p.occupied);
    EXPECT_EQ(ap.overlapChannelList(), p.overlap);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Table, AccessPointChannels_Placement, ::testing::Values(
    Placement{"ch6_20MHz", 0, 20, 0, 6, 0, 0, true, 2427, 2447, true, 2, 10, {6}, fromTo(2, 10)},
    Placement{"ch1_20MHz", 0, 20, 0, 1, 0, 0, true, 2402, 2422, true, 1, 5, {1}, fromTo(1, 5)},
    Placement{"ch12_20MHz_overlapReaches14", 0, 20, 0, 12, 0, 0, true, 2457, 2477, true, 8, 14, {12}, fromTo(8, 14)},
    Placement{"ch13_20MHz_overlapReaches14", 0, 20, 0, 13, 0, 0, true, 2462, 2482, true, 9, 14, {13}, fromTo(9, 14)},
    Placement{"ch9_40MHz_aboveTo13", 0, 40, 1, 9, 0, 0, true, 2442, 2482, true, 5, 14, {9, 13}, fromTo(5, 13)},
    Placement{"ch14_20MHz", 0, 20, 0, 14, 0, 0, true, 2474, 2494, true, 12, 14, {14}, fromTo(12, 14)},
    Placement{"ch15_20MHz_outsideBand", 0, 20, 0, 15, 0, 0, false, 0, 0, false, 0, 0, {}, {}},
    Placement{"ch11_40MHz_below", 0, 40, 2, 11, 0, 0, true, 2432, 2472, true, 3, 14, {7, 11}, fromTo(3, 13)},
    Placement{"ch1_40MHz_above", 0, 40, 1, 1, 0, 0, true, 2402, 2442, true, 1, 9, {1, 5}, fromTo(1, 9)},
    Placement{"ch10_40MHz_aboveCannotBond", 0, 40, 1, 10, 0, 0, false, 0, 0, false, 0, 0, {}, {}},
    Placement{"ch4_40MHz_belowCannotBond", 0, 40, 2, 4, 0, 0, false, 0, 0, false, 0, 0, {}, {}},
    Placement{"ch6_40MHz_noSecondary", 0, 40, 0, 6, 0, 0, true, 2427, 2447, false, 0, 0, {6}, fromTo(2, 10)},
    Placement{"ch6_unknownWidth", 0, -1, 0, 6, 0, 0, false, 0, 0, false, 0, 0, {}, {}},
    Placement{"channel0", 0, 20, 0, 0, 0, 0, false, 0, 0, false, 0, 0, {}, {}},
    Placement{"otherBand", 2, 20, 0, 6, 0, 0, false, 0, 0, false, 0, 0, {}, {}},

    Placement{"5G_ch36_20MHz", 1, 20, 0, 36, 0, 0, true, 5170, 5190, true, 36, 36, {36}, {36}},
    Placement{"5G_ch38_20MHz_notA20MHzChannel", 1, 20, 0, 38, 0, 0, false, 0, 0, false, 0, 0, {}, {}},
    Placement{"5G_ch36_80MHz_seg42", 1, 80, 0, 36, 42, 0, true, 5170, 5250, true, 36, 48, {36, 40, 44, 48}, {36, 40, 44, 48}},
    Placement{"5G_ch42_80MHz_centre", 1, 80, 0, 42, 0, 0, true, 5170, 5250, true, 36, 48, {36, 40, 44, 48}, {36, 40, 44, 48}},
    Placement{"5G_ch38_40MHz_noSegments", 1, 40, 0, 38, 0, 0, true, 5170, 5210, true, 36, 40, {36, 40}, {36, 40}},
    Placement{"5G_ch38_40MHz_seg255IsNone", 1, 40, 0, 38, 255, 255, true, 5170, 5210, true, 36, 40, {36, 40}, {36, 40}},
    Placement{"5G_ch36_40MHz_above", 1, 40, 1, 36, 0, 0, true, 5170, 5210, true, 36, 40, {36, 40}, {36, 40}},
    Placement{"5G_ch40_40MHz_below", 1, 40, 2, 40, 0, 0, true, 5170, 5210, true, 36, 40, {36, 40}, {36, 40}},
    Placement{"5G_ch36_40MHz_noSecondary", 1, 40, 0, 36, 0, 0, true, 5170, 5190, true, 36, 36, {36}, {36}},
    Placement{"5G_ch165_40MHz_partnerMissing", 1, 40, 1, 165, 0, 0, false, 0, 0, true, 0, 0, {}, {}},
    Placement{"5G_ch36_40MHz_seg42", 1, 40, 0, 36, 42, 0, true, 5170, 5250, true, 36, 48, {36, 40, 44, 48}, {36, 40, 44, 48}},
    Placement{"5G_ch36_40MHz_seg50", 1, 40, 0, 36, 50, 0, true, 5170, 5330, true, 36, 64, {36, 40, 44, 48, 52, 56, 60, 64}, {36, 40, 44, 48, 52, 56, 60, 64}},
    Placement{"5G_ch38_40MHz_seg38", 1, 40, 0, 38, 38, 0, true, 5170, 5210, true, 36, 40, {36, 40}, {36, 40}},
    Placement{"5G_ch46_40MHz_seg38_twoBlocks", 1, 40, 0, 46, 38, 0, true, 5170, 5250, false, 0, 0, {}, {}},
    Placement{"5G_ch38_40MHz_seg2Valid", 1, 40, 0, 38, 0, 42, false, 0, 0, false, 0, 0, {}, {}},
    Placement{"5G_ch50_160MHz", 1, 160, 0, 50, 0, 0, true, 5170, 5330, true, 36, 64, {36, 40, 44, 48, 52, 56, 60, 64}, {36, 40, 44, 48, 52, 56, 60, 64}},
    Placement{"5G_ch36_160MHz_80plus80", 1, 160, 0, 36, 42, 106, false, 0, 0, false, 0, 0, {}, {}},
    // 298 = 256 + 42: a wide stored segment means none, never channel 42.
    Placement{"5G_ch36_80MHz_segAbove255", 1, 80, 0, 36, 298, 0, false, 0, 0, false, 0, 0, {}, {}},
    Placement{"5G_channel0", 1, 20, 0, 0, 0, 0, false, 0, 0, false, 0, 0, {}, {}}),
    [](const ::testing::TestParamInfo<Placement>& info) { return std::string(info.param.name); });
// clang-format on

TEST(AccessPointChannels, AtFormsUseTheGivenChannelNotTheRecords) {
    AccessPoint ap;
    ap.band = 0;
    ap.channelWidth = 20;
    // Channel 1 would give 2402 to 2422 MHz, so the results for 6 below cannot come from the
    // record's channel. Band and width still come from the record.
    ap.channel = 1;
    float low = 0, high = 0;
    ASSERT_TRUE(ap.frequencySpanAt(6, 0, 0, &low, &high));
    EXPECT_FLOAT_EQ(low, 2427);
    EXPECT_FLOAT_EQ(high, 2447);
    uint16_t lowChannel = 0, highChannel = 0;
    ASSERT_TRUE(ap.channelSpanAt(6, 0, 0, &lowChannel, &highChannel));
    EXPECT_EQ(lowChannel, 2);
    EXPECT_EQ(highChannel, 10);
    // Braces make a list holding the single value 6; parentheses would make six zeros.
    EXPECT_EQ(ap.occupiedChannelListAt(6, 0, 0), Channels{6});

    AccessPoint fiveGHz;
    fiveGHz.band = 1;
    fiveGHz.channelWidth = 40;
    fiveGHz.channel = 38;
    // The given segment 50 sets the block, 5250 plus and minus 80 MHz. The record's own channel 38
    // at 40 MHz would end at 5210 instead.
    ASSERT_TRUE(fiveGHz.frequencySpanAt(46, 50, 0, &low, &high));
    EXPECT_FLOAT_EQ(low, 5170);
    EXPECT_FLOAT_EQ(high, 5330);
}

TEST(AccessPointChannels, SpanFunctionsWriteOnlyTheOutputsGiven) {
    AccessPoint ap;
    ap.band = 0;
    ap.channelWidth = 20;
    ap.channel = 6;
    // The placement itself is valid, so the failure comes from having no output at all. One output
    // is enough for success, as the calls below show.
    EXPECT_FALSE(ap.frequencySpan(nullptr, nullptr));
    EXPECT_FALSE(ap.channelSpan(nullptr, nullptr));

    float high = 0;
    EXPECT_TRUE(ap.frequencySpan(nullptr, &high));
    EXPECT_FLOAT_EQ(high, 2447);
    uint16_t lowChannel = 0;
    EXPECT_TRUE(ap.channelSpan(&lowChannel, nullptr));
    EXPECT_EQ(lowChannel, 2);
}

TEST(AccessPointChannels, NominalSpanIgnoresSegmentsAndSecondaryIn5GHz) {
    struct Case {
        int32_t band, width, secondary;
        uint16_t channel;
        bool ok;
        float low, high;
    };
    // In 2.4 GHz the secondary still counts: channel 4 has no partner below. In 5 GHz the channel
    // must be the centre of a block of that width, so 38 at 40 MHz works with any secondary, 5190
    // plus and minus 20, while 36 at 40 MHz fails.
    const Case cases[] = {
        {0, 40, 1, 1, true, 2402, 2442},    {0, 40, 2, 4, false, 0, 0},
        {1, 20, 0, 165, true, 5815, 5835},  {1, 40, 2, 38, true, 5170, 5210},
        {1, 40, 0, 36, false, 0, 0},        {1, 80, 0, 155, true, 5735, 5815},
        {1, 160, 0, 114, true, 5490, 5650}, {1, 160, 0, 50, true, 5170, 5330},
        {2, 20, 0, 6, false, 0, 0},         {0, 20, 0, 0, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "band " << c.band << " width " << c.width << " channel " << c.channel);
        float low = -1, high = -1;
        ASSERT_EQ(AccessPoint::nominalFrequencySpan(c.band, c.width, c.secondary, c.channel, &low, &high),
                  c.ok);
        if (c.ok) {
            EXPECT_FLOAT_EQ(low, c.low);
            EXPECT_FLOAT_EQ(high, c.high);
        }
    }
}

TEST(AccessPointChannels, Is5GHzChannelAcceptsOnlyThe20MHzChannels) {
    for (uint16_t c : {36, 64, 100, 144, 149, 165})
        EXPECT_TRUE(AccessPoint::is5GHzChannel(c)) << c;
    // 38 and 42 are centres of wider blocks, 145 and 169 lie just past the ends of two channel
    // groups, and 6 belongs to 2.4 GHz.
    for (uint16_t c : {0, 34, 38, 42, 145, 169, 6})
        EXPECT_FALSE(AccessPoint::is5GHzChannel(c)) << c;
}

// The channel guides show the plans while the grading places networks with the
// record's own tables: both must name the same 5 GHz channels.
TEST(AccessPointChannels, TablesAgreeWithThe5GHzChannelPlans) {
    // Copies a table of any length into a vector, so that the comparison covers order and length
    // as well as values.
    auto asVector = [](const auto& table) { return Channels(table.begin(), table.end()); };
    EXPECT_EQ(asVector(AccessPoint::k5GHz20MHzChannels), channelsOfPlan(ChannelPlan::Wifi5GHz20MHz));
    EXPECT_EQ(asVector(AccessPoint::k5GHz40MHzCentres), channelsOfPlan(ChannelPlan::Wifi5GHz40MHz));
    EXPECT_EQ(asVector(AccessPoint::k5GHz80MHzCentres), channelsOfPlan(ChannelPlan::Wifi5GHz80MHz));
    EXPECT_EQ(asVector(AccessPoint::k5GHz160MHzCentres), channelsOfPlan(ChannelPlan::Wifi5GHz160MHz));
}

}  // namespace
