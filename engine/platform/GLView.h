// The window and its GL context (GLFW, OpenGL 3.3 core), the mapping between the window and
// the design resolution, and the window system's input turned into engine events.
//
// Coordinates: the window's own are points from its top-left corner, y down ("view"
// coordinates, what the window system reports). The frame size is the window's size in points
// (its pixel size divided by the frame zoom). World points are design-resolution points, y up.
// On every resize the design resolution becomes the new frame size, with the policy kept.
//
// Desktop input: the left mouse button is touch 0 (began, moved while held, ended; cancelled
// when the window is minimised or loses the focus while it is held); every button, movement
// and wheel turn is also a mouse event; keys are keyboard events; typed text goes to the text
// input delegate. Minimising and restoring tell the application it enters the background or
// the foreground. The handle* operations are what the window system's callbacks call; tests
// call them directly.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "base/EventKeyboard.h"
#include "base/EventMouse.h"
#include "base/Ref.h"
#include "base/RefPtr.h"
#include "math/Rect.h"
#include "math/Size.h"
#include "math/Vec2.h"
#include "platform/GLContextAttrs.h"
#include "platform/ResolutionPolicy.h"

struct GLFWwindow;

namespace cocos2d {

class TextInputDelegate;
class Touch;

class GLView : public Ref {
  public:
    // rect: the window's size in points (its origin is ignored: the window system places it).
    // Null when no window or context can be made. Makes the context current.
    static GLView* createWithRect(const std::string& viewName, const Rect& rect, float frameZoomFactor = 1.0f,
                                  bool resizable = false);
    // A window that is never shown, for tests; it renders and reads back like a visible one.
    static GLView* createHidden(const std::string& viewName, const Size& size);

    static void setGLContextAttrs(const GLContextAttrs& attrs);

    bool isOpenGLReady() const { return _window != nullptr; }
    bool windowShouldClose() const;
    // Asks the window to close: the application loop ends.
    void end();
    // Takes the window off the screen; it and its context stay until the view goes.
    void hide();
    void pollEvents();
    // Handles events as they arrive until one has, or until the timeout (seconds) is up.
    void waitEvents(double timeout);
    void swapBuffers();
    GLFWwindow* getWindow() const { return _window; }
    const std::string& getViewName() const { return _viewName; }

    const Size& getFrameSize() const { return _frameSize; }
    // Resizes the window; takes effect at once (and as a resize: the design resolution follows).
    void setFrameSize(float width, float height);
    // The smallest size the window manager lets the user drag the window to (in points; the
    // window system keeps it). No effect on a hidden window's tests, which set sizes themselves.
    void setMinimumFrameSize(float width, float height);
    float getFrameZoomFactor() const { return _frameZoomFactor; }

    void setDesignResolutionSize(float width, float height, ResolutionPolicy policy);
    const Size& getDesignResolutionSize() const { return _designResolutionSize; }
    ResolutionPolicy getResolutionPolicy() const { return _resolutionPolicy; }
    // The part of the design area the window shows (all of it but for NO_BORDER's overflow).
    Size getVisibleSize() const;
    Vec2 getVisibleOrigin() const;
    Rect getVisibleRect() const { return Rect(getVisibleOrigin(), getVisibleSize()); }
    float getScaleX() const { return _scaleX; }
    float getScaleY() const { return _scaleY; }
    // The design area in frame points, from the frame's lower-left corner.
    const Rect& getViewPortRect() const { return _viewPortRect; }
    // Framebuffer pixels per frame point (the frame zoom times the window system's pixel ratio).
    float getPixelScale() const { return _pixelScale; }

    // In world points; converted with the scale and the viewport offset.
    void setScissorInPoints(float x, float y, float width, float height);
    // The scissor box (x, y, width, height in framebuffer pixels) for a rectangle in world points.
    void scissorBoxInPixels(float x, float y, float width, float height, int box[4]) const;

    Vec2 convertToWorld(const Vec2& viewPoint) const;
    Vec2 convertToView(const Vec2& worldPoint) const;
    int getFramebufferWidth() const { return _framebufferWidth; }
    int getFramebufferHeight() const { return _framebufferHeight; }

    void setTextInputDelegate(TextInputDelegate* delegate) { _textInputDelegate = delegate; }
    TextInputDelegate* getTextInputDelegate() const { return _textInputDelegate; }

    // ---- input, in view coordinates. A touch id already down is ignored by Begin; unknown
    // ids are ignored by the others.
    void handleTouchesBegin(int num, const intptr_t ids[], const float xs[], const float ys[]);
    void handleTouchesMove(int num, const intptr_t ids[], const float xs[], const float ys[]);
    void handleTouchesEnd(int num, const intptr_t ids[], const float xs[], const float ys[]);
    void handleTouchesCancel(int num, const intptr_t ids[], const float xs[], const float ys[]);
    void handleMouseButton(EventMouse::MouseButton button, bool pressed, float x, float y);
    void handleMouseMove(float x, float y);
    // Where the last motion event put the pointer; false before the first one.
    bool lastPointerPosition(float* x, float* y) const;
    // Wheel steps: y > 0 when turned away from the user, x > 0 to the right. A trackpad's
    // two-finger scroll comes as fractions of a step. Carries the modifiers held now.
    void handleMouseScroll(float dx, float dy);
    // A modifier key (shift, control, alt) also sets or clears its bit of the modifiers
    // that later key and mouse events carry.
    void handleKey(EventKeyboard::KeyCode key, bool pressed);
    // KeyModifier bits as the window system reports them before a key event.
    void setModifiers(unsigned modifiers) { _modifiers = modifiers; }
    unsigned getModifiers() const { return _modifiers; }
    void handleText(const std::string& utf8);
    // The window's new size in window-system units.
    void handleWindowResize(int width, int height);
    void handleIconify(bool iconified);
    void handleFocus(bool focused);
    bool isIconified() const { return _iconified; }
    // Touches that have begun and not ended.
    std::size_t getActiveTouchCount() const { return _touches.size(); }

    static EventKeyboard::KeyCode keyCodeFromGLFW(int glfwKey);

  protected:
    friend class cocos2d::CreateAccess;
    GLView();
    ~GLView() override;

  private:
    bool initWindow(const std::string& viewName, const Size& size, float frameZoomFactor, bool resizable,
                    bool visible);
    void updateDesignResolution();
    void applyFrameSize(float width, float height);
    void queryFramebufferSize();
    void dispatchTouches(int phase, int num, const intptr_t ids[], const float xs[], const float ys[]);
    void cancelMouseTouch();

    GLFWwindow* _window = nullptr;
    std::string _viewName;
    Size _frameSize;
    float _frameZoomFactor = 1.0f;
    float _pixelScale = 1.0f;
    int _framebufferWidth = 0;
    int _framebufferHeight = 0;
    Size _designResolutionSize;
    ResolutionPolicy _resolutionPolicy = ResolutionPolicy::UNKNOWN;
    float _scaleX = 1.0f;
    float _scaleY = 1.0f;
    Rect _viewPortRect;
    bool _iconified = false;

    std::map<intptr_t, Touch*> _touches;  // retained while down
    bool _mouseLeftDown = false;
    Vec2 _cursor;  // view coordinates
    bool _cursorKnown = false;
    unsigned _modifiers = 0;  // KeyModifier bits
    TextInputDelegate* _textInputDelegate = nullptr;
};

}  // namespace cocos2d
