// One live history written by one thread while others read it, as the packet handler and the history
// loader do, and recorded into while a save exports it. Run under TSan as well.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "core/AppState.h"
#include "core/HistoryDatabaseManager.h"
#include "core/HistoryEncoding.h"
#include "core/SpinLockGuard.h"
#include "support/SqliteFile.h"
#include "support/TempFolder.h"

using tavik_test::fileExists;
using tavik_test::queryRows;
using tavik_test::SqlRows;
using tavik_test::TempFolder;
using tavik_test::TempHome;

namespace {

TEST(HistoryThreads, InsertsAndRangeReadsShareOneFile) {
    TempHome home;
    TempFolder folder;
    AppState& state = *AppState::getInstance();
    state.hardwareInfo.calib2p4GHz.multiplier = 0.5f;
    state.hardwareInfo.calib2p4GHz.offset = -120.0f;
    std::atomic<int64_t> clock{1000};
    HistoryDatabaseManager manager([&clock] { return clock.fetch_add(1) + 1; });
    ASSERT_TRUE(manager.openOrCreate(folder / "live.db", state.hardwareInfoRow(), state.appStateRow()));

    constexpr int kSweeps = 400;
    std::atomic<bool> writing{true};
    std::thread writer([&] {
        std::vector<float> sweep(256);
        for (int i = 0; i < kSweeps; ++i) {
            for (size_t k = 0; k < sweep.size(); ++k) {
                sweep[k] = -120.0f + 0.5f * static_cast<float>((i + k) % 200);
            }
            manager.logSpectrum(sweep.data(), static_cast<unsigned>(sweep.size()), state.sweepCalibration(0));
            if (i % 50 == 0) {
                // The session's new settings take AppState's lock first, then the manager's.
                manager.logHardwareInfo(state.hardwareInfoRow());
                manager.logAppState(state.appStateRow(), true);
            }
        }
        writing = false;
    });

    // The loader's pattern: the events since the last pass, then the rows they name.
    int64_t next = 0;
    int64_t lastId = 0;
    size_t sweepsSeen = 0;
    bool ordered = true;
    bool complete = true;
    auto pass = [&] {
        int64_t end = manager.maxTimestamp();
        if (end < next) {
            return;
        }
        for (const EventRow& row : manager.eventsInRange(next, end, true)) {
            ordered = ordered && row.id > lastId;
            lastId = row.id;
            next = row.timestamp + 1;
            if (row.event_type == EventType::Spectrum) {
                ++sweepsSeen;
                AppStateRow settings = manager.appStateById(row.appstate_index);
                complete = complete && settings.id == row.appstate_index && row.data.size() == 256 &&
                           manager.hardwareInfoById(settings.hardware_id).valid;
            }
        }
    };
    std::thread trimmer([&] {
        while (writing) {
            {
                SpinLockGuard measurement(state.measurementDataLock);  // a whole-state hold, then the manager
                manager.deleteRange(0, 1000);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    while (writing) {
        pass();
    }
    writer.join();
    trimmer.join();
    pass();

    EXPECT_TRUE(ordered);
    EXPECT_TRUE(complete);
    EXPECT_EQ(sweepsSeen, static_cast<size_t>(kSweeps));
    EXPECT_EQ(manager.allEvents(false).size(), static_cast<size_t>(1 + kSweeps + kSweeps / 50));
}

// A save of a long history takes many seconds. The thread that records holds AppState's locks,
// which every view waits for: were it to wait for the save, the window would stand still and the
// history (and the waterfall drawn from it) would have a gap the length of the save. Its calls are
// kept instead, and written at the save's end with the times they came.
TEST(HistoryThreads, RecordingDuringAnExportNeitherWaitsNorLeavesAGap) {
    TempHome home;
    TempFolder folder;
    AppState& state = *AppState::getInstance();
    std::atomic<int64_t> clock{1000};
    HistoryDatabaseManager live([&clock] { return clock.load(); });
    const std::string path = folder / "live.db";
    ASSERT_TRUE(live.openOrCreate(path, state.hardwareInfoRow(), state.appStateRow()));
    const LevelCalibration calibration = state.sweepCalibration(historyBandCode(0, 0));
    const std::vector<float> sweep(256, -75.0f);
    // Enough rows that the export runs long beside the calls below, however fast the machine.
    for (int i = 0; i < 60000; ++i) {
        clock = 1000 + i;
        live.logSpectrum(sweep.data(), 256, calibration);
    }
    live.commit();

    const std::string saved = folder / "saved.db";
    std::atomic<bool> exportEnded{false};
    std::atomic<bool> exported{false};
    std::thread save([&] {
        exported = live.exportRange(saved, -1, -1);
        exportEnded = true;
    });
    // The export creates its file first, holding the manager's lock from before until it ends.
    while (!fileExists(saved) && !exportEnded) {
        std::this_thread::yield();
    }
    clock = 100000;
    live.logSpectrum(sweep.data(), 256, calibration);
    clock = 100001;
    live.logMarker();
    live.commit();
    const bool returnedDuringTheExport = !exportEnded;
    save.join();
    ASSERT_TRUE(exported);
    EXPECT_TRUE(returnedDuringTheExport) << "the recording waited for the save";

    // Written once the export ended, in order, each with the time it came; not in the saved file.
    const std::vector<EventRow> late = live.eventsInRange(100000, 200000, false);
    ASSERT_EQ(late.size(), 2u);
    EXPECT_EQ(late[0].timestamp, 100000);
    EXPECT_EQ(late[0].event_type, EventType::Spectrum);
    EXPECT_EQ(late[1].timestamp, 100001);
    EXPECT_EQ(late[1].event_type, EventType::Marker);
    EXPECT_EQ(live.newestSweepMs(), 100000);
    clock = 100002;
    live.logMarker();
    EXPECT_EQ(live.maxTimestamp(), 100002) << "the clock again after the kept calls";
    HistoryDatabaseManager capture;
    ASSERT_TRUE(capture.openExisting(saved));
    EXPECT_EQ(capture.maxTimestamp(), 60999);
    capture.close();
    live.close();
    EXPECT_EQ(queryRows(path, "SELECT COUNT(*) FROM EVENTS WHERE timestamp >= 100000"), (SqlRows{{"3"}}))
        << "committed";
}

}  // namespace
