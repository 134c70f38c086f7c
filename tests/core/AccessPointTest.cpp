/*
 * Checks the parts of a Wi-Fi record that need no other object: its channel history, the most
 * frequent channel drawn from it, the clearing of statistics, the text description and the CRC-32
 * helper. Each test fills a fresh record directly and compares the outcome with exact values, so a
 * change to the description's wording or spacing fails here.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/AccessPoint.h"

namespace {

TEST(AccessPoint_ChannelHistory, KeepsTheNewestTen) {
    AccessPoint ap;
    for (uint8_t c = 1; c <= 3; ++c)
        ap.pushChannelHistory(c);
    EXPECT_EQ(ap.channelHistory, (std::vector<uint8_t>{1, 2, 3}));

    // The history is exactly full, so adding 11 has to drop the oldest entry, the 1 at the front.
    ap.channelHistory = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    ap.pushChannelHistory(11);
    EXPECT_EQ(ap.channelHistory, (std::vector<uint8_t>{2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));

    // One push must remove the whole excess, not just one entry: thirteen 6s, a 9 and the new 1
    // make fifteen, and the last ten are eight 6s, 9 and 1.
    ap.channelHistory.assign(14, 6);  // longer than allowed, e.g. after a copy
    ap.channelHistory.back() = 9;
    ap.pushChannelHistory(1);
    EXPECT_EQ(ap.channelHistory, (std::vector<uint8_t>{6, 6, 6, 6, 6, 6, 6, 6, 9, 1}));
}

TEST(AccessPoint_MostFrequentChannel, CountsAndBreaksTiesByTheHeap) {
    struct Case {
        std::vector<uint8_t> history;
        uint8_t expected;
    };
    // Ties follow neither the lowest nor the highest channel: 1, 6, 11, 3 gives 3, while 1, 6
    // gives 6. In the last row 255 occurs four times, yet 6 wins with three.
    const Case cases[] = {
        {{}, 0},
        {{0, 255, 0}, 0},  // "none" values never count
        {{6, 6, 1}, 6},
        {{1, 6, 11, 3}, 3},  // all equal: the heap's tie-break
        {{6, 1, 6, 1}, 1},
        {{1, 6}, 6},
        {{11}, 11},
        {{0, 255, 36, 40, 36}, 36},
        {{1, 1, 6, 6, 6, 11, 255, 255, 255, 255}, 6},
    };
    for (const Case& c : cases) {
        AccessPoint ap;
        ap.channelHistory = c.history;
        EXPECT_EQ(ap.mostFrequentChannel(), c.expected) << ::testing::PrintToString(c.history);
    }
}

TEST(AccessPoint_Statistics, ClearKeepsTheChannelHistory) {
    AccessPoint ap;
    ap.utilization = 40;
    ap.coChannelCount = 2;
    ap.adjacentChannelCount = 3;
    ap.adjacentChannelInterference = 1.5f;
    ap.coChannelInterference = 0.5f;
    ap.grade = 77;
    ap.isGraded = true;
    ap.bestChannelGrade = 90;
    ap.recommendedChannel = 11;
    ap.channelHistory = {1, 6};
    ap.clearStatistics();
    // The fields were all set above zero, so a single one left uncleared makes the sum differ from
    // zero.
    EXPECT_EQ(ap.utilization + ap.adjacentChannelInterference + ap.coChannelInterference + ap.grade +
                  ap.bestChannelGrade,
              0.0f);
    EXPECT_EQ(ap.coChannelCount + ap.adjacentChannelCount + ap.recommendedChannel, 0);
    EXPECT_FALSE(ap.isGraded);
    EXPECT_EQ(ap.channelHistory, (std::vector<uint8_t>{1, 6}));
    // The history goes only with this separate call, so a caller wanting an entirely blank record
    // needs both.
    ap.clearChannelHistory();
    EXPECT_TRUE(ap.channelHistory.empty());
}

TEST(AccessPoint_Description, NewRecord) {
    EXPECT_EQ(
        AccessPoint().description(),
        "SSID:[NONE] | BSSID: [00:00:00:00:00:00] | BAND: 2.4 GHz | Protocol: unknown | CH: 0 | BW: UNKNOWN "
        "|  SB: N | CH Seg: (1:0 2: 0) | TYPE: UNKNOWN | SECURITY: UNKNOWN | CIPHER: UNKNOWN | DATA RATE: 0");
}

TEST(AccessPoint_Description, FilledRecord) {
    AccessPoint ap;
    // Twelve bytes are stored but the length is 9, so "xyz" must stay out of the text until the
    // length is raised further down.
    std::memcpy(ap.ssid.data(), "Cafe WLANxyz", 12);
    ap.ssidLength = 9;
    ap.bssid = {0xA0, 0x0B, 0xC1, 0xDE, 0xF2, 0x03};
    ap.band = 1;
    // The flags are combined in a different order from the one printed: the text follows a fixed
    // order, a, n, ac, with a comma after each.
    ap.protocols = AccessPoint::Protocol80211ac | AccessPoint::Protocol80211a | AccessPoint::Protocol80211n;
    ap.channel = 36;
    ap.channelWidth = 80;
    ap.secondaryChannel = 1;
    ap.channelSegment1 = 42;
    ap.channelSegment2 = 255;
    ap.networkType = 1;
    ap.security = 4;
    ap.cipher = 2;
    ap.maxDataRate = 866700;
    EXPECT_EQ(
        ap.description(),
        "SSID:Cafe WLAN | BSSID: [a0:0b:c1:de:f2:03] | BAND: 5 GHz | Protocol: a,n,ac, | CH: 36 | BW: 80 MHz "
        "|  SB: L | CH Seg: (1:42 2: 255) | TYPE: INFRASTRUCTURE | SECURITY: WPA2 | CIPHER: AES (CCMP) | "
        "DATA "
        "RATE: 866700");

    // Values outside every table read as unknown, and a length beyond the field is cut.
    ap.ssidLength = 200;
    ap.band = 7;
    ap.protocols = 64;
    ap.channelWidth = 30;
    ap.secondaryChannel = 3;
    ap.networkType = -1;
    ap.security = 9;
    ap.cipher = 4;
    const std::string text = ap.description();
    EXPECT_EQ(text.find("SSID:Cafe WLANxyz"), 0u);
    for (const char* part : {"BAND: UNKNOWN", "Protocol: unknown", "BW: UNKNOWN", " SB: ?", "TYPE: UNKNOWN",
                             "SECURITY: UNKNOWN", "CIPHER: UNKNOWN"}) {
        EXPECT_NE(text.find(part), std::string::npos) << part;
    }
}

TEST(AccessPoint_Crc32, StandardCheckValue) {
    const char* text = "123456789";
    // The length of 9 leaves out the terminating zero, which would change the checksum.
    EXPECT_EQ(crc32Ieee(reinterpret_cast<const uint8_t*>(text), 9), 0xCBF43926u);
    EXPECT_EQ(crc32Ieee(nullptr, 0), 0u);
}

}  // namespace
