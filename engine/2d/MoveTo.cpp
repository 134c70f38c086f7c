#include "2d/MoveTo.h"

#include <new>

#include "2d/Node.h"

namespace cocos2d {

MoveTo* MoveTo::create(float duration, const Vec2& position) {
    auto* action = new (std::nothrow) MoveTo();
    if (!action) {
        return nullptr;
    }
    action->initWithDuration(duration);
    action->_endPosition = position;
    action->autorelease();
    return action;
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
