// Vertex records of the engine's own vertex streams, tightly packed.
#pragma once

#include "base/Color.h"

namespace cocos2d {

// Sprites, labels and colour layers: 20 bytes.
struct V2F_C4B_T2F {
    float x, y;
    Color4B color;
    float u, v;
};
static_assert(sizeof(V2F_C4B_T2F) == 20, "vertex layout is read by the GPU");

// Draw nodes: 12 bytes.
struct V2F_C4B {
    float x, y;
    Color4B color;
};
static_assert(sizeof(V2F_C4B) == 12, "vertex layout is read by the GPU");

// Four corners in the order bottom-left, bottom-right, top-left, top-right.
struct V2F_C4B_T2F_Quad {
    V2F_C4B_T2F bl, br, tl, tr;
};

}  // namespace cocos2d
