/*
 * Tests rectangles against points and each other, and joins them, using the edges derived from
 * origin and size.
 */
#include "math/Rect.h"

#include <algorithm>

namespace cocos2d {

const Rect Rect::ZERO(0.0f, 0.0f, 0.0f, 0.0f);

// With a negative width or height the minimum exceeds the maximum, so no point is inside.
bool Rect::containsPoint(const Vec2& p) const {
    return p.x >= getMinX() && p.x <= getMaxX() && p.y >= getMinY() && p.y <= getMaxY();
}

// Rectangles that merely share an edge intersect.
bool Rect::intersectsRect(const Rect& r) const {
    return !(getMaxX() < r.getMinX() || r.getMaxX() < getMinX() || getMaxY() < r.getMinY() ||
             r.getMaxY() < getMinY());
}

Rect Rect::unionWithRect(const Rect& r) const {
    // Negative sizes are allowed in a Rect, so take the extremes of both corners.
    float left = std::min({getMinX(), getMaxX(), r.getMinX(), r.getMaxX()});
    float right = std::max({getMinX(), getMaxX(), r.getMinX(), r.getMaxX()});
    float bottom = std::min({getMinY(), getMaxY(), r.getMinY(), r.getMaxY()});
    float top = std::max({getMinY(), getMaxY(), r.getMinY(), r.getMaxY()});
    // The result's sizes are not negative.
    return Rect(left, bottom, right - left, top - bottom);
}

}  // namespace cocos2d
