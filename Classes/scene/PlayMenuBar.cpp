/*
 * Shows the recorded history as a horizontal track with draggable time markers, and turns finished
 * drags into new times in AppState. init creates the nodes, and the first update lays them out.
 * After that, update places markers, labels and fill from AppState in each frame. A touch sets
 * dragMode_, which hands the marker positions to the touch handlers and freezes the history window
 * the drag is measured on. Releasing the touch converts the marker places back to times through
 * PlayBarTrack, requests a history reload and lets update take over again.
 */
#include "scene/PlayMenuBar.h"

#include <algorithm>
#include <cmath>
#include <ctime>

#include "2d/DrawNode.h"
#include "2d/Sprite.h"
#include "base/EventDispatcher.h"
#include "base/EventListenerTouchOneByOne.h"
#include "base/RefPtr.h"
#include "base/Touch.h"
#include "core/AppState.h"
#include "core/Formatting.h"
#include "core/Localization.h"
#include "core/PerSize.h"
#include "display/SceneServices.h"
#include "display/TimeSpanTable.h"
#include "scene/PlayBarTrack.h"
#include "ui/Button.h"
#include "ui/Text.h"

namespace {

// Chosen by device class. init takes the font size and marker scale from it when it creates the
// nodes; layoutBar takes the rest whenever it runs.
struct PlayBarMetrics {
    float fontSize;             // of the labels
    float positionMarkerScale;  // the position marker is drawn a little smaller on medium screens
    float margin;               // right of the play button
    float buttonGap;            // between the track and the play button
    bool labelsUnderMarkers;    // the span and end labels hang under the window markers, else stand on the
                                // bottom
};
constexpr PlayBarMetrics kLargePlayBar = {.fontSize = 12.0f,
                                          .positionMarkerScale = 1.0f,
                                          .margin = 15.0f,
                                          .buttonGap = 20.0f,
                                          .labelsUnderMarkers = true};
constexpr PerSize<PlayBarMetrics> kPlayBarMetrics = {
    .byClass = {{.fontSize = 8.0f,
                 .positionMarkerScale = 1.0f,
                 .margin = 10.0f,
                 .buttonGap = 15.0f,
                 .labelsUnderMarkers = false},
                {.fontSize = 9.0f,
                 .positionMarkerScale = 0.9f,
                 .margin = 10.0f,
                 .buttonGap = 15.0f,
                 .labelsUnderMarkers = false},
                kLargePlayBar,
                kLargePlayBar},
    .other = {.fontSize = 12.0f,
              .positionMarkerScale = 1.0f,
              .margin = 10.0f,
              .buttonGap = 15.0f,
              .labelsUnderMarkers = false},
};

// Glyphs are drawn texel for pixel, so a label stands on whole points.
cocos2d::Vec2 whole(float x, float y) {
    return cocos2d::Vec2(std::round(x), std::round(y));
}

// Returns null when the label cannot be made, which init and the users of the labels check for.
// Cascading opacity lets a label fade together with the bar.
cocos2d::ui::Text* makeLabel(float fontSize) {
    cocos2d::ui::Text* label = cocos2d::ui::Text::create("", AppState::kRegularFontPath, fontSize);
    if (label != nullptr) {
        label->setCascadeOpacityEnabled(true);
    }
    return label;
}

}  // namespace

PlayMenuBar::PlayMenuBar() = default;

PlayMenuBar::~PlayMenuBar() {
    unscheduleUpdate();
}

PlayMenuBar* PlayMenuBar::create() {
    return cocos2d::create<PlayMenuBar>();
}

// Picks the first table entry longer than the duration in whole seconds. If the table held 60 and
// then 300, 59,999 ms would give 60,000, while exactly 60,000 ms would give 300,000. A negative
// duration, or one no entry exceeds, gives -1.
int64_t PlayMenuBar::spanForDuration(int64_t durationMs) {
    if (durationMs < 0) {
        return -1;
    }
    const int64_t seconds = durationMs / 1000;
    for (int64_t span : TimeSpanTable::kSpanSeconds) {
        if (span > seconds) {
            return span * 1000;
        }
    }
    return -1;
}

// The bar usually covers a rounded-up span, so the history fills only its right part. A history
// from 900,000 to 1,000,000 on a span of 300,000 starts the bar at 700,000, and the data begins
// two thirds along.
int64_t PlayMenuBar::barStartMs(int64_t startMs, int64_t endMs) {
    // This value stands only when no span fits: a history of at least kWholeHistoryMs then starts
    // the bar itself, and a shorter one is padded on the left to that length.
    int64_t start = endMs - startMs >= kWholeHistoryMs ? startMs : endMs - kWholeHistoryMs;
    if (endMs - startMs >= 0) {
        const int64_t span = spanForDuration(endMs - startMs);
        if (span != -1) {
            start = endMs - span;
        }
    }
    return start;
}

// The time is shown in the device's local zone, and a failed conversion gives an empty string. The
// two forms also differ in the hour: year first writes 9:07, the other 09:07. tm counts years from
// 1900 and months from 0, hence the additions.
std::string PlayMenuBar::formatEndDate(int64_t endMs, bool yearFirst) {
    const std::time_t seconds = static_cast<std::time_t>(endMs / 1000);
    std::tm local{};
    if (localtime_r(&seconds, &local) == nullptr) {
        return "";
    }
    if (yearFirst) {
        return formatString("%04d/%02d/%02d %d:%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                            local.tm_hour, local.tm_min);
    }
    return formatString("%02d/%02d/%04d %02d:%02d", local.tm_mon + 1, local.tm_mday, local.tm_year + 1900,
                        local.tm_hour, local.tm_min);
}

bool PlayMenuBar::init() {
    if (!cocos2d::Layer::init()) {
        return false;
    }
    setCascadeOpacityEnabled(true);
    const PlayBarMetrics& metrics = kPlayBarMetrics.at(AppState::getInstance()->deviceClass);

    background_ = cocos2d::ui::Button::create("BlankIcon.png");
    if (background_ != nullptr) {
        background_->setAnchorPoint(cocos2d::Vec2::ZERO);
        background_->setPosition(cocos2d::Vec2::ZERO);
        // The background is a button used as a picture. Left enabled for touch, it could claim
        // touches meant for the bar's own listener.
        background_->setEnabled(false);
        background_->setTouchEnabled(false);
        background_->ignoreContentAdaptWithSize(false);
        addChild(background_);
    }
    // Nodes of equal order are drawn as they were added, so the fill in rangeNode_ covers the
    // track, and the markers and labels added later stand on top of both.
    trackNode_ = cocos2d::DrawNode::create(2.0f);
    rangeNode_ = cocos2d::DrawNode::create(2.0f);
    for (cocos2d::DrawNode* node : {trackNode_, rangeNode_}) {
        if (node != nullptr) {
            addChild(node);
        }
    }
    fromMarker_ = cocos2d::Sprite::create("TimeBarFrom.png");
    toMarker_ = cocos2d::Sprite::create("TimeBarFrom.png");
    positionMarker_ = cocos2d::Sprite::create("TimeBarAt.png");
    if (positionMarker_ != nullptr) {
        positionMarker_->setScale(metrics.positionMarkerScale);
    }
    windowStartMarker_ = cocos2d::Sprite::create("TimeBarDisplay.png");
    windowEndMarker_ = cocos2d::Sprite::create("TimeBarDisplay.png");
    for (cocos2d::Sprite* marker :
         {fromMarker_, toMarker_, positionMarker_, windowStartMarker_, windowEndMarker_}) {
        if (marker != nullptr) {
            marker->setCascadeOpacityEnabled(true);
            addChild(marker);
        }
    }
    playPauseButton_ = cocos2d::ui::Button::create("TimeBarPause.png");
    if (playPauseButton_ != nullptr) {
        playPauseButton_->addTouchEventListener(
            [this](cocos2d::Ref*, cocos2d::ui::Widget::TouchEventType type) {
                // The toggle waits for the release over the button; a press dragged off it ends as
                // CANCELED and changes nothing. Any nonzero value counts as paused here and turns
                // into 0.
                if (type != cocos2d::ui::Widget::TouchEventType::ENDED) {
                    return;
                }
                AppState* state = AppState::getInstance();
                state->playbackPaused = state->playbackPaused == 0 ? 1 : 0;
                updatePlayPauseIcon();
            });
        addChild(playPauseButton_);
    }
    const float fontSize = metrics.fontSize;
    spanLabel_ = makeLabel(fontSize);
    endLabel_ = makeLabel(fontSize);
    fromLabel_ = makeLabel(fontSize);
    toLabel_ = makeLabel(fontSize);
    rangeLabel_ = makeLabel(fontSize);
    for (cocos2d::ui::Text* label : {spanLabel_, endLabel_, fromLabel_, toLabel_, rangeLabel_}) {
        if (label != nullptr) {
            addChild(label);
        }
    }

    // Nothing has a place yet. The first update runs layoutBar, which uses the content size the
    // bar has by then.
    needsLayout_ = true;
    scheduleUpdate();

    auto* listener = cocos2d::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [this](cocos2d::Touch* t, cocos2d::Event* e) { return onTouchBegan(t, e); };
    listener->onTouchMoved = [this](cocos2d::Touch* t, cocos2d::Event* e) { onTouchMoved(t, e); };
    listener->onTouchEnded = [this](cocos2d::Touch* t, cocos2d::Event* e) { onTouchEnded(t, e); };
    listener->onTouchCancelled = [this](cocos2d::Touch* t, cocos2d::Event* e) { onTouchCancelled(t, e); };
    // Scene-graph priority offers touches to nodes drawn on top first, so the play button gets its
    // presses before the bar does. A touch that the bar accepts is swallowed and does not reach
    // what lies beneath.
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
    return true;
}

void PlayMenuBar::layoutBar() {
    const cocos2d::Size size = getContentSize();
    const float w = size.width;
    const float h = size.height;
    const PlayBarMetrics& metrics = kPlayBarMetrics.at(AppState::getInstance()->deviceClass);
    if (background_ != nullptr) {
        background_->setContentSize(size);
    }
    trackLeft_ = 10.0f;
    trackThickness_ = 8.0f;
    const float margin = metrics.margin;
    buttonGap_ = cocos2d::Vec2(metrics.buttonGap, 5.0f);
    float buttonWidth = 0.0f;
    if (playPauseButton_ != nullptr) {
        playPauseButton_->setAnchorPoint(cocos2d::Vec2(1.0f, 0.5f));
        playPauseButton_->setPosition(cocos2d::Vec2(w - margin, h / 2.0f));
        buttonWidth = playPauseButton_->getContentSize().width;
    }
    // With a bar 600 wide, a button 40 wide and the large metrics, 40 + 20 + 15 = 75 points are
    // reserved. The track is then 515 wide and runs from 10 to 525. A very narrow bar makes the
    // width zero or negative, and update then stops before placing anything.
    rightReserved_ = buttonWidth + buttonGap_.x + margin;
    trackWidth_ = w - rightReserved_ - trackLeft_;
    drawTrack();

    // On a bar 60 high the track runs from 26 to 34. The from and to markers are centred on it at
    // 30, the position marker stands on its top edge and the two window markers hang from its
    // bottom edge.
    const float m = trackThickness_;
    for (cocos2d::Sprite* marker : {fromMarker_, toMarker_}) {
        if (marker != nullptr) {
            marker->setAnchorPoint(cocos2d::Vec2(0.5f, 0.5f));
            marker->setPositionY(h / 2.0f);
        }
    }
    if (positionMarker_ != nullptr) {
        positionMarker_->setAnchorPoint(cocos2d::Vec2(0.5f, 0.0f));
        positionMarker_->setPositionY((h + m) / 2.0f);
    }
    for (cocos2d::Sprite* marker : {windowStartMarker_, windowEndMarker_}) {
        if (marker != nullptr) {
            marker->setAnchorPoint(cocos2d::Vec2(0.5f, 1.0f));
            marker->setPositionY((h - m) / 2.0f);
        }
    }
    // This comes after the window markers are placed, because the labels hang from the lower edge
    // of their bounding boxes. Without a marker the edge is taken as 0.
    if (metrics.labelsUnderMarkers) {
        if (spanLabel_ != nullptr) {
            const float y =
                windowStartMarker_ != nullptr ? windowStartMarker_->getBoundingBox().getMinY() : 0.0f;
            spanLabel_->setAnchorPoint(cocos2d::Vec2(0.0f, 1.0f));
            spanLabel_->setPosition(whole(trackLeft_, y));
        }
        if (endLabel_ != nullptr) {
            const float y = windowEndMarker_ != nullptr ? windowEndMarker_->getBoundingBox().getMinY() : 0.0f;
            endLabel_->setAnchorPoint(cocos2d::Vec2(1.0f, 1.0f));
            endLabel_->setPosition(whole(w - rightReserved_, y));
        }
    } else {
        if (spanLabel_ != nullptr) {
            spanLabel_->setAnchorPoint(cocos2d::Vec2(0.0f, 0.0f));
            spanLabel_->setPosition(cocos2d::Vec2(trackLeft_, 0.0f));
        }
        if (endLabel_ != nullptr) {
            endLabel_->setAnchorPoint(cocos2d::Vec2(1.0f, 0.0f));
            endLabel_->setPosition(whole(w - rightReserved_, 0.0f));
        }
    }
    updatePlayPauseIcon();
    // Only the height is set here; placeTrimLabels sets the horizontal place in each frame. The
    // labels stand 5 points above the track, while the range label stands directly on it.
    for (cocos2d::ui::Text* label : {fromLabel_, toLabel_}) {
        if (label != nullptr) {
            label->setAnchorPoint(cocos2d::Vec2(0.5f, 0.0f));
            label->setPositionY(std::round((h + m) / 2.0f + buttonGap_.y));
        }
    }
    if (rangeLabel_ != nullptr) {
        rangeLabel_->setAnchorPoint(cocos2d::Vec2(0.5f, 0.0f));
        rangeLabel_->setPositionY(std::round((h + m) / 2.0f));
    }
    needsLayout_ = false;
}

void PlayMenuBar::drawTrack() {
    if (trackNode_ == nullptr) {
        return;
    }
    const float h = getContentSize().height;
    const float m = trackThickness_;
    // A draw node keeps what was drawn before, and this runs in each update, so without clearing
    // the shapes would pile up.
    trackNode_->clear();
    trackNode_->drawSolidRect(cocos2d::Vec2(trackLeft_, (h - m) / 2.0f),
                              cocos2d::Vec2(getContentSize().width - rightReserved_, (h + m) / 2.0f),
                              trackColor_);
}

// The icon shows what a press will do: the play sign while paused, the pause sign while running.
void PlayMenuBar::updatePlayPauseIcon() {
    if (playPauseButton_ == nullptr) {
        return;
    }
    if (AppState::getInstance()->playbackPaused != 0) {
        playPauseButton_->loadTextureNormal("TimeBarPlay.png");
        playPauseButton_->setColor(cocos2d::Color3B(112, 100, 25));
    } else {
        playPauseButton_->loadTextureNormal("TimeBarPause.png");
        playPauseButton_->setColor(cocos2d::Color3B::WHITE);
    }
}

// The outer max comes last, so even a track of negative width yields its left end.
float PlayMenuBar::clampToTrack(float x) const {
    return std::max(trackLeft_, std::min(x, trackLeft_ + trackWidth_));
}

// Inside the track the marker moves by the pointer's step, which keeps the offset at which it was
// grabbed. On a track from 10 to 525, a marker at 300 with a step of 20 goes to 320, but with the
// pointer at 540 it goes to 525.
float PlayMenuBar::followPointer(float marker, float dx, float pointerX) const {
    // A fast drag reports few moves, far apart: the one that lands past an end of the track
    // takes the marker to that end (to live, for the play position) rather than being lost.
    if (pointerX < trackLeft_) {
        return trackLeft_;
    }
    if (pointerX > trackLeft_ + trackWidth_) {
        return trackLeft_ + trackWidth_;
    }
    return clampToTrack(marker + dx);
}

void PlayMenuBar::update(float dt) {
    cocos2d::Layer::update(dt);
    // Layout comes first because everything below depends on the track's left end and width.
    if (needsLayout_) {
        layoutBar();
    }
    AppState* state = AppState::getInstance();
    const int64_t start = state->historyStartMs;
    const int64_t end = state->historyEndMs;
    const int64_t play = state->playPositionMs;
    const int64_t viewSpan = state->viewSpanMs;
    const int64_t from = state->markerFromMs;
    const int64_t to = state->markerToMs;
    const bool replay = state->replayActive;
    const bool trimGuide = state->trimGuideEnabled;
    const int64_t barStart = barStartMs(start, end);

    if (spanLabel_ != nullptr && endLabel_ != nullptr) {
        // In replay the right end is a past moment, so it is labelled with its date and the span
        // label is emptied. Otherwise the right end counts as now, \"0s\", and the left label
        // tells how long ago the bar starts.
        if (replay) {
            spanLabel_->setString("");
            endLabel_->setString(formatEndDate(end, localizedDatesYearFirst()));
        } else {
            // A bar start at or before zero, as when no history end has been set, has no
            // meaningful length and shows dashes.
            spanLabel_->setString(barStart > 0 ? formatDuration((end - barStart) / 1000) : "--:--");
            endLabel_->setString("0s");
        }
    }
    // Before the first layout (or on a bar too narrow for a track) nothing can be placed.
    if (trackWidth_ <= 0.0f) {
        return;
    }

    float fillStart = trackLeft_;
    // During a drag the markers are left alone, since placing them from AppState would pull them
    // away from the finger. The texts are derived the other way round, from the markers' places to
    // durations.
    if (dragMode_ != 0) {
        // The labels follow the dragged markers on the window the drag began with.
        const PlayBarTrack track(trackLeft_, trackWidth_, barStartMs(dragStartMs_, dragEndMs_), dragEndMs_);
        const float fromX = fromMarker_ != nullptr ? fromMarker_->getPositionX() : trackLeft_;
        const float toX = toMarker_ != nullptr ? toMarker_->getPositionX() : trackLeft_;
        if (fromLabel_ != nullptr) {
            fromLabel_->setString(formatDuration(track.secondsToEnd(fromX)));
        }
        if (toLabel_ != nullptr) {
            toLabel_->setString(formatDuration(track.secondsToEnd(toX)));
        }
        if (rangeLabel_ != nullptr) {
            rangeLabel_->setString(formatDuration(track.secondsBetween(fromX, toX)));
        }
        fillStart = track.exactX(dragStartMs_);
    } else {
        const PlayBarTrack track(trackLeft_, trackWidth_, barStart, end);
        if (fromMarker_ != nullptr) {
            fromMarker_->setPositionX(track.x(from));
        }
        if (toMarker_ != nullptr) {
            toMarker_->setPositionX(track.x(to));
        }
        if (positionMarker_ != nullptr) {
            positionMarker_->setPositionX(track.x(play));
        }
        if (windowEndMarker_ != nullptr) {
            windowEndMarker_->setPositionX(track.x(play));
        }
        if (windowStartMarker_ != nullptr) {
            // This place may lie left of the track, which the check further down turns into a
            // sideways marker.
            windowStartMarker_->setPositionX(track.visibleSpanStartX(play - viewSpan));
        }
        if (fromLabel_ != nullptr) {
            fromLabel_->setString(formatDuration((end - from) / 1000));
        }
        if (toLabel_ != nullptr) {
            toLabel_->setString(formatDuration((end - to) / 1000));
        }
        if (rangeLabel_ != nullptr) {
            rangeLabel_->setString(formatDuration((to - from) / 1000));
        }
        // The fill begins where the recorded data does, which is often right of the track's left
        // end because the bar covers a longer span.
        fillStart = track.x(start);
    }

    // A visible span that starts before the bar does points out of the track's left end.
    if (windowStartMarker_ != nullptr) {
        // The quarter turn makes the marker's top face left. Rotation goes around the anchor, so
        // the anchor is changed along with it, and the other branch restores both because the
        // sprite keeps them from one frame to the next.
        if (windowStartMarker_->getPositionX() < trackLeft_) {
            windowStartMarker_->setPositionX(trackLeft_);
            windowStartMarker_->setAnchorPoint(cocos2d::Vec2(1.0f, 1.0f));
            windowStartMarker_->setRotation(-90.0f);
        } else {
            windowStartMarker_->setRotation(0.0f);
            windowStartMarker_->setAnchorPoint(cocos2d::Vec2(0.5f, 1.0f));
        }
    }

    const bool paused = state->playbackPaused == 1;
    const cocos2d::Color3B markerColour = paused ? pausedMarkerColor_ : markerColor_;
    const cocos2d::Color4F fill = paused ? pausedFillColor_ : runningFillColor_;
    for (cocos2d::Sprite* marker :
         {fromMarker_, toMarker_, positionMarker_, windowStartMarker_, windowEndMarker_}) {
        if (marker != nullptr) {
            marker->setColor(markerColour);
        }
    }

    drawTrack();
    if (rangeNode_ != nullptr) {
        const float h = getContentSize().height;
        const float m = trackThickness_;
        const float bottom = (h - m) / 2.0f;
        const float top = (h + m) / 2.0f;
        rangeNode_->clear();
        rangeNode_->drawSolidRect(cocos2d::Vec2(fillStart, bottom),
                                  cocos2d::Vec2(trackLeft_ + trackWidth_, top), fill);
        // Drawn after the fill into the same node, so the shade covers it. The parts outside the
        // trimmed range are dimmed, and the part between the markers keeps its colour.
        if (trimGuide && fromMarker_ != nullptr && toMarker_ != nullptr) {
            rangeNode_->drawSolidRect(cocos2d::Vec2(trackLeft_, bottom),
                                      cocos2d::Vec2(fromMarker_->getPositionX(), top), shadeColor_);
            rangeNode_->drawSolidRect(cocos2d::Vec2(toMarker_->getPositionX(), bottom),
                                      cocos2d::Vec2(getContentSize().width - rightReserved_, top),
                                      shadeColor_);
        }
    }
    // The labels must be in their final places first, because the visibility check compares their
    // bounding boxes.
    placeTrimLabels();
    updateVisibility(trimGuide);
}

void PlayMenuBar::placeTrimLabels() {
    if (fromMarker_ == nullptr || toMarker_ == nullptr) {
        return;
    }
    const float fromX = fromMarker_->getPositionX();
    const float toX = toMarker_->getPositionX();
    const float trackRight = trackLeft_ + trackWidth_;
    if (rangeLabel_ != nullptr) {
        // The middle of two markers on the track is on the track too, so this label is centred
        // without the end tests the other two need.
        rangeLabel_->setPositionX(std::round((fromX + toX) / 2.0f));
    }
    // The trim labels stay over the track: the from label tested at the left end
    // first, the to label at the right end first.
    if (fromLabel_ != nullptr) {
        // A label 40 wide over a marker at 15 would start at -5, so on a track from 10 to 525 it
        // is centred at 30 instead. The to label over a marker at 520 moves to 505 in the same
        // way.
        const float half = fromLabel_->getContentSize().width / 2.0f;
        float x = fromX;
        if (x - half < trackLeft_) {
            x = trackLeft_ + half;
        } else if (x + half > trackRight) {
            x = trackRight - half;
        }
        fromLabel_->setPositionX(std::round(x));
    }
    if (toLabel_ != nullptr) {
        const float half = toLabel_->getContentSize().width / 2.0f;
        float x = toX;
        if (x + half > trackRight) {
            x = trackRight - half;
        } else if (x - half < trackLeft_) {
            x = trackLeft_ + half;
        }
        toLabel_->setPositionX(std::round(x));
    }
}

// Settles which trim labels show when they would overlap. The from label always wins, the to label
// gives way to it and to the position marker, and the range label gives way to the from label and
// to a to label that is showing.
void PlayMenuBar::updateVisibility(bool trimGuide) {
    auto setOpacity = [](cocos2d::Node* node, uint8_t opacity) {
        if (node != nullptr) {
            node->setOpacity(opacity);
        }
    };
    // Hiding works through opacity, so the nodes keep their places and are still updated while the
    // guide is off.
    if (!trimGuide) {
        for (cocos2d::Node* node : std::initializer_list<cocos2d::Node*>{fromMarker_, toMarker_, fromLabel_,
                                                                         toLabel_, rangeLabel_}) {
            setOpacity(node, 0);
        }
        return;
    }
    setOpacity(fromMarker_, 255);
    setOpacity(toMarker_, 255);
    setOpacity(fromLabel_, 255);
    const cocos2d::Rect fromBox = fromLabel_ != nullptr ? fromLabel_->getBoundingBox() : cocos2d::Rect::ZERO;
    bool toVisible = false;
    if (toLabel_ != nullptr) {
        const cocos2d::Rect toBox = toLabel_->getBoundingBox();
        const bool hidden =
            toBox.intersectsRect(fromBox) ||
            (positionMarker_ != nullptr && toBox.intersectsRect(positionMarker_->getBoundingBox()));
        toVisible = !hidden;
        setOpacity(toLabel_, hidden ? 0 : 255);
    }
    if (rangeLabel_ != nullptr) {
        const cocos2d::Rect rangeBox = rangeLabel_->getBoundingBox();
        // toVisible is true only when the to label exists, which is what allows the pointer to be
        // used here. A hidden to label takes up no room, so the range label may show in its place.
        const bool hidden = rangeBox.intersectsRect(fromBox) ||
                            (toVisible && rangeBox.intersectsRect(toLabel_->getBoundingBox()));
        setOpacity(rangeLabel_, hidden ? 0 : 255);
    }
}

bool PlayMenuBar::onTouchBegan(cocos2d::Touch* touch, cocos2d::Event* /*event*/) {
    // While the bar itself is running an action, such as a move, its touches are refused.
    if (getNumberOfRunningActions() > 0) {
        return false;
    }
    const cocos2d::Vec2 p = convertTouchToNodeSpace(touch);
    const cocos2d::Size size = getContentSize();
    if (!cocos2d::Rect(0.0f, 0.0f, size.width, size.height).containsPoint(p)) {
        return false;
    }
    // One finger at a time drives the bar; -1 means none does. A second finger is turned away
    // until the first ends or is cancelled.
    if (touchId_ != -1 && touchId_ != touch->getID()) {
        return false;
    }
    touchId_ = touch->getID();
    AppState* state = AppState::getInstance();
    // The history may go on growing during the drag. Keeping its ends from this moment means that
    // a place on the track stands for the same time until the release.
    dragStartMs_ = state->historyStartMs;
    dragEndMs_ = state->historyEndMs;
    dragMode_ = 0;
    // These places are compared on release to tell which markers really moved.
    dragFromX_ = fromMarker_ != nullptr ? fromMarker_->getPositionX() : 0.0f;
    dragToX_ = toMarker_ != nullptr ? toMarker_->getPositionX() : 0.0f;
    dragPlayX_ = positionMarker_ != nullptr ? positionMarker_->getPositionX() : 0.0f;
    const float m = trackThickness_;
    // The band reaches one thickness above and below the track, making a thin bar easier to hit:
    // with a height of 60 and a thickness of 8 it runs from 18 to 42.
    const cocos2d::Rect trackBand(trackLeft_, (size.height - m) / 2.0f - m, trackWidth_, 3.0f * m);
    // The order decides between overlapping markers. The play position (mode 2) comes first and
    // can be dragged without the trim guide. With the guide on, from (1), to (3) and then the
    // whole range (4) are tried.
    if (positionMarker_ != nullptr && positionMarker_->getBoundingBox().containsPoint(p)) {
        dragMode_ = 2;
    } else if (state->trimGuideEnabled) {
        if (fromMarker_ != nullptr && fromMarker_->getBoundingBox().containsPoint(p)) {
            dragMode_ = 1;
        } else if (toMarker_ != nullptr && toMarker_->getBoundingBox().containsPoint(p)) {
            dragMode_ = 3;
        } else if (trackBand.containsPoint(p) && fromMarker_ != nullptr && toMarker_ != nullptr) {
            dragMode_ = 4;
            rangeGap_ = toMarker_->getPositionX() - fromMarker_->getPositionX();
        }
    }
    // A touch inside the bar that hits no marker is still claimed, with mode 0, so it moves
    // nothing and does not fall through to what lies below.
    return true;
}

void PlayMenuBar::onTouchMoved(cocos2d::Touch* touch, cocos2d::Event* /*event*/) {
    if (touch->getID() != touchId_) {
        return;
    }
    const float dx = touch->getDelta().x;
    const float x = convertTouchToNodeSpace(touch).x;
    switch (dragMode_) {
        case 1:
            if (fromMarker_ != nullptr && toMarker_ != nullptr) {
                fromMarker_->setPositionX(followPointer(fromMarker_->getPositionX(), dx, x));
                // A marker dragged past the other pushes it along: from moved to 300 with to at
                // 280 takes to to 300. The range can shrink to nothing but not turn inside out.
                if (fromMarker_->getPositionX() > toMarker_->getPositionX()) {
                    toMarker_->setPositionX(fromMarker_->getPositionX());
                }
            }
            break;
        case 3:
            if (fromMarker_ != nullptr && toMarker_ != nullptr) {
                toMarker_->setPositionX(followPointer(toMarker_->getPositionX(), dx, x));
                if (toMarker_->getPositionX() < fromMarker_->getPositionX()) {
                    fromMarker_->setPositionX(toMarker_->getPositionX());
                }
            }
            break;
        case 2:
            if (positionMarker_ != nullptr) {
                positionMarker_->setPositionX(followPointer(positionMarker_->getPositionX(), dx, x));
            }
            break;
        case 4:
            // Each end is held by the track on its own, so against an end the range
            // narrows; both moving by the same amount keeps from before to.
            if (fromMarker_ != nullptr && toMarker_ != nullptr) {
                // With the ends at 15 and 100 on a track from 10, a step of -10 puts them at 10
                // and 90, so the range goes from 85 points to 80.
                fromMarker_->setPositionX(clampToTrack(fromMarker_->getPositionX() + dx));
                toMarker_->setPositionX(clampToTrack(toMarker_->getPositionX() + dx));
            }
            break;
        default:
            break;
    }
}

void PlayMenuBar::onTouchEnded(cocos2d::Touch* touch, cocos2d::Event* /*event*/) {
    if (touch->getID() != touchId_) {
        return;
    }
    if (dragMode_ >= 1 && dragMode_ <= 4 && trackWidth_ > 0.0f && fromMarker_ != nullptr &&
        toMarker_ != nullptr && positionMarker_ != nullptr) {
        AppState* state = AppState::getInstance();
        // Built from the window stored when the touch began, the same one the labels used, so the
        // time written agrees with what was shown during the drag.
        const PlayBarTrack track(trackLeft_, trackWidth_, barStartMs(dragStartMs_, dragEndMs_), dragEndMs_);
        const float fromX = fromMarker_->getPositionX();
        const float toX = toMarker_->getPositionX();
        const float playX = positionMarker_->getPositionX();
        // A marker that did not move keeps its exact time. Its place was rounded to whole points,
        // and on 515 points for 300 seconds one point is about 583 ms, so converting it back could
        // shift the time by some 290 ms.
        if (fromX != dragFromX_) {
            // The limits are the current ends of the history, not those stored at the start, as
            // the data may have changed meanwhile. The bar can also begin before the first data,
            // so a place near its left end may stand for a time with no history.
            state->markerFromMs = std::max<int64_t>(track.timeAt(fromX), state->historyStartMs);
        }
        if (toX != dragToX_) {
            state->markerToMs = std::min<int64_t>(track.timeAt(toX), state->historyEndMs);
        }
        if (playX != dragPlayX_) {
            state->playPositionMs = track.timeAt(playX);
        }
        // A play drag updates only its own flag; the other modes update both trim flags, even if
        // one marker moved. On a track from 10 to 525, the left end counts up to about 15 and the
        // right end from about 520.
        if (dragMode_ == 2) {
            state->timeMarkersPinned[2] = track.nearRightEnd(playX);
        } else {
            state->timeMarkersPinned[0] = track.nearLeftEnd(fromX);
            state->timeMarkersPinned[1] = track.nearRightEnd(toX);
        }
        // A press on a marker asks for the reload too, even when nothing was moved.
        if (services_ != nullptr) {
            services_->requestHistoryReload();
        }
    }
    // Mode 0 lets the next update place the markers from AppState again, and -1 lets another
    // finger start a drag.
    dragMode_ = 0;
    touchId_ = -1;
}

// Nothing is written to AppState, so the next update puts the markers back at the times they had,
// and the drag leaves no trace.
void PlayMenuBar::onTouchCancelled(cocos2d::Touch* touch, cocos2d::Event* /*event*/) {
    if (touch->getID() != touchId_) {
        return;
    }
    dragMode_ = 0;
    touchId_ = -1;
}
