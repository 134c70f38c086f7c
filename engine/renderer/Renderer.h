// Runs a frame's render queue: commands in the order they were added, stable-sorted by global
// z. Quads are copied into one vertex stream as they are added and uploaded once per frame;
// runs of quads that share program state and blend become one draw. With the engine's sprite
// program a run may use up to eight textures (each vertex says which; such a run draws with a
// program that picks among them, which a software rasterizer pays for by sampling all of them
// for every fragment, so only runs that cover few points in all are widened this way), so
// labels, the small boxes under them and icons in between still draw together; a program state
// of the caller's own samples one texture, so its runs share one. Custom and callback commands
// end a run, so a callback's GL state change (scissor) applies exactly from its place in the
// queue.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/BlendFunc.h"
#include "base/Color.h"
#include "math/Mat4.h"
#include "renderer/Vertex.h"

namespace cocos2d {

class RenderCommand;
class QuadCommand;
class CustomCommand;
class CallbackCommand;

namespace backend {
class ProgramState;
class TextureBackend;
}  // namespace backend

class Renderer {
  public:
    // A rectangle in window points.
    struct ScissorRect {
        float x = 0, y = 0, width = 0, height = 0;
        bool operator==(const ScissorRect& o) const {
            return x == o.x && y == o.y && width == o.width && height == o.height;
        }
    };

    Renderer();
    ~Renderer();

    // GL objects; needs the view's context current. Safe to call again.
    void init();
    void destroyGLObjects();

    void addCommand(RenderCommand* command);
    // Starts a frame: clears colour, depth and stencil with the scissor test off. When the first
    // thing the queue draws is a plain opaque quad over the whole framebuffer (a window-sized
    // LayerColor, say), the clear takes its colour and render() leaves the quad out: the same
    // pixels for a fraction of the fill.
    void clear();
    // Draws and empties the queue.
    void render();
    // True when the queued frame would draw exactly what the last rendered one drew: the same
    // commands in the same order with the same vertices, textures, blends and draw ranges, no
    // texture, uniform or buffer changed since (FrameContent), and the same projection, clear
    // colour and framebuffer size. Such a frame need not be drawn: the last one is still shown.
    // The vertices are told by a hash taken as they are queued (VertexHash), so the test costs
    // a few words per command, not a second pass over the vertex stream.
    bool repeatsLastFrame();
    // Empties the queue without drawing; the statistics stay those of the last rendered frame.
    void discard();

    // Scissor in window points, converted with the view's scale and viewport offset; applied at
    // once, so call these from callback commands while the queue runs.
    void setScissorTest(bool enabled);
    bool getScissorTest() const { return _scissorEnabled; }
    void setScissorRect(float x, float y, float width, float height);
    const ScissorRect& getScissorRect() const { return _scissorRect; }

    void setClearColor(const Color4F& color) { _clearColor = color; }
    const Color4F& getClearColor() const { return _clearColor; }

    // The program state quads use when their command names none: the sprite program with the
    // projection as u_MVPMatrix.
    backend::ProgramState* getDefaultQuadProgramState() const { return _defaultQuadState; }
    backend::TextureBackend* getWhiteTexture() const { return _whiteTexture; }

    // Statistics of the last rendered frame.
    std::size_t getDrawCalls() const { return _drawCalls; }
    std::size_t getDrawnVertices() const { return _drawnVertices; }
    std::size_t getQueuedCommands() const { return _lastQueueSize; }

  private:
    static const int MAX_RUN_TEXTURES = 8;

    // The stream's vertex: a quad vertex plus the slot of its run's texture.
    struct StreamVertex {
        float x, y;
        Color4B color;
        float u, v;
        float textureSlot;
    };

    struct Item {
        RenderCommand* command;  // custom and callback commands
        float z;
        uint32_t sequence;
        uint32_t textures[MAX_RUN_TEXTURES];  // quads: GL textures by slot
        uint32_t textureCount;
        float area;                           // quads: points covered (counted up to a limit)
        backend::ProgramState* programState;  // quads: retained until the frame ends
        BlendFunc blend;
        uint32_t firstVertex;
        uint32_t vertexCount;
        // Quads: every one writes an alpha of one under a source-alpha blend, so the run is
        // drawn without the blend. The pixels are the same; the blend would read each of them.
        bool opaque = false;
        // Quads: drawn once inside each of these rectangles of _clipRects (none: once).
        uint32_t firstClip = 0;
        uint32_t clipCount = 0;
    };

    // What decides a frame's pixels besides FrameContent, per queued item.
    struct ItemKey {
        const RenderCommand* command;
        float z;
        uint32_t textures[MAX_RUN_TEXTURES];
        uint32_t textureCount;
        const backend::ProgramState* programState;
        BlendFunc blend;
        uint32_t firstVertex;
        uint32_t vertexCount;
        // Custom commands: their draw.
        int drawType;
        int primitive;
        float lineWidth;
        std::size_t drawStart;
        std::size_t drawCount;
        bool customBlend;
        uint32_t clipCount;
        bool operator==(const ItemKey& other) const;
    };
    // Three lanes of 64 bits, each folding one of the three 8-byte words of every stream vertex
    // in turn: lane = (rotl(lane, 23) ^ word) * odd constant. Each step is a bijection of the
    // lane for a given word, and of the word for a given lane, so two streams of one length that
    // differ in a single word always differ in that lane; for two streams differing in more
    // words to match, every lane must come out the same, which the rotation (no bit stays in its
    // place, as it would under a plain multiply, where two flipped sign bits cancel) leaves to
    // chance: about one frame in 2^64 per lane for changes that are not built to collide. Such a
    // frame would show the last frame until the next change; the frames of this program are
    // made by its own nodes, not by anyone choosing vertices to collide.
    struct VertexHash {
        uint64_t lanes[3] = {0x9E3779B97F4A7C15ull, 0xC2B2AE3D27D4EB4Full, 0x165667B19E3779F9ull};
        void add(const StreamVertex* vertices, std::size_t count);
        bool operator==(const VertexHash& o) const {
            return lanes[0] == o.lanes[0] && lanes[1] == o.lanes[1] && lanes[2] == o.lanes[2];
        }
    };
    struct FrameKey {
        std::vector<ItemKey> items;
        std::size_t vertexCount = 0;
        VertexHash vertices;
        std::vector<ScissorRect> clipRects;
        uint64_t contentGeneration = 0;
        float projection[16] = {};
        Color4F clearColor;
        int framebufferWidth = 0;
        int framebufferHeight = 0;
    };
    void captureFrameKey(FrameKey& key) const;

    void addQuads(const QuadCommand* command);
    void drawQuadRun(const Item& item);
    void drawCustom(CustomCommand* command);
    void applyScissor(const ScissorRect& rect);  // GL only: _scissorRect stays
    void setBlend(bool enabled, const BlendFunc& blend);
    void forgetGLState();
    void ensureQuadIndices(std::size_t quads);

    std::vector<Item> _queue;
    std::vector<StreamVertex> _vertices;
    // The last rendered frame, to tell a frame that repeats it.
    bool _hasLastFrame = false;
    FrameKey _lastFrame;
    FrameKey _queuedFrame;
    VertexHash _queuedVertices;  // of _vertices, as they were added
    bool _needsSort = false;
    uint32_t _sequence = 0;

    bool _initialized = false;
    unsigned int _streamVao = 0;
    unsigned int _streamBuffer = 0;
    unsigned int _quadIndexBuffer = 0;
    std::size_t _streamCapacity = 0;     // bytes
    std::size_t _quadIndexCapacity = 0;  // quads
    backend::ProgramState* _defaultQuadState = nullptr;
    // Draw default runs of several textures: 2, 4 and 8 slots.
    backend::ProgramState* _multiTextureStates[3] = {nullptr, nullptr, nullptr};
    backend::TextureBackend* _whiteTexture = nullptr;

    // Cached GL state; unknown after a callback.
    bool _blendKnown = false;
    bool _blendEnabled = false;
    BlendFunc _blendFunc = BlendFunc::DISABLE;
    unsigned int _boundVao = 0;
    uint32_t _boundTextures[MAX_RUN_TEXTURES] = {};
    const backend::ProgramState* _appliedState = nullptr;

    // The queue's first item (by z, then sequence) when it starts with a quad the clear stands
    // in for; its first quad is then not drawn. Set by clear(), forgotten by discard().
    bool takeBackdrop(Color4F* colour);
    bool _hasBackdrop = false;
    uint32_t _backdropSequence = 0;

    bool _scissorEnabled = false;
    std::vector<ScissorRect> _clipRects;  // the frame's, for the quad runs that have them
    ScissorRect _scissorRect;
    Color4F _clearColor = Color4F(0, 0, 0, 1);

    std::size_t _drawCalls = 0;
    std::size_t _drawnVertices = 0;
    std::size_t _lastQueueSize = 0;
};

}  // namespace cocos2d
