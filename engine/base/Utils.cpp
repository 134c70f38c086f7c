/*
 * Saves a rendered frame as an image. captureScreen settles the path and queues a callback for
 * after the next frame; that callback reads the pixels through captureFrame, releases the pending
 * mark and reports the result. g_capturePending is a plain bool, so the code relies on requests
 * and callbacks sharing one thread.
 */
#include "base/Utils.h"

#include <epoxy/gl.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "base/Director.h"
#include "platform/FileUtils.h"
#include "platform/GLView.h"
#include "platform/Image.h"

namespace cocos2d {
namespace utils {

namespace {

bool g_capturePending = false;

// Clears the pending mark when the last copy of the frame callback goes, whether it ran or was
// dropped unrun (a director reset).
struct PendingMark {
    PendingMark() { g_capturePending = true; }
    ~PendingMark() { g_capturePending = false; }
};

bool captureFrame(const std::string& path) {
    GLView* view = Director::getInstance()->getOpenGLView();
    if (!view) {
        return false;
    }
    const int width = view->getFramebufferWidth();
    const int height = view->getFramebufferHeight();
    if (width <= 0 || height <= 0) {
        return false;
    }
    // Widened before multiplying, so large framebuffers do not overflow int.
    const std::size_t row = static_cast<std::size_t>(width) * 4;
    std::vector<unsigned char> bottomUp(row * static_cast<std::size_t>(height));
    // The back buffer's contents are undefined after a swap, so this has to run before the frame
    // is presented.
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    // GL reads from the bottom row up; a PNG starts at the top.
    std::vector<unsigned char> topDown(bottomUp.size());
    for (int y = 0; y < height; ++y) {
        // With height 3, output row 0 comes from source row 2 and row 2 from row 0.
        const unsigned char* src = &bottomUp[row * static_cast<std::size_t>(height - 1 - y)];
        std::copy(src, src + row, &topDown[row * static_cast<std::size_t>(y)]);
    }
    Image image;
    if (!image.initWithRawData(topDown.data(), topDown.size(), width, height, 8, false)) {
        return false;
    }
    return image.saveToFile(path, true);
}

}  // namespace

void captureScreen(const std::function<void(bool, const std::string&)>& afterCaptured,
                   const std::string& filename) {
    std::string path = filename;
    if (!FileUtils::isAbsolutePath(path)) {
        path = FileUtils::getInstance()->getWritablePath() + path;
    }
    if (g_capturePending || path.empty()) {
        if (afterCaptured) {
            afterCaptured(false, path);
        }
        return;
    }
    // Held by shared_ptr because std::function copies its callable; each copy shares this one
    // mark.
    auto mark = std::make_shared<PendingMark>();
    Director::getInstance()->runAfterNextFrame([afterCaptured, path, mark]() mutable {
        bool ok = captureFrame(path);
        // Dropped before afterCaptured runs, so that it can request another capture without being
        // refused, provided no other copy of the callback still holds the mark.
        mark.reset();
        if (!ok) {
            std::fprintf(stderr, "engine: screen capture not written: %s\n", path.c_str());
        }
        if (afterCaptured) {
            afterCaptured(ok, path);
        }
    });
}

}  // namespace utils
}  // namespace cocos2d
