// The tables' pure parts: rows of the two sections, the header touch rule, the signal bar,
// every text of a row (cuts that keep characters whole, SSIDs that are not UTF-8), grades,
// the optimisation list, the grading indicator and the scroll position kept over a reload.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "core/AccessPoint.h"
#include "core/Localization.h"
#include "core/SpectrumSettings.h"
#include "wifi/AccessPointTable.h"

namespace {

using T = AccessPointTable;
using Kind = T::RowKind;
using S = SpectrumSettings;

std::unique_ptr<AccessPoint> ap(int32_t band, uint8_t last, uint16_t channel = 6) {
    auto p = std::make_unique<AccessPoint>();
    p->band = band;
    p->bssid = {0x0A, 0, 0, 0, 0, last};
    p->channel = channel;
    return p;
}

TEST(AccessPointTable, RowsOfBothSectionsWithPlaceholdersForEmptyOnes) {
    struct Case {
        std::vector<int> first, second;
        std::vector<Kind> kinds;
        std::vector<int> indexes;  // per row, -1 for non-access-point rows
    };
    const Kind H = Kind::SectionHeader, P = Kind::Placeholder, A = Kind::AccessPoint;
    const Case cases[] = {
        {{}, {}, {H, P, H, P}, {-1, -1, -1, -1}},
        {{0, 2, 3}, {}, {H, A, A, A, H, P}, {-1, 0, 2, 3, -1, -1}},
        {{}, {0, 2, 3}, {H, P, H, A, A, A}, {-1, -1, -1, 0, 2, 3}},
        {{4}, {1, 0}, {H, A, H, A, A}, {-1, 4, -1, 1, 0}},
    };
    for (const Case& c : cases) {
        const std::ptrdiff_t n = T::rowCount(c.first.size(), c.second.size());
        ASSERT_EQ(n, static_cast<std::ptrdiff_t>(c.kinds.size()));
        for (std::ptrdiff_t row = 0; row < n; ++row) {
            const T::Row r = T::rowAt(c.first, c.second, row);
            EXPECT_EQ(r.kind, c.kinds[static_cast<std::size_t>(row)]) << row;
            EXPECT_EQ(r.index, c.indexes[static_cast<std::size_t>(row)]) << row;
            EXPECT_EQ(
                r.section,
                row < static_cast<std::ptrdiff_t>(std::max<std::size_t>(c.first.size(), 1)) + 1 ? 0 : 1);
        }
    }
    // Asked for a row past the list (it shrank since the count): an access-point row with no entry.
    const T::Row past = T::rowAt({1}, {2}, 4);
    EXPECT_EQ(past.kind, Kind::AccessPoint);
    EXPECT_EQ(past.index, -1);
}

TEST(AccessPointTable, SplitsTheListByBandAndByOptimisedSection) {
    T::List list;
    list.push_back(ap(0, 1));
    list.push_back(ap(1, 2));
    list.push_back(ap(2, 3));  // neither Wi-Fi band
    list.push_back(ap(0, 4));
    list.push_back(ap(1, 0));
    list.back()->bssid = {};  // an all-zero BSSID is not a free entry's match
    std::vector<int> a, b;
    T::splitByBand(list, &a, &b);
    EXPECT_EQ(a, (std::vector<int>{0, 3}));
    EXPECT_EQ(b, (std::vector<int>{1, 4}));

    T::BssidList optimized{};
    optimized[5] = {0x0A, 0, 0, 0, 0, 4};
    optimized[7] = {0x0A, 0, 0, 0, 0, 2};
    T::splitBySection(list, 0, optimized, &a, &b);
    EXPECT_EQ(a, (std::vector<int>{3}));
    EXPECT_EQ(b, (std::vector<int>{0}));
    T::splitBySection(list, 1, optimized, &a, &b);
    EXPECT_EQ(a, (std::vector<int>{1}));
    EXPECT_EQ(b, (std::vector<int>{2, 4}));
    // Sub-GHz: every band but 2.4 GHz.
    T::splitBySection(list, 2, optimized, &a, &b);
    EXPECT_EQ(a, (std::vector<int>{1}));
    EXPECT_EQ(b, (std::vector<int>{2, 4}));
}

TEST(AccessPointTable, AHeaderTouchChoosesTheColumnOrTogglesItsOrder) {
    struct Case {
        T::Sort before;
        uint8_t touched;
        T::Sort after;
    };
    const Case cases[] = {
        {{S::Ssid, 0}, S::Rssi, {S::Rssi, 1}},  // RSSI starts strongest first
        {{S::Rssi, 1}, S::Rssi, {S::Rssi, 0}}, {{S::Rssi, 0}, S::Rssi, {S::Rssi, 1}},
        {{S::Rssi, 7}, S::Rssi, {S::Rssi, 0}},  // any order but ascending counts as descending
        {{S::Rssi, 1}, S::Ssid, {S::Ssid, 0}}, {{0, 0}, S::GradePercent, {S::GradePercent, 0}},
    };
    for (const Case& c : cases) {
        const T::Sort after = T::afterHeaderTouch(c.before, c.touched);
        EXPECT_EQ(after.criterion, c.after.criterion);
        EXPECT_EQ(after.order, c.after.order) << int(c.before.criterion) << "/" << int(c.before.order);
    }
    EXPECT_EQ(T::headerTitle("RSSI", true, 1), "RSSI-");
    EXPECT_EQ(T::headerTitle("RSSI", true, 0), "RSSI+");
    EXPECT_EQ(T::headerTitle("RSSI", false, 1), "RSSI");
}

TEST(AccessPointTable, SignalBarRunsFromRedThroughYellowToGreen) {
    struct Case {
        float rssi;
        float percent;
        uint8_t r, g, b;
    };
    const Case cases[] = {
        {-120.0f, 10.0f, 255, 0, 0},  {-90.0f, 10.0f, 255, 0, 0},   {-75.0f, 30.0f, 255, 127, 0},
        {-60.0f, 50.0f, 255, 255, 0}, {-45.0f, 75.0f, 127, 255, 0}, {-30.0f, 100.0f, 0, 255, 0},
        {0.0f, 100.0f, 0, 255, 0},    {NAN, 10.0f, 255, 0, 0},
    };
    for (const Case& c : cases) {
        const T::SignalBar bar = T::signalBar(c.rssi);
        EXPECT_NEAR(bar.percent, c.percent, 1e-4f) << c.rssi;
        EXPECT_EQ(bar.red, c.r) << c.rssi;
        EXPECT_EQ(bar.green, c.g) << c.rssi;
        EXPECT_EQ(bar.blue, c.b) << c.rssi;
    }
    // No jump at the joins.
    EXPECT_NEAR(T::signalBar(-60.001f).percent, T::signalBar(-59.999f).percent, 0.01f);
    EXPECT_NEAR(T::signalBar(-90.0f).percent, T::signalBar(-89.999f).percent, 0.01f);
}

TEST(AccessPointTable, ChannelFrequencyAndModeTexts) {
    struct Case {
        int32_t band;
        uint16_t channel;
        int32_t width;
        int32_t secondary;
        std::string channelText;
        std::string frequency;
    };
    // At 40 MHz the suffix reads as HT40+ / HT40-: "+" when the secondary channel lies above
    // the primary (secondaryChannel 1), "-" when below (2).
    const Case cases[] = {
        {0, 6, 20, 0, "6", "2.437"},    {0, 14, 20, 0, "14", "2.484"},    {0, 6, 40, 1, "6+", "2.437"},
        {0, 11, 40, 2, "11-", "2.462"}, {0, 6, 80, 1, "6", "2.437"},      {0, 15, 20, 0, "15", "0.000"},
        {1, 36, 40, 1, "36+", "5.180"}, {1, 104, 40, 2, "104-", "5.520"}, {2, 3, 40, 1, "3", "0.000"},
    };
    for (const Case& c : cases) {
        AccessPoint a;
        a.band = c.band;
        a.channel = c.channel;
        a.channelWidth = c.width;
        a.secondaryChannel = c.secondary;
        EXPECT_EQ(T::channelText(a), c.channelText) << c.band << "/" << c.channel;
        EXPECT_EQ(T::frequencyText(a), c.frequency) << c.band << "/" << c.channel;
    }
    // The Japanese interface reads the suffix the same way.
    const Localization japanese(cocos2d::LanguageType::JAPANESE);
    EXPECT_EQ(japanese.lookup("SSID_BAND_LOWER"), "+");
    EXPECT_EQ(japanese.lookup("SSID_BAND_UPPER"), "-");

    using P = AccessPoint::Protocol;
    EXPECT_EQ(T::modeText(P::Protocol80211b | P::Protocol80211g | P::Protocol80211n),
              localizedString("SSID_MODE_B") + "/" + localizedString("SSID_MODE_G") + "/" +
                  localizedString("SSID_MODE_N"));
    EXPECT_EQ(T::modeText(P::Protocol80211ax | P::Protocol80211a),
              localizedString("SSID_MODE_A") + "/" + localizedString("SSID_MODE_AX"));
    EXPECT_EQ(T::modeText(0), "");

    EXPECT_EQ(T::securityText(4), localizedString("SSID_SECURITY_WPA2"));
    EXPECT_EQ(T::securityText(-1), "?");
    EXPECT_EQ(T::securityText(5), "?");
    EXPECT_FALSE(T::showsLock(0, 2));
    EXPECT_FALSE(T::showsLock(1, 0));
    EXPECT_TRUE(T::showsLock(1, 2));
    EXPECT_TRUE(T::showsLock(-1, -1));  // unknown security is not shown as open

    EXPECT_EQ(T::rssiText(-43.4f), "-43 dBm");
    EXPECT_EQ(T::rssiText(-100.0f), "-100 dBm");
    EXPECT_EQ(T::rssiText(NAN), "-- dBm");
    EXPECT_EQ(T::bssidText({0x0A, 0xB1, 0, 0x7f, 0xff, 5}), "[0a:b1:00:7f:ff:05]");
}

TEST(AccessPointTable, SsidTextIsTheBroadcastBytesShownWellFormed) {
    AccessPoint a;
    const std::string raw = "Caf\xC3\xA9-\xFF\xC3";  // é, then a stray byte and a cut sequence
    a.ssidLength = static_cast<uint8_t>(raw.size());
    std::copy(raw.begin(), raw.end(), a.ssid.begin());
    EXPECT_EQ(T::ssidText(a), "Caf\xC3\xA9-\xEF\xBF\xBD\xEF\xBF\xBD");

    const std::string withNul("Lab\0Guest", 9);
    a.ssid = {};
    std::copy(withNul.begin(), withNul.end(), a.ssid.begin());
    a.ssidLength = 9;
    EXPECT_EQ(T::ssidText(a), "Lab");
    a.ssidLength = 0;
    EXPECT_EQ(T::ssidText(a), "");
    a.ssid.fill('x');
    a.ssidLength = 200;  // a corrupt length reads no further than the 32 bytes
    EXPECT_EQ(T::ssidText(a), std::string(32, 'x'));
}

TEST(AccessPointTable, OptimisedChannelShowsTheRecommendation) {
    AccessPoint a;
    a.band = 0;
    a.channel = 6;
    a.channelWidth = 20;
    EXPECT_EQ(T::optimizedChannelText(a, 11), "6->11");
    EXPECT_EQ(T::optimizedChannelText(a, 0), "6->?");
    EXPECT_EQ(T::optimizedChannelText(a, 6), "6");
    a.channelWidth = 40;
    a.secondaryChannel = 1;
    const std::string s = localizedString("SSID_BAND_LOWER");
    EXPECT_EQ(T::optimizedChannelText(a, 11), T::cutToBytes("6" + s + "->11" + s, 14));

    // A cut at 14 bytes never splits a character of a localised suffix.
    EXPECT_EQ(T::cutToBytes("165\xE4\xB8\x8A->161\xE4\xB8\x8A", 14), "165\xE4\xB8\x8A->161\xE4\xB8\x8A");
    EXPECT_EQ(T::cutToBytes("165\xE4\xB8\x8A->161\xE4\xB8\x8A", 13), "165\xE4\xB8\x8A->161");
    EXPECT_EQ(T::cutToBytes("12345678901234", 14), "12345678901234");
    EXPECT_EQ(T::cutToBytes("\xE8\xA9\x95\xE4\xBE\xA1\xE4\xB8\xAD\xE3\x81\xA7\xE3\x81\x99", 14),
              "\xE8\xA9\x95\xE4\xBE\xA1\xE4\xB8\xAD\xE3\x81\xA7");
    EXPECT_EQ(T::cutToBytes("", 3), "");
}

TEST(AccessPointTable, GradesClampAndTakeTheirLetters) {
    struct Case {
        float grade;
        const char* key;
        std::string percent;
    };
    const Case cases[] = {
        {89.6f, "SSID_GRADE_B", "90%"}, {95.0f, "SSID_GRADE_A", "95%"}, {120.0f, "SSID_GRADE_A", "100%"},
        {-5.0f, "SSID_GRADE_F", "0%"},  {NAN, "SSID_GRADE_F", "0%"},    {70.0f, "SSID_GRADE_C", "70%"},
        {60.0f, "SSID_GRADE_D", "60%"}, {59.9f, "SSID_GRADE_F", "60%"},
    };
    for (const Case& c : cases) {
        const float g = T::clampedGrade(c.grade);
        EXPECT_STREQ(T::gradeKey(g), c.key) << c.grade;
        EXPECT_EQ(T::gradePercentText(g), c.percent) << c.grade;
        EXPECT_EQ(T::gradeLetterText(g), localizedString(c.key));
        EXPECT_EQ(T::compactGradeText(g), T::cutToBytes(localizedString(c.key) + "(" + c.percent + ")", 14));
    }
}

TEST(AccessPointTable, OptimisationListTakesTwentyAndRemovesOnlyWhatItHolds) {
    T::BssidList list{};
    for (uint8_t i = 1; i <= 20; ++i) {
        ASSERT_TRUE(T::addOptimized(&list, {1, 0, 0, 0, 0, i}));
    }
    const T::BssidList full = list;
    EXPECT_FALSE(T::addOptimized(&list, {1, 0, 0, 0, 0, 21}));
    EXPECT_EQ(list, full);
    EXPECT_FALSE(T::addOptimized(&list, {}));
    EXPECT_TRUE(T::removeOptimized(&list, {1, 0, 0, 0, 0, 7}));
    EXPECT_TRUE(T::isZero(list[6]));
    EXPECT_FALSE(T::removeOptimized(&list, {1, 0, 0, 0, 0, 7}));
    EXPECT_FALSE(T::removeOptimized(&list, {}));
    EXPECT_TRUE(T::addOptimized(&list, {2, 0, 0, 0, 0, 1}));  // into the freed entry
    EXPECT_EQ(list[6], (T::Bssid{2, 0, 0, 0, 0, 1}));
}

TEST(AccessPointTable, GradingIndicatorWhileTheBandLacksSweeps) {
    EXPECT_TRUE(T::gradingIndicatorShown(true, 0, 99, 500));
    EXPECT_FALSE(T::gradingIndicatorShown(true, 0, 100, 0));
    EXPECT_TRUE(T::gradingIndicatorShown(true, 1, 500, 0));
    EXPECT_FALSE(T::gradingIndicatorShown(false, 0, 0, 0));
    EXPECT_FALSE(T::gradingIndicatorShown(true, 2, 0, 0));
}

TEST(AccessPointTable, ReloadKeepsTheRowsAtTheirDistanceFromTheTop) {
    using cocos2d::Vec2;
    Vec2 out;
    // Scrolled 40 points down a list that then grows by 60 points below.
    ASSERT_TRUE(T::keptOffset(Vec2(0, -60), Vec2(0, -100), 460, Vec2(0, -160), &out));
    EXPECT_FLOAT_EQ(out.y, -120.0f);
    // A list that shrinks: the same distance where it still fits, else its end (offset 0).
    ASSERT_TRUE(T::keptOffset(Vec2(0, -90), Vec2(0, -100), 300, Vec2(0, -20), &out));
    EXPECT_FLOAT_EQ(out.y, -10.0f);
    ASSERT_TRUE(T::keptOffset(Vec2(0, 0), Vec2(0, -100), 300, Vec2(0, -50), &out));
    EXPECT_FLOAT_EQ(out.y, 0.0f);
    // Pulled 30 points past the end, or past the top: the rows stay where the finger holds them,
    // as far past the end as before when the list shrinks.
    ASSERT_TRUE(T::keptOffset(Vec2(0, 30), Vec2(0, -100), 460, Vec2(0, -160), &out));
    EXPECT_FLOAT_EQ(out.y, -30.0f);
    ASSERT_TRUE(T::keptOffset(Vec2(0, 30), Vec2(0, -100), 300, Vec2(0, -40), &out));
    EXPECT_FLOAT_EQ(out.y, 30.0f);
    ASSERT_TRUE(T::keptOffset(Vec2(0, -130), Vec2(0, -100), 460, Vec2(0, -160), &out));
    EXPECT_FLOAT_EQ(out.y, -190.0f);
    // Content that fits, or an empty container: the reload's own.
    EXPECT_FALSE(T::keptOffset(Vec2(0, -60), Vec2(0, -100), 200, Vec2(0, 40), &out));
    EXPECT_FALSE(T::keptOffset(Vec2(0, -60), Vec2(0, -100), 0, Vec2(0, -10), &out));
}

}  // namespace
