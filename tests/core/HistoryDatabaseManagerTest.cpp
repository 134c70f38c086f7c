// The manager of one history file: opening, closing, refusing, and the answers without a file.
#include "core/HistoryDatabaseManager.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <functional>
#include <string>
#include <vector>

#include "core/AccessPoint.h"
#include "core/AppState.h"
#include "core/HistoryEncoding.h"
#include "support/AppStateReset.h"
#include "support/FileModes.h"
#include "support/SqliteFile.h"
#include "support/TempFolder.h"

using tavik_test::fileBytes;
using tavik_test::fileExists;
using tavik_test::queryRows;
using tavik_test::SqlRows;
using tavik_test::TempFolder;
using tavik_test::TempHome;

namespace {

// AppState is a singleton that outlives each test, so SetUp puts it back to a known start. The
// other members are built anew for each test, in the order they are declared: home comes first,
// because liveHistoryPath() answers with a path under it.
class HistoryManager : public ::testing::Test {
  protected:
    void SetUp() override { tavik_test::resetAppState(state); }

    TempHome home;
    TempFolder folder;
    AppState& state = *AppState::getInstance();
    int64_t now = 1000;
    // The clock is read at each call, not when the manager is built, so a test stamps an event by
    // setting now just before logging it. Left alone, it stamps the opening's own event with 1000.
    HistoryDatabaseManager manager{[this] { return now; }};
};

TEST_F(HistoryManager, AppStateOwnsALiveAndACaptureManagerBothClosed) {
    ASSERT_NE(state.liveHistory, nullptr);
    ASSERT_NE(state.captureHistory, nullptr);
    // One manager holds one file and refuses a second open, so a capture can be open beside the
    // recording only through a manager of its own.
    EXPECT_NE(state.liveHistory.get(), state.captureHistory.get());
    EXPECT_FALSE(state.liveHistory->isOpen());
    EXPECT_FALSE(state.captureHistory->isOpen());
}

TEST_F(HistoryManager, LiveHistoryLivesInTheTemporaryFolder) {
    const std::string expected = home.path() + "/Documents/Tavik/TEMP/history.db";
    EXPECT_EQ(liveHistoryPath(), expected);
    ASSERT_TRUE(
        state.liveHistory->openOrCreate(liveHistoryPath(), state.hardwareInfoRow(), state.appStateRow()));
    EXPECT_TRUE(state.liveHistory->isOpen());
    EXPECT_EQ(state.liveHistory->filePath(), expected);
    // The one row is the event that opening records by itself. This query uses its own connection
    // while the manager is still open, so the row must be committed without a call to commit().
    EXPECT_EQ(queryRows(expected, "SELECT COUNT(*) FROM EVENTS"), (SqlRows{{"1"}}));
    state.liveHistory->close();
}

TEST_F(HistoryManager, ASecondOpenIsRefusedAndLeavesTheOpenFileAlone) {
    std::string live = folder / "live.db";
    std::string other = folder / "other.db";
    ASSERT_TRUE(manager.openOrCreate(live, state.hardwareInfoRow(), state.appStateRow()));
    manager.logMarker();
    EXPECT_FALSE(manager.openOrCreate(other, state.hardwareInfoRow(), state.appStateRow()));
    // Even the path already open is refused; it does not count as a success.
    EXPECT_FALSE(manager.openExisting(live));
    EXPECT_TRUE(manager.isOpen());
    EXPECT_EQ(manager.filePath(), live);
    // The refusal has to come before the other file is created, or a stray database would be left
    // behind.
    EXPECT_FALSE(fileExists(other));
    // The opening's event and the marker make two, so the refused opens recorded nothing.
    EXPECT_EQ(manager.allEvents(false).size(), 2u);
}

TEST_F(HistoryManager, WithoutAFileEveryCallAnswersItsDefault) {
    std::string live = folder / "live.db";
    HistoryDatabaseManager source([this] { return now; });
    ASSERT_TRUE(source.openOrCreate(live, state.hardwareInfoRow(), state.appStateRow()));
    std::vector<std::unique_ptr<AccessPoint>> points;
    points.push_back(std::make_unique<AccessPoint>());
    source.logAccessPoints(points);
    // The payload is asked for with true, since decoding needs it. Rows come in recording order,
    // so back() is the access point event just logged.
    const EventRow accessPoints = source.allEvents(true).back();
    // Closing commits the pending pass; bytes read before it could lack the last event.
    source.close();
    const std::string bytes = fileBytes(live);

    // A failed open (a folder that does not exist) leaves the manager without a file.
    EXPECT_FALSE(manager.openExisting(folder / "missing/capture.db"));
    EXPECT_FALSE(manager.isOpen());
    EXPECT_EQ(manager.filePath(), "");
    // -1 stands for no timestamp, the same answer an open history without events gives.
    EXPECT_EQ(manager.maxTimestamp(), -1);
    EXPECT_EQ(manager.minTimestamp(), -1);
    EXPECT_EQ(manager.hardwareInfoById(1).id, -1);
    EXPECT_FALSE(manager.hardwareInfoById(1).valid);
    EXPECT_EQ(manager.appStateById(1).id, -1);
    EXPECT_EQ(manager.appStateById(1).hardware_id, -1);
    EXPECT_TRUE(manager.eventsInRange(0, 100000, true).empty());
    EXPECT_TRUE(manager.allEvents(true).empty());
    // The export must fail before it creates its destination, which the next check confirms.
    EXPECT_FALSE(manager.exportRange(folder / "capture.db", -1, -1));
    EXPECT_FALSE(fileExists(folder / "capture.db"));

    const float values[] = {-50.0f};
    // These calls return nothing, so the check is that each one comes back without a connection to
    // write through.
    manager.startSession(state.hardwareInfoRow(), state.appStateRow());
    manager.logHardwareInfo(state.hardwareInfoRow());
    manager.logAppState(state.appStateRow(), true);
    manager.logMarker();
    manager.logSpectrum(values, 1, state.sweepCalibration(0));
    manager.logPower(values, 1, 0, state.powerCalibration());
    manager.logAccessPoints(points);
    manager.deleteRange(0, 100000);
    std::vector<std::unique_ptr<AccessPoint>> decoded;
    // The event is a valid one from another file, so the empty result comes from the missing file
    // alone. The same call succeeds further down, once a file is open.
    manager.decodeAccessPoints(decoded, accessPoints);
    EXPECT_TRUE(decoded.empty());
    manager.close();
    EXPECT_FALSE(manager.isOpen());

    // A later open works, and then so does decoding.
    ASSERT_TRUE(manager.openExisting(live));
    EXPECT_TRUE(manager.isOpen());
    EXPECT_EQ(manager.filePath(), live);
    manager.decodeAccessPoints(decoded, accessPoints);
    EXPECT_EQ(decoded.size(), 1u);
    manager.close();
    EXPECT_EQ(manager.filePath(), "");
    EXPECT_EQ(fileBytes(live), bytes);
}

TEST_F(HistoryManager, ExportSavesACaptureWhileTheLiveFileStaysOpen) {
    std::string live = folder / "live.db";
    // The opening records an event at 1000, so the history below holds 1000, 2000, 3000 and 4000.
    ASSERT_TRUE(manager.openOrCreate(live, state.hardwareInfoRow(), state.appStateRow()));
    const float sweep[] = {-80.0f, -70.0f};
    for (int64_t t : {2000, 3000, 4000}) {
        now = t;
        manager.logSpectrum(sweep, 2, state.sweepCalibration(historyBandCode(0, 0)));
    }
    EXPECT_FALSE(manager.exportRange("", -1, -1));
    EXPECT_FALSE(manager.exportRange(folder / "missing/capture.db", -1, -1));

    // Either bound negative saves the whole history.
    std::string whole = folder / "whole.db";
    // With -1 as the start, the end of 3000 is ignored too: the capture's newest event is 4000.
    // None of the sweeps was committed by the test before this.
    ASSERT_TRUE(manager.exportRange(whole, -1, 3000));
    std::string part = folder / "part.db";
    // The range keeps 3000 and 4000, which become events 1 and 2 of the capture. The settings row
    // they name comes along, although the event at 1000 that began the session is outside the
    // range.
    ASSERT_TRUE(manager.exportRange(part, 2500, 4000));
    EXPECT_FALSE(manager.exportRange(part, 2500, 4000));  // never over an existing file

    // Logging again shows that neither the failed nor the finished exports closed the live file or
    // stopped its recording.
    now = 5000;
    manager.logMarker();
    EXPECT_EQ(manager.maxTimestamp(), 5000);

    HistoryDatabaseManager capture;
    ASSERT_TRUE(capture.openExisting(whole));
    EXPECT_EQ(capture.minTimestamp(), 1000);
    EXPECT_EQ(capture.maxTimestamp(), 4000);
    capture.close();
    ASSERT_TRUE(capture.openExisting(part));
    EXPECT_EQ(capture.minTimestamp(), 3000);
    std::vector<EventRow> events = capture.eventsInRange(0, 10000, false);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].id, 1);
    EXPECT_EQ(capture.appStateById(events[0].appstate_index).hardware_id, 1);
}

TEST_F(HistoryManager, StartSessionBeginsANewRecording) {
    std::string live = folder / "live.db";
    ASSERT_TRUE(manager.openOrCreate(live, state.hardwareInfoRow(), state.appStateRow()));
    // These calls add to what the opening wrote, so that anything startSession leaves behind shows
    // in the queries below.
    manager.logHardwareInfo(state.hardwareInfoRow());
    manager.logAppState(state.appStateRow(), true);
    manager.logMarker();
    now = 9000;
    manager.startSession(state.hardwareInfoRow(), state.appStateRow());
    // The queries read through another connection and would not see an open transaction.
    manager.commit();
    // The ids restart at 1 as well, so a new session looks like a newly created file.
    EXPECT_EQ(queryRows(live, "SELECT id, timestamp, event_type FROM EVENTS"), (SqlRows{{"1", "9000", "0"}}));
    EXPECT_EQ(queryRows(live, "SELECT id FROM HARDWARE_INFO"), (SqlRows{{"1"}}));
}

// A folder that stops taking the recording's writes (a full disk, an error of the file system) is
// told as the manager's fault with its reason, and cleared by the first pass that reaches the disk
// again; the pass in between is lost, the ones around it are kept. Faults are made through the real
// write path: a file size limit as a full disk, a folder without write permission (root's override
// dropped) as a read-only one, a directory where the rollback journal must go as another error.
TEST_F(HistoryManager, ARecordingTheFolderRefusesIsToldWithItsReasonUntilAPassReachesTheDiskAgain) {
    struct Case {
        const char* name;
        FolderFault expected;
        std::function<void(const std::string& live)> fault;
        std::function<void(const std::string& live)> mend;
    };
    const rlimit unlimited{RLIM_INFINITY, RLIM_INFINITY};
    const Case cases[] = {
        {"file size limit", FolderFault::NoSpace,
         [](const std::string&) {
             // Only the soft limit drops to 0. The hard limit stays unlimited, because a process
             // without privileges can't raise it again once lowered, and mend has to.
             const rlimit none{0, RLIM_INFINITY};
             setrlimit(RLIMIT_FSIZE, &none);
         },
         [&unlimited](const std::string&) { setrlimit(RLIMIT_FSIZE, &unlimited); }},
        {"read-only folder", FolderFault::ReadOnly,
         [](const std::string& live) {
             // Root passes over file modes, so that override must go before the chmod can have an
             // effect. Without write permission on the folder, SQLite can't create its rollback
             // journal there.
             tavik_test::obeyFileModes();
             chmod(live.substr(0, live.rfind('/')).c_str(), 0555);
         },
         [](const std::string& live) { chmod(live.substr(0, live.rfind('/')).c_str(), 0755); }},
        {"journal blocked", FolderFault::Other,
         [](const std::string& live) { mkdir((live + "-journal").c_str(), 0700); },
         [](const std::string& live) { rmdir((live + "-journal").c_str()); }},
    };
    const float values[] = {-50.0f};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string live = folder / (std::string(c.name) + ".db");
        // Limits, signal settings and dropped privileges belong to the whole process, so each case
        // runs in a child and the test process keeps its own. The manager is closed at the fork,
        // as an SQLite connection must not be carried across one.
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // By default a write beyond the size limit kills the process with SIGXFSZ. Ignored,
            // the signal lets the write fail with an error that the manager can report.
            signal(SIGXFSZ, SIG_IGN);
            // The parent sees only the exit status, so each check has its own bit: a status of 12
            // is 4 + 8, both refused passes reporting the wrong fault.
            int failures = 0;
            const auto pass = [&] {
                manager.logSpectrum(values, 1, state.sweepCalibration(0));
                manager.commit();
            };
            failures |= manager.openOrCreate(live, state.hardwareInfoRow(), state.appStateRow()) ? 0 : 1;
            pass();
            failures |= manager.recordingFault() == FolderFault::None ? 0 : 2;
            c.fault(live);
            pass();
            failures |= manager.recordingFault() == c.expected ? 0 : 4;
            pass();  // still refused: still told
            failures |= manager.recordingFault() == c.expected ? 0 : 8;
            c.mend(live);
            pass();
            failures |= manager.recordingFault() == FolderFault::None ? 0 : 16;
            // _exit skips destructors, so the child doesn't remove the temporary folder the parent
            // still needs. The manager isn't closed either; the rows counted below are there
            // because each pass commits.
            _exit(failures);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        // A child killed by a signal has no exit status to read.
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
        // The session's first event, the sweep before and the sweep after the refused passes.
        EXPECT_EQ(queryRows(live, "SELECT COUNT(*) FROM EVENTS"), (SqlRows{{"3"}}));
    }
    EXPECT_EQ(manager.recordingFault(), FolderFault::None);  // nothing open here
}

}  // namespace
