#include "2d/RotateBy.h"

#include <new>

#include "2d/Node.h"

namespace cocos2d {

RotateBy* RotateBy::create(float duration, float deltaAngle) {
    auto* action = new (std::nothrow) RotateBy();
    if (!action) {
        return nullptr;
    }
    action->initWithDuration(duration);
    action->_deltaAngle = deltaAngle;
    action->autorelease();
    return action;
}

void RotateBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _startAngle = target->getRotation();
}

void RotateBy::update(float time) {
    if (_target) {
        _target->setRotation(_startAngle + _deltaAngle * time);
    }
}

}  // namespace cocos2d
