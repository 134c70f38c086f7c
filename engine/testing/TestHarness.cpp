/*
 * Lets test code run the engine by hand, one frame per call. The constructor resets the Director,
 * gives it the shared hidden window and replaces its clock with _time, which moves on in step()
 * alone. Input calls turn world points into view coordinates and hand them to the GLView handlers,
 * and the read-back calls take pixels from the back buffer that the last drawScene() filled. One
 * harness at a time should be alive, since they all set up the same Director and view.
 */
#include "testing/TestHarness.h"

#include <epoxy/gl.h>

#include <cstdio>

#include "2d/Scene.h"
#include "base/AutoreleasePool.h"
#include "base/Director.h"
#include "platform/GLView.h"
#include "renderer/Renderer.h"

namespace cocos2d {
namespace {

// One window for the process: GL objects cached by the engine (programs) belong to its context.
GLView* sharedView(int width, int height) {
    // The first caller's size makes the window; later sizes are applied by the constructor. After
    // a failure the pointer stays null, so the next harness tries again.
    static GLView* view = nullptr;
    if (!view) {
        view =
            GLView::createHidden("Tavik test", Size(static_cast<float>(width), static_cast<float>(height)));
        if (!view) {
            std::fprintf(stderr, "test harness: no window (is an X display set?)\n");
            return nullptr;
        }
        // This reference is never given back here, which keeps the view alive from one harness to
        // the next.
        view->retain();
    }
    return view;
}

}  // namespace

TestHarness::TestHarness(int width, int height) {
    Director* director = Director::getInstance();
    director->reset();
    _view = sharedView(width, height);
    // The harness still exists without a view: step() and touches() then do nothing and the frame
    // sizes read 0.
    if (!_view) {
        return;
    }
    director->setOpenGLView(_view);
    const float w = static_cast<float>(width);
    const float h = static_cast<float>(height);
    // True when an earlier harness used another size, say 960x640 before and 480x320 now.
    if (_view->getFrameSize() != Size(w, h)) {
        _view->setFrameSize(w, h);
        // The window system applies the new size asynchronously; let it land.
        for (int i = 0;
             i < 20 && (_view->getFramebufferWidth() != width || _view->getFramebufferHeight() != height);
             ++i) {
            // At most 20 polls, so a window system that refuses the size cannot hang the test.
            _view->pollEvents();
        }
    }
    _view->setDesignResolutionSize(w, h, ResolutionPolicy::NO_BORDER);
    director->setAnimationInterval(1.0f / 60.0f);
    director->setContentScaleFactor(1.0f);
    director->getRenderer()->setClearColor(Color4F(0, 0, 0, 1));
    // The lambda holds a bare this, so the clock must not outlive the harness; the destructor
    // takes it back.
    director->setClock([this] { return _time; });
}

TestHarness::~TestHarness() {
    Director* director = Director::getInstance();
    director->reset();
    director->setClock(nullptr);
}

void TestHarness::runScene(Scene* scene) {
    Director::getInstance()->runWithScene(scene);
}

void TestHarness::step(float dt) {
    if (!_view) {
        return;
    }
    // Time moves before the frame is drawn: from 1000.0, a dt of 0.5 makes the Director read
    // 1000.5.
    _time += dt;
    Director::getInstance()->drawScene();
    // Autoreleased objects that nothing retained are gone after this, so a test must retain what
    // it keeps across steps.
    AutoreleasePool::getInstance()->clear();
}

void TestHarness::stepFrames(int frames, float dt) {
    for (int i = 0; i < frames; ++i) {
        step(dt);
    }
}

// Splits the pairs into the parallel arrays the view takes: {0, a} and {1, b} become ids {0, 1} in
// a single call with n = 2.
void TestHarness::touches(int phase, const std::vector<std::pair<int, Vec2>>& list) {
    if (!_view) {
        return;
    }
    std::vector<intptr_t> ids;
    std::vector<float> xs;
    std::vector<float> ys;
    for (const auto& entry : list) {
        Vec2 v = _view->convertToView(entry.second);
        ids.push_back(entry.first);
        xs.push_back(v.x);
        ys.push_back(v.y);
    }
    int n = static_cast<int>(ids.size());
    switch (phase) {
        case 0:
            _view->handleTouchesBegin(n, ids.data(), xs.data(), ys.data());
            break;
        case 1:
            _view->handleTouchesMove(n, ids.data(), xs.data(), ys.data());
            break;
        case 2:
            _view->handleTouchesEnd(n, ids.data(), xs.data(), ys.data());
            break;
        default:
            _view->handleTouchesCancel(n, ids.data(), xs.data(), ys.data());
            break;
    }
}

void TestHarness::touchesBegan(const std::vector<std::pair<int, Vec2>>& list) {
    touches(0, list);
}
void TestHarness::touchesMoved(const std::vector<std::pair<int, Vec2>>& list) {
    touches(1, list);
}
void TestHarness::touchesEnded(const std::vector<std::pair<int, Vec2>>& list) {
    touches(2, list);
}
void TestHarness::touchesCancelled(const std::vector<std::pair<int, Vec2>>& list) {
    touches(3, list);
}

// Both phases arrive with no frame between them; to test a held touch, call touchBegan(), step()
// and touchEnded() instead.
void TestHarness::tap(const Vec2& p, int id) {
    touchBegan(id, p);
    touchEnded(id, p);
}

// The mouse, key and text calls use the view directly, so ok() must hold first.
void TestHarness::mouseDown(const Vec2& p, EventMouse::MouseButton button) {
    Vec2 v = _view->convertToView(p);
    _view->handleMouseButton(button, true, v.x, v.y);
}

void TestHarness::mouseMove(const Vec2& p) {
    Vec2 v = _view->convertToView(p);
    _view->handleMouseMove(v.x, v.y);
}

void TestHarness::mouseUp(const Vec2& p, EventMouse::MouseButton button) {
    Vec2 v = _view->convertToView(p);
    _view->handleMouseButton(button, false, v.x, v.y);
}

void TestHarness::scroll(float dx, float dy) {
    _view->handleMouseScroll(dx, dy);
}

void TestHarness::scrollAt(const Vec2& p, float dx, float dy) {
    mouseMove(p);
    _view->handleMouseScroll(dx, dy);
}

void TestHarness::keyPress(EventKeyboard::KeyCode key) {
    _view->handleKey(key, true);
}

void TestHarness::keyRelease(EventKeyboard::KeyCode key) {
    _view->handleKey(key, false);
}

void TestHarness::typeText(const std::string& utf8) {
    _view->handleText(utf8);
}

int TestHarness::frameWidth() const {
    return _view ? _view->getFramebufferWidth() : 0;
}

int TestHarness::frameHeight() const {
    return _view ? _view->getFramebufferHeight() : 0;
}

Color4B TestHarness::pixelAt(int x, int y) const {
    uint8_t rgba[4] = {0, 0, 0, 0};
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return Color4B(rgba[0], rgba[1], rgba[2], rgba[3]);
}

std::vector<uint8_t> TestHarness::readFrame(int* width, int* height) const {
    int w = frameWidth();
    int h = frameHeight();
    std::vector<uint8_t> bottomUp(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
    glReadBuffer(GL_BACK);
    // Rows must be packed tight, as the copy below assumes. An alignment of 8 would pad a 3-pixel
    // row from 12 bytes to 16.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    std::vector<uint8_t> topDown(bottomUp.size());
    const std::size_t row = static_cast<std::size_t>(w) * 4;
    // GL delivers the bottom row first. With h = 3, row 0 goes to 2, row 1 stays and row 2 goes to
    // 0.
    for (int y = 0; y < h; ++y) {
        std::copy(bottomUp.begin() + static_cast<std::ptrdiff_t>(row * static_cast<std::size_t>(y)),
                  bottomUp.begin() + static_cast<std::ptrdiff_t>(row * static_cast<std::size_t>(y + 1)),
                  topDown.begin() + static_cast<std::ptrdiff_t>(row * static_cast<std::size_t>(h - 1 - y)));
    }
    *width = w;
    *height = h;
    return topDown;
}

}  // namespace cocos2d
