// An action with no duration: it applies itself on its first step and is done.
#pragma once

#include "2d/FiniteTimeAction.h"

namespace cocos2d {

class ActionInstant : public FiniteTimeAction {
  public:
    bool isDone() const override { return _done; }
    void startWithTarget(Node* target) override {
        FiniteTimeAction::startWithTarget(target);
        _done = false;
    }
    void step(float) override {
        update(1.0f);
        _done = true;
    }

  protected:
    ActionInstant() = default;
    bool _done = false;
};

}  // namespace cocos2d
