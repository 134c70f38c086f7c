#include "2d/FadeIn.h"

#include <new>

namespace cocos2d {

FadeIn* FadeIn::create(float duration) {
    auto* action = new (std::nothrow) FadeIn();
    if (!action) {
        return nullptr;
    }
    action->initWithDuration(duration, 255);
    action->autorelease();
    return action;
}

}  // namespace cocos2d
