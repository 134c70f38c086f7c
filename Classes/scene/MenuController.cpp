#include "scene/MenuController.h"

#include "base/Director.h"
#include "core/AppState.h"
#include "scene/MenuBar.h"

namespace {

std::atomic<MenuController*> g_instance{nullptr};

}  // namespace

MenuController* MenuController::getInstance() {
    MenuController* controller = g_instance.load();
    if (controller == nullptr) {
        controller = new MenuController();
        g_instance.store(controller);
    }
    return controller;
}

MenuController* MenuController::getInstanceIfCreated() {
    return g_instance.load();
}

float MenuController::getMenuBarHeight(int deviceClass) {
    static const float kHeights[4] = {49.0f, 49.0f, 75.0f, 75.0f};
    if (deviceClass < 0 || deviceClass > 3) {
        deviceClass = 3;
    }
    return kHeights[deviceClass];
}

void MenuController::setParentNode(cocos2d::Node* scene) {
    if (scene == parentNode_) {
        return;
    }
    if (parentNode_ != nullptr) {
        if (MenuBar* bar = menuBar_.exchange(nullptr)) {
            bar->removeFromParentAndCleanup(true);
            bar->release();
        }
        parentNode_->release();
        parentNode_ = nullptr;
    }
    if (scene != nullptr) {
        scene->retain();
        parentNode_ = scene;
        createMenuBar();
    }
}

void MenuController::createMenuBar() {
    if (parentNode_ == nullptr || menuBar_.load() != nullptr) {
        return;
    }
    const int deviceClass = AppState::getInstance()->deviceClass;
    MenuBar* bar = MenuBar::create(deviceClass);
    if (bar == nullptr) {
        return;
    }
    bar->retain();
    cocos2d::Director* director = cocos2d::Director::getInstance();
    bar->setLocalZOrder(kMenuBarZOrder);
    bar->setContentSize(cocos2d::Size(director->getVisibleSize().width, getMenuBarHeight(deviceClass)));
    bar->setPosition(director->getVisibleOrigin());
    bar->recreateMenuBar();
    parentNode_->addChild(bar, kMenuBarZOrder);
    menuBar_.store(bar);
}
