// The base of everything the event dispatcher delivers. A listener may stop the event so that
// no later listener receives it.
#pragma once

namespace cocos2d {

class Node;

class Event {
  public:
    enum class Type { TOUCH, KEYBOARD, MOUSE };

    virtual ~Event() = default;

    Type getType() const { return _type; }
    void stopPropagation() { _isStopped = true; }
    bool isStopped() const { return _isStopped; }
    // The node of the listener being called (null for fixed-priority listeners).
    Node* getCurrentTarget() const { return _currentTarget; }
    void setCurrentTarget(Node* target) { _currentTarget = target; }

  protected:
    explicit Event(Type type) : _type(type) {}

  private:
    Type _type;
    bool _isStopped = false;
    Node* _currentTarget = nullptr;
};

}  // namespace cocos2d
