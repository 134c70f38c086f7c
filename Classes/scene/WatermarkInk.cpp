/*
 * Finds where an image has ink and turns that into window rectangles to draw inside. boxesOf scans
 * the alpha bytes once and returns boxes in image pixels, left to right with at least one clear
 * column between them. clipRectsFor scales those boxes to the renderer's content size, takes them
 * through its world transform, then widens and joins them. Neither keeps state, so the rectangles
 * hold only for the transform and content size the node had at the call.
 */
#include "scene/WatermarkInk.h"

#include <algorithm>

#include "2d/Node.h"
#include "platform/Image.h"

namespace watermark_ink {

std::vector<cocos2d::Rect> boxesOf(const cocos2d::Image& image) {
    std::vector<cocos2d::Rect> boxes;
    const unsigned char* pixels = image.getData();
    const int width = image.getWidth();
    const int height = image.getHeight();
    // The scan reads four bytes a pixel with alpha last, so a shorter buffer gives no boxes, the
    // same answer as an image without ink.
    if (pixels == nullptr || width <= 0 || height <= 0 ||
        image.getDataLen() < static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4)
        return boxes;
    // Per column, the first and last row with ink (first > last: none).
    std::vector<int> first(static_cast<std::size_t>(width), height);
    std::vector<int> last(static_cast<std::size_t>(width), -1);
    for (int y = 0; y < height; ++y) {
        const unsigned char* row = pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(width) * 4;
        for (int x = 0; x < width; ++x) {
            if (row[x * 4 + 3] != 0) {
                first[static_cast<std::size_t>(x)] = std::min(first[static_cast<std::size_t>(x)], y);
                // Rows are visited in rising order, so the latest one with ink is the last and
                // needs no max.
                last[static_cast<std::size_t>(x)] = y;
            }
        }
    }
    for (int x = 0; x < width;) {
        if (last[static_cast<std::size_t>(x)] < 0) {
            ++x;
            continue;
        }
        int top = height, bottom = -1;
        const int start = x;
        for (; x < width && last[static_cast<std::size_t>(x)] >= 0; ++x) {
            top = std::min(top, first[static_cast<std::size_t>(x)]);
            bottom = std::max(bottom, last[static_cast<std::size_t>(x)]);
        }
        // x already stands one past the run and bottom is the last inked row, hence the + 1 on the
        // height alone: ink in columns 3 to 5 and rows 2 to 7 gives x 3, y 2, width 3, height 6.
        boxes.emplace_back(static_cast<float>(start), static_cast<float>(top), static_cast<float>(x - start),
                           static_cast<float>(bottom + 1 - top));
    }
    return boxes;
}

std::vector<cocos2d::Rect> clipRectsFor(const std::vector<cocos2d::Rect>& boxes,
                                        const cocos2d::Node& renderer, const cocos2d::Size& imageSize) {
    std::vector<cocos2d::Rect> rects;
    // Written as a negated comparison so that a NaN size is turned away too, before the divisions
    // below.
    if (!(imageSize.width > 0.0f) || !(imageSize.height > 0.0f))
        return rects;
    const cocos2d::Size& content = renderer.getContentSize();
    const float sx = content.width / imageSize.width;
    const float sy = content.height / imageSize.height;
    for (const cocos2d::Rect& box : boxes) {
        // Image rows run down from the top; the node's y runs up.
        const cocos2d::Vec2 a = renderer.convertToWorldSpace(
            cocos2d::Vec2(box.getMinX() * sx, (imageSize.height - box.getMaxY()) * sy));
        const cocos2d::Vec2 b = renderer.convertToWorldSpace(
            cocos2d::Vec2(box.getMaxX() * sx, (imageSize.height - box.getMinY()) * sy));
        // A mirrored node swaps the two corners, so they are put in order before widening.
        const float x0 = std::min(a.x, b.x) - 1.0f, x1 = std::max(a.x, b.x) + 1.0f;
        const float y0 = std::min(a.y, b.y) - 1.0f, y1 = std::max(a.y, b.y) + 1.0f;
        rects.emplace_back(x0, y0, x1 - x0, y1 - y0);
    }
    // Widened boxes that meet are joined: a rectangle laid over another would blend the ink
    // under both twice.
    std::sort(rects.begin(), rects.end(),
              [](const cocos2d::Rect& a, const cocos2d::Rect& b) { return a.getMinX() < b.getMinX(); });
    std::vector<cocos2d::Rect> joined;
    for (const cocos2d::Rect& r : rects) {
        // With the rectangles sorted by left edge, only the last joined one can reach the next.
        // Only x is compared: 10 to 20 and 19 to 30 become 10 to 30 even when their heights
        // differ.
        if (!joined.empty() && r.getMinX() <= joined.back().getMaxX())
            joined.back() = joined.back().unionWithRect(r);
        else
            joined.push_back(r);
    }
    return joined;
}

}  // namespace watermark_ink
