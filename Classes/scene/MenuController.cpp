#include "scene/MenuController.h"

#include <algorithm>
#include <cstdio>

#include "2d/CallFunc.h"
#include "2d/FadeTo.h"
#include "2d/LayerColor.h"
#include "2d/Sequence.h"
#include "base/Director.h"
#include "base/Event.h"
#include "base/EventDispatcher.h"
#include "base/EventListenerTouchOneByOne.h"
#include "base/Touch.h"
#include "core/AppState.h"
#include "core/PerSize.h"
#include "display/OverlayInput.h"
#include "display/SceneServices.h"
#include "scene/MenuBar.h"
#include "scene/MenuLayer.h"
#include "ui/Margin.h"

namespace {

std::atomic<MenuController*> g_instance{nullptr};

const cocos2d::Color4B kDimColor(25, 25, 25, MenuController::kDimOpacity);
constexpr float kPanelMargin = 5.0f;
constexpr float kItemSpacing = 2.5f;
// Panels keep this far inside the visible area's left and right edges.
constexpr float kEdgeGap = 2.0f;

// The tool bar's height, and the font size and row spacing of every panel the controller opens.
struct BarAndPanelMetrics {
    float barHeight;
    float fontSize;
    float rowSpacing;
};
constexpr PerSize<BarAndPanelMetrics> kBarAndPanelMetrics = {
    .byClass = {{.barHeight = 49.0f, .fontSize = 16.0f, .rowSpacing = 5.0f},
                {.barHeight = 49.0f, .fontSize = 14.0f, .rowSpacing = 6.0f},
                {.barHeight = 75.0f, .fontSize = 18.0f, .rowSpacing = 8.0f},
                {.barHeight = 75.0f, .fontSize = 16.0f, .rowSpacing = 8.0f}},
    .other = {.barHeight = 75.0f, .fontSize = 16.0f, .rowSpacing = 8.0f},
};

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
    return kBarAndPanelMetrics.at(deviceClass).barHeight;
}

void MenuController::setParentNode(cocos2d::Node* scene) {
    if (scene == parentNode_) {
        return;
    }
    if (parentNode_ != nullptr) {
        // Not a fade: a scene that is leaving no longer runs actions, and a fade that never
        // ends would leave the stack open for good.
        removeAllPanelsNow();
        sharedMenuBar_.store(nullptr);
        cocos2d::dropChild(menuBar_);
        parentNode_ = nullptr;
    }
    if (scene != nullptr) {
        parentNode_ = scene;
        createMenuBar();
    }
}

void MenuController::createMenuBar() {
    if (parentNode_ == nullptr || menuBar_ != nullptr) {
        return;
    }
    const int deviceClass = AppState::getInstance()->deviceClass;
    const cocos2d::RefPtr<MenuBar> bar = MenuBar::create(deviceClass);
    if (bar == nullptr) {
        return;
    }
    // The bar's commands and reloads go to the scene it stands on, its menus to this stack
    // (which is never destroyed).
    bar->setSceneServices(dynamic_cast<SceneServices*>(parentNode_.get()));
    bar->setMenuToggle([this](MenuType type, const cocos2d::Rect& anchor) { toggleMenu(type, anchor); });
    cocos2d::Director* director = cocos2d::Director::getInstance();
    bar->setLocalZOrder(kMenuBarZOrder);
    bar->setContentSize(cocos2d::Size(director->getVisibleSize().width, getMenuBarHeight(deviceClass)));
    bar->setPosition(director->getVisibleOrigin());
    bar->recreateMenuBar();
    parentNode_->addChild(bar.get(), kMenuBarZOrder);
    menuBar_ = bar;
    sharedMenuBar_.store(bar.get());
}

void MenuController::toggleMenu(MenuType type, const cocos2d::Rect& anchor) {
    if (currentMenuType_ != MenuType::None) {
        // The dim layer lets clicks through while it fades in, so the second click of a
        // double-click on the button that opened the menu lands here: it leaves the menu open.
        if (!closingAll_ && dimLayer_ != nullptr && dimLayer_->getNumberOfRunningActions() > 0) {
            return;
        }
        // Any tool-bar button closes an open menu, whichever type it asks for.
        hideAllMenus(true);
        return;
    }
    const int value = static_cast<int>(type);
    if (value < 0 || value > 10 || value == 6) {
        return;
    }
    MenuFactory::Creator creator = MenuFactory::creatorFor(type);
    if (creator == nullptr) {
        std::fprintf(stderr, "Tavik: no panel is built for menu type %d\n", value);
        return;
    }
    MenuLayer* panel = creator();
    if (panel == nullptr) {
        return;
    }
    currentMenuType_ = type;
    addMenu(panel, anchor);
}

void MenuController::createDimLayer() {
    dimLayer_ = cocos2d::LayerColor::create(kDimColor);
    dimLayer_->setPosition(cocos2d::Vec2::ZERO);
    dimLayer_->setContentSize(parentNode_->getContentSize());
    dimLayer_->setOpacity(0);
    dimLayer_->setCascadeOpacityEnabled(true);
    dimLayer_->setLocalZOrder(kDimLayerZOrder);
    cocos2d::EventListenerTouchOneByOne* listener = cocos2d::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [this](cocos2d::Touch* touch, cocos2d::Event* event) {
        return onDimLayerTouchBegan(touch, event);
    };
    listener->onTouchEnded = [this](cocos2d::Touch* touch, cocos2d::Event* event) {
        onDimLayerTouchEnded(touch, event);
    };
    dimLayer_->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, dimLayer_.get());
    // The plots must not step under an open menu; the panels' lists hear the wheel first.
    overlay_input::keepWheelFromBelow(dimLayer_.get());
    // Escape closes the top panel, one a press, as a click beside the panels does.
    overlay_input::closeOnEscape(dimLayer_.get(), [this] { hideTopMenu(true); });
    parentNode_->addChild(dimLayer_.get(), kDimLayerZOrder);
}

void MenuController::addMenu(MenuLayer* panel, cocos2d::Rect anchor) {
    if (panel == nullptr || parentNode_ == nullptr) {
        return;
    }
    const int deviceClass = AppState::getInstance()->deviceClass;
    const float width = panel->preferredWidth(deviceClass);
    if (anchor.equals(cocos2d::Rect::ZERO)) {
        anchor = anchorRect_;
    }
    cocos2d::Director* director = cocos2d::Director::getInstance();
    const cocos2d::Vec2 origin = director->getVisibleOrigin();
    const float visibleWidth = director->getVisibleSize().width;
    float x = anchor.getMidX() - width / 2.0f;
    const float y = anchor.getMaxY();
    if (x < origin.x + kEdgeGap) {
        x = origin.x + kEdgeGap;
    } else if (x + width > origin.x + visibleWidth - kEdgeGap) {
        x = origin.x + visibleWidth - kEdgeGap - width;
    }
    anchorRect_ = anchor;
    pushPanel(panel, width, cocos2d::Vec2(x, y));
}

void MenuController::addMenuAtPoint(MenuLayer* panel, cocos2d::Vec2 point) {
    if (panel == nullptr || parentNode_ == nullptr) {
        return;
    }
    pushPanel(panel, panel->preferredWidth(AppState::getInstance()->deviceClass), point);
}

void MenuController::pushPanel(MenuLayer* panel, float width, cocos2d::Vec2 origin) {
    const bool first = menus_.empty();
    if (first) {
        createDimLayer();
    }
    const int deviceClass = AppState::getInstance()->deviceClass;
    cocos2d::Director* director = cocos2d::Director::getInstance();
    const float barHeight = menuBar_ != nullptr ? menuBar_->getContentSize().height : 0.0f;
    const float heightLimit = director->getVisibleSize().height - barHeight;

    panel->setFontSize(kBarAndPanelMetrics.at(deviceClass).fontSize);
    panel->setRowSpacing(kBarAndPanelMetrics.at(deviceClass).rowSpacing);
    panel->setMargins(cocos2d::ui::Margin(kPanelMargin, kPanelMargin, kPanelMargin, kPanelMargin));
    panel->setItemSpacing(kItemSpacing);
    const float height = std::min(panel->preferredHeight(), heightLimit);
    panel->setContentSize(cocos2d::Size(width, height));
    panel->setPosition(origin);
    panel->setLocalZOrder(kPanelZOrder);

    MenuLayer* below = first ? nullptr : menus_.back().get();
    panel->setOpacity(first ? 255 : 0);
    dimLayer_->addChild(panel, kPanelZOrder);
    menus_.emplace_back(panel);

    if (first) {
        dimLayer_->runAction(cocos2d::FadeTo::create(fadeDuration_, kDimOpacity));
        panel->runAction(cocos2d::FadeTo::create(fadeDuration_, 255));
        return;
    }
    // The panel below leaves the screen (and tells its delegate) but stays on the stack.
    below->stopAllActions();
    below->runAction(cocos2d::Sequence::createWithTwoActions(
        cocos2d::FadeTo::create(fadeDuration_, 0),
        cocos2d::CallFunc::create([below]() { below->removeFromParentAndCleanup(false); })));
    panel->runAction(cocos2d::FadeTo::create(fadeDuration_, 255));
}

void MenuController::hideTopMenu(bool animated) {
    if (menus_.empty()) {
        return;
    }
    const std::size_t staying = menus_.size() - (topClosing_ ? 1 + closesAfterPop_ : 0);
    if (staying <= 1) {
        hideAllMenus(animated);
        return;
    }
    if (topClosing_) {
        ++closesAfterPop_;
        return;
    }
    topClosing_ = true;
    const float duration = animated ? fadeDuration_ : 0.0f;
    MenuLayer* top = menus_.back().get();
    top->stopAllActions();
    top->runAction(cocos2d::Sequence::createWithTwoActions(
        cocos2d::FadeTo::create(duration, 0),
        cocos2d::CallFunc::create([this, duration]() { popTopPanel(duration); })));
}

void MenuController::popTopPanel(float fadeIn) {
    topClosing_ = false;
    if (menus_.empty()) {
        return;
    }
    {
        const cocos2d::RefPtr<MenuLayer> top = std::move(menus_.back());
        menus_.pop_back();
        // The panel below is still held here when the top one tells it its result.
        top->removeFromParentAndCleanup(true);
    }
    if (menus_.empty() || dimLayer_ == nullptr) {
        return;
    }
    if (closesAfterPop_ > 0) {
        // Closed while it was still covered: it goes without coming back first (it told its
        // delegate when it was covered).
        --closesAfterPop_;
        popTopPanel(fadeIn);
        return;
    }
    MenuLayer* below = menus_.back().get();
    // Its own fade-out may not have ended yet when the panel over it closes quickly.
    below->stopAllActions();
    below->setOpacity(0);
    if (below->getParent() == nullptr) {
        dimLayer_->addChild(below, kPanelZOrder);
    }
    below->runAction(cocos2d::FadeTo::create(fadeIn, 255));
}

void MenuController::hideAllMenus(bool animated) {
    if (menus_.empty() || dimLayer_ == nullptr) {
        return;
    }
    const float duration = animated ? fadeDuration_ : 0.0f;
    closingAll_ = true;
    if (topClosing_) {
        // Its own fade would pop it and bring the panel below back during the dim layer's.
        menus_.back()->stopAllActions();
    }
    dimLayer_->stopAllActions();
    dimLayer_->runAction(cocos2d::Sequence::createWithTwoActions(
        cocos2d::FadeTo::create(duration, 0), cocos2d::CallFunc::create([this]() { removeAllPanelsNow(); })));
}

void MenuController::removeAllPanelsNow() {
    // Every panel leaves the screen before any is let go: a picker or text entry reports
    // to the panel below it, which must still be alive then.
    for (auto it = menus_.rbegin(); it != menus_.rend(); ++it) {
        (*it)->stopAllActions();
        (*it)->removeFromParentAndCleanup(true);
    }
    menus_.clear();
    // Forgotten before it leaves: what it tells on its way finds no dim layer.
    if (const cocos2d::RefPtr<cocos2d::LayerColor> dim = std::move(dimLayer_)) {
        dim->removeFromParentAndCleanup(true);
    }
    currentMenuType_ = MenuType::None;
    closingAll_ = false;
    topClosing_ = false;
    closesAfterPop_ = 0;
    if (menuBar_ != nullptr) {
        menuBar_->deselectAllButtons();
    }
}

void MenuController::hideMenusForScreenshot() {
    if (!menus_.empty() && dimLayer_ != nullptr) {
        menus_.front()->setOpacity(0);
        dimLayer_->setOpacity(0);
    }
    if (menuBar_ != nullptr) {
        menuBar_->hide(false);
    }
}

void MenuController::showMenusAfterScreenshot() {
    if (!menus_.empty() && dimLayer_ != nullptr) {
        menus_.front()->setOpacity(255);
        dimLayer_->setOpacity(kDimOpacity);
    }
    if (menuBar_ != nullptr) {
        menuBar_->show(false);
    }
}

bool MenuController::onDimLayerTouchBegan(cocos2d::Touch* touch, cocos2d::Event* event) {
    cocos2d::Node* target = event != nullptr ? event->getCurrentTarget() : nullptr;
    if (target == nullptr || touch == nullptr) {
        return false;
    }
    // While it fades in or out the dim layer lets clicks through to what lies below.
    if (target->getNumberOfRunningActions() > 0) {
        return false;
    }
    const cocos2d::Vec2 local = target->convertToNodeSpace(touch->getLocation());
    const cocos2d::Size size = target->getContentSize();
    return cocos2d::Rect(0.0f, 0.0f, size.width, size.height).containsPoint(local);
}

void MenuController::onDimLayerTouchEnded(cocos2d::Touch* /*touch*/, cocos2d::Event* /*event*/) {
    hideTopMenu(true);
}
