#include "menus/MenuPanelSupport.h"

#include "base/Director.h"
#include "2d/Scene.h"
#include "core/AppState.h"
#include "display/SceneServices.h"
#include "scene/MenuLayer.h"
#include "ui/Button.h"
#include "ui/Text.h"

namespace menu_support {

AccessoryCommunicationDelegate* deviceSession() {
    auto* services = dynamic_cast<SceneServices*>(cocos2d::Director::getInstance()->getRunningScene());
    return services != nullptr ? services->deviceSession() : nullptr;
}

void countAction() {
    AppState::getInstance()->usageCounters.add(UsageCounters::Action);
}

void onTouchEnded(cocos2d::ui::Button* button, std::function<void()> action) {
    button->addTouchEventListener([action](cocos2d::Ref*, cocos2d::ui::Widget::TouchEventType type) {
        if (type == cocos2d::ui::Widget::TouchEventType::ENDED) {
            action();
        }
    });
}

float textWidth(const std::string& text, float fontSize) {
    return MenuLayer::createText(text, fontSize)->getContentSize().width;
}

}  // namespace menu_support
