/*
 * Creates one-by-one touch listeners through the shared create template, their constructor being
 * private.
 */
#include "base/EventListenerTouchOneByOne.h"

#include "base/RefPtr.h"

namespace cocos2d {

EventListenerTouchOneByOne* EventListenerTouchOneByOne::create() {
    return cocos2d::create<EventListenerTouchOneByOne>();
}

}  // namespace cocos2d
