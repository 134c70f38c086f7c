// Reading a history back, deleting old events, exporting a range as a capture and opening captures.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/AppState.h"
#include "core/HistoryDatabase.h"
#include "core/HistoryDatabaseManager.h"
#include "support/AppStateReset.h"
#include "support/SqliteFile.h"
#include "support/TempFolder.h"

using tavik_test::execSql;
using tavik_test::fileBytes;
using tavik_test::fileExists;
using tavik_test::queryRows;
using tavik_test::SqlRows;
using tavik_test::TempFolder;
using tavik_test::TempHome;

namespace {

// Histories come from two sources here: recordAt goes through the real recording calls, while
// renumberingSource writes its rows in SQL to get ids that don't start at 1 and a row no event
// names. Tests change or read the files through separate SQL connections, so what they check is
// what reached the disk.
class HistoryQueries : public ::testing::Test {
  protected:
    void SetUp() override { tavik_test::resetAppState(state); }

    // A live history whose events are stamped at the times given, after the first event at 1000.
    std::string recordAt(const std::string& name, const std::vector<int64_t>& times) {
        std::string path = folder / name;
        int64_t now = 1000;
        // db is declared after now and so destroyed before it, which keeps the clock valid to the
        // end. Its destruction closes the file and commits the last pass, so the caller gets the
        // path of a complete history.
        HistoryDatabase db([&now] { return now; });
        // EXPECT and not ASSERT: a failed ASSERT returns without a value, which a function
        // returning a string can't do.
        EXPECT_TRUE(db.openOrCreate(path, state.hardwareInfoRow(), state.appStateRow()));
        const float sweep[] = {-90.0f, -80.0f};
        for (int64_t t : times) {
            now = t;
            db.logSpectrum(sweep, 2, state.sweepCalibration(0));
        }
        return path;
    }

    // The source of the renumbering example: HARDWARE_INFO rows 1 and 2, APP_STATE rows 4 (on
    // hardware 2), 5 (on hardware 1, named by no event) and 6 (on hardware 2), and events 120 to 130
    // at 1000 to 1010: 120 and 125 announce APP_STATE 4 and 6, the others are sweeps under them.
    std::string renumberingSource(const std::string& name) {
        std::string path = folder / name;
        std::string script = HistoryDatabase::schemaScript(false) +
                             "INSERT INTO HARDWARE_INFO(id, product) VALUES (1, 2), (2, 7);"
                             "INSERT INTO APP_STATE(id, hardware_id, internal_atten_index, external_atten, "
                             "display_mode, spectrum_band) VALUES (4, 2, 0, 0, 1, 0), (5, 1, 0, 0, 1, 1), "
                             "(6, 2, 0, 0, 1, 1);";
        for (int id = 120; id <= 130; ++id) {
            // Events 120 to 124 fall under APP_STATE 4, and 125 to 130 under 6.
            int appState = id < 125 ? 4 : 6;
            // An announcing event carries the id of its settings row as eight bytes, highest
            // first. The sweeps need only some payload, as these tests don't decode it.
            std::string data = id == 120   ? "x'0000000000000004'"
                               : id == 125 ? "x'0000000000000006'"
                                           : "x'aabb'";
            int type = (id == 120 || id == 125) ? 0 : 2;
            script += "INSERT INTO EVENTS VALUES (" + std::to_string(id) + ", " +
                      std::to_string(1000 + id - 120) + ", " + std::to_string(type) + ", " +
                      std::to_string(appState) + ", " + data + ");";
        }
        execSql(path, script);
        return path;
    }

    // The database object has nothing open: this export takes its source by path, where the
    // manager's exports the file it holds.
    bool exportRange(const std::string& source, const std::string& destination, int64_t from, int64_t to) {
        HistoryDatabase db;
        return db.exportRange(source, destination, from, to);
    }

    TempHome home;
    TempFolder folder;
    AppState& state = *AppState::getInstance();
};

TEST_F(HistoryQueries, TimestampExtremesOfEventsAndOfNone) {
    // The clock steps back on purpose: the newest time is 1500 although the last row recorded says
    // 1200.
    std::string path = recordAt("live.db", {1500, 1200});
    HistoryDatabase db;
    ASSERT_TRUE(db.openExisting(path));
    EXPECT_EQ(db.minTimestamp(), 1000);
    EXPECT_EQ(db.maxTimestamp(), 1500);
    db.close();
    execSql(path, "DELETE FROM EVENTS;");
    ASSERT_TRUE(db.openExisting(path));
    // A history without events opens normally and answers -1, so -1 alone doesn't mean that no
    // file is open.
    EXPECT_EQ(db.minTimestamp(), -1);
    EXPECT_EQ(db.maxTimestamp(), -1);
}

TEST_F(HistoryQueries, MissingRowsGiveDefaultRecords) {
    HistoryDatabase db;
    // No times are given, so the file holds just the event at 1000 and its first rows; id 99 and
    // the range from 5000 miss them all.
    ASSERT_TRUE(db.openExisting(recordAt("live.db", {})));
    HardwareInfoRow hardware = db.hardwareInfoById(99);
    EXPECT_EQ(hardware.id, -1);
    EXPECT_FALSE(hardware.valid);
    AppStateRow settings = db.appStateById(99);
    EXPECT_EQ(settings.id, -1);
    EXPECT_EQ(settings.hardware_id, -1);
    EXPECT_TRUE(db.eventsInRange(5000, 6000, true).empty());
}

TEST_F(HistoryQueries, StoredValuesOutsideTheirRangeReadAsTheRecordSays) {
    std::string path = recordAt("live.db", {2000, 3000, 4000});
    // The values are put in by SQL, as other values than the record allows. The UPDATEs of the
    // settings and hardware tables need no WHERE, since each table has one row.
    execSql(path,
            "UPDATE APP_STATE SET spectrum_band = 12, power_trigger_mode = 2, power_trigger_type = 1, "
            "power_digital_type = 7, hardware_id = NULL;"
            "UPDATE HARDWARE_INFO SET calib_attenuation = x'3f800000400000', product = 263;"
            "UPDATE EVENTS SET event_type = 7 WHERE timestamp = 2000;"
            "UPDATE EVENTS SET event_type = 257 WHERE timestamp = 3000;"
            "UPDATE EVENTS SET event_type = 4 WHERE timestamp = 4000;");
    HistoryDatabase db;
    ASSERT_TRUE(db.openExisting(path));

    AppStateRow settings = db.appStateById(1);
    EXPECT_EQ(settings.spectrum_band, 0);
    // The trigger mode of 2 reads as false while the trigger type of 1 reads as true, so a stored
    // flag is not simply true for anything but 0.
    EXPECT_FALSE(settings.power_trigger_mode);
    EXPECT_TRUE(settings.power_trigger_type);
    EXPECT_EQ(settings.power_digital_type, 0);
    // A NULL reads as 0, which differs from the -1 of a settings row that wasn't found.
    EXPECT_EQ(settings.hardware_id, 0);

    HardwareInfoRow hardware = db.hardwareInfoById(1);
    EXPECT_EQ(hardware.product, 7);  // low byte of 263
    // The blob's first four bytes, 3f 80 00 00, are 1.0 as a float with its highest byte first.
    // Only three bytes follow, so the second value keeps its default.
    EXPECT_EQ(hardware.calib_attenuation[0], 1.0f);
    EXPECT_EQ(hardware.calib_attenuation[1], 0.0f);  // a word cut short is not read

    std::vector<EventRow> events = db.eventsInRange(2000, 4000, false);
    ASSERT_EQ(events.size(), 3u);
    // 7 names no event type. The next row's 257 is cut to its low byte, 257 - 256 = 1, and reads
    // as a marker.
    EXPECT_EQ(events[0].event_type, EventType::Unknown);
    EXPECT_EQ(events[1].event_type, EventType::Marker);
    EXPECT_EQ(events[2].event_type, EventType::AccessPoints);
}

TEST_F(HistoryQueries, RangesIncludeBothEndsInRecordingOrder) {
    // The clock steps back after 3000: the rows still come in the order they were recorded.
    std::string path = recordAt("live.db", {2000, 3000, 3000, 2500, 4000});
    HistoryDatabase db;
    ASSERT_TRUE(db.openExisting(path));

    auto ids = [](const std::vector<EventRow>& rows) {
        std::vector<int64_t> result;
        for (const EventRow& row : rows) {
            result.push_back(row.id);
        }
        return result;
    };
    // Equal start and end still match, and both events with the same timestamp are returned.
    EXPECT_EQ(ids(db.eventsInRange(3000, 3000, true)), (std::vector<int64_t>{3, 4}));
    // Sorting by time would put 5, at 2500, ahead of 3 and 4. Ordering by id keeps the recording
    // order.
    EXPECT_EQ(ids(db.eventsInRange(2000, 3000, true)), (std::vector<int64_t>{2, 3, 4, 5}));
    EXPECT_EQ(ids(db.eventsInRange(0, 10000, false)), (std::vector<int64_t>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(ids(db.allEvents(false)), (std::vector<int64_t>{1, 2, 3, 4, 5, 6}));

    std::vector<EventRow> withData = db.eventsInRange(4000, 4000, true);
    ASSERT_EQ(withData.size(), 1u);
    EXPECT_EQ(withData[0].timestamp, 4000);
    EXPECT_EQ(withData[0].appstate_index, 1);
    // Two levels were logged and two bytes are stored, one for each level.
    EXPECT_EQ(withData[0].data.size(), 2u);
    // Without the payload flag the rows still come, with data left empty.
    for (const EventRow& row : db.eventsInRange(0, 10000, false)) {
        EXPECT_TRUE(row.data.empty());
    }
}

TEST_F(HistoryQueries, DeleteRangeRemovesEventsUpToAndIncludingItsEnd) {
    std::string path = folder / "live.db";
    int64_t now = 1000;
    HistoryDatabase db([&now] { return now; });
    ASSERT_TRUE(db.openOrCreate(path, state.hardwareInfoRow(), state.appStateRow()));
    for (int64_t t : {2000, 3000, 3001}) {
        now = t;
        db.logMarker();
    }
    // This removes 1000, 2000 and 3000; 3001 lies just past the end and stays.
    db.deleteRange(0, 3000);
    // The checks below use another connection, which sees the deletion only once it is committed.
    db.commit();
    EXPECT_EQ(queryRows(path, "SELECT timestamp FROM EVENTS"), (SqlRows{{"3001"}}));
    // The settings and hardware rows stay although the event that announced them is gone, because
    // the remaining event still names them.
    EXPECT_EQ(queryRows(path, "SELECT COUNT(*) FROM APP_STATE"), (SqlRows{{"1"}}));
    EXPECT_EQ(queryRows(path, "SELECT COUNT(*) FROM HARDWARE_INFO"), (SqlRows{{"1"}}));
}

TEST_F(HistoryQueries, ExportRenumbersEachTableFromOne) {
    std::string source = renumberingSource("source.db");
    std::string capture = folder / "capture.db";
    // Negative bounds take every event, yet rows that no exported event leads to are still left
    // out: APP_STATE 5, and HARDWARE_INFO 1, which only that row names.
    ASSERT_TRUE(exportRange(source, capture, -1, -1));

    SqlRows events = queryRows(capture, "SELECT id, timestamp, appstate_index FROM EVENTS");
    ASSERT_EQ(events.size(), 11u);
    for (int i = 0; i < 11; ++i) {
        // The first id, 120, becomes 1, so each event id drops by 119 and 130 becomes 11.
        EXPECT_EQ(events[i][0], std::to_string(i + 1));
        EXPECT_EQ(events[i][1], std::to_string(1000 + i));
        // APP_STATE ids drop by 3, so 4 becomes 1 and 6 becomes 3. The ids are shifted, not
        // packed: the gap left by row 5 remains, and the events' references move by the same
        // amount.
        EXPECT_EQ(events[i][2], i < 5 ? "1" : "3");
    }
    EXPECT_EQ(queryRows(capture, "SELECT id, hardware_id FROM APP_STATE"), (SqlRows{{"1", "1"}, {"3", "1"}}));
    EXPECT_EQ(queryRows(capture, "SELECT id, product FROM HARDWARE_INFO"), (SqlRows{{"1", "7"}}));
    // SQLite keeps the highest id given out in each AUTOINCREMENT table here. For APP_STATE that
    // is 3, the last shifted id, not the count of 2.
    EXPECT_EQ(queryRows(capture, "SELECT name, seq FROM sqlite_sequence ORDER BY name"),
              (SqlRows{{"APP_STATE", "3"}, {"EVENTS", "11"}, {"HARDWARE_INFO", "1"}}));
    // The id inside an AppStateChanged event stays the source's; readers go by appstate_index.
    EXPECT_EQ(queryRows(capture, "SELECT data FROM EVENTS WHERE event_type = 0"),
              (SqlRows{{"x'0000000000000004'"}, {"x'0000000000000006'"}}));
    SqlRows info = queryRows(capture, "SELECT type FROM INFO ORDER BY rowid");
    EXPECT_EQ(info, (SqlRows{{"version"}, {"created"}, {"OS"}}));
}

TEST_F(HistoryQueries, APassReachesOtherConnectionsWhenCommittedAndNoneIsLostAtClose) {
    std::string path = folder / "live.db";
    int64_t now = 1000;
    // Held by pointer so that the test can destroy it at a chosen point and then look at the file.
    auto db = std::make_unique<HistoryDatabase>([&now] { return now; });
    ASSERT_TRUE(db->openOrCreate(path, state.hardwareInfoRow(), state.appStateRow()));
    const std::string count = "SELECT COUNT(*) FROM EVENTS";
    // The new recording's first event is on disk at once.
    EXPECT_EQ(queryRows(path, count), (SqlRows{{"1"}}));

    const float sweep[] = {-90.0f, -80.0f};
    now = 2000;
    db->logSpectrum(sweep, 2, state.sweepCalibration(0));
    db->logMarker();
    // The loader reads through this connection and sees the pass before it is committed.
    EXPECT_EQ(db->eventsInRange(0, 10000, false).size(), 3u);
    // The sweep and the marker are still in an open transaction, so another connection reads the
    // last committed state, and isn't locked out by it.
    EXPECT_EQ(queryRows(path, count), (SqlRows{{"1"}}));
    db->commit();
    EXPECT_EQ(queryRows(path, count), (SqlRows{{"3"}}));

    // The last pass is committed by the close, and nothing but the file itself is left: a copy of
    // it alone holds every row, in the default rollback journal (header bytes 18 and 19 are 1).
    db->logMarker();
    db->logMarker();
    // No commit() came after these two markers, so only the destructor can have saved them: 3 + 2
    // gives the 5 counted in the copy.
    db.reset();
    EXPECT_FALSE(fileExists(path + "-journal"));
    EXPECT_FALSE(fileExists(path + "-wal"));
    std::string copy = folder / "copy.db";
    {
        std::ofstream out(copy, std::ios::binary);
        out << fileBytes(path);
    }
    EXPECT_EQ(queryRows(copy, count), (SqlRows{{"5"}}));
    EXPECT_EQ(queryRows(copy, "PRAGMA journal_mode"), (SqlRows{{"delete"}}));
    const std::string header = fileBytes(copy).substr(18, 2);
    EXPECT_EQ(header, std::string("\x01\x01", 2));
    HistoryDatabase capture;
    EXPECT_TRUE(capture.openExisting(copy));
}

TEST_F(HistoryQueries, AnExportOfAnOpenLiveHistoryTakesItsUncommittedPass) {
    std::string path = folder / "live.db";
    int64_t now = 1000;
    HistoryDatabaseManager live([&now] { return now; });
    ASSERT_TRUE(live.openOrCreate(path, state.hardwareInfoRow(), state.appStateRow()));
    now = 2000;
    // Not committed on purpose. An export reading the file through a fresh connection would miss
    // this event unless the manager first put it on disk.
    live.logMarker();
    std::string capture = folder / "capture.db";
    ASSERT_TRUE(live.exportRange(capture, -1, -1));
    EXPECT_EQ(queryRows(capture, "SELECT timestamp FROM EVENTS"), (SqlRows{{"1000"}, {"2000"}}));
    EXPECT_EQ(queryRows(capture, "PRAGMA journal_mode"), (SqlRows{{"delete"}}));
}

TEST_F(HistoryQueries, ExportOfARangeTakesOnlyItsEventsAndTheirRows) {
    std::string source = renumberingSource("source.db");
    const std::string sourceBytes = fileBytes(source);
    std::string capture = folder / "capture.db";
    // These are events 126 to 128, which become 1 to 3. They all name APP_STATE 6, which becomes 1
    // and is exported although event 125, which announced it, is outside the range.
    ASSERT_TRUE(exportRange(source, capture, 1006, 1008));
    EXPECT_EQ(queryRows(capture, "SELECT id, timestamp, appstate_index FROM EVENTS"),
              (SqlRows{{"1", "1006", "1"}, {"2", "1007", "1"}, {"3", "1008", "1"}}));
    EXPECT_EQ(queryRows(capture, "SELECT id, hardware_id FROM APP_STATE"), (SqlRows{{"1", "1"}}));
    EXPECT_EQ(queryRows(capture, "SELECT id, product FROM HARDWARE_INFO"), (SqlRows{{"1", "7"}}));
    EXPECT_EQ(fileBytes(source), sourceBytes);  // the source is only read
}

TEST_F(HistoryQueries, ExportOfAnEmptyRangeIsAnEmptyCapture) {
    std::string capture = folder / "empty.db";
    // The source ends at 1010, so nothing matches. That counts as a success, not a failure: the
    // result still has its tables and its three INFO rows, and opens as a capture.
    ASSERT_TRUE(exportRange(renumberingSource("source.db"), capture, 5000, 6000));
    EXPECT_EQ(queryRows(capture, "SELECT COUNT(*) FROM INFO"), (SqlRows{{"3"}}));
    for (const char* table : {"HARDWARE_INFO", "APP_STATE", "EVENTS"}) {
        EXPECT_EQ(queryRows(capture, std::string("SELECT COUNT(*) FROM ") + table), (SqlRows{{"0"}}))
            << table;
    }
    HistoryDatabase db;
    ASSERT_TRUE(db.openExisting(capture));
    EXPECT_EQ(db.maxTimestamp(), -1);
}

TEST_F(HistoryQueries, PathsWithQuotesExportLikeAnyOther) {
    // The source path holds both kinds of quotes and the destination a single quote followed by
    // SQL. Pasted into a statement, either would end the string literal early, so the paths must
    // reach SQLite in a form where quotes are plain characters.
    std::string source = recordAt("o'brien's \"live\".db", {2000});
    std::string capture = folder / "it's'); DROP TABLE EVENTS; --.db";
    ASSERT_TRUE(exportRange(source, capture, -1, -1));
    EXPECT_EQ(queryRows(capture, "SELECT timestamp FROM EVENTS"), (SqlRows{{"1000"}, {"2000"}}));
    // Both events are still there, so the text in the destination's name was not run as a
    // statement.
    EXPECT_EQ(queryRows(source, "SELECT COUNT(*) FROM EVENTS"), (SqlRows{{"2"}}));
}

TEST_F(HistoryQueries, ExportToADestinationThatCannotBeCreatedFails) {
    std::string source = recordAt("live.db", {2000});
    std::string plainFile = folder.write("notes.txt", "not a folder");
    std::string existing = folder.write("taken.db", "keep me");
    const std::string sourceBytes = fileBytes(source);
    struct Case {
        const char* name;
        std::string destination;
    };
    // The last two destinations exist already. The source is the worst of them, since creating a
    // new file in its place would destroy the history being saved.
    const Case cases[] = {
        {"empty path", ""},
        {"missing folder", folder / "missing/capture.db"},
        {"inside a file", plainFile + "/capture.db"},
        {"existing file", existing},
        {"the source itself", source},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(exportRange(source, c.destination, -1, -1)) << c.name;
    }
    EXPECT_FALSE(fileExists(folder / "missing/capture.db"));
    // A failed export may clean up only what it created itself; a file that stood at the
    // destination before has to keep its bytes.
    EXPECT_EQ(fileBytes(existing), "keep me");
    EXPECT_EQ(fileBytes(source), sourceBytes);
}

TEST_F(HistoryQueries, FailedExportLeavesNoFile) {
    struct Case {
        const char* name;
        std::string source;
    };
    // These failures come from the source while the destination is free to be created. The last
    // one is a sound SQLite file, so only the missing history tables can give it away.
    const Case cases[] = {
        {"missing source", folder / "gone.db"},
        {"source not SQLite", folder.write("junk.db", std::string(5000, 'x'))},
        {"source of another program",
         [this] {
             std::string path = folder / "other.db";
             execSql(path, "CREATE TABLE notes (text TEXT); INSERT INTO notes VALUES ('hello');");
             return path;
         }()},
    };
    for (const Case& c : cases) {
        std::string capture = folder / "capture.db";
        EXPECT_FALSE(exportRange(c.source, capture, -1, -1)) << c.name;
        // Each case uses the same destination, so a file left by one would also make the next fail
        // for the wrong reason.
        EXPECT_FALSE(fileExists(capture)) << c.name;
        EXPECT_FALSE(fileExists(capture + "-journal")) << c.name;
    }
    // SQLite creates a missing database when it opens one with its default flags, so a source that
    // isn't there must not appear through the attempt.
    EXPECT_FALSE(fileExists(folder / "gone.db"));
}

TEST_F(HistoryQueries, CaptureIsUnchangedByOpeningAndReading) {
    std::string capture = folder / "capture.db";
    ASSERT_TRUE(exportRange(recordAt("live.db", {2000, 3000}), capture, -1, -1));
    // Taken before the first open, so that even a change in the file's header made by opening or
    // closing would show.
    const std::string before = fileBytes(capture);

    HistoryDatabase db;
    ASSERT_TRUE(db.openExisting(capture));
    EXPECT_FALSE(db.openExisting(capture));  // already open
    EXPECT_EQ(db.eventsInRange(0, 10000, true).size(), 3u);
    EXPECT_EQ(db.hardwareInfoById(1).id, 1);
    EXPECT_EQ(db.appStateById(1).id, 1);
    EXPECT_EQ(db.maxTimestamp(), 3000);
    // Nothing writes to a capture; should anything try, the read-only file refuses it.
    db.logMarker();
    db.deleteRange(0, 10000);
    // The marker and the deletion return nothing, so their refusal shows only here: the opening's
    // event and the two sweeps are still all there is.
    EXPECT_EQ(db.eventsInRange(0, 10000, false).size(), 3u);
    db.close();

    EXPECT_EQ(fileBytes(capture), before);
    EXPECT_FALSE(fileExists(capture + "-journal"));
}

TEST_F(HistoryQueries, FilesThatAreNotCapturesFailToOpen) {
    // A capture large enough to span many pages, to cut short.
    std::vector<int64_t> times;
    for (int64_t t = 2000; t < 2200; ++t) {
        times.push_back(t);
    }
    std::string live = recordAt("live.db", times);
    // The 200 sweeps and the opening's event make 201 rows of 512 bytes, 102912 bytes of payload,
    // well above the 81920 that the size check below asks for. That leaves whole pages missing in
    // the shortened files.
    execSql(live, "UPDATE EVENTS SET data = zeroblob(512);");
    std::string capture = folder / "capture.db";
    ASSERT_TRUE(exportRange(live, capture, -1, -1));
    const std::string whole = fileBytes(capture);
    ASSERT_GT(whole.size(), 20u * 4096);

    auto foreign = [this](const std::string& name, const std::string& sql) {
        std::string path = folder / name;
        execSql(path, sql);
        return path;
    };
    struct Case {
        const char* name;
        std::string path;
    };
    // The cases fail at different depths. SQLite takes an empty file for a database without
    // tables, and another program's file is well formed, so both need a check of the tables. One
    // file has every table but lacks appstate_index in EVENTS, so the columns count too. The
    // shortened files begin with a genuine header, so reading that alone would let them pass.
    const Case cases[] = {
        {"missing", folder / "missing.db"},
        {"in a missing folder", folder / "nowhere/capture.db"},
        {"empty file", folder.write("empty.db", "")},
        {"text", folder.write("text.db", "hello, this is not a database\n")},
        {"random bytes", folder.write("noise.db", std::string(8192, '\x5a'))},
        {"another program's database", foreign("notes.db", "CREATE TABLE notes (text TEXT);")},
        {"a column missing",
         foreign("short.db", HistoryDatabase::schemaScript(false) +
                                 "DROP TABLE EVENTS; CREATE TABLE EVENTS (id INTEGER PRIMARY "
                                 "KEY, timestamp INTEGER, event_type INTEGER, data BLOB);")},
        {"a table missing", foreign("noinfo.db", HistoryDatabase::schemaScript(false) + "DROP TABLE INFO;")},
        {"cut to half", folder.write("half.db", whole.substr(0, whole.size() / 2))},
        {"cut inside a page", folder.write("odd.db", whole.substr(0, 3 * 4096 + 100))},
        {"only the header", folder.write("header.db", whole.substr(0, 100))},
    };
    for (const Case& c : cases) {
        // Noted before the open: a file that was missing must still be missing afterwards, and one
        // that was there must keep its bytes, even when it is refused.
        const bool existed = fileExists(c.path);
        const std::string before = existed ? fileBytes(c.path) : "";
        // A new object for each case, so that a file wrongly left open by one can't be the reason
        // the next is refused.
        HistoryDatabase db;
        EXPECT_FALSE(db.openExisting(c.path)) << c.name;
        EXPECT_FALSE(db.isOpen()) << c.name;
        EXPECT_EQ(fileExists(c.path), existed) << c.name;
        if (existed) {
            EXPECT_EQ(fileBytes(c.path), before) << c.name;
        }
    }
}

}  // namespace
