// Both tables in the running main scene while another thread does what the history loader
// does: merges scans into the access-point list (measurement lock, then the list's lock),
// drops and replaces records, stores sweeps and asks for the re-sort. Meanwhile the main
// thread's frames re-sort and refresh the shown table, and the user scrolls, sorts, clears
// and edits. Run under TSan this shows a race or a lock taken twice or out of order.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "core/SpinLockGuard.h"
#include "wifi/AccessPointTablesSupport.h"
#include "wifi/SSIDTableLayer.h"
#include "wifi/SSIDUtilizationTableLayer.h"

namespace {

class AccessPointTablesThreads : public tavik_test::TablesFixture {
  protected:
    void startScans() {
        worker = std::thread([this] {
            uint8_t round = 0;
            while (!stop.load()) {
                std::vector<std::unique_ptr<AccessPoint>> scan;
                for (uint8_t i = 0; i < 24; ++i) {
                    auto ap = std::make_unique<AccessPoint>();
                    ap->bssid = {0x0C, 0, 0, 0, round, i};  // a new set every round: records come and go
                    ap->band = i % 3 == 0 ? 1 : 0;
                    ap->channel = ap->band == 1 ? 36 : static_cast<uint16_t>(1 + i % 11);
                    ap->channelWidth = 20;
                    ap->ssidLength = 4;
                    ap->ssid = {'N', 'e', 't', static_cast<uint8_t>('A' + i)};
                    ap->rssi = -40.0f - i;
                    ap->lastSeen = AppState::currentTimeMs();
                    scan.push_back(std::move(ap));
                }
                {
                    SpinLockGuard measurement(state.measurementDataLock);
                    state.spectrum2p4GHz.appendSweep(std::vector<float>(256, -90.0f),
                                                     AppState::currentTimeMs());
                    SpinLockGuard list(state.accessPointListLock);
                    if (round % 4 == 3) {
                        state.accessPoints.clear();
                    }
                    state.mergeAccessPoints(std::move(scan), false);
                    for (auto& ap : state.accessPoints) {
                        ap->isGraded = true;
                        ap->grade = static_cast<float>(round % 100);
                    }
                    state.ssidScanCount = state.ssidScanCount + 1;
                }
                state.ssidTableNeedsSort = true;
                ++round;
                ++scans;
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        });
    }
    void TearDown() override {
        stop = true;
        if (worker.joinable()) {
            worker.join();
        }
        TablesFixture::TearDown();
    }
    // A drag up and back down over the rows, a frame per step.
    void scrollRows(cocos2d::Node* view) {
        const cocos2d::Vec2 c = centreOf(view);
        harness.touchBegan(0, c);
        for (int i = 1; i <= 6; ++i) {
            harness.touchMoved(0, c + cocos2d::Vec2(0, 15.0f * i));
            harness.step();
        }
        harness.touchEnded(0, c + cocos2d::Vec2(0, 90));
        harness.stepFrames(3);
    }

    std::thread worker;
    std::atomic<bool> stop{false};
    std::atomic<int> scans{0};
};

TEST_F(AccessPointTablesThreads, TablesFollowTheScansWhileTheUserWorksThem) {
    startScans();
    scene->showSSIDTable();
    harness.stepFrames(2);
    for (int pass = 0; pass < 3; ++pass) {
        auto* table = dynamic_cast<SSIDTableLayer*>(scene->getSSIDTable());
        ASSERT_NE(table, nullptr);
        tapOn(table->getHeaderButtons().at(3));
        scrollRows(table->getTableView());
        tapOn(table->getHeaderButtons().at(2));
        if (pass == 1) {
            tapOn(table->getClearButton());
        }
        harness.stepFrames(5);
    }

    scene->showUtilizationTable();
    harness.stepFrames(2);
    for (int pass = 0; pass < 3; ++pass) {
        auto* table = dynamic_cast<SSIDUtilizationTableLayer*>(scene->getUtilizationTable());
        ASSERT_NE(table, nullptr);
        tapOn(table->getEditButton());
        scrollRows(table->getTableView());
        tapOn(table->getHeaderButtons().at(1));
        tapOn(table->getEditButton());
        harness.stepFrames(5);
    }
    stop = true;
    worker.join();
    EXPECT_GT(scans.load(), 0);

    // Settled: the shown rows are those of the list as it stands.
    state.utilizationTableNeedsSort = true;
    harness.stepFrames(2);
    auto* table = dynamic_cast<SSIDUtilizationTableLayer*>(scene->getUtilizationTable());
    ASSERT_NE(table, nullptr);
    std::size_t band2p4GHz = 0;
    {
        SpinLockGuard lock(state.accessPointListLock);
        for (const auto& ap : state.accessPoints) {
            band2p4GHz += ap->band == 0 ? 1 : 0;
        }
    }
    EXPECT_EQ(table->getOtherRows().size(), band2p4GHz);
}

}  // namespace
