// Delivers touch, keyboard and mouse events to listeners in priority order: fixed priorities
// below 0 (lowest first), then the scene graph (the node drawn last hears first), then fixed
// priorities above 0. Listeners of nodes that are not running are skipped. Adding or removing
// listeners, and adding or removing nodes, from inside a callback is safe: the event goes on to
// the listeners it was meant for that are still registered.
#pragma once

#include <unordered_map>
#include <vector>

#include "base/Ref.h"

namespace cocos2d {

class Event;
class EventKeyboard;
class EventMouse;
class EventTouch;
class EventListener;
class Node;

class EventDispatcher : public Ref {
  public:
    EventDispatcher();
    ~EventDispatcher() override;

    // The dispatcher retains the listener until it is removed. A listener is registered once.
    void addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node);
    // Priority 0 is the scene graph's and is refused.
    void addEventListenerWithFixedPriority(EventListener* listener, int fixedPriority);
    void removeEventListener(EventListener* listener);
    void removeEventListenersForTarget(Node* node, bool recursive = false);
    void removeAllEventListeners();
    // Nodes pause their listeners when they leave the stage and resume them when they enter.
    void pauseEventListenersForTarget(Node* node, bool recursive = false);
    void resumeEventListenersForTarget(Node* node, bool recursive = false);

    void setEnabled(bool enabled) { _isEnabled = enabled; }
    bool isEnabled() const { return _isEnabled; }

    void dispatchEvent(Event* event);

    // Listeners registered for the node (for tests and widgets).
    std::size_t getListenerCount(const Node* node) const;

  private:
    void collectListeners(int type, std::vector<EventListener*>* out);
    void collectSceneGraph(Node* node, int type, std::vector<EventListener*>* out);
    void dispatchTouchEvent(EventTouch* event, const std::vector<EventListener*>& listeners);
    void dispatchKeyboardEvent(EventKeyboard* event, const std::vector<EventListener*>& listeners);
    void dispatchMouseEvent(EventMouse* event, const std::vector<EventListener*>& listeners);
    void detach(EventListener* listener);

    std::vector<EventListener*> _fixedListeners;  // retained, sorted by priority, stable
    std::unordered_map<const Node*, std::vector<EventListener*>> _nodeListeners;  // retained, in order added
    bool _isEnabled = true;
};

}  // namespace cocos2d
