#pragma once

#include <cstdint>
#include <string>

#include "2d/Layer.h"
#include "base/Color.h"
#include "math/Vec2.h"

namespace cocos2d {
class DrawNode;
class Event;
class Sprite;
class Touch;
namespace ui {
class Button;
class Text;
}  // namespace ui
}  // namespace cocos2d

class SceneServices;

// The time bar of the history, inside the tool bar: a track that stands for a span
// of recorded time ending at the newest data, with the play position, the edges
// of the visible span and the two trim guides of a trimmed capture save. The user
// drags the markers, toggles play-back pause with its button and reads durations
// (or a capture's end date) in small labels.
//
// Every frame it reads the play-back window of AppState and places its markers;
// it writes the play position, the trim guides and the follow flags only when a
// drag ends, and then asks the scene for a history reload. The visible span is
// never written here.
//
// Threads: main thread only.
class PlayMenuBar : public cocos2d::Layer {
  public:
    // A history this long or longer is shown whole.
    static constexpr int64_t kWholeHistoryMs = 21600000;

    static PlayMenuBar* create();
    bool init() override;

    // Who the reload after a drag goes to; null asks nobody (not owned).
    void setSceneServices(SceneServices* services) { services_ = services; }

    // The bar is laid out for its size at the next update.
    void setNeedsLayout() { needsLayout_ = true; }
    void layoutBar();
    void update(float dt) override;
    void updatePlayPauseIcon();

    // ---- Pure parts (tests) ---------------------------------------------------

    // The shortest table span longer than a duration, in ms (whole seconds of the
    // duration count); -1 for a negative duration or one of 10,800 s and more.
    static int64_t spanForDuration(int64_t durationMs);
    // The time the track's left end stands for, for a history from startMs to endMs:
    // the table span that holds it, 6 hours when none does, the whole history when
    // it is 6 hours or longer. The right end always stands for endMs.
    static int64_t barStartMs(int64_t startMs, int64_t endMs);
    // A capture's end in local time: "MM/DD/YYYY HH:MM", or year first as Japanese writes it,
    // "YYYY/MM/DD H:MM".
    static std::string formatEndDate(int64_t endMs, bool yearFirst = false);

    // ---- What it shows (tests) ------------------------------------------------
    float getTrackLeft() const { return trackLeft_; }
    float getTrackWidth() const { return trackWidth_; }
    float getTrackThickness() const { return trackThickness_; }
    uint8_t getDragMode() const { return dragMode_; }
    cocos2d::Sprite* getFromMarker() const { return fromMarker_; }
    cocos2d::Sprite* getToMarker() const { return toMarker_; }
    cocos2d::Sprite* getPositionMarker() const { return positionMarker_; }
    cocos2d::Sprite* getWindowStartMarker() const { return windowStartMarker_; }
    cocos2d::Sprite* getWindowEndMarker() const { return windowEndMarker_; }
    cocos2d::ui::Button* getPlayPauseButton() const { return playPauseButton_; }
    cocos2d::ui::Text* getSpanLabel() const { return spanLabel_; }
    cocos2d::ui::Text* getEndLabel() const { return endLabel_; }
    cocos2d::ui::Text* getFromLabel() const { return fromLabel_; }
    cocos2d::ui::Text* getToLabel() const { return toLabel_; }
    cocos2d::ui::Text* getRangeLabel() const { return rangeLabel_; }

  protected:
    friend class cocos2d::CreateAccess;
    PlayMenuBar();
    ~PlayMenuBar() override;

  private:
    bool onTouchBegan(cocos2d::Touch* touch, cocos2d::Event* event);
    void onTouchMoved(cocos2d::Touch* touch, cocos2d::Event* event);
    void onTouchEnded(cocos2d::Touch* touch, cocos2d::Event* event);
    void onTouchCancelled(cocos2d::Touch* touch, cocos2d::Event* event);

    void drawTrack();
    void placeTrimLabels();
    void updateVisibility(bool trimGuide);
    // x clamped into the track.
    float clampToTrack(float x) const;
    // Where a dragged marker goes for a move of dx points that left the pointer at pointerX.
    float followPointer(float marker, float dx, float pointerX) const;

    float trackLeft_ = 10.0f;
    float trackThickness_ = 8.0f;
    float trackWidth_ = 0.0f;
    float rightReserved_ = 0.0f;
    cocos2d::Vec2 buttonGap_{15.0f, 5.0f};
    float rangeGap_ = 0.0f;
    int64_t dragStartMs_ = -1;
    int64_t dragEndMs_ = -1;
    // Where the from, to and play markers stood when the touch began: a marker the drag
    // did not move keeps its time (its place is only the whole point nearest to it).
    float dragFromX_ = 0.0f;
    float dragToX_ = 0.0f;
    float dragPlayX_ = 0.0f;
    bool needsLayout_ = true;

    // Children of the bar, held by it as their parent.
    cocos2d::ui::Button* background_ = nullptr;
    cocos2d::DrawNode* trackNode_ = nullptr;
    cocos2d::DrawNode* rangeNode_ = nullptr;
    cocos2d::Color4F trackColor_{0.25f, 0.25f, 0.25f, 1.0f};
    cocos2d::Color4F pausedFillColor_{112.0f / 255.0f, 100.0f / 255.0f, 25.0f / 255.0f, 1.0f};
    cocos2d::Color4F runningFillColor_{0.125f, 0.71f, 1.0f, 1.0f};
    cocos2d::Color4F shadeColor_{0.05f, 0.05f, 0.05f, 0.5f};
    cocos2d::Color3B markerColor_ = cocos2d::Color3B::WHITE;
    cocos2d::Color3B pausedMarkerColor_{209, 188, 49};
    cocos2d::Sprite* fromMarker_ = nullptr;
    cocos2d::Sprite* toMarker_ = nullptr;
    cocos2d::Sprite* positionMarker_ = nullptr;
    cocos2d::Sprite* windowStartMarker_ = nullptr;
    cocos2d::Sprite* windowEndMarker_ = nullptr;
    cocos2d::ui::Button* playPauseButton_ = nullptr;
    cocos2d::ui::Text* spanLabel_ = nullptr;
    cocos2d::ui::Text* endLabel_ = nullptr;
    cocos2d::ui::Text* fromLabel_ = nullptr;
    cocos2d::ui::Text* toLabel_ = nullptr;
    cocos2d::ui::Text* rangeLabel_ = nullptr;
    int32_t touchId_ = -1;
    // 0 none, 1 from marker, 2 play position, 3 to marker, 4 the whole trim range.
    uint8_t dragMode_ = 0;

    SceneServices* services_ = nullptr;
};
