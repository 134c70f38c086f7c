// Captures come from outside: files made to hang, mislead or crash the reader are refused with a
// reason, intact captures open in any journal state and from read-only folders, and opening never
// changes or adds a byte beside the user's file.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "base/SqliteConnection.h"
#include "base/SqliteStatement.h"
#include "core/AppState.h"
#include "core/HistoryDatabase.h"
#include "core/HistoryDatabaseManager.h"
#include "support/AppStateReset.h"
#include "support/SqliteFile.h"
#include "support/TempFolder.h"

using cocos2d::SqliteConnection;
using cocos2d::SqliteStatement;
using tavik_test::execSql;
using tavik_test::fileBytes;
using tavik_test::queryRows;
using tavik_test::ScopedEnv;
using tavik_test::SqlRows;
using tavik_test::TempFolder;
using tavik_test::TempHome;

namespace {

std::set<std::string> folderEntries(const std::string& folder) {
    std::set<std::string> names;
    if (DIR* dir = opendir(folder.c_str())) {
        while (const dirent* entry = readdir(dir)) {
            names.insert(entry->d_name);
        }
        closedir(dir);
    }
    return names;
}

// A raw connection that keeps a file in the state a writer left it in.
class Writer {
  public:
    explicit Writer(const std::string& path) { sqlite3_open(path.c_str(), &db_); }
    ~Writer() { sqlite3_close(db_); }
    void exec(const std::string& sql) {
        char* error = nullptr;
        const int rc = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error);
        ASSERT_EQ(rc, SQLITE_OK) << sql << ": " << (error != nullptr ? error : "");
        sqlite3_free(error);
    }

  private:
    sqlite3* db_ = nullptr;
};

// Makes a folder unwritable for the scope. Root writes anywhere, so a root test run reads as the
// unprivileged user while the folder is read-only.
class ReadOnlyFolder {
  public:
    explicit ReadOnlyFolder(const std::string& folder) : folder_(folder) {
        chmod(folder_.c_str(), 0555);
        if (geteuid() == 0) {
            switchedUser_ = seteuid(65534) == 0;
        }
    }
    ~ReadOnlyFolder() {
        if (switchedUser_) {
            seteuid(0);
        }
        chmod(folder_.c_str(), 0755);
    }

  private:
    std::string folder_;
    bool switchedUser_ = false;
};

class HostileCaptures : public ::testing::Test {
  protected:
    void SetUp() override {
        tavik_test::resetAppState(state);
        chmod(folder.path().c_str(), 0755);  // readable by the unprivileged user of ReadOnlyFolder
    }

    // A capture saved by this program with `count` sweeps at 2000, 2001, ...
    std::string savedCapture(const std::string& name, int count) {
        const std::string live = scratch / ("live-" + name);
        {
            int64_t now = 1000;
            HistoryDatabase db([&now] { return now; });
            EXPECT_TRUE(db.openOrCreate(live, state.hardwareInfoRow(), state.appStateRow()));
            std::vector<float> sweep(256, -80.0f);
            for (int i = 0; i < count; ++i) {
                now = 2000 + i;
                db.logSpectrum(sweep.data(), 256, state.sweepCalibration(0));
            }
        }
        const std::string capture = folder / name;
        HistoryDatabase destination;
        EXPECT_TRUE(destination.exportRange(live, capture, -1, -1));
        chmod(capture.c_str(), 0644);
        return capture;
    }

    // Opens path as the capture menu does (the open, then the check of every page beside the
    // replay), checks the outcome, and checks that the folder and the file are as before.
    void expectOpen(const std::string& path, CaptureRefusal expected, const std::string& what) {
        const std::set<std::string> before = folderEntries(folder.path());
        const std::string bytes = fileBytes(path);
        HistoryDatabase db;
        CaptureRefusal why = CaptureRefusal::None;
        if (db.openExisting(path, &why)) {
            why = HistoryDatabase::verifyCapture(db.openedPath(), nullptr);
        }
        EXPECT_EQ(why, expected) << what;
        db.close();
        EXPECT_EQ(fileBytes(path), bytes) << what;
        EXPECT_EQ(folderEntries(folder.path()), before) << what;
    }

    TempHome home;
    TempFolder folder;   // the captures
    TempFolder scratch;  // the live histories they are saved from
    AppState& state = *AppState::getInstance();
};

TEST_F(HostileCaptures, ForgedCapturesAreRefusedWithTheirReason) {
    const std::string schema = HistoryDatabase::schemaScript(false) +
                               "INSERT INTO INFO VALUES ('version', '1');"
                               "INSERT INTO HARDWARE_INFO(id, product) VALUES (1, 7);"
                               "INSERT INTO APP_STATE(id, hardware_id, internal_atten_index, external_atten, "
                               "display_mode, spectrum_band) VALUES (1, 1, 0, 0, 1, 0);";
    const std::string columns = "(id, timestamp, event_type, appstate_index, data)";
    // EVENTS replaced by a view that never ends: reading it would hold the manager's lock forever.
    const std::string endlessView =
        "DROP TABLE EVENTS; CREATE VIEW EVENTS AS WITH RECURSIVE r" + columns +
        " AS (SELECT 1, 1, 2, 1, NULL UNION ALL SELECT id + 1, timestamp + 1, 2, 1, NULL FROM r) "
        "SELECT * FROM r;";
    struct Case {
        const char* name;
        std::string sql;
        CaptureRefusal reason;
    };
    const Case cases[] = {
        {"intact", schema + "INSERT INTO EVENTS VALUES (1, 2000, 2, 1, x'10');", CaptureRefusal::None},
        {"an endless view in place of EVENTS", schema + endlessView, CaptureRefusal::NotACapture},
        {"a view of the right columns",
         schema + "CREATE TABLE E2" + columns +
             "; DROP TABLE EVENTS; CREATE VIEW EVENTS AS SELECT * FROM E2;",
         CaptureRefusal::NotACapture},
        {"a virtual table", schema + "DROP TABLE INFO; CREATE VIRTUAL TABLE INFO USING fts4(type, value);",
         CaptureRefusal::NotACapture},
        {"a newer format", schema + "UPDATE INFO SET value = '2' WHERE type = 'version';",
         CaptureRefusal::NewerVersion},
        {"a newer format with a column added",
         schema + "ALTER TABLE EVENTS ADD COLUMN duration INTEGER; UPDATE INFO SET value = '2' WHERE type = "
                  "'version';",
         CaptureRefusal::NewerVersion},
        {"our format with a column added", schema + "ALTER TABLE EVENTS ADD COLUMN duration INTEGER;",
         CaptureRefusal::NotACapture},
        {"a version that is no number", schema + "UPDATE INFO SET value = '1; x' WHERE type = 'version';",
         CaptureRefusal::NotACapture},
        {"no version", schema + "DELETE FROM INFO;", CaptureRefusal::NotACapture},
        {"the last possible time",
         schema + "INSERT INTO EVENTS VALUES (1, 9223372036854775807, 2, 1, x'10');",
         CaptureRefusal::Damaged},
        {"the first possible time",
         schema + "INSERT INTO EVENTS VALUES (1, -9223372036854775808, 2, 1, x'10');",
         CaptureRefusal::Damaged},
        {"a time before the epoch", schema + "INSERT INTO EVENTS VALUES (1, -1, 2, 1, x'10');",
         CaptureRefusal::Damaged},
        {"a time as text", schema + "INSERT INTO EVENTS VALUES (1, 'soon', 2, 1, x'10');",
         CaptureRefusal::Damaged},
        {"a time as a real", schema + "INSERT INTO EVENTS VALUES (1, 2000.5, 2, 1, x'10');",
         CaptureRefusal::Damaged},
    };
    for (const Case& c : cases) {
        const std::string path = folder / (std::string(c.name) + ".db");
        execSql(path, c.sql);
        expectOpen(path, c.reason, c.name);
    }
}

TEST_F(HostileCaptures, AnEndlessViewDoesNotHoldTheManager) {
    const std::string path = folder / "endless.db";
    execSql(path,
            HistoryDatabase::schemaScript(false) +
                "INSERT INTO INFO VALUES ('version', '1'); DROP TABLE EVENTS; CREATE VIEW EVENTS AS WITH "
                "RECURSIVE r(id, timestamp, event_type, appstate_index, data) AS (SELECT 1, 1, 2, 1, NULL "
                "UNION ALL SELECT id + 1, timestamp + 1, 2, 1, NULL FROM r) SELECT * FROM r;");
    HistoryDatabaseManager manager;
    CaptureRefusal why = CaptureRefusal::None;
    EXPECT_FALSE(manager.openExisting(path, &why));
    EXPECT_EQ(why, CaptureRefusal::NotACapture);
    EXPECT_EQ(manager.maxTimestamp(), -1);
    EXPECT_TRUE(manager.eventsInRange(0, 100, true).empty());
}

TEST_F(HostileCaptures, DamagedPagesAreRefusedNotReadAsAShorterCapture) {
    const std::string capture = savedCapture("capture.db", 3000);
    std::string bytes = fileBytes(capture);
    const int pageSize = std::stoi(queryRows(capture, "PRAGMA page_size")[0][0]);
    ASSERT_GT(bytes.size(), static_cast<size_t>(40 * pageSize));
    // 200 bytes of a page in the middle of the events, its header included.
    const size_t page = bytes.size() / pageSize / 2;
    for (size_t i = 0; i < 200; ++i) {
        bytes[page * pageSize + i] = static_cast<char>(bytes[page * pageSize + i] ^ 0xa5);
    }
    expectOpen(folder.write("flipped.db", bytes), CaptureRefusal::Damaged, "200 bytes flipped");
    expectOpen(folder.write("cut.db", bytes.substr(0, bytes.size() / 2)), CaptureRefusal::Damaged,
               "cut to half");
    expectOpen(folder.write("header.db", bytes.substr(0, 100)), CaptureRefusal::Damaged, "only the header");
}

// A file shorter than its header's page count is refused by the open itself, before anything is
// replayed: cut inside its last page it passes every check of the pages and reads its lost bytes
// as zeros.
TEST_F(HostileCaptures, ACaptureShorterThanItsPagesIsRefusedAtOnce) {
    const std::string bytes = fileBytes(savedCapture("capture.db", 3000));
    const size_t pageSize =
        static_cast<size_t>(std::stoi(queryRows(folder / "capture.db", "PRAGMA page_size")[0][0]));
    struct Cut {
        const char* name;
        size_t bytesShort;
    };
    for (const Cut& cut : {Cut{"one byte", 1}, Cut{"100 bytes", 100}, Cut{"one page", pageSize},
                           Cut{"half", bytes.size() / 2}, Cut{"all but the header", bytes.size() - 100}}) {
        const std::string path = folder.write("cut.db", bytes.substr(0, bytes.size() - cut.bytesShort));
        HistoryDatabase db;
        CaptureRefusal why = CaptureRefusal::None;
        EXPECT_FALSE(db.openExisting(path, &why)) << cut.name;
        EXPECT_EQ(why, CaptureRefusal::Damaged) << cut.name;
    }
    // A byte more than its pages is no capture this program wrote either.
    const std::string longer = folder.write("longer.db", bytes + std::string(1, '\0'));
    expectOpen(longer, CaptureRefusal::Damaged, "one byte too many");
    expectOpen(folder.write("whole.db", bytes), CaptureRefusal::None, "whole");
}

// Cancelling stops an open and the check of its pages, and leaves no private copy behind.
TEST_F(HostileCaptures, ACancelledOpenStopsAndLeavesNothing) {
    TempFolder temporary;
    ScopedEnv tmpdir("TMPDIR", temporary.path());
    const std::string plain = savedCapture("plain.db", 40);
    folder.write("copied.db", fileBytes(plain));
    folder.write("copied.db-journal", "");  // a journal beside it: read from a copy
    const std::atomic<bool> cancelled{true};
    for (const std::string& path : {plain, folder / "copied.db"}) {
        HistoryDatabase db;
        CaptureRefusal why = CaptureRefusal::None;
        EXPECT_FALSE(db.openExisting(path, &why, &cancelled)) << path;
        EXPECT_EQ(why, CaptureRefusal::Cancelled) << path;
        EXPECT_FALSE(db.isOpen());
        EXPECT_EQ(folderEntries(temporary.path()), (std::set<std::string>{".", ".."})) << path;

        const std::atomic<bool> going{false};
        ASSERT_TRUE(db.openExisting(path, &why, &going)) << path;
        EXPECT_EQ(HistoryDatabase::verifyCapture(db.openedPath(), &cancelled), CaptureRefusal::Cancelled);
        EXPECT_EQ(HistoryDatabase::verifyCapture(db.openedPath(), &going), CaptureRefusal::None);
        db.close();
        EXPECT_EQ(folderEntries(temporary.path()), (std::set<std::string>{".", ".."})) << path;
    }
}

TEST_F(HostileCaptures, FilesThatCannotBeReadAreUnreadable) {
    const std::string capture = savedCapture("capture.db", 3);
    HistoryDatabase db;
    CaptureRefusal why = CaptureRefusal::None;
    EXPECT_FALSE(db.openExisting(folder / "missing.db", &why));
    EXPECT_EQ(why, CaptureRefusal::Unreadable);
    EXPECT_FALSE(db.openExisting(folder.path(), &why));  // a folder
    EXPECT_EQ(why, CaptureRefusal::NotACapture);
    const std::string pipe = folder / "pipe.db";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0644), 0);
    EXPECT_FALSE(db.openExisting(pipe, &why));  // returns at once: nobody writes to the pipe
    EXPECT_EQ(why, CaptureRefusal::NotACapture);
    if (geteuid() != 0) {  // root reads anything
        chmod(capture.c_str(), 0);
        EXPECT_FALSE(db.openExisting(capture, &why));
        EXPECT_EQ(why, CaptureRefusal::Unreadable);
    }
}

// The states an intact capture can be found in, each opened from a read-only folder: the events
// are all there, and nothing is added beside the file.
TEST_F(HostileCaptures, IntactCapturesOpenFromReadOnlyFoldersInEveryJournalState) {
    const std::string plain = savedCapture("plain.db", 40);

    // Saved in write-ahead-log mode and closed cleanly: only the header says so.
    const std::string walHeader = folder / "wal-header.db";
    {
        std::string bytes = fileBytes(plain);
        folder.write("wal-header.db", bytes);
        Writer writer(walHeader);
        writer.exec("PRAGMA journal_mode=WAL;");
    }
    ASSERT_EQ(fileBytes(walHeader)[18], 2);

    // Saved in write-ahead-log mode with every row still in the log, as a copy taken while the
    // writer was running leaves it.
    const std::string walRows = folder / "wal-rows.db";
    {
        const std::string source = scratch / "wal-source.db";
        Writer writer(source);
        writer.exec("PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0;");
        writer.exec("ATTACH DATABASE '" + plain + "' AS plain;");
        writer.exec(HistoryDatabase::schemaScript(false));
        for (const char* table : {"INFO", "HARDWARE_INFO", "APP_STATE", "EVENTS"}) {
            writer.exec(std::string("INSERT INTO main.") + table + " SELECT * FROM plain." + table + ";");
        }
        writer.exec("DETACH DATABASE plain;");
        folder.write("wal-rows.db", fileBytes(source));
        folder.write("wal-rows.db-wal", fileBytes(source + "-wal"));
    }

    // Left with a hot journal: a transaction that had already written half its pages into the file
    // when the writer died. Only the journal's playback gives the intact capture back.
    const std::string hot = folder / "hot.db";
    {
        const std::string source = scratch / "hot-source.db";
        scratch.write("hot-source.db", fileBytes(plain));
        Writer writer(source);
        // A cache of one page spills the changed pages into the file before the commit.
        writer.exec("PRAGMA cache_size=1; BEGIN; UPDATE EVENTS SET data = zeroblob(3000), timestamp = 5;");
        folder.write("hot.db", fileBytes(source));
        folder.write("hot.db-journal", fileBytes(source + "-journal"));
        writer.exec("ROLLBACK;");
    }
    ASSERT_NE(fileBytes(hot), fileBytes(plain));  // the file alone is half written

    for (const std::string& path : {plain, walHeader, walRows, hot}) {
        const std::set<std::string> before = folderEntries(folder.path());
        const std::string bytes = fileBytes(path);
        std::vector<EventRow> events;
        {
            ReadOnlyFolder readOnly(folder.path());
            HistoryDatabase db;
            CaptureRefusal why = CaptureRefusal::Unreadable;
            EXPECT_TRUE(db.openExisting(path, &why)) << path;
            EXPECT_EQ(why, CaptureRefusal::None) << path;
            events = db.eventsInRange(0, 100000, true);
            EXPECT_EQ(db.minTimestamp(), 1000) << path;
        }
        ASSERT_EQ(events.size(), 41u) << path;  // the recording's first event and 40 sweeps
        EXPECT_EQ(events.back().timestamp, 2039) << path;
        EXPECT_EQ(events.back().data.size(), 256u) << path;
        EXPECT_EQ(fileBytes(path), bytes) << path;
        EXPECT_EQ(folderEntries(folder.path()), before) << path;
    }
}

TEST_F(HostileCaptures, ExportFromAnOpenCaptureLeavesTheCaptureAlone) {
    const std::string capture = savedCapture("capture.db", 5);
    const std::string bytes = fileBytes(capture);
    HistoryDatabaseManager manager;
    ASSERT_TRUE(manager.openExisting(capture));
    EXPECT_EQ(manager.filePath(), capture);  // the user's path, not the private copy
    const std::string part = scratch / "part.db";
    ASSERT_TRUE(manager.exportRange(part, 2001, 2003));
    EXPECT_EQ(queryRows(part, "SELECT timestamp FROM EVENTS"), (SqlRows{{"2001"}, {"2002"}, {"2003"}}));
    manager.close();
    EXPECT_EQ(fileBytes(capture), bytes);
    EXPECT_EQ(folderEntries(folder.path()), (std::set<std::string>{".", "..", "capture.db"}));
}

TEST_F(HostileCaptures, TheTimeLimitInterruptsAStatementThatNeverEnds) {
    SqliteConnection connection;
    ASSERT_EQ(connection.open(":memory:", SQLITE_OPEN_READWRITE), SQLITE_OK);
    const char* endless =
        "WITH RECURSIVE r(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM r) SELECT count(*) FROM r;";
    {
        SqliteConnection::TimeLimit limit(connection, 100);
        SqliteStatement statement(connection.get(), endless);
        EXPECT_EQ(statement.step(), SQLITE_INTERRUPT);
    }
    // Without a guard, statements run to their end again.
    SqliteStatement finite(connection.get(),
                           "WITH RECURSIVE r(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM r WHERE x < 100000) "
                           "SELECT count(*) FROM r;");
    ASSERT_EQ(finite.step(), SQLITE_ROW);
    EXPECT_EQ(finite.columnInt64(0), 100000);
    // Time the thread spends off the processor (a machine busy with other work) is not the
    // statement's: a short one after a long wait runs to its end.
    {
        SqliteConnection::TimeLimit limit(connection, 100);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        SqliteStatement shortOne(
            connection.get(),
            "WITH RECURSIVE r(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM r WHERE x < 1000) "
            "SELECT count(*) FROM r;");
        ASSERT_EQ(shortOne.step(), SQLITE_ROW);
        EXPECT_EQ(shortOne.columnInt64(0), 1000);
    }
}

}  // namespace
