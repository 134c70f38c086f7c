// The application loop: start-up order, context attributes, background and foreground, and
// the end of the loop when the window closes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cocos2d.h"

using namespace cocos2d;

namespace {

std::vector<std::string> g_log;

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
        g_log.push_back("scene exit");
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
                                               "scene exit", "scene destroyed"}));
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

}  // namespace
