/*
 * Draws one white quad stretched over the content size and coloured by the command's tint. The
 * tint is read from the displayed colour and opacity on each draw, so colour changes and cascading
 * need no new quad; only a change of size rebuilds it.
 */
#include "2d/LayerColor.h"

#include "base/Director.h"
#include "base/RefPtr.h"
#include "renderer/Renderer.h"

namespace cocos2d {

LayerColor::LayerColor() {
    updateQuad();
}

LayerColor::~LayerColor() = default;

LayerColor* LayerColor::create() {
    return cocos2d::create<LayerColor>();
}

LayerColor* LayerColor::create(const Color4B& color) {
    // The typed pointer picks one overload of initWithColor, which a template argument could not
    // do by itself.
    bool (LayerColor::*init)(const Color4B&) = &LayerColor::initWithColor;
    return cocos2d::create<LayerColor>(init, color);
}

LayerColor* LayerColor::create(const Color4B& color, float width, float height) {
    bool (LayerColor::*init)(const Color4B&, float, float) = &LayerColor::initWithColor;
    return cocos2d::create<LayerColor>(init, color, width, height);
}

bool LayerColor::init() {
    Size size = Director::getInstance()->getWinSize();
    return initWithColor(Color4B(0, 0, 0, 0), size.width, size.height);
}

bool LayerColor::initWithColor(const Color4B& color) {
    Size size = Director::getInstance()->getWinSize();
    return initWithColor(color, size.width, size.height);
}

bool LayerColor::initWithColor(const Color4B& color, float width, float height) {
    if (!Layer::init()) {
        return false;
    }
    // Real and displayed values start out equal; a cascading parent multiplies its own in when the
    // layer is added.
    _realColor = Color3B(color.r, color.g, color.b);
    _displayedColor = _realColor;
    _realOpacity = color.a;
    _displayedOpacity = color.a;
    setContentSize(Size(width, height));
    return true;
}

void LayerColor::setContentSize(const Size& size) {
    Layer::setContentSize(size);
    updateQuad();
}

void LayerColor::updateQuad() {
    const float w = _contentSize.width;
    const float h = _contentSize.height;
    _quad.bl = V2F_C4B_T2F{0, 0, Color4B::WHITE, 0, 0};
    _quad.br = V2F_C4B_T2F{w, 0, Color4B::WHITE, 1, 0};
    _quad.tl = V2F_C4B_T2F{0, h, Color4B::WHITE, 0, 1};
    _quad.tr = V2F_C4B_T2F{w, h, Color4B::WHITE, 1, 1};
}

void LayerColor::draw(Renderer* renderer, const Mat4& transform, uint32_t) {
    // With blending disabled even a fully transparent quad overwrites what is behind it, so it is
    // still drawn.
    if (_displayedOpacity == 0 && !(_blendFunc == BlendFunc::DISABLE)) {
        return;  // nothing to see
    }
    _command.init(_globalZOrder, renderer->getWhiteTexture(), nullptr, _blendFunc, &_quad, 1, transform,
                  Color4B(_displayedColor, _displayedOpacity));
    renderer->addCommand(&_command);
}

}  // namespace cocos2d
