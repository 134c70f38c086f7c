// A phase of one or more touches, delivered touch by touch to one-by-one listeners.
#pragma once

#include <vector>

#include "base/Event.h"

namespace cocos2d {

class Touch;

class EventTouch : public Event {
  public:
    enum class EventCode { BEGAN, MOVED, ENDED, CANCELLED };

    EventTouch() : Event(Type::TOUCH) {}

    EventCode getEventCode() const { return _eventCode; }
    void setEventCode(EventCode code) { _eventCode = code; }
    const std::vector<Touch*>& getTouches() const { return _touches; }
    void setTouches(const std::vector<Touch*>& touches) { _touches = touches; }

  private:
    EventCode _eventCode = EventCode::BEGAN;
    std::vector<Touch*> _touches;  // held by the view for the length of the dispatch
};

}  // namespace cocos2d
