/*
 * Runs one axis of scrolling as a state machine: touches and timed scrolls choose the phase, and
 * update advances it. Each change of position passes through setPosition, which records the events
 * that the owner later collects. A touch is beginDrag, then dragBy calls, then endDrag, with
 * update running in between, because the release speed comes from the samples update stores. On
 * release the content rests, coasts or springs back.
 */
#include "ui/ScrollMotion.h"

#include <algorithm>
#include <cmath>

namespace cocos2d {
namespace ui {

namespace {

// How the finger's speed is judged: the frames of this many last seconds.
constexpr float kVelocityWindow = 0.1f;
// Past an end the content follows the finger at this fraction of its movement.
constexpr float kDragResistance = 0.5f;
// Past an end a flick dies this fast (seconds for a factor e) before springing back.
constexpr float kOvershootDecelerationTime = 0.05f;
// Together with the deceleration time of 0.45 s this limits a coast to about 3600 points.
constexpr float kMaxVelocity = 8000.0f;

// Fast at first, slow at the end: half of the time covers 0.875 of the way.
float easeOutCubic(float f) {
    float g = 1.0f - f;
    return 1.0f - g * g * g;
}

}  // namespace

// Does not move the position; a caller that wants it inside the new range has to clamp it.
void ScrollMotion::setRange(float lower, float upper) {
    _lower = lower;
    _upper = std::max(lower, upper);
}

float ScrollMotion::clampToRange(float position) const {
    return std::min(_upper, std::max(_lower, position));
}

// Movement since the last update counts although its time is not known yet. Samples of 12 and 8
// points over 0.016 s each, with 4 pending, give 24 / 0.032 = 750. A touch shorter than one frame
// has no samples and so no speed.
float ScrollMotion::getVelocity() const {
    float distance = _pendingDelta;
    float time = 0.0f;
    for (const Sample& sample : _samples) {
        distance += sample.delta;
        time += sample.dt;
    }
    if (time <= 0.0f) {
        return 0.0f;
    }
    return std::max(-kMaxVelocity, std::min(kMaxVelocity, distance / time));
}

void ScrollMotion::setPosition(float position) {
    if (position == _position) {
        return;
    }
    const float old = _position;
    _position = position;
    _events.moved = true;
    // The old position must lie short of the end: with an upper end of 100, going from 90 to 120
    // reports it, while springing back from 120 to 100 does not.
    if (old < _upper && position >= _upper) {
        _events.reachedUpper = true;
    }
    if (old > _lower && position <= _lower) {
        _events.reachedLower = true;
    }
}

void ScrollMotion::jumpTo(float position) {
    // A drag in progress goes on from the new place; any other motion stops.
    if (_phase != Phase::DRAGGING) {
        _phase = Phase::IDLE;
    }
    setPosition(position);
}

// Unlike finish, this raises no finished event.
void ScrollMotion::stop() {
    if (_phase != Phase::DRAGGING) {
        _phase = Phase::IDLE;
    }
}

void ScrollMotion::beginDrag() {
    // Read before the phase is overwritten; endDrag needs to know whether this touch caught a
    // moving view.
    _interrupted = isAutoScrolling();
    _phase = Phase::DRAGGING;
    _dragMoved = false;
    _pendingDelta = 0.0f;
    _samples.clear();
}

void ScrollMotion::dragBy(float delta) {
    if (_phase != Phase::DRAGGING || delta == 0.0f) {
        return;
    }
    _dragMoved = true;
    // Records the finger's raw movement, before clamping or resistance, so the flick speed is that
    // of the finger.
    _pendingDelta += delta;
    float target = _position + delta;
    if (!_bounce) {
        target = clampToRange(target);
    } else if (delta > 0.0f && target > _upper) {
        // Only the part of the movement beyond the end is resisted.
        float from = std::max(_position, _upper);
        // With the upper end at 0, a drag of 30 from -10 would reach 20; the 20 beyond the end are
        // halved, giving 10. Movement back towards the range is not resisted.
        target = from + (target - from) * kDragResistance;
    } else if (delta < 0.0f && target < _lower) {
        float from = std::min(_position, _lower);
        target = from + (target - from) * kDragResistance;
    }
    setPosition(target);
}

void ScrollMotion::endDrag() {
    if (_phase != Phase::DRAGGING) {
        return;
    }
    // Has to be read before the samples are cleared.
    const float velocity = getVelocity();
    _samples.clear();
    _pendingDelta = 0.0f;
    _phase = Phase::IDLE;
    // A plain touch moves nothing, but one that stopped a motion goes on, so content caught
    // outside the range still springs back.
    if (!_dragMoved && !_interrupted) {
        return;
    }
    if (isOutOfRange()) {
        if (_bounce) {
            startBounce();
        } else {
            setPosition(clampToRange(_position));
        }
        return;
    }
    if (_inertia && std::fabs(velocity) >= kMinVelocity) {
        _velocity = velocity;
        _phase = Phase::INERTIA;
    }
}

void ScrollMotion::scrollTo(float target, float duration, bool attenuated) {
    if (duration <= 0.0f) {
        jumpTo(target);
        return;
    }
    // Takes over even from a drag, whose later dragBy and endDrag calls then do nothing. The
    // target is not clamped.
    _phase = Phase::SCROLLING;
    _from = _position;
    _to = target;
    _elapsed = 0.0f;
    _duration = duration;
    _attenuated = attenuated;
}

void ScrollMotion::startBounce() {
    _phase = Phase::BOUNCING;
    _from = _position;
    _to = clampToRange(_position);
    _elapsed = 0.0f;
    _duration = kBounceDuration;
    _attenuated = true;
    // Called only outside the range, so a position not above the upper end is below the lower one.
    if (_position > _upper) {
        _events.bounceUpper = true;
    } else {
        _events.bounceLower = true;
    }
}

void ScrollMotion::finish() {
    _phase = Phase::IDLE;
    _velocity = 0.0f;
    _events.finished = true;
}

void ScrollMotion::update(float dt) {
    if (dt <= 0.0f) {
        return;
    }
    switch (_phase) {
        case Phase::IDLE:
            return;
        case Phase::DRAGGING: {
            // Zero movements are stored too, so a finger that rests before lifting brings the
            // speed down.
            _samples.push_back(Sample{_pendingDelta, dt});
            _pendingDelta = 0.0f;
            float time = 0.0f;
            std::size_t keep = 0;
            // Keeps the newest samples until they cover the window: at 0.03 s a frame, four of
            // them.
            for (std::size_t i = _samples.size(); i > 0 && time < kVelocityWindow; --i) {
                time += _samples[i - 1].dt;
                ++keep;
            }
            _samples.erase(_samples.begin(), _samples.end() - static_cast<std::ptrdiff_t>(keep));
            return;
        }
        case Phase::INERTIA:
        case Phase::OVERSHOOT: {
            const float tau = _phase == Phase::INERTIA ? kDecelerationTime : kOvershootDecelerationTime;
            // Exact integration of v' = -v / tau over the frame.
            const float decay = std::exp(-dt / tau);
            // The coast covers speed times tau in total, so 900 points per second go about 405
            // points at any frame rate.
            float target = _position + _velocity * tau * (1.0f - decay);
            _velocity *= decay;
            if (target > _upper || target < _lower) {
                if (!_bounce) {
                    setPosition(clampToRange(target));
                    finish();
                    return;
                }
                _phase = Phase::OVERSHOOT;
            }
            setPosition(target);
            // Content that has slowed down outside the range springs back first, and finished is
            // raised only at the end of the spring.
            if (std::fabs(_velocity) < kMinVelocity) {
                if (isOutOfRange()) {
                    startBounce();
                } else {
                    finish();
                }
            }
            return;
        }
        case Phase::BOUNCING:
        case Phase::SCROLLING: {
            _elapsed += dt;
            const float f = std::min(1.0f, _elapsed / _duration);
            const float eased = _attenuated ? easeOutCubic(f) : f;
            // The last step uses the target itself, so no rounding error remains.
            setPosition(f >= 1.0f ? _to : _from + (_to - _from) * eased);
            if (f >= 1.0f) {
                finish();
            }
            return;
        }
    }
}

// Clears the flags, so each event is handed out once; repeats between two calls merge.
ScrollMotion::Events ScrollMotion::takeEvents() {
    Events events = _events;
    _events = Events();
    return events;
}

}  // namespace ui
}  // namespace cocos2d
