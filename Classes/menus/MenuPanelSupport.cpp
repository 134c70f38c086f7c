/*
 * Looks up the running scene afresh on every call, keeping no pointer; no scene, or one without
 * SceneServices, casts to null and so gives a null session.
 */
#include "menus/MenuPanelSupport.h"

#include "2d/Scene.h"
#include "base/Director.h"
#include "core/AppState.h"
#include "display/SceneServices.h"

namespace menu_support {

AccessoryCommunicationDelegate* deviceSession() {
    auto* services = dynamic_cast<SceneServices*>(cocos2d::Director::getInstance()->getRunningScene());
    return services != nullptr ? services->deviceSession() : nullptr;
}

void countAction() {
    AppState::getInstance()->usageCounters.add(UsageCounters::Action);
}

}  // namespace menu_support
