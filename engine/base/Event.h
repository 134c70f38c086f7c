// The base of everything the event dispatcher delivers. A listener may stop the event so that
// no later listener receives it.
#pragma once

namespace cocos2d {

class Node;

// Modifier keys held when a key or mouse event happened, as bits of Event::getModifiers.
enum class KeyModifier : unsigned { SHIFT = 1u, CONTROL = 2u, ALT = 4u };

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
    // KeyModifier bits; 0 for touches.
    unsigned getModifiers() const { return _modifiers; }
    void setModifiers(unsigned modifiers) { _modifiers = modifiers; }
    bool isModifierDown(KeyModifier modifier) const {
        return (_modifiers & static_cast<unsigned>(modifier)) != 0;
    }

  protected:
    explicit Event(Type type) : _type(type) {}

  private:
    Type _type;
    bool _isStopped = false;
    Node* _currentTarget = nullptr;
    unsigned _modifiers = 0;
};

}  // namespace cocos2d
