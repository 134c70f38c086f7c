// An action spread over its duration. Each step adds the frame's seconds (the first step
// included) and applies time = elapsed / duration, clamped to 1; a duration of 0 finishes on
// the first step.
#pragma once

#include "2d/FiniteTimeAction.h"

namespace cocos2d {

class ActionInterval : public FiniteTimeAction {
  public:
    bool initWithDuration(float duration);

    bool isDone() const override { return _done; }
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    float getElapsed() const { return _elapsed; }

  protected:
    ActionInterval() = default;
    float _elapsed = 0.0f;
    bool _done = false;
};

}  // namespace cocos2d
