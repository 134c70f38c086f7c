/*
 * Defines the shared constant vectors and the normalising division.
 */
#include "math/Vec2.h"

namespace cocos2d {

// The constexpr constructor makes these constant-initialised, so they are ready before any dynamic
// initialiser runs.
const Vec2 Vec2::ZERO(0.0f, 0.0f);
const Vec2 Vec2::ONE(1.0f, 1.0f);
const Vec2 Vec2::ANCHOR_MIDDLE(0.5f, 0.5f);
const Vec2 Vec2::ANCHOR_BOTTOM_LEFT(0.0f, 0.0f);
// Anchor y grows upwards: 1 is the top edge.
const Vec2 Vec2::ANCHOR_TOP_LEFT(0.0f, 1.0f);
const Vec2 Vec2::ANCHOR_BOTTOM_RIGHT(1.0f, 0.0f);
const Vec2 Vec2::ANCHOR_TOP_RIGHT(1.0f, 1.0f);
const Vec2 Vec2::ANCHOR_MIDDLE_RIGHT(1.0f, 0.5f);
const Vec2 Vec2::ANCHOR_MIDDLE_LEFT(0.0f, 0.5f);
const Vec2 Vec2::ANCHOR_MIDDLE_TOP(0.5f, 1.0f);
const Vec2 Vec2::ANCHOR_MIDDLE_BOTTOM(0.5f, 0.0f);

Vec2 Vec2::getNormalized() const {
    float len = length();
    // Dividing by a zero length would give NaN. (3, 4) has length 5 and gives (0.6, 0.8).
    if (len == 0.0f) {
        return *this;
    }
    return Vec2(x / len, y / len);
}

}  // namespace cocos2d
