// One live history written by one thread while others read it, as the packet handler and the history
// loader do. Run under TSan as well.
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
#include "support/TempFolder.h"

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

}  // namespace
