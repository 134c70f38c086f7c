/*
 * Exercises channel grading on an application state filled by hand with sweeps and access points.
 * A test stores sweeps, adds networks and calls grade, which selects the band and forces a pass;
 * the pass writes its counts, utilisation, grade and recommendation into the access points, where
 * the tests read them. Grading needs 100 stored sweeps and recommendations need 101, so the sweep
 * counts chosen here decide how far a pass gets. Expected values are worked out from levels
 * relative to the band minimum. The state is a singleton, which is why the fixture resets it
 * before each test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "accessory/ChannelUtilization.h"
#include "core/AccessPoint.h"
#include "core/AppState.h"

namespace {

constexpr int32_t k2p4 = 0;
constexpr int32_t k5 = 1;
// Band minima of the fixture; distinct so that a pass reading the other band's
// minimum shows.
constexpr float kMinimum2p4 = -90;
constexpr float kMinimum5 = -100;

// Where a network sits: width in MHz, secondary 1 for a 40 MHz network reaching upwards and 2 for
// one reaching downwards. A 5 GHz block can be named by its centre in channel or by its centre in
// segment1, so {42, 80} and {36, 80, 0, 42} are the same block.
struct Placement {
    int32_t band;
    uint16_t channel;
    int32_t width;
    int32_t secondary = 0;
    uint32_t segment1 = 0;
};

// Tests that loop over cases call SetUp again for each one. That empties the access point list, so
// references returned by add in the previous round are no longer valid.
class ChannelUtilizationTest : public ::testing::Test {
  protected:
    AppState& state = *AppState::getInstance();

    void SetUp() override {
        state.accessPoints.clear();
        state.spectrum2p4GHz.clear();
        state.spectrum5GHz.clear();
        state.hardwareInfo = HardwareInfo();
        state.hardwareInfo.range2p4GHz.minimum = kMinimum2p4;
        state.hardwareInfo.range5GHz.minimum = kMinimum5;
        // One bin per MHz in both bands keeps the expected bins readable.
        state.hardwareInfo.sweepPoints[HardwareInfo::Band2p4GHz] = 100;
        // Bin 0 lies at 5145 MHz here and at 2400 MHz in the other band, so channel 36 at 20 MHz,
        // 5170 to 5190 MHz, starts at bin 25.
        state.hardwareInfo.sweepPoints[HardwareInfo::Band5GHz] = 715;
        // An all-zero BSSID marks a slot as free.
        for (auto& bssid : state.optimizationBssids)
            bssid.fill(0);
        state.utilizationPassCounter = 0;
        state.spectrumSettings.band = 0;
        nextBssid_ = 1;
    }

    void TearDown() override { state.accessPoints.clear(); }

    static float minimumOf(int32_t band) { return band == k5 ? kMinimum5 : kMinimum2p4; }
    SpectrumRecord& recordOf(int32_t band) { return band == k5 ? state.spectrum5GHz : state.spectrum2p4GHz; }

    // Stores `count` sweeps of `points` points; levelAt gives each bin's dBm.
    void storeSweeps(int32_t band, std::size_t count, std::size_t points,
                     const std::function<float(std::size_t)>& levelAt) {
        // Appends to what is already stored, so a test can call this twice to place older sweeps
        // in front of newer ones.
        SpectrumRecord& record = recordOf(band);
        for (std::size_t s = 0; s < count; ++s) {
            SweepRecord sweep;
            sweep.points.resize(points);
            for (std::size_t i = 0; i < points; ++i)
                sweep.points[i] = levelAt(i);
            // Times start at 0 again with each call, so after two calls it is the position in the
            // list that tells which sweeps are newer.
            sweep.timeMs = static_cast<int64_t>(s) * 100;
            record.sweeps.push_back(std::move(sweep));
        }
        record.binCount = static_cast<int32_t>(points);
    }
    // Sweeps at the band minimum: no channel is busy.
    void storeQuietSweeps(int32_t band, std::size_t count) {
        const float minimum = minimumOf(band);
        storeSweeps(band, count, band == k5 ? 715 : 100, [minimum](std::size_t) { return minimum; });
    }

    // Each network is allocated on its own, so the returned reference stays valid while further
    // ones are added. The BSSIDs count upwards and begin with 0x02, so they are unique and never
    // equal to a free all-zero slot.
    AccessPoint& add(const Placement& p, float rssi) {
        auto ap = std::make_unique<AccessPoint>();
        ap->band = p.band;
        ap->channel = p.channel;
        ap->channelWidth = p.width;
        ap->secondaryChannel = p.secondary;
        ap->channelSegment1 = p.segment1;
        ap->rssi = rssi;
        ap->bssid = {0x02, 0, 0, 0, static_cast<uint8_t>(nextBssid_ >> 8), static_cast<uint8_t>(nextBssid_)};
        ++nextBssid_;
        state.accessPoints.push_back(std::move(ap));
        return *state.accessPoints.back();
    }

    void putInOptimizationSection(const AccessPoint& ap, std::size_t slot = 0) {
        state.optimizationBssids[slot] = ap.bssid;
    }

    int counter() const { return state.utilizationPassCounter; }

    // Forces the pass, so the call counter need not have reached 100; the demand for enough sweeps
    // still applies.
    void grade(int32_t band) {
        state.spectrumSettings.band = band;
        ChannelUtilization::computeChannelUtilization(state, true);
    }

  private:
    int nextBssid_ = 1;
};

// ---- When a pass runs -------------------------------------------------------

TEST_F(ChannelUtilizationTest, FewerThan100SweepsGradeNothingHoweverOftenForced) {
    for (int32_t band : {k2p4, k5}) {
        // Starts each band with an empty record and the counter at 0, which the count of calls
        // below relies on.
        SetUp();
        SCOPED_TRACE(band);
        // One sweep fewer than a pass needs. Forcing skips the wait for the counter, not this
        // condition, and each skipped call still raises the counter by one.
        storeQuietSweeps(band, 99);
        AccessPoint& ap = add({band, band == k5 ? uint16_t(36) : uint16_t(6), 20}, -50);
        for (int call = 1; call <= 3; ++call) {
            grade(band);
            EXPECT_FALSE(ap.isGraded);
            EXPECT_EQ(counter(), call);
        }
    }
}

TEST_F(ChannelUtilizationTest, UnforcedPassRunsOnceTheCounterReaches100) {
    storeQuietSweeps(k2p4, 100);
    AccessPoint& ap = add({k2p4, 6, 20}, -50);
    // The counter is tested before it is raised. At 99 the first call just moves it to 100; the
    // second call finds 100, runs the pass and sets it back to 0.
    state.utilizationPassCounter = 99;
    ChannelUtilization::computeChannelUtilization(state, false);
    EXPECT_FALSE(ap.isGraded);
    EXPECT_EQ(counter(), 100);

    ChannelUtilization::computeChannelUtilization(state, false);
    EXPECT_TRUE(ap.isGraded);
    EXPECT_EQ(counter(), 0);
}

TEST_F(ChannelUtilizationTest, SkippedCallCountsAndWrapsPast255) {
    storeQuietSweeps(k2p4, 10);
    // Ten sweeps are too few, so even a forced call is skipped and counted, and the counter goes
    // from 255 to 0 as a byte would.
    state.utilizationPassCounter = 255;
    grade(k2p4);
    EXPECT_EQ(counter(), 0);
}

TEST_F(ChannelUtilizationTest, SubGHzBandGradesNothingAndLeavesTheCounter) {
    storeQuietSweeps(k2p4, 100);
    AccessPoint& ap = add({k2p4, 6, 20}, -50);
    state.utilizationPassCounter = 7;
    // Band 2 has no channels to grade, so the call returns before it touches the counter, unlike a
    // call skipped for want of sweeps.
    grade(2);
    EXPECT_FALSE(ap.isGraded);
    EXPECT_EQ(counter(), 7);
}

// ---- Grades -----------------------------------------------------------------

TEST_F(ChannelUtilizationTest, StrongNetworkOnACleanChannelGrades100InBothBands) {
    // The third placement names an 80 MHz block by its centre channel 42 instead of a 20 MHz
    // channel, so both ways into the 5 GHz span are covered.
    for (const Placement& p : {Placement{k2p4, 6, 20}, Placement{k5, 36, 20}, Placement{k5, 42, 80}}) {
        SetUp();
        SCOPED_TRACE(p.channel);
        storeQuietSweeps(p.band, 100);
        AccessPoint& ap = add(p, -20);
        grade(p.band);
        ASSERT_TRUE(ap.isGraded);
        EXPECT_FLOAT_EQ(ap.utilization, 0);
        EXPECT_FLOAT_EQ(ap.grade, 100);
    }
}

TEST_F(ChannelUtilizationTest, UtilisationAveragesTheSpanOverTheNewestSweeps) {
    // Half the network's own level above the minimum on every bin. 20 MHz at one
    // bin per MHz sums 20 bins and divides by 21.
    struct Case {
        Placement placement;
        float expectedGrade;
    };
    const float utilisation = 100.0f * 20 * 0.5f / 21;  // 47.62 %
    const Case cases[] = {
        // 0.5 * 50 + 20 + 0.1 * (100 - u) + 25 + 15
        {{k2p4, 6, 20}, 85 + 0.1f * (100 - utilisation)},
        // 0.4 * 50 + 10 + 0.05 * (100 - u) + 35 + 20 at -60 dBm
        {{k5, 36, 20}, 85 + 0.05f * (100 - utilisation)},
    };
    for (const Case& c : cases) {
        SetUp();
        SCOPED_TRACE(c.placement.band);
        const float rssi = -60;
        // Halfway is -75 dBm for the minimum of -90 and -80 dBm for -100, so each bin counts one
        // half in both bands. With the utilisation of 47.62 % the expected grades are 85 + 5.24 =
        // 90.24 and 85 + 2.62 = 87.62.
        const float halfway = (rssi + minimumOf(c.placement.band)) / 2;
        // Older sweeps at a different level must not count: only the newest 100 do.
        storeSweeps(c.placement.band, 20, c.placement.band == k5 ? 715 : 100,
                    [](std::size_t) { return -30.0f; });
        // These are stored last and fill the window of 100 exactly. If one of the 20 sweeps at -30
        // dBm slipped in, the average would rise above the expected value.
        storeSweeps(c.placement.band, 100, c.placement.band == k5 ? 715 : 100,
                    [halfway](std::size_t) { return halfway; });
        AccessPoint& ap = add(c.placement, rssi);
        grade(c.placement.band);
        EXPECT_NEAR(ap.utilization, utilisation, 1e-3);
        EXPECT_NEAR(ap.grade, c.expectedGrade, 1e-3);
    }
}

TEST_F(ChannelUtilizationTest, BinsBeyondTheStoredSweepAreNeverRead) {
    // The device claims 1000 points of 5 GHz sweep while 512 are stored: bin
    // position 512 lies at 5511.08 MHz.
    state.hardwareInfo.sweepPoints[HardwareInfo::Band5GHz] = 1000;
    const float rssi = -60;
    // Each stored bin is at the networks' own level and counts as fully busy, so the utilisation
    // shows directly how many bins were summed. The last bin of a span is part of the divisor but
    // not of the sum, which is why bins 483 to 510 give 27 / 28.
    storeSweeps(k5, 100, 512, [rssi](std::size_t) { return rssi; });
    AccessPoint& straddling = add({k5, 104, 20}, rssi);  // 5510-5530 MHz: bins 511 to 539
    AccessPoint& beyond = add({k5, 165, 20}, rssi);      // 5815-5835 MHz: bins 938 to 965
    AccessPoint& inside = add({k5, 100, 20}, rssi);      // 5490-5510 MHz: bins 483 to 510
    grade(k5);
    // Cut at the stored end: bin 511 alone is summed, over two bins' divisor.
    EXPECT_FLOAT_EQ(straddling.utilization, 50);
    EXPECT_FLOAT_EQ(beyond.utilization, 0);
    EXPECT_NEAR(inside.utilization, 100.0f * 27 / 28, 1e-3);
    for (const AccessPoint* ap : {&straddling, &beyond, &inside}) {
        EXPECT_TRUE(ap->isGraded);
        EXPECT_GE(ap->grade, 0);
        EXPECT_LE(ap->grade, 100);
    }

    // One short sweep among the newest cuts the span for all of them.
    state.spectrum5GHz.sweeps.back().points.resize(505);
    grade(k5);
    EXPECT_FLOAT_EQ(straddling.utilization, 0);
    EXPECT_NEAR(inside.utilization, 100.0f * 22 / 23, 1e-3);
}

TEST_F(ChannelUtilizationTest, NetworkWithoutUsableLevelIsNotGradedAndWeighsNothing) {
    // A level exactly at the minimum, one below it and one that is not a number: in each case
    // there is no height above the minimum to divide by or to compare.
    for (float offset : {0.0f, -5.0f, NAN}) {
        SetUp();
        SCOPED_TRACE(offset);
        // 101 sweeps rather than 100, so that the kNotGradable at the end is due to the level and
        // not to the stricter sweep count of the channel evaluations.
        storeQuietSweeps(k2p4, 101);
        AccessPoint& faint = add({k2p4, 6, 20}, kMinimum2p4 + offset);
        AccessPoint& clear = add({k2p4, 6, 20}, -60);
        grade(k2p4);
        EXPECT_FALSE(faint.isGraded);
        EXPECT_EQ(faint.grade, 0);
        EXPECT_FALSE(std::isnan(faint.utilization));
        EXPECT_FALSE(std::isnan(faint.coChannelInterference));
        // The faint network still counts as a neighbour on both sides, but adds no weight, so the
        // clear one keeps the 95 of an undisturbed channel.
        EXPECT_EQ(faint.coChannelCount, 1);
        EXPECT_EQ(clear.coChannelCount, 1);
        EXPECT_FLOAT_EQ(clear.coChannelInterference, 0);
        EXPECT_TRUE(clear.isGraded);
        EXPECT_FLOAT_EQ(clear.grade, 95);
        EXPECT_EQ(ChannelUtilization::gradeOnChannel2p4GHz(state, &faint, 1),
                  ChannelUtilization::kNotGradable);
    }
}

// ---- Pairs ------------------------------------------------------------------

struct PairCase {
    // Also becomes part of the generated test name, so it may hold only letters, digits and
    // underscores.
    const char* name;
    Placement first;
    float firstRssi;
    Placement second;
    float secondRssi;
    int coChannel;                    // both records' coChannelCount
    int adjacent;                     // both records' adjacentChannelCount
    float firstWeight, secondWeight;  // interference each received (co or adjacent)
    float firstGrade;
};

// Lets a failure print the case by name; without it the framework would dump the bytes of the
// struct.
std::ostream& operator<<(std::ostream& out, const PairCase& c) {
    return out << c.name;
}

class ChannelUtilization_Pairs : public ChannelUtilizationTest,
                                 public ::testing::WithParamInterface<PairCase> {};

// Expected grades start from the undisturbed value and lose the weight times its cost. In 2.4 GHz
// an equal co-channel neighbour gives 95 - 1.5 = 93.5, and in 5 GHz an equal adjacent one gives 90
// - 3.5 = 86.5. In the weak-strong case the first network starts at 85.625 because of its lower
// level, and loses 2 * 1.5 to reach 82.625.
TEST_P(ChannelUtilization_Pairs, CountsAndWeighsInterferenceOnce) {
    const PairCase& c = GetParam();
    storeQuietSweeps(c.first.band, 100);
    AccessPoint& a = add(c.first, c.firstRssi);
    AccessPoint& b = add(c.second, c.secondRssi);
    grade(c.first.band);

    EXPECT_EQ(a.coChannelCount, c.coChannel);
    EXPECT_EQ(b.coChannelCount, c.coChannel);
    EXPECT_EQ(a.adjacentChannelCount, c.adjacent);
    EXPECT_EQ(b.adjacentChannelCount, c.adjacent);
    // A pair is either co-channel or adjacent, never both, so the weights are read from the kind
    // that was counted and the first network's other kind must stay at 0. Pairs that are apart
    // take the adjacent branch with weights of 0.
    const bool co = c.coChannel > 0;
    EXPECT_FLOAT_EQ(co ? a.coChannelInterference : a.adjacentChannelInterference, c.firstWeight);
    EXPECT_FLOAT_EQ(co ? b.coChannelInterference : b.adjacentChannelInterference, c.secondWeight);
    EXPECT_FLOAT_EQ(co ? a.adjacentChannelInterference : a.coChannelInterference, 0);
    EXPECT_NEAR(a.grade, c.firstGrade, 1e-4);
}

// At -60 dBm a clean network grades 95 in 2.4 GHz and 90 in 5 GHz; one unit of
// co-channel weight costs 1.5 and 2 points, of adjacent weight 2.5 and 3.5.
// clang-format off
INSTANTIATE_TEST_SUITE_P(Table, ChannelUtilization_Pairs, ::testing::Values(
    PairCase{"ch6_ch6_equal", {k2p4, 6, 20}, -60, {k2p4, 6, 20}, -60, 1, 0, 1, 1, 93.5f},
    PairCase{"ch1_ch6_apart", {k2p4, 1, 20}, -60, {k2p4, 6, 20}, -60, 0, 0, 0, 0, 95},
    PairCase{"ch6_ch3_adjacent", {k2p4, 6, 20}, -60, {k2p4, 3, 20}, -60, 0, 1, 1, 1, 92.5f},
    PairCase{"ch3_ch6_adjacent", {k2p4, 3, 20}, -60, {k2p4, 6, 20}, -60, 0, 1, 1, 1, 92.5f},
    PairCase{"ch1_40above_ch5_co", {k2p4, 1, 40, 1}, -60, {k2p4, 5, 20}, -60, 1, 0, 1, 1, 93.5f},
    PairCase{"ch5_ch1_40above_co", {k2p4, 5, 20}, -60, {k2p4, 1, 40, 1}, -60, 1, 0, 1, 1, 93.5f},
    // Secondary on 13, the last channel a 40 MHz network may reach up to; its span runs to 14.
    PairCase{"ch9_40above_ch13_co", {k2p4, 9, 40, 1}, -60, {k2p4, 13, 20}, -60, 1, 0, 1, 1, 93.5f},
    PairCase{"ch9_40above_ch14_adjacent", {k2p4, 9, 40, 1}, -60, {k2p4, 14, 20}, -60, 0, 1, 1, 1, 92.5f},
    PairCase{"ch9_40below_ch5_40above_co", {k2p4, 9, 40, 2}, -60, {k2p4, 5, 40, 1}, -60, 1, 0, 1, 1, 93.5f},
    // 30 dB against 15 dB above the minimum: the stronger weighs 2, the weaker 0.
    PairCase{"ch6_strong_weak", {k2p4, 6, 20}, -60, {k2p4, 6, 20}, -75, 1, 0, 0, 2, 95},
    PairCase{"ch6_weak_strong", {k2p4, 6, 20}, -75, {k2p4, 6, 20}, -60, 1, 0, 2, 0, 82.625f},
    PairCase{"5G_ch36_ch36_co", {k5, 36, 20}, -60, {k5, 36, 20}, -60, 1, 0, 1, 1, 88},
    PairCase{"5G_ch36_40MHz_adjacent", {k5, 36, 20}, -60, {k5, 36, 40, 1}, -60, 0, 1, 1, 1, 86.5f},
    PairCase{"5G_ch36_ch40_apart", {k5, 36, 20}, -60, {k5, 40, 20}, -60, 0, 0, 0, 0, 90},
    PairCase{"5G_80MHz_named_two_ways_co", {k5, 42, 80}, -60, {k5, 36, 80, 0, 42}, -60, 1, 0, 1, 1, 88},
    PairCase{"5G_unplaceable_neighbour_ignored", {k5, 36, 20}, -60, {k5, 37, 20}, -60, 0, 0, 0, 0, 90}),
    [](const ::testing::TestParamInfo<PairCase>& info) { return std::string(info.param.name); });
// clang-format on

TEST_F(ChannelUtilizationTest, OptimizationNetworkIsNotCountedAgainstEarlierNetworks) {
    storeQuietSweeps(k2p4, 100);
    AccessPoint& first = add({k2p4, 6, 20}, -60);
    // The order matters: this network comes after the other in the list, and being in the
    // optimisation section keeps the pair from being counted on either side. In the recommendation
    // tests below it is added first, and its neighbours do count.
    AccessPoint& mine = add({k2p4, 6, 20}, -60);
    putInOptimizationSection(mine);
    grade(k2p4);
    EXPECT_EQ(first.coChannelCount, 0);
    EXPECT_EQ(mine.coChannelCount, 0);
}

TEST_F(ChannelUtilizationTest, PassClearsTheOtherBandAndKeepsHistoriesAsItShould) {
    // Three networks with results or history left from before: one in the other band, one that
    // gets graded, and one on channel 0. The pass must clear the old grade of the first and the
    // third although it grades neither.
    storeQuietSweeps(k2p4, 100);
    AccessPoint& other = add({k5, 36, 20}, -60);
    other.isGraded = true;
    other.grade = 80;
    AccessPoint& graded = add({k2p4, 6, 20}, -60);
    // The old entry goes away because histories are kept for networks in the optimisation section,
    // and this one is not in it.
    graded.pushChannelHistory(11);
    AccessPoint& unknown = add({k2p4, 0, 20}, -60);
    unknown.pushChannelHistory(1);
    unknown.isGraded = true;

    grade(k2p4);
    EXPECT_FALSE(other.isGraded);
    EXPECT_EQ(other.grade, 0);
    EXPECT_TRUE(graded.channelHistory.empty()) << "outside the optimisation section";
    EXPECT_FALSE(unknown.isGraded);
    EXPECT_EQ(unknown.channelHistory, std::vector<uint8_t>{1}) << "channel 0 is skipped";
}

// ---- Recommendations ---------------------------------------------------------

TEST_F(ChannelUtilizationTest, CrowdedChannelIsLeftForTheLastCleanCandidateIn2p4GHz) {
    // One sweep more than grading needs, because candidates are not tried with just 100.
    storeQuietSweeps(k2p4, 101);
    AccessPoint& mine = add({k2p4, 6, 20}, -60);
    // Slot 19 instead of the default 0, so a search that stops early in the section would miss the
    // network.
    putInOptimizationSection(mine, 19);
    for (int i = 0; i < 3; ++i)
        add({k2p4, 6, 20}, -60);
    grade(k2p4);
    // 95 less three times 1.5.
    EXPECT_FLOAT_EQ(mine.grade, 90.5f);  // three co-channel neighbours of equal level
    // Channels 1 and 11 are clean and tie at 95: the later one wins.
    EXPECT_EQ(mine.recommendedChannel, 11);
    EXPECT_FLOAT_EQ(mine.bestChannelGrade, 95);
    // The history receives the recommended channel, not the channel 6 the network is on.
    EXPECT_EQ(mine.channelHistory, std::vector<uint8_t>{11});
    // On channel 3 the three neighbours on 6 turn from co-channel into adjacent ones, at 2.5
    // points each: 95 - 7.5 = 87.5.
    EXPECT_FLOAT_EQ(ChannelUtilization::gradeOnChannel2p4GHz(state, &mine, 3), 87.5f);
}

TEST_F(ChannelUtilizationTest, CrowdedChannelIsLeftForTheFirstBetterCandidateIn5GHz) {
    storeQuietSweeps(k5, 101);
    AccessPoint& mine = add({k5, 36, 20}, -60);
    putInOptimizationSection(mine);
    add({k5, 36, 20}, -60);
    add({k5, 36, 20}, -60);
    grade(k5);
    // 90 less twice the 2 points of an equal co-channel neighbour. Unlike in 2.4 GHz, a later
    // candidate with the same grade does not replace an earlier one, so channel 40 stays ahead of
    // the higher channels.
    EXPECT_FLOAT_EQ(mine.grade, 86);
    // Every other 20 MHz channel grades 90 with interference counted as free: the
    // earliest keeps the tie.
    EXPECT_EQ(mine.recommendedChannel, 40);
    EXPECT_FLOAT_EQ(mine.bestChannelGrade, 90);
    EXPECT_EQ(mine.channelHistory, std::vector<uint8_t>{40});
}

TEST_F(ChannelUtilizationTest, OffRasterChannelIsComparedAtThreeQuartersOfItsGrade) {
    // Every bin carries the network's own level except those the network itself
    // sums, so every candidate is busier than the network's own channel.
    struct Case {
        uint16_t channel;
        uint8_t recommended;
        float bestGrade;
    };
    const Case cases[] = {
        // On 6 the reference is the full 95 and every candidate is below it.
        {6, 0, 0},
        // On 3 the reference is 71.25; channel 1 sums 10 busy bins of its 20
        // (utilisation 1000 / 21 %) and grades 90.24 at full weight.
        {3, 1, 85 + 0.1f * (100 - 1000.0f / 21)},
    };
    // For channel 3 the quiet bins are 12 to 31. Channel 1 sums bins 2 to 21, of which 2 to 11 are
    // busy; channel 6 has 15 busy bins and channel 11 has 20, so channel 1 grades best. It passes
    // 0.75 * 95 = 71.25 but would fail against the full 95.
    for (const Case& c : cases) {
        SetUp();
        SCOPED_TRACE(c.channel);
        const float rssi = -60;
        // The network sums the 20 bins from its lower edge, 2402 + 5 (c - 1) MHz.
        const std::size_t firstOwn = 2 + 5 * (c.channel - 1);
        storeSweeps(k2p4, 101, 100, [&](std::size_t bin) {
            return bin >= firstOwn && bin < firstOwn + 20 ? kMinimum2p4 : rssi;
        });
        AccessPoint& mine = add({k2p4, c.channel, 20}, rssi);
        putInOptimizationSection(mine);
        grade(k2p4);
        // The three-quarter factor enters the comparison alone; the stored grade stays at its full
        // value.
        EXPECT_FLOAT_EQ(mine.grade, 95);
        EXPECT_EQ(mine.recommendedChannel, c.recommended);
        EXPECT_NEAR(mine.bestChannelGrade, c.bestGrade, 1e-3);
        // Without a recommendation the history receives the network's present channel, so an entry
        // is added either way.
        EXPECT_EQ(mine.channelHistory,
                  std::vector<uint8_t>{c.recommended != 0 ? c.recommended : uint8_t(c.channel)});
    }
}

TEST_F(ChannelUtilizationTest, Wide5GHzNetworkIsTriedOnBlocksNamedItsOwnWay) {
    // A 40 MHz network whose segment names an 80 MHz block (5170-5250 MHz) is
    // tried on other 80 MHz blocks; only the block 5250-5330 MHz is quiet.
    const float rssi = -60;
    // Bin 0 is 5145 MHz, so 5250 to 5330 MHz are bins 105 to 184. The busy level equals the
    // network's own, which makes the other blocks fully used.
    storeSweeps(k5, 101, 715, [&](std::size_t bin) { return bin >= 105 && bin < 185 ? kMinimum5 : rssi; });
    AccessPoint& mine = add({k5, 36, 40, 0, 42}, rssi);
    putInOptimizationSection(mine);
    grade(k5);
    EXPECT_LT(mine.grade, 90);
    // 58 is the centre channel of the quiet block, 5000 + 5 * 58 = 5290 MHz; the recommendation is
    // named by block centre, as this network's segment is.
    EXPECT_EQ(mine.recommendedChannel, 58);
    EXPECT_FLOAT_EQ(mine.bestChannelGrade, 90);
}

TEST_F(ChannelUtilizationTest, RecommendationsNeedOneSweepMoreThanThePass) {
    storeQuietSweeps(k2p4, 100);
    AccessPoint& mine = add({k2p4, 6, 20}, -60);
    putInOptimizationSection(mine);
    // The neighbour pulls the present channel below 95, so channels 1 and 11 would be better. The
    // missing recommendation is therefore due to the sweep count, and the history records the
    // present channel 6.
    add({k2p4, 6, 20}, -60);
    grade(k2p4);
    EXPECT_TRUE(mine.isGraded);
    EXPECT_EQ(mine.recommendedChannel, 0);
    EXPECT_EQ(mine.channelHistory, std::vector<uint8_t>{6});
}

// ---- Channel evaluations --------------------------------------------------------

TEST_F(ChannelUtilizationTest, ChannelEvaluationsRefuseWhatTheyCannotGrade) {
    storeQuietSweeps(k2p4, 101);
    // The 5 GHz record is one sweep short for evaluations while the 2.4 GHz record has enough, so
    // the refusals on the 2.4 GHz side come from the pointer or the band.
    storeQuietSweeps(k5, 100);
    AccessPoint& two = add({k2p4, 6, 20}, -60);
    AccessPoint& five = add({k5, 36, 20}, -60);
    AccessPoint stray;
    // The band is set to match, so that the empty list is what the last check below runs into.
    stray.band = k2p4;
    const float no = ChannelUtilization::kNotGradable;
    EXPECT_EQ(ChannelUtilization::gradeOnChannel2p4GHz(state, nullptr, 6), no);
    EXPECT_EQ(ChannelUtilization::gradeOnChannel2p4GHz(state, &five, 6), no);
    EXPECT_EQ(ChannelUtilization::gradeOnChannel5GHz(state, &two, 36, 0, 0), no);
    EXPECT_EQ(ChannelUtilization::gradeOnChannel5GHz(state, &five, 40, 0, 0), no)
        << "100 sweeps are one too few";
    // Asking about the channel the network is already on is allowed and gives the grade of a clean
    // channel, 95.
    EXPECT_FLOAT_EQ(ChannelUtilization::gradeOnChannel2p4GHz(state, &two, 6), 95);
    // Outside 1 to 14 nothing is measured: 70 + 50 w.
    EXPECT_FLOAT_EQ(ChannelUtilization::gradeOnChannel2p4GHz(state, &two, 0), 95);
    EXPECT_FLOAT_EQ(ChannelUtilization::gradeOnChannel2p4GHz(state, &two, 15), 95);

    // This destroys the networks behind two and five, so neither may be used from here on.
    state.accessPoints.clear();
    EXPECT_EQ(ChannelUtilization::gradeOnChannel2p4GHz(state, &stray, 6), no) << "empty list";
}

TEST_F(ChannelUtilizationTest, FreeOptimizationSlotsMatchNoNetwork) {
    // Comparing BSSIDs alone would match each free slot, so an all-zero BSSID has to be ruled out.
    AccessPoint unnamed;  // all-zero BSSID, like every free slot
    EXPECT_FALSE(ChannelUtilization::isOptimizationAccessPoint(state, unnamed));
    AccessPoint& named = add({k2p4, 6, 20}, -60);
    EXPECT_FALSE(ChannelUtilization::isOptimizationAccessPoint(state, named));
    putInOptimizationSection(named, 19);
    EXPECT_TRUE(ChannelUtilization::isOptimizationAccessPoint(state, named));
}

}  // namespace
