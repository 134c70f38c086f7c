// Fades the node to full opacity.
#pragma once

#include "2d/FadeTo.h"

namespace cocos2d {

class FadeIn : public FadeTo {
  public:
    static FadeIn* create(float duration);

  private:
    friend class CreateAccess;
    FadeIn() = default;
};

}  // namespace cocos2d
