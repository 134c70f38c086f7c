/*
 * Drives one inner action through step and starts it again on the same target whenever it is done.
 */
#include "2d/RepeatForever.h"

#include "base/RefPtr.h"

namespace cocos2d {

RepeatForever* RepeatForever::create(ActionInterval* action) {
    if (!action) {
        return nullptr;
    }
    return cocos2d::create<RepeatForever>(&RepeatForever::initWithAction, action);
}

bool RepeatForever::initWithAction(ActionInterval* action) {
    _inner = action;
    // The duration is that of a single round; isDone stays false, so it does not end the
    // repetition.
    return initWithDuration(action->getDuration());
}

void RepeatForever::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _inner->startWithTarget(target);
}

void RepeatForever::stop() {
    _inner->stop();
    ActionInterval::stop();
}

void RepeatForever::step(float dt) {
    Node* target = _target;
    _inner->step(dt);
    // A round of 0 s would spin here for ever: such a round runs once per frame.
    int rounds = 0;
    while (_inner->isDone() && target && rounds++ < 64) {
        // Read before the restart: a 1 s round that has reached 1.25 s starts the next one 0.25 s
        // in.
        float carry = _inner->getElapsed() - _inner->getDuration();
        _inner->stop();
        _inner->startWithTarget(target);
        if (_inner->getDuration() <= 0.0f || carry <= 0.0f) {
            break;
        }
        _inner->step(carry);
    }
}

}  // namespace cocos2d
