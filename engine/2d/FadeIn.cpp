/*
 * Runs the inherited fade with a fixed target opacity of 255.
 */
#include "2d/FadeIn.h"

#include "base/RefPtr.h"

namespace cocos2d {

FadeIn* FadeIn::create(float duration) {
    return cocos2d::create<FadeIn>(&FadeIn::initWithDuration, duration, 255);
}

}  // namespace cocos2d
