// Drives the engine by hand for tests and benchmarks: a hidden window under the X display
// (Xvfb in the test run), frames stepped with a clock the test controls, input injected
// through the same paths the window system's events take, and pixels of the last frame read
// back. Locations are world points (y up), which with the default setup (design resolution =
// window size) are also framebuffer pixels.
//
// The window and its context live for the whole process; each harness starts from a clean
// director (no scene, no schedules, no listeners, no cached textures) and leaves one behind.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "base/Color.h"
#include "base/EventKeyboard.h"
#include "base/EventMouse.h"
#include "math/Vec2.h"

namespace cocos2d {

class GLView;
class Scene;

class TestHarness {
  public:
    explicit TestHarness(int width = 960, int height = 640);
    ~TestHarness();
    TestHarness(const TestHarness&) = delete;
    TestHarness& operator=(const TestHarness&) = delete;

    // False when no window could be made (no display): tests should stop.
    bool ok() const { return _view != nullptr; }
    GLView* view() const { return _view; }

    // Runs the scene from the next frame on.
    void runScene(Scene* scene);
    // One frame dt seconds after the previous one, then the autorelease drain. The back buffer
    // keeps the frame until the next step.
    void step(float dt = 1.0f / 60.0f);
    void stepFrames(int frames, float dt = 1.0f / 60.0f);
    // Seconds on the harness clock.
    double now() const { return _time; }

    // Touches; several in one call arrive as one event, as two fingers would.
    void touchesBegan(const std::vector<std::pair<int, Vec2>>& touches);
    void touchesMoved(const std::vector<std::pair<int, Vec2>>& touches);
    void touchesEnded(const std::vector<std::pair<int, Vec2>>& touches);
    void touchesCancelled(const std::vector<std::pair<int, Vec2>>& touches);
    void touchBegan(int id, const Vec2& p) { touchesBegan({{id, p}}); }
    void touchMoved(int id, const Vec2& p) { touchesMoved({{id, p}}); }
    void touchEnded(int id, const Vec2& p) { touchesEnded({{id, p}}); }
    void touchCancelled(int id, const Vec2& p) { touchesCancelled({{id, p}}); }
    // A tap: began and ended at the same place.
    void tap(const Vec2& p, int id = 0);

    // The mouse, as the window system reports it (the left button also drives touch 0).
    void mouseDown(const Vec2& p, EventMouse::MouseButton button = EventMouse::MouseButton::BUTTON_LEFT);
    void mouseMove(const Vec2& p);
    void mouseUp(const Vec2& p, EventMouse::MouseButton button = EventMouse::MouseButton::BUTTON_LEFT);
    void scroll(float dx, float dy);
    // The pointer moves to p, then the wheel turns (dy > 0 away from the user, dx > 0 right).
    // Modifiers come from keyPress/keyRelease of the shift, control and alt keys.
    void scrollAt(const Vec2& p, float dx, float dy);
    void keyPress(EventKeyboard::KeyCode key);
    void keyRelease(EventKeyboard::KeyCode key);
    void typeText(const std::string& utf8);

    // The pixel of the last frame at (x, y) from the bottom-left corner.
    Color4B pixelAt(int x, int y) const;
    // The whole last frame as RGBA rows, top row first.
    std::vector<uint8_t> readFrame(int* width, int* height) const;
    int frameWidth() const;
    int frameHeight() const;

  private:
    void touches(int phase, const std::vector<std::pair<int, Vec2>>& touches);
    GLView* _view = nullptr;
    double _time = 1000.0;
};

}  // namespace cocos2d
