// A width and a height, in points unless a caller says otherwise.
#pragma once

#include "math/Vec2.h"

namespace cocos2d {

// A plain value: the arithmetic returns new sizes and clamps nothing, so a subtraction can give a
// negative width and a division by zero gives infinity or NaN.
class Size {
  public:
    float width = 0.0f;
    float height = 0.0f;

    constexpr Size() = default;
    constexpr Size(float w, float h) : width(w), height(h) {}
    // Explicit, so that a vector never turns into a size unnoticed; the way back, through operator
    // Vec2, is implicit.
    explicit Size(const Vec2& v) : width(v.x), height(v.y) {}

    void setSize(float w, float h) {
        width = w;
        height = h;
    }
    // Exact comparison with no tolerance; GLView::applyFrameSize uses it to tell that a size is
    // unchanged.
    bool equals(const Size& s) const { return width == s.width && height == s.height; }
    operator Vec2() const { return Vec2(width, height); }

    Size operator+(const Size& s) const { return Size(width + s.width, height + s.height); }
    Size operator-(const Size& s) const { return Size(width - s.width, height - s.height); }
    Size operator*(float a) const { return Size(width * a, height * a); }
    Size operator/(float a) const { return Size(width / a, height / a); }
    bool operator==(const Size& s) const { return equals(s); }
    bool operator!=(const Size& s) const { return !equals(s); }

    static const Size ZERO;
};

}  // namespace cocos2d
