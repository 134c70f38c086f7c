#include "2d/CallFunc.h"

#include <new>

namespace cocos2d {

CallFunc* CallFunc::create(const std::function<void()>& func) {
    auto* action = new (std::nothrow) CallFunc();
    if (!action) {
        return nullptr;
    }
    action->_function = func;
    action->autorelease();
    return action;
}

void CallFunc::startWithTarget(Node* target) {
    ActionInstant::startWithTarget(target);
    _called = false;
}

void CallFunc::update(float) {
    if (_called) {
        return;
    }
    _called = true;
    if (_function) {
        std::function<void()> function = _function;  // the call may end this action's life
        function();
    }
}

}  // namespace cocos2d
