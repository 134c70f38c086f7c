// A key going down (also when it repeats) or up.
#pragma once

#include "base/Event.h"

namespace cocos2d {

// One key transition, fixed at construction: which key, and whether it went down. The dispatcher
// reads isPressed to choose between a listener's onKeyPressed and onKeyReleased and hands the key
// code along. A repeat arrives as another press, and no field here tells it from the first.
class EventKeyboard : public Event {
  public:
    // The engine's key numbering; the arrow keys are 26 (left) to 29 (down).
    enum class KeyCode {
        // The numbering has gaps, such as 4 and 5 before KEY_ESCAPE, so an integer cast to KeyCode
        // need not match a name.
        KEY_NONE = 0,
        KEY_PAUSE = 1,
        KEY_SCROLL_LOCK = 2,
        KEY_PRINT = 3,
        KEY_ESCAPE = 6,
        KEY_BACKSPACE = 8,
        KEY_TAB = 9,
        KEY_ENTER = 11,
        KEY_CAPS_LOCK = 12,
        KEY_LEFT_SHIFT = 13,
        KEY_RIGHT_SHIFT = 14,
        KEY_LEFT_CTRL = 15,
        KEY_RIGHT_CTRL = 16,
        KEY_LEFT_ALT = 17,
        KEY_RIGHT_ALT = 18,
        KEY_MENU = 19,
        KEY_INSERT = 20,
        KEY_HOME = 21,
        KEY_PG_UP = 22,
        KEY_DELETE = 23,
        KEY_END = 24,
        KEY_PG_DOWN = 25,
        KEY_LEFT_ARROW = 26,
        KEY_RIGHT_ARROW = 27,
        KEY_UP_ARROW = 28,
        KEY_DOWN_ARROW = 29,
        KEY_NUM_LOCK = 30,
        KEY_KP_PLUS = 31,
        KEY_KP_MINUS = 32,
        KEY_KP_MULTIPLY = 33,
        KEY_KP_DIVIDE = 34,
        KEY_KP_ENTER = 35,
        // F2 to F12 count up from here, 48 to 58. One more name among them would push F12 to 59,
        // the value of KEY_SPACE.
        KEY_F1 = 47,
        KEY_F2,
        KEY_F3,
        KEY_F4,
        KEY_F5,
        KEY_F6,
        KEY_F7,
        KEY_F8,
        KEY_F9,
        KEY_F10,
        KEY_F11,
        KEY_F12,
        KEY_SPACE = 59,
        KEY_APOSTROPHE = 66,
        KEY_COMMA = 71,
        KEY_MINUS = 72,
        KEY_PERIOD = 73,
        KEY_SLASH = 74,
        // The digits run on to KEY_9 at 84, so a digit's key is 75 plus the digit.
        KEY_0 = 75,
        KEY_1,
        KEY_2,
        KEY_3,
        KEY_4,
        KEY_5,
        KEY_6,
        KEY_7,
        KEY_8,
        KEY_9,
        KEY_SEMICOLON = 86,
        KEY_EQUAL = 88,
        KEY_LEFT_BRACKET = 93,
        KEY_BACK_SLASH = 94,
        KEY_RIGHT_BRACKET = 95,
        KEY_GRAVE = 98,
        // The letters are consecutive up to KEY_Z at 149; D, three after A, is 127.
        KEY_A = 124,
        KEY_B,
        KEY_C,
        KEY_D,
        KEY_E,
        KEY_F,
        KEY_G,
        KEY_H,
        KEY_I,
        KEY_J,
        KEY_K,
        KEY_L,
        KEY_M,
        KEY_N,
        KEY_O,
        KEY_P,
        KEY_Q,
        KEY_R,
        KEY_S,
        KEY_T,
        KEY_U,
        KEY_V,
        KEY_W,
        KEY_X,
        KEY_Y,
        KEY_Z,
    };

    EventKeyboard(KeyCode keyCode, bool isPressed)
        : Event(Type::KEYBOARD), _keyCode(keyCode), _isPressed(isPressed) {}

    KeyCode getKeyCode() const { return _keyCode; }
    bool isPressed() const { return _isPressed; }

  private:
    KeyCode _keyCode;
    bool _isPressed;
};

}  // namespace cocos2d
