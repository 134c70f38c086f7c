// A node as large as the design resolution that is placed by its lower-left corner: it ignores
// its anchor (the middle) for position, unless a caller turns that off.
#pragma once

#include "2d/Node.h"

namespace cocos2d {

class Layer : public Node {
  public:
    static Layer* create();
    bool init() override;

  protected:
    friend class cocos2d::CreateAccess;
    Layer();
    ~Layer() override;
};

}  // namespace cocos2d
