/*
 * Creates keyboard listeners through the shared create template, their constructor being private.
 */
#include "base/EventListenerKeyboard.h"

#include "base/RefPtr.h"

namespace cocos2d {

EventListenerKeyboard* EventListenerKeyboard::create() {
    return cocos2d::create<EventListenerKeyboard>();
}

}  // namespace cocos2d
