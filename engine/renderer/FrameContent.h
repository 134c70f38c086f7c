// Counts changes to what a frame shows that its render queue does not carry: texture pixels and
// parameters, uniform values, textures bound to program states and custom commands' buffers. The
// renderer draws a frame whose queue repeats the last one only when this moved. GL thread only.
#pragma once

#include <cstdint>

namespace cocos2d {

class FrameContent {
  public:
    static void changed() { ++generation_; }
    static uint64_t generation() { return generation_; }

  private:
    static inline uint64_t generation_ = 0;
};

}  // namespace cocos2d
