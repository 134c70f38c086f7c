// The data-log writer on its own: the requests it follows, when a header block
// and the scale line come, and logs that cannot go on.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <regex>
#include <string>
#include <vector>

#include "ProtocolTestSupport.h"
#include "accessory/DataLogLines.h"
#include "accessory/DataLogWriter.h"
#include "core/DataLogFile.h"
#include "platform/FileUtils.h"
#include "support/TempFolder.h"

namespace {

// Feeds small batches of values to a DataLogWriter and checks the CSV file that comes out, along
// with the log state left in AppState. A test puts a request into app.dataLogState, and the next
// write acts on it, so the state and the file are examined after a batch. The open file belongs to
// the DataLogFile singleton, which the writer and the tests both reach, so the fixture closes it
// around each test. As the log only grows, most checks compare its text or line count before and
// after a batch.
const std::regex kAbsoluteStamp(R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.000,)");
// Matches seconds with three decimals, such as "0.250,". An absolute stamp cannot pass for one,
// because its leading digits are followed by a dash instead of a point.
const std::regex kRelativeStamp(R"(^\d+\.\d{3},)");

std::size_t lineCount(const std::string& text) {
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

class DataLogWriterTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The singleton outlives each test, so a log left open by an earlier one must be closed
        // before this one starts.
        DataLogFile::getInstance()->close();
        app.dataLogState = DataLogState::Idle;
    }
    void TearDown() override { DataLogFile::getInstance()->close(); }

    std::string folder() { return home.path() + "/Documents/Tavik/"; }
    std::vector<std::string> logFiles() {
        std::vector<std::string> names;
        if (DIR* dir = opendir(folder().c_str())) {
            while (dirent* entry = readdir(dir)) {
                const std::string name = entry->d_name;
                // The length test comes first because size() - 4 would wrap around for a shorter
                // name and make compare throw. A file called just ".csv" is left out too.
                if (name.size() > 4 && name.compare(name.size() - 4, 4, ".csv") == 0) {
                    names.push_back(name);
                }
            }
            closedir(dir);
        }
        return names;
    }
    // Works only while the folder holds a single log. The expectation does not end the function,
    // so the empty list is still handled before files[0] is read.
    std::string logText() {
        const auto files = logFiles();
        EXPECT_EQ(files.size(), 1u);
        return files.empty() ? std::string()
                             : cocos2d::FileUtils::getInstance()->getStringFromFile(folder() + files[0]);
    }
    // One batch of three power values with no time step, which the writer puts on a single line.
    void trace() { writer.write(app, false, 0, values.data(), values.size(), std::nullopt); }
    void startLogging() {
        app.dataLogState = DataLogState::StartRequested;
        trace();
        // A failed ASSERT here leaves only this helper, and the calling test carries on.
        ASSERT_EQ(app.dataLogState, DataLogState::Logging);
    }

    tavik_test::TempHome home;
    AppState& app = freshAppState();
    DataLogWriter writer{*DataLogFile::getInstance()};
    std::vector<float> values = {-40.0f, -41.5f, -42.25f};
};

TEST_F(DataLogWriterTest, RequestsTakeEffectAtTheNextBatch) {
    app.commonSettings.spectrumMode = 0;
    trace();  // idle: nothing
    EXPECT_TRUE(logFiles().empty());
    EXPECT_EQ(writer.startMs(), 0);

    app.dataLogState = DataLogState::StartRequested;
    trace();
    EXPECT_EQ(app.dataLogState, DataLogState::Logging);
    EXPECT_GT(writer.startMs(), 0);
    // The second argument is true for a header block that includes the scale line, as the first
    // block of a log does.
    const std::string header = dataLogHeader(app, true, false, 0, 0);
    std::string text = logText();
    // With a start position of 0, rfind can match only at the very beginning, so this is a "starts
    // with" test.
    ASSERT_EQ(text.rfind(header, 0), 0u);
    const std::string first = text.substr(header.size());
    EXPECT_TRUE(std::regex_search(first, kAbsoluteStamp)) << first;
    // The stamp holds no comma itself, so the first comma ends it and the rest of the line must be
    // the formatted values.
    EXPECT_EQ(first.substr(first.find(',') + 1), dataLogValues(values.data(), values.size(), 4));

    // Without this note the next trace would count as a change of kind and bring a second header
    // block, which would upset the line count below.
    writer.noteDataKind(DataLogWriter::kPowerTrace);
    trace();
    text = logText();
    EXPECT_EQ(lineCount(text), lineCount(header) + 2);
    // Skips the header and the first data line, leaving the second line. Only the first line after
    // the header has the absolute stamp.
    EXPECT_TRUE(std::regex_search(text.substr(header.size() + first.size()), kRelativeStamp));

    app.dataLogState = DataLogState::StopRequested;
    trace();
    EXPECT_EQ(app.dataLogState, DataLogState::Idle);
    EXPECT_FALSE(DataLogFile::getInstance()->isOpen());
    EXPECT_EQ(writer.startMs(), 0);
    EXPECT_EQ(logText(), text);  // the stop writes nothing
}

TEST_F(DataLogWriterTest, HeaderComesAgainWhenTheKindOfDataChanges) {
    struct Case {
        const char* name;
        uint8_t spectrumMode, band, region;
        // The kind of the data noted last. By the rows below, 1 is a power trace, 2 a 2.4 GHz
        // sweep, and 4 and 7 are sub-GHz regions 0 and 3.
        int32_t lastKind;
        bool header;
    };
    const Case cases[] = {
        {"power after power", 0, 0, 0, 1, false},
        {"power after a sweep", 0, 0, 0, 2, true},
        {"2.4 GHz after 2.4 GHz", 1, 0, 0, 2, false},
        {"5 GHz after 2.4 GHz", 1, 1, 0, 2, true},
        {"sub-GHz region 3 after region 3", 1, 2, 3, 7, false},
        {"sub-GHz region 3 after region 0", 1, 2, 3, 4, true},
        {"a region without a kind, before any data", 1, 2, 9, 0, false},
    };
    startLogging();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        app.commonSettings.spectrumMode = c.spectrumMode;
        app.spectrumSettings.band = c.band;
        app.spectrumSettings.subGHzRegion = c.region;
        // Overwrites what the previous row left behind, so the rows do not depend on their order
        // although they share one log.
        writer.noteDataKind(c.lastKind);
        const bool spectrum = c.spectrumMode != 0;
        const std::size_t before = lineCount(logText());
        writer.write(app, spectrum, c.band, values.data(), values.size(), std::nullopt);
        const std::size_t headerLines = lineCount(dataLogHeader(app, false, spectrum, c.band, c.region));
        // Each write adds one data line, plus the whole header block if the kind changed. For 2.4
        // GHz after 2.4 GHz that is just before + 1.
        EXPECT_EQ(lineCount(logText()), before + 1 + (c.header ? headerLines : 0));
    }
}

TEST_F(DataLogWriterTest, NewSettingsAddTheScaleLineOnce) {
    app.commonSettings.spectrumMode = 0;
    startLogging();
    writer.noteDataKind(DataLogWriter::kPowerTrace);
    std::string before = logText();
    // Sets a flag that the next write uses up. The line itself is not written until then.
    writer.scaleLineDue();
    trace();
    EXPECT_FALSE(writer.scaleLinePending());
    std::string added = logText().substr(before.size());
    ASSERT_EQ(added.rfind(dataLogScaleLine(app), 0), 0u) << added;
    EXPECT_TRUE(std::regex_search(added.substr(dataLogScaleLine(app).size()), kRelativeStamp));

    before = logText();
    trace();
    // Exactly one more line, the data, shows that the flag did not survive the batch before.
    EXPECT_EQ(lineCount(logText()), lineCount(before) + 1);

    // With a change of kind the scale line goes into the new header block.
    writer.scaleLineDue();
    // Pretends the last data was a 2.4 GHz sweep, so the power trace that follows is a change of
    // kind while the scale line is also pending.
    writer.noteDataKind(2);
    before = logText();
    trace();
    added = logText().substr(before.size());
    EXPECT_EQ(added.rfind(dataLogHeader(app, true, false, 0, 0), 0), 0u) << added;
}

TEST_F(DataLogWriterTest, PerSampleLinesAreStampedTheirStepApart) {
    app.commonSettings.spectrumMode = 0;
    startLogging();
    writer.noteDataKind(DataLogWriter::kPowerTrace);
    const std::string before = logText();
    // With a step of 250 ms each value gets its own line, so three values give three stamps, 0.25
    // s or slightly more apart.
    writer.write(app, false, 0, values.data(), values.size(), int64_t{250});
    const std::string added = logText().substr(before.size());
    std::vector<double> seconds;
    for (std::size_t start = 0; start < added.size();) {
        const std::size_t end = added.find('\n', start);
        const std::string line = added.substr(start, end - start);
        EXPECT_TRUE(std::regex_search(line, kRelativeStamp)) << line;
        // One comma means a stamp and a single value, unlike a batch line, which holds all three.
        EXPECT_EQ(std::count(line.begin(), line.end(), ','), 1) << line;
        // stod stops at the comma, so it yields the stamp alone.
        seconds.push_back(std::stod(line));
        start = end + 1;
    }
    ASSERT_EQ(seconds.size(), 3u);
    // A busy machine may add a little between lines, never take away.
    for (std::size_t i = 1; i < seconds.size(); ++i) {
        // The bound sits half a millisecond under the 0.250 s step, as stamps rounded to three
        // decimals and parsed into doubles need not differ by exactly 0.25.
        EXPECT_GE(seconds[i] - seconds[i - 1], 0.2495) << i;
        EXPECT_LT(seconds[i] - seconds[i - 1], 0.5) << i;
    }
}

TEST_F(DataLogWriterTest, ALogThatCannotGoOnGoesBackToIdleAndSaysWhy) {
    app.commonSettings.spectrumMode = 0;
    {
        // The data folder cannot be made: a file stands where its parent should be.
        const std::string blocker = home.folder().write("not-a-folder", "");
        // Lives only in this block, because startLogging below needs a documents folder that can
        // be created.
        tavik_test::ScopedEnv documents("XDG_DOCUMENTS_DIR", blocker + "/Documents");
        app.dataLogState = DataLogState::StartRequested;
        testing::internal::CaptureStdout();
        trace();
        const std::string said = testing::internal::GetCapturedStdout();
        EXPECT_EQ(app.dataLogState, DataLogState::Idle);
        EXPECT_EQ(writer.startMs(), 0);
        EXPECT_NE(said.find("Data log stopped: the file could not be created"), std::string::npos) << said;
        // The exchange reads the fault and clears it in one step, so the second half of the test
        // cannot pass on a leftover value.
        EXPECT_EQ(app.dataLogStopFault.exchange(FolderFault::None), FolderFault::Other);
    }
    startLogging();
    DataLogFile::getInstance()->close();  // as a short write leaves it
    testing::internal::CaptureStdout();
    trace();
    const std::string said = testing::internal::GetCapturedStdout();
    EXPECT_EQ(app.dataLogState, DataLogState::Idle);
    EXPECT_EQ(writer.startMs(), 0);
    EXPECT_NE(said.find("Data log stopped: a write to the file fell short"), std::string::npos) << said;
    EXPECT_EQ(app.dataLogStopFault.exchange(FolderFault::None), FolderFault::Other);
}

// A full disk (a file size limit, which root cannot write past either) ends the log with that
// reason for the scene to tell. A log that ran keeps the lines written before; one that started on
// the full disk leaves no file, so the list of logs shows nothing empty.
TEST_F(DataLogWriterTest, ALogEndedByAFullDiskLeavesThatReason) {
    app.commonSettings.spectrumMode = 0;
    for (const bool running : {true, false}) {
        SCOPED_TRACE(running ? "a running log" : "a log starting");
        std::string before;
        if (running) {
            startLogging();
            before = logText();
        }
        // The size limit applies to a whole process, so it is set in a child and the test process
        // can go on writing files.
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Passing the limit raises SIGXFSZ, which kills the process by default. Once ignored,
            // the write fails with an error the writer can report.
            signal(SIGXFSZ, SIG_IGN);
            const rlimit none{0, RLIM_INFINITY};
            setrlimit(RLIMIT_FSIZE, &none);
            if (!running) {
                app.dataLogState = DataLogState::StartRequested;
            }
            testing::internal::CaptureStdout();
            trace();
            testing::internal::GetCapturedStdout();
            // A failed expectation in the child would not reach the parent, so the results travel
            // as exit bits: 1 for a state other than Idle, 2 for a wrong fault, 3 for both.
            int failures = app.dataLogState == DataLogState::Idle ? 0 : 1;
            failures |= app.dataLogStopFault == FolderFault::NoSpace ? 0 : 2;
            // _exit skips the exit handlers and stdio buffers inherited from the parent, which
            // would otherwise run or be flushed twice.
            _exit(failures);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
        if (running) {
            EXPECT_EQ(logText(), before);
            // The child closed only its own copy, so the log is still open here. It is closed and
            // deleted because the second round expects an empty folder.
            DataLogFile::getInstance()->close();
            for (const std::string& name : logFiles()) {
                std::remove((folder() + name).c_str());
            }
        } else {
            EXPECT_TRUE(logFiles().empty()) << logFiles()[0];
        }
    }
}

TEST_F(DataLogWriterTest, StopClosesTheLogAndGoesIdleWhileCloseLeavesTheRequestState) {
    app.commonSettings.spectrumMode = 0;
    startLogging();
    writer.close();
    EXPECT_FALSE(DataLogFile::getInstance()->isOpen());
    EXPECT_EQ(writer.startMs(), 0);
    // close() has no AppState to change, so the state still says Logging. stop() below takes app
    // and sets it to Idle.
    EXPECT_EQ(app.dataLogState, DataLogState::Logging);

    app.dataLogState = DataLogState::StartRequested;
    trace();  // a new file
    // The closed log stays beside the new one, which is why logText(), with its single file, is
    // not used in this test.
    EXPECT_EQ(logFiles().size(), 2u);
    writer.stop(app);
    EXPECT_FALSE(DataLogFile::getInstance()->isOpen());
    EXPECT_EQ(writer.startMs(), 0);
    EXPECT_EQ(app.dataLogState, DataLogState::Idle);
}

}  // namespace
