// The root of a visited tree: as large as the design resolution, placed by its lower-left
// corner at the origin.
#pragma once

#include "2d/Node.h"

namespace cocos2d {

class Scene : public Node {
  public:
    static Scene* create();
    bool init() override;

  protected:
    friend class cocos2d::CreateAccess;
    Scene();
    ~Scene() override;
};

}  // namespace cocos2d
