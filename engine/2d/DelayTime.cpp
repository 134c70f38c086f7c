#include "2d/DelayTime.h"

#include <new>

namespace cocos2d {

DelayTime* DelayTime::create(float duration) {
    auto* action = new (std::nothrow) DelayTime();
    if (!action) {
        return nullptr;
    }
    action->initWithDuration(duration);
    action->autorelease();
    return action;
}

}  // namespace cocos2d
