// Moves the node in a straight line from where it is when the action starts to a position in
// its parent's space.
#pragma once

#include "2d/ActionInterval.h"
#include "math/Vec2.h"

namespace cocos2d {

class MoveTo : public ActionInterval {
  public:
    static MoveTo* create(float duration, const Vec2& position);

    void startWithTarget(Node* target) override;
    void update(float time) override;

  private:
    friend class CreateAccess;
    MoveTo() = default;
    bool initWithDuration(float duration, const Vec2& position);
    Vec2 _endPosition;
    Vec2 _startPosition;
};

}  // namespace cocos2d
