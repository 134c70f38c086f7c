/*
 * Draws the bar with one protected sprite. Direction, percentage, image and widget size meet in
 * layoutBar, which works out the sprite's position, visible part and scale afresh; a change to one
 * of them ends in a call to it. Nine-slicing also takes over the ignore-size switch: while it is
 * on the widget keeps a size of its own, and the earlier choice waits in _prevIgnoreSize.
 */
#include "ui/LoadingBar.h"

#include <algorithm>

#include "base/RefPtr.h"
#include "renderer/Texture2D.h"
#include "ui/Scale9Sprite.h"

namespace cocos2d {
namespace ui {

LoadingBar::LoadingBar() = default;
LoadingBar::~LoadingBar() = default;

LoadingBar* LoadingBar::create() {
    return cocos2d::create<LoadingBar>();
}

LoadingBar* LoadingBar::create(const std::string& textureName, float percentage) {
    return create(textureName, TextureResType::LOCAL, percentage);
}

LoadingBar* LoadingBar::create(const std::string& textureName, TextureResType texType, float percentage) {
    LoadingBar* bar = create();
    if (bar) {
        bar->loadTexture(textureName, texType);
        bar->setPercent(percentage);
    }
    return bar;
}

bool LoadingBar::init() {
    if (!Widget::init()) {
        return false;
    }
    // Must come before setDirection, which uses the sprite unchecked. layoutBar does check, so a
    // size change arriving before this point does nothing.
    _barRenderer = Scale9Sprite::create();
    _barRenderer->setScale9Enabled(false);
    addProtectedChild(_barRenderer, -1, -1);
    ignoreContentAdaptWithSize(true);
    setDirection(Direction::LEFT);
    return true;
}

void LoadingBar::loadTexture(const std::string& texture, TextureResType texType) {
    _textureFile = texture;
    // An empty name, a type other than LOCAL and a failed load all count as not loaded, and the
    // previous image is then dropped.
    bool loaded = !texture.empty() && texType == TextureResType::LOCAL && _barRenderer->setTexture(texture);
    if (!loaded) {
        _barRenderer->setTexture(static_cast<Texture2D*>(nullptr));
    }
    _barRenderer->setCapInsets(_capInsets);
    updateContentSizeWithTextureSize(getVirtualRendererSize());
    layoutBar();
}

void LoadingBar::setDirection(Direction direction) {
    _direction = direction;
    // The anchor sits on the edge the bar starts from, so a change in width moves only the other
    // end.
    _barRenderer->setAnchorPoint(direction == Direction::LEFT ? Vec2::ANCHOR_MIDDLE_LEFT
                                                              : Vec2::ANCHOR_MIDDLE_RIGHT);
    layoutBar();
}

void LoadingBar::setPercent(float percent) {
    _percent = std::max(0.0f, std::min(100.0f, percent));
    layoutBar();
}

void LoadingBar::setScale9Enabled(bool enabled) {
    if (_scale9Enabled == enabled) {
        return;
    }
    _scale9Enabled = enabled;
    _barRenderer->setScale9Enabled(enabled);
    if (enabled) {
        // Read before the next call changes it; this is the choice that returns when slicing is
        // switched off.
        bool before = _ignoreSize;
        Widget::ignoreContentAdaptWithSize(false);
        _prevIgnoreSize = before;
    } else {
        Widget::ignoreContentAdaptWithSize(_prevIgnoreSize);
    }
    layoutBar();
}

void LoadingBar::setCapInsets(const Rect& capInsets) {
    _capInsets = capInsets;
    _barRenderer->setCapInsets(capInsets);
}

// While slicing is on, a request to follow the image's size is ignored. A request for false
// passes, and also becomes the value restored later.
void LoadingBar::ignoreContentAdaptWithSize(bool ignore) {
    if (!_scale9Enabled || !ignore) {
        Widget::ignoreContentAdaptWithSize(ignore);
        _prevIgnoreSize = ignore;
    }
}

// The size of the whole image, not of the filled part, so the percentage never affects the
// widget's size.
Size LoadingBar::getVirtualRendererSize() const {
    if (_barRenderer && _barRenderer->getTexture()) {
        return _barRenderer->getTexture()->getContentSize();
    }
    return Size::ZERO;
}

Node* LoadingBar::getVirtualRenderer() {
    return _barRenderer;
}

void LoadingBar::onSizeChanged() {
    layoutBar();
}

void LoadingBar::layoutBar() {
    if (!_barRenderer) {
        return;
    }
    const float w = _contentSize.width;
    const float h = _contentSize.height;
    const float fraction = _percent / 100.0f;
    const Size texture = getVirtualRendererSize();
    _barRenderer->setPosition(_direction == Direction::LEFT ? 0.0f : w, h / 2);
    _barRenderer->setVisible(fraction > 0.0f && texture.width > 0.0f);
    // Also guards the divisions by the texture's size below.
    if (texture.width <= 0.0f || texture.height <= 0.0f) {
        return;
    }
    if (_scale9Enabled) {
        // The whole image is kept and only the sprite's size shrinks: a bar 300 wide at 40 percent
        // becomes 120. The scale returns to 1 because the unsliced path may have left a stretch
        // behind.
        _barRenderer->setTextureRect(Rect(0, 0, texture.width, texture.height));
        _barRenderer->setContentSize(Size(w * fraction, h));
        _barRenderer->setScale(1.0f);
        return;
    }
    // The filled end of the image, stretched as the whole image would be.
    const float shown = texture.width * fraction;
    // Filling from the right shows the right end of the image: a texture 200 wide at 25 percent
    // shows 50 from x 150. In a widget 400 wide the scale is 2, so it covers 100, a quarter of the
    // widget.
    const float x = _direction == Direction::LEFT ? 0.0f : texture.width - shown;
    _barRenderer->setTextureRect(Rect(x, 0, shown, texture.height));
    _barRenderer->setScale(w / texture.width, h / texture.height);
}

Widget* LoadingBar::createCloneInstance() {
    return LoadingBar::create();
}

void LoadingBar::copySpecialProperties(Widget* model) {
    auto* bar = dynamic_cast<LoadingBar*>(model);
    if (!bar) {
        return;
    }
    _prevIgnoreSize = bar->_prevIgnoreSize;
    setScale9Enabled(bar->_scale9Enabled);
    // Stored before the image is loaded, since loadTexture applies the insets again.
    setCapInsets(bar->_capInsets);
    loadTexture(bar->_textureFile);
    setDirection(bar->_direction);
    setPercent(bar->_percent);
}

}  // namespace ui
}  // namespace cocos2d
