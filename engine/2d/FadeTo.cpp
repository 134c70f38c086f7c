/*
 * Blends linearly between the opacity read when the action starts and the target, so
 * startWithTarget must run before update.
 */
#include "2d/FadeTo.h"

#include <cmath>

#include "2d/Node.h"
#include "base/RefPtr.h"

namespace cocos2d {

FadeTo* FadeTo::create(float duration, uint8_t opacity) {
    return cocos2d::create<FadeTo>(&FadeTo::initWithDuration, duration, opacity);
}

bool FadeTo::initWithDuration(float duration, uint8_t opacity) {
    ActionInterval::initWithDuration(duration);
    _toOpacity = opacity;
    return true;
}

void FadeTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _fromOpacity = target->getOpacity();
}

void FadeTo::update(float time) {
    if (_target) {
        // Computed in float so that falling fades work: from 200 to 100 at time 0.25 gives 175.
        float value = _fromOpacity + (static_cast<float>(_toOpacity) - _fromOpacity) * time;
        _target->setOpacity(static_cast<uint8_t>(std::lround(value)));
    }
}

}  // namespace cocos2d
