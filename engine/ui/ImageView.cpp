/*
 * Shows a texture through one Scale9Sprite child, made in init, which the other methods
 * re-texture, resize or scale. Loading an image or choosing a rectangle passes the new natural
 * size to the widget, and onSizeChanged fits the sprite to the content size, by stretching slices
 * or by plain scaling. _prevIgnoreSize keeps the adaptation setting while nine-slice mode forces
 * it off.
 */
#include "ui/ImageView.h"

#include "base/RefPtr.h"
#include "ui/Scale9Sprite.h"

namespace cocos2d {
namespace ui {

ImageView::ImageView() = default;
ImageView::~ImageView() = default;

ImageView* ImageView::create() {
    return cocos2d::create<ImageView>();
}

ImageView* ImageView::create(const std::string& imageFileName, TextureResType texType) {
    return cocos2d::create<ImageView>(imageFileName, texType);
}

bool ImageView::init() {
    if (!Widget::init()) {
        return false;
    }
    _imageRenderer = Scale9Sprite::create();
    _imageRenderer->setScale9Enabled(false);
    addProtectedChild(_imageRenderer, -1, -1);
    ignoreContentAdaptWithSize(true);
    return true;
}

bool ImageView::init(const std::string& imageFileName, TextureResType texType) {
    if (!init()) {
        return false;
    }
    loadTexture(imageFileName, texType);
    return true;
}

void ImageView::loadTexture(const std::string& fileName, TextureResType texType) {
    _textureFile = fileName;
    _customTextureRect = false;
    // A type other than LOCAL fails the first test, so setTexture is not tried; the texture is
    // then cleared as for an unreadable file, and setTextureRect does nothing until a load
    // succeeds.
    _textureLoaded = texType == TextureResType::LOCAL && _imageRenderer->setTexture(fileName);
    if (!_textureLoaded) {
        _imageRenderer->setTexture(static_cast<Texture2D*>(nullptr));
    }
    updateContentSizeWithTextureSize(_imageRenderer->getOriginalSize());
}

void ImageView::setTextureRect(const Rect& rect) {
    if (!_textureLoaded) {
        return;
    }
    _textureRect = rect;
    _customTextureRect = true;
    _imageRenderer->setTextureRect(rect);
    _imageRenderer->setCapInsets(_capInsets);
    updateContentSizeWithTextureSize(rect.size);
}

void ImageView::setScale9Enabled(bool enabled) {
    if (_scale9Enabled == enabled) {
        return;
    }
    _scale9Enabled = enabled;
    _imageRenderer->setScale9Enabled(enabled);
    if (enabled) {
        // The setting in force before slicing is stored after the forced change, so that switching
        // slicing off can restore it.
        bool before = _ignoreSize;
        Widget::ignoreContentAdaptWithSize(false);
        _prevIgnoreSize = before;
    } else {
        Widget::ignoreContentAdaptWithSize(_prevIgnoreSize);
    }
    setCapInsets(_capInsets);
    onSizeChanged();
}

void ImageView::setCapInsets(const Rect& capInsets) {
    _capInsets = capInsets;
    _imageRenderer->setCapInsets(capInsets);
}

void ImageView::ignoreContentAdaptWithSize(bool ignore) {
    // While slicing is on, a request for true is dropped, but false is accepted and remembered, so
    // adaptation stays off once slicing ends.
    if (!_scale9Enabled || !ignore) {
        Widget::ignoreContentAdaptWithSize(ignore);
        _prevIgnoreSize = ignore;
    }
}

Size ImageView::getVirtualRendererSize() const {
    return _imageRenderer ? _imageRenderer->getOriginalSize() : Size::ZERO;
}

Node* ImageView::getVirtualRenderer() {
    return _imageRenderer;
}

void ImageView::onSizeChanged() {
    if (!_imageRenderer) {
        return;
    }
    const Size natural = _imageRenderer->getOriginalSize();
    _imageRenderer->setPosition(_contentSize.width / 2, _contentSize.height / 2);
    if (_scale9Enabled) {
        _imageRenderer->setContentSize(_contentSize);
        _imageRenderer->setScale(1.0f);
        return;
    }
    // Undoes a size left by nine-slice mode, since the scale below is relative to the natural
    // size: a 100 by 50 image in a 200 by 50 widget gets scales 2 and 1. An empty image keeps
    // scale 1, which avoids dividing by zero.
    _imageRenderer->setContentSize(natural);
    if (_ignoreSize || natural.width <= 0 || natural.height <= 0) {
        _imageRenderer->setScale(1.0f);
    } else {
        _imageRenderer->setScale(_contentSize.width / natural.width, _contentSize.height / natural.height);
    }
}

Widget* ImageView::createCloneInstance() {
    return ImageView::create();
}

void ImageView::copySpecialProperties(Widget* model) {
    auto* image = dynamic_cast<ImageView*>(model);
    if (!image) {
        return;
    }
    _prevIgnoreSize = image->_prevIgnoreSize;
    setScale9Enabled(image->_scale9Enabled);
    loadTexture(image->_textureFile);
    if (image->_customTextureRect) {
        setTextureRect(image->_textureRect);
    }
    setCapInsets(image->_capInsets);
}

}  // namespace ui
}  // namespace cocos2d
