// The frame loop's conductor: owns the scheduler, the action manager, the event dispatcher,
// the renderer and the texture cache, holds the running scene and the GL view, and draws a
// frame on request. A frame: the scheduler's update (actions first), the switch to a new
// scene if one was asked for, the visit of the running scene into the render queue, the
// queue's rendering, the callbacks waiting for the frame (screen capture), then (in mainLoop)
// the buffer swap and the autorelease pool's drain.
//
// Main thread only, except getRunningScene, which other threads may read at any time.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

#include "math/Mat4.h"
#include "math/Rect.h"
#include "math/Size.h"
#include "math/Vec2.h"

namespace cocos2d {

class ActionManager;
class EventDispatcher;
class GLView;
class Renderer;
class Scene;
class Scheduler;
class TextureCache;

enum class MATRIX_STACK_TYPE { MATRIX_STACK_MODELVIEW, MATRIX_STACK_PROJECTION, MATRIX_STACK_TEXTURE };

class Director {
  public:
    static Director* getInstance();

    GLView* getOpenGLView() const { return _openGLView; }
    // Retains the view and readies the GL side (renderer, driver facts, projection).
    void setOpenGLView(GLView* view);

    Scene* getRunningScene() const { return _runningScene.load(std::memory_order_acquire); }
    // The scene becomes the running one (and enters the stage) in the next frame.
    void runWithScene(Scene* scene);
    void replaceScene(Scene* scene);

    // Seconds between frames the application loop aims for.
    void setAnimationInterval(float interval) { _animationInterval = interval; }
    float getAnimationInterval() const { return _animationInterval; }
    // While stopped the loop draws nothing; the first frame after a restart has dt 0.
    void stopAnimation() { _animationStopped = true; }
    void startAnimation();
    bool isAnimationStopped() const { return _animationStopped; }
    // Seconds of the frame being drawn.
    float getDeltaTime() const { return _deltaTime; }
    unsigned int getTotalFrames() const { return _totalFrames; }
    // The time source, in seconds (steady by default); the test harness drives its own.
    void setClock(std::function<double()> clock);

    // One frame and what follows it: swap, autorelease drain.
    void mainLoop();
    // One frame, into the back buffer (without a view: the schedule and scene switch only). The
    // per-frame updates and the visit always run; a frame that would draw exactly what the last
    // one drew is not drawn (the back buffer keeps the last frame), unless a redraw was asked for
    // or a callback waits for it (a screen capture reads the back buffer).
    void drawScene();
    // Whether the last drawScene drew; mainLoop swaps only then, so the window keeps showing the
    // last frame drawn.
    bool lastFrameDrawn() const { return _frameDrawn; }
    // The next frame is drawn even if it repeats the last (the window's contents were lost).
    void requestRedraw() { _redrawRequested = true; }
    // Runs after the next frame has been rendered, before the swap (once).
    void runAfterNextFrame(std::function<void()> callback);

    // The design resolution (points the scene is laid out in).
    Size getWinSize() const;
    Size getVisibleSize() const;
    Vec2 getVisibleOrigin() const;
    Rect getSafeAreaRect() const { return Rect(getVisibleOrigin(), getVisibleSize()); }
    void setContentScaleFactor(float scale) { _contentScaleFactor = scale; }
    float getContentScaleFactor() const { return _contentScaleFactor; }
    // Orthographic in design points, origin at the bottom left.
    const Mat4& getMatrix(MATRIX_STACK_TYPE type) const;
    // Follows the view's design resolution; the view calls it when that changes.
    void updateProjection();

    Scheduler* getScheduler() const { return _scheduler; }
    ActionManager* getActionManager() const { return _actionManager; }
    EventDispatcher* getEventDispatcher() const { return _eventDispatcher; }
    Renderer* getRenderer() const { return _renderer.get(); }
    TextureCache* getTextureCache() const { return _textureCache; }

    // Drops the running scene (it leaves the stage and is cleaned up), every schedule, action
    // and listener and the cached textures; the view stays. For the end of the loop and tests.
    void reset();
    // reset, then the GL objects and the view. The loop's last step.
    void shutdown();

  private:
    Director();
    void setNextScene();
    double now() const;

    Scheduler* _scheduler;
    ActionManager* _actionManager;
    EventDispatcher* _eventDispatcher;
    std::unique_ptr<Renderer> _renderer;
    TextureCache* _textureCache;
    GLView* _openGLView = nullptr;

    std::atomic<Scene*> _runningScene{nullptr};  // retained
    Scene* _nextScene = nullptr;                 // retained

    Mat4 _projection;
    Mat4 _identity;
    float _animationInterval = 1.0f / 60.0f;
    bool _animationStopped = false;
    float _deltaTime = 0.0f;
    unsigned int _totalFrames = 0;
    float _contentScaleFactor = 1.0f;
    std::function<double()> _clock;
    double _lastTime = -1.0;
    bool _nextDeltaTimeZero = true;
    bool _frameDrawn = false;
    bool _redrawRequested = true;
    std::vector<std::function<void()>> _afterFrame;
    std::vector<std::function<void()>> _afterFrameRunning;
};

}  // namespace cocos2d
