/*
 * Checks what a SpectrumRecord answers when asked whether its stored sweep times never fall. Each
 * case makes one series of changes to a fresh record, by appends, drops, clears, a cap or direct
 * edits of its sweeps, and compares the final answer. Only the sweeps still stored count, but
 * edits that bypass the record's methods must give false even when the times do rise.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/SpectrumRecord.h"

namespace {

// Only the times matter here; the four equal values match the record's size of 4.
void append(SpectrumRecord& record, std::vector<int64_t> times) {
    for (int64_t t : times)
        record.appendSweep(std::vector<float>(4, -50.0f), t);
}

// The waterfall trusts sweepTimesInOrder() instead of reading every stored time: a true
// over times out of order would paint rows from a search over unsorted times.
TEST(SpectrumRecord, SweepTimesInOrderFollowsTheAppendsDropsAndClears) {
    struct Case {
        std::string name;
        std::function<void(SpectrumRecord&)> change;
        bool inOrder;
    };
    const std::vector<Case> cases = {
        {"nothing stored", [](SpectrumRecord&) {}, true},
        {"rising and equal times",
         [](SpectrumRecord& r) {
             append(r, {10, 20, 20, 30});
         },
         true},
        {"one earlier than the one before",
         [](SpectrumRecord& r) {
             append(r, {10, 20, 15, 30});
         },
         false},
        {"the earlier one the oldest left after drops",
         [](SpectrumRecord& r) {
             // The drops take 10 and 20, which leaves 15, 30: the fall from 20 to 15 went with the
             // 20.
             append(r, {10, 20, 15, 30});
             r.dropOldestSweep();
             r.dropOldestSweep();
         },
         true},
        {"a drop that leaves both of the pair",
         [](SpectrumRecord& r) {
             // Leaves 20, 15, 30, so the fall is still stored.
             append(r, {10, 20, 15, 30});
             r.dropOldestSweep();
         },
         false},
        {"the cap drops the sweep before the earlier one",
         [](SpectrumRecord& r) {
             // With room for two, 15 pushes out 10 and 30 pushes out 20, which leaves 15, 30.
             r.maxSweeps = 2;
             append(r, {10, 20, 15, 30});
         },
         true},
        {"a cap of one",
         [](SpectrumRecord& r) {
             r.maxSweeps = 1;
             append(r, {30, 20, 10});
         },
         true},
        {"a clear after times out of order",
         [](SpectrumRecord& r) {
             append(r, {10, 20, 15});
             r.clear();
             append(r, {5, 6});
         },
         true},
        {"the first sweep after a clear earlier than those cleared",
         [](SpectrumRecord& r) {
             // The 5 must not be compared with the cleared 100.
             append(r, {100});
             r.clear();
             append(r, {5});
         },
         true},
        {"an earlier one after the clear",
         [](SpectrumRecord& r) {
             r.clear();
             append(r, {5, 4});
         },
         false},
        {"all dropped, then in order again",
         [](SpectrumRecord& r) {
             // Once both are dropped, neither the fall from 10 to 5 nor the last time, 5, may
             // count against 1, 2.
             append(r, {10, 5});
             r.dropOldestSweep();
             r.dropOldestSweep();
             append(r, {1, 2});
         },
         true},
        // Changes the appends did not see: the record cannot vouch for the times.
        {"one pushed by hand",
         [](SpectrumRecord& r) {
             append(r, {10});
             r.sweeps.push_back({std::vector<float>(4, -50.0f), 20});
         },
         false},
        {"one pushed by hand, then appends",
         [](SpectrumRecord& r) {
             // The times 20, 30, 40 do rise, but later appends must not win back the trust lost by
             // the push.
             r.sweeps.push_back({std::vector<float>(4, -50.0f), 20});
             append(r, {30, 40});
         },
         false},
        {"changed by hand with the generation moved on",
         [](SpectrumRecord& r) {
             // A single sweep is left, which cannot be out of order, yet moving the generation on
             // by hand does not make the edit count as the record's own.
             append(r, {10, 20});
             r.sweeps.pop_front();
             ++r.sweepsGeneration;
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SpectrumRecord record(4);
        c.change(record);
        EXPECT_EQ(record.sweepTimesInOrder(), c.inOrder);
    }
}

}  // namespace
