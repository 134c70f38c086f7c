#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "2d/Layer.h"
#include "base/Color.h"
#include "base/EventKeyboard.h"
#include "base/RefPtr.h"
#include "base/WheelNotches.h"
#include "display/PlotClip.h"
#include "math/Size.h"

namespace cocos2d {
class DrawNode;
class Event;
class EventMouse;
class Label;
class LayerColor;
class Sprite;
class Touch;
namespace ui {
class Scale9Sprite;
}
}  // namespace cocos2d

struct AcquisitionSteps;

// The power view's overlay over the trace layer: the trigger-level handle at the
// right edge (with a ghost, a value box and a level line while it is dragged),
// the trigger-position icon and marker at the top (with a ghost and a delay label
// while dragged), the six measurement read-outs in a dark box at the top right,
// and the two ground labels at the left edge that mark each trace's offset and
// choose the trace the cursors read.
//
// It takes the power view's touches without swallowing them: one finger drags a
// ground label (moving its trace), the level handle or the trigger position; two
// fingers step the time scale (sideways) and the amplitude scale (up and down).
// A finished level, position or scaling gesture restarts the acquisition on the
// running scene's device session (SceneServices).
//
// With a mouse the wheel stands in for the two fingers: over the plot the vertical
// wheel steps the amplitude scale, the horizontal one (or Shift with the vertical)
// the time scale, a notch a step, away from the user (or to the right) as spreading
// fingers; the up and down arrows step the amplitude and the left and right arrows
// the time scale the same way. The popover shows while it steps, and once no step
// has come for kWheelGestureEndMs the stepping ends as the last finger's lift does:
// the popover hides and the acquisition restarts once. As for the fingers, nothing
// steps without an accessory, while touches are held, or while something over the
// plots claims the keyboard. On a paused or captured trace
// a gesture also sets up the preview that the trace layer stretches the frozen
// trace with. A touch on a measurement cursor is left to the cursors layer.
//
// The main scene builds it (construct, init, autorelease) over the trace layer.
// Main thread only; the draw and the handlers hold measurementDataLock while they
// read the scale tables and the draw holds powerDataLock while it copies the
// pulse measurements.
class PowerUIAndTouchLayer : public cocos2d::Layer {
  public:
    enum TouchMode { None = 0, Scaling = 1, TraceOffset = 2, TriggerLevel = 3, TriggerPosition = 4 };
    // A wheel or key stepping ends this long after its last step.
    static constexpr int64_t kWheelGestureEndMs = 500;

    PowerUIAndTouchLayer();
    ~PowerUIAndTouchLayer() override;

    bool init() override;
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
    void onMouseScroll(cocos2d::EventMouse* event);
    void onKeyPressed(cocos2d::EventKeyboard::KeyCode key, cocos2d::Event* event);
    // A wheel or key stepping has begun and not ended yet.
    bool isWheelStepping() const { return wheelStepping_; }

    // What the overlay shows now (tests).
    int touchMode() const { return touchMode_; }
    std::size_t heldTouches() const { return touches_.size(); }
    float draggedLevel() const { return draggedLevel_; }
    float draggedPosition() const { return draggedPosition_; }
    float fontSize() const { return fontSize_; }
    cocos2d::Sprite* levelHandle() const { return levelHandle_.get(); }
    cocos2d::Sprite* ghostLevelHandle() const { return ghostLevelHandle_.get(); }
    cocos2d::Label* levelValueLabel() const { return levelValueLabel_.get(); }
    cocos2d::Sprite* positionIcon() const { return positionIcon_.get(); }
    cocos2d::Sprite* positionMarker() const { return positionMarker_.get(); }
    cocos2d::Sprite* ghostPositionMarker() const { return ghostPositionMarker_.get(); }
    cocos2d::Label* delayLabel() const { return delayLabel_.get(); }
    cocos2d::ui::Scale9Sprite* groundLabel(int entry) const { return groundLabels_[entry].get(); }
    cocos2d::Label* groundLabelText(int entry) const { return groundLabelTexts_[entry].get(); }
    const std::vector<cocos2d::RefPtr<cocos2d::Label>>& readoutTitles() const { return readoutTitles_; }
    const std::vector<cocos2d::RefPtr<cocos2d::Label>>& readoutValues() const { return readoutValues_; }
    cocos2d::LayerColor* readoutBox() const { return readoutBox_.get(); }
    cocos2d::Label* demoNoticeLabel() const { return demoNoticeLabel_.get(); }

  private:
    void createGroundLabel(int entry, const char* key);
    cocos2d::Label* makeLabel(const std::string& text);
    // Which: 0 the level handle, 1 the ghost (which also draws the value box).
    void placeLevelHandle(const cocos2d::Color3B& colour, int which, float level, float opacity);
    void placePositionMarker(const cocos2d::Color3B& colour, int which, float position);
    // Draw steps; measurementDataLock held by the caller for the first two.
    void drawTriggerLevel(bool rolling);
    void drawTriggerPosition(bool rolling);
    void drawReadouts();
    void drawGroundLabels();
    void drawDemoNotice();
    void hideLevelItems();
    void removeTouch(cocos2d::Touch* touch);
    // The ground label (0 live, 1 reference) the point lies on, -1 for none.
    int groundLabelAt(const cocos2d::Vec2& point) const;
    // The cursors layer among the running scene's children that claims a point.
    bool isOnSceneCursor(cocos2d::Touch* touch) const;
    void setUpPreview(bool atBegin);
    void refreshScalingPopover(int timeIndexBefore, int amplitudeIndexBefore);
    void hideScalingPopover();
    void restartAcquisition(const AcquisitionSteps& steps);
    // Whether the wheel and the keys may step the scales now.
    bool mayStepWithoutTouch() const;
    // Steps of the time and the amplitude scale (positive: as spreading fingers).
    void stepScales(int timeSteps, int amplitudeSteps);
    void endWheelStepping();

    float lastFrameInterval_ = 0.0f;
    float fontSize_ = 10.0f;
    float draggedLevel_ = 0.0f;
    float draggedPosition_ = 0.0f;
    float levelGhostFade_ = 0.0f;
    float positionGhostFade_ = 0.0f;
    float delayLabelFade_ = 0.0f;
    cocos2d::Size readoutBoxSize_;
    cocos2d::Size levelLabelSize_;
    std::vector<cocos2d::RefPtr<cocos2d::Touch>> touches_;  // in order of arrival
    int touchMode_ = None;
    float horizontalTravel_ = 0.0f;
    float verticalTravel_ = 0.0f;
    bool wheelStepping_ = false;
    int64_t lastWheelStepMs_ = 0;
    cocos2d::WheelNotches timeWheel_;
    cocos2d::WheelNotches amplitudeWheel_;
    cocos2d::RefPtr<cocos2d::ui::Scale9Sprite> groundLabels_[2];
    cocos2d::RefPtr<cocos2d::Label> groundLabelTexts_[2];
    std::string groundLabelStrings_[2];
    std::vector<cocos2d::RefPtr<cocos2d::Label>> readoutTitles_;
    std::vector<cocos2d::RefPtr<cocos2d::Label>> readoutValues_;
    cocos2d::RefPtr<cocos2d::LayerColor> readoutBox_;  // while read-outs show
    cocos2d::RefPtr<cocos2d::Sprite> levelHandle_;
    cocos2d::RefPtr<cocos2d::Sprite> ghostLevelHandle_;
    cocos2d::RefPtr<cocos2d::Label> levelValueLabel_;
    cocos2d::RefPtr<cocos2d::DrawNode> levelLines_;
    cocos2d::RefPtr<cocos2d::Sprite> positionIcon_;
    cocos2d::RefPtr<cocos2d::Sprite> positionMarker_;
    cocos2d::RefPtr<cocos2d::Sprite> ghostPositionMarker_;
    cocos2d::RefPtr<cocos2d::Label> delayLabel_;
    cocos2d::RefPtr<cocos2d::Label> demoNoticeLabel_;
    PlotClip clip_;
};
