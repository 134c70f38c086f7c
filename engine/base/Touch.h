// One finger (or the left mouse button, touch 0) from its beginning to its end. Locations are
// in world points, y up; the view keeps the object while the touch lasts and passes the same
// object to every phase.
#pragma once

#include "base/Ref.h"
#include "math/Vec2.h"

namespace cocos2d {

class Touch : public Ref {
  public:
    Touch() = default;

    int getID() const { return _id; }
    Vec2 getLocation() const { return _point; }
    Vec2 getPreviousLocation() const { return _previousPoint; }
    Vec2 getStartLocation() const { return _startPoint; }
    Vec2 getDelta() const { return _point - _previousPoint; }
    // In the window's own coordinates: points from the top-left corner, y down.
    Vec2 getLocationInView() const { return _viewPoint; }

    // View use: the first call starts the touch (all three locations equal).
    void setTouchInfo(int id, const Vec2& worldPoint, const Vec2& viewPoint);

  private:
    int _id = 0;
    bool _started = false;
    Vec2 _point;
    Vec2 _previousPoint;
    Vec2 _startPoint;
    Vec2 _viewPoint;
};

}  // namespace cocos2d
