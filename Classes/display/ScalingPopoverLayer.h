#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "2d/Layer.h"
#include "base/RefPtr.h"
#include "base/Vector.h"
#include "math/Rect.h"

namespace cocos2d {
class Label;
class Sprite;
namespace ui {
class ImageView;
}
}  // namespace cocos2d

// The popover in the middle of the window that shows where a scaling gesture has
// taken a plot: a magnifying glass on a dark panel, with a time indicator (a row
// under the glass) and an amplitude indicator (a column left of it), each titled by
// a text above the glass. An indicator is either a row or column of step boxes (the
// current step filled, the start step outlined, the steps between them filled) or a
// bar filled in proportion to step / count.
//
// It knows nothing of what it shows. The main scene makes the single instance (opacity
// 0, z-order 100, centred in the visible area) and hands it to the layers that scale
// a plot. A client sets the stepped flags, counts, steps and texts, then calls show();
// hide() ends the gesture. It fades in within about six frames and out within about
// 43, by itself, in visit(). A count of 0 hides that indicator and its text.
//
// Main thread only.
class ScalingPopoverLayer : public cocos2d::Layer {
  public:
    // The opacity steps of one visit while showing and while hiding.
    static constexpr int kFadeInStep = 40;
    static constexpr int kFadeOutStep = 6;

    ScalingPopoverLayer();
    ~ScalingPopoverLayer() override;

    // Constructed, initialised and autoreleased, or null.
    static ScalingPopoverLayer* create();
    bool init() override;

    // Each stores its value and lays the popover out again at the next visit.
    void setTimeStepped(bool stepped);
    void setAmplitudeStepped(bool stepped);
    void setAmplitudeStepCount(uint32_t count);
    void setAmplitudeStep(uint32_t step);
    void setAmplitudeStartStep(uint32_t step);
    void setTimeStepCount(uint32_t count);
    void setTimeStep(uint32_t step);
    void setTimeStartStep(uint32_t step);
    bool isTimeStepped() const { return timeStepped_; }
    bool isAmplitudeStepped() const { return amplitudeStepped_; }
    uint32_t getAmplitudeStepCount() const { return amplitudeStepCount_; }
    uint32_t getAmplitudeStep() const { return amplitudeStep_; }
    uint32_t getAmplitudeStartStep() const { return amplitudeStartStep_; }
    uint32_t getTimeStepCount() const { return timeStepCount_; }
    uint32_t getTimeStep() const { return timeStep_; }
    uint32_t getTimeStartStep() const { return timeStartStep_; }

    // A text lays the popover out again only when it differs from the stored one.
    void setTimeText(const std::string& text);
    void setAmplitudeText(const std::string& text);
    std::string getTimeText() const { return timeText_; }
    std::string getAmplitudeText() const { return amplitudeText_; }

    // Neither changes the opacity at once: the fade follows in the visits.
    void show() { shown_ = true; }
    void hide() { shown_ = false; }
    // True while the popover can be seen, also while it is still fading out.
    bool isShowing() const { return getOpacity() != 0; }

    // Lays out when something changed, steps the fade, then draws the children
    // (unclipped).
    void visit(cocos2d::Renderer* renderer, const cocos2d::Mat4& parentTransform,
               uint32_t parentFlags) override;

    // The box at that place of the list of boxes in use (time boxes first, then
    // amplitude boxes), made (showing the empty quadrant) when the list is shorter.
    cocos2d::Sprite* stepBox(std::size_t index);
    const cocos2d::Vector<cocos2d::Sprite*>& stepBoxes() const { return stepBoxes_; }

    // The parts, for the scene's layout and for tests.
    cocos2d::ui::ImageView* glass() const { return glass_.get(); }
    cocos2d::ui::ImageView* background() const { return background_.get(); }
    cocos2d::Label* timeLabel() const { return timeLabel_.get(); }
    cocos2d::Label* amplitudeLabel() const { return amplitudeLabel_.get(); }
    cocos2d::ui::ImageView* amplitudeTrack() const { return amplitudeTrack_.get(); }
    cocos2d::ui::ImageView* amplitudeFill() const { return amplitudeFill_.get(); }
    cocos2d::ui::ImageView* timeTrack() const { return timeTrack_.get(); }
    cocos2d::ui::ImageView* timeFill() const { return timeFill_.get(); }

    // ---- The layout as data (no GL) ------------------------------------------

    // The quadrants of "ScalingPopoverBox.png".
    enum class BoxLook { Empty, Filled, Start };
    // Box i of an indicator at step `current` whose gesture began at `start`.
    static BoxLook boxLook(uint32_t i, uint32_t current, uint32_t start);
    // Texture rectangle (top-left origin) of a look in an image of boxImageSize.
    static cocos2d::Rect boxQuadrant(BoxLook look, const cocos2d::Size& boxImageSize);

    struct Indicator {
        bool stepped = true;
        uint32_t count = 0;
        uint32_t step = 0;
        uint32_t start = 0;
    };
    struct LayoutInput {
        cocos2d::Rect glass;  // the glass's bounding box in the layer
        cocos2d::Size glassSize;
        cocos2d::Size boxImageSize;
        float boxSpacing = 2.0f;
        cocos2d::Size margin{10.0f, 10.0f};
        cocos2d::Size timeLabelSize;
        cocos2d::Size amplitudeLabelSize;
        cocos2d::Vec2 centre;  // the layer's centre
        Indicator time;
        Indicator amplitude;
    };
    struct Box {
        cocos2d::Vec2 position;
        cocos2d::Vec2 anchor;
        BoxLook look = BoxLook::Empty;
    };
    struct Bar {
        bool visible = false;  // the track and fill show (opacity 255) or not (0)
        cocos2d::Vec2 trackPosition, fillPosition;
        cocos2d::Size trackSize, fillSize;
    };
    struct Layout {
        std::vector<Box> boxes;  // time boxes first, then amplitude boxes
        Bar timeBar, amplitudeBar;
        cocos2d::Size backgroundSize;
        cocos2d::Vec2 backgroundPosition;
        bool timeTextShown = false, amplitudeTextShown = false;
    };
    static Layout layout(const LayoutInput& in);

  private:
    void applyLayout();
    cocos2d::ui::ImageView* makeBarImage(const cocos2d::Rect& quadrant, const cocos2d::Vec2& anchor);
    void setLayoutValue(uint32_t& field, uint32_t value);

    cocos2d::RefPtr<cocos2d::ui::ImageView> glass_;
    cocos2d::RefPtr<cocos2d::ui::ImageView> background_;
    cocos2d::RefPtr<cocos2d::Label> amplitudeLabel_;
    cocos2d::RefPtr<cocos2d::Label> timeLabel_;
    cocos2d::Vector<cocos2d::Sprite*> stepBoxes_;
    cocos2d::RefPtr<cocos2d::ui::ImageView> amplitudeTrack_;
    cocos2d::RefPtr<cocos2d::ui::ImageView> amplitudeFill_;
    cocos2d::RefPtr<cocos2d::ui::ImageView> timeTrack_;
    cocos2d::RefPtr<cocos2d::ui::ImageView> timeFill_;
    bool needsLayout_ = true;
    bool shown_ = false;
    bool timeStepped_ = true;
    bool amplitudeStepped_ = true;
    uint32_t amplitudeStepCount_ = 6;
    uint32_t amplitudeStep_ = 2;
    uint32_t amplitudeStartStep_ = 0;
    uint32_t timeStepCount_ = 16;
    uint32_t timeStep_ = 10;
    uint32_t timeStartStep_ = 9;
    cocos2d::Size boxImageSize_;
    float boxSpacing_ = 2.0f;
    cocos2d::Size margin_{10.0f, 10.0f};
    std::string timeText_;
    std::string amplitudeText_;
};
