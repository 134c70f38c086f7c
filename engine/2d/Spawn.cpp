/*
 * Plays a list of actions side by side on one target by giving each its own share of the spawn's
 * time. The factories all end in initWithActions, which fixes the total duration; startWithTarget
 * then resets the _finished flags, which update and stop both consult so that a child is stopped
 * once per run.
 */
#include "2d/Spawn.h"

#include <algorithm>
#include <cstdarg>

#include "base/RefPtr.h"

namespace cocos2d {

Spawn* Spawn::create(FiniteTimeAction* action, ...) {
    Vector<FiniteTimeAction*> actions;
    va_list args;
    va_start(args, action);
    for (FiniteTimeAction* a = action; a; a = va_arg(args, FiniteTimeAction*)) {
        actions.pushBack(a);
    }
    va_end(args);
    return create(actions);
}

Spawn* Spawn::createWithTwoActions(FiniteTimeAction* first, FiniteTimeAction* second) {
    Vector<FiniteTimeAction*> actions;
    if (first) {
        actions.pushBack(first);
    }
    if (second) {
        actions.pushBack(second);
    }
    return create(actions);
}

Spawn* Spawn::create(const Vector<FiniteTimeAction*>& actions) {
    return cocos2d::create<Spawn>(&Spawn::initWithActions, actions);
}

bool Spawn::initWithActions(const Vector<FiniteTimeAction*>& actions) {
    _actions = actions;
    float longest = 0.0f;
    for (FiniteTimeAction* action : actions) {
        // Durations 1 and 3 give 3; an empty list gives 0.
        longest = std::max(longest, action->getDuration());
    }
    return initWithDuration(longest);
}

void Spawn::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _finished.assign(_actions.size(), false);
    for (FiniteTimeAction* action : _actions) {
        action->startWithTarget(target);
    }
}

void Spawn::stop() {
    for (std::size_t i = 0; i < _actions.size(); ++i) {
        // Before the first start _finished is empty, so children that never started are not
        // stopped.
        if (i < _finished.size() && !_finished[i]) {
            _actions.at(i)->stop();
            _finished[i] = true;
        }
    }
    ActionInterval::stop();
}

void Spawn::update(float time) {
    const float now = time * _duration;
    for (std::size_t i = 0; i < _actions.size() && i < _finished.size(); ++i) {
        if (_finished[i]) {
            continue;
        }
        FiniteTimeAction* action = _actions.at(i);
        float duration = action->getDuration();
        // With children of 1 and 4 seconds, time 0.5 gives now = 2: the first gets 1 and ends, the
        // second gets 0.5. A child without duration ends on the first update.
        float local = duration > 0.0f ? std::min(1.0f, now / duration) : 1.0f;
        if (time >= 1.0f) {
            local = 1.0f;
        }
        action->update(local);
        if (local >= 1.0f) {
            action->stop();
            _finished[i] = true;
        }
    }
}

}  // namespace cocos2d
