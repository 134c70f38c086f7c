#include "base/EventListenerMouse.h"

#include <new>

namespace cocos2d {

EventListenerMouse* EventListenerMouse::create() {
    auto* listener = new (std::nothrow) EventListenerMouse();
    if (listener) {
        listener->autorelease();
    }
    return listener;
}

}  // namespace cocos2d
