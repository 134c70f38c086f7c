// Turns the node by an angle in degrees (clockwise for positive) from its rotation at the start.
#pragma once

#include "2d/ActionInterval.h"

namespace cocos2d {

class RotateBy : public ActionInterval {
  public:
    static RotateBy* create(float duration, float deltaAngle);

    void startWithTarget(Node* target) override;
    void update(float time) override;

  private:
    friend class CreateAccess;
    RotateBy() = default;
    bool initWithDuration(float duration, float deltaAngle);
    float _deltaAngle = 0.0f;
    float _startAngle = 0.0f;
};

}  // namespace cocos2d
