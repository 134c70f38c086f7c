#include "base/EventListenerKeyboard.h"

#include <new>

namespace cocos2d {

EventListenerKeyboard* EventListenerKeyboard::create() {
    auto* listener = new (std::nothrow) EventListenerKeyboard();
    if (listener) {
        listener->autorelease();
    }
    return listener;
}

}  // namespace cocos2d
