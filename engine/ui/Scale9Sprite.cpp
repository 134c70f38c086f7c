/*
 * Turns a texture rectangle, four insets and a content size into at most nine textured quads and
 * queues them for drawing. Setters that affect the geometry raise a dirty flag, and draw rebuilds
 * the quads when it finds the flag set. Choosing a texture selects the whole of it as the
 * rectangle, which also resets the content size, so a custom size has to be set afterwards. Cap
 * insets are likewise worked out against the rectangle in force at the time of the call.
 */
#include "ui/Scale9Sprite.h"

#include <algorithm>

#include "base/Director.h"
#include "base/RefPtr.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"

namespace cocos2d {
namespace ui {

Scale9Sprite::Scale9Sprite() {
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
}

Scale9Sprite::~Scale9Sprite() {
    CC_SAFE_RELEASE(_texture);
}

Scale9Sprite* Scale9Sprite::create() {
    return cocos2d::create<Scale9Sprite>();
}

Scale9Sprite* Scale9Sprite::create(const std::string& file) {
    return cocos2d::create<Scale9Sprite>(&Scale9Sprite::initWithFile, file);
}

// The insets come after loading because the right and bottom ones are derived from the image's
// size.
Scale9Sprite* Scale9Sprite::create(const std::string& file, const Rect& capInsets) {
    Scale9Sprite* sprite = create(file);
    if (sprite) {
        sprite->setCapInsets(capInsets);
    }
    return sprite;
}

Scale9Sprite* Scale9Sprite::createWithTexture(Texture2D* texture) {
    return cocos2d::create<Scale9Sprite>(&Scale9Sprite::initWithTexture, texture);
}

bool Scale9Sprite::init() {
    return Node::init();
}

bool Scale9Sprite::initWithFile(const std::string& file) {
    return init() && setTexture(file);
}

bool Scale9Sprite::initWithTexture(Texture2D* texture) {
    if (!texture || !init()) {
        return false;
    }
    setTexture(texture);
    return true;
}

bool Scale9Sprite::setTexture(const std::string& file) {
    Texture2D* texture = file.empty() ? nullptr : Director::getInstance()->getTextureCache()->addImage(file);
    if (!texture) {
        return false;
    }
    setTexture(texture);
    return true;
}

void Scale9Sprite::setTexture(Texture2D* texture) {
    // Setting the same texture again leaves the reference count alone but still resets the
    // rectangle to the whole texture.
    if (texture != _texture) {
        CC_SAFE_RETAIN(texture);
        CC_SAFE_RELEASE(_texture);
        _texture = texture;
    }
    const Size size = _texture ? _texture->getContentSize() : Size::ZERO;
    setTextureRect(Rect(0, 0, size.width, size.height));
}

void Scale9Sprite::setTextureRect(const Rect& rect) {
    _rect = rect;
    // Marked here as well as in setContentSize, which sees no change when a rectangle of equal
    // size moves to another part of the texture.
    _quadsDirty = true;
    setContentSize(rect.size);
}

void Scale9Sprite::setScale9Enabled(bool enabled) {
    if (_scale9Enabled != enabled) {
        _scale9Enabled = enabled;
        _quadsDirty = true;
    }
}

// Converts a centre rectangle to distances from the four edges. For a 30 by 30 image, origin (10,
// 8) and size (6, 12) give left 10, top 8, right 14 and bottom 10. Values out of range are kept as
// they are and clamped in buildQuads.
void Scale9Sprite::setCapInsets(const Rect& capInsets) {
    if (capInsets.equals(Rect::ZERO)) {
        _insetLeft = _insetTop = _insetRight = _insetBottom = 0.0f;
    } else {
        _insetLeft = capInsets.origin.x;
        _insetTop = capInsets.origin.y;
        _insetRight = _rect.size.width - capInsets.origin.x - capInsets.size.width;
        _insetBottom = _rect.size.height - capInsets.origin.y - capInsets.size.height;
    }
    _quadsDirty = true;
}

// Setting one side alone already ends the default thirds for this direction: with left 10 and
// right still 0, the right column is empty.
void Scale9Sprite::setInsetLeft(float inset) {
    _insetLeft = inset;
    _quadsDirty = true;
}

void Scale9Sprite::setInsetRight(float inset) {
    _insetRight = inset;
    _quadsDirty = true;
}

void Scale9Sprite::setContentSize(const Size& size) {
    if (size != _contentSize) {
        _quadsDirty = true;
    }
    Node::setContentSize(size);
}

// Takes the lower left and upper right corners. Slices without area are dropped, which is how zero
// insets and a collapsed centre vanish. Vertices stay white, since the tint is applied by the draw
// command.
void Scale9Sprite::addQuad(float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1) {
    if (x1 <= x0 || y1 <= y0) {
        return;
    }
    // v0 is the top edge's texture row: textures are stored top row first.
    V2F_C4B_T2F_Quad quad;
    quad.bl = V2F_C4B_T2F{x0, y0, Color4B::WHITE, u0, v1};
    quad.br = V2F_C4B_T2F{x1, y0, Color4B::WHITE, u1, v1};
    quad.tl = V2F_C4B_T2F{x0, y1, Color4B::WHITE, u0, v0};
    quad.tr = V2F_C4B_T2F{x1, y1, Color4B::WHITE, u1, v0};
    _quads.push_back(quad);
}

void Scale9Sprite::buildQuads() {
    _quads.clear();
    // Cleared even when there is nothing to build; setting a texture marks the quads dirty again.
    _quadsDirty = false;
    if (!_texture || _texture->getPixelsWide() <= 0 || _texture->getPixelsHigh() <= 0) {
        return;
    }
    const float w = _contentSize.width;
    const float h = _contentSize.height;
    const float tw = _rect.size.width;
    const float th = _rect.size.height;
    // Texture coordinates per texture point: content size and pixels differ for scaled art.
    const float su = 1.0f / _texture->getContentSize().width;
    const float sv = 1.0f / _texture->getContentSize().height;
    const float u0 = _rect.origin.x * su;
    const float u3 = (_rect.origin.x + tw) * su;
    const float v0 = _rect.origin.y * sv;
    const float v3 = (_rect.origin.y + th) * sv;
    if (!_scale9Enabled) {
        addQuad(0, 0, w, h, u0, v0, u3, v3);
        return;
    }
    float left = _insetLeft;
    float right = _insetRight;
    float top = _insetTop;
    float bottom = _insetBottom;
    // Each direction whose insets were never set takes thirds.
    if (left == 0.0f && right == 0.0f) {
        left = right = tw / 3.0f;
    }
    if (top == 0.0f && bottom == 0.0f) {
        top = bottom = th / 3.0f;
    }
    // The first side is limited to the rectangle and the second to what is left, so slices never
    // cross. With a width of 30, insets 20 and 15 become 20 and 10.
    left = std::max(0.0f, std::min(left, tw));
    right = std::max(0.0f, std::min(right, tw - left));
    top = std::max(0.0f, std::min(top, th));
    bottom = std::max(0.0f, std::min(bottom, th - top));
    // Texture columns and rows of the slices.
    const float u1 = u0 + left * su;
    const float u2 = u3 - right * su;
    const float v1 = v0 + top * sv;
    const float v2 = v3 - bottom * sv;
    // Caps on screen, shrunk together when the box is smaller than they are.
    float capX = 1.0f;
    // Only the screen size shrinks, not the texture columns, so the whole cap stays visible. Caps
    // of 10 and 10 in a box 15 wide are scaled by 0.75 to 7.5 each, and the centre has no width
    // left.
    if (left + right > w && left + right > 0.0f) {
        capX = w / (left + right);
    }
    float capY = 1.0f;
    if (top + bottom > h && top + bottom > 0.0f) {
        capY = h / (top + bottom);
    }
    const float xs[4] = {0.0f, left * capX, w - right * capX, w};
    // Listed downwards to match the texture rows, so entry row + 1 is the lower edge of a slice.
    const float ys[4] = {h, h - top * capY, bottom * capY, 0.0f};  // top to bottom
    const float us[4] = {u0, u1, u2, u3};
    const float vs[4] = {v0, v1, v2, v3};
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            addQuad(xs[col], ys[row + 1], xs[col + 1], ys[row], us[col], vs[row], us[col + 1], vs[row + 1]);
        }
    }
}

void Scale9Sprite::draw(Renderer* renderer, const Mat4& transform, uint32_t) {
    if (_quadsDirty) {
        buildQuads();
    }
    if (_quads.empty() || !_texture) {
        return;
    }
    // The colour is passed with the command, so a change of tint or opacity needs no new quads.
    _command.init(_globalZOrder, _texture->getBackendTexture(), nullptr, _blendFunc, _quads.data(),
                  _quads.size(), transform, Color4B(_displayedColor, _displayedOpacity));
    _command.setClipRects(&_clipRects);
    renderer->addCommand(&_command);
}

}  // namespace ui
}  // namespace cocos2d
