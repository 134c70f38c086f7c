// Changes the node's opacity from its value at the start to a target value.
#pragma once

#include <cstdint>

#include "2d/ActionInterval.h"

namespace cocos2d {

class FadeTo : public ActionInterval {
  public:
    static FadeTo* create(float duration, uint8_t opacity);

    void startWithTarget(Node* target) override;
    void update(float time) override;

  protected:
    friend class CreateAccess;
    FadeTo() = default;
    bool initWithDuration(float duration, uint8_t opacity);
    uint8_t _toOpacity = 255;
    uint8_t _fromOpacity = 255;
};

}  // namespace cocos2d
