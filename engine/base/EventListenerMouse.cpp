/*
 * Creates mouse listeners through the shared create template, their constructor being private.
 */
#include "base/EventListenerMouse.h"

#include "base/RefPtr.h"

namespace cocos2d {

EventListenerMouse* EventListenerMouse::create() {
    return cocos2d::create<EventListenerMouse>();
}

}  // namespace cocos2d
