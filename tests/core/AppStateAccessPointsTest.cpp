/*
 * Checks how the application state merges scans into its list of networks and how it sorts that
 * list. Merge tests start from a reset state, hand over small scans and then inspect the list
 * entries and the top of the plot. Sorting tests fill the list directly and compare the resulting
 * order with groups of names, or with numeric keys for long random lists. All of them work on one
 * shared state object, so each test has to reset it or replace its list before relying on the
 * contents.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/AppState.h"
#include "support/AppStateReset.h"

namespace {

using Scan = std::vector<std::unique_ptr<AccessPoint>>;

// The first five address bytes are fixed, so two records count as the same network exactly when
// their last byte is equal. The time 1234 is far in the past, which lets a test tell a kept time
// from one set by the merge.
std::unique_ptr<AccessPoint> makeAp(uint8_t lastBssidByte, float rssi, int32_t band = 0) {
    auto ap = std::make_unique<AccessPoint>();
    ap->bssid = {0x10, 0x20, 0x30, 0x40, 0x50, lastBssidByte};
    ap->rssi = rssi;
    ap->band = band;
    ap->lastSeen = 1234;
    return ap;
}

// Each pair is the last address byte and the level, and one band applies to the whole scan.
// Entries keep the order given, which matters where one address is named twice.
Scan scanOf(std::initializer_list<std::pair<uint8_t, float>> entries, int32_t band = 0) {
    Scan scan;
    for (const auto& e : entries)
        scan.push_back(makeAp(e.first, e.second, band));
    return scan;
}

// Resets the state before each test, since the entries and settings of an earlier test would
// otherwise change the outcome. The pointer refers to the shared object and does not own it.
class AccessPointMergeTest : public ::testing::Test {
  protected:
    void SetUp() override {
        state = &tavik_test::resetAppState();
        state->displayRangeHigh = -10.0f;
    }

    AppState* state = nullptr;
};

TEST_F(AccessPointMergeTest, TheSameScanTwiceCountsEachNetworkTwice) {
    state->mergeAccessPoints(scanOf({{1, -60.0f}, {2, -70.0f}, {3, -80.0f}}), true);
    ASSERT_EQ(state->accessPoints.size(), 3u);
    std::vector<std::array<uint8_t, 4>> firstColors;
    for (const auto& ap : state->accessPoints) {
        EXPECT_EQ(ap->timesSeen, 1);
        EXPECT_EQ(ap->lastSeen, 1234) << "keepTimes keeps the record's time";
        // A network seen for the first time starts its animation at the minimum of its band, which
        // is -90 in the reset state.
        EXPECT_EQ(ap->animationStartLevel, -90.0f);
        EXPECT_EQ(ap->displayedLevel, ap->rssi);
        EXPECT_EQ(ap->targetLevel, ap->rssi);
        EXPECT_EQ(ap->appearProgress, 0.0f);
        EXPECT_EQ(ap->traceColor[3], 255);
        // The exact colour is not fixed, only that it is opaque and not close to black. It is
        // saved so that the second merge can be shown to keep it.
        EXPECT_GE(ap->traceColor[0] + ap->traceColor[1] + ap->traceColor[2], 240);
        firstColors.push_back(ap->traceColor);
    }
    // The shown level now differs from both the old level of -70 and the coming one of -65, so the
    // checks below can tell which of them the merge uses.
    state->accessPoints[1]->displayedLevel = -72.0f;  // mid-animation
    state->accessPoints[1]->appearProgress = 0.5f;

    // Taken before the merge, so the time the merge writes can be equal or later, even within the
    // same millisecond.
    const int64_t before = AppState::currentTimeMs();
    Scan again = scanOf({{1, -61.0f}, {2, -65.0f}, {3, -81.0f}});
    again[1]->ssidLength = 4;
    again[1]->channel = 11;
    state->mergeAccessPoints(std::move(again), false);

    ASSERT_EQ(state->accessPoints.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        const AccessPoint& ap = *state->accessPoints[i];
        EXPECT_EQ(ap.bssid[5], i + 1) << "entries keep their places";
        EXPECT_EQ(ap.timesSeen, 2);
        EXPECT_EQ(ap.traceColor, firstColors[i]);
        EXPECT_GE(ap.lastSeen, before);
    }
    const AccessPoint& second = *state->accessPoints[1];
    EXPECT_EQ(second.rssi, -65.0f);
    EXPECT_EQ(second.channel, 11);
    EXPECT_EQ(second.ssidLength, 4);
    // The new animation starts from the level on screen, -72, so the trace does not jump. Only the
    // target moves to -65, and the progress of the appearance carries on from 0.5.
    EXPECT_EQ(second.animationStartLevel, -72.0f);
    EXPECT_EQ(second.displayedLevel, -72.0f);
    EXPECT_EQ(second.targetLevel, -65.0f);
    EXPECT_EQ(second.appearProgress, 0.5f);
}

TEST_F(AccessPointMergeTest, DuplicateBssidsInTheFirstScanStayApartLaterOnesMerge) {
    // While the list is empty the merge appends every record without comparing addresses, so the
    // same address gives two entries.
    state->mergeAccessPoints(scanOf({{1, -60.0f}, {1, -62.0f}}), true);
    ASSERT_EQ(state->accessPoints.size(), 2u);
    EXPECT_EQ(state->accessPoints[0]->timesSeen, 1);
    EXPECT_EQ(state->accessPoints[1]->timesSeen, 1);

    // Once the list holds something, a new BSSID named twice in one scan merges
    // into the entry its first mention appended.
    state->mergeAccessPoints(scanOf({{5, -50.0f}, {5, -55.0f}}), true);
    // Two entries were there already and both mentions of 5 share the third. The later level, -55,
    // replaces -50 although it is weaker.
    ASSERT_EQ(state->accessPoints.size(), 3u);
    EXPECT_EQ(state->accessPoints[2]->timesSeen, 2);
    EXPECT_EQ(state->accessPoints[2]->rssi, -55.0f);

    // A known BSSID merges into the first entry that has it.
    state->mergeAccessPoints(scanOf({{1, -40.0f}}), true);
    EXPECT_EQ(state->accessPoints[0]->rssi, -40.0f);
    EXPECT_EQ(state->accessPoints[0]->timesSeen, 2);
    EXPECT_EQ(state->accessPoints[1]->timesSeen, 1);
}

TEST_F(AccessPointMergeTest, CountStopsAt9999) {
    state->mergeAccessPoints(scanOf({{1, -60.0f}}), true);
    struct Case {
        int32_t before, after;
    };
    // The count is overwritten before each merge, so the cases do not depend on each other. 9998
    // can still rise to the limit, 9999 stays, and 20000 is brought down to 9999 instead of being
    // kept.
    for (const Case c : {Case{9997, 9998}, Case{9998, 9999}, Case{9999, 9999}, Case{20000, 9999}}) {
        state->accessPoints[0]->timesSeen = c.before;
        state->mergeAccessPoints(scanOf({{1, -60.0f}}), true);
        EXPECT_EQ(state->accessPoints[0]->timesSeen, c.after) << c.before;
    }
}

TEST_F(AccessPointMergeTest, ChannelHistoryOfTheEntryCarriesOver) {
    state->mergeAccessPoints(scanOf({{1, -60.0f}}), true);
    // The entry's history is added behind the one the new record brings, so 3 comes first and 1,
    // 6, 11 follow. Without this step a merge would lose the channels collected so far.
    state->accessPoints[0]->channelHistory = {1, 6, 11};
    Scan scan = scanOf({{1, -60.0f}});
    scan[0]->channelHistory = {3};
    state->mergeAccessPoints(std::move(scan), true);
    EXPECT_EQ(state->accessPoints[0]->channelHistory, (std::vector<uint8_t>{3, 1, 6, 11}));
}

TEST_F(AccessPointMergeTest, PlotTopFollowsStrongNetworksOfTheCurrentBandOnly) {
    // The two bands get different minimums, so a start level of -95 can only come from the 5 GHz
    // range and not from the band on show.
    state->hardwareInfo.range2p4GHz = DbmRange{-100.0f, 0.0f};
    state->hardwareInfo.range5GHz = DbmRange{-95.0f, -5.0f};
    state->spectrumSettings.band = 0;
    state->displayRangeHigh = -30.0f;

    state->mergeAccessPoints(scanOf({{1, -20.0f}}, 1), true);  // 5 GHz while 2.4 GHz is shown
    EXPECT_EQ(state->displayRangeHigh, -30.0f);
    EXPECT_EQ(state->accessPoints[0]->animationStartLevel, -95.0f) << "its own band's minimum";

    // The new top is the level plus 2: -25 gives -23.
    state->mergeAccessPoints(scanOf({{2, -25.0f}}), true);  // new, above the top
    EXPECT_EQ(state->displayRangeHigh, -23.0f);

    // The level of -24 lies below the top of -23, but with the margin of 2 it reaches -22 and
    // still raises it.
    state->mergeAccessPoints(scanOf({{2, -24.0f}}), true);  // known: RSSI + 2 above the top
    EXPECT_EQ(state->displayRangeHigh, -22.0f);

    // -1 plus 2 would be 1, above the 2.4 GHz maximum of 0.
    state->mergeAccessPoints(scanOf({{3, -1.0f}}), true);  // pulled back to the band maximum
    EXPECT_EQ(state->displayRangeHigh, 0.0f);

    // A network at -80 raises nothing, so this shows that the limit is applied even when the merge
    // leaves the top alone.
    state->displayRangeHigh = 15.0f;  // too high before a merge of a weak network
    state->mergeAccessPoints(scanOf({{4, -80.0f}}), true);
    EXPECT_EQ(state->displayRangeHigh, 0.0f);
}

TEST_F(AccessPointMergeTest, EmptyScansAndNullEntriesChangeNothing) {
    state->mergeAccessPoints(Scan(), true);
    EXPECT_TRUE(state->accessPoints.empty());
    Scan scan;
    // The null comes first, so the test also shows that the merge goes on to the records after it.
    scan.push_back(nullptr);
    scan.push_back(makeAp(9, -50.0f));
    state->mergeAccessPoints(std::move(scan), true);
    ASSERT_EQ(state->accessPoints.size(), 1u);
    EXPECT_EQ(state->accessPoints[0]->bssid[5], 9);
}

// ---- Sorting -------------------------------------------------------------------

// Six networks whose keys exercise ties, prefixes, case, high bytes and NaN.
struct Fixture {
    const char* name;
    std::array<uint8_t, 6> bssid;
    const char* ssid;
    float rssi;
    uint16_t channel;
    uint8_t protocols;
    int32_t timesSeen;
    int32_t security;
    float utilization;
    float grade;
};

constexpr uint8_t b = AccessPoint::Protocol80211b, g = AccessPoint::Protocol80211g,
                  n = AccessPoint::Protocol80211n, a = AccessPoint::Protocol80211a,
                  ac = AccessPoint::Protocol80211ac;

// Several keys repeat on purpose: P and S share level and channel, P and T share utilization and
// grade, and the SSIDs of P and U differ only in case. Changing a value here can alter the
// expected groups of more than one criterion.
const Fixture kFixtures[] = {
    {"P", {0, 0, 0, 0, 0, 2}, "abc", -50.0f, 6, b | g, 3, 4, 10.0f, 80.0f},
    {"Q", {0, 0, 0, 0, 0, 1}, "ABD", NAN, 1, b, 9999, 0, 0.0f, 100.0f},
    {"R", {0, 0, 0, 0, 0, 3}, "ab", -70.0f, 11, a | n | ac, 1, 2, NAN, 0.0f},
    {"S", {0, 0, 0, 0, 0, 1}, "\xC3\xA9t\xC3\xA9", -50.0f, 6, 0, 3, 3, 50.0f, NAN},
    {"T", {0xFF, 0, 0, 0, 0, 0}, "", -30.0f, 36, g | n, 2, 1, 10.0f, 80.0f},
    {"U", {0x7F, 0, 0, 0, 0, 0}, "ABC", NAN, 149, b | g | n, 100, -1, 90.0f, 55.0f},
};

// Names are tied to record addresses, which stay the same when the owning pointers are moved or
// sorted. The map is valid only until the next call, because refilling the list destroys these
// records.
std::map<const AccessPoint*, std::string> fillList(AppState& state) {
    state.clearAccessPoints();
    std::map<const AccessPoint*, std::string> names;
    for (const Fixture& f : kFixtures) {
        auto ap = std::make_unique<AccessPoint>();
        ap->bssid = f.bssid;
        // Set first because the copy below uses it as its size. The terminating zero is not
        // stored, so the length alone marks the end.
        ap->ssidLength = static_cast<uint8_t>(std::strlen(f.ssid));
        std::memcpy(ap->ssid.data(), f.ssid, ap->ssidLength);
        ap->rssi = f.rssi;
        ap->channel = f.channel;
        ap->protocols = f.protocols;
        ap->timesSeen = f.timesSeen;
        ap->security = f.security;
        ap->utilization = f.utilization;
        ap->grade = f.grade;
        // Must come before the move, after which the local pointer is null.
        names[ap.get()] = f.name;
        state.accessPoints.push_back(std::move(ap));
    }
    return names;
}

// "Q,S|P" : groups in order; names inside a group tie and may come in any order.
std::vector<std::vector<std::string>> parseGroups(const std::string& text) {
    std::vector<std::vector<std::string>> groups(1);
    std::string name;
    // The added bar closes the last name. Every bar also opens a new group, so one empty group
    // remains at the end and is removed after the loop. "Q,S|P" becomes Q and S, then P.
    for (char c : text + "|") {
        if (c == ',' || c == '|') {
            groups.back().push_back(name);
            name.clear();
            if (c == '|')
                groups.emplace_back();
        } else {
            name += c;
        }
    }
    groups.pop_back();
    return groups;
}

// A record that was not in the list when the map was made throws here, so a lost or swapped record
// cannot pass unnoticed.
std::vector<std::string> order(const AppState& state,
                               const std::map<const AccessPoint*, std::string>& names) {
    std::vector<std::string> out;
    for (const auto& ap : state.accessPoints)
        out.push_back(names.at(ap.get()));
    return out;
}

// Takes the next names from the result, as many as the group holds, and compares both sides
// sorted. With "Q,U|R", the results Q, U, R and U, Q, R both pass, but Q, R, U does not.
void expectGroups(std::vector<std::string> actual, std::vector<std::vector<std::string>> groups,
                  const std::string& what) {
    std::size_t at = 0;
    for (auto& group : groups) {
        // Protects the iterators below from running past the end. It leaves only this function, so
        // the calling test carries on with its next case.
        ASSERT_LE(at + group.size(), actual.size()) << what;
        std::vector<std::string> got(actual.begin() + at, actual.begin() + at + group.size());
        std::sort(got.begin(), got.end());
        std::sort(group.begin(), group.end());
        EXPECT_EQ(got, group) << what << ": got " << ::testing::PrintToString(actual);
        at += group.size();
    }
    // Names left over after the last group mean that the list is longer than expected.
    EXPECT_EQ(at, actual.size()) << what;
}

TEST(AccessPointSort, EveryCriterionInBothOrders) {
    struct Case {
        uint8_t criteria;
        const char* ascending;  // descending is the reverse, group by group
    };
    const Case cases[] = {
        {SpectrumSettings::Bssid, "Q,S|P|R|U|T"},  // bytes unsigned, first byte most significant
        {SpectrumSettings::Ssid, "T|S|R|P,U|Q"},   // "" < bytes >= 128 < "ab" < "abc" = "ABC" < "ABD"
        {SpectrumSettings::Rssi, "Q,U|R|P,S|T"},   // NaN below every level
        {SpectrumSettings::Channel, "Q|P,S|R|T|U"},
        {SpectrumSettings::Mode, "S|R|Q|P|U|T"},  // "" a/n/ac/ b/ b/g/ b/g/n/ g/n/
        {SpectrumSettings::Frequency, "Q|P,S|R|T|U"},
        {SpectrumSettings::Count, "R|T|P,S|U|Q"},
        {SpectrumSettings::Security, "Q|R|S|P|T|U"},  // open WEP WPA WPA2 WPS unknown
        {SpectrumSettings::Utilization, "R|Q|P,T|S|U"},
        {SpectrumSettings::GradePercent, "S|R|U|P,T|Q"},
        {SpectrumSettings::Grade, "S|R|U|P,T|Q"},
    };
    // The state is not reset here; filling the list before every sort replaces whatever an earlier
    // test left in it.
    AppState& state = *AppState::getInstance();
    for (const Case& c : cases) {
        auto groups = parseGroups(c.ascending);
        auto names = fillList(state);
        state.sortAccessPointsUsingCriteria(c.criteria, SpectrumSettings::Ascending);
        expectGroups(order(state, names), groups, "criterion " + std::to_string(c.criteria) + " ascending");

        // Only the groups change places. Names within a group still tie, so their order remains
        // open.
        std::reverse(groups.begin(), groups.end());
        // An order value of 7 is expected to sort just like Descending. The casts give both values
        // one type, which the braced list needs.
        for (uint8_t descending : {uint8_t(SpectrumSettings::Descending), uint8_t(7)}) {
            // Refilling restores the starting order, so the sort does not begin with an already
            // sorted list, and the map has to be renewed with the new records.
            names = fillList(state);
            state.sortAccessPointsUsingCriteria(c.criteria, descending);
            expectGroups(order(state, names), groups,
                         "criterion " + std::to_string(c.criteria) + " order " + std::to_string(descending));
        }
    }
}

TEST(AccessPointSort, UnknownCriteriaAndShortListsAreLeftAlone) {
    AppState& state = *AppState::getInstance();
    // 0 and 12 lie directly outside the range of criteria, 1 to 11, and 255 is the largest value
    // the type can hold.
    for (uint8_t criteria : {0, 12, 255}) {
        auto names = fillList(state);
        state.sortAccessPointsUsingCriteria(criteria, SpectrumSettings::Ascending);
        EXPECT_EQ(order(state, names), (std::vector<std::string>{"P", "Q", "R", "S", "T", "U"}))
            << int(criteria);
    }
    state.clearAccessPoints();
    state.sortAccessPointsUsingCriteria(SpectrumSettings::Rssi, 0);
    EXPECT_TRUE(state.accessPoints.empty());
    state.accessPoints.push_back(makeAp(1, NAN));
    // Comparing the address shows that the single record itself stayed in place, not an equal
    // copy.
    const AccessPoint* only = state.accessPoints[0].get();
    state.sortAccessPointsUsingCriteria(SpectrumSettings::Ssid, 1);
    ASSERT_EQ(state.accessPoints.size(), 1u);
    EXPECT_EQ(state.accessPoints[0].get(), only);
}

// A long list (std::sort leaves insertion sort past 16 entries) full of NaN
// levels and repeated keys: every criterion must still give an ordered list and
// never read outside it (the sanitizer build checks the latter).
TEST(AccessPointSort, LongListsWithNaNAndDuplicatesSortCleanly) {
    AppState& state = *AppState::getInstance();
    // The fixed seed produces the same lists on every run, so a failure can be repeated.
    std::mt19937 random(7);
    // The key of the numeric criteria as a double, NaN as the lowest value.
    auto key = [](uint8_t criteria, const AccessPoint& ap) -> double {
        // NaN compares false with everything, so without this mapping the order checks below would
        // fail on a correctly sorted list.
        auto level = [](float v) { return std::isnan(v) ? -HUGE_VAL : double(v); };
        switch (criteria) {
            case SpectrumSettings::Bssid: {
                // Builds one number with the first byte most significant. Six bytes need 48 bits,
                // which a double holds exactly.
                double k = 0;
                for (uint8_t byte : ap.bssid)
                    k = k * 256 + byte;
                return k;
            }
            case SpectrumSettings::Rssi:
                return level(ap.rssi);
            case SpectrumSettings::Channel:
            case SpectrumSettings::Frequency:
                return ap.channel;
            case SpectrumSettings::Count:
                return static_cast<uint32_t>(ap.timesSeen);
            case SpectrumSettings::Utilization:
                return level(ap.utilization);
            case SpectrumSettings::GradePercent:
            case SpectrumSettings::Grade:
                return level(ap.grade);
            default:
                // A constant key satisfies both comparisons, so for these criteria the loop checks
                // only that the sort finishes and keeps all 300 entries.
                return 0;  // SSID, mode and security orders: the table above
        }
    };
    for (uint8_t criteria = 1; criteria <= 11; ++criteria) {
        // Each direction gets a newly filled list. The generator runs on between them, so the two
        // lists differ.
        for (uint8_t direction : {0, 1}) {
            state.clearAccessPoints();
            for (int i = 0; i < 300; ++i) {
                auto ap = makeAp(static_cast<uint8_t>(random() % 8),
                                 (random() % 3 == 0) ? NAN : -float(random() % 90));
                // Two first bytes and eight last bytes allow just 16 addresses for 300 records, so
                // duplicates are certain. 0xF0 would sort before 0x01 if bytes were compared as
                // signed.
                ap->bssid[0] = static_cast<uint8_t>(random() % 2 ? 0xF0 : 0x01);
                ap->utilization = (random() % 4 == 0) ? NAN : float(random() % 100);
                ap->grade = (random() % 4 == 0) ? NAN : float(random() % 100);
                ap->channel = static_cast<uint16_t>(random() % 14);
                ap->security = static_cast<int32_t>(random() % 7) - 1;
                ap->protocols = static_cast<uint8_t>(random() % 64);
                ap->timesSeen = static_cast<int32_t>(random() % 5);
                ap->ssidLength = static_cast<uint8_t>(random() % 4);
                // Fills the whole field although at most three bytes count, so bytes past the
                // length are not zero. The index stops at 4 and never picks the terminating zero.
                for (auto& byte : ap->ssid)
                    byte = static_cast<uint8_t>("aAbB\xC3"[random() % 5]);
                state.accessPoints.push_back(std::move(ap));
            }
            state.sortAccessPointsUsingCriteria(criteria, direction);
            ASSERT_EQ(state.accessPoints.size(), 300u);
            // Comparing neighbours is enough to prove the whole order. Equal keys are allowed in
            // both directions because of the many duplicates.
            for (std::size_t i = 1; i < state.accessPoints.size(); ++i) {
                const double previous = key(criteria, *state.accessPoints[i - 1]);
                const double current = key(criteria, *state.accessPoints[i]);
                if (direction == 0) {
                    ASSERT_LE(previous, current) << "criterion " << int(criteria) << " at " << i;
                } else {
                    ASSERT_GE(previous, current) << "criterion " << int(criteria) << " at " << i;
                }
            }
        }
    }
}

}  // namespace
