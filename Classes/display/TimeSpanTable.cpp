/*
 * Finds an axis division count by walking the ascending spans up to the given one.
 */
#include "display/TimeSpanTable.h"

int TimeSpanTable::divisionsForSpan(int64_t spanSeconds) {
    int divisions = kDivisions[0];
    for (std::size_t i = 0; i < kEntries && kSpanSeconds[i] <= spanSeconds; ++i) {
        divisions = kDivisions[i];
    }
    return divisions;
}
