/*
 * Owns a GLFW window with its GL context and turns window-system callbacks into engine events.
 * Callbacks find the view through the window's user pointer and call its handle methods, which
 * convert positions and dispatch through the director; typed text goes to the text delegate, and
 * the left mouse button also acts as touch 0. A resize runs from window size to frame size to
 * design resolution, which yields the scales and the viewport rectangle shared by scissoring and
 * coordinate conversion. Context attributes must be set before the window is created.
 */
#include "platform/GLView.h"

#include <epoxy/gl.h>
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "base/Director.h"
#include "base/EventDispatcher.h"
#include "base/EventTouch.h"
#include "base/RefPtr.h"
#include "base/Touch.h"
#include "base/Utf8.h"
#include "platform/Application.h"
#include "platform/TextInputDelegate.h"

namespace cocos2d {

namespace {

// Shared by the whole process, because the attributes are chosen before a view exists. initWindow
// reads them, so a later change affects only windows made afterwards.
GLContextAttrs g_contextAttrs;

// Null once the destructor has cleared the pointer, which is why the callbacks test the result.
GLView* viewOf(GLFWwindow* window) {
    return static_cast<GLView*>(glfwGetWindowUserPointer(window));
}

void onError(int code, const char* description) {
    std::fprintf(stderr, "engine: window system error %d: %s\n", code, description ? description : "");
}

void onWindowSize(GLFWwindow* window, int width, int height) {
    if (GLView* view = viewOf(window)) {
        view->handleWindowResize(width, height);
    }
}

void onFramebufferSize(GLFWwindow* window, int, int) {
    if (GLView* view = viewOf(window)) {
        // The window size callback applies the new sizes; this one only repeats it for a
        // pixel-ratio change that leaves the window size alone.
        int width = 0, height = 0;
        glfwGetWindowSize(window, &width, &height);
        view->handleWindowResize(width, height);
    }
}

void onMouseButton(GLFWwindow* window, int button, int action, int) {
    GLView* view = viewOf(window);
    if (!view) {
        return;
    }
    // The press belongs where the pointer was when it happened. Asking the server now
    // (glfwGetCursorPos) gives where it is after every motion still queued behind the press,
    // so on a busy frame a quick drag would begin at its end and read as a tap there.
    float x = 0, y = 0;
    // Until a first motion has been seen there is no recorded position, and the window system has
    // to be asked.
    if (!view->lastPointerPosition(&x, &y)) {
        double px = 0, py = 0;
        glfwGetCursorPos(window, &px, &py);
        x = static_cast<float>(px);
        y = static_cast<float>(py);
    }
    EventMouse::MouseButton which = EventMouse::MouseButton::BUTTON_UNSET;
    switch (button) {
        case GLFW_MOUSE_BUTTON_LEFT:
            which = EventMouse::MouseButton::BUTTON_LEFT;
            break;
        case GLFW_MOUSE_BUTTON_RIGHT:
            which = EventMouse::MouseButton::BUTTON_RIGHT;
            break;
        case GLFW_MOUSE_BUTTON_MIDDLE:
            which = EventMouse::MouseButton::BUTTON_MIDDLE;
            break;
        // Any further button is dropped here, before an event is made.
        default:
            return;
    }
    view->handleMouseButton(which, action == GLFW_PRESS, x, y);
}

void onCursorPos(GLFWwindow* window, double x, double y) {
    if (GLView* view = viewOf(window)) {
        view->handleMouseMove(static_cast<float>(x), static_cast<float>(y));
    }
}

void onScroll(GLFWwindow* window, double dx, double dy) {
    if (GLView* view = viewOf(window)) {
        view->handleMouseScroll(static_cast<float>(dx), static_cast<float>(dy));
    }
}

void onKey(GLFWwindow* window, int key, int, int action, int mods) {
    GLView* view = viewOf(window);
    if (!view) {
        return;
    }
    // The window system reports the modifiers held before this key; handleKey then adds or
    // drops the modifier key itself.
    unsigned held = 0;
    if (mods & GLFW_MOD_SHIFT) {
        held |= static_cast<unsigned>(KeyModifier::SHIFT);
    }
    if (mods & GLFW_MOD_CONTROL) {
        held |= static_cast<unsigned>(KeyModifier::CONTROL);
    }
    if (mods & GLFW_MOD_ALT) {
        held |= static_cast<unsigned>(KeyModifier::ALT);
    }
    // The whole mask is replaced at each key, which also corrects a modifier whose press or
    // release this window did not see.
    view->setModifiers(held);
    EventKeyboard::KeyCode code = GLView::keyCodeFromGLFW(key);
    // A key without an engine code still refreshes the modifiers above, but sends no event.
    if (code != EventKeyboard::KeyCode::KEY_NONE) {
        // GLFW_REPEAT counts as pressed, so a held key sends a run of pressed events with no
        // release between them.
        view->handleKey(code, action != GLFW_RELEASE);
    }
}

void onChar(GLFWwindow* window, unsigned int codepoint) {
    GLView* view = viewOf(window);
    // Surrogates and values above 0x10FFFF are not characters and have no valid UTF-8 form.
    if (!view || !utf8::isScalarValue(codepoint)) {
        return;
    }
    view->handleText(utf8::encode(codepoint));
}

void onIconify(GLFWwindow* window, int iconified) {
    if (GLView* view = viewOf(window)) {
        view->handleIconify(iconified == GLFW_TRUE);
    }
}

// The window system lost the window's contents (uncovered, mapped again): the next frame is
// drawn even when nothing changed.
void onRefresh(GLFWwindow*) {
    Director::getInstance()->requestRedraw();
}

void onFocus(GLFWwindow* window, int focused) {
    if (GLView* view = viewOf(window)) {
        view->handleFocus(focused == GLFW_TRUE);
    }
}

}  // namespace

GLView::GLView() = default;

GLView::~GLView() {
    // The map owns one reference to each touch, the one that came with new in dispatchTouches.
    for (auto& entry : _touches) {
        entry.second->release();
    }
    _touches.clear();
    if (_window) {
        // Cleared before the window is destroyed, so that a callback arriving meanwhile finds no
        // view instead of a half-destroyed one.
        glfwSetWindowUserPointer(_window, nullptr);
        glfwDestroyWindow(_window);
    }
}

void GLView::setGLContextAttrs(const GLContextAttrs& attrs) {
    g_contextAttrs = attrs;
}

// Only the rectangle's size is used; its origin does not place the window.
GLView* GLView::createWithRect(const std::string& viewName, const Rect& rect, float frameZoomFactor,
                               bool resizable) {
    return cocos2d::create<GLView>(&GLView::initWindow, viewName, rect.size, frameZoomFactor, resizable,
                                   true);
}

// Uses zoom 1 and a resizable window; being hidden, it also never waits for the display when
// swapping.
GLView* GLView::createHidden(const std::string& viewName, const Size& size) {
    return cocos2d::create<GLView>(&GLView::initWindow, viewName, size, 1.0f, true, false);
}

bool GLView::initWindow(const std::string& viewName, const Size& size, float frameZoomFactor, bool resizable,
                        bool visible) {
    // GLFW allows this before glfwInit, and set this early it also reports why initialising
    // failed.
    glfwSetErrorCallback(onError);
    if (glfwInit() != GLFW_TRUE) {
        return false;
    }
    _viewName = viewName;
    // Zero, negative and NaN zooms become 1, because later code divides by the factor.
    _frameZoomFactor = frameZoomFactor > 0.0f ? frameZoomFactor : 1.0f;
    // GLFW keeps hints from one window to the next; this drops any left over.
    glfwDefaultWindowHints();
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
    glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
    // Core, but not forward-compatible: that would also remove lines wider than a pixel, which
    // Mesa draws far faster than the same lines as triangles.
    glfwWindowHint(GLFW_OPENGL_FORWARD_COMPAT, GLFW_FALSE);
    glfwWindowHint(GLFW_RED_BITS, g_contextAttrs.redBits);
    glfwWindowHint(GLFW_GREEN_BITS, g_contextAttrs.greenBits);
    glfwWindowHint(GLFW_BLUE_BITS, g_contextAttrs.blueBits);
    glfwWindowHint(GLFW_ALPHA_BITS, g_contextAttrs.alphaBits);
    glfwWindowHint(GLFW_DEPTH_BITS, g_contextAttrs.depthBits);
    glfwWindowHint(GLFW_STENCIL_BITS, g_contextAttrs.stencilBits);
    glfwWindowHint(GLFW_SAMPLES, g_contextAttrs.multisamplingCount);
    glfwWindowHint(GLFW_RESIZABLE, resizable ? GLFW_TRUE : GLFW_FALSE);
    glfwWindowHint(GLFW_VISIBLE, visible ? GLFW_TRUE : GLFW_FALSE);
    // The window is the frame size times the zoom: 480 x 320 at 1.5 opens as 720 x 480. GLFW
    // refuses a zero size, hence the lower limit of 1 below.
    int width = static_cast<int>(std::lround(size.width * _frameZoomFactor));
    int height = static_cast<int>(std::lround(size.height * _frameZoomFactor));
    _window = glfwCreateWindow(std::max(1, width), std::max(1, height), viewName.c_str(), nullptr, nullptr);
    if (!_window) {
        return false;
    }
    // The swap interval and the glViewport call in updateDesignResolution both act on the current
    // context, so this comes before them.
    glfwMakeContextCurrent(_window);
    // A hidden window has no display to wait for: tests step frames as fast as they can.
    glfwSwapInterval(visible && g_contextAttrs.vsync ? 1 : 0);
    // Set before the callbacks are installed, so that the first of them already finds its view.
    glfwSetWindowUserPointer(_window, this);
    glfwSetWindowSizeCallback(_window, onWindowSize);
    glfwSetFramebufferSizeCallback(_window, onFramebufferSize);
    glfwSetMouseButtonCallback(_window, onMouseButton);
    glfwSetCursorPosCallback(_window, onCursorPos);
    glfwSetScrollCallback(_window, onScroll);
    glfwSetKeyCallback(_window, onKey);
    glfwSetCharCallback(_window, onChar);
    glfwSetWindowIconifyCallback(_window, onIconify);
    glfwSetWindowFocusCallback(_window, onFocus);
    glfwSetWindowRefreshCallback(_window, onRefresh);

    // The order matters: queryFramebufferSize divides by the frame size, and
    // updateDesignResolution uses the pixel scale it works out. With the design size equal to the
    // frame, both scales start at 1.
    _frameSize = size;
    queryFramebufferSize();
    _designResolutionSize = size;
    _resolutionPolicy = ResolutionPolicy::NO_BORDER;
    updateDesignResolution();
    return true;
}

bool GLView::windowShouldClose() const {
    // Without a window the answer is true, so a loop waiting on it ends.
    return !_window || glfwWindowShouldClose(_window);
}

void GLView::end() {
    if (_window) {
        // Only raises the flag that windowShouldClose reads; the window itself lives until the
        // destructor.
        glfwSetWindowShouldClose(_window, GLFW_TRUE);
    }
}

void GLView::hide() {
    if (_window) {
        glfwHideWindow(_window);
    }
}

void GLView::pollEvents() {
    glfwPollEvents();
}

void GLView::waitEvents(double timeout) {
    // The timeout is in seconds. GLFW accepts no negative wait, so when the time is already up the
    // pending events are handled without sleeping.
    if (timeout > 0.0) {
        glfwWaitEventsTimeout(timeout);
    } else {
        glfwPollEvents();
    }
}

void GLView::swapBuffers() {
    if (_window) {
        glfwSwapBuffers(_window);
    }
}

void GLView::queryFramebufferSize() {
    if (!_window) {
        return;
    }
    glfwGetFramebufferSize(_window, &_framebufferWidth, &_framebufferHeight);
    // Framebuffer pixels for one frame point, with the zoom included: a frame 480 wide at zoom 1.5
    // is a 720 window, and on a display with two pixels to the unit 1440 / 480 gives 3. Without
    // usable widths the zoom alone stands in.
    _pixelScale = _frameSize.width > 0.0f && _framebufferWidth > 0
                      ? static_cast<float>(_framebufferWidth) / _frameSize.width
                      : _frameZoomFactor;
}

void GLView::setMinimumFrameSize(float width, float height) {
    if (_window) {
        // GLFW wants window units, so the zoom is applied; the upper limits stay open.
        glfwSetWindowSizeLimits(_window, static_cast<int>(std::lround(width * _frameZoomFactor)),
                                static_cast<int>(std::lround(height * _frameZoomFactor)), GLFW_DONT_CARE,
                                GLFW_DONT_CARE);
    }
}

void GLView::setFrameSize(float width, float height) {
    if (_window) {
        glfwSetWindowSize(_window, static_cast<int>(std::lround(width * _frameZoomFactor)),
                          static_cast<int>(std::lround(height * _frameZoomFactor)));
    }
    // Applied at once instead of waiting for the size callback. When that arrives with the same
    // size, applyFrameSize finds nothing changed and returns.
    applyFrameSize(width, height);
}

void GLView::handleWindowResize(int width, int height) {
    if (width <= 0 || height <= 0) {
        return;  // minimised
    }
    // Takes the zoom out again: a window 720 wide at 1.5 is a frame of 480.
    applyFrameSize(width / _frameZoomFactor, height / _frameZoomFactor);
}

void GLView::applyFrameSize(float width, float height) {
    Size size(width, height);
    // Remembered because queryFramebufferSize overwrites them. The comparison lets a change of
    // pixel ratio through even when the size in points is the same.
    int fbWidth = _framebufferWidth;
    int fbHeight = _framebufferHeight;
    _frameSize = size;
    queryFramebufferSize();
    // Compares with the design resolution, not the old frame size. A design size set through
    // setDesignResolutionSize that differs from the window is therefore replaced at the next
    // resize, while its policy stays.
    if (size == _designResolutionSize && fbWidth == _framebufferWidth && fbHeight == _framebufferHeight) {
        return;
    }
    // The design resolution follows the window, so that the scene can see that it was resized.
    _designResolutionSize = size;
    updateDesignResolution();
}

void GLView::setDesignResolutionSize(float width, float height, ResolutionPolicy policy) {
    if (width <= 0.0f || height <= 0.0f) {
        return;
    }
    _designResolutionSize = Size(width, height);
    _resolutionPolicy = policy;
    updateDesignResolution();
}

void GLView::updateDesignResolution() {
    // Both are divisors below.
    if (_designResolutionSize.width <= 0.0f || _designResolutionSize.height <= 0.0f) {
        return;
    }
    // The plain ratios, which the policy then adjusts. A frame of 800 x 600 with a design of 400 x
    // 400 gives 2 and 1.5.
    _scaleX = _frameSize.width / _designResolutionSize.width;
    _scaleY = _frameSize.height / _designResolutionSize.height;
    switch (_resolutionPolicy) {
        case ResolutionPolicy::NO_BORDER:
            // The larger scale fills the frame and crops the rest: 2 in the example, for a view of
            // 800 x 800 that hangs 100 over at top and bottom.
            _scaleX = _scaleY = std::max(_scaleX, _scaleY);
            break;
        case ResolutionPolicy::SHOW_ALL:
            // The smaller scale shows the whole design: 1.5 in the example, for a view of 600 x
            // 600 with 100 free on either side.
            _scaleX = _scaleY = std::min(_scaleX, _scaleY);
            break;
        case ResolutionPolicy::FIXED_HEIGHT:
            _scaleX = _scaleY;
            // Keeps the design height and fits the width to the window: 800 / 1.5 is rounded up to
            // 534, so that no strip at the side stays uncovered.
            _designResolutionSize.width = std::ceil(_frameSize.width / _scaleX);
            break;
        case ResolutionPolicy::FIXED_WIDTH:
            _scaleY = _scaleX;
            // The same with the axes exchanged: at scale 2 the design height becomes 300.
            _designResolutionSize.height = std::ceil(_frameSize.height / _scaleY);
            break;
        // Both ratios stay as they are, so the picture stretches when they differ.
        case ResolutionPolicy::EXACT_FIT:
        case ResolutionPolicy::UNKNOWN:
            break;
    }
    float viewWidth = _designResolutionSize.width * _scaleX;
    float viewHeight = _designResolutionSize.height * _scaleY;
    // Centred in the frame; the origin is negative on an axis where NO_BORDER crops.
    _viewPortRect =
        Rect((_frameSize.width - viewWidth) / 2, (_frameSize.height - viewHeight) / 2, viewWidth, viewHeight);
    if (_window) {
        // GL counts in framebuffer pixels while the rectangle is in frame points, hence the pixel
        // scale.
        glViewport(static_cast<GLint>(std::lround(_viewPortRect.origin.x * _pixelScale)),
                   static_cast<GLint>(std::lround(_viewPortRect.origin.y * _pixelScale)),
                   static_cast<GLsizei>(std::lround(viewWidth * _pixelScale)),
                   static_cast<GLsizei>(std::lround(viewHeight * _pixelScale)));
    }
    Director* director = Director::getInstance();
    // A view that the director does not hold must not disturb the projection of the one it does.
    if (director->getOpenGLView() == this) {
        director->updateProjection();
    }
}

Size GLView::getVisibleSize() const {
    // Only NO_BORDER hides part of the design: a frame of 800 x 600 at scale 2 shows 400 x 300 of
    // a 400 x 400 design.
    if (_resolutionPolicy == ResolutionPolicy::NO_BORDER && _scaleX > 0.0f && _scaleY > 0.0f) {
        return Size(_frameSize.width / _scaleX, _frameSize.height / _scaleY);
    }
    return _designResolutionSize;
}

Vec2 GLView::getVisibleOrigin() const {
    if (_resolutionPolicy == ResolutionPolicy::NO_BORDER) {
        // The hidden part is split evenly between both sides; in that example the visible area
        // starts at (0, 50).
        Size visible = getVisibleSize();
        return Vec2((_designResolutionSize.width - visible.width) / 2,
                    (_designResolutionSize.height - visible.height) / 2);
    }
    return Vec2::ZERO;
}

void GLView::scissorBoxInPixels(float x, float y, float width, float height, int box[4]) const {
    const float ps = _pixelScale;
    // The edges are rounded, not the width, so rectangles that touch in points also touch in
    // pixels. At scale 1, x 0.4 with width 1.2 covers pixels 0 to 2, and a neighbour starting at
    // 1.6 begins at 2.
    long left = std::lround((x * _scaleX + _viewPortRect.origin.x) * ps);
    long bottom = std::lround((y * _scaleY + _viewPortRect.origin.y) * ps);
    long right = std::lround(((x + width) * _scaleX + _viewPortRect.origin.x) * ps);
    long top = std::lround(((y + height) * _scaleY + _viewPortRect.origin.y) * ps);
    box[0] = static_cast<int>(left);
    box[1] = static_cast<int>(bottom);
    // A rectangle turned inside out becomes empty, since glScissor rejects negative sizes.
    box[2] = static_cast<int>(std::max(0L, right - left));
    box[3] = static_cast<int>(std::max(0L, top - bottom));
}

void GLView::setScissorInPoints(float x, float y, float width, float height) {
    int box[4];
    scissorBoxInPixels(x, y, width, height, box);
    glScissor(box[0], box[1], box[2], box[3]);
}

Vec2 GLView::convertToWorld(const Vec2& viewPoint) const {
    // View points are window units with y down from the top; world points are design units with y
    // up. The zoom comes out first, then y is flipped, then the viewport's origin and scale are
    // undone. With the 800 x 600 frame, NO_BORDER and zoom 1, (400, 300) becomes (200, 200), the
    // middle of the design.
    float fx = viewPoint.x / _frameZoomFactor;
    float fy = viewPoint.y / _frameZoomFactor;
    return Vec2((fx - _viewPortRect.origin.x) / _scaleX,
                (_frameSize.height - fy - _viewPortRect.origin.y) / _scaleY);
}

Vec2 GLView::convertToView(const Vec2& worldPoint) const {
    // The steps of convertToWorld in reverse order: (200, 200) in the same example goes back to
    // (400, 300). Change the two together.
    float fx = worldPoint.x * _scaleX + _viewPortRect.origin.x;
    float fy = _frameSize.height - (worldPoint.y * _scaleY + _viewPortRect.origin.y);
    return Vec2(fx * _frameZoomFactor, fy * _frameZoomFactor);
}

// ---- input

void GLView::dispatchTouches(int phase, int num, const intptr_t ids[], const float xs[], const float ys[]) {
    // The phase is 0 for began, 1 moved, 2 ended and 3 cancelled; it also indexes codes below, so
    // no other value may be passed.
    std::vector<Touch*> touches;
    touches.reserve(static_cast<std::size_t>(std::max(0, num)));
    for (int i = 0; i < num; ++i) {
        Vec2 view(xs[i], ys[i]);
        Vec2 world = convertToWorld(view);
        auto it = _touches.find(ids[i]);
        if (phase == 0) {
            // A second begin for an id still held is ignored, which keeps one touch object for
            // each id from begin to end.
            if (it != _touches.end()) {
                continue;
            }
            Touch* touch = new Touch();
            touch->setTouchInfo(static_cast<int>(ids[i]), world, view);
            // The map takes over the reference that new created.
            _touches.emplace(ids[i], touch);
            touches.push_back(touch);
        } else {
            // A move or an end without a begin is skipped, as happens for a touch already
            // cancelled.
            if (it == _touches.end()) {
                continue;
            }
            it->second->setTouchInfo(static_cast<int>(ids[i]), world, view);
            touches.push_back(it->second);
        }
    }
    if (touches.empty()) {
        return;
    }
    for (Touch* touch : touches) {
        touch->retain();  // a listener's reaction (a window resize, say) must not drop them
    }
    static const EventTouch::EventCode codes[4] = {EventTouch::EventCode::BEGAN, EventTouch::EventCode::MOVED,
                                                   EventTouch::EventCode::ENDED,
                                                   EventTouch::EventCode::CANCELLED};
    // Lives on the stack, so a listener must not keep a pointer to it after the dispatch.
    EventTouch event;
    event.setEventCode(codes[phase]);
    event.setTouches(touches);
    Director::getInstance()->getEventDispatcher()->dispatchEvent(&event);
    if (phase >= 2) {
        for (Touch* touch : touches) {
            // Looked up afresh because listeners may have changed the map during the dispatch. The
            // map's reference is given up only if the entry still holds this very object; the
            // reference taken before the dispatch goes in the last loop.
            auto it = _touches.find(touch->getID());
            if (it != _touches.end() && it->second == touch) {
                _touches.erase(it);
                touch->release();
            }
        }
    }
    for (Touch* touch : touches) {
        touch->release();
    }
}

void GLView::handleTouchesBegin(int num, const intptr_t ids[], const float xs[], const float ys[]) {
    dispatchTouches(0, num, ids, xs, ys);
}

void GLView::handleTouchesMove(int num, const intptr_t ids[], const float xs[], const float ys[]) {
    dispatchTouches(1, num, ids, xs, ys);
}

void GLView::handleTouchesEnd(int num, const intptr_t ids[], const float xs[], const float ys[]) {
    dispatchTouches(2, num, ids, xs, ys);
}

void GLView::handleTouchesCancel(int num, const intptr_t ids[], const float xs[], const float ys[]) {
    dispatchTouches(3, num, ids, xs, ys);
}

void GLView::handleMouseButton(EventMouse::MouseButton button, bool pressed, float x, float y) {
    _cursor = Vec2(x, y);
    if (button == EventMouse::MouseButton::BUTTON_LEFT) {
        const intptr_t id = 0;
        // The flag pairs each begin with one end: a release that follows cancelMouseTouch sends no
        // touch event. When there is a touch event, it goes out before the mouse event.
        if (pressed && !_mouseLeftDown) {
            _mouseLeftDown = true;
            handleTouchesBegin(1, &id, &x, &y);
        } else if (!pressed && _mouseLeftDown) {
            _mouseLeftDown = false;
            handleTouchesEnd(1, &id, &x, &y);
        }
    }
    EventMouse event(pressed ? EventMouse::MouseEventType::MOUSE_DOWN : EventMouse::MouseEventType::MOUSE_UP);
    event.setModifiers(_modifiers);
    event.setMouseButton(button);
    event.setLocation(convertToWorld(_cursor), _cursor);
    Director::getInstance()->getEventDispatcher()->dispatchEvent(&event);
}

bool GLView::lastPointerPosition(float* x, float* y) const {
    // On false the outputs are left untouched; onMouseButton then asks GLFW.
    if (!_cursorKnown) {
        return false;
    }
    *x = _cursor.x;
    *y = _cursor.y;
    return true;
}

void GLView::handleMouseMove(float x, float y) {
    _cursor = Vec2(x, y);
    _cursorKnown = true;
    // A drag is a touch move, but plain hovering reaches listeners only as a mouse event.
    if (_mouseLeftDown) {
        const intptr_t id = 0;
        handleTouchesMove(1, &id, &x, &y);
    }
    EventMouse event(EventMouse::MouseEventType::MOUSE_MOVE);
    event.setModifiers(_modifiers);
    event.setMouseButton(_mouseLeftDown ? EventMouse::MouseButton::BUTTON_LEFT
                                        : EventMouse::MouseButton::BUTTON_UNSET);
    event.setLocation(convertToWorld(_cursor), _cursor);
    Director::getInstance()->getEventDispatcher()->dispatchEvent(&event);
}

void GLView::handleMouseScroll(float dx, float dy) {
    // Infinite or NaN amounts would spoil any position a listener adds them to, and a zero scroll
    // has nothing to tell.
    if (!std::isfinite(dx) || !std::isfinite(dy) || (dx == 0.0f && dy == 0.0f)) {
        return;
    }
    EventMouse event(EventMouse::MouseEventType::MOUSE_SCROLL);
    event.setModifiers(_modifiers);
    event.setLocation(convertToWorld(_cursor), _cursor);
    event.setScrollData(dx, dy);
    Director::getInstance()->getEventDispatcher()->dispatchEvent(&event);
}

void GLView::handleKey(EventKeyboard::KeyCode key, bool pressed) {
    using K = EventKeyboard::KeyCode;
    // Stays 0 for an ordinary key, so the mask below is left as it is. The left and right keys of
    // a kind share one bit.
    unsigned bit = 0;
    switch (key) {
        case K::KEY_LEFT_SHIFT:
        case K::KEY_RIGHT_SHIFT:
            bit = static_cast<unsigned>(KeyModifier::SHIFT);
            break;
        case K::KEY_LEFT_CTRL:
        case K::KEY_RIGHT_CTRL:
            bit = static_cast<unsigned>(KeyModifier::CONTROL);
            break;
        case K::KEY_LEFT_ALT:
        case K::KEY_RIGHT_ALT:
            bit = static_cast<unsigned>(KeyModifier::ALT);
            break;
        default:
            break;
    }
    // Done before the dispatch: the event for pressing Shift already carries SHIFT, and the one
    // for its release no longer does.
    if (pressed) {
        _modifiers |= bit;
    } else {
        _modifiers &= ~bit;
    }
    EventKeyboard event(key, pressed);
    event.setModifiers(_modifiers);
    Director::getInstance()->getEventDispatcher()->dispatchEvent(&event);
}

void GLView::handleText(const std::string& utf8) {
    // Text typed while no delegate is set is dropped, not kept for a later one.
    if (_textInputDelegate && !utf8.empty()) {
        _textInputDelegate->insertText(utf8);
    }
}

void GLView::cancelMouseTouch() {
    if (!_mouseLeftDown) {
        return;
    }
    // Cleared before the dispatch, so a listener that leads back here finds no touch to cancel
    // twice.
    _mouseLeftDown = false;
    const intptr_t id = 0;
    // No new position comes with a cancel, so the last recorded one is used.
    float x = _cursor.x;
    float y = _cursor.y;
    handleTouchesCancel(1, &id, &x, &y);
}

void GLView::handleIconify(bool iconified) {
    // Repeated notices are ignored, so the program's background and foreground calls strictly
    // alternate.
    if (iconified == _iconified) {
        return;
    }
    _iconified = iconified;
    if (iconified) {
        // The button may be let go while the window is away, so the touch ends now, before the
        // program hears that it is in the background.
        cancelMouseTouch();
    }
    if (Application* application = Application::getInstance()) {
        if (iconified) {
            application->applicationDidEnterBackground();
        } else {
            application->applicationWillEnterForeground();
        }
    }
}

void GLView::handleFocus(bool focused) {
    if (!focused) {
        _modifiers = 0;  // their releases go to the window that has the focus now
        // The release of the button may likewise go elsewhere; without this the touch could stay
        // held.
        cancelMouseTouch();
    }
}

EventKeyboard::KeyCode GLView::keyCodeFromGLFW(int key) {
    using K = EventKeyboard::KeyCode;
    if (key >= GLFW_KEY_A && key <= GLFW_KEY_Z) {
        // Relies on both key lists running through the alphabet without gaps: GLFW_KEY_C lies 2
        // after A, so the result is KEY_A + 2. The digits and F1 to F12 work the same way.
        return static_cast<K>(static_cast<int>(K::KEY_A) + (key - GLFW_KEY_A));
    }
    if (key >= GLFW_KEY_0 && key <= GLFW_KEY_9) {
        return static_cast<K>(static_cast<int>(K::KEY_0) + (key - GLFW_KEY_0));
    }
    if (key >= GLFW_KEY_F1 && key <= GLFW_KEY_F12) {
        return static_cast<K>(static_cast<int>(K::KEY_F1) + (key - GLFW_KEY_F1));
    }
    // The remaining keys share no common order with the engine's codes and are matched one by one.
    switch (key) {
        case GLFW_KEY_SPACE:
            return K::KEY_SPACE;
        case GLFW_KEY_APOSTROPHE:
            return K::KEY_APOSTROPHE;
        case GLFW_KEY_COMMA:
            return K::KEY_COMMA;
        case GLFW_KEY_MINUS:
            return K::KEY_MINUS;
        case GLFW_KEY_PERIOD:
            return K::KEY_PERIOD;
        case GLFW_KEY_SLASH:
            return K::KEY_SLASH;
        case GLFW_KEY_SEMICOLON:
            return K::KEY_SEMICOLON;
        case GLFW_KEY_EQUAL:
            return K::KEY_EQUAL;
        case GLFW_KEY_LEFT_BRACKET:
            return K::KEY_LEFT_BRACKET;
        case GLFW_KEY_BACKSLASH:
            return K::KEY_BACK_SLASH;
        case GLFW_KEY_RIGHT_BRACKET:
            return K::KEY_RIGHT_BRACKET;
        case GLFW_KEY_GRAVE_ACCENT:
            return K::KEY_GRAVE;
        case GLFW_KEY_ESCAPE:
            return K::KEY_ESCAPE;
        case GLFW_KEY_ENTER:
            return K::KEY_ENTER;
        case GLFW_KEY_TAB:
            return K::KEY_TAB;
        case GLFW_KEY_BACKSPACE:
            return K::KEY_BACKSPACE;
        case GLFW_KEY_INSERT:
            return K::KEY_INSERT;
        case GLFW_KEY_DELETE:
            return K::KEY_DELETE;
        case GLFW_KEY_RIGHT:
            return K::KEY_RIGHT_ARROW;
        case GLFW_KEY_LEFT:
            return K::KEY_LEFT_ARROW;
        case GLFW_KEY_DOWN:
            return K::KEY_DOWN_ARROW;
        case GLFW_KEY_UP:
            return K::KEY_UP_ARROW;
        case GLFW_KEY_PAGE_UP:
            return K::KEY_PG_UP;
        case GLFW_KEY_PAGE_DOWN:
            return K::KEY_PG_DOWN;
        case GLFW_KEY_HOME:
            return K::KEY_HOME;
        case GLFW_KEY_END:
            return K::KEY_END;
        case GLFW_KEY_CAPS_LOCK:
            return K::KEY_CAPS_LOCK;
        case GLFW_KEY_SCROLL_LOCK:
            return K::KEY_SCROLL_LOCK;
        case GLFW_KEY_NUM_LOCK:
            return K::KEY_NUM_LOCK;
        case GLFW_KEY_PRINT_SCREEN:
            return K::KEY_PRINT;
        case GLFW_KEY_PAUSE:
            return K::KEY_PAUSE;
        case GLFW_KEY_KP_ADD:
            return K::KEY_KP_PLUS;
        case GLFW_KEY_KP_SUBTRACT:
            return K::KEY_KP_MINUS;
        case GLFW_KEY_KP_MULTIPLY:
            return K::KEY_KP_MULTIPLY;
        case GLFW_KEY_KP_DIVIDE:
            return K::KEY_KP_DIVIDE;
        case GLFW_KEY_KP_ENTER:
            return K::KEY_KP_ENTER;
        case GLFW_KEY_LEFT_SHIFT:
            return K::KEY_LEFT_SHIFT;
        case GLFW_KEY_RIGHT_SHIFT:
            return K::KEY_RIGHT_SHIFT;
        case GLFW_KEY_LEFT_CONTROL:
            return K::KEY_LEFT_CTRL;
        case GLFW_KEY_RIGHT_CONTROL:
            return K::KEY_RIGHT_CTRL;
        case GLFW_KEY_LEFT_ALT:
            return K::KEY_LEFT_ALT;
        case GLFW_KEY_RIGHT_ALT:
            return K::KEY_RIGHT_ALT;
        case GLFW_KEY_MENU:
            return K::KEY_MENU;
        default:
            // onKey takes this value as a sign to send no event, so a new key needs a case above
            // before listeners can see it.
            return K::KEY_NONE;
    }
}

}  // namespace cocos2d
