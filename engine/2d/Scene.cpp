/*
 * Sets up a node of the Director's window size whose position ignores the anchor, which leaves the
 * middle as pivot only.
 */
#include "2d/Scene.h"

#include "base/Director.h"
#include "base/RefPtr.h"

namespace cocos2d {

Scene::Scene() {
    _ignoreAnchorPointForPosition = true;
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
}

Scene::~Scene() = default;

Scene* Scene::create() {
    return cocos2d::create<Scene>();
}

bool Scene::init() {
    setContentSize(Director::getInstance()->getWinSize());
    return true;
}

}  // namespace cocos2d
