// A textured quad: a rectangle of a texture (texture points, top-left origin, y down) drawn at
// the rectangle's size as the sprite's content. Colour tints and opacity fades it; negative
// scales mirror it. With a program state of its own the sprite draws through that program:
// the vertex inputs are a_position (world points), a_texCoord and a_color, the sprite's texture
// is on slot 0 ("u_texture"), and "u_MVPMatrix" receives the projection.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "2d/Node.h"
#include "base/BlendFunc.h"
#include "renderer/QuadCommand.h"
#include "renderer/Vertex.h"
#include "renderer/backend/Types.h"

namespace cocos2d {

class Texture2D;

namespace backend {
class ProgramState;
}

class Sprite : public Node {
  public:
    static Sprite* create();
    // An image file looked up through the search paths; null when it cannot be loaded.
    static Sprite* create(const std::string& filename);
    static Sprite* createWithTexture(Texture2D* texture);
    static Sprite* createWithTexture(Texture2D* texture, const Rect& rect, bool rotated = false);

    bool init() override;
    virtual bool initWithTexture(Texture2D* texture);
    virtual bool initWithTexture(Texture2D* texture, const Rect& rect);
    virtual bool initWithFile(const std::string& filename);

    // Shows the whole texture when the sprite had none or an empty rectangle.
    virtual void setTexture(Texture2D* texture);
    // Shows the whole image; false (sprite unchanged) when the file cannot be loaded.
    virtual bool setTexture(const std::string& filename);
    Texture2D* getTexture() const { return _texture; }
    // Also sets the content size to the rectangle's size.
    virtual void setTextureRect(const Rect& rect);
    const Rect& getTextureRect() const { return _rect; }

    void setBlendFunc(const BlendFunc& blendFunc) { _blendFunc = blendFunc; }
    const BlendFunc& getBlendFunc() const { return _blendFunc; }
    // Retained; null returns to the engine's sprite program.
    void setProgramState(backend::ProgramState* programState);
    backend::ProgramState* getProgramState() const { return _programState; }

    // Rectangles in window points that the sprite is drawn inside, and nowhere else (empty: no
    // such bound): the parts of a large sprite that hold only transparent texels then cost no
    // fill. They must not overlap.
    void setClipRects(std::vector<Rect> rects) { _clipRects = std::move(rects); }
    const std::vector<Rect>& getClipRects() const { return _clipRects; }

    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

  protected:
    friend class cocos2d::CreateAccess;
    Sprite();
    ~Sprite() override;

    void updateQuad();

    Texture2D* _texture = nullptr;  // retained
    Rect _rect;
    V2F_C4B_T2F_Quad _quad;
    QuadCommand _command;
    BlendFunc _blendFunc = BlendFunc::ALPHA_NON_PREMULTIPLIED;
    backend::ProgramState* _programState = nullptr;  // retained
    backend::UniformLocation _mvpLocation;
    std::vector<Rect> _clipRects;
};

}  // namespace cocos2d
