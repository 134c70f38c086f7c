/*
 * Checks the building blocks of a CSV data log one by one: the dated file name, the creation of
 * the file, and the text of headers, frequency rows, time stamps and values. The text is mostly
 * compared with literal strings, so a changed comma, blank or decimal fails here. Two fixtures
 * deal with process-wide singletons: one closes the shared log around its tests, the other puts
 * back the settings it changes. A fixed calendar time keeps the expected names and stamps the same
 * on whatever day the tests run.
 */
#include "accessory/AccessoryModel.h"
#include "accessory/DataLogLines.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "core/AppState.h"
#include "core/DataLogFile.h"
#include "platform/FileUtils.h"
#include "support/TempFolder.h"

namespace {

// std::tm counts years from 1900 and months from 0, so 2 is March, while days count from 1.
std::tm march7At090503() {
    std::tm t{};
    t.tm_year = 2024 - 1900;
    t.tm_mon = 2;
    t.tm_mday = 7;
    t.tm_hour = 9;
    t.tm_min = 5;
    t.tm_sec = 3;
    return t;
}

// Empty parts are kept: "a,,b" gives three parts and a trailing separator adds an empty last one,
// so a stray comma in a row shows up in the count. Empty text gives one empty part.
std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::string::size_type start = 0;
    for (;;) {
        auto end = text.find(separator, start);
        // For the last part end is npos, and npos - start is still far more than what is left, so
        // substr clamps it to the end of the text.
        parts.push_back(text.substr(start, end - start));
        if (end == std::string::npos) {
            return parts;
        }
        start = end + 1;
    }
}

std::string contents(const std::string& path) {
    return cocos2d::FileUtils::getInstance()->getStringFromFile(path);
}

TEST(DataLogLines, FileNameCarriesTheLocalDateAndTime) {
    EXPECT_EQ(dataLogFileName(march7At090503()), "Tavik_20240307_090503.csv");
    EXPECT_EQ(dataLogFileName(march7At090503(), 2), "Tavik_20240307_090503_2.csv");
    EXPECT_EQ(dataLogFileName(march7At090503(), 13), "Tavik_20240307_090503_13.csv");
}

// DataLogFile is one shared instance, and createDataLogFile carries on with a log that is already
// open, so a log left open by another test would change the results here. TearDown runs before tmp
// is destroyed, so the file is closed while its folder still exists.
class DataLogCreateTest : public ::testing::Test {
  protected:
    void SetUp() override { log->close(); }
    void TearDown() override { log->close(); }
    DataLogFile* log = DataLogFile::getInstance();
    tavik_test::TempFolder tmp;
};

TEST_F(DataLogCreateTest, LogsOfTheSameSecondKeepEveryFile) {
    const std::string folder = tmp.path() + "/";
    std::string path;
    ASSERT_TRUE(createDataLogFile(*log, folder, march7At090503(), &path));
    EXPECT_EQ(path, folder + "Tavik_20240307_090503.csv");
    ASSERT_TRUE(log->write("first\n"));
    // Without this close the next call would return true with no new file and leave path as it
    // was.
    log->close();

    ASSERT_TRUE(createDataLogFile(*log, folder, march7At090503(), &path));
    // The time is the same, so the plain name is taken and the counter starts at 2. Reading the
    // files back at the end shows that the later starts did not truncate the earlier ones.
    EXPECT_EQ(path, folder + "Tavik_20240307_090503_2.csv");
    ASSERT_TRUE(log->write("second\n"));
    log->close();

    ASSERT_TRUE(createDataLogFile(*log, folder, march7At090503(), &path));
    EXPECT_EQ(path, folder + "Tavik_20240307_090503_3.csv");
    log->close();

    EXPECT_EQ(contents(folder + "Tavik_20240307_090503.csv"), "first\n");
    EXPECT_EQ(contents(folder + "Tavik_20240307_090503_2.csv"), "second\n");
}

TEST_F(DataLogCreateTest, SecondStartWhileOpenContinuesTheLog) {
    const std::string folder = tmp.path() + "/";
    ASSERT_TRUE(createDataLogFile(*log, folder, march7At090503()));
    std::string path = "untouched";
    std::tm later = march7At090503();
    later.tm_min = 6;
    // A start on an open log counts as success but does not set the path, which the preset text
    // makes visible. The line written afterwards lands in the first file.
    EXPECT_TRUE(createDataLogFile(*log, folder, later, &path));
    EXPECT_EQ(path, "untouched");
    ASSERT_TRUE(log->write("x\n"));
    log->close();
    EXPECT_EQ(contents(folder + "Tavik_20240307_090503.csv"), "x\n");
    EXPECT_FALSE(cocos2d::FileUtils::getInstance()->isFileExist(folder + "Tavik_20240307_090600.csv"));
}

TEST_F(DataLogCreateTest, FolderThatCannotTakeFilesFails) {
    // Nothing has made the folder "missing". The call reports that as failure and leaves the log
    // closed, so a later start is not taken for a continuation.
    EXPECT_FALSE(createDataLogFile(*log, tmp.path() + "/missing/", march7At090503()));
    EXPECT_FALSE(log->isOpen());
}

TEST(DataLogLines, FrequencyRows) {
    struct Case {
        int32_t band, region;
        uint8_t product;
        std::size_t values;  // 0: the bare label; SIZE_MAX: no row
        bool blankFirst;
        std::string first, second, last;
    };
    constexpr std::size_t kNoRow = std::numeric_limits<std::size_t>::max();
    // Both end frequencies are included, so 256 points have 255 gaps: band 2, region 0 runs from
    // 902 to 928 in steps of 26 / 255 = 0.102, and its second value prints as 902.10. For 512
    // points the step is 715 / 511 = 1.399, which gives 5146.4. A region or band outside the known
    // range gives an empty row.
    const Case cases[] = {
        {0, 0, 2, 96, true, "2400", "2401", "2495"},
        {0, 0, 6, 245, false, "2400.0", "2400.4", "2495.7"},
        {0, 0, 7, 245, false, "2400.0", "2400.4", "2495.7"},
        {0, 5, 10, 245, false, "2400.0", "2400.4", "2495.7"},
        {0, 0, 11, 0, false, "", "", ""},
        {0, 0, 3, kNoRow, false, "", "", ""},
        {1, 0, 2, 512, true, "5145.0", "5146.4", "5860.0"},
        {1, 0, 11, 512, true, "5145.0", "5146.4", "5860.0"},
        {2, 0, 11, 256, false, "902.00", "902.10", "928.00"},
        {2, 1, 11, 256, false, "755.00", "755.13", "787.00"},
        {2, 2, 11, 256, false, "862.00", "862.03", "869.00"},
        {2, 3, 11, 256, false, "916.00", "916.05", "928.00"},
        {2, 4, 11, 256, false, "917.00", "917.03", "924.00"},
        {2, 5, 11, 256, false, "866.00", "866.24", "927.00"},
        {2, 6, 11, 256, false, "299.00", "299.18", "345.00"},
        {2, 7, 11, 256, false, "387.00", "387.30", "464.00"},
        {2, 8, 11, kNoRow, false, "", "", ""},
        {2, -1, 11, kNoRow, false, "", "", ""},
        {3, 0, 11, kNoRow, false, "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("band " + std::to_string(c.band) + " region " + std::to_string(c.region) + " product " +
                     std::to_string(c.product));
        const std::string row = dataLogFrequencyRow(c.band, c.region, c.product);
        if (c.values == kNoRow) {
            EXPECT_EQ(row, "");
            continue;
        }
        const std::string label = "Freq (MHz):,";
        // This has to be an ASSERT, because substr below throws when the row is shorter than the
        // label. It ends the whole test, and the trace above tells which case stopped it.
        ASSERT_EQ(row.compare(0, label.size(), label), 0) << row;
        if (c.values == 0) {
            EXPECT_EQ(row, label);
            continue;
        }
        std::string list = row.substr(label.size());
        // The blank is checked before it is removed; a blank found after that is an error.
        // Indexing an empty list is allowed here and reads the terminating null.
        EXPECT_EQ(list[0] == ' ', c.blankFirst);
        if (c.blankFirst) {
            list.erase(0, 1);
        }
        EXPECT_EQ(list.find(' '), std::string::npos);
        const auto values = split(list, ',');
        // Guards values[1], since split gives a single part for an empty list.
        ASSERT_EQ(values.size(), c.values);
        EXPECT_EQ(values[0], c.first);
        EXPECT_EQ(values[1], c.second);
        EXPECT_EQ(values.back(), c.last);
    }
}

// AppState is shared by the whole process, so the fields changed here are saved and restored
// around each test.
class DataLogStateTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The order must match the fields of Saved. The two range limits are both floats, so
        // swapping them would compile and restore them the wrong way round.
        saved_ = {state.commonSettings.spectrumMode,  state.hardwareInfo.product,
                  state.hardwareInfo.powerRangeLow,   state.hardwareInfo.powerRangeHigh,
                  state.powerSettings.timeScaleIndex, state.hardwareInfo.timeScales};
    }
    void TearDown() override {
        state.commonSettings.spectrumMode = saved_.spectrumMode;
        state.hardwareInfo.product = saved_.product;
        state.hardwareInfo.powerRangeLow = saved_.rangeLow;
        state.hardwareInfo.powerRangeHigh = saved_.rangeHigh;
        state.powerSettings.timeScaleIndex = saved_.timeScaleIndex;
        state.hardwareInfo.timeScales = saved_.timeScales;
    }
    // Puts the wanted time scale between two others and selects index 1, so code that took the
    // first or last entry would show 0.01 or 1 second instead.
    void powerMeter(float secondsPerDivision, float rangeLow, float rangeHigh) {
        state.commonSettings.spectrumMode = 0;
        state.hardwareInfo.timeScales = {0.01f, secondsPerDivision, 1.0f};
        state.powerSettings.timeScaleIndex = 1;
        state.hardwareInfo.powerRangeLow = rangeLow;
        state.hardwareInfo.powerRangeHigh = rangeHigh;
    }

    AppState& state = *AppState::getInstance();

  private:
    struct Saved {
        uint8_t spectrumMode, product;
        float rangeLow, rangeHigh;
        int32_t timeScaleIndex;
        std::vector<float> timeScales;
    } saved_;
};

TEST_F(DataLogStateTest, ScaleLineFollowsTheMode) {
    state.commonSettings.spectrumMode = 1;
    EXPECT_EQ(dataLogScaleLine(state), "Spectrum Mode :: Frequency: MHz :: Amplitude: dBm\n");
    powerMeter(0.1f, -50.0f, -10.0f);
    // The range is spread over 8 divisions: (-10 - -50) / 8 = 5.00, and below (20 - -60) / 8 =
    // 10.00. Times under a second are written in milliseconds, with the m ahead of the comma.
    EXPECT_EQ(dataLogScaleLine(state), "time:,100 m,s/div, Power:,5.00 ,dBm/div,\n");
    powerMeter(2.0f, -60.0f, 20.0f);
    EXPECT_EQ(dataLogScaleLine(state), "time:,2 ,s/div, Power:,10.00 ,dBm/div,\n");
}

TEST_F(DataLogStateTest, HeaderBlocks) {
    state.commonSettings.spectrumMode = 1;
    state.hardwareInfo.product = productCodeOf(ModelCode::TavikS1G);
    // The first flag adds the scale line, the second picks the spectrum header with its frequency
    // row or the power header without one.
    EXPECT_EQ(dataLogHeader(state, true, true, 0, 0),
              "Spectrum\nSpectrum Mode :: Frequency: MHz :: Amplitude: dBm\nFreq (MHz):,\n");
    // Region 8 has no frequency row, so that line is left out altogether instead of being written
    // empty.
    EXPECT_EQ(dataLogHeader(state, false, true, 2, 8), "Spectrum\n");
    EXPECT_EQ(dataLogHeader(state, false, true, 2, 6), "Spectrum\n" + dataLogFrequencyRow(2, 6, 11) + "\n");
    // A power header has no frequency row; its scale line is the current mode's.
    EXPECT_EQ(dataLogHeader(state, true, false, 0, 0),
              "Power\nSpectrum Mode :: Frequency: MHz :: Amplitude: dBm\n");
    powerMeter(0.1f, -50.0f, -10.0f);
    EXPECT_EQ(dataLogHeader(state, true, false, 0, 0), "Power\ntime:,100 m,s/div, Power:,5.00 ,dBm/div,\n");
    EXPECT_EQ(dataLogHeader(state, false, false, 1, 0), "Power\n");
}

TEST(DataLogLines, TimeStamps) {
    // std::tm holds no fraction of a second, so the milliseconds are zero.
    EXPECT_EQ(dataLogAbsoluteTimeStamp(march7At090503()), "2024-03-07 09:05:03.000,");
    EXPECT_EQ(dataLogRelativeTimeStamp(0), "0.000,");
    EXPECT_EQ(dataLogRelativeTimeStamp(1234), "1.234,");
    // The input is in milliseconds. A full day stays a plain count of seconds and does not wrap or
    // turn into hours.
    EXPECT_EQ(dataLogRelativeTimeStamp(86400000), "86400.000,");
}

TEST(DataLogLines, Values) {
    const float values[] = {-87.5f,
                            0.0f,
                            -3.14159f,
                            std::numeric_limits<float>::quiet_NaN(),
                            -std::numeric_limits<float>::quiet_NaN(),
                            -100.00006f};
    // A negative NaN is written without its sign, and -100.00006 rounds to -100.0001 at four
    // decimals.
    EXPECT_EQ(dataLogValues(values, 6, 4), "-87.5000,0.0000,-3.1416,nan,nan,-100.0001\n");
    EXPECT_EQ(dataLogValues(values, 1, 4), "-87.5000\n");
    EXPECT_EQ(dataLogValues(values, 0, 4), "\n");
    // A null pointer is treated like a count of 0, even with a count of 3: the line is empty but
    // still ends.
    EXPECT_EQ(dataLogValues(nullptr, 3, 4), "\n");
}

}  // namespace
