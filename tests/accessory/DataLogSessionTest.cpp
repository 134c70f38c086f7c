// The data log driven by measurements: start and stop requests, header blocks, the
// lines of sweeps, traces and the rolling strip, and logs that cannot go on.
#include <gtest/gtest.h>

#include <dirent.h>

#include <regex>

#include "SessionTestSupport.h"
#include "accessory/DataLogLines.h"

namespace {

using namespace session_test;

// The two patterns cannot match the same line: after its leading digits an absolute stamp has a
// hyphen, a relative one a point. Both are anchored at the start only, as the values follow.
const std::regex kAbsoluteStamp(R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.000,)");
const std::regex kRelativeStamp(R"(^\d+\.\d{3},)");

// A final newline adds no empty line, and a last line without one is marked, so "a\nb" gives "a"
// and "b<no newline>" and a line cut short fails a comparison.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> result;
    std::string::size_type start = 0;
    while (start < text.size()) {
        auto end = text.find('\n', start);
        if (end == std::string::npos) {
            result.push_back(text.substr(start) + "<no newline>");
            break;
        }
        result.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return result;
}

// Cuts after the first comma, which ends the stamp. A line without a comma comes back whole,
// because npos + 1 is 0.
std::string withoutStamp(const std::string& line) {
    return line.substr(line.find(',') + 1);
}

// The values part of a data line: every value with four decimals.
std::string valuesOf(const std::vector<float>& values, std::size_t count) {
    // The count must not exceed the size of the vector. The closing newline is dropped because
    // lines() strips it from the text compared with this.
    std::string text = dataLogValues(values.data(), count, 4);
    text.pop_back();
    return text;
}

// Runs measurements through the session and then reads the log files back from the data folder.
// Tests set dataLogState to a request, and the next trace or sweep that is fed acts on it.
class DataLogSession : public SessionTest {
  protected:
    void SetUp() override {
        SessionTest::SetUp();
        app.powerSettings.triggerAuto = 1;
        app.powerSettings.timeScaleIndex = 6;
    }

    // A folder that cannot be opened counts as having no logs. The names are sorted because
    // readdir promises no order.
    std::vector<std::string> logFiles() {
        std::vector<std::string> names;
        if (DIR* dir = opendir(dataFolder().c_str())) {
            while (dirent* entry = readdir(dir)) {
                std::string name = entry->d_name;
                if (name.size() > 4 && name.compare(name.size() - 4, 4, ".csv") == 0) {
                    names.push_back(name);
                }
            }
            closedir(dir);
        }
        std::sort(names.begin(), names.end());
        return names;
    }
    // Tests call this while the log is still open, so lines must have reached the file by the time
    // feed returns. EXPECT is used because ASSERT cannot leave a function that returns a value;
    // the empty case is therefore handled by hand.
    std::vector<std::string> onlyLogLines() {
        const auto files = logFiles();
        EXPECT_EQ(files.size(), 1u);
        return files.empty() ? std::vector<std::string>() : lines(fileText(dataFolder() + files[0]));
    }
    void powerTrace() { feed(encodeTavik2PowerTrace(0, true, ramp(1000))); }
    // Needs at least one trace fed before, as back() on an empty history is undefined.
    std::vector<float> lastTrace() { return app.powerTrace.history.back(); }
};

TEST_F(DataLogSession, StartRequestOpensALogAtTheNextTrace) {
    app.commonSettings.spectrumMode = 0;
    identify(tavik2Info());
    app.dataLogState = DataLogState::StartRequested;
    EXPECT_TRUE(logFiles().empty());  // a request waits for a measurement
    powerTrace();
    EXPECT_EQ(app.dataLogState, DataLogState::Logging);
    const auto files = logFiles();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_TRUE(std::regex_match(files[0], std::regex(R"(Tavik_\d{8}_\d{6}\.csv)"))) << files[0];

    powerTrace();
    const auto text = onlyLogLines();
    ASSERT_EQ(text.size(), 4u);
    EXPECT_EQ(text[0], "Power");
    EXPECT_EQ(text[1] + "\n", dataLogScaleLine(app));
    // rfind from position 0 can match only at the start, so this is a prefix test; the power
    // figure after it is left open.
    EXPECT_EQ(text[1].rfind("time:,10 m,s/div, Power:,", 0), 0u) << text[1];
    EXPECT_TRUE(std::regex_search(text[2], kAbsoluteStamp)) << text[2].substr(0, 40);
    // Both lines can be compared with the latest trace because the same ramp was fed twice. The
    // trace that opens the log is itself logged, which makes two header lines and two data lines.
    EXPECT_EQ(withoutStamp(text[2]), valuesOf(lastTrace(), 1000));
    EXPECT_TRUE(std::regex_search(text[3], kRelativeStamp)) << text[3].substr(0, 40);
    EXPECT_EQ(withoutStamp(text[3]), valuesOf(lastTrace(), 1000));
}

TEST_F(DataLogSession, BandChangeWhileLoggingWritesANewHeader) {
    app.commonSettings.spectrumMode = 1;
    app.spectrumSettings.band = 0;
    identify(tavik25Info());
    app.dataLogState = DataLogState::StartRequested;
    feed(encodeDualBandSpectrum(0, 0, ramp(256)));
    feed(encodeDualBandSpectrum(0, 0, ramp(256)));
    app.spectrumSettings.band = 1;
    feed(encodeDualBandSpectrum(1, 0, ramp(512)));
    feed(encodeDualBandSpectrum(1, 0, ramp(512)));

    const auto text = onlyLogLines();
    // The first header takes three lines and the second two, since the scale line is not repeated;
    // with two sweeps after each that makes 3 + 2 + 2 + 2 = 9.
    ASSERT_EQ(text.size(), 9u);
    EXPECT_EQ(text[0], "Spectrum");
    EXPECT_EQ(text[1], "Spectrum Mode :: Frequency: MHz :: Amplitude: dBm");
    EXPECT_EQ(text[2], dataLogFrequencyRow(0, 0, 7));
    EXPECT_TRUE(std::regex_search(text[3], kAbsoluteStamp));
    // The J4x shows 245 of its 256 points of 2.4 GHz.
    EXPECT_EQ(std::count(text[3].begin(), text[3].end(), ','), 245);
    EXPECT_TRUE(std::regex_search(text[4], kRelativeStamp));
    EXPECT_EQ(text[5], "Spectrum");
    EXPECT_EQ(text[6], dataLogFrequencyRow(1, 0, 7));
    // A new header does not restart the clock: the stamps stay relative, and the absolute one
    // appears just once, on the first data line of the log.
    EXPECT_TRUE(std::regex_search(text[7], kRelativeStamp));
    // One comma ends the stamp and n - 1 separate n values, so the number of commas equals the
    // number of values.
    EXPECT_EQ(std::count(text[7].begin(), text[7].end(), ','), 512);
    EXPECT_TRUE(std::regex_search(text[8], kRelativeStamp));
}

// A sub-GHz sweep's kind is its region's own: sweeps of one region go on under one header,
// and a change of region starts a new one.
TEST_F(DataLogSession, SubGhzSweepsKeepTheirHeaderUntilTheRegionChanges) {
    app.commonSettings.spectrumMode = 1;
    app.spectrumSettings.band = 2;
    app.spectrumSettings.subGHzRegion = 3;
    identify(s1gInfo());
    app.dataLogState = DataLogState::StartRequested;
    feed(encodeTavikS1GSpectrum(0, ramp(256)));
    feed(encodeTavikS1GSpectrum(0, ramp(256)));
    app.spectrumSettings.subGHzRegion = 7;
    feed(encodeTavikS1GSpectrum(0, ramp(256)));
    feed(encodeTavikS1GSpectrum(0, ramp(256)));

    const auto text = onlyLogLines();
    std::vector<std::size_t> headers;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == "Spectrum") {
            headers.push_back(i);
        }
    }
    ASSERT_EQ(headers.size(), 2u) << text.size() << " lines";
    // Each header is followed by the region's two sweeps and nothing else.
    const std::size_t second = headers[1];
    // Keeps the unsigned second - 2 below from wrapping round to a huge index.
    ASSERT_GE(second, 2u);
    EXPECT_TRUE(std::regex_search(text[second - 1], kRelativeStamp));
    // The first sweep of the log carries the absolute stamp, so either kind is accepted here.
    EXPECT_TRUE(std::regex_search(text[second - 2], kRelativeStamp) ||
                std::regex_search(text[second - 2], kAbsoluteStamp));
    ASSERT_GE(text.size(), second + 2);
    EXPECT_TRUE(std::regex_search(text[text.size() - 1], kRelativeStamp));
    EXPECT_TRUE(std::regex_search(text[text.size() - 2], kRelativeStamp));
    // The third line from the end must belong to the header, which proves that exactly two sweeps
    // follow it.
    EXPECT_FALSE(std::regex_search(text[text.size() - 3], kRelativeStamp));
}

TEST_F(DataLogSession, RollingStripWritesALinePerKeptSample) {
    app.commonSettings.spectrumMode = 0;
    identify(tavik2Info());
    // The selected scale is 0.765625 / 0.015625 = 49 times the base scale at index 4. These are
    // binary fractions, so the floats hold them exactly and the ratio has no rounding error.
    app.hardwareInfo.timeScales = {0.765625f, 0.5f, 0.25f, 0.125f, 0.015625f};  // keeps 20 of 1000
    app.hardwareInfo.rollingBaseScaleIndex = 4;
    app.hardwareInfo.rollingScaleIndex = 4;
    app.powerSettings.timeScaleIndex = 0;
    app.dataLogState = DataLogState::StartRequested;
    powerTrace();
    powerTrace();
    const auto text = onlyLogLines();
    // Two header lines, then 20 kept samples from each of the two traces.
    ASSERT_EQ(text.size(), 2u + 40u);
    EXPECT_EQ(text[0], "Power");
    EXPECT_TRUE(std::regex_search(text[2], kAbsoluteStamp));
    EXPECT_EQ(withoutStamp(text[2]), "-60.0000");
    for (std::size_t i = 3; i < text.size(); ++i) {
        EXPECT_TRUE(std::regex_search(text[i], kRelativeStamp)) << i << ": " << text[i];
        // The single comma is the one that ends the stamp, so the line holds one value.
        EXPECT_EQ(std::count(text[i].begin(), text[i].end(), ','), 1) << text[i];
    }
    // From -60 at sample 0 to -47.5 at sample 50 the ramp rises by 0.25 per sample, so this value
    // shows that the samples between were skipped.
    EXPECT_EQ(withoutStamp(text[3]), "-47.5000");  // sample 50
}

TEST_F(DataLogSession, StopAndRestartWithinOneSecondKeepsBothFiles) {
    app.commonSettings.spectrumMode = 0;
    identify(tavik2Info());
    app.dataLogState = DataLogState::StartRequested;
    powerTrace();
    app.dataLogState = DataLogState::StopRequested;
    // The trace that carries out a stop request is not logged itself, so four traces leave two
    // logs with one trace each.
    powerTrace();
    EXPECT_EQ(app.dataLogState, DataLogState::Idle);
    EXPECT_FALSE(DataLogFile::getInstance()->isOpen());
    app.dataLogState = DataLogState::StartRequested;
    powerTrace();
    EXPECT_EQ(app.dataLogState, DataLogState::Logging);
    app.dataLogState = DataLogState::StopRequested;
    powerTrace();

    // The count holds whether or not the clock moves on between the starts: within one second the
    // second name gets a counter, otherwise its time differs.
    const auto files = logFiles();
    ASSERT_EQ(files.size(), 2u);
    for (const std::string& name : files) {
        const auto text = lines(fileText(dataFolder() + name));
        ASSERT_EQ(text.size(), 3u) << name;  // header, scale line and the one trace of each log
        EXPECT_EQ(text[0], "Power");
    }
}

TEST_F(DataLogSession, LogThatCannotBeCreatedGoesBackToIdle) {
    // An ordinary file stands where a parent folder is needed, so no folder can be made beneath it
    // and creating the log fails.
    const std::string blocker = home.folder().write("not-a-folder", "");
    tavik_test::ScopedEnv documents("XDG_DOCUMENTS_DIR", blocker + "/Documents");
    app.commonSettings.spectrumMode = 0;
    identify(tavik2Info());
    app.dataLogState = DataLogState::StartRequested;
    testing::internal::CaptureStdout();
    powerTrace();
    // Fetched before the expectations, because this ends the capture and their failure messages
    // then reach the console.
    const std::string said = testing::internal::GetCapturedStdout();
    EXPECT_EQ(app.dataLogState, DataLogState::Idle);
    EXPECT_FALSE(DataLogFile::getInstance()->isOpen());
    EXPECT_NE(said.find("Data log stopped"), std::string::npos) << said;
}

TEST_F(DataLogSession, LogWhoseWriteFailsGoesBackToIdle) {
    app.commonSettings.spectrumMode = 0;
    identify(tavik2Info());
    app.dataLogState = DataLogState::StartRequested;
    powerTrace();
    ASSERT_EQ(app.dataLogState, DataLogState::Logging);
    // The state still says Logging while the file is closed, so the next trace has nowhere to
    // write and has to end the log.
    DataLogFile::getInstance()->close();  // as a short write leaves it
    testing::internal::CaptureStdout();
    powerTrace();
    const std::string said = testing::internal::GetCapturedStdout();
    EXPECT_EQ(app.dataLogState, DataLogState::Idle);
    EXPECT_NE(said.find("Data log stopped"), std::string::npos) << said;
}

TEST_F(DataLogSession, DisconnectClosesTheLog) {
    StubDevice device(kFamilyVendorId, 6);
    app.commonSettings.spectrumMode = 0;
    identify(tavik2Info(), &device);
    app.dataLogState = DataLogState::StartRequested;
    feed(encodeTavik2PowerTrace(0, true, ramp(1000)), &device);
    ASSERT_TRUE(DataLogFile::getInstance()->isOpen());
    // Unlike a stop request, a disconnect takes effect inside the callback, with no further trace
    // needed to close the file.
    session->didDisconnect(nullptr, &device, 0);
    EXPECT_FALSE(DataLogFile::getInstance()->isOpen());
    EXPECT_EQ(app.dataLogState, DataLogState::Idle);
}

}  // namespace
