/*
 * Sets the position from the start and end points rather than adding steps: going from x 0 to 100,
 * time 0.25 gives 25, whatever else moved the node in between.
 */
#include "2d/MoveTo.h"

#include "2d/Node.h"
#include "base/RefPtr.h"

namespace cocos2d {

MoveTo* MoveTo::create(float duration, const Vec2& position) {
    return cocos2d::create<MoveTo>(&MoveTo::initWithDuration, duration, position);
}

bool MoveTo::initWithDuration(float duration, const Vec2& position) {
    _endPosition = position;
    return ActionInterval::initWithDuration(duration);
}

void MoveTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _startPosition = target->getPosition();
}

void MoveTo::update(float time) {
    if (_target) {
        _target->setPosition(_startPosition + (_endPosition - _startPosition) * time);
    }
}

}  // namespace cocos2d
