// Mouse buttons, movement and the wheel.
#pragma once

#include <functional>

#include "base/EventListener.h"
#include "base/EventMouse.h"
#include "base/RefPtr.h"

namespace cocos2d {

class EventListenerMouse : public EventListener {
  public:
    static EventListenerMouse* create();

    // The dispatcher calls the one matching the event's type and skips it when empty.
    std::function<void(EventMouse*)> onMouseDown;
    std::function<void(EventMouse*)> onMouseUp;
    std::function<void(EventMouse*)> onMouseMove;
    std::function<void(EventMouse*)> onMouseScroll;

  private:
    // Lets the create template reach the private constructor, which keeps listeners off the stack.
    friend class cocos2d::CreateAccess;
    EventListenerMouse() : EventListener(Type::MOUSE) {}
};

}  // namespace cocos2d
