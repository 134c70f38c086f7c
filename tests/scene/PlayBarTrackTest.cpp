// The play-back bar's scale without a window: where a time stands on the track,
// on whole points or exactly, and which time a place stands for.
#include <gtest/gtest.h>

#include <cstdint>

#include "scene/PlayBarTrack.h"
#include "scene/PlayMenuBar.h"

namespace {

// 1024 ms over 128 points from x = 10: an eighth of a point per millisecond, so every
// place below is exact and the halves are real halves.
const PlayBarTrack kEighths(10.0f, 128.0f, 0, 1024);

TEST(PlayBarTrack, TimesStandOnWholePointsExceptASpanReachingBeforeTheTrack) {
    struct Case {
        const char* name;
        int64_t timeMs;
        float exact, whole, spanStart;
    };
    const Case cases[] = {
        {"the bar's start at the left end", 0, 10.0f, 10.0f, 10.0f},
        {"the newest data at the right end", 1024, 138.0f, 138.0f, 138.0f},
        {"a half point rounds away from the left end", 516, 74.5f, 75.0f, 75.0f},
        {"less than half a point rounds back", 515, 74.375f, 74.0f, 74.0f},
        {"just over the track", 4, 10.5f, 11.0f, 11.0f},
        // Rounded, this start would stand on the track and the span would seem to begin there.
        {"half a point before the track", -4, 9.5f, 10.0f, 9.5f},
        {"further before it", -12, 8.5f, 9.0f, 8.5f},
        {"after the newest data, unclamped", 1040, 140.0f, 140.0f, 140.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FLOAT_EQ(kEighths.exactX(c.timeMs), c.exact);
        EXPECT_FLOAT_EQ(kEighths.x(c.timeMs), c.whole);
        EXPECT_FLOAT_EQ(kEighths.visibleSpanStartX(c.timeMs), c.spanStart);
    }
}

TEST(PlayBarTrack, APlaceStandsForAWholeMillisecondTowardTheBarsStart) {
    struct Case {
        float x;
        int64_t timeMs;
    };
    for (const Case& c : {Case{10.0f, 0}, Case{138.0f, 1024}, Case{74.5f, 516}, Case{10.3f, 2}, Case{9.9f, 0},
                          Case{9.5f, -4}}) {
        EXPECT_EQ(kEighths.timeAt(c.x), c.timeMs) << c.x;
    }
    // A history ending at the wall clock's time loses nothing in the large numbers.
    const int64_t end = 1700000000000;
    const PlayBarTrack live(10.0f, 500.0f, end - 120000, end);
    EXPECT_EQ(live.timeAt(510.0f), end);
    EXPECT_EQ(live.timeAt(260.0f), end - 60000);
    EXPECT_EQ(live.timeAt(live.x(end - 60000)), end - 60000);
}

TEST(PlayBarTrack, DraggedMarkersReadWholeSecondsAndFollowAnEndWithinAHundredth) {
    // Two minutes over 500 points: 240 ms a point.
    const PlayBarTrack track(10.0f, 500.0f, 0, 120000);
    struct Case {
        float x;
        int64_t toEnd;
        int64_t fromStart;
        bool nearLeft, nearRight;
    };
    const Case cases[] = {
        {10.0f, 120, 0, true, false},    {15.0f, 118, 1, true, false},    {15.5f, 118, 1, false, false},
        {259.99f, 60, 59, false, false}, {260.01f, 59, 60, false, false}, {504.5f, 1, 118, false, false},
        {505.0f, 1, 118, false, true},   {510.0f, 0, 120, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        EXPECT_EQ(track.secondsToEnd(c.x), c.toEnd);
        EXPECT_EQ(track.secondsBetween(10.0f, c.x), c.fromStart);
        EXPECT_EQ(track.nearLeftEnd(c.x), c.nearLeft);
        EXPECT_EQ(track.nearRightEnd(c.x), c.nearRight);
    }
    EXPECT_EQ(track.secondsBetween(260.0f, 10.0f), -60) << "a range read backwards";
}

TEST(PlayBarTrack, ATrackOfNoWidthOrNoTimeHasEverythingAtItsLeftEnd) {
    struct Case {
        const char* name;
        PlayBarTrack track;
    };
    const Case cases[] = {
        {"no time", PlayBarTrack(10.0f, 500.0f, 1000, 1000)},
        {"no width", PlayBarTrack(10.0f, 0.0f, 1000, 121000)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int64_t t : {int64_t{0}, int64_t{1000}, int64_t{61000}}) {
            EXPECT_FLOAT_EQ(c.track.x(t), 10.0f);
        }
        EXPECT_EQ(c.track.timeAt(300.0f), 1000);
        EXPECT_EQ(c.track.secondsBetween(10.0f, 300.0f), 0);
    }
    // A history of no length is shown on the shortest span, every marker at the live end.
    const int64_t now = 1700000000000;
    const PlayBarTrack empty(10.0f, 521.0f, PlayMenuBar::barStartMs(now, now), now);
    EXPECT_FLOAT_EQ(empty.x(now), 531.0f);
    EXPECT_FLOAT_EQ(empty.visibleSpanStartX(now - 60000), 10.0f);
    EXPECT_LT(empty.visibleSpanStartX(now - 300000), 10.0f) << "the five-minute span reaches before the bar";
}

}  // namespace
