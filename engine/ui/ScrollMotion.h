// The motion of scrolled content along one axis, shared by the scroll views: a position, the
// range it rests in, dragging (with resistance past the ends when bouncing is on), inertia
// after a flick, the spring back into the range, and timed scrolls to a target.
//
// Time comes only from update(dt), once per frame, so motion follows the frame clock. The
// finger's speed is measured over the frames of the last tenth of a second; a touch that
// ends without having dragged leaves the content where it is (also outside the range, where a
// timed scroll may have put it on purpose).
//
// Events collect until takeEvents: the range's ends reached from inside, a spring back
// starting at either end, and the natural end of any motion that was not held.
#pragma once

#include <vector>

namespace cocos2d {
namespace ui {

class ScrollMotion {
  public:
    enum class Phase { IDLE, DRAGGING, INERTIA, OVERSHOOT, BOUNCING, SCROLLING };
    struct Events {
        bool moved = false;
        bool finished = false;      // an inertia, spring or timed scroll came to its end
        bool bounceLower = false;   // springing back up to the lower end
        bool bounceUpper = false;   // springing back down to the upper end
        bool reachedLower = false;  // arrived at the lower end from inside the range
        bool reachedUpper = false;
    };

    // Seconds for the inertia's speed to fall by a factor e.
    static constexpr float kDecelerationTime = 0.45f;
    // Speed (points per second) below which motion stops.
    static constexpr float kMinVelocity = 20.0f;
    static constexpr float kBounceDuration = 0.3f;

    // upper below lower is taken as lower: content shorter than its view rests at one place.
    void setRange(float lower, float upper);
    float getLower() const { return _lower; }
    float getUpper() const { return _upper; }
    void setBounceEnabled(bool enabled) { _bounce = enabled; }
    bool isBounceEnabled() const { return _bounce; }
    void setInertiaEnabled(bool enabled) { _inertia = enabled; }
    bool isInertiaEnabled() const { return _inertia; }

    float getPosition() const { return _position; }
    Phase getPhase() const { return _phase; }
    bool isAutoScrolling() const { return _phase != Phase::IDLE && _phase != Phase::DRAGGING; }
    bool isOutOfRange() const { return _position < _lower || _position > _upper; }
    float clampToRange(float position) const;
    // The finger's speed, points per second, while dragging.
    float getVelocity() const;

    // Moves there at once, unclamped; stops any motion but a drag.
    void jumpTo(float position);
    void beginDrag();
    void dragBy(float delta);
    void endDrag();
    // Eased out when attenuated, else at a constant speed; no duration jumps.
    void scrollTo(float target, float duration, bool attenuated);
    void stop();

    void update(float dt);
    Events takeEvents();

  private:
    void setPosition(float position);
    void startBounce();
    void finish();

    float _position = 0.0f;
    float _lower = 0.0f;
    float _upper = 0.0f;
    bool _bounce = true;
    bool _inertia = true;
    Phase _phase = Phase::IDLE;
    Events _events;

    // Dragging
    bool _dragMoved = false;
    bool _interrupted = false;  // the drag stopped a motion
    float _pendingDelta = 0.0f;
    struct Sample {
        float delta;
        float dt;
    };
    std::vector<Sample> _samples;

    // Inertia and overshoot
    float _velocity = 0.0f;
    // Spring and timed scroll
    float _from = 0.0f;
    float _to = 0.0f;
    float _elapsed = 0.0f;
    float _duration = 0.0f;
    bool _attenuated = true;
};

}  // namespace ui
}  // namespace cocos2d
