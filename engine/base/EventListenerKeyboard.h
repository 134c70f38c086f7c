// Keys going down (also on auto-repeat) and up.
#pragma once

#include <functional>

#include "base/EventKeyboard.h"
#include "base/EventListener.h"

namespace cocos2d {

class EventListenerKeyboard : public EventListener {
  public:
    static EventListenerKeyboard* create();

    std::function<void(EventKeyboard::KeyCode, Event*)> onKeyPressed;
    std::function<void(EventKeyboard::KeyCode, Event*)> onKeyReleased;

  private:
    EventListenerKeyboard() : EventListener(Type::KEYBOARD) {}
};

}  // namespace cocos2d
