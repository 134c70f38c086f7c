// Fades the node to full transparency.
#pragma once

#include "2d/FadeTo.h"

namespace cocos2d {

class FadeOut : public FadeTo {
  public:
    static FadeOut* create(float duration);

  private:
    friend class CreateAccess;
    FadeOut() = default;
};

}  // namespace cocos2d
