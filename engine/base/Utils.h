// Engine utilities that do not belong to one class.
#pragma once

#include <functional>
#include <string>

namespace cocos2d {
namespace utils {

// Writes the next frame, as drawn, to a PNG file (RGB, top row first) once it is rendered, then
// calls afterCaptured(succeeded, path) on the main thread. A relative name is taken inside the
// writable folder. One capture may be pending at a time: a request while one is pending is
// refused at once (afterCaptured(false, path)). afterCaptured may be empty.
void captureScreen(const std::function<void(bool, const std::string&)>& afterCaptured,
                   const std::string& filename);

}  // namespace utils
}  // namespace cocos2d
