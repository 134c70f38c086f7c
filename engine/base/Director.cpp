/*
 * Turns clock readings into frames and manages the lifetimes of the view and the scenes. A
 * requested scene waits in _nextScene with a reference of its own, which passes to _runningScene
 * when drawScene makes the switch. _redrawRequested, the waiting callbacks and the renderer's
 * comparison decide whether the visited scene is rendered, and _frameDrawn carries the outcome to
 * mainLoop.
 */
#include "base/Director.h"

#include <chrono>

#include "2d/ActionManager.h"
#include "2d/Scene.h"
#include "base/AutoreleasePool.h"
#include "base/Configuration.h"
#include "base/EventDispatcher.h"
#include "base/Scheduler.h"
#include "platform/GLView.h"
#include "renderer/Renderer.h"
#include "renderer/TextureCache.h"
#include "renderer/backend/ProgramCache.h"

namespace cocos2d {

Director* Director::getInstance() {
    // Never destroyed: engine objects may be released during static destruction.
    static Director* director = new Director();
    return director;
}

Director::Director()
    : _scheduler(new Scheduler()),
      _actionManager(new ActionManager()),
      _eventDispatcher(new EventDispatcher()),
      _renderer(new Renderer()),
      _textureCache(new TextureCache()) {
    _scheduler->scheduleUpdate(_actionManager, Scheduler::PRIORITY_SYSTEM, false);
    _afterFrame.reserve(4);
    _afterFrameRunning.reserve(4);
    // The same 960 by 640 that getWinSize reports while there is no view.
    Mat4::createOrthographicOffCenter(0, 960, 0, 640, -1024, 1024, &_projection);
}

void Director::setOpenGLView(GLView* view) {
    if (view == _openGLView) {
        return;
    }
    if (view) {
        view->retain();
    }
    if (_openGLView) {
        _openGLView->release();
    }
    _openGLView = view;
    _redrawRequested = true;
    if (view) {
        // Queries GL at once, so the view's context must already be current.
        Configuration::getInstance()->gatherGPUInfo();
        _renderer->init();
        updateProjection();
    }
}

void Director::runWithScene(Scene* scene) {
    replaceScene(scene);
}

void Director::replaceScene(Scene* scene) {
    // Asking for A and then B before the switch releases A without it ever entering. Asking for
    // the running scene makes it exit, be cleaned up and enter again.
    if (!scene || scene == _nextScene) {
        return;
    }
    scene->retain();
    if (_nextScene) {
        _nextScene->release();
    }
    _nextScene = scene;
}

void Director::startAnimation() {
    _animationStopped = false;
    // Otherwise the whole pause would count as one long step.
    _nextDeltaTimeZero = true;
    _redrawRequested = true;
}

void Director::setClock(std::function<double()> clock) {
    _clock = std::move(clock);
    // Measures from the new clock, so the next delta never mixes two time sources: set at 10, a
    // frame at 10.5 gets 0.5.
    _lastTime = now();
    _nextDeltaTimeZero = false;
}

double Director::now() const {
    if (_clock) {
        return _clock();
    }
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

void Director::setNextScene() {
    Scene* previous = _runningScene.load(std::memory_order_acquire);
    if (previous) {
        previous->onExit();
        previous->cleanup();
    }
    Scene* next = _nextScene;
    // Cleared before onEnter, so a replaceScene called there stays pending for the next frame.
    _nextScene = nullptr;
    _runningScene.store(next, std::memory_order_release);  // keeps the reference runWithScene took
    if (previous) {
        // By now _runningScene no longer points at the old scene, which this release may destroy.
        previous->release();
    }
    if (next) {
        next->onEnter();
    }
}

void Director::drawScene() {
    double time = now();
    if (_nextDeltaTimeZero || _lastTime < 0.0) {
        _deltaTime = 0.0f;
        _nextDeltaTimeZero = false;
    } else {
        _deltaTime = static_cast<float>(time - _lastTime);
        // A clock that steps back counts as no time passed.
        if (_deltaTime < 0.0f) {
            _deltaTime = 0.0f;
        }
    }
    _lastTime = time;

    // Without a view there is no GL context: the frame runs its schedule and scene switch only.
    const bool drawing = _openGLView != nullptr;
    _scheduler->update(_deltaTime);
    // Comes after the scheduler, so a scene requested by an update is switched to within the same
    // frame.
    if (_nextScene) {
        setNextScene();
    }
    _frameDrawn = false;
    if (drawing) {
        if (Scene* scene = getRunningScene()) {
            scene->visit(_renderer.get(), _identity, 0);
        }
        // Most frames of a steady screen repeat the last one; on a software rasterizer not
        // drawing them is most of the program's processor time.
        if (!_redrawRequested && _afterFrame.empty() && _renderer->repeatsLastFrame()) {
            _renderer->discard();
        } else {
            _renderer->clear();
            _renderer->render();
            _frameDrawn = true;
            _redrawRequested = false;
        }
    }
    ++_totalFrames;

    if (!_afterFrame.empty()) {
        // The swap lets a callback call runAfterNextFrame: the new entry waits for the next frame
        // and does not disturb this loop.
        _afterFrameRunning.swap(_afterFrame);
        for (auto& callback : _afterFrameRunning) {
            callback();
        }
        _afterFrameRunning.clear();
    }
}

void Director::mainLoop() {
    if (!_animationStopped) {
        drawScene();
        if (_openGLView && _frameDrawn) {
            _openGLView->swapBuffers();
        }
    }
    // Also runs while the animation is stopped, so autoreleased objects do not pile up.
    AutoreleasePool::getInstance()->clear();
}

void Director::runAfterNextFrame(std::function<void()> callback) {
    _afterFrame.push_back(std::move(callback));
}

Size Director::getWinSize() const {
    return _openGLView ? _openGLView->getDesignResolutionSize() : Size(960, 640);
}

Size Director::getVisibleSize() const {
    return _openGLView ? _openGLView->getVisibleSize() : getWinSize();
}

Vec2 Director::getVisibleOrigin() const {
    return _openGLView ? _openGLView->getVisibleOrigin() : Vec2::ZERO;
}

const Mat4& Director::getMatrix(MATRIX_STACK_TYPE type) const {
    return type == MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION ? _projection : _identity;
}

void Director::updateProjection() {
    Size size = getWinSize();
    Mat4::createOrthographicOffCenter(0, size.width, 0, size.height, -1024, 1024, &_projection);
}

void Director::reset() {
    // Emptied first, so getRunningScene already returns null while the scene exits.
    Scene* running = _runningScene.exchange(nullptr);
    if (running) {
        running->onExit();
        running->cleanup();
        running->release();
    }
    if (_nextScene) {
        _nextScene->release();
        _nextScene = nullptr;
    }
    _actionManager->removeAllActions();
    _scheduler->unscheduleAll();
    // unscheduleAll took the action manager off as well; without this line no action would advance
    // after a reset.
    _scheduler->scheduleUpdate(_actionManager, Scheduler::PRIORITY_SYSTEM, false);
    _eventDispatcher->removeAllEventListeners();
    _afterFrame.clear();
    AutoreleasePool::getInstance()->clear();
    _textureCache->removeAllTextures();
    _animationStopped = false;
    _nextDeltaTimeZero = true;
    _redrawRequested = true;
}

void Director::shutdown() {
    // The order matters: scenes and textures go first, then the renderer's GL objects and the
    // programs, and the view's reference is given up last, so it is still held while they are
    // deleted.
    reset();
    _renderer->destroyGLObjects();
    backend::ProgramCache::getInstance()->removeAllPrograms();
    setOpenGLView(nullptr);
}

}  // namespace cocos2d
