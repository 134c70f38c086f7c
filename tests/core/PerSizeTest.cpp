#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "core/PerSize.h"

namespace {

// Every class from 0 to 3 reads its own entry, and every other class, however far out,
// the table's `other` entry: never a neighbour, never memory beside the table.
TEST(PerSize, EachClassReadsItsOwnEntryAndEveryOtherClassTheOtherEntry) {
    constexpr PerSize<int> table = {.byClass = {10, 11, 12, 13}, .other = 99};
    struct Case {
        int32_t deviceClass;
        int expected;
    };
    const Case cases[] = {
        {0, 10},
        {1, 11},
        {2, 12},
        {3, 13},
        {-1, 99},
        {4, 99},
        {std::numeric_limits<int32_t>::min(), 99},
        {std::numeric_limits<int32_t>::max(), 99},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(table.at(c.deviceClass), c.expected) << "class " << c.deviceClass;
    }
    static_assert(table.at(3) == 13 && table.at(7) == 99, "usable in constant expressions");
}

}  // namespace
