// The application loop: start-up order, context attributes, background and foreground, and
// the end of the loop when the window closes.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "cocos2d.h"
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#define GLFW_EXPOSE_NATIVE_X11
#include <GLFW/glfw3native.h>

using namespace cocos2d;

namespace {

std::vector<std::string> g_log;

// Whether the running window is on the screen, as the X server has it.
std::string windowState() {
    GLView* view = Director::getInstance()->getOpenGLView();
    if (view == nullptr || view->getWindow() == nullptr) {
        return "no window";
    }
    return glfwGetWindowAttrib(view->getWindow(), GLFW_VISIBLE) == GLFW_TRUE ? "window shown"
                                                                             : "window hidden";
}

class LoggingScene : public Scene {
  public:
    static LoggingScene* create() {
        auto* scene = new LoggingScene();
        scene->init();
        scene->autorelease();
        return scene;
    }
    void onEnter() override {
        Scene::onEnter();
        g_log.push_back("scene enter");
    }
    void onExit() override {
        g_log.push_back("scene exit, " + windowState());
        Scene::onExit();
    }
    ~LoggingScene() override { g_log.push_back("scene destroyed"); }
};

class TestApp : public Application {
  public:
    void initGLContextAttrs() override {
        GLContextAttrs attrs;
        attrs.redBits = attrs.greenBits = attrs.blueBits = attrs.alphaBits = 8;
        attrs.depthBits = 24;
        attrs.stencilBits = 8;
        attrs.multisamplingCount = 0;
        attrs.vsync = false;
        GLView::setGLContextAttrs(attrs);
        g_log.push_back("attrs");
    }
    bool applicationDidFinishLaunching() override {
        g_log.push_back("launched");
        Director* director = Director::getInstance();
        if (!director->getOpenGLView()) {
            director->setOpenGLView(GLView::createWithRect("Tavik", Rect(0, 0, 960, 640), 1.0f, true));
        }
        if (!director->getOpenGLView()) {
            return false;
        }
        director->setAnimationInterval(1.0f / 240.0f);
        LoggingScene* scene = LoggingScene::create();
        director->runWithScene(scene);
        scene->schedule(
            [this](float) {
                ++frames;
                GLView* view = Director::getInstance()->getOpenGLView();
                if (frames == 3) {
                    view->handleIconify(true);  // as the window system reports a minimise
                } else if (frames == 4) {
                    view->handleIconify(false);
                } else if (frames == 6) {
                    g_log.push_back("close, " + windowState());
                    view->end();  // the user closes the window
                }
            },
            "frames");
        return true;
    }
    void applicationDidEnterBackground() override {
        g_log.push_back("background");
        Director::getInstance()->stopAnimation();
        Director::getInstance()->startAnimation();  // keep the test's frames coming
    }
    void applicationWillEnterForeground() override { g_log.push_back("foreground"); }
    int frames = 0;
};

// The window leaves the screen as soon as the loop ends, before the scene's exit: the user
// (or a driver waiting for the close to be seen) does not wait for the shutdown.
TEST(ApplicationTest, LoopRunsFromLaunchToWindowClose) {
    int result = 0;
    {
        TestApp app;
        EXPECT_EQ(Application::getInstance(), &app);
        EXPECT_EQ(app.getVersion(), std::string(TAVIK_VERSION));
        result = app.run();
        EXPECT_GE(app.frames, 6);
        EXPECT_EQ(Director::getInstance()->getRunningScene(), nullptr);
        EXPECT_EQ(Director::getInstance()->getOpenGLView(), nullptr);
    }
    EXPECT_EQ(Application::getInstance(), nullptr);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(g_log, (std::vector<std::string>{"attrs", "launched", "scene enter", "background", "foreground",
                                               "close, window shown", "scene exit, window hidden",
                                               "scene destroyed"}));
}

TEST(ApplicationTest, WindowHasTheContextAndSizeAskedFor) {
    GLView* view = GLView::createWithRect("Tavik", Rect(0, 0, 960, 640), 1.0f, true);
    ASSERT_NE(view, nullptr);
    view->retain();
    EXPECT_EQ(view->getFrameSize(), Size(960, 640));
    EXPECT_EQ(view->getDesignResolutionSize(), Size(960, 640));
    view->setDesignResolutionSize(960, 640, ResolutionPolicy::NO_BORDER);
    // A resize makes the design resolution follow the window, with the policy kept.
    view->handleWindowResize(1200, 700);
    EXPECT_EQ(view->getDesignResolutionSize(), Size(1200, 700));
    EXPECT_EQ(view->getResolutionPolicy(), ResolutionPolicy::NO_BORDER);
    EXPECT_EQ(view->getVisibleRect(), Rect(0, 0, 1200, 700));
    // No-border with another aspect: the scale fills the window and the overflow is cut.
    view->setDesignResolutionSize(600, 600, ResolutionPolicy::NO_BORDER);
    EXPECT_FLOAT_EQ(view->getScaleX(), 2.0f);
    EXPECT_EQ(view->getVisibleSize(), Size(600, 350));
    EXPECT_EQ(view->getVisibleOrigin(), Vec2(0, 125));
    view->release();
}

// Asks the window to close as a window manager does, from a connection of its own.
// The round trip before that connection closes matters: a server that sees a
// client hang up drops the requests it has not read yet.
void sendDeleteWindow(GLFWwindow* window) {
    Display* other = XOpenDisplay(nullptr);
    ASSERT_NE(other, nullptr);
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = glfwGetX11Window(window);
    event.xclient.message_type = XInternAtom(other, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(other, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(other, event.xclient.window, False, NoEventMask, &event);
    XSync(other, False);
    XCloseDisplay(other);
}

// Sends a single close request at a chosen moment of the program's life; the loop
// must end on it alone.
class CloseRequestApp : public Application {
  public:
    enum class Moment { BeforeTheLoop, DuringAFrame, WhileMinimised };
    explicit CloseRequestApp(Moment moment) : moment(moment) {}

    void initGLContextAttrs() override {}
    bool applicationDidFinishLaunching() override {
        Director* director = Director::getInstance();
        director->setOpenGLView(GLView::createHidden("Tavik", Size(320, 200)));
        GLView* view = director->getOpenGLView();
        if (view == nullptr) {
            return false;
        }
        window = view->getWindow();
        director->setAnimationInterval(1.0f / 240.0f);
        Scene* scene = Scene::create();
        director->runWithScene(scene);
        if (moment == Moment::BeforeTheLoop) {
            sendDeleteWindow(view->getWindow());
        }
        scene->schedule(
            [this, view](float) {
                if (++frames != 3) {
                    return;
                }
                if (moment == Moment::DuringAFrame) {
                    sendDeleteWindow(view->getWindow());
                } else if (moment == Moment::WhileMinimised) {
                    view->handleIconify(true);  // no frame runs from here on
                }
            },
            "close");
        return true;
    }
    void applicationDidEnterBackground() override {
        Director::getInstance()->stopAnimation();
        minimised = true;
    }
    void applicationWillEnterForeground() override { Director::getInstance()->startAnimation(); }

    Moment moment;
    int frames = 0;
    std::atomic<GLFWwindow*> window{nullptr};
    std::atomic<bool> minimised{false};
};

TEST(ApplicationTest, OneCloseRequestEndsTheLoopWheneverItArrives) {
    using Moment = CloseRequestApp::Moment;
    for (Moment moment : {Moment::BeforeTheLoop, Moment::DuringAFrame, Moment::WhileMinimised}) {
        SCOPED_TRACE(static_cast<int>(moment));
        CloseRequestApp app(moment);
        // Sends the minimised window's request once the loop has idled a while, and
        // ends a loop that missed its request, so that the test fails instead of hanging.
        std::atomic<bool> finished{false}, forced{false};
        std::thread helper([&] {
            using Clock = std::chrono::steady_clock;
            const auto deadline = Clock::now() + std::chrono::seconds(30);
            bool sent = false;
            while (!finished && Clock::now() < deadline) {
                if (!sent && app.minimised) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(100));
                    sendDeleteWindow(app.window);
                    sent = true;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            if (!finished && app.window != nullptr) {
                forced = true;
                glfwSetWindowShouldClose(app.window, GLFW_TRUE);
            }
        });
        EXPECT_EQ(app.run(), 0);
        finished = true;
        helper.join();
        EXPECT_FALSE(forced) << "the close request was not honoured";
    }
}

}  // namespace
