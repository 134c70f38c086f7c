#include "scene/MainScene.h"

#include <chrono>
#include <new>
#include <thread>

#include "accessory/AccessoryCommunication.h"
#include "base/Director.h"
#include "core/AppState.h"
#include "scene/AppDelegate.h"
#include "scene/MenuController.h"

MainScene::MainScene() = default;

MainScene::~MainScene() = default;

MainScene* MainScene::create() {
    MainScene* scene = new (std::nothrow) MainScene();
    if (scene == nullptr) {
        return nullptr;
    }
    if (!scene->init()) {
        delete scene;
        return nullptr;
    }
    scene->autorelease();
    return scene;
}

bool MainScene::init() {
    return cocos2d::Scene::init();
}

MainScene* MainScene::getRunningMainScene() {
    return dynamic_cast<MainScene*>(cocos2d::Director::getInstance()->getRunningScene());
}

void MainScene::onEnter() {
    cocos2d::Scene::onEnter();
    MenuController::getInstance()->setParentNode(this);
}

void MainScene::onExit() {
    AppState* state = AppState::getInstance();
    {
        AppState::AllLocksGuard locks(*state);
        state->saveConfiguration(0);
    }

    AppDelegate* delegate = AppDelegate::getInstance();
    if (state->accessoryConnected) {
        // Let the accessory go cleanly: its disconnect queues the last usage report
        // and closes the data log.
        if (delegate != nullptr && delegate->getLink() != nullptr) {
            delegate->getLink()->setPaused(true);
        }
        state->inBackground = true;
        for (unsigned step = 0; step < kDisconnectWaitSteps && state->accessoryConnected; ++step) {
            std::this_thread::sleep_for(std::chrono::seconds(kDisconnectWaitSeconds));
        }
    }

    // Neither thread may run a pass over the scene once the engine destroys it.
    if (delegate != nullptr) {
        delegate->stopWorkerThread();
        delegate->stopSessionThread();
    }

    MenuController::getInstance()->setParentNode(nullptr);
    cocos2d::Scene::onExit();
}
