// A mouse button, a movement or a turn of the wheel. The left button also drives touch 0.
#pragma once

#include "base/Event.h"
#include "math/Vec2.h"

namespace cocos2d {

class EventMouse : public Event {
  public:
    enum class MouseEventType { MOUSE_DOWN, MOUSE_UP, MOUSE_MOVE, MOUSE_SCROLL };
    enum class MouseButton { BUTTON_UNSET = -1, BUTTON_LEFT = 0, BUTTON_RIGHT = 1, BUTTON_MIDDLE = 2 };

    explicit EventMouse(MouseEventType type) : Event(Type::MOUSE), _mouseEventType(type) {}

    MouseEventType getMouseEventType() const { return _mouseEventType; }
    MouseButton getMouseButton() const { return _button; }
    void setMouseButton(MouseButton button) { _button = button; }
    // World points, y up.
    Vec2 getLocation() const { return _location; }
    float getCursorX() const { return _location.x; }
    float getCursorY() const { return _location.y; }
    // Window coordinates: points from the top-left corner, y down.
    Vec2 getLocationInView() const { return _viewLocation; }
    void setLocation(const Vec2& world, const Vec2& view) {
        _location = world;
        _viewLocation = view;
    }
    // Wheel steps; y > 0 when the wheel turns away from the user.
    float getScrollX() const { return _scrollX; }
    float getScrollY() const { return _scrollY; }
    void setScrollData(float x, float y) {
        _scrollX = x;
        _scrollY = y;
    }

  private:
    MouseEventType _mouseEventType;
    MouseButton _button = MouseButton::BUTTON_UNSET;
    Vec2 _location;
    Vec2 _viewLocation;
    float _scrollX = 0.0f;
    float _scrollY = 0.0f;
};

}  // namespace cocos2d
