// What an edit box tells the object that owns it. Only editBoxReturn must be written.
#pragma once

#include <string>

namespace cocos2d {
namespace ui {

class EditBox;

class EditBoxDelegate {
  public:
    virtual ~EditBoxDelegate() = default;
    // The box took the keyboard focus.
    virtual void editBoxEditingDidBegin(EditBox*) {}
    // The box lost the focus (Return, a click elsewhere, another box, or leaving the stage).
    virtual void editBoxEditingDidEnd(EditBox*) {}
    // The user changed the text (typing or deleting; not setText).
    virtual void editBoxTextChanged(EditBox*, const std::string&) {}
    // Return was pressed; the editing has ended just before.
    virtual void editBoxReturn(EditBox* editBox) = 0;
    // Escape was pressed: the text is back as it was when the editing began, and the editing
    // has ended just before (editBoxEditingDidEnd came first).
    virtual void editBoxEditingCancelled(EditBox*) {}
};

}  // namespace ui
}  // namespace cocos2d
