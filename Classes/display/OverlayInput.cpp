/*
 * Attaches listeners to an overlay node that stop Escape presses and wheel events from reaching
 * listeners further down. The two functions are independent.
 */
#include "display/OverlayInput.h"

#include <utility>

#include "2d/Node.h"
#include "base/EventDispatcher.h"
#include "base/EventKeyboard.h"
#include "base/EventListenerKeyboard.h"
#include "base/EventListenerMouse.h"
#include "base/EventMouse.h"

namespace overlay_input {

void closeOnEscape(cocos2d::Node* overlay, std::function<void()> close) {
    auto* keys = cocos2d::EventListenerKeyboard::create();
    // The listener owns the callback, so the caller's copy need not outlive this call.
    keys->onKeyPressed = [close = std::move(close)](cocos2d::EventKeyboard::KeyCode key,
                                                    cocos2d::Event* event) {
        if (key == cocos2d::EventKeyboard::KeyCode::KEY_ESCAPE) {
            // Stopped before close runs, so the event is already settled whatever close does to
            // the overlay. Other keys pass on untouched.
            event->stopPropagation();
            close();
        }
    };
    overlay->getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys, overlay);
}

void keepWheelFromBelow(cocos2d::Node* overlay) {
    auto* wheel = cocos2d::EventListenerMouse::create();
    wheel->onMouseScroll = [](cocos2d::EventMouse* event) { event->stopPropagation(); };
    overlay->getEventDispatcher()->addEventListenerWithSceneGraphPriority(wheel, overlay);
}

}  // namespace overlay_input
