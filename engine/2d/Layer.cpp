/*
 * Takes the layer's size from the Director once, in init; nothing here follows a later change of
 * the window size.
 */
#include "2d/Layer.h"

#include "base/Director.h"
#include "base/RefPtr.h"

namespace cocos2d {

Layer::Layer() {
    _ignoreAnchorPointForPosition = true;
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
}

Layer::~Layer() = default;

Layer* Layer::create() {
    return cocos2d::create<Layer>();
}

bool Layer::init() {
    setContentSize(Director::getInstance()->getWinSize());
    return true;
}

}  // namespace cocos2d
