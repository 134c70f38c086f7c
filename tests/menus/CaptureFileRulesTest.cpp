// The capture menu's rules without widgets: what a typed name becomes (and which names are kept
// from leaving the data folder), which files the capture list shows and in what order, how long
// names are cut for a wheel row, and which alert tells each outcome.
#include "menus/CaptureFileRules.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Follows a typed name to its file name: outer blanks go, tabs and line breaks go even from the
// middle, and ".db" is appended unless the name already ends in it in any case. So "x.DB" stays as
// typed, while "x.db.bak" becomes "x.db.bak.db". A name that is not accepted gives an empty file
// name.
TEST(CaptureFileRulesTest, TypedNamesGiveFileNamesInsideTheDataFolder) {
    struct Case {
        std::string typed;
        CaptureNameVerdict verdict;
        std::string fileName;
    };
    // The length limit applies to the finished name: 252 characters plus ".db" make 255, the usual
    // limit in bytes for a file name on Linux, and 253 would make 256. The name with a zero byte
    // is built with an explicit length, as a plain literal would end at "a". " .hidden" shows that
    // the leading dot is looked for after trimming.
    const std::vector<Case> cases = {
        {"  my capture \t", CaptureNameVerdict::Ok, "my capture.db"},
        {"a\tb", CaptureNameVerdict::Ok, "ab.db"},
        {"a\r\n\nb", CaptureNameVerdict::Ok, "ab.db"},
        {"x.DB", CaptureNameVerdict::Ok, "x.DB"},
        {"x.Db", CaptureNameVerdict::Ok, "x.Db"},
        {"x.db.bak", CaptureNameVerdict::Ok, "x.db.bak.db"},
        {"x.", CaptureNameVerdict::Ok, "x..db"},
        {"x.dbx", CaptureNameVerdict::Ok, "x.dbx.db"},
        {"東京 本社", CaptureNameVerdict::Ok, "東京 本社.db"},
        {"", CaptureNameVerdict::Empty, ""},
        {" \t\r\n ", CaptureNameVerdict::Empty, ""},
        // Out of the folder, hidden, or not a plain name.
        {"../evil", CaptureNameVerdict::Invalid, ""},
        {"a/b", CaptureNameVerdict::Invalid, ""},
        {"/etc/passwd", CaptureNameVerdict::Invalid, ""},
        {"a\\b", CaptureNameVerdict::Invalid, ""},
        {"..", CaptureNameVerdict::Invalid, ""},
        {".", CaptureNameVerdict::Invalid, ""},
        {".db", CaptureNameVerdict::Invalid, ""},
        {" .hidden", CaptureNameVerdict::Invalid, ""},
        {std::string("a\0b", 3), CaptureNameVerdict::Invalid, ""},
        {"a\x1b[31mb", CaptureNameVerdict::Invalid, ""},
        {"a\x7f", CaptureNameVerdict::Invalid, ""},
        {std::string(253, 'n'), CaptureNameVerdict::TooLong, ""},
        {std::string(252, 'n'), CaptureNameVerdict::Ok, std::string(252, 'n') + ".db"},
    };
    for (const Case& c : cases) {
        const CaptureName name = cleanCaptureName(c.typed);
        EXPECT_EQ(name.verdict, c.verdict) << "typed \"" << c.typed << "\"";
        EXPECT_EQ(name.fileName, c.fileName) << "typed \"" << c.typed << "\"";
    }
}

// Gives each test a new folder under /tmp and removes it with its contents afterwards. The path
// ends in a slash, so the tests append file names to it directly.
class CaptureFolder : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp writes the generated name over the X characters, so the pattern has to be a
        // writable array and not a literal.
        char pattern[] = "/tmp/tavik-capture-list-XXXXXX";
        folder = mkdtemp(pattern);
        folder += "/";
    }
    void TearDown() override { fs::remove_all(folder); }

    // Creates a file that holds its own name and was last modified ageSeconds ago. The temporary
    // stream is closed at the end of its statement, before utimes runs; a stream still open could
    // write its data later and set the time back to now.
    void file(const std::string& name, long ageSeconds) {
        std::ofstream(folder + name) << name;
        struct timeval times[2];
        gettimeofday(&times[0], nullptr);
        times[0].tv_sec -= ageSeconds;
        times[1] = times[0];
        ASSERT_EQ(utimes((folder + name).c_str(), times), 0);
    }

    std::string folder;
};

TEST_F(CaptureFolder, ListsRegularDbFilesOfAnyCaseNewestFirst) {
    file("old.db", 300);
    file("b.DB", 200);
    file("c.Db", 100);
    // A file called just ".db" is listed, although cleanCaptureName refuses the same name when it
    // is typed. At 150 seconds it belongs between c.Db (100) and b.DB (200).
    file(".db", 150);
    file("a.db", 0);
    // With an age of 50 seconds these would stand between a.db and c.Db if the extension check let
    // one through.
    for (const char* other : {"c.dbx", "d", "e.db.txt", "f.db-journal"}) {
        file(other, 50);
    }
    // A directory is left out even when its name ends in .db, and the capture inside TEMP shows
    // that subfolders are not searched.
    fs::create_directory(folder + "g.db");
    fs::create_directory(folder + "TEMP");
    file("TEMP/history.db", 10);
    // A link is not followed, even to a capture.
    fs::create_symlink(folder + "a.db", folder + "link.db");

    EXPECT_EQ(listCaptureFiles(folder), (std::vector<std::string>{"a.db", "c.Db", ".db", "b.DB", "old.db"}));
    EXPECT_EQ(listCaptureFiles(folder.substr(0, folder.size() - 1)), listCaptureFiles(folder))
        << "the folder may be given without its slash";
}

TEST_F(CaptureFolder, EqualTimesInNameOrderAndAMissingFolderListsNothing) {
    file("b.db", 60);
    file("a.db", 60);
    EXPECT_EQ(listCaptureFiles(folder), (std::vector<std::string>{"a.db", "b.db"}));
    EXPECT_TRUE(listCaptureFiles(folder + "missing/").empty());
}

// The second argument picks the width: 42 characters for 1, 2 and 3, but 37 for 0. The dots count
// towards it, so a cut name fills the width exactly: 19 + 3 + 20 = 42, or 17 + 3 + 17 = 37. A name
// that just fits is left as it is.
TEST(CaptureFileRulesTest, LongNamesAreCutAroundThreeDotsByCharacters) {
    const std::string n42 = std::string(21, 'a') + std::string(21, 'z');
    const std::string n43 =
        "0123456789012345678"
        "X" +
        std::string(3, 'm') + "abcdefghijklmnopqrst";
    // Guards the test data: 19 + 1 + 3 + 20 = 43, one character more than fits. The cut takes out
    // "Xmmm", four characters, to make room for the three dots.
    EXPECT_EQ(n43.size(), 43u);
    EXPECT_EQ(captureFileTitle(n42, 3), n42);
    EXPECT_EQ(captureFileTitle(n43, 3), "0123456789012345678...abcdefghijklmnopqrst");
    EXPECT_EQ(captureFileTitle(n43, 1), captureFileTitle(n43, 3));
    EXPECT_EQ(captureFileTitle(n43, 0), "01234567890123456...defghijklmnopqrst");
    EXPECT_EQ(captureFileTitle(std::string(37, 'k'), 0), std::string(37, 'k'));

    // Japanese names count characters, not bytes, and are never cut inside one.
    std::string japanese;
    for (int i = 0; i < 43; ++i) {
        japanese += "観";
    }
    // The character takes three bytes in UTF-8, so the 43 of them are 129 bytes. Counting bytes
    // would give a far shorter title than the 19 and 20 characters expected here.
    std::string head, tail;
    for (int i = 0; i < 19; ++i)
        head += "観";
    for (int i = 0; i < 20; ++i)
        tail += "観";
    EXPECT_EQ(captureFileTitle(japanese, 2), head + "..." + tail);
}

// The reasons for a refused open share one title and differ in the message. CaptureRefusal::None,
// where no reason is known, falls back to the general failure message.
TEST(CaptureFileRulesTest, EachOutcomeHasItsOwnAlert) {
    struct Case {
        CaptureRefusal why;
        std::string message;
    };
    for (const Case& c : std::vector<Case>{
             {CaptureRefusal::NotACapture, "CAPTURE_MENU_OPEN_NOT_A_CAPTURE_ALERT_MSG"},
             {CaptureRefusal::Damaged, "CAPTURE_MENU_OPEN_DAMAGED_ALERT_MSG"},
             {CaptureRefusal::Unreadable, "CAPTURE_MENU_OPEN_UNREADABLE_ALERT_MSG"},
             {CaptureRefusal::NewerVersion, "CAPTURE_MENU_OPEN_NEWER_VERSION_ALERT_MSG"},
             {CaptureRefusal::None, "CAPTURE_MENU_OPEN_FAILED_ALERT_MSG"},
         }) {
        EXPECT_STREQ(openRefusalAlert(c.why).title, "CAPTURE_MENU_OPEN_FAILED_ALERT_TITLE");
        EXPECT_EQ(openRefusalAlert(c.why).message, c.message);
    }
    EXPECT_STREQ(saveResultAlert(false).title, "CAPTURE_MENU_SAVE_FAILED_ALERT_TITLE");
    EXPECT_STREQ(saveResultAlert(true).title, "CAPTURE_MENU_SAVE_SUCCESS_ALERT_TITLE");
    EXPECT_STREQ(captureNameAlert(CaptureNameVerdict::Empty).title,
                 "CAPTURE_MENU_EMPTY_FILENAME_ALERT_TITLE");
    EXPECT_STREQ(captureNameAlert(CaptureNameVerdict::Invalid).title,
                 "CAPTURE_MENU_INVALID_FILENAME_ALERT_TITLE");
}

}  // namespace
