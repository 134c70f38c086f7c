// Touches one at a time. A touch reaches moved, ended and cancelled only on the listeners whose
// began claimed it (returned true); a swallowing listener that claims a touch keeps it from
// every listener after it, in every phase.
#pragma once

#include <functional>
#include <vector>

#include "base/EventListener.h"
#include "base/RefPtr.h"

namespace cocos2d {

class Event;
class Touch;

class EventListenerTouchOneByOne : public EventListener {
  public:
    static EventListenerTouchOneByOne* create();

    void setSwallowTouches(bool swallow) { _swallowTouches = swallow; }
    bool isSwallowTouches() const { return _swallowTouches; }
    // The touches this listener has claimed and not yet seen end.
    const std::vector<Touch*>& getClaimedTouches() const { return _claimedTouches; }

    std::function<bool(Touch*, Event*)> onTouchBegan;
    std::function<void(Touch*, Event*)> onTouchMoved;
    std::function<void(Touch*, Event*)> onTouchEnded;
    std::function<void(Touch*, Event*)> onTouchCancelled;

  private:
    friend class EventDispatcher;
    friend class cocos2d::CreateAccess;
    EventListenerTouchOneByOne() : EventListener(Type::TOUCH_ONE_BY_ONE) {}
    bool _swallowTouches = false;
    std::vector<Touch*> _claimedTouches;  // not retained: the view holds a touch while it lasts
};

}  // namespace cocos2d
