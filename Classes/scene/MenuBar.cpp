#include "scene/MenuBar.h"

#include <new>

#include "2d/RepeatForever.h"
#include "2d/RotateBy.h"
#include "2d/Sprite.h"
#include "renderer/Texture2D.h"

namespace {

constexpr float kOuterWheelSecondsPerTurn = 1.5f;
constexpr float kInnerWheelSecondsPerTurn = 2.0f;

// A wheel H / 5 high (H the bar's height), turning for the bar's lifetime, hidden
// until the indicator is wished for.
cocos2d::Sprite* makeWheel(const char* file, float barHeight, float secondsPerTurn, float degrees) {
    cocos2d::Sprite* wheel = cocos2d::Sprite::create(file);
    if (wheel == nullptr) {
        return nullptr;
    }
    const float textureHeight = wheel->getContentSize().height;
    if (textureHeight > 0.0f) {
        wheel->setScale((barHeight / 5.0f) / textureHeight);
    }
    wheel->setOpacity(0);
    wheel->runAction(cocos2d::RepeatForever::create(cocos2d::RotateBy::create(secondsPerTurn, degrees)));
    wheel->retain();
    return wheel;
}

}  // namespace

std::atomic<bool> MenuBar::busyIndicatorRequested{false};

MenuBar::MenuBar() = default;

MenuBar::~MenuBar() {
    removeMembers();
}

MenuBar* MenuBar::create(int deviceClass) {
    MenuBar* bar = new (std::nothrow) MenuBar();
    if (bar == nullptr) {
        return nullptr;
    }
    if (!bar->init()) {
        delete bar;
        return nullptr;
    }
    bar->deviceClass_ = deviceClass;
    bar->recreateMenuBar();
    // Paused off the stage like every node update; the bar lives on the scene.
    bar->scheduleUpdate();
    bar->autorelease();
    return bar;
}

void MenuBar::removeMembers() {
    for (cocos2d::Sprite** wheel : {&outerWheel_, &innerWheel_}) {
        if (*wheel != nullptr) {
            (*wheel)->removeFromParentAndCleanup(true);
            (*wheel)->release();
            *wheel = nullptr;
        }
    }
}

void MenuBar::recreateMenuBar() {
    removeMembers();
    const cocos2d::Size size = getContentSize();
    const float height = size.height;
    outerWheel_ = makeWheel("OuterWheel.png", height, kOuterWheelSecondsPerTurn, 360.0f);
    innerWheel_ = makeWheel("InnerWheel.png", height, kInnerWheelSecondsPerTurn, -360.0f);
    // The status corner at the bar's right end.
    const cocos2d::Vec2 centre(size.width - height / 2.0f, height / 2.0f);
    for (cocos2d::Sprite* wheel : {outerWheel_, innerWheel_}) {
        if (wheel != nullptr) {
            wheel->setPosition(centre);
            addChild(wheel);
        }
    }
    applyBusyIndicator();
}

void MenuBar::showBusyIndicator() {
    busyIndicatorRequested.store(true);
}

void MenuBar::hideBusyIndicator() {
    busyIndicatorRequested.store(false);
}

void MenuBar::applyBusyIndicator() {
    const uint8_t opacity = busyIndicatorRequested.load() ? 255 : 0;
    for (cocos2d::Sprite* wheel : {outerWheel_, innerWheel_}) {
        if (wheel != nullptr && wheel->getOpacity() != opacity) {
            wheel->setOpacity(opacity);
        }
    }
}

void MenuBar::update(float /*dt*/) {
    applyBusyIndicator();
}

void MenuBar::deselectAllButtons() {}

void MenuBar::hide(bool /*animated*/) {
    setVisible(false);
}

void MenuBar::show(bool /*animated*/) {
    setVisible(true);
}
