// A layer filled with one colour; the colour's alpha is the layer's opacity. Blends with
// source alpha, one minus source alpha unless told otherwise.
#pragma once

#include "2d/Layer.h"
#include "base/BlendFunc.h"
#include "renderer/QuadCommand.h"
#include "renderer/Vertex.h"

namespace cocos2d {

class LayerColor : public Layer {
  public:
    static LayerColor* create();
    // As large as the design resolution.
    static LayerColor* create(const Color4B& color);
    static LayerColor* create(const Color4B& color, float width, float height);

    bool init() override;
    bool initWithColor(const Color4B& color);
    bool initWithColor(const Color4B& color, float width, float height);

    void setContentSize(const Size& size) override;
    void changeWidth(float width) { setContentSize(Size(width, _contentSize.height)); }
    void changeHeight(float height) { setContentSize(Size(_contentSize.width, height)); }
    void setBlendFunc(const BlendFunc& blendFunc) { _blendFunc = blendFunc; }
    const BlendFunc& getBlendFunc() const { return _blendFunc; }

    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

  protected:
    friend class cocos2d::CreateAccess;
    LayerColor();
    ~LayerColor() override;

  private:
    void updateQuad();
    V2F_C4B_T2F_Quad _quad;
    QuadCommand _command;
    BlendFunc _blendFunc = BlendFunc::ALPHA_NON_PREMULTIPLIED;
};

}  // namespace cocos2d
