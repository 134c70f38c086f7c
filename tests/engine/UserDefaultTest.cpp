/*
 * Checks that a settings store kept in an SQLite file returns what was saved, and that it either
 * starts afresh or works in memory when the file cannot be used. The store is a single instance,
 * so a test closes it with destroyInstance, changes the file, its lock or its modes from outside,
 * and calls getInstance to see how it opens. The fixture must point the environment at a temporary
 * folder before the first open. Tests that need a kill, a size limit or file modes to apply fork a
 * child after the parent has closed its instance, because an SQLite connection must not be carried
 * across a fork.
 */
#include "platform/UserDefault.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "support/FileModes.h"

using cocos2d::UserDefault;
using Bytes = std::vector<unsigned char>;

namespace {
// Null data becomes an empty vector, so this comparison cannot tell the two apart. Tests that care
// about the difference ask isNull directly.
Bytes bytesOf(const cocos2d::Data& data) {
    return data.isNull() ? Bytes() : Bytes(data.getBytes(), data.getBytes() + data.getSize());
}
}  // namespace

namespace {

// Reads in binary so the bytes can be compared exactly. A file that cannot be opened gives an
// empty result and no error.
std::vector<unsigned char> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
}

// Replaces the whole content of the file. The folder must already exist, since the stream does not
// create it.
void writeFile(const std::string& path, const std::vector<unsigned char>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A folder that does not exist lists as empty, which suits callers that only check for unwanted
// names. The order is whatever readdir gives.
std::vector<std::string> listFolder(const std::string& path) {
    std::vector<std::string> names;
    if (DIR* dir = opendir(path.c_str())) {
        while (dirent* entry = readdir(dir)) {
            // The name is copied because the entry's buffer may be reused by the next readdir.
            const std::string name = entry->d_name;
            if (name != "." && name != "..") {
                names.push_back(name);
            }
        }
        closedir(dir);
    }
    return names;
}

// Points the store at a fresh temporary configuration folder.
class UserDefaultTest : public ::testing::Test {
  protected:
    // The old instance goes first, so that one left from an earlier test cannot keep using that
    // test's folder.
    void SetUp() override {
        UserDefault::destroyInstance();
        // mkdtemp writes the chosen name into this buffer, so it has to be a writable array and
        // not a pointer to a literal.
        char pattern[] = "/tmp/tavik-userdefault-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root_ = pattern;
        // HOME is redirected as well because the store falls back to it when XDG_CONFIG_HOME is
        // unset or relative. Without this, such a test could reach the settings of whoever runs
        // it.
        setenv("HOME", root_.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (root_ + "/config").c_str(), 1);
        folder_ = root_ + "/config/Tavik";
        file_ = folder_ + "/UserDefault.db";
    }
    void TearDown() override {
        // Destroying the store saves pending writes, so it has to happen before the folder is
        // removed and not after.
        UserDefault::destroyInstance();
        std::system(("rm -rf '" + root_ + "'").c_str());
    }
    // Destroying saves what is pending, and the next getInstance reads it back from disk. Pointers
    // to the old instance are dead afterwards, so callers must fetch the store again.
    static void reopen() {
        UserDefault::destroyInstance();
        UserDefault::getInstance();
    }
    std::vector<std::string> setAsideFiles() const {
        std::vector<std::string> found;
        for (const std::string& name : listFolder(folder_)) {
            // rfind with position 0 matches only at the start of the name. SQLite's journal may
            // lie beside a file that was moved, and skipping it makes one damaged store count as
            // one.
            if (name.rfind("UserDefault.db.corrupt-", 0) == 0 && name.find("-journal") == std::string::npos) {
                found.push_back(name);
            }
        }
        return found;
    }

    std::string root_;
    std::string folder_;
    std::string file_;
};

// The path is checked again after each change of the environment without reopening anything, so it
// has to be worked out on each call and not remembered from the first.
TEST_F(UserDefaultTest, FilePath_FollowsXdgConfigHome) {
    struct Case {
        const char* xdg;  // nullptr: unset
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"/somewhere/cfg", "/somewhere/cfg/Tavik/UserDefault.db"},
        {"relative/cfg", root_ + "/.config/Tavik/UserDefault.db"},  // relative values are ignored
        {"", root_ + "/.config/Tavik/UserDefault.db"},
        {nullptr, root_ + "/.config/Tavik/UserDefault.db"},
    };
    for (const Case& c : cases) {
        // A null pointer cannot be used as trace text, so the unset case gets a label of its own.
        SCOPED_TRACE(c.xdg != nullptr ? c.xdg : "(unset)");
        if (c.xdg != nullptr) {
            setenv("XDG_CONFIG_HOME", c.xdg, 1);
        } else {
            unsetenv("XDG_CONFIG_HOME");
        }
        EXPECT_EQ(UserDefault::getFilePath(), c.expected);
    }
}

TEST_F(UserDefaultTest, TypedValues_SurviveReopen) {
    // Zero bytes at the start and in the middle show up any handling that treats the blob as a C
    // string.
    const Bytes blob = {0x00, 0x01, 0xFF, 0x00, 0x7F};
    UserDefault* store = UserDefault::getInstance();
    store->setBoolForKey("bool", true);
    // The smallest int is written as a subtraction because 2147483648 does not fit an int, so
    // negating it would not be an int expression.
    store->setIntegerForKey("int", -2147483647 - 1);
    store->setIntegerForKey("int.max", 2147483647);
    store->setFloatForKey("float", 0.1f);
    store->setDoubleForKey("double", 1.0 / 3.0);
    store->setDoubleForKey("inf", std::numeric_limits<double>::infinity());
    // The length is given so that the zero byte inside is kept: three letters, two bytes of UTF-8,
    // a space, the zero, a space and three letters make 11.
    store->setStringForKey("string", std::string("caf\xC3\xA9 \0 nul", 11));
    store->setStringForKey("empty", "");
    store->setDataForKey("data", blob);
    ASSERT_TRUE(store->flush());
    reopen();
    store = UserDefault::getInstance();
    EXPECT_FALSE(store->isMemoryOnly());
    EXPECT_TRUE(store->getBoolForKey("bool"));
    EXPECT_EQ(store->getIntegerForKey("int"), -2147483647 - 1);
    EXPECT_EQ(store->getIntegerForKey("int.max", 5), 2147483647);
    // Exact comparison is intended. A float widened to a double and narrowed again is the same
    // float, and the double must come back with all its bits, which a value saved as short decimal
    // text would not.
    EXPECT_EQ(store->getFloatForKey("float"), 0.1f);
    EXPECT_EQ(store->getDoubleForKey("double"), 1.0 / 3.0);
    EXPECT_EQ(store->getDoubleForKey("inf"), std::numeric_limits<double>::infinity());
    EXPECT_EQ(store->getStringForKey("string"), std::string("caf\xC3\xA9 \0 nul", 11));
    // The default is passed to show that a stored empty string counts as present, unlike empty
    // data, which reads as absent.
    EXPECT_EQ(store->getStringForKey("empty", "default"), "");
    EXPECT_EQ(bytesOf(store->getDataForKey("data")), blob);
}

// A getter converts only from an integer to a double or a bool. Other mismatches give the caller's
// default: text "12" is not parsed, and 2.5 is not cut down to 2.
TEST_F(UserDefaultTest, Getters_AnswerDefaultsForAbsentOrOtherKinds) {
    UserDefault* store = UserDefault::getInstance();
    store->setStringForKey("text", "12");
    store->setIntegerForKey("number", 7);
    store->setDoubleForKey("real", 2.5);
    store->setDataForKey("nothing", nullptr, 0);
    store->setDataForKey("bytes", Bytes{1, 2});
    // The same checks run twice, first on values not yet saved and then on values read from the
    // file, so both paths must agree on kinds and defaults.
    for (bool flushed : {false, true}) {
        SCOPED_TRACE(flushed ? "after flush" : "before flush");
        if (flushed) {
            // No flush is called before this. The values reach the disk only because destroying
            // the store saves them.
            reopen();
            store = UserDefault::getInstance();
        }
        EXPECT_EQ(store->getIntegerForKey("absent"), 0);
        EXPECT_EQ(store->getIntegerForKey("absent", -1), -1);
        EXPECT_TRUE(store->getBoolForKey("absent", true));
        EXPECT_EQ(store->getStringForKey("absent", "x"), "x");
        EXPECT_EQ(store->getFloatForKey("absent", 1.5f), 1.5f);
        EXPECT_EQ(store->getIntegerForKey("text", -1), -1);  // no parsing of strings
        EXPECT_EQ(store->getStringForKey("number", "d"), "d");
        EXPECT_EQ(store->getIntegerForKey("real", -1), -1);
        EXPECT_EQ(store->getDoubleForKey("number"), 7.0);
        EXPECT_TRUE(store->getBoolForKey("number"));
        const unsigned char nine = 9;
        const cocos2d::Data fallback(&nine, 1);
        EXPECT_TRUE(store->getDataForKey("nothing").isNull());  // an empty byte string reads as absent
        EXPECT_EQ(bytesOf(store->getDataForKey("nothing", fallback)), Bytes{9});
        EXPECT_EQ(bytesOf(store->getDataForKey("text", fallback)), Bytes{9});
        EXPECT_EQ(bytesOf(store->getDataForKey("bytes")), (Bytes{1, 2}));
    }
}

// Pending changes must win over the saved ones: 10 hides the stored 1, and the pending deletion
// hides the stored 2 although the file still holds it. Reopening then shows that both kinds of
// change were saved on destroy.
TEST_F(UserDefaultTest, UnflushedWrites_AreReadBackAndSavedOnDestroy) {
    UserDefault* store = UserDefault::getInstance();
    store->setIntegerForKey("a", 1);
    store->setIntegerForKey("b", 2);
    ASSERT_TRUE(store->flush());
    store->setIntegerForKey("a", 10);
    store->deleteValueForKey("b");
    EXPECT_EQ(store->getIntegerForKey("a"), 10);
    EXPECT_EQ(store->getIntegerForKey("b", -1), -1);
    reopen();
    store = UserDefault::getInstance();
    EXPECT_EQ(store->getIntegerForKey("a"), 10);
    EXPECT_EQ(store->getIntegerForKey("b", -1), -1);
}

// A child process saves generation after generation of 200 keys, one flush
// each, and is killed at various moments. Whatever the moment, the store must
// open cleanly and hold one whole generation.
TEST_F(UserDefaultTest, KillMidWrite_LeavesOneWholeGeneration) {
    constexpr int kKeys = 200;
    // Carried from round to round, so each child goes on counting from what the store really held
    // and not from where the killed child had got to.
    int lastGeneration = 0;
    for (int delayMs : {0, 3, 11, 40, 120}) {
        SCOPED_TRACE("kill after " + std::to_string(delayMs) + " ms");
        // Closes the parent's instance before the fork, so that the child opens a connection of
        // its own.
        UserDefault::destroyInstance();
        // The child tells of its first finished flush, so that the later kills land after
        // one however slow the machine is; the early ones may come before any.
        int flushed[2];
        // A pipe, because the child is killed and can return nothing through its exit status.
        ASSERT_EQ(pipe(flushed), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(flushed[0]);
            UserDefault* store = UserDefault::getInstance();
            for (int generation = lastGeneration + 1;; ++generation) {
                for (int k = 0; k < kKeys; ++k) {
                    store->setIntegerForKey("key" + std::to_string(k), generation);
                }
                store->setStringForKey("text", "generation " + std::to_string(generation));
                // The cast keeps the low eight bits, so generation 257 fills the blob with 1. The
                // check below uses the same cast.
                store->setDataForKey("blob", Bytes(3000, static_cast<unsigned char>(generation)));
                store->flush();
                // Only the first flush is reported. The -1 then marks the pipe as closed for later
                // rounds of the loop.
                if (flushed[1] >= 0) {
                    const char done = 1;
                    (void)!write(flushed[1], &done, 1);
                    close(flushed[1]);
                    flushed[1] = -1;
                }
                // Writes that were never flushed must not show after the kill.
                store->setIntegerForKey("key0", -generation);
            }
        }
        // The parent gives up its copy of the write end. Otherwise the read below would wait
        // forever if the child died before reporting, instead of returning 0.
        close(flushed[1]);
        // Only the delays of 40 and 120 ms are counted from a finished flush. The shorter ones
        // start at the fork and may hit the child while it is still creating the store.
        if (delayMs >= 40) {
            char done = 0;
            ASSERT_EQ(read(flushed[0], &done, 1), 1);
        }
        close(flushed[0]);
        usleep(static_cast<useconds_t>(delayMs) * 1000);
        ASSERT_EQ(kill(child, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status));

        // Opening after the kill must be silent: undoing a half-written transaction is normal
        // SQLite recovery and not damage to report.
        testing::internal::CaptureStderr();
        UserDefault* store = UserDefault::getInstance();
        const std::string messages = testing::internal::GetCapturedStderr();
        EXPECT_EQ(messages, "");
        EXPECT_FALSE(store->isMemoryOnly());
        EXPECT_TRUE(setAsideFiles().empty());
        const int generation = store->getIntegerForKey("key0", 0);
        // Equal is allowed, because the child may be killed before it flushes anything new. A
        // smaller number would mean that saved data was lost.
        EXPECT_GE(generation, lastGeneration);
        for (int k = 0; k < kKeys; ++k) {
            // Stops at the first key that differs, since one mixed key already disproves a whole
            // generation and up to 199 more failures would add nothing.
            ASSERT_EQ(store->getIntegerForKey("key" + std::to_string(k), 0), generation) << "key" << k;
        }
        // Generation 0 means that nothing was ever saved, so there is no text or blob to compare.
        if (generation > 0) {
            EXPECT_EQ(store->getStringForKey("text"), "generation " + std::to_string(generation));
            EXPECT_EQ(bytesOf(store->getDataForKey("blob")),
                      Bytes(3000, static_cast<unsigned char>(generation)));
        }
        lastGeneration = generation;
    }
    // Without this, a store that stayed empty through all five rounds would pass every check
    // above.
    EXPECT_GT(lastGeneration, 0) << "the child never completed a flush";
}

TEST_F(UserDefaultTest, CorruptStore_IsSetAsideAndAFreshOneStarted) {
    // A real store with enough rows to span many pages, damaged in different ways.
    UserDefault* store = UserDefault::getInstance();
    // 2000 values of 100 bytes make at least 200000 bytes, well over the size asserted below, so
    // cutting and overwriting hit real content.
    for (int k = 0; k < 2000; ++k) {
        store->setStringForKey("key" + std::to_string(k), std::string(100, 'v'));
    }
    ASSERT_TRUE(store->flush());
    UserDefault::destroyInstance();
    // Read only after the store is closed, so that the copy is complete.
    const std::vector<unsigned char> good = readFile(file_);
    ASSERT_GT(good.size(), 50000u);

    std::vector<unsigned char> garbage(5000);
    for (std::size_t i = 0; i < garbage.size(); ++i) {
        // A fixed pattern keeps the case repeatable. The cast keeps the low eight bits, so index 7
        // gives 270 and is stored as 14.
        garbage[i] = static_cast<unsigned char>(i * 37 + 11);
    }
    // Half the file keeps a valid header, but the header and the tables refer to pages that are no
    // longer there.
    std::vector<unsigned char> truncated(good.begin(), good.begin() + static_cast<long>(good.size() / 2));
    std::vector<unsigned char> scribbled = good;
    // The damage starts beyond the file header, so the file still looks like a database from its
    // first bytes. The size asserted above keeps the range inside the buffer.
    for (std::size_t i = 8192; i < 8192 + 3000; ++i) {
        scribbled[i] = 0xA5;
    }
    // Sound SQLite files whose user_default is not a store's: every launch would fail on them.
    auto storeOf = [this](const char* sql) {
        const std::string path = root_ + "/shaped.db";
        sqlite3* db = nullptr;
        sqlite3_open(path.c_str(), &db);
        sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
        sqlite3_close(db);
        std::vector<unsigned char> bytes = readFile(path);
        // Removed so that the next call starts from an empty database. Otherwise its CREATE TABLE
        // would meet the table of the call before.
        std::remove(path.c_str());
        return bytes;
    };
    const std::vector<std::pair<const char*, std::vector<unsigned char>>> cases = {
        {"garbage", garbage},
        {"truncated", truncated},
        {"scribbled pages", scribbled},
        {"a table of other columns", storeOf("CREATE TABLE user_default(name TEXT, data BLOB); INSERT INTO "
                                             "user_default VALUES('key1', 'x');")},
        {"a table without its key", storeOf("CREATE TABLE user_default(key TEXT, value);")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        // The star stands outside the quotes so that the shell expands it. This clears the
        // previous case's store and set-aside file, which the count of exactly one below depends
        // on; the instance has to be closed by then.
        std::system(("rm -f '" + folder_ + "'/UserDefault.db*").c_str());
        writeFile(file_, c.second);

        testing::internal::CaptureStderr();
        store = UserDefault::getInstance();
        const std::string messages = testing::internal::GetCapturedStderr();
        EXPECT_NE(messages.find("moved to"), std::string::npos) << messages;
        EXPECT_FALSE(store->isMemoryOnly());
        // "key1" exists in the undamaged store and as a value in one shaped table. Getting the
        // default back shows that the new store begins empty and salvages nothing.
        EXPECT_EQ(store->getStringForKey("key1", "fresh"), "fresh");
        // The replacement must be a working store and not just an empty answer: this value is
        // saved by the destroy and must still be there at the next open.
        store->setIntegerForKey("after", 42);
        UserDefault::destroyInstance();

        const std::vector<std::string> aside = setAsideFiles();
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(readFile(folder_ + "/" + aside[0]), c.second) << "the damaged file must be kept as it was";
        EXPECT_EQ(UserDefault::getInstance()->getIntegerForKey("after"), 42);
        UserDefault::destroyInstance();
    }
}

TEST_F(UserDefaultTest, UnopenableStore_IsLeftAloneAndTheRunKeepsSettingsInMemory) {
    // A folder where the file should be: SQLite cannot open it, but nothing says it is damaged.
    ASSERT_EQ(system(("mkdir -p '" + file_ + "/inner'").c_str()), 0);
    testing::internal::CaptureStderr();
    UserDefault* store = UserDefault::getInstance();
    const std::string messages = testing::internal::GetCapturedStderr();
    EXPECT_NE(messages.find("left untouched"), std::string::npos) << messages;
    EXPECT_TRUE(store->isMemoryOnly());
    EXPECT_FALSE(store->memoryOnlyReason().empty());
    store->setIntegerForKey("x", 1);
    // A store working in memory reports success here and keeps the value readable. The reason for
    // the mode is available from memoryOnlyReason.
    EXPECT_TRUE(store->flush());
    EXPECT_EQ(store->getIntegerForKey("x"), 1);
    EXPECT_TRUE(setAsideFiles().empty());
    struct stat info;
    EXPECT_EQ(stat((file_ + "/inner").c_str(), &info), 0);
}

// Another process holds the store locked past the busy timeout while this one starts: the user's
// store is not set aside, this run works in memory, and the store keeps every value.
TEST_F(UserDefaultTest, LockedStore_IsLeftUntouchedAndReadAgainOnceFree) {
    UserDefault* store = UserDefault::getInstance();
    store->setIntegerForKey("config0.graticule", 9);
    store->setStringForKey("account", "kept");
    ASSERT_TRUE(store->flush());
    UserDefault::destroyInstance();
    // The raw file is read before the lock is taken and again only after it is released. On POSIX
    // systems, closing any descriptor of a file drops the process's record locks on it, so a read
    // in between could undo the lock under test.
    const std::vector<unsigned char> before = readFile(file_);

    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(file_.c_str(), &other), SQLITE_OK);
    // A second connection in this process plays the other program, as SQLite makes connections
    // exclude each other even within one process. The exclusive transaction keeps readers out as
    // well as writers.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    testing::internal::CaptureStderr();
    store = UserDefault::getInstance();
    const std::string messages = testing::internal::GetCapturedStderr();
    EXPECT_NE(messages.find("left untouched"), std::string::npos) << messages;
    EXPECT_TRUE(store->isMemoryOnly());
    EXPECT_NE(store->memoryOnlyReason().find("locked"), std::string::npos) << store->memoryOnlyReason();
    EXPECT_EQ(store->getIntegerForKey("config0.graticule", 31), 31);  // nothing could be read
    store->setIntegerForKey("config0.graticule", 31);                 // start-up saves its defaults
    EXPECT_TRUE(store->flush());
    // Closed while the lock is still held and before the rollback. The 31 set in memory must
    // vanish with this instance and not reach the file.
    UserDefault::destroyInstance();
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);

    EXPECT_TRUE(setAsideFiles().empty());
    EXPECT_EQ(readFile(file_), before);
    store = UserDefault::getInstance();
    EXPECT_FALSE(store->isMemoryOnly());
    // The saved 9, and not the 31 from the locked run, shows that defaults set while the store was
    // unreadable did not replace the user's value.
    EXPECT_EQ(store->getIntegerForKey("config0.graticule"), 9);
    EXPECT_EQ(store->getStringForKey("account"), "kept");
}

// On a full disk neither an existing store nor one just created is set aside.
TEST_F(UserDefaultTest, StoreOnAFullDisk_IsReadIntoMemoryAndNotSetAside) {
    UserDefault* store = UserDefault::getInstance();
    store->setStringForKey("account", "kept");
    ASSERT_TRUE(store->flush());
    UserDefault::destroyInstance();
    const std::vector<unsigned char> before = readFile(file_);
    const std::string fresh = root_ + "/fresh";

    // The first round opens the store saved above, and the second a folder where the store would
    // have to be created.
    for (const std::string& config : {root_ + "/config", fresh}) {
        SCOPED_TRACE(config);
        // The size limit and the ignored signal apply to a whole process, so they are set in a
        // child and the parent can still write afterwards.
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Every write past the first byte fails as on a full disk.
            signal(SIGXFSZ, SIG_IGN);
            rlimit limit{0, RLIM_INFINITY};
            setrlimit(RLIMIT_FSIZE, &limit);
            setenv("XDG_CONFIG_HOME", config.c_str(), 1);
            // Neither store can take a write, and the run goes on in memory with what the
            // existing one holds.
            const bool isNew = config == fresh;
            store = UserDefault::getInstance();
            store->setStringForKey("other", "x");
            // Each check adds its own power of two, so the exit status names the failed ones: 5
            // would mean that the store was not in memory mode and that flush failed.
            int failures = 0;
            failures += store->isMemoryOnly() ? 0 : 1;
            failures += store->getStringForKey("account") == (isNew ? "" : "kept") ? 0 : 2;
            failures += store->flush() ? 0 : 4;
            failures += store->getStringForKey("other") == "x" ? 0 : 8;
            // Leaves without returning into the test runner. Otherwise the child would go on to
            // the fixture's TearDown and delete the folder the parent still needs.
            _exit(failures);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }
    EXPECT_TRUE(setAsideFiles().empty());
    EXPECT_EQ(readFile(file_), before);
    // The folder may be missing or may hold the remains of the attempt. Both are accepted, and
    // only a file marked as corrupt fails the test.
    for (const std::string& name : listFolder(fresh + "/Tavik")) {
        EXPECT_EQ(name.find("corrupt"), std::string::npos) << name;
    }
}

// A store the user may read but not write: this run reads it into memory and says so, instead of
// taking the session's settings and losing them at the exit; the file stays as it was.
TEST_F(UserDefaultTest, UnwritableStore_IsReadIntoMemoryAndLeftAlone) {
    struct Case {
        const char* what;
        mode_t fileMode;
        mode_t folderMode;
    };
    // The folder's mode matters even when the file is writable, because SQLite has to create its
    // journal next to the file before changing it.
    const Case cases[] = {
        {"read-only file", 0444, 0755},
        {"read-only folder", 0644, 0555},
        {"both", 0444, 0555},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UserDefault* store = UserDefault::getInstance();
        store->setStringForKey("account", "kept");
        ASSERT_TRUE(store->flush());
        UserDefault::destroyInstance();
        const std::vector<unsigned char> before = readFile(file_);
        ASSERT_EQ(chmod(file_.c_str(), c.fileMode), 0);
        ASSERT_EQ(chmod(folder_.c_str(), c.folderMode), 0);

        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Called before the store is opened. A false result sets the lowest bit, so a run
            // where this step failed is reported as a failure and not as a pass.
            int failures = tavik_test::obeyFileModes() ? 0 : 1;
            testing::internal::CaptureStderr();
            store = UserDefault::getInstance();
            const std::string messages = testing::internal::GetCapturedStderr();
            failures += store->isMemoryOnly() ? 0 : 2;
            failures += messages.find("left untouched") != std::string::npos ? 0 : 4;
            failures += store->getStringForKey("account") == "kept" ? 0 : 8;
            store->setStringForKey("account", "changed");
            // Both halves count: flush succeeds and nothing stays pending, although the new value
            // lives only in memory. The parent's comparison with the earlier bytes shows that it
            // never reached the file.
            failures += store->flush() && !store->hasUnflushedWrites() ? 0 : 16;
            UserDefault::destroyInstance();
            _exit(failures);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        // The modes are restored before the assertions, which may return early. A folder left
        // read-only could not be emptied by TearDown, and the next case has to write to it again.
        chmod(folder_.c_str(), 0755);
        chmod(file_.c_str(), 0644);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
        EXPECT_EQ(readFile(file_), before);
        EXPECT_TRUE(setAsideFiles().empty());
    }
}

// A store that stops taking writes while the program runs: the save keeps its writes pending and
// says so, for the caller to tell the user.
TEST_F(UserDefaultTest, StoreThatStopsTakingWrites_KeepsTheWritesPending) {
    UserDefault* store = UserDefault::getInstance();
    store->setStringForKey("account", "first");
    ASSERT_TRUE(store->flush());
    EXPECT_FALSE(store->hasUnflushedWrites());
    UserDefault::destroyInstance();

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        int failures = tavik_test::obeyFileModes() ? 0 : 1;
        // The store opens while the folder still accepts writes, so it starts in its normal mode.
        // The failure must come later, at the save.
        store = UserDefault::getInstance();
        failures += store->isMemoryOnly() ? 2 : 0;
        // The open database file stays writable, but the save can no longer create a journal in
        // the folder.
        chmod(folder_.c_str(), 0555);
        store->setStringForKey("account", "second");
        testing::internal::CaptureStderr();
        failures += store->flush() ? 4 : 0;
        // Ends the capture begun before the flush. The text is dropped, because only the return
        // value and the pending state are checked here.
        testing::internal::GetCapturedStderr();
        failures += store->hasUnflushedWrites() ? 0 : 8;
        failures += store->getStringForKey("account") == "second" ? 0 : 16;
        // With the folder writable again, the same instance must save what it kept without the
        // value being set anew.
        chmod(folder_.c_str(), 0755);
        failures += store->flush() && !store->hasUnflushedWrites() ? 0 : 32;
        UserDefault::destroyInstance();
        _exit(failures);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // Done again in the parent in case the child ended before restoring the mode itself.
    chmod(folder_.c_str(), 0755);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // The parent opens the store only now, so "second" can only come from the file the child
    // saved.
    EXPECT_EQ(UserDefault::getInstance()->getStringForKey("account"), "second");
}

TEST_F(UserDefaultTest, NoUsableFolder_KeepsValuesInMemory) {
    // The configuration folder's parent is a plain file, so nothing can be created.
    writeFile(root_ + "/blocked", {'x'});
    setenv("XDG_CONFIG_HOME", (root_ + "/blocked").c_str(), 1);
    testing::internal::CaptureStderr();
    UserDefault* store = UserDefault::getInstance();
    const std::string messages = testing::internal::GetCapturedStderr();
    EXPECT_NE(messages.find("in memory"), std::string::npos) << messages;
    EXPECT_TRUE(store->isMemoryOnly());
    store->setStringForKey("k", "v");
    EXPECT_TRUE(store->flush());
    EXPECT_EQ(store->getStringForKey("k"), "v");
    // The file in the way must survive unchanged: the store may not replace it in order to make
    // its folder.
    EXPECT_EQ(readFile(root_ + "/blocked"), std::vector<unsigned char>{'x'});
}

}  // namespace
