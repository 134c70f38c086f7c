/*
 * Stacks three images and an optional title label as protected children of a widget, and decides
 * which image shows and how large images and button are. Loading an image records its file name
 * and whether it loaded, then updates the button's size and look. The press-state callbacks go
 * through show(), which picks the visible image and ends in updateRenderers(), where images are
 * placed and scaled. The title label is made on demand and affects the button's size only while no
 * normal image is loaded.
 */
#include "ui/Button.h"

#include "2d/Label.h"
#include "base/RefPtr.h"
#include "ui/Scale9Sprite.h"
#include "ui/UIDefaults.h"

namespace cocos2d {
namespace ui {

// The font size given here takes precedence over the default in the class declaration.
Button::Button() : _titleFontSize(kDefaultFontSize), _titleFontName(kDefaultFontName) {}
Button::~Button() = default;

Button* Button::create() {
    return cocos2d::create<Button>();
}

Button* Button::create(const std::string& normalImage, const std::string& selectedImage,
                       const std::string& disableImage, TextureResType texType) {
    return cocos2d::create<Button>(normalImage, selectedImage, disableImage, texType);
}

bool Button::init() {
    if (!Widget::init()) {
        return false;
    }
    _normalRenderer = Scale9Sprite::create();
    _pressedRenderer = Scale9Sprite::create();
    _disabledRenderer = Scale9Sprite::create();
    for (Scale9Sprite* renderer : {_normalRenderer, _pressedRenderer, _disabledRenderer}) {
        renderer->setScale9Enabled(false);
        // Order -2 keeps the images under the title, which is added at -1.
        addProtectedChild(renderer, -2, -1);
    }
    setTouchEnabled(true);
    // With scale-9 still off, this also records true in _prevIgnoreSize.
    ignoreContentAdaptWithSize(true);
    show(Shown::NORMAL);
    return true;
}

bool Button::init(const std::string& normalImage, const std::string& selectedImage,
                  const std::string& disableImage, TextureResType texType) {
    if (!init()) {
        return false;
    }
    loadTextures(normalImage, selectedImage, disableImage, texType);
    return true;
}

bool Button::loadInto(Scale9Sprite* renderer, const std::string& file, TextureResType texType) {
    // Any type other than LOCAL counts as not loaded, as does an empty name.
    bool loaded = !file.empty() && texType == TextureResType::LOCAL && renderer->setTexture(file);
    if (!loaded) {
        // Clears the old image, so that a failed load does not leave it on show. The cast picks
        // the Texture2D* overload, not the one taking a file name.
        renderer->setTexture(static_cast<Texture2D*>(nullptr));
    }
    // Applied after each load, so it does not matter whether the insets or the image were set
    // first.
    renderer->setCapInsets(_capInsets);
    return loaded;
}

void Button::loadTextures(const std::string& normal, const std::string& selected, const std::string& disabled,
                          TextureResType texType) {
    // The names are kept even if loading fails, because copySpecialProperties() loads a clone's
    // images from them.
    _normalFile = normal;
    _pressedFile = selected;
    _disabledFile = disabled;
    _normalLoaded = loadInto(_normalRenderer, normal, texType);
    _pressedLoaded = loadInto(_pressedRenderer, selected, texType);
    _disabledLoaded = loadInto(_disabledRenderer, disabled, texType);
    texturesChanged();
}

void Button::loadTextureNormal(const std::string& normal, TextureResType texType) {
    _normalFile = normal;
    _normalLoaded = loadInto(_normalRenderer, normal, texType);
    texturesChanged();
}

void Button::loadTexturePressed(const std::string& selected, TextureResType texType) {
    _pressedFile = selected;
    _pressedLoaded = loadInto(_pressedRenderer, selected, texType);
    texturesChanged();
}

void Button::loadTextureDisabled(const std::string& disabled, TextureResType texType) {
    _disabledFile = disabled;
    _disabledLoaded = loadInto(_disabledRenderer, disabled, texType);
    texturesChanged();
}

void Button::texturesChanged() {
    // The size comes first, because updateRenderers() scales the images against _contentSize. The
    // state is then shown again, since the choice of image depends on the loaded flags.
    updateContentSizeWithTextureSize(getVirtualRendererSize());
    showState();
}

Size Button::getNormalTextureSize() const {
    return _normalLoaded ? _normalRenderer->getOriginalSize() : Size::ZERO;
}

void Button::setScale9Enabled(bool enabled) {
    if (_scale9Enabled == enabled) {
        return;
    }
    _scale9Enabled = enabled;
    for (Scale9Sprite* renderer : {_normalRenderer, _pressedRenderer, _disabledRenderer}) {
        renderer->setScale9Enabled(enabled);
    }
    if (enabled) {
        // Remembers the setting that scale-9 forces off, so that disabling can restore it: a
        // button that ignored its size stores true here and gets true back later.
        bool before = _ignoreSize;
        Widget::ignoreContentAdaptWithSize(false);
        _prevIgnoreSize = before;
    } else {
        Widget::ignoreContentAdaptWithSize(_prevIgnoreSize);
    }
    // Called directly, because the images are fitted differently in the new mode even when the
    // content size stays the same.
    onSizeChanged();
}

void Button::setCapInsets(const Rect& capInsets) {
    _capInsets = capInsets;
    for (Scale9Sprite* renderer : {_normalRenderer, _pressedRenderer, _disabledRenderer}) {
        renderer->setCapInsets(capInsets);
    }
}

void Button::ignoreContentAdaptWithSize(bool ignore) {
    // A scale-9 button stretches to its content size, so a request to ignore that size is dropped.
    // A request for false goes through and is remembered, so turning scale-9 off later keeps
    // false.
    if (!_scale9Enabled || !ignore) {
        Widget::ignoreContentAdaptWithSize(ignore);
        _prevIgnoreSize = ignore;
    }
}

Size Button::getVirtualRendererSize() const {
    // The normal image decides the size, then a title with text. The pressed and disabled images
    // have no say, so the button does not change size when its state does.
    if (_normalLoaded) {
        return _normalRenderer->getOriginalSize();
    }
    if (_titleRenderer && !_titleRenderer->getString().empty()) {
        return _titleRenderer->getContentSize();
    }
    return Size::ZERO;
}

Node* Button::getVirtualRenderer() {
    switch (_shown) {
        case Shown::PRESSED:
            return _pressedLoaded ? _pressedRenderer : _normalRenderer;
        case Shown::DISABLED:
            return _disabledLoaded ? _disabledRenderer : _normalRenderer;
        case Shown::NORMAL:
            break;
    }
    // Also the answer when no image is loaded: an empty renderer, not null. Each return is one of
    // the three Scale9Sprites, which the cast in show() relies on.
    return _normalRenderer;
}

void Button::setPressedActionEnabled(bool enabled) {
    _pressedActionEnabled = enabled;
    // Applied at once, so that a change made while the button is held is visible.
    updateRenderers();
}

void Button::setZoomScale(float scale) {
    _zoomScale = scale;
    updateRenderers();
}

// ---- title

Label* Button::getTitleRenderer() {
    if (!_titleRenderer) {
        _titleRenderer = Label::createWithTTF("", _titleFontName, _titleFontSize);
        _titleRenderer->setAlignment(TextHAlignment::CENTER, TextVAlignment::CENTER);
        _titleRenderer->setTextColor(Color4B(_titleColor, 255));
        addProtectedChild(_titleRenderer, -1, -1);
        updateTitleLocation();
    }
    return _titleRenderer;
}

void Button::setTitleText(const std::string& text) {
    // Clearing the title of a button that has none must not create a label.
    if (!_titleRenderer && text.empty()) {
        return;
    }
    getTitleRenderer()->setString(text);
    if (!_normalLoaded) {
        // A title-only button is as large as its title.
        updateContentSizeWithTextureSize(getVirtualRendererSize());
    }
    // Comes after any resize, as it reads _contentSize. It centres the title even if the size
    // stayed the same, undoing a caller's own placement.
    updateTitleLocation();
}

std::string Button::getTitleText() const {
    return _titleRenderer ? _titleRenderer->getString() : std::string();
}

void Button::setTitleColor(const Color3B& color) {
    _titleColor = color;
    getTitleRenderer()->setTextColor(Color4B(color, 255));
}

void Button::setTitleFontSize(float size) {
    // Stored before getTitleRenderer(), which builds a new label from this value.
    _titleFontSize = size;
    getTitleRenderer()->setTTF(_titleFontName, size);
    if (!_normalLoaded) {
        updateContentSizeWithTextureSize(getVirtualRendererSize());
    }
    updateTitleLocation();
}

void Button::setTitleFontName(const std::string& fontName) {
    _titleFontName = fontName.empty() ? std::string(kDefaultFontName) : fontName;
    getTitleRenderer()->setTTF(_titleFontName, _titleFontSize);
    if (!_normalLoaded) {
        updateContentSizeWithTextureSize(getVirtualRendererSize());
    }
    updateTitleLocation();
}

void Button::updateTitleLocation() {
    if (_titleRenderer) {
        _titleRenderer->setPosition(_contentSize.width / 2, _contentSize.height / 2);
    }
}

// ---- look

void Button::onSizeChanged() {
    // Both calls check their own pointers, so a size change before the images or title exist is
    // harmless.
    updateRenderers();
    updateTitleLocation();
}

void Button::updateRenderers() {
    if (!_normalRenderer) {
        return;  // still in Widget::init
    }
    const bool zoom = _pressedActionEnabled && _shown == Shown::PRESSED;
    const float z = zoom ? 1.0f + _zoomScale : 1.0f;
    for (Scale9Sprite* renderer : {_normalRenderer, _pressedRenderer, _disabledRenderer}) {
        const Size natural = renderer->getOriginalSize();
        renderer->setPosition(_contentSize.width / 2, _contentSize.height / 2);
        if (_scale9Enabled) {
            renderer->setContentSize(_contentSize);
            renderer->setScale(z);
        } else {
            // Puts back the image's own size, which scale-9 mode may have replaced with the
            // button's.
            renderer->setContentSize(natural);
            // The zero checks also keep the divisions below from dividing by zero.
            if (_ignoreSize || natural.width <= 0 || natural.height <= 0) {
                renderer->setScale(z);
            } else {
                // A 100x50 image in a 200x50 button pressed at zoom 0.1 gets scales 1.1 * 200 /
                // 100 = 2.2 and 1.1 * 50 / 50 = 1.1.
                renderer->setScale(z * _contentSize.width / natural.width,
                                   z * _contentSize.height / natural.height);
            }
        }
    }
    // With the pressed action off, a title scale set by the caller is left alone.
    if (_titleRenderer && _pressedActionEnabled) {
        _titleRenderer->setScale(z);
    }
}

void Button::show(Shown state) {
    // Set first, because getVirtualRenderer() reads it. It stays PRESSED even when the normal
    // image stands in, so the zoom still applies.
    _shown = state;
    Scale9Sprite* visible = static_cast<Scale9Sprite*>(getVirtualRenderer());
    for (Scale9Sprite* renderer : {_normalRenderer, _pressedRenderer, _disabledRenderer}) {
        renderer->setVisible(renderer == visible);
    }
    updateRenderers();
}

void Button::onPressStateChangedToNormal() {
    // Before init() has made the images there is nothing to switch; init() itself ends by showing
    // NORMAL.
    if (_normalRenderer) {
        show(Shown::NORMAL);
    }
}

void Button::onPressStateChangedToPressed() {
    if (_normalRenderer) {
        show(Shown::PRESSED);
    }
}

void Button::onPressStateChangedToDisabled() {
    if (_normalRenderer) {
        show(Shown::DISABLED);
    }
}

// ---- clone

Widget* Button::createCloneInstance() {
    return Button::create();
}

void Button::copySpecialProperties(Widget* model) {
    auto* button = dynamic_cast<Button*>(model);
    // A model of another widget type has nothing here to copy.
    if (!button) {
        return;
    }
    _prevIgnoreSize = button->_prevIgnoreSize;
    setScale9Enabled(button->_scale9Enabled);
    setCapInsets(button->_capInsets);
    loadTextures(button->_normalFile, button->_pressedFile, button->_disabledFile);
    // Only a model that has a label gives the clone one; the title setters would otherwise create
    // it.
    if (button->_titleRenderer) {
        setTitleFontName(button->_titleFontName);
        setTitleFontSize(button->_titleFontSize);
        setTitleColor(button->_titleColor);
        setTitleText(button->getTitleText());
    }
    setPressedActionEnabled(button->_pressedActionEnabled);
    setZoomScale(button->_zoomScale);
}

}  // namespace ui
}  // namespace cocos2d
