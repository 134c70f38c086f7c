/*
 * Puts a Label inside a widget and keeps the two sizes in step. A change of text or font goes to
 * the label first; textChanged then measures the label and passes the result to Widget, whose
 * setContentSize comes back through onSizeChanged to centre the label. The label is created in
 * init and the setters use it unchecked, so init must have succeeded before they are called.
 */
#include "ui/Text.h"

#include "2d/Label.h"
#include "base/RefPtr.h"
#include "ui/UIDefaults.h"

namespace cocos2d {
namespace ui {

Text::Text() : _fontName(kDefaultFontName), _fontSize(kDefaultFontSize) {}
Text::~Text() = default;

Text* Text::create() {
    return cocos2d::create<Text>();
}

Text* Text::create(const std::string& textContent, const std::string& fontName, float fontSize) {
    return cocos2d::create<Text>(textContent, fontName, fontSize);
}

bool Text::init() {
    if (!Widget::init()) {
        return false;
    }
    _labelRenderer = Label::createWithTTF("", _fontName, _fontSize);
    addProtectedChild(_labelRenderer, -1, -1);
    ignoreContentAdaptWithSize(true);
    return true;
}

bool Text::init(const std::string& textContent, const std::string& fontName, float fontSize) {
    if (!fontName.empty()) {
        _fontName = fontName;
    }
    // Font name and size are stored before init() because init() builds the label from them. An
    // empty name keeps the constructor's default, but the size is taken as given, even 0.
    _fontSize = fontSize;
    if (!init()) {
        return false;
    }
    setString(textContent);
    return true;
}

void Text::textChanged() {
    updateContentSizeWithTextureSize(getVirtualRendererSize());
}

void Text::setString(const std::string& text) {
    // An unchanged text skips the new layout and the resize.
    if (text == _labelRenderer->getString()) {
        return;
    }
    _labelRenderer->setString(text);
    textChanged();
}

const std::string& Text::getString() const {
    return _labelRenderer->getString();
}

void Text::setFontSize(float size) {
    _fontSize = size;
    _labelRenderer->setTTF(_fontName, size);
    textChanged();
}

void Text::setFontName(const std::string& name) {
    _fontName = name.empty() ? std::string(kDefaultFontName) : name;
    _labelRenderer->setTTF(_fontName, _fontSize);
    textChanged();
}

void Text::setTextColor(const Color4B& color) {
    _labelRenderer->setTextColor(color);
}

const Color4B& Text::getTextColor() const {
    return _labelRenderer->getTextColor();
}

void Text::setTextHorizontalAlignment(TextHAlignment alignment) {
    _labelRenderer->setHorizontalAlignment(alignment);
}

TextHAlignment Text::getTextHorizontalAlignment() const {
    return _labelRenderer->getHorizontalAlignment();
}

TextVAlignment Text::getTextVerticalAlignment() const {
    return _labelRenderer->getVerticalAlignment();
}

void Text::setTextAreaSize(const Size& size) {
    _textAreaSize = size;
    // With adaptation off the area is just stored; ignoreContentAdaptWithSize(true) applies it
    // later.
    if (_ignoreSize) {
        _labelRenderer->setDimensions(size.width, size.height);
        textChanged();
    }
}

void Text::ignoreContentAdaptWithSize(bool ignore) {
    if (_labelRenderer) {
        if (ignore) {
            _labelRenderer->setDimensions(_textAreaSize.width, _textAreaSize.height);
        } else {
            const Size& area = _customSize;
            _labelRenderer->setDimensions(area.width, area.height);
        }
    }
    // Must follow setDimensions: the base measures the label through getVirtualRendererSize, and
    // would otherwise read the size from the old wrap width.
    Widget::ignoreContentAdaptWithSize(ignore);
}

Size Text::getVirtualRendererSize() const {
    return _labelRenderer ? _labelRenderer->getContentSize() : Size::ZERO;
}

Node* Text::getVirtualRenderer() {
    return _labelRenderer;
}

void Text::onSizeChanged() {
    if (!_labelRenderer) {
        return;
    }
    if (!_ignoreSize) {
        // The text area is the widget: the label wraps and aligns inside it.
        _labelRenderer->setDimensions(_contentSize.width, _contentSize.height);
    }
    // The label sits at the centre of the box: a 200 x 50 widget puts it at (100, 25).
    _labelRenderer->setPosition(_contentSize.width / 2, _contentSize.height / 2);
}

Widget* Text::createCloneInstance() {
    return Text::create();
}

void Text::copySpecialProperties(Widget* model) {
    auto* text = dynamic_cast<Text*>(model);
    if (!text) {
        return;
    }
    _fontName = text->_fontName;
    _fontSize = text->_fontSize;
    _labelRenderer->setTTF(_fontName, _fontSize);
    _labelRenderer->setTextColor(text->getTextColor());
    _labelRenderer->setAlignment(text->getTextHorizontalAlignment(), text->getTextVerticalAlignment());
    _textAreaSize = text->_textAreaSize;
    // Holds just until copyProperties calls ignoreContentAdaptWithSize, which picks the text area
    // or the custom size for the label. The text change below may overwrite _customSize too, and
    // copyProperties restores it first.
    _labelRenderer->setDimensions(_textAreaSize.width, _textAreaSize.height);
    setString(text->getString());
}

}  // namespace ui
}  // namespace cocos2d
