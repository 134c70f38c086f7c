// Textured, coloured quads in node space: sprites, labels, colour layers. The renderer copies
// the quads into the frame's vertex stream when the command is added (transformed to world
// points and tinted), so the node may change them right after; consecutive quads with the same
// texture, program state and blend are drawn in one call.
#pragma once

#include <cstddef>
#include <vector>

#include "base/BlendFunc.h"
#include "base/Color.h"
#include "math/Mat4.h"
#include "math/Rect.h"
#include "renderer/RenderCommand.h"
#include "renderer/Vertex.h"

namespace cocos2d {

namespace backend {
class ProgramState;
class TextureBackend;
}  // namespace backend

class QuadCommand : public RenderCommand {
  public:
    QuadCommand() : RenderCommand(Type::QUAD_COMMAND) {}

    // tint multiplies every vertex colour (white leaves them).
    void init(float globalZOrder, backend::TextureBackend* texture, backend::ProgramState* programState,
              const BlendFunc& blend, const V2F_C4B_T2F_Quad* quads, std::size_t quadCount,
              const Mat4& modelView, const Color4B& tint = Color4B::WHITE) {
        _globalZOrder = globalZOrder;
        _texture = texture;
        _programState = programState;
        _blend = blend;
        _quads = quads;
        _quadCount = quadCount;
        _modelView = &modelView;
        _tint = tint;
    }

    backend::TextureBackend* getTexture() const { return _texture; }
    backend::ProgramState* getProgramState() const { return _programState; }
    const BlendFunc& getBlendFunc() const { return _blend; }
    const V2F_C4B_T2F_Quad* getQuads() const { return _quads; }
    std::size_t getQuadCount() const { return _quadCount; }
    const Mat4& getModelView() const { return *_modelView; }
    const Color4B& getTint() const { return _tint; }

    // Rectangles in window points: the quads are drawn once inside each (and inside the scissor
    // when it is on), and nowhere else. Null or empty: drawn wherever they reach. The parts of a
    // quad that show only transparent texels need no fill; the rectangles must not overlap, or
    // a blended quad is laid twice where they do. Kept by pointer: the caller's until the frame
    // is rendered.
    void setClipRects(const std::vector<Rect>* rects) { _clipRects = rects; }
    const std::vector<Rect>* getClipRects() const { return _clipRects; }

  private:
    backend::TextureBackend* _texture = nullptr;
    backend::ProgramState* _programState = nullptr;
    BlendFunc _blend = BlendFunc::ALPHA_NON_PREMULTIPLIED;
    const V2F_C4B_T2F_Quad* _quads = nullptr;
    std::size_t _quadCount = 0;
    const Mat4* _modelView = nullptr;
    Color4B _tint = Color4B::WHITE;
    const std::vector<Rect>* _clipRects = nullptr;
};

}  // namespace cocos2d
