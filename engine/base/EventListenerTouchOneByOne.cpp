#include "base/EventListenerTouchOneByOne.h"

#include <new>

namespace cocos2d {

EventListenerTouchOneByOne* EventListenerTouchOneByOne::create() {
    auto* listener = new (std::nothrow) EventListenerTouchOneByOne();
    if (listener) {
        listener->autorelease();
    }
    return listener;
}

}  // namespace cocos2d
