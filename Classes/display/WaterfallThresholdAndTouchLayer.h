#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "2d/Layer.h"
#include "base/EventKeyboard.h"
#include "base/RefPtr.h"
#include "base/WheelNotches.h"
#include "math/Rect.h"
#include "ui/ScissorClip.h"

namespace cocos2d {
class DrawNode;
class Event;
class Label;
class Sprite;
class Touch;
}  // namespace cocos2d

namespace cocos2d {
class EventMouse;
}

class SceneServices;
class ScalingPopoverLayer;

// The controls over a waterfall: two handles on the amplitude axis at the colour
// scale's low and high levels (SpectrumSettings::colorScaleLow, colorScaleHigh).
// Dragging one moves its level and makes every waterfall repaint; while a handle is
// dragged, and for a second after, each level shows as a line across the plot with a
// read-out box, and a colour bar of the ramp between the two levels runs down the right
// edge. Two fingers pinching, the up and down arrow keys, or the mouse wheel (one notch
// a step, away from the user as the up arrow) step the visible span
// (AppState::viewSpanMs) through the span table: each step shows in the scaling
// popover and asks the scene for exactly one history reload.
//
// The main scene creates it for the displayed band, hands it the scene services and
// the popover, and sets one band. Alone with the waterfall it covers the plot; with the
// spectrum above, it spans both plots (a pinch on either acts) and setSpectrumRect gives
// the waterfall's part, where the handles, lines, boxes and bar are drawn and clipped.
// Keys and the wheel act only while nothing over the plots claims the keyboard, and the
// wheel only over the layer while no touch is held. Main thread only.
class WaterfallThresholdAndTouchLayer : public cocos2d::Layer {
  public:
    static constexpr float kPinchStepTravel = 100.0f;  // vertical travel in points per span step
    static constexpr int64_t kPopoverHoldMs = 1500;    // after the last key or wheel step

    WaterfallThresholdAndTouchLayer();
    ~WaterfallThresholdAndTouchLayer() override;

    bool init() override;

    void setSubGHzBand(bool shows) { showsSubGHz_ = shows; }
    void set2p4GHzBand(bool shows) { shows2p4GHz_ = shows; }
    void set5GHzBand(bool shows) { shows5GHz_ = shows; }
    bool isSubGHzBand() const { return showsSubGHz_; }
    bool is2p4GHzBand() const { return shows2p4GHz_; }
    bool is5GHzBand() const { return shows5GHz_; }

    // The drawing rectangle in the layer's points; the zero rectangle means the whole layer.
    void setSpectrumRect(const cocos2d::Rect& rect) { spectrumRect_ = rect; }
    cocos2d::Rect getSpectrumRect() const { return spectrumRect_; }

    // Not owned; both outlive the layer (the scene owns them). Null: no reloads, no popover.
    void setSceneServices(SceneServices* services) { services_ = services; }
    void setScalingPopover(ScalingPopoverLayer* popover) { popover_ = popover; }

    void onEnter() override;
    void onExit() override;
    void update(float dt) override;
    void draw(cocos2d::Renderer* renderer, const cocos2d::Mat4& transform, uint32_t flags) override;
    void visit(cocos2d::Renderer* renderer, const cocos2d::Mat4& parentTransform,
               uint32_t parentFlags) override;

    bool onTouchBegan(cocos2d::Touch* touch, cocos2d::Event* event);
    void onTouchMoved(cocos2d::Touch* touch, cocos2d::Event* event);
    void onTouchEnded(cocos2d::Touch* touch, cocos2d::Event* event);
    void onTouchCancelled(cocos2d::Touch* touch, cocos2d::Event* event);
    void onKeyPressed(cocos2d::EventKeyboard::KeyCode key, cocos2d::Event* event);
    void onKeyReleased(cocos2d::EventKeyboard::KeyCode /*key*/, cocos2d::Event* /*event*/) {}
    void onMouseScroll(cocos2d::EventMouse* event);

    // What the layer shows, for tests.
    enum class TouchMode : int32_t { None = 0, Pinch = 1, LowHandle = 2, HighHandle = 3 };
    TouchMode touchMode() const { return touchMode_; }
    cocos2d::Sprite* lowHandle() const { return lowHandle_.get(); }
    cocos2d::Sprite* highHandle() const { return highHandle_.get(); }
    cocos2d::Label* lowLabel() const { return lowLabel_.get(); }
    cocos2d::Label* highLabel() const { return highLabel_.get(); }
    cocos2d::DrawNode* drawNode() const { return drawNode_.get(); }
    float readoutAlpha() const { return readoutAlpha_; }
    const cocos2d::Size& readoutBoxSize() const { return readoutBoxSize_; }

    // ---- Rules as data (no GL) -----------------------------------------------

    // A step from a span (ms) through TimeSpanTable: shorter gives the last entry below it
    // (the first when none is), longer the first entry above it (the last when none is).
    // Milliseconds.
    static int64_t steppedSpanMs(int64_t spanMs, bool shorter);
    // The popover's bar step for a span: 100 at 60 s down to 0 at three hours.
    static uint32_t popoverStep(int64_t spanMs);
    // "-52.50dBm", or in watts "5.62 nW" as formatWithPrefixDigits writes it.
    static std::string readoutText(float level, uint8_t powerUnits);

    // Where a handle goes for a level at y: its right edge on r's right edge, on the level
    // while it lies on r, else at the edge it left, showing the off-scale quadrant.
    struct HandlePlace {
        cocos2d::Rect quadrant;  // texture rectangle, top-left origin
        cocos2d::Vec2 position;
        cocos2d::Vec2 anchor;
    };
    static HandlePlace placeHandle(float y, const cocos2d::Rect& r, const cocos2d::Size& texture);

    // A level's read-out: the box (hanging under its line for the low level, standing on
    // it for the high one, kept inside r) and the line at yc, the level's y within r.
    struct Readout {
        float yc = 0.0f;
        cocos2d::Rect box;
    };
    static Readout placeReadout(bool high, float y, const cocos2d::Rect& r, const cocos2d::Size& box,
                                float handleTextureHeight);

    // The colour bar as strips of ramp entries, bottom to top.
    struct Strip {
        float y0 = 0.0f, y1 = 0.0f;
        int entry = 0;
    };
    static std::vector<Strip> colourBar(float yLow, float yHigh, const cocos2d::Rect& r);

  private:
    cocos2d::Rect drawingRect() const;
    // (bottom, top) of the band in dBm, with the attenuation offset.
    std::pair<float, float> amplitudeRange() const;
    void announceSpanStep(bool fromKey);
    // Drops a held touch; false when it was not held.
    bool forgetTouch(cocos2d::Touch* touch);

    float frameDelta_ = 0.0f;
    bool showsSubGHz_ = false;
    bool shows2p4GHz_ = false;
    bool shows5GHz_ = false;
    float fontSize_ = 10.0f;
    int64_t lastKeyStepMs_ = 0;
    cocos2d::WheelNotches wheel_;
    float readoutAlpha_ = 0.0f;
    cocos2d::Size readoutBoxSize_;
    cocos2d::Rect spectrumRect_;
    std::vector<cocos2d::RefPtr<cocos2d::Touch>> touches_;  // in order of arrival
    TouchMode touchMode_ = TouchMode::None;
    float pinchTravelX_ = 0.0f;  // sideways travel: triggers nothing
    float pinchTravelY_ = 0.0f;  // vertical travel since the last step
    cocos2d::RefPtr<cocos2d::Sprite> lowHandle_;
    cocos2d::RefPtr<cocos2d::Sprite> highHandle_;
    cocos2d::RefPtr<cocos2d::Label> lowLabel_;
    cocos2d::RefPtr<cocos2d::Label> highLabel_;
    cocos2d::RefPtr<cocos2d::DrawNode> drawNode_;  // cleared every frame
    SceneServices* services_ = nullptr;
    ScalingPopoverLayer* popover_ = nullptr;
    cocos2d::ui::ScissorClip clip_;
};
