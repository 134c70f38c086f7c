// A one-line text field drawn by the engine: a nine-sliced background, the text (or the
// placeholder while there is none) clipped to the box, and a blinking caret while it has the
// keyboard focus.
//
// A click (a touch released on the box) gives it the focus; one box has it at a time. While
// focused it receives typed text (UTF-8 from the window's character input; control
// characters and ill-formed bytes are dropped), Backspace deletes the character before the caret, the left
// and right arrows move the caret, and Return (or the keypad's Enter) ends the editing. Escape ends it too,
// with the text put back as it was when the editing began, and tells the delegate it was cancelled. Ctrl+A
// selects the whole text (shown behind a highlight): typing then replaces it, Backspace empties the box, an
// arrow drops the selection and puts the caret at that end. Every key event goes to the focused box and no
// further. A touch that begins outside the box, the focus moving to another box, and the box leaving the
// stage end the editing too.
//
// setMaxLength limits the number of characters that typing may reach; 0 or less means no
// limit. Text set by code is taken as it is. Characters are those of base/Utf8.h, the ones a
// label draws glyphs for: an ill-formed sequence in text set by code is one character, so the
// caret and Backspace step over what shows as one U+FFFD.
#pragma once

#include <string>
#include <vector>

#include "platform/TextInputDelegate.h"
#include "ui/Widget.h"

namespace cocos2d {

class EventListenerKeyboard;
class EventListenerTouchOneByOne;
class Label;
class Sprite;

namespace ui {

class EditBoxDelegate;
class Layout;
class Scale9Sprite;

class EditBox : public Widget, public TextInputDelegate {
  public:
    enum class InputMode { SINGLE_LINE };

    // The sprites are retained; pressed and disabled may be null. Null without a normal sprite.
    static EditBox* create(const Size& size, Scale9Sprite* normalSprite,
                           Scale9Sprite* pressedSprite = nullptr, Scale9Sprite* disabledSprite = nullptr);
    // The background from an image file; an unreadable file leaves the box without one.
    static EditBox* create(const Size& size, const std::string& normalImage,
                           TextureResType texType = TextureResType::LOCAL);

    bool initWithSizeAndBackgroundSprite(const Size& size, Scale9Sprite* normal, Scale9Sprite* pressed,
                                         Scale9Sprite* disabled);

    void setText(const std::string& text);
    const std::string& getText() const { return _text; }
    void setPlaceHolder(const std::string& placeholder);
    const std::string& getPlaceHolder() const { return _placeholder; }

    void setFont(const std::string& fontName, int fontSize);
    void setFontName(const std::string& fontName);
    void setFontSize(int fontSize);
    int getFontSize() const { return _fontSize; }
    const std::string& getFontName() const { return _fontName; }
    void setFontColor(const Color3B& color) { setFontColor(Color4B(color, 255)); }
    void setFontColor(const Color4B& color);
    const Color4B& getFontColor() const { return _fontColor; }
    void setPlaceholderFont(const std::string& fontName, int fontSize);
    void setPlaceholderFontName(const std::string& fontName);
    void setPlaceholderFontSize(int fontSize);
    int getPlaceholderFontSize() const { return _placeholderFontSize; }
    void setPlaceholderFontColor(const Color3B& color) { setPlaceholderFontColor(Color4B(color, 255)); }
    void setPlaceholderFontColor(const Color4B& color);
    const Color4B& getPlaceholderFontColor() const { return _placeholderColor; }

    void setMaxLength(int maxLength) { _maxLength = maxLength; }
    int getMaxLength() const { return _maxLength; }
    void setInputMode(InputMode mode) { _inputMode = mode; }
    InputMode getInputMode() const { return _inputMode; }

    void setDelegate(EditBoxDelegate* delegate) { _delegate = delegate; }
    EditBoxDelegate* getDelegate() const { return _delegate; }

    // Takes and gives up the keyboard focus, as a click would.
    void openKeyboard();
    void closeKeyboard();
    bool isEditing() const { return _editing; }
    // The whole text is selected (Ctrl+A while editing).
    bool isAllSelected() const { return _allSelected; }
    // Caret place, in characters from the start.
    std::size_t getCursorPosition() const { return _caret; }

    // TextInputDelegate: typed text while focused.
    void insertText(const std::string& utf8) override;

    void onExit() override;

  protected:
    friend class cocos2d::CreateAccess;
    EditBox();
    ~EditBox() override;

    void onSizeChanged() override;
    void onPressStateChangedToNormal() override;
    void onPressStateChangedToPressed() override;
    void onPressStateChangedToDisabled() override;
    // Edit boxes are not cloned: clone() gives null.
    Widget* createCloneInstance() override { return nullptr; }

  private:
    void onKeyPressed(int keyCode, Event* event);
    void deleteBackward();
    void moveCaret(int by);
    void returnPressed();
    void selectAll();
    // Empties the box as typing over the selection does; no delegate call, no redraw.
    void replaceSelection();
    // Escape: the text as it was when the editing began, then the end of the editing.
    void cancelEditing();
    void endEditing(bool tellDelegate);
    void refresh();
    float widthOf(const std::string& text);
    void showBackground(int state);  // 0 normal, 1 pressed, 2 disabled
    std::size_t characterCount() const { return _boundaries.size() - 1; }

    std::string _text;
    std::string _textAtBegin;  // what Escape puts back
    bool _allSelected = false;
    std::vector<std::size_t> _boundaries;  // byte offsets of the characters, and the end
    std::size_t _caret = 0;
    std::string _placeholder;
    std::string _fontName;
    int _fontSize;
    Color4B _fontColor = Color4B::WHITE;
    std::string _placeholderFontName;
    int _placeholderFontSize;
    Color4B _placeholderColor{166, 166, 166, 255};
    int _maxLength = 0;
    InputMode _inputMode = InputMode::SINGLE_LINE;
    EditBoxDelegate* _delegate = nullptr;
    bool _editing = false;
    float _scrollX = 0.0f;
    float _blinkTime = 0.0f;

    Scale9Sprite* _backgrounds[3] = {nullptr, nullptr, nullptr};  // protected children
    Layout* _textArea = nullptr;                                  // protected child, clips
    Label* _textLabel = nullptr;
    Label* _placeholderLabel = nullptr;
    Sprite* _caretSprite = nullptr;
    Sprite* _selectionSprite = nullptr;
    Label* _measure = nullptr;                               // retained, never drawn
    EventListenerKeyboard* _keyListener = nullptr;           // retained
    EventListenerTouchOneByOne* _outsideListener = nullptr;  // retained
};

}  // namespace ui
}  // namespace cocos2d
