/*
 * Limits drawing to a box for the commands that run between two queued callbacks. Both callbacks
 * work on this object's fields, so it has to outlive the render queue's run and serves one begin
 * and end pair at a time.
 */
#include "ui/ScissorClip.h"

#include <algorithm>
#include <cmath>

#include "base/Director.h"

namespace cocos2d {
namespace ui {

// Two opposite corners suffice for an upright box; the minimum and absolute value cover negative
// scales, which swap them.
Rect ScissorClip::worldBox(const Mat4& nodeToWorld, const Size& size) {
    Vec2 a = nodeToWorld.transformPoint(Vec2(0, 0));
    Vec2 b = nodeToWorld.transformPoint(Vec2(size.width, size.height));
    return Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y));
}

void ScissorClip::begin(Renderer* renderer, float globalZOrder, const Rect& worldRect) {
    _rect = worldRect;
    _begin.init(globalZOrder);
    _begin.func = [this]() {
        Renderer* r = Director::getInstance()->getRenderer();
        _savedEnabled = r->getScissorTest();
        _saved = r->getScissorRect();
        Rect clip = _rect;
        if (_savedEnabled) {
            float x0 = std::max(clip.getMinX(), _saved.x);
            float y0 = std::max(clip.getMinY(), _saved.y);
            float x1 = std::min(clip.getMaxX(), _saved.x + _saved.width);
            float y1 = std::min(clip.getMaxY(), _saved.y + _saved.height);
            // Boxes that do not meet give size zero, not a negative one: spans 0 to 50 and 80 to
            // 100 would give -30.
            clip = Rect(x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0));
        }
        r->setScissorTest(true);
        r->setScissorRect(clip.origin.x, clip.origin.y, clip.size.width, clip.size.height);
    };
    renderer->addCommand(&_begin);
}

void ScissorClip::end(Renderer* renderer, float globalZOrder) {
    _end.init(globalZOrder);
    _end.func = [this]() {
        Renderer* r = Director::getInstance()->getRenderer();
        if (_savedEnabled) {
            r->setScissorRect(_saved.x, _saved.y, _saved.width, _saved.height);
        } else {
            r->setScissorTest(false);
        }
    };
    renderer->addCommand(&_end);
}

}  // namespace ui
}  // namespace cocos2d
