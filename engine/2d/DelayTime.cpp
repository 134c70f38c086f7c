/*
 * Builds a wait through the interval's own init and autoless update.
 */
#include "2d/DelayTime.h"

#include "base/RefPtr.h"

namespace cocos2d {

DelayTime* DelayTime::create(float duration) {
    return cocos2d::create<DelayTime>(&DelayTime::initWithDuration, duration);
}

}  // namespace cocos2d
