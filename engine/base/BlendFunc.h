// The source and destination factors of a blend, as OpenGL enumerates them.
#pragma once

#include <cstdint>

namespace cocos2d {

struct BlendFunc {
    uint32_t src;
    uint32_t dst;

    bool operator==(const BlendFunc& o) const { return src == o.src && dst == o.dst; }
    bool operator!=(const BlendFunc& o) const { return !(*this == o); }

    static const BlendFunc DISABLE;                  // one, zero: replaces the destination
    static const BlendFunc ALPHA_PREMULTIPLIED;      // one, one minus source alpha
    static const BlendFunc ALPHA_NON_PREMULTIPLIED;  // source alpha, one minus source alpha
    static const BlendFunc ADDITIVE;                 // source alpha, one
};

}  // namespace cocos2d
