// The channel guide's rules: buttons per plan and row, which channel a touch
// means, the clear span of a selection, the popover's place and its texts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "display/ChannelGuide.h"

namespace {

const ChannelGuide::Metrics kDesktop = ChannelGuide::metricsForClass(3);

TEST(ChannelGuide, ButtonsStandOverTheirChannelsInStaggeredRows) {
    // 1000 points over 2.4 to 2.5 GHz: 10 points per MHz.
    auto buttons = ChannelGuide::buttons(ChannelPlan::Wifi2p4GHz20MHz, 1000, 300, kDesktop);
    ASSERT_EQ(buttons.size(), 13u);
    struct Case {
        std::size_t index;
        uint16_t channel;
        float x, y;
    } cases[] = {
        {0, 1, 20, 295},            // 2402-2422 MHz, first row: one gap below the top
        {1, 2, 70, 300 - 35 - 10},  // second row
        {4, 5, 220, 300 - 4 * 35 - 25},
        {5, 6, 270, 295},  // five rows, then the first again
        {12, 13, 620, 300 - 2 * 35 - 15},
    };
    for (const Case& c : cases) {
        const ChannelGuide::Button& b = buttons[c.index];
        EXPECT_EQ(b.channel, c.channel);
        EXPECT_FLOAT_EQ(b.x, c.x) << c.channel;
        EXPECT_FLOAT_EQ(b.y, c.y) << c.channel;
        EXPECT_FLOAT_EQ(b.width, 200) << c.channel;
        EXPECT_FLOAT_EQ(b.height, 35);
        EXPECT_FLOAT_EQ(b.titleSize, 16);
    }

    // The custom plan's 1 MHz channels get buttons 2 MHz wide and the small titles;
    // so does the crowded 5 GHz 20 MHz plan, in one row.
    auto custom = ChannelGuide::buttons(ChannelPlan::KVDCustom, 1000, 300, kDesktop);
    ASSERT_EQ(custom.size(), 11u);
    EXPECT_NEAR(custom[0].x, (2404199 - 1000 - 2400000) * 0.01f, 1e-3);
    EXPECT_NEAR(custom[0].width, 20, 1e-3);
    EXPECT_FLOAT_EQ(custom[0].titleSize, 12);
    auto wide = ChannelGuide::buttons(ChannelPlan::Wifi5GHz20MHz, 715, 300, kDesktop);
    ASSERT_EQ(wide.size(), 25u);
    EXPECT_FLOAT_EQ(wide[24].y, 295);
    EXPECT_FLOAT_EQ(wide[0].x, 5170 - 5145);  // 1 point per MHz
    EXPECT_FLOAT_EQ(wide[0].titleSize, 12);
    EXPECT_FLOAT_EQ(ChannelGuide::buttons(ChannelPlan::Wifi5GHz80MHz, 715, 300, kDesktop)[0].titleSize, 16);

    EXPECT_TRUE(ChannelGuide::buttons(ChannelPlan::None, 1000, 300, kDesktop).empty());
    EXPECT_TRUE(ChannelGuide::buttons(static_cast<ChannelPlan>(42), 1000, 300, kDesktop).empty());
}

TEST(ChannelGuide, ATouchOnAButtonMeansThatButtonsChannel) {
    // Touches use the buttons' own scale, on every plan and guide width: the centre of
    // each button, and a point just inside its right end when the neighbour's centre
    // lies beyond it, select the button's channel.
    const ChannelPlan plans[] = {ChannelPlan::B,
                                 ChannelPlan::G,
                                 ChannelPlan::Wifi2p4GHz20MHz,
                                 ChannelPlan::Wifi2p4GHz40MHzBelow,
                                 ChannelPlan::Wifi2p4GHz40MHzAbove,
                                 ChannelPlan::ZigBee,
                                 ChannelPlan::KVDCustom,
                                 ChannelPlan::Wifi5GHz20MHz,
                                 ChannelPlan::Wifi5GHz40MHz,
                                 ChannelPlan::Wifi5GHz80MHz,
                                 ChannelPlan::Wifi5GHz160MHz};
    for (float width : {958.0f, 500.0f}) {
        for (ChannelPlan plan : plans) {
            for (const ChannelGuide::Button& b : ChannelGuide::buttons(plan, width, 300, kDesktop)) {
                EXPECT_EQ(ChannelGuide::nearestChannel(plan, b.x + b.width / 2, width), b.channel)
                    << "plan " << static_cast<int>(plan) << " width " << width;
            }
        }
    }
    // Half-way between two centres the earlier channel wins.
    EXPECT_EQ(ChannelGuide::nearestChannel(ChannelPlan::Wifi2p4GHz20MHz, 395, 1000), 6);
    EXPECT_EQ(ChannelGuide::nearestChannel(ChannelPlan::Wifi2p4GHz20MHz, 395.5f, 1000), 7);
    EXPECT_EQ(ChannelGuide::nearestChannel(ChannelPlan::Wifi2p4GHz20MHz, -50, 1000), 1);
    EXPECT_EQ(ChannelGuide::nearestChannel(ChannelPlan::Wifi2p4GHz20MHz, 5000, 1000), 13);
    EXPECT_EQ(ChannelGuide::nearestChannel(ChannelPlan::None, 100, 1000), -1);
}

TEST(ChannelGuide, TheClearSpanIsTheChannelsOwn) {
    float lo = 0, hi = 0;
    ASSERT_TRUE(ChannelGuide::channelSpan(ChannelPlan::KVDCustom, 0, 1000, &lo, &hi));
    EXPECT_NEAR(lo, (2404199 - 500 - 2400000) * 0.01f, 1e-3);  // not the widened button
    EXPECT_NEAR(hi - lo, 10, 1e-3);
    ASSERT_TRUE(ChannelGuide::channelSpan(ChannelPlan::Wifi5GHz40MHz, 38, 715, &lo, &hi));
    EXPECT_FLOAT_EQ(lo, 5170 - 5145);
    EXPECT_FLOAT_EQ(hi, 5210 - 5145);
    EXPECT_FALSE(ChannelGuide::channelSpan(ChannelPlan::Wifi2p4GHz20MHz, 14, 1000, &lo, &hi));
    EXPECT_FALSE(ChannelGuide::channelSpan(ChannelPlan::Wifi2p4GHz20MHz, -1, 1000, &lo, &hi));
    EXPECT_FALSE(ChannelGuide::channelSpan(ChannelPlan::None, 1, 1000, &lo, &hi));
}

TEST(ChannelGuide, ThePopoverStandsLeftThenRightThenAtTheEdge) {
    struct Case {
        const char* name;
        float xLow, xHigh;
        cocos2d::Vec2 anchor, position;
    } cases[] = {
        {"room on the left", 600, 800, {1, 0.5f}, {598, 150}},
        {"just room on the left", 202, 400, {1, 0.5f}, {200, 150}},
        {"room on the right only", 100, 300, {0, 0.5f}, {302, 150}},
        {"just room on the right", 100, 798, {0, 0.5f}, {800, 150}},
        {"room on neither side", 150, 850, {0, 0.5f}, {0, 150}},
    };
    for (const Case& c : cases) {
        ChannelGuide::Placement p = ChannelGuide::popoverPlacement(c.xLow, c.xHigh, 1000, 300, 200);
        EXPECT_EQ(p.anchor, c.anchor) << c.name;
        EXPECT_EQ(p.position, c.position) << c.name;
    }
}

TEST(ChannelGuide, PopoverTextsNameThePlanAndRoundTheSpan) {
    struct Case {
        int plan;
        const char* title;
    } cases[] = {
        {1, "802.11b Channel 6"},
        {2, "802.11g Channel 6"},
        {3, "20 MHz Channel 6"},
        {4, "40 MHz Ch 6 Below"},
        {5, "40 MHz Ch 6 Above"},
        {6, "ZigBee Channel 6"},
        {7, "Custom Channel 6"},
        {8, "20 MHz Channel 6"},
        {9, "40 MHz Channel 6"},
        {10, "80 MHz Channel 6"},
        {11, "160 MHz Channel 6"},
        {0, ""},
        {12, ""},
        {-1, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChannelGuide::popoverTitle(static_cast<ChannelPlan>(c.plan), 6), c.title) << c.plan;

    struct Span {
        float low, high;
        const char* text;
    } spans[] = {
        {2401, 2423, "2401 MHz – 2423 MHz"},
        {2403.5f, 2406.5f, "2404 MHz – 2407 MHz"},  // halves up, both edges alike (not to even)
        {2403.699f, 2404.699f, "2404 MHz – 2405 MHz"},
        {5170, 5330, "5170 MHz – 5330 MHz"},
    };
    for (const Span& s : spans)
        EXPECT_EQ(ChannelGuide::popoverSpanText(s.low, s.high), s.text);
}

TEST(ChannelGuide, EachBandShowsItsOwnPlan) {
    EXPECT_EQ(ChannelGuide::planForBand(0, ChannelPlan::G, ChannelPlan::Wifi5GHz40MHz), ChannelPlan::G);
    EXPECT_EQ(ChannelGuide::planForBand(1, ChannelPlan::G, ChannelPlan::Wifi5GHz40MHz),
              ChannelPlan::Wifi5GHz40MHz);
    EXPECT_EQ(ChannelGuide::planForBand(2, ChannelPlan::G, ChannelPlan::Wifi5GHz40MHz), ChannelPlan::None);
    EXPECT_EQ(ChannelGuide::planForBand(-1, ChannelPlan::G, ChannelPlan::Wifi5GHz40MHz), ChannelPlan::None);
    EXPECT_FLOAT_EQ(ChannelGuide::metricsForClass(0).rowHeight, 21);
    EXPECT_FLOAT_EQ(ChannelGuide::metricsForClass(7).rowHeight, 21);  // unknown classes use class 0
}

}  // namespace
