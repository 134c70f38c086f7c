/*
 * Checks the writer of the data log against real files: open, write, read the file back, close.
 * The writer is a shared instance holding at most one open file, so the fixture closes it on both
 * sides of each test. Failures must leave it closed and ready for the next log.
 */
#include "core/DataLogFile.h"

#include <gtest/gtest.h>

#include "platform/FileUtils.h"
#include "support/TempFolder.h"

using tavik_test::TempFolder;

namespace {

class DataLogFileTest : public ::testing::Test {
  protected:
    void SetUp() override { log->close(); }
    // Runs before tmp is destroyed, so the log no longer holds a file in the folder by then.
    void TearDown() override { log->close(); }

    std::string contents(const std::string& path) {
        return cocos2d::FileUtils::getInstance()->getStringFromFile(path);
    }

    DataLogFile* log = DataLogFile::getInstance();
    TempFolder tmp;
};

TEST_F(DataLogFileTest, WritesLinesAsTheyCome) {
    const std::string path = tmp / "Tavik_20240102_030405.csv";
    ASSERT_TRUE(log->open(path, "w"));
    EXPECT_TRUE(log->isOpen());
    EXPECT_TRUE(log->write("Time,Frequency,Amplitude\n"));
    // Readable before the log is closed: nothing waits in a buffer.
    EXPECT_EQ(contents(path), "Time,Frequency,Amplitude\n");
    EXPECT_TRUE(log->writeBytes("1,2\n", 4));
    log->close();
    EXPECT_FALSE(log->isOpen());
    EXPECT_EQ(contents(path), "Time,Frequency,Amplitude\n1,2\n");
}

TEST_F(DataLogFileTest, SecondOpenContinuesTheFirstFile) {
    ASSERT_TRUE(log->open(tmp / "first.csv", "w"));
    // Opening while a log is open reports success but keeps the first file; the second path is not
    // even created.
    EXPECT_TRUE(log->open(tmp / "second.csv", "w"));
    EXPECT_TRUE(log->write("x\n"));
    log->close();
    EXPECT_EQ(contents(tmp / "first.csv"), "x\n");
    EXPECT_FALSE(cocos2d::FileUtils::getInstance()->isFileExist(tmp / "second.csv"));
}

TEST_F(DataLogFileTest, FailedOpenLeavesItClosed) {
    struct Case {
        std::string path, mode;
    };
    const Case cases[] = {
        {"", "w"},
        {tmp / "missing-folder/log.csv", "w"},
        {tmp / "log.csv", ""},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(log->open(c.path, c.mode)) << c.path << " " << c.mode;
        EXPECT_FALSE(log->isOpen());
        EXPECT_FALSE(log->write("lost\n"));
    }
}

TEST_F(DataLogFileTest, ShortWriteClosesTheFile) {
    // On Linux /dev/full can be opened for writing, but a write to it fails as if the disk were
    // full.
    ASSERT_TRUE(log->open("/dev/full", "w"));
    EXPECT_FALSE(log->write("a line that finds no room\n"));
    EXPECT_FALSE(log->isOpen());
    EXPECT_FALSE(log->write("later\n"));
    // Closed means a new log can start.
    EXPECT_TRUE(log->open(tmp / "next.csv", "w"));
}

TEST_F(DataLogFileTest, NothingToWriteIsRefused) {
    ASSERT_TRUE(log->open(tmp / "log.csv", "a"));
    // A null pointer or a length of 0 is refused by writeBytes, whereas write accepts an empty
    // string. Neither refusal closes the file.
    EXPECT_FALSE(log->writeBytes(nullptr, 3));
    EXPECT_FALSE(log->writeBytes("x", 0));
    EXPECT_TRUE(log->write(""));
    EXPECT_TRUE(log->isOpen());
    log->close();
    log->close();  // closing twice is harmless
    EXPECT_FALSE(log->isOpen());
}

}  // namespace
