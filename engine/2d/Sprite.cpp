/*
 * Keeps a rectangle of a texture as a ready-made quad and queues it for drawing. Changes of
 * texture or rectangle end in updateQuad, so draw only passes the stored vertices on with the
 * current transform and colour. The texture and the program state are counted by hand: each setter
 * retains the new object, releases the old one and does neither when both are the same.
 */
#include "2d/Sprite.h"

#include "base/Director.h"
#include "base/RefPtr.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"
#include "renderer/backend/ProgramState.h"

namespace cocos2d {

Sprite::Sprite() {
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    updateQuad();
}

Sprite::~Sprite() {
    CC_SAFE_RELEASE(_texture);
    CC_SAFE_RELEASE(_programState);
}

Sprite* Sprite::create() {
    return cocos2d::create<Sprite>();
}

Sprite* Sprite::create(const std::string& filename) {
    return cocos2d::create<Sprite>(&Sprite::initWithFile, filename);
}

Sprite* Sprite::createWithTexture(Texture2D* texture) {
    // The typed pointer selects one of the two overloads; the bare name would be ambiguous to the
    // create template.
    bool (Sprite::*init)(Texture2D*) = &Sprite::initWithTexture;
    return cocos2d::create<Sprite>(init, texture);
}

Sprite* Sprite::createWithTexture(Texture2D* texture, const Rect& rect, bool) {
    bool (Sprite::*init)(Texture2D*, const Rect&) = &Sprite::initWithTexture;
    return cocos2d::create<Sprite>(init, texture, rect);
}

bool Sprite::init() {
    // Succeeds without a texture, whereas the one-argument overload refuses null.
    return initWithTexture(nullptr, Rect::ZERO);
}

bool Sprite::initWithTexture(Texture2D* texture) {
    if (!texture) {
        return false;
    }
    const Size& size = texture->getContentSize();
    return initWithTexture(texture, Rect(0, 0, size.width, size.height));
}

bool Sprite::initWithTexture(Texture2D* texture, const Rect& rect) {
    if (texture != _texture) {
        CC_SAFE_RETAIN(texture);
        CC_SAFE_RELEASE(_texture);
        _texture = texture;
    }
    setTextureRect(rect);
    return true;
}

bool Sprite::initWithFile(const std::string& filename) {
    Texture2D* texture = Director::getInstance()->getTextureCache()->addImage(filename);
    return texture && initWithTexture(texture);
}

bool Sprite::setTexture(const std::string& filename) {
    Texture2D* texture = Director::getInstance()->getTextureCache()->addImage(filename);
    if (!texture) {
        return false;
    }
    const Size& size = texture->getContentSize();
    if (texture != _texture) {
        CC_SAFE_RETAIN(texture);
        CC_SAFE_RELEASE(_texture);
        _texture = texture;
    }
    setTextureRect(Rect(0, 0, size.width, size.height));
    return true;
}

void Sprite::setTexture(Texture2D* texture) {
    if (texture != _texture) {
        CC_SAFE_RETAIN(texture);
        CC_SAFE_RELEASE(_texture);
        _texture = texture;
    }
    // An existing rectangle is kept when the texture changes, but its coordinates still have to be
    // worked out again, because they are fractions of the new texture's pixel size. A null texture
    // also takes the second branch.
    if (_texture && (_rect.size.width <= 0.0f || _rect.size.height <= 0.0f)) {
        const Size& size = _texture->getContentSize();
        setTextureRect(Rect(0, 0, size.width, size.height));
    } else {
        updateQuad();
    }
}

void Sprite::setTextureRect(const Rect& rect) {
    _rect = rect;
    setContentSize(rect.size);
    updateQuad();
}

void Sprite::updateQuad() {
    const float w = _rect.size.width;
    const float h = _rect.size.height;
    // These full-range coordinates stay in use without a texture or with one of zero size, which
    // also avoids a division by zero.
    float u0 = 0, u1 = 1, v0 = 0, v1 = 1;
    if (_texture && _texture->getPixelsWide() > 0 && _texture->getPixelsHigh() > 0) {
        const float pw = static_cast<float>(_texture->getPixelsWide());
        const float ph = static_cast<float>(_texture->getPixelsHigh());
        // A 32 by 32 rectangle at (64, 32) in a 128 by 128 pixel texture gives u from 0.5 to 0.75
        // and v from 0.25 to 0.5.
        u0 = _rect.origin.x / pw;
        u1 = (_rect.origin.x + w) / pw;
        v0 = _rect.origin.y / ph;  // top edge: the rectangle's origin is its top-left corner
        v1 = (_rect.origin.y + h) / ph;
    }
    // The bottom corners take v1, the larger value, because the rectangle's y runs down while the
    // quad's runs up. The vertices stay white since draw passes the tint separately.
    _quad.bl = V2F_C4B_T2F{0, 0, Color4B::WHITE, u0, v1};
    _quad.br = V2F_C4B_T2F{w, 0, Color4B::WHITE, u1, v1};
    _quad.tl = V2F_C4B_T2F{0, h, Color4B::WHITE, u0, v0};
    _quad.tr = V2F_C4B_T2F{w, h, Color4B::WHITE, u1, v0};
}

void Sprite::setProgramState(backend::ProgramState* programState) {
    if (programState == _programState) {
        return;
    }
    CC_SAFE_RETAIN(programState);
    CC_SAFE_RELEASE(_programState);
    _programState = programState;
    // Looked up once per program state instead of on each draw; a null state clears it, so draw
    // skips the uniform.
    _mvpLocation =
        _programState ? _programState->getUniformLocation("u_MVPMatrix") : backend::UniformLocation();
}

void Sprite::draw(Renderer* renderer, const Mat4& transform, uint32_t) {
    if (_rect.size.width == 0.0f || _rect.size.height == 0.0f) {
        return;
    }
    if (_programState && _mvpLocation) {
        // The quad reaches the program in world points, so the projection alone places it.
        const Mat4& projection =
            Director::getInstance()->getMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION);
        _programState->setUniform(_mvpLocation, projection.m, sizeof(projection.m));
    }
    // A sprite with a size but no texture uses the renderer's white texture and so shows as a
    // plain rectangle in its displayed colour.
    _command.init(_globalZOrder, _texture ? _texture->getBackendTexture() : renderer->getWhiteTexture(),
                  _programState, _blendFunc, &_quad, 1, transform,
                  Color4B(_displayedColor, _displayedOpacity));
    _command.setClipRects(&_clipRects);
    renderer->addCommand(&_command);
}

}  // namespace cocos2d
