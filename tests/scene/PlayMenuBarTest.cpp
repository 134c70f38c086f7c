// The play-back bar: the span that holds a history and where the bar starts; then,
// under a real director and window, the markers placed from the play-back window,
// their drags with the values written back when a drag ends and the reload that
// follows, the trim guide's pins, the labels of a replay and the pause button.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>

#include "2d/Sprite.h"
#include "ToolBarTestSupport.h"
#include "base/Director.h"
#include "scene/PlayMenuBar.h"
#include "support/RecordingSceneServices.h"
#include "testing/TestHarness.h"
#include "ui/Text.h"

namespace {

using namespace toolbar_test;

TEST(PlayMenuBarSpans, TheBarSpansTheShortestTableSpanLongerThanTheHistory) {
    struct Case {
        int64_t durationMs;
        int64_t spanMs;
    };
    const Case spans[] = {
        {-1, -1},         {0, 60000},           {59999, 60000}, {60000, 120000},
        {299999, 300000}, {10799999, 10800000}, {10800000, -1}, {86400000, -1},
    };
    for (const Case& c : spans) {
        EXPECT_EQ(PlayMenuBar::spanForDuration(c.durationMs), c.spanMs) << c.durationMs;
    }

    const int64_t end = 1700000000000;
    struct Start {
        int64_t historyMs;
        int64_t barStartMs;
    };
    const Start starts[] = {
        {59999, end - 60000},                    // a minute's bar
        {60000, end - 120000},                   // the next span up
        {10799999, end - 10800000},              // the longest table span
        {10800000, end - 21600000},              // no span holds it: six hours ending now
        {30 * 3600000LL, end - 30 * 3600000LL},  // a longer history shown whole
        {-5000, end - 21600000},                 // an end before the start
    };
    for (const Start& s : starts) {
        EXPECT_EQ(PlayMenuBar::barStartMs(end - s.historyMs, end), s.barStartMs) << s.historyMs;
    }
}

TEST(PlayMenuBarSpans, TheCapturesEndIsWrittenInLocalTimeMonthFirstOrYearFirst) {
    const char* saved = std::getenv("TZ");
    const std::string previous = saved != nullptr ? saved : "";
    setenv("TZ", "UTC", 1);
    tzset();
    EXPECT_EQ(PlayMenuBar::formatEndDate(0), "01/01/1970 00:00");
    EXPECT_EQ(PlayMenuBar::formatEndDate(1700000000000), "11/14/2023 22:13");
    EXPECT_EQ(PlayMenuBar::formatEndDate(1700000000000, true), "2023/11/14 22:13");
    EXPECT_EQ(PlayMenuBar::formatEndDate(0, true), "1970/01/01 0:00");
    saved != nullptr ? setenv("TZ", previous.c_str(), 1) : unsetenv("TZ");
    tzset();
}

// A 600 x 75 bar at x = 100 on the desktop class: the track runs from 10 to 531
// (the pause button and its gaps keep 69 points at the right), 8 points thick.
class PlayMenuBarTest : public ::testing::Test {
  protected:
    static constexpr int64_t kEnd = 1700000000000;
    // A 100-second history is shown on the 120-second span.
    static constexpr int64_t kBarStart = kEnd - 120000;
    static constexpr float kBarX = 100.0f;

    void SetUp() override {
        if (!harness_.ok()) {
            GTEST_SKIP() << "no X display";
        }
        useProgramSearchPaths();
        resetAnalyser(state_, kEnd);
        state_.historyStartMs = kEnd - 100000;
        state_.markerFromMs = kEnd - 100000;
        state_.viewSpanMs = 60000;
        scene_ = tavik_test::RecordingServicesScene::create();
        harness_.runScene(scene_);
        bar_ = PlayMenuBar::create();
        ASSERT_NE(bar_, nullptr);
        bar_->setSceneServices(scene_);
        bar_->setContentSize(cocos2d::Size(600.0f, 75.0f));
        bar_->setPosition(kBarX, 0.0f);
        bar_->setNeedsLayout();
        scene_->addChild(bar_);
        harness_.stepFrames(2);
    }

    // World point of a bar x on the track's centre line (or above it).
    static cocos2d::Vec2 at(float x, float y = 37.5f) { return cocos2d::Vec2(kBarX + x, y); }
    float xOf(int64_t t) const {
        return bar_->getTrackLeft() + static_cast<float>(t - kBarStart) * bar_->getTrackWidth() / 120000.0f;
    }
    // A drag in steps of at most 50 points, as a mouse reports it.
    void drag(cocos2d::Vec2 from, float dx) {
        harness_.touchBegan(0, from);
        cocos2d::Vec2 p = from;
        for (float left = dx; left != 0.0f;) {
            const float step = std::max(-50.0f, std::min(50.0f, left));
            p.x += step;
            left -= step;
            harness_.touchMoved(0, p);
        }
        harness_.touchEnded(0, p);
        harness_.step();
    }

    AppState& state_ = *AppState::getInstance();
    cocos2d::TestHarness harness_{960, 640};
    tavik_test::RecordingServicesScene* scene_ = nullptr;
    PlayMenuBar* bar_ = nullptr;
};

TEST_F(PlayMenuBarTest, MarkersStandForTheWindowAndTheRecordedPartIsFilled) {
    EXPECT_FLOAT_EQ(bar_->getTrackLeft(), 10.0f);
    EXPECT_FLOAT_EQ(bar_->getTrackWidth(), 521.0f);
    EXPECT_NEAR(bar_->getPositionMarker()->getPositionX(), 531.0f, 0.01f);
    EXPECT_NEAR(bar_->getWindowEndMarker()->getPositionX(), 531.0f, 0.01f);
    EXPECT_NEAR(bar_->getWindowStartMarker()->getPositionX(), std::round(xOf(kEnd - 60000)), 0.01f);
    EXPECT_EQ(bar_->getSpanLabel()->getString(), "2m");
    EXPECT_EQ(bar_->getEndLabel()->getString(), "0s");

    // Before the history's start the track is bare; after it, filled in the
    // running colour, or the paused one.
    const int bare = static_cast<int>(kBarX + xOf(kEnd - 110000));
    const int recorded = static_cast<int>(kBarX + xOf(kEnd - 50000));
    struct Case {
        int32_t paused;
        cocos2d::Color4B fill;
    };
    for (const Case& c : {Case{0, {32, 181, 255, 255}}, Case{1, {112, 100, 25, 255}}}) {
        state_.playbackPaused = c.paused;
        harness_.step();
        const cocos2d::Color4B track = harness_.pixelAt(bare, 37);
        const cocos2d::Color4B fill = harness_.pixelAt(recorded, 37);
        EXPECT_NEAR(track.r, 64, 2) << "paused " << c.paused;
        EXPECT_NEAR(track.b, 64, 2);
        EXPECT_NEAR(fill.r, c.fill.r, 2) << "paused " << c.paused;
        EXPECT_NEAR(fill.g, c.fill.g, 2);
        EXPECT_NEAR(fill.b, c.fill.b, 2);
    }
    state_.playbackPaused = 0;

    // A visible span reaching before the bar's start turns its marker sideways at the track's end.
    state_.viewSpanMs = 200000;
    harness_.step();
    cocos2d::Sprite* windowStart = bar_->getWindowStartMarker();
    EXPECT_FLOAT_EQ(windowStart->getPositionX(), 10.0f);
    EXPECT_FLOAT_EQ(windowStart->getRotation(), -90.0f);
    EXPECT_EQ(windowStart->getAnchorPoint(), cocos2d::Vec2(1.0f, 1.0f));
    state_.viewSpanMs = 60000;
    harness_.step();
    EXPECT_FLOAT_EQ(windowStart->getRotation(), 0.0f);
}

TEST_F(PlayMenuBarTest, DraggingThePlayPositionWritesItAndFollowsOnlyAtTheEnd) {
    // Half-way back along the track: a minute into the past, no longer following.
    drag(at(531.0f, 50.0f), -260.5f);
    EXPECT_NEAR(static_cast<double>(state_.playPositionMs), static_cast<double>(kEnd - 60000), 2.0);
    EXPECT_FALSE(state_.timeMarkersPinned[2]);
    EXPECT_EQ(scene_->reloads, 1);
    EXPECT_EQ(bar_->getDragMode(), 0);
    EXPECT_NEAR(bar_->getPositionMarker()->getPositionX(), std::round(xOf(state_.playPositionMs)), 0.01f);

    // Back to the right end: following the newest data again.
    drag(at(bar_->getPositionMarker()->getPositionX(), 50.0f), 260.0f);
    EXPECT_TRUE(state_.timeMarkersPinned[2]);
    EXPECT_EQ(scene_->reloads, 2);
}

// A fast mouse reports a drag in few moves, far apart: the last one lands past the end of the
// track. The marker goes to that end, and the play position follows live again.
TEST_F(PlayMenuBarTest, AFastDragPastAnEndOfTheTrackTakesTheMarkerToThatEnd) {
    state_.trimGuideEnabled = true;
    struct Case {
        const char* name;
        int64_t positionMs, fromMs, toMs;
        int marker;  // 0 the from guide, 1 the to guide, 2 the play position
        float dx;    // one move
        std::size_t pinned;
    };
    const Case cases[] = {
        {"play position to live", kEnd - 60000, kEnd - 100000, kEnd, 2, 400.0f, 2},
        {"from guide to the start", kEnd, kEnd - 80000, kEnd, 0, -400.0f, 0},
        {"to guide to the end", kEnd - 100000, kEnd - 100000, kEnd - 80000, 1, 500.0f, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        state_.playPositionMs = c.positionMs;
        state_.markerFromMs = c.fromMs;
        state_.markerToMs = c.toMs;
        for (auto& pinned : state_.timeMarkersPinned) {
            pinned = false;
        }
        harness_.step();
        const int64_t t = c.marker == 0 ? c.fromMs : c.marker == 1 ? c.toMs : c.positionMs;
        const cocos2d::Vec2 from = at(xOf(t), c.marker == 2 ? 50.0f : 37.5f);
        harness_.touchBegan(0, from);
        harness_.touchMoved(0, from + cocos2d::Vec2(c.dx, 0.0f));
        harness_.touchEnded(0, from + cocos2d::Vec2(c.dx, 0.0f));
        harness_.step();
        EXPECT_TRUE(state_.timeMarkersPinned[c.pinned]);
        if (c.marker == 2) {
            EXPECT_GT(state_.playPositionMs, kEnd - 1000);
        } else if (c.marker == 0) {
            EXPECT_EQ(state_.markerFromMs, kEnd - 100000) << "the history's start";
        } else {
            EXPECT_GT(state_.markerToMs, kEnd - 1000);
        }
    }
}

TEST_F(PlayMenuBarTest, TrimGuidesPinToTheEndsOfTheHistoryAndAreInertWhenOff) {
    state_.markerFromMs = kEnd - 80000;
    state_.markerToMs = kEnd - 30000;
    for (auto& pinned : state_.timeMarkersPinned) {
        pinned = false;
    }
    harness_.step();
    const float fromX = xOf(kEnd - 80000);

    // Off: a press on a trim marker starts no drag; its release writes nothing.
    drag(at(fromX), -50.0f);
    EXPECT_EQ(scene_->reloads, 0);
    EXPECT_EQ(state_.markerFromMs, kEnd - 80000);
    EXPECT_EQ(bar_->getFromMarker()->getOpacity(), 0);

    state_.trimGuideEnabled = true;
    harness_.step();
    EXPECT_EQ(bar_->getFromMarker()->getOpacity(), 255);
    // Released within the first hundredth of the track: pinned to the history start.
    drag(at(fromX), 14.0f - fromX);
    EXPECT_TRUE(state_.timeMarkersPinned[0]);
    EXPECT_FALSE(state_.timeMarkersPinned[1]);
    EXPECT_EQ(state_.markerFromMs, kEnd - 100000) << "raised to the history's start";
    EXPECT_EQ(scene_->reloads, 1);

    // The to guide dragged into the last hundredth: pinned to the end.
    const float toX = xOf(kEnd - 30000);
    drag(at(toX), 529.0f - toX);
    EXPECT_TRUE(state_.timeMarkersPinned[1]);
    EXPECT_GT(state_.markerToMs, kEnd - 1000);
    EXPECT_LE(state_.markerToMs, kEnd);
    EXPECT_EQ(scene_->reloads, 2);

    // The whole range moved by the track between them, each end held by the track.
    state_.markerFromMs = kEnd - 80000;
    state_.markerToMs = kEnd - 30000;
    for (auto& pinned : state_.timeMarkersPinned) {
        pinned = false;
    }
    harness_.step();
    drag(at((xOf(kEnd - 80000) + xOf(kEnd - 30000)) / 2.0f), 300.0f);
    EXPECT_LT(state_.markerFromMs, state_.markerToMs);
    EXPECT_TRUE(state_.timeMarkersPinned[1]) << "the to guide stopped at the end";
    EXPECT_FALSE(state_.timeMarkersPinned[0]);
    EXPECT_EQ(scene_->reloads, 3);
}

// The track runs from 10 to 531: its first hundredth ends at 15.21 and its last begins at
// 525.79. A marker released inside one follows that end of the history; just outside, not.
TEST_F(PlayMenuBarTest, MarkersReleasedWithinAHundredthOfAnEndFollowIt) {
    struct Case {
        const char* marker;
        float releasedAt;
        std::size_t flag;
        bool follows;
    } cases[] = {
        {"from", 15.0f, 0, true}, {"from", 16.0f, 0, false},     {"to", 526.0f, 1, true},
        {"to", 525.0f, 1, false}, {"position", 526.0f, 2, true}, {"position", 525.0f, 2, false},
    };
    state_.trimGuideEnabled = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.marker << " released at " << c.releasedAt);
        // Every marker well inside the track, nothing following.
        state_.markerFromMs = kEnd - 80000;
        state_.markerToMs = kEnd - 30000;
        state_.playPositionMs = kEnd - 50000;
        for (auto& pinned : state_.timeMarkersPinned) {
            pinned = false;
        }
        harness_.step();
        const std::string which = c.marker;
        cocos2d::Sprite* marker = which == "from" ? bar_->getFromMarker()
                                  : which == "to" ? bar_->getToMarker()
                                                  : bar_->getPositionMarker();
        const float x = marker->getPositionX();
        drag(at(x, which == "position" ? 50.0f : 37.5f), c.releasedAt - x);
        EXPECT_EQ(state_.timeMarkersPinned[c.flag], c.follows);
    }
    state_.trimGuideEnabled = false;
}

TEST_F(PlayMenuBarTest, TheClockMovingLessThanAPointLeavesTheFrameAsItWas) {
    // 120 s over 521 points: about 230 ms a point. The markers stand on whole points.
    state_.timeMarkersPinned[2] = false;
    state_.playPositionMs = kEnd - 60115;  // at x = 270.0: away from a rounding edge
    harness_.step();
    harness_.step();
    cocos2d::Director* director = cocos2d::Director::getInstance();
    EXPECT_FALSE(director->lastFrameDrawn()) << "a steady bar is drawn once";
    EXPECT_FLOAT_EQ(bar_->getPositionMarker()->getPositionX(), 270.0f);

    struct Case {
        int64_t endStepMs;
        int64_t playStepMs;
        bool drawn;
    };
    // The live end and the play position each moving by a few milliseconds, then the play
    // position by two points.
    for (const Case& c : {Case{20, 0, false}, Case{0, 30, false}, Case{15, 15, false}, Case{0, 460, true}}) {
        state_.historyEndMs += c.endStepMs;
        state_.playPositionMs += c.playStepMs;
        harness_.step();
        EXPECT_EQ(director->lastFrameDrawn(), c.drawn) << "end +" << c.endStepMs << " play +" << c.playStepMs;
    }
    const float x = bar_->getPositionMarker()->getPositionX();
    EXPECT_FLOAT_EQ(x, std::round(x));

    // A drag of the trim guides leaves the play position's time as it was, not as its
    // rounded place would read back.
    state_.trimGuideEnabled = true;
    state_.markerFromMs = kEnd - 80000;
    harness_.step();
    const int64_t play = state_.playPositionMs;
    drag(at(bar_->getFromMarker()->getPositionX()), -20.0f);
    EXPECT_EQ(scene_->reloads, 1);
    EXPECT_EQ(state_.playPositionMs, play);
    EXPECT_LT(state_.markerFromMs, kEnd - 80000);
}

TEST_F(PlayMenuBarTest, ASecondPressWhileADragIsFollowedIsRefused) {
    harness_.touchBegan(0, at(531.0f, 50.0f));
    EXPECT_EQ(bar_->getDragMode(), 2);
    harness_.touchBegan(1, at(200.0f));
    harness_.touchEnded(1, at(200.0f));
    EXPECT_EQ(bar_->getDragMode(), 2) << "the other touch's release does not end the drag";
    EXPECT_EQ(scene_->reloads, 0);
    harness_.touchMoved(0, at(500.0f, 50.0f));
    harness_.touchEnded(0, at(500.0f, 50.0f));
    EXPECT_EQ(scene_->reloads, 1);
}

TEST_F(PlayMenuBarTest, AReplayShowsTheCapturesEndAndThePauseButtonToggles) {
    state_.replayActive = true;
    harness_.step();
    EXPECT_EQ(bar_->getSpanLabel()->getString(), "");
    EXPECT_EQ(bar_->getEndLabel()->getString(), PlayMenuBar::formatEndDate(kEnd));
    state_.replayActive = false;

    cocos2d::ui::Button* button = bar_->getPlayPauseButton();
    const cocos2d::Vec2 centre = button->convertToWorldSpace(
        cocos2d::Vec2(button->getContentSize().width / 2.0f, button->getContentSize().height / 2.0f));
    harness_.tap(centre);
    EXPECT_EQ(state_.playbackPaused, 1);
    EXPECT_TRUE(showsImage(button, "TimeBarPlay.png"));
    EXPECT_EQ(button->getColor(), cocos2d::Color3B(112, 100, 25));
    harness_.step();
    EXPECT_EQ(bar_->getPositionMarker()->getColor(), cocos2d::Color3B(209, 188, 49));
    harness_.tap(centre);
    EXPECT_EQ(state_.playbackPaused, 0);
    EXPECT_TRUE(showsImage(button, "TimeBarPause.png"));
    EXPECT_EQ(button->getColor(), cocos2d::Color3B::WHITE);
    EXPECT_EQ(scene_->reloads, 0) << "pausing is not a drag";
}

}  // namespace
