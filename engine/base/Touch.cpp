/*
 * Shifts a touch's world points one step per update, keeping the first as its start.
 */
#include "base/Touch.h"

namespace cocos2d {

void Touch::setTouchInfo(int id, const Vec2& worldPoint, const Vec2& viewPoint) {
    _id = id;
    _viewPoint = viewPoint;
    if (!_started) {
        _started = true;
        _startPoint = worldPoint;
        _previousPoint = worldPoint;
    } else {
        // Saved before _point is overwritten; getDelta() would be zero otherwise.
        _previousPoint = _point;
    }
    _point = worldPoint;
}

}  // namespace cocos2d
