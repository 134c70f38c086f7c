// The screenshots the rendered tests leave in the build folder, for the eye.
#pragma once

#include <string>

#include "base/Utils.h"
#include "testing/TestHarness.h"

namespace tavik_test {

// Writes the next frame the harness draws to <build folder>/<name>.png; false when it was not
// written.
inline bool captureFrame(cocos2d::TestHarness& harness, const std::string& name) {
    const std::string path = std::string(TAVIK_BINARY_DIR) + "/" + name + ".png";
    bool written = false;
    cocos2d::utils::captureScreen([&written](bool ok, const std::string&) { written = ok; }, path);
    harness.step();
    return written;
}

}  // namespace tavik_test
