// An action with a duration in seconds.
#pragma once

#include "2d/Action.h"

namespace cocos2d {

class FiniteTimeAction : public Action {
  public:
    float getDuration() const { return _duration; }
    void setDuration(float duration) { _duration = duration; }

  protected:
    FiniteTimeAction() = default;
    float _duration = 0.0f;
};

}  // namespace cocos2d
