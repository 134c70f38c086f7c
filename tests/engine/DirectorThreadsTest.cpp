// The running scene is read by the worker and session threads while the main thread switches
// scenes: the read must be a clean load of a scene the director still holds.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "cocos2d.h"

using namespace cocos2d;

namespace {

TEST(DirectorThreadsTest, RunningSceneIsSafeToReadFromAnotherThread) {
    Director* director = Director::getInstance();
    director->reset();
    director->setClock([] {
        static double t = 0;
        return t += 1.0 / 60.0;
    });
    std::atomic<bool> stop{false};
    std::atomic<long> seen{0};
    std::thread reader([&] {
        while (!stop.load()) {
            if (director->getRunningScene() != nullptr) {
                seen.fetch_add(1);
            }
        }
    });
    director->runWithScene(Scene::create());
    for (int i = 0; i < 200; ++i) {
        if (i % 20 == 0) {
            director->replaceScene(Scene::create());
        }
        director->drawScene();  // no view: scheduler and scene switch only
        AutoreleasePool::getInstance()->clear();
    }
    stop.store(true);
    reader.join();
    EXPECT_NE(director->getRunningScene(), nullptr);  // replaced scenes are released, the last runs
    director->reset();
    director->setClock(nullptr);
    EXPECT_EQ(director->getRunningScene(), nullptr);
}

}  // namespace
