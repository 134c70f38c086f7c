// The spectrum menu's rules without a panel: band rows per accessory, slider grids and the
// percents they show, value texts, trace titles and colours, and the
// restart each control asks for.
#include "menus/SpectrumMenuRules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "core/HardwareInfo.h"

namespace {

namespace rules = spectrum_menu;
using Kind = rules::Restart::Kind;

HardwareInfo hardwareWith(bool b2p4, bool b5, bool subGHz, bool b900, bool b315, bool b433) {
    HardwareInfo info;
    info.supports2p4GHz = b2p4;
    info.supports5GHz = b5;
    info.supportsSubGHz = subGHz;
    info.supports900MHz = b900;
    info.supports315MHz = b315;
    info.supports433MHz = b433;
    return info;
}

// The keys are copied into strings so that whole lists compare by content and a failure prints
// both of them.
std::vector<std::string> keys(const std::vector<rules::BandRow>& rows) {
    std::vector<std::string> out;
    for (const rules::BandRow& row : rows) {
        out.push_back(row.titleKey);
    }
    return out;
}

TEST(SpectrumMenuRules, BandRowsAreTheAccessorysBandsInOrder) {
    EXPECT_EQ(keys(rules::bandRows(hardwareWith(true, true, false, true, true, true))),
              (std::vector<std::string>{"SPECTRUM_MENU_BAND_2_4GHZ", "SPECTRUM_MENU_BAND_5GHZ"}))
        << "the sub-GHz bands need the sub-GHz flag as well";

    const std::vector<rules::BandRow> subGHz =
        rules::bandRows(hardwareWith(false, false, true, true, true, true));
    // This has to be an ASSERT, as the lines below index up to element 7. The 900 MHz flag alone
    // gives six regional rows, numbered 0 to 5; 315 MHz follows as region 6 and 433 MHz as region
    // 7.
    ASSERT_EQ(subGHz.size(), 8u);
    EXPECT_STREQ(subGHz[0].titleKey, "SPECTRUM_MENU_BAND_900MHZ_US");
    EXPECT_STREQ(subGHz[5].titleKey, "SPECTRUM_MENU_BAND_900MHZ_SINGAPORE");
    EXPECT_STREQ(subGHz[6].titleKey, "SPECTRUM_MENU_BAND_315MHZ");
    EXPECT_STREQ(subGHz[7].titleKey, "SPECTRUM_MENU_BAND_433MHZ");
    for (uint8_t i = 0; i < 8; ++i) {
        EXPECT_EQ(subGHz[i].band, 2);
        EXPECT_EQ(subGHz[i].region, i);
    }

    const std::vector<rules::BandRow> only433 =
        rules::bandRows(hardwareWith(true, false, true, false, false, true));
    EXPECT_EQ(keys(only433),
              (std::vector<std::string>{"SPECTRUM_MENU_BAND_2_4GHZ", "SPECTRUM_MENU_BAND_433MHZ"}));
    EXPECT_TRUE(rules::bandRows(hardwareWith(false, false, false, true, true, true)).empty());
}

TEST(SpectrumMenuRules, CurrentBandRowMatchesTheRegionOnlyOnSubGHz) {
    // The list has nine rows: 2.4 GHz, 5 GHz, six for 900 MHz and 433 MHz. Region 3 is therefore
    // at row 2 + 3 = 5, but region 7 is at row 8 and not 9, because 315 MHz is missing. Rows must
    // be found by region, not by adding an offset. The size of the list stands for not found.
    const std::vector<rules::BandRow> rows =
        rules::bandRows(hardwareWith(true, true, true, true, false, true));
    struct Case {
        int32_t band;
        uint8_t region;
        std::size_t row;
    };
    const Case cases[] = {
        {0, 5, 0},            // a stale region does not matter on 2.4 GHz
        {1, 0, 1},            // 5 GHz
        {2, 0, 2},            // 900 MHz US
        {2, 3, 5},            // Japan
        {2, 7, 8},            // 433 MHz
        {2, 6, rows.size()},  // 315 MHz is not offered
        {7, 0, rows.size()},  // no such band
    };
    for (const Case& c : cases) {
        EXPECT_EQ(rules::bandRowOf(rows, c.band, c.region), c.row) << c.band << "/" << int(c.region);
    }
}

// Every grid value is shown at a percent that stands for it again: a refresh that moves the
// slider there writes the same value, however often it runs.
TEST(SpectrumMenuRules, EverySliderShowsAGridValueAtAPercentThatKeepsIt) {
    struct Grid {
        const char* name;
        float (*value)(int);
        int (*percent)(float);
    };
    const Grid grids[] = {
        {"refresh", rules::refreshIntervalForPercent, rules::percentForRefreshInterval},
        {"hold", rules::holdTimeForPercent, rules::percentForHoldTime},
        {"decay", rules::decayAmountForPercent, rules::percentForDecayAmount},
        {"average", rules::averageAmountForPercent, rules::percentForAverageAmount},
    };
    for (const Grid& grid : grids) {
        // Every whole percent is tried, and five rounds would reveal a value that creeps down by
        // one step per refresh. For example, 24 % means 20 s, which is shown at 10 %, and 10 %
        // means 20 s again. Exact comparison is right because both sides come from the same
        // function.
        for (int p = 0; p <= 100; ++p) {
            const float v = grid.value(p);
            float again = v;
            for (int round = 0; round < 5; ++round) {
                again = grid.value(grid.percent(again));
            }
            EXPECT_EQ(again, v) << grid.name << " at " << p << "%";
        }
    }
}

TEST(SpectrumMenuRules, SliderGridsAndTheirEnds) {
    struct Case {
        float (*value)(int);
        int percent;
        float expected;
    };
    // The refresh slider spans 120 s and rounds down to tens: 24 % is 28.8 s and gives 20, 25 %
    // gives 30. Above zero the least value is 20 s, so 1 % does not give 0 or 10. The other
    // sliders are linear, with 0.03 s, 0.1 dB and 0.04 s per percent.
    const Case cases[] = {
        {rules::refreshIntervalForPercent, 0, 0.0f},     {rules::refreshIntervalForPercent, 1, 20.0f},
        {rules::refreshIntervalForPercent, 24, 20.0f},   {rules::refreshIntervalForPercent, 25, 30.0f},
        {rules::refreshIntervalForPercent, 50, 60.0f},   {rules::refreshIntervalForPercent, 99, 110.0f},
        {rules::refreshIntervalForPercent, 100, 120.0f}, {rules::refreshIntervalForPercent, 130, 120.0f},
        {rules::refreshIntervalForPercent, -5, 0.0f},    {rules::holdTimeForPercent, 33, 0.99f},
        {rules::holdTimeForPercent, 100, 3.0f},          {rules::decayAmountForPercent, 20, 2.0f},
        {rules::decayAmountForPercent, 100, 10.0f},      {rules::averageAmountForPercent, 25, 1.0f},
        {rules::averageAmountForPercent, 100, 4.0f},
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(c.value(c.percent), c.expected) << c.percent << "%";
    }
}

TEST(SpectrumMenuRules, PercentsShownForStoredValues) {
    struct Case {
        int (*percent)(float);
        float value;
        int expected;
    };
    // Comparisons with NaN are false, so a plain range clamp may let it through; the refresh and
    // hold conversions must turn it into 0.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Values beyond the range are held at its ends: 500 s shows 100 % and -1 s shows 0 %. A hold
    // time of 1.0 s is off the grid and shows 33 %, which reads back as 0.99 s. The decay of 0.7
    // is slightly less than that as a float, so cutting off the fraction could give 6 instead of
    // 7.
    const Case cases[] = {
        {rules::percentForRefreshInterval, 0.0f, 0},     {rules::percentForRefreshInterval, 20.0f, 10},
        {rules::percentForRefreshInterval, 30.0f, 25},  // the first percent that still stands for 30 s
        {rules::percentForRefreshInterval, 60.0f, 50},   {rules::percentForRefreshInterval, 120.0f, 100},
        {rules::percentForRefreshInterval, 500.0f, 100}, {rules::percentForRefreshInterval, nan, 0},
        {rules::percentForHoldTime, 1.0f, 33},           {rules::percentForHoldTime, 3.0f, 100},
        {rules::percentForHoldTime, -1.0f, 0},           {rules::percentForHoldTime, nan, 0},
        {rules::percentForDecayAmount, 2.0f, 20},        {rules::percentForDecayAmount, 0.7f, 7},
        {rules::percentForAverageAmount, 1.0f, 25},      {rules::percentForAverageAmount, 40.0f, 100},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.percent(c.value), c.expected) << c.value;
    }
}

TEST(SpectrumMenuRules, ValueTexts) {
    // Zero is shown as the word passed in by the caller. Refresh intervals are printed as whole
    // seconds, the other three with two decimals.
    EXPECT_EQ(rules::refreshIntervalText(0.0f, "Always"), "Always");
    EXPECT_EQ(rules::refreshIntervalText(30.0f, "Always"), "30s");
    EXPECT_EQ(rules::refreshIntervalText(120.0f, "Always"), "120s");
    EXPECT_EQ(rules::holdTimeText(0.99f), "0.99s");
    EXPECT_EQ(rules::decayAmountText(2.0f), "2.00dB");
    EXPECT_EQ(rules::averageAmountText(1.0f), "1.00s");
}

TEST(SpectrumMenuRules, TraceTitlesColoursAndRows) {
    // The five colours belong to wave types 1 to 5, each at index type less one, and are packed as
    // red, green, blue: (10, 20, 30) becomes 0x0A141E. Type 0 has a fixed grey, and type 6 and
    // unknown types are white without reading the array.
    std::array<RgbColor, 5> colours = {RgbColor(1, 2, 3), RgbColor(10, 20, 30), RgbColor(4, 5, 6),
                                       RgbColor(7, 8, 9), RgbColor(0xAB, 0xCD, 0xEF)};
    EXPECT_EQ(rules::waveTitleKey(0), "SPECTRUM_WAVE_NONE");
    EXPECT_EQ(rules::waveTitleKey(6), "SPECTRUM_WAVE_HEAT_MAP");
    EXPECT_EQ(rules::waveTitleKey(7), "UNKNOWN");
    EXPECT_EQ(rules::waveColor(0, colours), 0xA6A6A6u);
    EXPECT_EQ(rules::waveColor(2, colours), 0x0A141Eu) << "decay takes the second colour";
    EXPECT_EQ(rules::waveColor(5, colours), 0xABCDEFu);
    EXPECT_EQ(rules::waveColor(6, colours), 0xFFFFFFu);
    EXPECT_EQ(rules::waveColor(200, colours), 0xFFFFFFu);
    EXPECT_EQ(rules::waveTypeOfRow(0), 0);
    EXPECT_EQ(rules::waveTypeOfRow(6), 6);
    // A row outside 0 to 6 falls back to type 0, no trace, and so never yields an invalid wave
    // type.
    EXPECT_EQ(rules::waveTypeOfRow(7), 0);
    EXPECT_EQ(rules::waveTypeOfRow(-1), 0);
}

TEST(SpectrumMenuRules, RestartEachControlAsksFor) {
    // The arguments follow the order kind, apply, reset, keep, and all three flags are spelled
    // out, so no expectation below leans on the defaults of Restart.
    auto r = [](Kind kind, bool apply, bool reset, bool keep) {
        rules::Restart restart;
        restart.kind = kind;
        restart.applySettings = apply;
        restart.resetData = reset;
        restart.keepAccessPoints = keep;
        return restart;
    };
    const rules::Restart none;
    struct Case {
        const char* what;
        rules::Restart asked;
        rules::Restart expected;
    };
    // Argument order differs between the rules: displayModeRestart takes the mode first and the
    // scans-alongside flag second, accessPointTableRestart the other way round. Swapping them
    // still compiles, since int and bool convert. Mode 1, the waterfall, never asks for a restart
    // with a scan here, and the band change is the only case that resets data and keeps the access
    // points.
    const Case cases[] = {
        {"real, scans interrupt", rules::displayModeRestart(0, false),
         r(Kind::RestartWithScan, false, false, false)},
        {"both, scans interrupt", rules::displayModeRestart(2, false),
         r(Kind::RestartWithScan, false, false, false)},
        {"real, scans alongside", rules::displayModeRestart(0, true), none},
        {"waterfall", rules::displayModeRestart(1, false), none},
        {"scan on, can scan", rules::scanningOnRestart(true, 2),
         r(Kind::RestartWithScan, true, false, false)},
        {"scan on, waterfall", rules::scanningOnRestart(true, 1), r(Kind::Restart, true, false, false)},
        {"scan on, cannot scan", rules::scanningOnRestart(false, 0), r(Kind::Restart, true, false, false)},
        {"scan off", rules::scanningOffRestart(), r(Kind::Restart, true, false, false)},
        {"table, scans alongside", rules::accessPointTableRestart(true, 0), none},
        {"table, scans interrupt", rules::accessPointTableRestart(false, 2),
         r(Kind::RestartWithScan, true, false, false)},
        {"table, waterfall", rules::accessPointTableRestart(false, 1), r(Kind::Restart, true, false, false)},
        {"band", rules::bandRestart(), r(Kind::Restart, true, true, true)},
        {"internal attenuation", rules::internalAttenuationRestart(), r(Kind::Restart, true, false, false)},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(c.asked == c.expected) << c.what;
    }
}

}  // namespace
