// Value types of the rendering backend.
#pragma once

#include <cstdint>

#include "base/BlendFunc.h"

namespace cocos2d {
namespace backend {

enum class PrimitiveType { POINT, LINE, LINE_STRIP, TRIANGLE, TRIANGLE_STRIP };

enum class VertexFormat { FLOAT, FLOAT2, FLOAT3, FLOAT4, UBYTE4, INT };

enum class BufferUsage { STATIC, DYNAMIC };

enum class PixelFormat { RGBA8888, RGB888, A8 };

enum class SamplerFilter { NEAREST, LINEAR };

// Where a uniform lives in its program; invalid (location -1) when the program has no such uniform.
struct UniformLocation {
    int location = -1;
    int index = -1;  // into the program's uniform table
    explicit operator bool() const { return location >= 0; }
    bool operator==(const UniformLocation& o) const { return location == o.location && index == o.index; }
};

struct BlendDescriptor {
    bool blendEnabled = true;
    BlendFunc blendFunc = BlendFunc::ALPHA_NON_PREMULTIPLIED;
};

}  // namespace backend
}  // namespace cocos2d
