// Receives the text the user types (as UTF-8), for the one control that has the keyboard
// focus. Editing keys (backspace, return, arrows) arrive as keyboard events.
#pragma once

#include <string>

namespace cocos2d {

class TextInputDelegate {
  public:
    virtual ~TextInputDelegate() = default;
    virtual void insertText(const std::string& utf8) = 0;
};

}  // namespace cocos2d
