/*
 * Runs the inherited fade with a fixed target opacity of 0.
 */
#include "2d/FadeOut.h"

#include "base/RefPtr.h"

namespace cocos2d {

FadeOut* FadeOut::create(float duration) {
    return cocos2d::create<FadeOut>(&FadeOut::initWithDuration, duration, 0);
}

}  // namespace cocos2d
