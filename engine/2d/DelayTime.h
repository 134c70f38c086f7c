// Waits for its duration; in a sequence, delays what follows.
#pragma once

#include "2d/ActionInterval.h"

namespace cocos2d {

class DelayTime : public ActionInterval {
  public:
    static DelayTime* create(float duration);
    void update(float) override {}

  private:
    friend class CreateAccess;
    DelayTime() = default;
};

}  // namespace cocos2d
