#pragma once

#include <vector>

#include "math/Rect.h"
#include "math/Size.h"

namespace cocos2d {
class Image;
class Node;
}  // namespace cocos2d

// A watermark is a few wide letters on a transparent ground, laid translucently over the
// plots: most of its quad shows nothing, yet the rasterizer blends every pixel of it. Drawn
// only inside the boxes that hold ink, it gives the same picture for a good half less fill.
namespace watermark_ink {

// One box per run of columns that have a texel which is not fully transparent, from the first
// such row of the run to its last: in image pixels, the top row first. Empty for an image
// without ink.
std::vector<cocos2d::Rect> boxesOf(const cocos2d::Image& image);

// The boxes in window points for `renderer`, which draws an image of `imageSize` pixels over its
// content size, each widened by a point on every side for the linear filter's reach. Empty when
// the image has no size.
std::vector<cocos2d::Rect> clipRectsFor(const std::vector<cocos2d::Rect>& boxes,
                                        const cocos2d::Node& renderer, const cocos2d::Size& imageSize);

}  // namespace watermark_ink
