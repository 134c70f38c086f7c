// An image drawn in nine slices: the four corners keep their size, the edges stretch along
// themselves and the centre both ways, so a small rounded image makes a box of any size. With
// nine-slice scaling off the whole image stretches to the content size.
//
// Insets (cap sizes) are in texture points, measured in from each edge of the texture
// rectangle. A direction whose two insets were never set (both zero) takes a third of the
// rectangle on each side, so setting only the left and right insets keeps the default top and
// bottom ones.
// A box smaller than its two caps shrinks the caps in proportion, so corners never overlap.
//
// The content size is the drawn size; the original size is the texture rectangle's. The
// sprite is tinted and faded by its displayed colour and opacity and blended with source
// alpha, one minus source alpha unless told otherwise.
#pragma once

#include <string>
#include <vector>

#include "2d/Node.h"
#include "base/BlendFunc.h"
#include "renderer/QuadCommand.h"
#include "renderer/Vertex.h"

namespace cocos2d {

class Texture2D;

namespace ui {

class Scale9Sprite : public Node {
  public:
    static Scale9Sprite* create();
    // Null when the image cannot be loaded.
    static Scale9Sprite* create(const std::string& file);
    static Scale9Sprite* create(const std::string& file, const Rect& capInsets);
    static Scale9Sprite* createWithTexture(Texture2D* texture);

    bool init() override;
    virtual bool initWithFile(const std::string& file);
    virtual bool initWithTexture(Texture2D* texture);

    // The whole texture; the content size becomes its size. False (nothing changed) when the
    // file cannot be loaded.
    bool setTexture(const std::string& file);
    void setTexture(Texture2D* texture);
    Texture2D* getTexture() const { return _texture; }
    // Part of the texture (texture points, top-left origin, y down); the original size and
    // the content size become the rectangle's size.
    void setTextureRect(const Rect& rect);
    const Rect& getTextureRect() const { return _rect; }
    const Size& getOriginalSize() const { return _rect.size; }

    void setScale9Enabled(bool enabled);
    bool isScale9Enabled() const { return _scale9Enabled; }
    // x, y: the left and top insets; width, height: the centre's size. Rect::ZERO is "unset".
    void setCapInsets(const Rect& capInsets);
    void setInsetLeft(float inset);
    void setInsetRight(float inset);
    float getInsetLeft() const { return _insetLeft; }
    float getInsetTop() const { return _insetTop; }
    float getInsetRight() const { return _insetRight; }
    float getInsetBottom() const { return _insetBottom; }

    void setPreferredSize(const Size& size) { setContentSize(size); }
    const Size& getPreferredSize() const { return _contentSize; }
    void setContentSize(const Size& size) override;

    void setBlendFunc(const BlendFunc& blendFunc) { _blendFunc = blendFunc; }
    const BlendFunc& getBlendFunc() const { return _blendFunc; }

    // Rectangles in window points that it is drawn inside, and nowhere else (empty: no such
    // bound); they must not overlap.
    void setClipRects(std::vector<Rect> rects) { _clipRects = std::move(rects); }
    const std::vector<Rect>& getClipRects() const { return _clipRects; }

    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

  protected:
    friend class cocos2d::CreateAccess;
    Scale9Sprite();
    ~Scale9Sprite() override;

  private:
    void buildQuads();
    void addQuad(float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1);

    Texture2D* _texture = nullptr;  // retained
    Rect _rect;
    bool _scale9Enabled = true;
    float _insetLeft = 0.0f;
    float _insetTop = 0.0f;
    float _insetRight = 0.0f;
    float _insetBottom = 0.0f;
    BlendFunc _blendFunc = BlendFunc::ALPHA_NON_PREMULTIPLIED;
    bool _quadsDirty = true;
    std::vector<V2F_C4B_T2F_Quad> _quads;
    QuadCommand _command;
    std::vector<Rect> _clipRects;
};

}  // namespace ui
}  // namespace cocos2d
