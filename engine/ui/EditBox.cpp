/*
 * Edits a line of UTF-8 text in a clipped area, with a caret, sideways scrolling and a selection
 * that covers all the text or nothing. openKeyboard() makes the box the single focused one and
 * connects it to text input, keys and touches; endEditing() undoes that for Return, Escape, an
 * outside touch, leaving the scene and destruction. Typed text arrives in insertText(), command
 * keys in onKeyPressed(). An edit changes _text, rebuilds _boundaries, sets _caret and calls
 * refresh(), which lays out the view from that state, and only then tells the delegate.
 */
#include "ui/EditBox.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "2d/Label.h"
#include "2d/Sprite.h"
#include "base/Director.h"
#include "base/EventDispatcher.h"
#include "base/EventKeyboard.h"
#include "base/EventListenerKeyboard.h"
#include "base/EventListenerTouchOneByOne.h"
#include "base/RefPtr.h"
#include "base/Touch.h"
#include "base/Utf8.h"
#include "platform/GLView.h"
#include "ui/EditBoxDelegate.h"
#include "ui/Layout.h"
#include "ui/Scale9Sprite.h"
#include "ui/UIDefaults.h"

namespace cocos2d {
namespace ui {

namespace {

// Space between the box's edges and its text, in points.
constexpr float kPadding = 5.0f;
// Ahead of every scene listener, so that the focused box hears keys and touches first.
constexpr int kFocusPriority = -1000;
// Names the blink callback, so that endEditing() can unschedule it.
const char* const kCaretKey = "ui.EditBox.caret";
// The selection's highlight behind the text: the blue of a chosen item, half covering.
const Color3B kSelectionColour(40, 110, 220);
constexpr uint8_t kSelectionOpacity = 150;

// The box being edited, or null. It holds no reference; endEditing(), which the destructor also
// calls, clears it before the box is gone.
EditBox* g_focused = nullptr;

// Covers tab, line breaks, Delete (0x7F) and the range up to 0x9F. The space at 0x20 and
// characters from 0xA0 on pass.
bool isControl(char32_t cp) {
    return cp < 0x20 || (cp >= 0x7F && cp < 0xA0);
}

}  // namespace

EditBox::EditBox()
    : _fontName(kDefaultFontName),
      _fontSize(static_cast<int>(kDefaultFontSize)),
      _placeholderFontName(kDefaultFontName),
      _placeholderFontSize(static_cast<int>(kDefaultFontSize)) {
    // Holds the byte offset of each caret position, so "aé" gives 0, 1, 3. Empty text still needs
    // the 0, because _boundaries[_caret] is read with the caret at 0.
    _boundaries.push_back(0);
}

EditBox::~EditBox() {
    // The delegate is not told, which also skips the retain and release pair in endEditing(); that
    // pair must not run on an object already being destroyed.
    endEditing(false);
    CC_SAFE_RELEASE(_measure);
    CC_SAFE_RELEASE(_keyListener);
    CC_SAFE_RELEASE(_outsideListener);
}

EditBox* EditBox::create(const Size& size, Scale9Sprite* normalSprite, Scale9Sprite* pressedSprite,
                         Scale9Sprite* disabledSprite) {
    return cocos2d::create<EditBox>(&EditBox::initWithSizeAndBackgroundSprite, size, normalSprite,
                                    pressedSprite, disabledSprite);
}

EditBox* EditBox::create(const Size& size, const std::string& normalImage, TextureResType texType) {
    Scale9Sprite* normal = texType == TextureResType::LOCAL ? Scale9Sprite::create(normalImage) : nullptr;
    // The init below refuses a null normal background, so an empty sprite stands in for an image
    // that is not there.
    if (!normal) {
        normal = Scale9Sprite::create();
    }
    return create(size, normal);
}

bool EditBox::initWithSizeAndBackgroundSprite(const Size& size, Scale9Sprite* normal, Scale9Sprite* pressed,
                                              Scale9Sprite* disabled) {
    // Only the normal background is required; showBackground() falls back to it for the other two.
    if (!normal || !Widget::init()) {
        return false;
    }
    _backgrounds[0] = normal;
    _backgrounds[1] = pressed;
    _backgrounds[2] = disabled;
    for (Scale9Sprite* background : _backgrounds) {
        if (background) {
            background->setScale9Enabled(true);
            background->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
            addProtectedChild(background, -1, -1);
        }
    }
    _textArea = Layout::create();
    // refresh() slides long text out past the left edge; clipping hides what lies outside the
    // area.
    _textArea->setClippingEnabled(true);
    addProtectedChild(_textArea, 0, -1);
    _textLabel = Label::createWithTTF("", _fontName, static_cast<float>(_fontSize));
    _textLabel->setAnchorPoint(Vec2::ANCHOR_MIDDLE_LEFT);
    _textLabel->setTextColor(_fontColor);
    _textArea->addChild(_textLabel);
    _placeholderLabel =
        Label::createWithTTF("", _placeholderFontName, static_cast<float>(_placeholderFontSize));
    _placeholderLabel->setAnchorPoint(Vec2::ANCHOR_MIDDLE_LEFT);
    _placeholderLabel->setTextColor(_placeholderColor);
    _textArea->addChild(_placeholderLabel);
    _caretSprite = Sprite::create();
    // A 1x1 rectangle makes setScale() set the size in points: a scale of (2, 24) draws a caret 2
    // wide and 24 high. The selection sprite below works the same way.
    _caretSprite->setTextureRect(Rect(0, 0, 1, 1));
    _caretSprite->setAnchorPoint(Vec2::ANCHOR_MIDDLE_LEFT);
    _caretSprite->setVisible(false);
    _textArea->addChild(_caretSprite, 1);
    _selectionSprite = Sprite::create();
    _selectionSprite->setTextureRect(Rect(0, 0, 1, 1));
    _selectionSprite->setAnchorPoint(Vec2::ANCHOR_MIDDLE_LEFT);
    _selectionSprite->setColor(kSelectionColour);
    _selectionSprite->setOpacity(kSelectionOpacity);
    _selectionSprite->setVisible(false);
    // Order -1 puts the highlight behind the text, while the caret at 1 lies over it.
    _textArea->addChild(_selectionSprite, -1);
    _measure = Label::createWithTTF("", _fontName, static_cast<float>(_fontSize));
    // This label is in no node tree, so the box must hold its own reference until the destructor.
    _measure->retain();

    setTouchEnabled(true);
    addClickEventListener([this](Ref*) { openKeyboard(); });
    // Comes after the children are made, because onSizeChanged() lays them out.
    setContentSize(size);
    showBackground(0);
    refresh();
    return true;
}

// ---- properties

void EditBox::setText(const std::string& text) {
    // Text set by code replaces everything, puts the caret at the end and does not pass through
    // the length limit or control filter of insertText(). The delegate is not told.
    _allSelected = false;
    _text = text;
    _boundaries = utf8::characterBoundaries(_text);
    _caret = characterCount();
    refresh();
}

void EditBox::setPlaceHolder(const std::string& placeholder) {
    _placeholder = placeholder;
    _placeholderLabel->setString(placeholder);
    refresh();
}

void EditBox::setFont(const std::string& fontName, int fontSize) {
    _fontName = fontName.empty() ? std::string(kDefaultFontName) : fontName;
    _fontSize = fontSize;
    _textLabel->setTTF(_fontName, static_cast<float>(fontSize));
    // Must keep the same font as _textLabel, or the caret would drift away from the drawn letters.
    _measure->setTTF(_fontName, static_cast<float>(fontSize));
    refresh();
}

void EditBox::setFontName(const std::string& fontName) {
    setFont(fontName, _fontSize);
}

void EditBox::setFontSize(int fontSize) {
    setFont(_fontName, fontSize);
}

void EditBox::setFontColor(const Color4B& color) {
    _fontColor = color;
    _textLabel->setTextColor(color);
    // The caret takes its colour from the font colour there.
    refresh();
}

void EditBox::setPlaceholderFont(const std::string& fontName, int fontSize) {
    _placeholderFontName = fontName.empty() ? std::string(kDefaultFontName) : fontName;
    _placeholderFontSize = fontSize;
    _placeholderLabel->setTTF(_placeholderFontName, static_cast<float>(fontSize));
    refresh();
}

void EditBox::setPlaceholderFontName(const std::string& fontName) {
    setPlaceholderFont(fontName, _placeholderFontSize);
}

void EditBox::setPlaceholderFontSize(int fontSize) {
    setPlaceholderFont(_placeholderFontName, fontSize);
}

void EditBox::setPlaceholderFontColor(const Color4B& color) {
    _placeholderColor = color;
    _placeholderLabel->setTextColor(color);
}

// ---- look

void EditBox::onSizeChanged() {
    for (Scale9Sprite* background : _backgrounds) {
        if (background) {
            background->setPosition(0, 0);
            background->setContentSize(_contentSize);
        }
    }
    // The area is null until init makes it, and refresh() needs it.
    if (_textArea) {
        _textArea->setPosition(kPadding, 0);
        // A box 200 wide gets an area of 190; one narrower than 10 gets 0, not a negative width.
        _textArea->setContentSize(
            Size(std::max(0.0f, _contentSize.width - 2 * kPadding), _contentSize.height));
        refresh();
    }
}

void EditBox::showBackground(int state) {
    // States are 0 normal, 1 pressed and 2 disabled, as indices into _backgrounds.
    Scale9Sprite* shown = _backgrounds[state] ? _backgrounds[state] : _backgrounds[0];
    for (Scale9Sprite* background : _backgrounds) {
        if (background) {
            background->setVisible(background == shown);
        }
    }
}

void EditBox::onPressStateChangedToNormal() {
    if (_backgrounds[0]) {
        showBackground(0);
    }
}

void EditBox::onPressStateChangedToPressed() {
    if (_backgrounds[0]) {
        showBackground(1);
    }
}

void EditBox::onPressStateChangedToDisabled() {
    if (_backgrounds[0]) {
        showBackground(2);
    }
}

float EditBox::widthOf(const std::string& text) {
    if (text.empty()) {
        return 0.0f;
    }
    // A label measures its lines without trailing blanks; a closing bar keeps them counted.
    _measure->setString(text + "|");
    // If "ab |" measures 30 and the bar alone 4, the text with its trailing blank is 26 wide.
    const float with = _measure->getContentSize().width;
    _measure->setString("|");
    return with - _measure->getContentSize().width;
}

void EditBox::refresh() {
    // Sizes can change before the labels exist; there is nothing to lay out then.
    if (!_textLabel) {
        return;
    }
    const float h = _contentSize.height;
    const float areaWidth = _textArea->getContentSize().width;
    _textLabel->setString(_text);
    const bool showPlaceholder = _text.empty();
    _placeholderLabel->setVisible(showPlaceholder);
    _textLabel->setVisible(!showPlaceholder);

    // The caret stands after the text before it, measured without scrolling. The cut is at a
    // character boundary, never inside a UTF-8 sequence.
    const float caretX = widthOf(_text.substr(0, _boundaries[_caret]));
    // Keep the caret in view: the text slides left as it grows past the box.
    const float caretWidth = std::max(1.0f, std::round(_fontSize / 12.0f));
    // In an area 190 wide with font size 24 the caret is 2 wide. At caretX 250 with no scroll, 250
    // > 188, so _scrollX becomes 62 and the caret is drawn at 188. Moving back to caretX 50 gives
    // 50 - 62 < 0, so _scrollX becomes 50 and the caret sits at the left edge.
    if (caretX - _scrollX > areaWidth - caretWidth) {
        _scrollX = caretX - areaWidth + caretWidth;
    }
    if (caretX - _scrollX < 0.0f) {
        _scrollX = caretX;
    }
    _scrollX = std::max(0.0f, _scrollX);
    _textLabel->setPosition(-_scrollX, h / 2);
    _placeholderLabel->setPosition(0, h / 2);
    _caretSprite->setPosition(caretX - _scrollX, h / 2);
    _caretSprite->setScale(caretWidth, std::max(1.0f, _fontSize * 1.2f));
    _selectionSprite->setVisible(_allSelected);
    // The highlight starts where the text starts, scrolled by the same amount, so the area clips
    // both alike.
    if (_allSelected) {
        _selectionSprite->setPosition(-_scrollX, h / 2);
        _selectionSprite->setScale(std::max(1.0f, widthOf(_text)), std::max(1.0f, _fontSize * 1.2f));
    }
    _caretSprite->setColor(Color3B(_fontColor));
    // Restarts the blink, so the caret stays solid for half a second after each edit or move.
    _blinkTime = 0.0f;
    _caretSprite->setVisible(_editing);
}

// ---- editing

void EditBox::openKeyboard() {
    // A box outside a running scene must not start, because onExit() is what ends editing when the
    // box leaves the scene.
    if (_editing || !isRunning()) {
        return;
    }
    // The earlier box ends first and tells its delegate, before the focus changes hands.
    if (g_focused && g_focused != this) {
        g_focused->closeKeyboard();
    }
    g_focused = this;
    _editing = true;
    // Kept for cancelEditing(), which puts it back.
    _textAtBegin = _text;
    _allSelected = false;
    if (GLView* view = Director::getInstance()->getOpenGLView()) {
        view->setTextInputDelegate(this);
    }
    // Made once and used again each time the box opens. The extra reference keeps the listener
    // alive after endEditing() takes it off the dispatcher.
    if (!_keyListener) {
        _keyListener = EventListenerKeyboard::create();
        _keyListener->retain();
        _keyListener->onKeyPressed = [this](EventKeyboard::KeyCode code, Event* event) {
            onKeyPressed(static_cast<int>(code), event);
        };
        // Releases are stopped like presses, so that nothing behind the box sees a release whose
        // press it never got.
        _keyListener->onKeyReleased = [](EventKeyboard::KeyCode, Event* event) { event->stopPropagation(); };
    }
    if (!_outsideListener) {
        _outsideListener = EventListenerTouchOneByOne::create();
        _outsideListener->retain();
        _outsideListener->onTouchBegan = [this](Touch* touch, Event*) {
            // A touch inside the box leaves editing on. One outside ends it and keeps the text as
            // typed.
            if (!hitTest(touch->getLocation())) {
                closeKeyboard();
            }
            return false;  // never claims: the touch goes on to whatever it lands on
        };
    }
    // Listeners with a fixed priority are not tied to a node, so endEditing() has to remove them
    // by hand.
    _eventDispatcher->addEventListenerWithFixedPriority(_keyListener, kFocusPriority);
    _eventDispatcher->addEventListenerWithFixedPriority(_outsideListener, kFocusPriority);
    _caret = characterCount();
    schedule(
        [this](float dt) {
            // At 0.3 the caret is shown, at 0.7 hidden, and at 1.2 shown again, since 1.2 wraps to
            // 0.2.
            _blinkTime += dt;
            // On for half a second, off for half a second.
            _caretSprite->setVisible(std::fmod(_blinkTime, 1.0f) < 0.5f);
        },
        kCaretKey);
    refresh();
    // Told last, when the box is fully set up, so the delegate may change the text or even close
    // the box from here.
    if (_delegate) {
        _delegate->editBoxEditingDidBegin(this);
    }
}

void EditBox::closeKeyboard() {
    endEditing(true);
}

void EditBox::endEditing(bool tellDelegate) {
    if (!_editing) {
        return;
    }
    // Cleared before anything else, so a nested call, such as the delegate closing the box again,
    // returns at once.
    _editing = false;
    _allSelected = false;
    if (g_focused == this) {
        g_focused = nullptr;
    }
    GLView* view = Director::getInstance()->getOpenGLView();
    // Something else may have taken over text input by now; its registration must stay.
    if (view && view->getTextInputDelegate() == this) {
        view->setTextInputDelegate(nullptr);
    }
    _eventDispatcher->removeEventListener(_keyListener);
    _eventDispatcher->removeEventListener(_outsideListener);
    unschedule(kCaretKey);
    if (_caretSprite) {
        _caretSprite->setVisible(false);
    }
    if (tellDelegate && _delegate) {
        // The delegate may drop the last outside reference to the box; this one keeps it alive
        // until the call returns.
        retain();
        _delegate->editBoxEditingDidEnd(this);
        release();
    }
}

void EditBox::onExit() {
    // Done before the base call, so that a box off the scene does not go on swallowing keys.
    endEditing(true);
    Widget::onExit();
}

void EditBox::insertText(const std::string& typed) {
    if (!_editing) {
        return;
    }
    if (_allSelected) {
        // Typed text replaces the selection; a key that types nothing leaves it.
        for (std::size_t i = 0; i < typed.size();) {
            const utf8::Character ch = utf8::characterAt(typed, i);
            if (ch.wellFormed && !isControl(ch.codepoint)) {
                // Runs before the count below is taken, so a box full at its limit can still be
                // typed over.
                replaceSelection();
                break;
            }
            i += ch.length;
        }
    }
    std::string accepted;
    std::size_t count = characterCount();
    std::size_t i = 0;
    while (i < typed.size()) {
        const utf8::Character ch = utf8::characterAt(typed, i);
        if (ch.wellFormed && !isControl(ch.codepoint)) {  // anything else is not text: dropped
            // The limit counts characters, not bytes, and 0 or less means no limit. With a limit
            // of 5 and "abc" in the box, typing "xyz" accepts "xy".
            if (_maxLength > 0 && count >= static_cast<std::size_t>(_maxLength)) {
                break;
            }
            accepted.append(typed, i, ch.length);
            ++count;
        }
        i += ch.length;
    }
    if (accepted.empty()) {
        return;
    }
    // Turns the caret's character index into a byte offset: in "née" with the caret at 2, the
    // offsets 0, 1, 3, 5 give 3.
    const std::size_t at = _boundaries[_caret];
    const std::size_t added = utf8::characterCount(accepted);
    _text.insert(at, accepted);
    // Must be rebuilt before refresh(), which looks up the moved caret in it.
    _boundaries = utf8::characterBoundaries(_text);
    _caret += added;
    refresh();
    if (_delegate) {
        _delegate->editBoxTextChanged(this, _text);
    }
}

void EditBox::replaceSelection() {
    // Leaves refresh() and the delegate to the callers, so that typing over a selection is
    // reported as one change, not two.
    _allSelected = false;
    _text.clear();
    _boundaries = utf8::characterBoundaries(_text);
    _caret = 0;
}

void EditBox::selectAll() {
    if (!_editing || _text.empty()) {
        return;
    }
    _allSelected = true;
    _caret = characterCount();
    refresh();
}

void EditBox::cancelEditing() {
    if (!_editing) {
        return;
    }
    // Compared before the text is put back, so the delegate hears of a change only if there was
    // one.
    const bool changed = _text != _textAtBegin;
    _text = _textAtBegin;
    _boundaries = utf8::characterBoundaries(_text);
    _caret = characterCount();
    _allSelected = false;
    refresh();
    if (changed && _delegate) {
        _delegate->editBoxTextChanged(this, _text);
    }
    // Covers both delegate calls: endEditing() lets go of its own reference before
    // editBoxEditingCancelled() runs. The delegate pointer is copied, so the second call goes to
    // the same object even if the first one sets another.
    retain();
    EditBoxDelegate* delegate = _delegate;
    endEditing(true);
    if (delegate) {
        delegate->editBoxEditingCancelled(this);
    }
    release();
}

void EditBox::deleteBackward() {
    if (_allSelected) {
        replaceSelection();
        refresh();
        if (_delegate) {
            _delegate->editBoxTextChanged(this, _text);
        }
        return;
    }
    if (_caret == 0) {
        return;
    }
    // Removes the whole character before the caret: in "aé" with the caret at 2, the bytes from 1
    // to 3 go, both belonging to "é".
    const std::size_t from = _boundaries[_caret - 1];
    _text.erase(from, _boundaries[_caret] - from);
    _boundaries = utf8::characterBoundaries(_text);
    --_caret;
    refresh();
    if (_delegate) {
        _delegate->editBoxTextChanged(this, _text);
    }
}

void EditBox::moveCaret(int by) {
    if (_allSelected) {
        // The caret goes to the end of the selection it leaves, as text fields do.
        _allSelected = false;
        _caret = by < 0 ? 0 : characterCount();
        refresh();
        return;
    }
    // Signed, because a step left from 0 gives -1, which the clamp below turns back into 0.
    const long target = static_cast<long>(_caret) + by;
    _caret = static_cast<std::size_t>(std::max(0L, std::min(static_cast<long>(characterCount()), target)));
    refresh();
}

void EditBox::returnPressed() {
    retain();
    EditBoxDelegate* delegate = _delegate;
    // Editing ends first, so editBoxReturn() sees a closed box, after editBoxEditingDidEnd(), and
    // may open it again.
    endEditing(true);
    if (delegate) {
        delegate->editBoxReturn(this);
    }
    release();
}

void EditBox::onKeyPressed(int keyCode, Event* event) {
    // Keys belong to the focused box: nothing behind it reacts to typing.
    event->stopPropagation();
    // Only commands are handled here, as letters come in through insertText(). A without Control
    // does nothing, and keys with no case are still kept from the listeners behind.
    switch (static_cast<EventKeyboard::KeyCode>(keyCode)) {
        case EventKeyboard::KeyCode::KEY_A:
            if (event->isModifierDown(KeyModifier::CONTROL)) {
                selectAll();
            }
            break;
        case EventKeyboard::KeyCode::KEY_ESCAPE:
            cancelEditing();
            break;
        case EventKeyboard::KeyCode::KEY_BACKSPACE:
            deleteBackward();
            break;
        case EventKeyboard::KeyCode::KEY_LEFT_ARROW:
            moveCaret(-1);
            break;
        case EventKeyboard::KeyCode::KEY_RIGHT_ARROW:
            moveCaret(1);
            break;
        case EventKeyboard::KeyCode::KEY_ENTER:
        case EventKeyboard::KeyCode::KEY_KP_ENTER:
            returnPressed();
            break;
        default:
            break;
    }
}

}  // namespace ui
}  // namespace cocos2d
