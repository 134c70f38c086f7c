/*
 * Plays its parts one after another on a single timeline: initWithActions lays out their start
 * times, and update turns its progress into seconds and drives the part at _current. One long
 * frame may finish several parts, each brought to 1 before the next starts.
 */
#include "2d/Sequence.h"

#include <cstdarg>

#include "base/RefPtr.h"

namespace cocos2d {

Sequence* Sequence::create(FiniteTimeAction* action, ...) {
    Vector<FiniteTimeAction*> actions;
    va_list args;
    va_start(args, action);
    // The argument list must end with a null pointer; a null first argument gives an empty list.
    for (FiniteTimeAction* a = action; a; a = va_arg(args, FiniteTimeAction*)) {
        actions.pushBack(a);
    }
    va_end(args);
    return create(actions);
}

Sequence* Sequence::createWithTwoActions(FiniteTimeAction* first, FiniteTimeAction* second) {
    Vector<FiniteTimeAction*> actions;
    if (first) {
        actions.pushBack(first);
    }
    if (second) {
        actions.pushBack(second);
    }
    return create(actions);
}

Sequence* Sequence::create(const Vector<FiniteTimeAction*>& actions) {
    return cocos2d::create<Sequence>(&Sequence::initWithActions, actions);
}

bool Sequence::initWithActions(const Vector<FiniteTimeAction*>& actions) {
    _actions = actions;
    float total = 0.0f;
    _startTimes.clear();
    for (FiniteTimeAction* action : _actions) {
        // Durations of 1, 0 and 2 s give starts 0, 1, 1 and a total of 3.
        _startTimes.push_back(total);
        total += action->getDuration();
    }
    return initWithDuration(total);
}

void Sequence::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _current = 0;
    _currentStarted = false;
}

void Sequence::stop() {
    if (_currentStarted && _current < _actions.size()) {
        _actions.at(_current)->stop();
    }
    _currentStarted = false;
    ActionInterval::stop();
}

void Sequence::update(float time) {
    const float now = time * _duration;
    // _target turns null when a part's callback stops this sequence: nothing more may run.
    while (_current < _actions.size() && _target) {
        FiniteTimeAction* action = _actions.at(_current);
        if (!_currentStarted) {
            // Started only when its turn comes, so a RotateBy takes its start angle after the
            // earlier parts have turned the node.
            action->startWithTarget(_target);
            _currentStarted = true;
        }
        const float start = _startTimes[_current];
        const float duration = action->getDuration();
        // At time 1 the remaining parts all finish, even if rounding leaves now just short of the
        // last end.
        if (time >= 1.0f || now >= start + duration) {
            action->update(1.0f);
            if (!_target) {
                return;  // stopped from inside; stop() has ended the part
            }
            action->stop();
            ++_current;
            _currentStarted = false;
            continue;
        }
        // With starts 0, 1, 1 and a total of 3, time 0.5 is 1.5 s, so the 2 s part gets 0.25.
        action->update(duration > 0.0f ? (now - start) / duration : 1.0f);
        break;
    }
}

}  // namespace cocos2d
