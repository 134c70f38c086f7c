#pragma once

#include <string>

#include "base/RefPtr.h"
#include "scene/MenuLayer.h"
#include "ui/EditBoxDelegate.h"

class LabelInputMenu;

// Told whenever a text entry panel leaves the screen (closed, or covered by another panel);
// reads the text with getText and checks it. A panel left with Escape was cancelled: it tells
// labelInputMenuDidCancel instead, and whatever waited for the text is dropped without a word.
class LabelInputMenuDelegate {
  public:
    virtual void labelInputMenuDidFinish(LabelInputMenu* menu) = 0;
    virtual void labelInputMenuDidCancel(LabelInputMenu*) {}

  protected:
    ~LabelInputMenuDelegate() = default;
};

// A panel that asks for one line of text: a title on the left and an edit box of at most
// kMaxCharacters characters filling the rest of the row. The box has the keyboard as soon as the
// panel is on screen, so that nothing typed before a click is lost. There is no confirm button:
// the text is taken when the panel leaves the screen, and Return in the box closes the panel as a
// click beside it does. Escape, in the box or on the panel, closes it as cancelled.
//
// Main thread only.
class LabelInputMenu : public MenuLayer, public cocos2d::ui::EditBoxDelegate {
  public:
    static constexpr int kMaxCharacters = 100;

    // Pushes a new text entry above the open panels, hanging `belowTop` points under the top
    // centre of the visible area, with its texts (already localised) and `delegate` told when it
    // leaves; null when it could not be made.
    static LabelInputMenu* open(LabelInputMenuDelegate* delegate, const std::string& text,
                                const std::string& title, const std::string& placeholder,
                                float belowTop = 0.0f);

    LabelInputMenu();
    ~LabelInputMenu() override;

    bool init() override;
    void onEnter() override;
    // Tells the delegate, then leaves.
    void onExit() override;
    // Sizes the edit box to fill its row.
    void layoutRow(cocos2d::ui::Layout* row) override;
    void updateLayout() override;
    void refreshFromState() override;

    void setDelegate(LabelInputMenuDelegate* delegate) { delegate_ = delegate; }
    // The typed text (empty without an edit box).
    std::string getText() const;
    void setText(const std::string& text);
    // Texts already localised; set before the panel is first shown.
    void setTitle(const std::string& title);
    void setPlaceholder(const std::string& placeholder);

    cocos2d::ui::EditBox* getEditBox() const { return editBox_.get(); }
    cocos2d::ui::Text* getTitleLabel() const { return titleLabel_.get(); }

    // Nothing happens while the user types; Return closes the panel when it is the top one.
    void editBoxEditingDidBegin(cocos2d::ui::EditBox*) override {}
    void editBoxEditingDidEnd(cocos2d::ui::EditBox*) override {}
    void editBoxTextChanged(cocos2d::ui::EditBox*, const std::string&) override {}
    void editBoxReturn(cocos2d::ui::EditBox*) override;
    void editBoxEditingCancelled(cocos2d::ui::EditBox*) override { cancel(); }

    // Closes the panel (when it is the top one) as Escape does: the delegate hears of a cancel.
    void cancel();
    bool isCancelled() const { return cancelled_; }

  private:
    cocos2d::RefPtr<cocos2d::ui::Layout> row_;
    cocos2d::RefPtr<cocos2d::ui::Text> titleLabel_;
    cocos2d::RefPtr<cocos2d::ui::EditBox> editBox_;
    LabelInputMenuDelegate* delegate_ = nullptr;  // not owned
    bool cancelled_ = false;
};
