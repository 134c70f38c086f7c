/*
 * Lets the user change the waterfall's colour scale and time span, and draws the scale over the
 * plot. Dragging a handle moves the low or high level in the shared settings and marks the records
 * for a rebuild. A pinch, an arrow key or a wheel notch moves the shared time span along a table,
 * after which a popover shows the span and the history is requested again. Drawing reads those
 * settings back every frame, so handles, read-outs and colour bar follow them whoever set them.
 * The first two fingers choose the gesture, and it holds until the last finger lifts.
 */
#include "display/WaterfallThresholdAndTouchLayer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

#include "2d/DrawNode.h"
#include "2d/Label.h"
#include "2d/Sprite.h"
#include "base/EventDispatcher.h"
#include "base/EventListenerKeyboard.h"
#include "base/EventListenerMouse.h"
#include "base/EventListenerTouchOneByOne.h"
#include "base/EventMouse.h"
#include "base/RefPtr.h"
#include "base/Touch.h"
#include "core/AppState.h"
#include "core/Formatting.h"
#include "core/Localization.h"
#include "core/PerSize.h"
#include "core/SpinLockGuard.h"
#include "display/ColorRamp.h"
#include "display/ScalingPopoverLayer.h"
#include "display/SceneServices.h"
#include "display/TimeSpanTable.h"
#include "display/WaterfallImage.h"
#include "renderer/Texture2D.h"

using namespace cocos2d;

namespace {

// A sheet of two by two pictures; placeHandle() cuts out the quarter that suits where the level
// lies.
constexpr const char* kHandleImage = "WhiteBubbleTextureMap.png";
// Twelve characters as wide as the widest read-out: a minus sign, five zeros, a point,
// two zeros and the unit.
constexpr const char* kReadoutSample = "-00000.00dBm";
// Leaves a margin beside the text: a sample 80 wide gives a box 100 wide.
constexpr float kReadoutBoxWidening = 1.25f;
// The read-outs' font size; an unknown class gets 10, the size the layer is constructed with.
constexpr PerSize<float> kWaterfallReadoutFontSizes = {.byClass = {14.0f, 12.0f, 16.0f, 16.0f},
                                                       .other = 10.0f};
// This and the colour bar's alpha are multiplied by the read-outs' fade, so a box half faded out
// is drawn at 0.55 * 0.5 = 0.275.
constexpr float kBoxAlpha = 0.55f;
constexpr float kColourBarAlpha = 0.65f;
constexpr float kBoxGrey = 0.1f;

// Turns the ramp's bytes into the 0 to 1 floats that DrawNode takes: 255 becomes 1.0 and 51
// becomes 0.2.
Color4F rampColour(const ColorRamp& ramp, int entry, float alpha) {
    const std::array<uint8_t, 3> rgb = WaterfallImage::rampColour(ramp, entry);
    return Color4F(rgb[0] / 255.0f, rgb[1] / 255.0f, rgb[2] / 255.0f, alpha);
}

}  // namespace

WaterfallThresholdAndTouchLayer::WaterfallThresholdAndTouchLayer() = default;

WaterfallThresholdAndTouchLayer::~WaterfallThresholdAndTouchLayer() = default;

bool WaterfallThresholdAndTouchLayer::init() {
    if (!Layer::init())
        return false;

    // Touches are not swallowed: the cursors and overlays under the plot hear them too.
    EventListenerTouchOneByOne* touch = EventListenerTouchOneByOne::create();
    touch->onTouchBegan = [this](Touch* t, Event* e) { return onTouchBegan(t, e); };
    touch->onTouchMoved = [this](Touch* t, Event* e) { onTouchMoved(t, e); };
    touch->onTouchEnded = [this](Touch* t, Event* e) { onTouchEnded(t, e); };
    touch->onTouchCancelled = [this](Touch* t, Event* e) { onTouchCancelled(t, e); };
    // The lambdas capture this, so the listeners are bound to the node: the dispatcher pauses and
    // removes them together with it.
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(touch, this);
    EventListenerKeyboard* keys = EventListenerKeyboard::create();
    keys->onKeyPressed = [this](EventKeyboard::KeyCode k, Event* e) { onKeyPressed(k, e); };
    keys->onKeyReleased = [this](EventKeyboard::KeyCode k, Event* e) { onKeyReleased(k, e); };
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys, this);
    EventListenerMouse* wheel = EventListenerMouse::create();
    wheel->onMouseScroll = [this](EventMouse* e) { onMouseScroll(e); };
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(wheel, this);

    fontSize_ = kWaterfallReadoutFontSizes.at(AppState::getInstance()->deviceClass);
    // Zero keeps the read-outs hidden until a handle is first dragged.
    readoutAlpha_ = 0.0f;

    // Added before the labels and handles. Children of equal order draw in the order they were
    // added, so boxes and colour bar stay beneath the text and the handles.
    drawNode_ = DrawNode::create(2.0f);
    if (drawNode_ != nullptr)
        addChild(drawNode_.get());

    // Only measured, never added as a child. One fixed size for both boxes keeps them from
    // changing width as the digits change during a drag.
    if (Label* sample = Label::createWithTTF(kReadoutSample, AppState::kRegularFontPath, fontSize_)) {
        const Size size = sample->getContentSize();
        readoutBoxSize_ = Size(size.width * kReadoutBoxWidening, size.height);
    }
    for (RefPtr<Label>* label : {&lowLabel_, &highLabel_}) {
        *label = Label::createWithTTF("", AppState::kRegularFontPath, fontSize_);
        // A label or sprite that could not be created stays null; the rest of the class tests for
        // that and goes on without it.
        if (*label == nullptr)
            continue;
        (*label)->setTextColor(Color4B(255, 255, 255, 255));
        (*label)->setOpacity(0);
        addChild(label->get());
    }

    const std::pair<RefPtr<Sprite>*, Color3B> handles[] = {{&lowHandle_, Color3B(255, 0, 255)},
                                                           {&highHandle_, Color3B(255, 127, 0)}};
    for (const auto& [handle, colour] : handles) {
        *handle = Sprite::create(kHandleImage);
        if (*handle == nullptr)
            continue;
        // A level of 0.5 in a unit rectangle lies inside it, so this picks the picture for a level
        // within the plot. draw() chooses again on each frame.
        const Size texture = (*handle)->getTexture()->getContentSize();
        (*handle)->setTextureRect(placeHandle(0.5f, Rect(0, 0, 1, 1), texture).quadrant);
        (*handle)->setColor(colour);  // the ramp's ends replace these on the first frame
        addChild(handle->get());
    }

    spectrumRect_ = Rect::ZERO;
    lastKeyStepMs_ = 0;
    return true;
}

void WaterfallThresholdAndTouchLayer::onEnter() {
    Layer::onEnter();
    scheduleUpdate();
}

void WaterfallThresholdAndTouchLayer::onExit() {
    Layer::onExit();
    // The node's listeners are paused from here on, so the end of a touch still down would not be
    // reported. Its entry would go on counting as a finger, and the next single touch would be
    // taken for a pinch.
    touches_.clear();
    unscheduleUpdate();
}

void WaterfallThresholdAndTouchLayer::update(float dt) {
    Layer::update(dt);
    // Kept for draw(), which is not given the frame time but needs it to fade the read-outs.
    frameDelta_ = dt;
}

Rect WaterfallThresholdAndTouchLayer::drawingRect() const {
    // A zero rectangle, as set in init(), means that no plot area was given; the whole layer
    // serves then.
    if (spectrumRect_.equals(Rect::ZERO))
        return Rect(Vec2::ZERO, getContentSize());
    return spectrumRect_;
}

// The levels at the bottom and top edge of the plot, for the band shown. If several flags are set,
// 2.4 GHz goes before 5 GHz and that before sub-GHz. With no band the range is 0 to 1, which keeps
// the callers' division by top - bottom defined.
std::pair<float, float> WaterfallThresholdAndTouchLayer::amplitudeRange() const {
    const AppState& state = *AppState::getInstance();
    const HardwareInfo& info = state.hardwareInfo;
    const DbmRange* range = shows2p4GHz_   ? &info.range2p4GHz
                            : shows5GHz_   ? &info.range5GHz
                            : showsSubGHz_ ? &info.subGHzRange
                                           : nullptr;
    if (range == nullptr)
        return {0.0f, 1.0f};
    // The same offset goes on both ends, so it moves the range without changing its width or the
    // scale in points per decibel.
    const float offset = state.attenuationOffset();
    return {range->minimum + offset, range->maximum + offset};
}

// ---- Rules -------------------------------------------------------------------

int64_t WaterfallThresholdAndTouchLayer::steppedSpanMs(int64_t spanMs, bool shorter) {
    const auto& spans = TimeSpanTable::kSpanSeconds;
    // Part seconds are cut off before comparing. If 60 and 120 were neighbours in the table, 90500
    // ms would count as 90 and step to 60000 or 120000.
    const int64_t s = spanMs / 1000;
    if (shorter) {
        for (std::size_t i = spans.size(); i-- > 0;)
            if (spans[i] < s)
                return spans[i] * 1000;
        return spans.front() * 1000;
    }
    for (int64_t entry : spans)
        if (entry > s)
            return entry * 1000;
    return spans.back() * 1000;
}

uint32_t WaterfallThresholdAndTouchLayer::popoverStep(int64_t spanMs) {
    const double seconds = static_cast<double>(spanMs) / 1000.0;
    // A falling line, so that a shorter span fills more of the bar: 60 s gives 100, 5430 s gives
    // 50 and 10800 s gives 0.
    const float step = static_cast<float>((seconds - 60.0) * 100.0 / -10740.0 + 100.0);
    // Spans outside the table would leave the bar's 0 to 100.
    return static_cast<uint32_t>(std::lround(std::min(std::max(step, 0.0f), 100.0f)));
}

// Decibels relative to a milliwatt as they are, or the same power in watts. The factor 0.001 turns
// milliwatts into watts: 0 dBm is 1 mW, so 0.001 W is what gets formatted.
std::string WaterfallThresholdAndTouchLayer::readoutText(float level, uint8_t powerUnits) {
    if (powerUnits == 0)
        return formatFixed(2, level) + "dBm";
    return formatWithPrefixDigits(false, dbToLinear(level) * 0.001f) + "W";
}

// Chooses picture, position and anchor together. The anchor is on the handle's right side, and at
// its bottom or top for a level outside the plot, so the handle lies within r and the clipping in
// visit() does not cut it away there.
WaterfallThresholdAndTouchLayer::HandlePlace WaterfallThresholdAndTouchLayer::placeHandle(
    float y, const Rect& r, const Size& texture) {
    const float w = texture.width / 2.0f, h = texture.height / 2.0f;
    HandlePlace p;
    if (y < r.getMinY()) {
        p.quadrant = Rect(w, 0.0f, w, h);  // below the plot: pointing down from the bottom edge
        p.position = Vec2(r.getMaxX(), r.getMinY());
        p.anchor = Vec2(1.0f, 0.0f);
    } else if (y > r.getMaxY()) {
        p.quadrant = Rect(0.0f, 0.0f, w, h);  // above: pointing up from the top edge
        p.position = Vec2(r.getMaxX(), r.getMaxY());
        p.anchor = Vec2(1.0f, 1.0f);
    } else {
        // Both comparisons above are strict, so a level exactly on an edge still gets this
        // picture, centred on the edge.
        p.quadrant = Rect(w, h, w, h);
        p.position = Vec2(r.getMaxX(), y);
        p.anchor = Vec2(1.0f, 0.5f);
    }
    return p;
}

WaterfallThresholdAndTouchLayer::Readout WaterfallThresholdAndTouchLayer::placeReadout(
    bool high, float y, const Rect& r, const Size& box, float handleTextureHeight) {
    Readout out;
    // A level outside the plot has its line drawn along the nearer edge, while the text still
    // gives the true level.
    out.yc = std::min(std::max(y, r.getMinY()), r.getMaxY());
    const float bw = box.width, bh = box.height;
    // Leaves a gap as wide as the handle texture is high between the box and the right edge, where
    // the handle and the colour bar are.
    const float bx = r.getMaxX() - (bw + handleTextureHeight);
    // Measured from r's bottom edge, so that the boxes stay inside r also when r does
    // not start at the layer's bottom.
    const float above = out.yc - r.getMinY();
    // The low box hangs below its line and the high one stands on its line; near an edge both keep
    // a fixed slot. With r from 0 to 100 and boxes 10 high, levels at 50 give 40 to 50 and 50 to
    // 60, at 5 they give 0 to 10 and 10 to 20, at 95 they give 80 to 90 and 90 to 100. So the
    // boxes do not overlap while low is not above high and r has room for two.
    float by;
    if (!high)
        by = above < bh ? r.getMinY() : out.yc <= r.getMaxY() - bh ? out.yc - bh : r.getMaxY() - 2.0f * bh;
    else
        by = above < bh ? r.getMinY() + bh : out.yc <= r.getMaxY() - bh ? out.yc : r.getMaxY() - bh;
    out.box = Rect(bx, by, bw, bh);
    return out;
}

// Strips from the bottom up, each with its ramp entry: the first entry below yLow, the whole ramp
// between the two levels, the last entry above yHigh. When the scale lies wholly above or below
// the plot, one strip in the end colour fills it. Needs yLow not above yHigh, which draw() sees
// to.
std::vector<WaterfallThresholdAndTouchLayer::Strip> WaterfallThresholdAndTouchLayer::colourBar(
    float yLow, float yHigh, const Rect& r) {
    std::vector<Strip> strips;
    const float bottom = r.getMinY(), top = r.getMaxY();
    if (yLow >= top) {
        strips.push_back({bottom, top, 0});
        return strips;
    }
    if (yHigh <= bottom) {
        strips.push_back({bottom, top, WaterfallImage::kTopColourIndex});
        return strips;
    }
    if (yLow > bottom)
        strips.push_back({bottom, yLow, 0});
    // Equal levels leave no room for a gradient; the two plain strips then meet at that height.
    if (yHigh != yLow) {
        // Entry i begins at yLow + i * step, so the last one begins exactly at yHigh. With a top
        // index of 4 and levels at 0 and 100 the entries would begin at 0, 25, 50, 75 and 100.
        // Strips may reach past r, as yLow and yHigh are not clamped; the clipping hides that
        // part.
        const float step = (yHigh - yLow) / static_cast<float>(WaterfallImage::kTopColourIndex);
        for (int i = 0; i <= WaterfallImage::kTopColourIndex; ++i)
            strips.push_back(
                {yLow + static_cast<float>(i) * step, yLow + static_cast<float>(i + 1) * step, i});
    }
    if (yHigh < top)
        strips.push_back({yHigh, top, WaterfallImage::kTopColourIndex});
    return strips;
}

// ---- Touches and keys ----------------------------------------------------------

bool WaterfallThresholdAndTouchLayer::onTouchBegan(Touch* touch, Event* /*event*/) {
    const Vec2 p = convertToNodeSpace(touch->getLocation());
    if (!Rect(Vec2::ZERO, getContentSize()).containsPoint(p))
        return false;
    touches_.push_back(touch);
    AppState& state = *AppState::getInstance();
    // The second finger turns whatever the first was doing into a pinch. A third changes no mode,
    // and onTouchMoved() ignores moves until two are left again.
    if (touches_.size() == 2) {
        touchMode_ = TouchMode::Pinch;
        pinchTravelX_ = pinchTravelY_ = 0.0f;
        state.touchActive = true;
    } else if (touches_.size() == 1) {
        // The high handle is tested first, so it is the one taken where the two lie over each
        // other.
        if (highHandle_ != nullptr && highHandle_->getBoundingBox().containsPoint(p))
            touchMode_ = TouchMode::HighHandle;
        else if (lowHandle_ != nullptr && lowHandle_->getBoundingBox().containsPoint(p))
            touchMode_ = TouchMode::LowHandle;
        else
            touchMode_ = TouchMode::None;
        state.touchActive = touchMode_ != TouchMode::None;
    }
    // Accepting the touch even when it missed both handles is what brings its later events here,
    // and it must be counted to recognise a second finger.
    return true;
}

void WaterfallThresholdAndTouchLayer::onTouchMoved(Touch* touch, Event* /*event*/) {
    if (std::find(touches_.begin(), touches_.end(), touch) == touches_.end())
        return;
    AppState& state = *AppState::getInstance();
    if (touches_.size() == 2) {
        const Vec2 p0 = convertToNodeSpace(touches_[0]->getLocation());
        const Vec2 p1 = convertToNodeSpace(touches_[1]->getLocation());
        const Vec2 q0 = convertToNodeSpace(touches_[0]->getPreviousLocation());
        const Vec2 q1 = convertToNodeSpace(touches_[1]->getPreviousLocation());
        // The paths of both fingers are added up regardless of direction, so moving apart and back
        // again still counts as travel.
        pinchTravelX_ += std::fabs(p1.x - q1.x) + std::fabs(p0.x - q0.x);
        pinchTravelY_ += std::fabs(p1.y - q1.y) + std::fabs(p0.y - q0.y);
        // Only vertical travel releases a step, and the sum starts again from zero after each, so
        // a long pinch steps several times.
        if (pinchTravelY_ < kPinchStepTravel)
            return;
        // Squared distances between the fingers, now and at their previous positions; only which
        // is larger matters, so no root is taken.
        const float now = (p0 - p1).x * (p0 - p1).x + (p0 - p1).y * (p0 - p1).y;
        const float before = (q0 - q1).x * (q0 - q1).x + (q0 - q1).y * (q0 - q1).y;
        // Fingers coming together show more time; spreading them, less.
        state.viewSpanMs = steppedSpanMs(state.viewSpanMs, now > before);
        pinchTravelY_ = 0.0f;
        announceSpanStep(false);
        return;
    }
    // A finger left over from a pinch gets no further than this: the mode stays Pinch until all
    // fingers are up, so it cannot start dragging a handle.
    if (touches_.size() != 1 || (touchMode_ != TouchMode::LowHandle && touchMode_ != TouchMode::HighHandle))
        return;
    const auto [bottom, top] = amplitudeRange();
    // Points per decibel. A plot 200 high over a range of 100 dB gives 2, so a move of 10 points
    // shifts the level by 5 dB.
    const float scale = drawingRect().size.height / (top - bottom);
    // An empty range divides by zero and a plot without height gives zero; either would put an
    // infinite or undefined level into the settings.
    if (scale == 0.0f || !std::isfinite(scale))
        return;
    const float dy =
        convertToNodeSpace(touch->getLocation()).y - convertToNodeSpace(touch->getPreviousLocation()).y;
    const float delta = dy / scale;
    SpectrumSettings& settings = state.spectrumSettings;
    if (touchMode_ == TouchMode::LowHandle) {
        settings.colorScaleLow = settings.colorScaleLow + delta;
        // The dragged level pushes the other one ahead of it, so low never ends up above high
        // here. With low at -70 and high at -60, a drag of +15 leaves both at -55.
        if (settings.colorScaleLow > settings.colorScaleHigh)
            settings.colorScaleHigh = settings.colorScaleLow.load();
    } else {
        settings.colorScaleHigh = settings.colorScaleHigh + delta;
        if (settings.colorScaleHigh < settings.colorScaleLow)
            settings.colorScaleLow = settings.colorScaleHigh.load();
    }
    // Rows already coloured used the old levels. All three bands are marked because they share
    // this one scale, and the flags are written under the lock that guards the measurement data.
    SpinLockGuard lock(state.measurementDataLock);
    for (SpectrumRecord* record : {&state.spectrumSubGHz, &state.spectrum2p4GHz, &state.spectrum5GHz})
        record->waterfallNeedsRebuild = true;
}

void WaterfallThresholdAndTouchLayer::onTouchEnded(Touch* touch, Event* /*event*/) {
    // Once fewer than two fingers are down the pinch is over, and so is its popover. One shown by
    // a key or the wheel is taken down by draw() after its hold time.
    if (forgetTouch(touch) && touches_.size() < 2 && popover_ != nullptr)
        popover_->hide();
}

void WaterfallThresholdAndTouchLayer::onTouchCancelled(Touch* touch, Event* /*event*/) {
    forgetTouch(touch);
}

// Returns false for a touch that was never accepted. Mode and touchActive are reset only with the
// last finger, so lifting one of two does not begin a new gesture.
bool WaterfallThresholdAndTouchLayer::forgetTouch(Touch* touch) {
    const auto it = std::find(touches_.begin(), touches_.end(), touch);
    if (it == touches_.end())
        return false;
    touches_.erase(it);
    if (touches_.empty()) {
        touchMode_ = TouchMode::None;
        AppState::getInstance()->touchActive = false;
    }
    return true;
}

void WaterfallThresholdAndTouchLayer::onKeyPressed(EventKeyboard::KeyCode key, Event* /*event*/) {
    if (key != EventKeyboard::KeyCode::KEY_UP_ARROW && key != EventKeyboard::KeyCode::KEY_DOWN_ARROW)
        return;
    // While something else has claimed the keyboard, arrows must not change the span.
    if (services_ != nullptr && services_->isKeyboardClaimed())
        return;
    AppState& state = *AppState::getInstance();
    state.viewSpanMs = steppedSpanMs(state.viewSpanMs, key == EventKeyboard::KeyCode::KEY_UP_ARROW);
    // Travel gathered by an unfinished pinch is dropped, so that it does not add a step of its own
    // soon after this one.
    pinchTravelY_ = 0.0f;
    announceSpanStep(true);
}

void WaterfallThresholdAndTouchLayer::onMouseScroll(EventMouse* event) {
    const Vec2 p = convertToNodeSpace(event->getLocation());
    // The wheel counts only over the layer, and not during a touch, so that it cannot step the
    // span in the middle of a pinch or drag.
    if (!Rect(0, 0, getContentSize().width, getContentSize().height).containsPoint(p) || !touches_.empty())
        return;
    if (services_ != nullptr && services_->isKeyboardClaimed())
        return;
    // Comes after the tests above, so a refused scroll still reaches other listeners, but before
    // the notch count, so a movement too small for a step is held back from them too.
    event->stopPropagation();
    const int notches = wheel_.add(event->getScrollY());
    if (notches == 0)
        return;
    AppState& state = *AppState::getInstance();
    // Each notch is one step, as a key press is; away from the user is the up arrow's way.
    for (int i = 0; i < std::abs(notches); ++i)
        state.viewSpanMs = steppedSpanMs(state.viewSpanMs, notches > 0);
    pinchTravelY_ = 0.0f;
    // Announced once after the loop: several notches in one event cause a single history reload.
    announceSpanStep(true);
}

// Shows the new span and has the history loaded for it; call it after viewSpanMs is set. The
// popover's amplitude bar and text serve for the span, on the 0 to 100 scale of popoverStep(). The
// reload is requested even when there is no popover.
void WaterfallThresholdAndTouchLayer::announceSpanStep(bool fromKey) {
    const int64_t span = AppState::getInstance()->viewSpanMs;
    if (popover_ != nullptr) {
        popover_->setTimeStepped(false);
        popover_->setAmplitudeStepped(false);
        popover_->setTimeStepCount(0);
        popover_->setAmplitudeStepCount(100);
        popover_->setAmplitudeStep(popoverStep(span));
        popover_->setTimeText("");
        popover_->setAmplitudeText(localizedString("SCALING_DURATION_TITLE") + " " +
                                   formatDuration(span / 1000));
        // A key or the wheel has no release that would hide the popover, so the time is noted for
        // draw() to do it. A pinch ends in onTouchEnded().
        popover_->show();
        if (fromKey)
            lastKeyStepMs_ = AppState::currentTimeMs();
    }
    if (services_ != nullptr)
        services_->requestHistoryReload();
}

// ---- Drawing -------------------------------------------------------------------

void WaterfallThresholdAndTouchLayer::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
    // The handles and labels are children of order zero, visited after this method, so what is set
    // on them below shows in the same frame.
    Layer::draw(renderer, transform, flags);
    AppState& state = *AppState::getInstance();
    // Zero means that no hide is pending; it is put back to zero so that the popover is hidden
    // once for each step.
    if (lastKeyStepMs_ != 0 && AppState::currentTimeMs() >= lastKeyStepMs_ + kPopoverHoldMs) {
        lastKeyStepMs_ = 0;
        if (popover_ != nullptr)
            popover_->hide();
    }

    const SpectrumSettings& settings = state.spectrumSettings;
    const ColorRamp ramp = WaterfallImage::rampFor(settings.colorScheme);
    const Rect r = drawingRect();
    const std::pair<float, float> range = amplitudeRange();
    const float bottom = range.first, top = range.second;
    const float scale = r.size.height / (top - bottom);
    // Level to height: with r starting at 20, 200 high, and a range of -100 to 0, the level -60
    // lies at 20 + 40 * 2 = 100.
    auto yOf = [&](float level) { return r.getMinY() + (level - bottom) * scale; };
    const float high = settings.colorScaleHigh;
    // Keeps the order that colourBar() and placeReadout() count on, whatever the two settings hold
    // at this moment.
    const float low = std::min(static_cast<float>(settings.colorScaleLow), high);
    const float yLow = yOf(low), yHigh = yOf(high);

    const std::pair<Sprite*, int> handles[] = {{lowHandle_.get(), 0},
                                               {highHandle_.get(), WaterfallImage::kTopColourIndex}};
    for (const auto& [handle, entry] : handles) {
        if (handle == nullptr)
            continue;
        const std::array<uint8_t, 3> rgb = WaterfallImage::rampColour(ramp, entry);
        handle->setColor(Color3B(rgb[0], rgb[1], rgb[2]));
        const HandlePlace place =
            placeHandle(handle == lowHandle_ ? yLow : yHigh, r, handle->getTexture()->getContentSize());
        handle->setTextureRect(place.quadrant);
        handle->setAnchorPoint(place.anchor);
        handle->setPosition(place.position);
    }
    // Cleared before the early return below; otherwise the last faded boxes and lines would stay
    // on screen.
    if (drawNode_ != nullptr)
        drawNode_->clear();

    // Fully visible during a drag, then fading by the frame time in seconds: from 1 to 0 in one
    // second, whatever the frame rate.
    if (touchMode_ == TouchMode::LowHandle || touchMode_ == TouchMode::HighHandle)
        readoutAlpha_ = 1.0f;
    else if (readoutAlpha_ > 0.0f)
        readoutAlpha_ -= frameDelta_;
    if (readoutAlpha_ <= 0.0f) {
        for (Label* label : {lowLabel_.get(), highLabel_.get()})
            if (label != nullptr)
                label->setOpacity(0);
        return;
    }

    const float handleHeight =
        highHandle_ != nullptr ? highHandle_->getTexture()->getContentSize().height : 0.0f;
    const float tick = r.size.width / 100.0f;
    const struct {
        Label* label;
        float level, y;
        bool isHigh;
        int entry;
    } readouts[] = {{lowLabel_.get(), low, yLow, false, 0},
                    {highLabel_.get(), high, yHigh, true, WaterfallImage::kTopColourIndex}};
    for (const auto& readout : readouts) {
        const Readout place = placeReadout(readout.isHigh, readout.y, r, readoutBoxSize_, handleHeight);
        const Rect& b = place.box;
        if (readout.label != nullptr) {
            readout.label->setString(readoutText(readout.level, state.commonSettings.powerUnits));
            readout.label->setOpacity(255);
            // The fade is carried by the text colour's alpha, so the opacity that hides the label
            // between drags is set to full first.
            readout.label->setTextColor(Color4B(255, 255, 255, static_cast<uint8_t>(readoutAlpha_ * 255.0f)));
            readout.label->setPosition(b.getMidX(), b.getMidY());
        }
        if (drawNode_ == nullptr)
            continue;
        drawNode_->drawSolidRect(b.origin, Vec2(b.getMaxX(), b.getMaxY()),
                                 Color4F(kBoxGrey, kBoxGrey, kBoxGrey, readoutAlpha_ * kBoxAlpha));
        const Color4F line = rampColour(ramp, readout.entry, readoutAlpha_);
        // From the layer's left edge to the box; a second piece further down goes on from the box
        // to the plot's right edge, leaving the text free.
        drawNode_->drawLine(Vec2(0.0f, place.yc), Vec2(b.getMinX(), place.yc), line);
        // The box as a bracket: both sides in full, a short stub inwards at each corner.
        drawNode_->drawLine(Vec2(b.getMinX(), b.getMinY()), Vec2(b.getMinX(), b.getMaxY()), line);
        drawNode_->drawLine(Vec2(b.getMaxX(), b.getMinY()), Vec2(b.getMaxX(), b.getMaxY()), line);
        for (float y : {b.getMinY(), b.getMaxY()}) {
            drawNode_->drawLine(Vec2(b.getMinX(), y), Vec2(b.getMinX() + tick, y), line);
            drawNode_->drawLine(Vec2(b.getMaxX() - tick, y), Vec2(b.getMaxX(), y), line);
        }
        drawNode_->drawLine(Vec2(b.getMaxX(), place.yc), Vec2(r.getMaxX(), place.yc), line);
    }

    if (drawNode_ == nullptr)
        return;
    // Half the texture's width is the width of one quarter picture, so the bar is as wide as the
    // handle over it.
    const float barWidth =
        lowHandle_ != nullptr ? lowHandle_->getTexture()->getContentSize().width / 2.0f : 0.0f;
    const float x0 = r.getMaxX() - barWidth;
    for (const Strip& strip : colourBar(yLow, yHigh, r))
        drawNode_->drawSolidRect(Vec2(x0, strip.y0), Vec2(r.getMaxX(), strip.y1),
                                 rampColour(ramp, strip.entry, readoutAlpha_ * kColourBarAlpha));
}

void WaterfallThresholdAndTouchLayer::visit(Renderer* renderer, const Mat4& parentTransform,
                                            uint32_t parentFlags) {
    if (!isVisible())
        return;
    const Rect r = drawingRect();
    Mat4 toRect;
    Mat4::createTranslation(r.origin.x, r.origin.y, 0.0f, &toRect);
    // Read from the right: from the drawing rectangle's own origin into the layer, then into its
    // parent, then into the world, where the clipping box is needed.
    const Mat4 toWorld = parentTransform * getNodeToParentTransform() * toRect;
    // Begin and end must enclose the whole visit, which covers both draw() and the children. Both
    // get the layer's global order because the renderer sorts by it; a child given a different one
    // could fall outside the pair and be drawn unclipped.
    clip_.begin(renderer, getGlobalZOrder(), ui::ScissorClip::worldBox(toWorld, r.size));
    Layer::visit(renderer, parentTransform, parentFlags);
    clip_.end(renderer, getGlobalZOrder());
}
