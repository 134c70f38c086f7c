/*
 * Turns accumulated frame seconds into the 0 to 1 progress that update applies; startWithTarget
 * rewinds it for another run.
 */
#include "2d/ActionInterval.h"

#include <algorithm>

namespace cocos2d {

bool ActionInterval::initWithDuration(float duration) {
    _duration = std::max(0.0f, duration);
    _elapsed = 0.0f;
    _done = false;
    return true;
}

void ActionInterval::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    _elapsed = 0.0f;
    _done = false;
}

void ActionInterval::step(float dt) {
    _elapsed += dt;
    // With a duration of 2, 0.5 elapsed gives 0.25.
    float time = _duration > 0.0f ? std::min(1.0f, std::max(0.0f, _elapsed / _duration)) : 1.0f;
    update(time);
    _done = _elapsed >= _duration;
}

}  // namespace cocos2d
