// What a custom command draws with: its program state (values, textures, vertex layout) and
// its blending.
#pragma once

#include "renderer/backend/Types.h"

namespace cocos2d {

namespace backend {
class ProgramState;
}

struct PipelineDescriptor {
    backend::ProgramState* programState = nullptr;  // not owned
    backend::BlendDescriptor blendDescriptor;
};

}  // namespace cocos2d
