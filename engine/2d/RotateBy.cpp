/*
 * Sets the rotation from the angle saved at the start plus a share of the delta, so rounding
 * errors do not add up from frame to frame.
 */
#include "2d/RotateBy.h"

#include "2d/Node.h"
#include "base/RefPtr.h"

namespace cocos2d {

RotateBy* RotateBy::create(float duration, float deltaAngle) {
    return cocos2d::create<RotateBy>(&RotateBy::initWithDuration, duration, deltaAngle);
}

bool RotateBy::initWithDuration(float duration, float deltaAngle) {
    _deltaAngle = deltaAngle;
    return ActionInterval::initWithDuration(duration);
}

void RotateBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _startAngle = target->getRotation();
}

void RotateBy::update(float time) {
    if (_target) {
        // From 30 with a delta of 90, time 0.5 gives 75.
        _target->setRotation(_startAngle + _deltaAngle * time);
    }
}

}  // namespace cocos2d
