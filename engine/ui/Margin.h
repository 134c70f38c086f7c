// Space around a widget in a linear layout, in points.
#pragma once

namespace cocos2d {
namespace ui {

// Four independent sides, zero by default; negative values are stored as given.
class Margin {
  public:
    float left = 0.0f;
    float top = 0.0f;
    float right = 0.0f;
    float bottom = 0.0f;

    constexpr Margin() = default;
    constexpr Margin(float l, float t, float r, float b) : left(l), top(t), right(r), bottom(b) {}

    // The order is left, top, right, bottom, as in the constructor.
    void setMargin(float l, float t, float r, float b) {
        left = l;
        top = t;
        right = r;
        bottom = b;
    }
    // An exact comparison: sides that differ by a rounding error make the margins unequal.
    bool equals(const Margin& m) const {
        return left == m.left && top == m.top && right == m.right && bottom == m.bottom;
    }
    bool operator==(const Margin& m) const { return equals(m); }
    bool operator!=(const Margin& m) const { return !equals(m); }

    static const Margin ZERO;
};

}  // namespace ui
}  // namespace cocos2d
