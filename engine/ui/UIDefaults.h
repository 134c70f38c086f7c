// Values the widgets fall back on when a caller sets none.
#pragma once

namespace cocos2d {
namespace ui {

// The interface face, looked up through the search paths, for titles and texts that are given
// no font of their own.
constexpr const char* kDefaultFontName = "fonts/mplus-TESTFLIGHT-063/mplus-1c-regular.ttf";
constexpr float kDefaultFontSize = 14.0f;

// How far (in points) a touch must travel before it counts as a drag rather than a tap.
constexpr float kDragThreshold = 5.0f;

}  // namespace ui
}  // namespace cocos2d
