#pragma once

#include <array>
#include <cstdint>

// The visible spans the waterfall and the play-back bar step through, with the
// number of divisions the time axis gets at each: the waterfall grid's left ticks
// and the axis legends' time labels follow the same table, so ticks and labels
// always line up.
class TimeSpanTable {
  public:
    static constexpr std::size_t kEntries = 11;
    static constexpr std::array<int64_t, kEntries> kSpanSeconds{60,   120,  180,  300,  600,  900,
                                                                1800, 2700, 3600, 7200, 10800};
    static constexpr std::array<int, kEntries> kDivisions{6, 4, 6, 5, 5, 5, 6, 6, 6, 8, 6};

    // The divisions of the largest span not above spanSeconds; a span below the
    // first entry takes the first, one above the last takes the last.
    static int divisionsForSpan(int64_t spanSeconds);
};
