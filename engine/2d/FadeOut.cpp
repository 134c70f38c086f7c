#include "2d/FadeOut.h"

#include <new>

namespace cocos2d {

FadeOut* FadeOut::create(float duration) {
    auto* action = new (std::nothrow) FadeOut();
    if (!action) {
        return nullptr;
    }
    action->initWithDuration(duration, 0);
    action->autorelease();
    return action;
}

}  // namespace cocos2d
