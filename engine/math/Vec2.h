// A point or a displacement in the plane, in points unless a caller says otherwise.
#pragma once

#include <cmath>

namespace cocos2d {

// A mutable value with public fields: the binary operators return a new vector, the compound ones
// change this one and return it for chaining.
class Vec2 {
  public:
    float x = 0.0f;
    float y = 0.0f;

    constexpr Vec2() = default;
    constexpr Vec2(float xx, float yy) : x(xx), y(yy) {}

    void set(float xx, float yy) {
        x = xx;
        y = yy;
    }
    bool isZero() const { return x == 0.0f && y == 0.0f; }
    // Exact on both axes, so results of rounded arithmetic are better compared with fuzzyEquals.
    bool equals(const Vec2& v) const { return x == v.x && y == v.y; }
    // The tolerance is inclusive and applies to each axis by itself: with 1, (0, 0) and (1, 1)
    // match although they lie about 1.41 apart.
    bool fuzzyEquals(const Vec2& v, float tolerance) const {
        return std::fabs(x - v.x) <= tolerance && std::fabs(y - v.y) <= tolerance;
    }

    float length() const { return std::sqrt(x * x + y * y); }
    // Saves the square root when only an order matters; compare it with a squared limit.
    float lengthSquared() const { return x * x + y * y; }
    float distance(const Vec2& v) const { return (*this - v).length(); }
    float distanceSquared(const Vec2& v) const { return (*this - v).lengthSquared(); }
    float dot(const Vec2& v) const { return x * v.x + y * v.y; }
    // Positive when v lies counter-clockwise of this vector with y up: (1, 0) cross (0, 1) is 1.
    float cross(const Vec2& v) const { return x * v.y - y * v.x; }
    // Unit vector in the same direction; the zero vector stays zero.
    Vec2 getNormalized() const;
    // A quarter turn counter-clockwise with y up: (1, 0) becomes (0, 1).
    Vec2 getPerp() const { return Vec2(-y, x); }
    Vec2 getMidpoint(const Vec2& v) const { return Vec2((x + v.x) * 0.5f, (y + v.y) * 0.5f); }
    // In radians from the positive x axis, between -pi and pi; (0, 1) gives pi/2.
    float getAngle() const { return std::atan2(y, x); }

    Vec2 operator+(const Vec2& v) const { return Vec2(x + v.x, y + v.y); }
    Vec2 operator-(const Vec2& v) const { return Vec2(x - v.x, y - v.y); }
    Vec2 operator-() const { return Vec2(-x, -y); }
    Vec2 operator*(float s) const { return Vec2(x * s, y * s); }
    // The divisor is not checked; zero gives infinities or NaN.
    Vec2 operator/(float s) const { return Vec2(x / s, y / s); }
    Vec2& operator+=(const Vec2& v) {
        x += v.x;
        y += v.y;
        return *this;
    }
    Vec2& operator-=(const Vec2& v) {
        x -= v.x;
        y -= v.y;
        return *this;
    }
    Vec2& operator*=(float s) {
        x *= s;
        y *= s;
        return *this;
    }
    bool operator==(const Vec2& v) const { return equals(v); }
    bool operator!=(const Vec2& v) const { return !equals(v); }

    static const Vec2 ZERO;
    static const Vec2 ONE;
    // Anchor points: fractions of a node's content size.
    static const Vec2 ANCHOR_MIDDLE;
    static const Vec2 ANCHOR_BOTTOM_LEFT;
    static const Vec2 ANCHOR_TOP_LEFT;
    static const Vec2 ANCHOR_BOTTOM_RIGHT;
    static const Vec2 ANCHOR_TOP_RIGHT;
    static const Vec2 ANCHOR_MIDDLE_RIGHT;
    static const Vec2 ANCHOR_MIDDLE_LEFT;
    static const Vec2 ANCHOR_MIDDLE_TOP;
    static const Vec2 ANCHOR_MIDDLE_BOTTOM;
};

inline Vec2 operator*(float s, const Vec2& v) {
    return v * s;
}

}  // namespace cocos2d
