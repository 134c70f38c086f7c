// The base of event listeners. A listener is registered with the event dispatcher either for a
// node (scene-graph priority: the topmost drawn node hears first, and only while the node is
// running) or with a fixed priority (negative ones before the scene graph, positive after).
#pragma once

#include "base/Ref.h"

namespace cocos2d {

class Node;

class EventListener : public Ref {
  public:
    enum class Type { TOUCH_ONE_BY_ONE, KEYBOARD, MOUSE };

    Type getType() const { return _type; }
    void setEnabled(bool enabled) { _isEnabled = enabled; }
    bool isEnabled() const { return _isEnabled; }
    bool isRegistered() const { return _isRegistered; }
    // The node of a scene-graph listener, null for a fixed-priority one.
    Node* getAssociatedNode() const { return _node; }
    int getFixedPriority() const { return _fixedPriority; }

  protected:
    explicit EventListener(Type type) : _type(type) {}

  private:
    friend class EventDispatcher;
    Type _type;
    bool _isEnabled = true;
    bool _isRegistered = false;
    bool _paused = false;  // its node is not running
    Node* _node = nullptr;
    int _fixedPriority = 0;
};

}  // namespace cocos2d
