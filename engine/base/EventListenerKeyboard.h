// Keys going down (also on auto-repeat) and up.
#pragma once

#include <functional>

#include "base/EventKeyboard.h"
#include "base/EventListener.h"
#include "base/RefPtr.h"

namespace cocos2d {

class EventListenerKeyboard : public EventListener {
  public:
    static EventListenerKeyboard* create();

    // Either callback may stay empty; the dispatcher tests it before calling.
    std::function<void(EventKeyboard::KeyCode, Event*)> onKeyPressed;
    std::function<void(EventKeyboard::KeyCode, Event*)> onKeyReleased;

  private:
    // The constructor is private, so objects come from create(); this friend gives the template
    // access to it.
    friend class cocos2d::CreateAccess;
    EventListenerKeyboard() : EventListener(Type::KEYBOARD) {}
};

}  // namespace cocos2d
