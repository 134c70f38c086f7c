/*
 * Runs the stored function at most once per start; startWithTarget arms it again.
 */
#include "2d/CallFunc.h"

#include "base/RefPtr.h"

namespace cocos2d {

CallFunc* CallFunc::create(const std::function<void()>& func) {
    return cocos2d::create<CallFunc>(&CallFunc::initWithFunction, func);
}

bool CallFunc::initWithFunction(const std::function<void()>& func) {
    _function = func;
    return true;
}

void CallFunc::startWithTarget(Node* target) {
    ActionInstant::startWithTarget(target);
    _called = false;
}

void CallFunc::update(float) {
    if (_called) {
        return;
    }
    // Set before the call, so an update made from inside the function does not run it again.
    _called = true;
    if (_function) {
        std::function<void()> function = _function;  // the call may end this action's life
        function();
    }
}

}  // namespace cocos2d
