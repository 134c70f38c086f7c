/*
 * Collects a frame's commands in a queue and draws them in order of z, merging neighbouring quads
 * into shared draw calls. addCommand() writes quads into one vertex array, already in world points
 * and tinted, and queues other commands by pointer. clear() belongs between queueing and render(),
 * because it may paint a first quad that fills the screen as the clear colour and have render()
 * skip it. render() records a key of the frame, sorts, uploads the vertices together and draws;
 * repeatsLastFrame() compares a newly filled queue with that key. Bound GL state is cached between
 * draws and forgotten after callbacks, which may change it.
 */
#include "renderer/Renderer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "base/Director.h"
#include "platform/GLView.h"
#include "renderer/CallbackCommand.h"
#include "renderer/CustomCommand.h"
#include "renderer/FrameContent.h"
#include "renderer/QuadCommand.h"
#include "renderer/backend/ProgramCache.h"
#include "renderer/backend/ProgramState.h"
#include "renderer/backend/TextureBackend.h"

namespace cocos2d {

namespace {

// On a software rasterizer the multi-texture program samples every texture it has for each
// fragment (a branch on the texture index runs all of its cases), and each texture sampled beyond
// the first costs about as much as a draw call of its own spread over some 2,400 pixels. So a run
// takes a further texture only while the points it covers, times the textures its program samples
// beyond the first, stay within this budget: labels and the small boxes and icons between them
// still share a draw, but buttons, images and anything larger draw one texture per call.
constexpr float kWideRunBudget = 2048.0f;

// The textures the program of a run of `textures` samples: 1, 2, 4 or 8.
uint32_t programSlots(uint32_t textures) {
    return textures <= 1 ? 1 : (textures <= 2 ? 2 : (textures <= 4 ? 4 : 8));
}

// An area of 600 with 4 textures costs 600 * 3 = 1800 and fits; a fifth texture needs the 8-slot
// program, 600 * 7 = 4200, and does not. One texture fits at any size.
bool wideRunFits(float area, uint32_t textures) {
    return textures <= 1 || area * static_cast<float>(programSlots(textures) - 1) <= kWideRunBudget;
}

}  // namespace

Renderer::Renderer() {
    _queue.reserve(1024);
    _vertices.reserve(16384);
}

// Deletes GL objects if init() has run, so the context must still be current then.
Renderer::~Renderer() {
    destroyGLObjects();
}

// Does its work once until destroyGLObjects() clears the flag, after which it can build everything
// again.
void Renderer::init() {
    if (_initialized) {
        return;
    }
    _initialized = true;
    glGenVertexArrays(1, &_streamVao);
    glGenBuffers(1, &_streamBuffer);
    glGenBuffers(1, &_quadIndexBuffer);
    glBindVertexArray(_streamVao);
    glBindBuffer(GL_ARRAY_BUFFER, _streamBuffer);
    // In bytes: 262144 hold 10922 vertices of 24 bytes, or 2730 whole quads, before render() has
    // to enlarge the buffer.
    _streamCapacity = 256 * 1024;
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(_streamCapacity), nullptr, GL_STREAM_DRAW);
    const GLsizei stride = sizeof(StreamVertex);
    glEnableVertexAttribArray(backend::Program::ATTRIB_POSITION);
    glVertexAttribPointer(backend::Program::ATTRIB_POSITION, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(StreamVertex, x)));
    glEnableVertexAttribArray(backend::Program::ATTRIB_COLOR);
    glVertexAttribPointer(backend::Program::ATTRIB_COLOR, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          reinterpret_cast<const void*>(offsetof(StreamVertex, color)));
    glEnableVertexAttribArray(backend::Program::ATTRIB_TEXCOORD);
    glVertexAttribPointer(backend::Program::ATTRIB_TEXCOORD, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(StreamVertex, u)));
    glEnableVertexAttribArray(backend::Program::ATTRIB_TEXTURE_INDEX);
    glVertexAttribPointer(backend::Program::ATTRIB_TEXTURE_INDEX, 1, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(StreamVertex, textureSlot)));
    // The vertex array records this binding, so ensureQuadIndices() and the draws need to bind
    // only the array.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _quadIndexBuffer);
    glBindVertexArray(0);
    ensureQuadIndices(4096);

    _defaultQuadState = new backend::ProgramState(backend::ProgramCache::getInstance()->getBuiltinProgram(
        backend::ProgramType::POSITION_TEXTURE_COLOR));
    // A sampler uniform takes the number of a texture unit, not a texture handle.
    int unit = 0;
    _defaultQuadState->setUniform(_defaultQuadState->getUniformLocation("u_texture"), &unit, sizeof(unit));
    const int units[MAX_RUN_TEXTURES] = {0, 1, 2, 3, 4, 5, 6, 7};
    // Makes the programs for 2, 4 and 8 textures at indices 0, 1 and 2, the order drawQuadRun()
    // relies on when it picks one.
    for (int i = 0; i < 3; ++i) {
        const int slots = 2 << i;
        _multiTextureStates[i] =
            new backend::ProgramState(backend::ProgramCache::getInstance()->getMultiTextureProgram(slots));
        _multiTextureStates[i]->setUniform(_multiTextureStates[i]->getUniformLocation("u_textures"), units,
                                           sizeof(int) * static_cast<std::size_t>(slots));
    }

    // Quads without a texture sample this single white texel, so the textured program serves them
    // too. takeBackdrop() recognises plain coloured quads by it.
    const uint8_t white[4] = {255, 255, 255, 255};
    _whiteTexture = new backend::TextureBackend();
    _whiteTexture->init(1, 1, backend::PixelFormat::RGBA8888, white);

    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);  // sprites with a negative scale turn their quads over
    glEnable(GL_PROGRAM_POINT_SIZE);
    forgetGLState();
}

void Renderer::destroyGLObjects() {
    if (!_initialized) {
        return;
    }
    // Quad runs hold a reference to their program state, taken in addQuads(). Items for other
    // commands have null here.
    for (Item& item : _queue) {
        if (item.programState) {
            item.programState->release();
        }
    }
    _queue.clear();
    _vertices.clear();
    _queuedVertices = VertexHash();
    _clipRects.clear();
    if (_defaultQuadState) {
        _defaultQuadState->release();
        _defaultQuadState = nullptr;
    }
    for (backend::ProgramState*& state : _multiTextureStates) {
        if (state) {
            state->release();
            state = nullptr;
        }
    }
    if (_whiteTexture) {
        _whiteTexture->release();
        _whiteTexture = nullptr;
    }
    glDeleteBuffers(1, &_streamBuffer);
    glDeleteBuffers(1, &_quadIndexBuffer);
    glDeleteVertexArrays(1, &_streamVao);
    _streamBuffer = _quadIndexBuffer = _streamVao = 0;
    _streamCapacity = 0;
    _quadIndexCapacity = 0;
    _initialized = false;
    // The first frame after a new init() must be drawn even if its queue equals the last one.
    _hasLastFrame = false;
}

// Indices count from vertex 0 and each draw adds its run's first vertex, so the buffer need only
// be as long as the longest run, not the whole frame.
void Renderer::ensureQuadIndices(std::size_t quads) {
    if (quads <= _quadIndexCapacity) {
        return;
    }
    // At least doubling keeps uploads rare: asking for 5000 quads when 4096 fit makes room for
    // 8192.
    std::size_t capacity = std::max(quads, _quadIndexCapacity * 2);
    std::vector<uint32_t> indices(capacity * 6);
    for (std::size_t q = 0; q < capacity; ++q) {
        // Quad 2 starts at vertex 8 and gets the triangles 8, 9, 10 and 10, 9, 11, which share the
        // edge from 9 to 10.
        uint32_t v = static_cast<uint32_t>(q * 4);
        // Vertices bottom-left, bottom-right, top-left, top-right.
        indices[q * 6 + 0] = v;
        indices[q * 6 + 1] = v + 1;
        indices[q * 6 + 2] = v + 2;
        indices[q * 6 + 3] = v + 2;
        indices[q * 6 + 4] = v + 1;
        indices[q * 6 + 5] = v + 3;
    }
    // The upload reaches the index buffer through this array's element binding. No array is bound
    // afterwards, so _boundVao is zeroed and drawQuadRun() binds again.
    glBindVertexArray(_streamVao);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint32_t)),
                 indices.data(), GL_STATIC_DRAW);
    glBindVertexArray(0);
    _boundVao = 0;
    _quadIndexCapacity = capacity;
}

void Renderer::addCommand(RenderCommand* command) {
    if (!command) {
        return;
    }
    // The z is copied into the item, so changing the command's z after this does not move it in
    // the current frame.
    float z = command->getGlobalZOrder();
    // Comparing with the last item is enough, as the queue stays in order while no new z is below
    // the one before it. For quads that are then left out, the flag costs at most a needless sort.
    if (!_queue.empty() && z < _queue.back().z) {
        _needsSort = true;
    }
    if (command->getType() == RenderCommand::Type::QUAD_COMMAND) {
        addQuads(static_cast<const QuadCommand*>(command));
        return;
    }
    // These are read through the pointer at render(). They also end the current quad run, because
    // addQuads() joins only a last item that has no command.
    _queue.push_back(Item{command, z, _sequence++, {}, 0, 0.0f, nullptr, BlendFunc::DISABLE, 0, 0});
}

// Works out which quads to leave out and whether blending can be off, then joins the last run or
// starts a new one, and finally writes the transformed vertices. The node's quads and matrix are
// not read again after this returns.
void Renderer::addQuads(const QuadCommand* command) {
    std::size_t count = command->getQuadCount();
    if (count == 0 || !command->getQuads()) {
        return;
    }
    backend::ProgramState* state =
        command->getProgramState() ? command->getProgramState() : _defaultQuadState;
    if (!state) {
        return;  // no GL yet
    }
    // Under the straight-alpha blend the sprite program's fully transparent quads leave every
    // pixel as it was; they are left out, so that a hidden node moving (an invisible marker
    // following the clock) neither costs fill nor makes a steady frame look changed.
    const Color4B tint = command->getTint();
    const bool dropClear =
        state == _defaultQuadState && command->getBlendFunc() == BlendFunc::ALPHA_NON_PREMULTIPLIED;
    auto clear = [&](std::size_t q) {
        if (tint.a == 0) {
            return true;
        }
        const V2F_C4B_T2F_Quad& quad = command->getQuads()[q];
        return quad.bl.color.a == 0 && quad.br.color.a == 0 && quad.tl.color.a == 0 && quad.tr.color.a == 0;
    };
    // Under these blends a source alpha of one writes the source as it is.
    const bool sourceAlphaBlend = command->getBlendFunc() == BlendFunc::ALPHA_NON_PREMULTIPLIED ||
                                  command->getBlendFunc() == BlendFunc::ALPHA_PREMULTIPLIED;
    const backend::TextureBackend* sampled = command->getTexture() ? command->getTexture() : _whiteTexture;
    // An opaque run is drawn with blending off, so everything that could lower the alpha is
    // checked here and in the loop below: program, tint, texture and vertex colours.
    bool opaque =
        state == _defaultQuadState && sourceAlphaBlend && tint.a == 255 && sampled && sampled->isOpaque();
    for (std::size_t q = 0; q < count && opaque; ++q) {
        const V2F_C4B_T2F_Quad& quad = command->getQuads()[q];
        // The AND of the four alphas is 255 only if each of them is: a single 254 makes it 254.
        opaque = (quad.bl.color.a & quad.br.color.a & quad.tl.color.a & quad.tr.color.a) == 255;
    }
    // A run drawn inside rectangles of its own neither joins another nor lets another join it.
    const std::vector<Rect>* clips = command->getClipRects();
    const bool clipped = clips && !clips->empty();
    std::size_t shown = count;
    if (dropClear) {
        shown = 0;
        for (std::size_t q = 0; q < count; ++q) {
            shown += clear(q) ? 0 : 1;
        }
        // Returning before anything is queued means an invisible command does not split the run
        // around it.
        if (shown == 0) {
            return;
        }
    }
    uint32_t texture = command->getTexture() ? command->getTexture()->getHandle()
                                             : (_whiteTexture ? _whiteTexture->getHandle() : 0);
    const float z = command->getGlobalZOrder();
    const BlendFunc& blend = command->getBlendFunc();
    // Taken before the vertices grow, this is both where the new ones start and the end that a
    // joinable run must have.
    const uint32_t first = static_cast<uint32_t>(_vertices.size());
    const Mat4& mv = command->getModelView();
    // The command's area in points, counted only as far as a widened run could take it.
    const float scaleArea = std::fabs(mv.m[0] * mv.m[5] - mv.m[1] * mv.m[4]);
    float area = 0.0f;
    // Stopping early leaves a sum that is too small but already over the budget, which is enough
    // to refuse a second texture.
    for (std::size_t q = 0; q < count && area <= kWideRunBudget; ++q) {
        const V2F_C4B_T2F_Quad& quad = command->getQuads()[q];
        // The cross product of two edges gives the quad's area in node space, and the determinant
        // scales it: a 10 by 20 quad in a node scaled by 2 both ways counts 200 * 4 = 800.
        area += std::fabs((quad.br.x - quad.bl.x) * (quad.tl.y - quad.bl.y) -
                          (quad.br.y - quad.bl.y) * (quad.tl.x - quad.bl.x)) *
                scaleArea;
    }

    // Join the run before when it draws with the same state and blend and has the texture or
    // room for it.
    Item* run = nullptr;
    uint32_t slot = 0;
    if (!_queue.empty()) {
        Item& last = _queue.back();
        // Only the last item is tried, since joining an earlier one would draw these quads before
        // what was queued in between. The final test keeps a run one unbroken range of vertices,
        // as a single draw needs.
        if (!last.command && last.z == z && last.programState == state && last.blend == blend &&
            last.opaque == opaque && !clipped && last.clipCount == 0 &&
            last.firstVertex + last.vertexCount == first) {
            while (slot < last.textureCount && last.textures[slot] != texture) {
                ++slot;
            }
            if (slot < last.textureCount) {
                // A texture already in the run takes no new slot, but the added area still counts
                // against the budget. If it does not fit, a new run starts.
                if (wideRunFits(last.area + area, last.textureCount)) {
                    run = &last;
                }
            } else if (state == _defaultQuadState && last.textureCount < MAX_RUN_TEXTURES &&
                       wideRunFits(last.area + area, last.textureCount + 1)) {
                // The search ended with slot equal to the old textureCount, so it is already the
                // index of this new entry. Only the default program gets here, because
                // drawQuadRun() has multi-texture versions of that one alone.
                last.textures[last.textureCount++] = texture;
                run = &last;
            }
        }
    }
    if (!run) {
        // The reference keeps the state alive until discard() or destroyGLObjects() releases it.
        state->retain();
        _queue.push_back(Item{nullptr, z, _sequence++, {texture}, 1, 0.0f, state, blend, first, 0, opaque});
        run = &_queue.back();
        slot = 0;
        if (clipped) {
            // The rectangles are copied into the frame's list, and the item keeps a position and
            // count, which stay right when the list grows and moves.
            run->firstClip = static_cast<uint32_t>(_clipRects.size());
            run->clipCount = static_cast<uint32_t>(clips->size());
            for (const Rect& r : *clips) {
                _clipRects.push_back(ScissorRect{r.origin.x, r.origin.y, r.size.width, r.size.height});
            }
        }
    }
    run->area += area;
    run->vertexCount += static_cast<uint32_t>(shown * 4);

    const bool tinted = !(tint == Color4B::WHITE);
    // The matrix is stored by columns: x becomes m0 * x + m4 * y + m12. With a scale of 2 and a
    // shift of 100, x = 5 lands at 110.
    const float m0 = mv.m[0], m1 = mv.m[1], m4 = mv.m[4], m5 = mv.m[5], m12 = mv.m[12], m13 = mv.m[13];
    const float slotValue = static_cast<float>(slot);
    _vertices.resize(_vertices.size() + shown * 4);
    // Taken after the resize, which may move the storage.
    StreamVertex* out = &_vertices[first];
    // Walks the quads as one flat row of vertices, where i / 4 is the quad; this needs a quad to
    // be exactly four vertices in the order bl, br, tl, tr.
    const V2F_C4B_T2F* in = &command->getQuads()->bl;
    std::size_t written = 0;
    for (std::size_t i = 0; i < count * 4; ++i) {
        // A hidden quad is caught at its first vertex, so 3 plus the loop's own step lands on the
        // next quad: from 4 to 8. Since written does not advance, the output has no gaps.
        if (shown != count && clear(i / 4)) {
            i += 3;
            continue;
        }
        const V2F_C4B_T2F& v = in[i];
        StreamVertex& o = out[written++];
        o.x = m0 * v.x + m4 * v.y + m12;
        o.y = m1 * v.x + m5 * v.y + m13;
        o.u = v.u;
        o.v = v.v;
        o.textureSlot = slotValue;
        if (tinted) {
            // The product is computed as int, so it cannot overflow a byte before the division:
            // 200 * 128 / 255 gives 100.
            o.color.r = static_cast<uint8_t>(v.color.r * tint.r / 255);
            o.color.g = static_cast<uint8_t>(v.color.g * tint.g / 255);
            o.color.b = static_cast<uint8_t>(v.color.b * tint.b / 255);
            o.color.a = static_cast<uint8_t>(v.color.a * tint.a / 255);
        } else {
            o.color = v.color;
        }
    }
    // Hashing the finished vertices makes a moved or recoloured node show up in repeatsLastFrame()
    // without keeping the last frame's vertices.
    _queuedVertices.add(out, written);
}

// Each lane takes one 8-byte word of every vertex: it is rotated, XORed with the word and
// multiplied by an odd number. Each step can be undone for a known word, so changing a single word
// always changes its lane, and the rotation makes order count. The lanes carry over between calls,
// so adding in pieces equals adding at once.
void Renderer::VertexHash::add(const StreamVertex* vertices, std::size_t count) {
    static_assert(sizeof(StreamVertex) == 24, "a stream vertex is three 8-byte words");
    constexpr uint64_t kOdd[3] = {0xFF51AFD7ED558CCDull, 0xC4CEB9FE1A85EC53ull, 0x9FB21C651E98DF25ull};
    uint64_t a = lanes[0], b = lanes[1], c = lanes[2];
    auto step = [](uint64_t lane, uint64_t word, uint64_t odd) {
        return ((lane << 23 | lane >> 41) ^ word) * odd;
    };
    for (std::size_t i = 0; i < count; ++i) {
        uint64_t words[3];
        // Copying reads the floats and bytes as integers without breaking aliasing or alignment
        // rules.
        std::memcpy(words, &vertices[i], sizeof(words));
        a = step(a, words[0], kOdd[0]);
        b = step(b, words[1], kOdd[1]);
        c = step(c, words[2], kOdd[2]);
    }
    lanes[0] = a;
    lanes[1] = b;
    lanes[2] = c;
}

void Renderer::clear() {
    // glClear obeys the scissor box, so a test left on would clear only part of the frame.
    if (_scissorEnabled) {
        glDisable(GL_SCISSOR_TEST);
        _scissorEnabled = false;
    }
    Color4F colour = _clearColor;
    // takeBackdrop() writes the colour only when it returns true; otherwise the clear colour
    // stands.
    _hasBackdrop = _initialized && takeBackdrop(&colour);
    glClearColor(colour.r, colour.g, colour.b, colour.a);
    // Nothing is drawn with a depth or stencil test, so only the colour is cleared: on llvmpipe
    // clearing the other two costs about a millisecond a frame, for buffers no fragment reads.
    glClear(GL_COLOR_BUFFER_BIT);
}

// Saves filling the screen twice: if the first quad drawn is a solid rectangle covering the
// framebuffer, clear() paints its colour and render() leaves that quad out.
bool Renderer::takeBackdrop(Color4F* colour) {
    // The queue is not sorted yet (the frame's key is taken unsorted): the first item drawn is the
    // one lowest in z, then in sequence.
    const Item* first = nullptr;
    for (const Item& item : _queue) {
        if (!first || item.z < first->z || (item.z == first->z && item.sequence < first->sequence)) {
            first = &item;
        }
    }
    if (!first || first->command || first->programState != _defaultQuadState || first->vertexCount < 4 ||
        first->clipCount != 0 || !_whiteTexture) {
        return false;
    }
    // With a source alpha of one these blends write the source as it is, alpha included.
    const BlendFunc& blend = first->blend;
    if (!(blend == BlendFunc::DISABLE || blend == BlendFunc::ALPHA_PREMULTIPLIED ||
          blend == BlendFunc::ALPHA_NON_PREMULTIPLIED)) {
        return false;
    }
    const StreamVertex* quad = &_vertices[first->firstVertex];  // bl, br, tl, tr
    const Color4B c = quad[0].color;
    // One clear colour can replace the quad only if its corners share a single solid colour and
    // sample the white texture.
    for (int i = 0; i < 4; ++i) {
        const uint32_t slot = static_cast<uint32_t>(quad[i].textureSlot);
        if (c.a != 255 || !(quad[i].color == c) || slot >= first->textureCount ||
            first->textures[slot] != _whiteTexture->getHandle()) {
            return false;
        }
    }
    // An upright rectangle whose projection covers the whole viewport, and a viewport that is the
    // whole framebuffer (the clear fills all of it).
    if (quad[0].x != quad[2].x || quad[1].x != quad[3].x || quad[0].y != quad[1].y ||
        quad[2].y != quad[3].y) {
        return false;
    }
    GLView* view = Director::getInstance()->getOpenGLView();
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    if (!view || viewport[0] != 0 || viewport[1] != 0 || viewport[2] != view->getFramebufferWidth() ||
        viewport[3] != view->getFramebufferHeight()) {
        return false;
    }
    const Mat4& p = Director::getInstance()->getMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION);
    // With these values w is 1 for points at z 0 and the axes do not mix, so each edge below needs
    // only a scale and an offset.
    if (p.m[1] != 0.0f || p.m[4] != 0.0f || p.m[3] != 0.0f || p.m[7] != 0.0f || p.m[15] != 1.0f) {
        return false;  // not an orthographic projection without rotation
    }
    // With m[0] = 2/1024 and m[12] = -1, a quad from x = 0 to 1024 gives -1 and 1, which just
    // covers the width. The min and max below allow for a flipped axis.
    const float x0 = p.m[0] * quad[0].x + p.m[12];
    const float x1 = p.m[0] * quad[1].x + p.m[12];
    const float y0 = p.m[5] * quad[0].y + p.m[13];
    const float y1 = p.m[5] * quad[2].y + p.m[13];
    if (std::min(x0, x1) > -1.0f || std::max(x0, x1) < 1.0f || std::min(y0, y1) > -1.0f ||
        std::max(y0, y1) < 1.0f) {
        return false;
    }
    *colour = Color4F(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, 1.0f);
    // Kept as a sequence number because render() may sort the queue, which changes positions.
    _backdropSequence = first->sequence;
    return true;
}

// Zero and null mean unknown here: live GL names are not zero, so the next draw binds again. The
// scissor fields are kept, since drawQuadRun() must return to them.
void Renderer::forgetGLState() {
    _blendKnown = false;
    _boundVao = 0;
    for (uint32_t& texture : _boundTextures) {
        texture = 0;
    }
    _appliedState = nullptr;
}

void Renderer::setBlend(bool enabled, const BlendFunc& blend) {
    // While blending is off its function has no effect, so a different one is no reason to call
    // GL.
    if (_blendKnown && enabled == _blendEnabled && (!enabled || blend == _blendFunc)) {
        return;
    }
    if (enabled) {
        glEnable(GL_BLEND);
        glBlendFunc(blend.src, blend.dst);
    } else {
        glDisable(GL_BLEND);
    }
    _blendKnown = true;
    _blendEnabled = enabled;
    // May record a function not sent to GL while blending is off; turning blending on changes the
    // flag, so glBlendFunc is called then anyway.
    _blendFunc = blend;
}

bool Renderer::ItemKey::operator==(const ItemKey& o) const {
    if (command != o.command || z != o.z || textureCount != o.textureCount ||
        programState != o.programState || !(blend == o.blend) || firstVertex != o.firstVertex ||
        vertexCount != o.vertexCount || drawType != o.drawType || primitive != o.primitive ||
        lineWidth != o.lineWidth || drawStart != o.drawStart || drawCount != o.drawCount ||
        customBlend != o.customBlend || clipCount != o.clipCount) {
        return false;
    }
    // The counts were found equal above, so both ranges have the same length.
    return std::equal(textures, textures + textureCount, o.textures);
}

// Both callers run this before the queue is sorted, so equal frames list their items in the same
// order.
void Renderer::captureFrameKey(FrameKey& key) const {
    key.items.clear();
    for (const Item& item : _queue) {
        ItemKey k{};
        k.command = item.command;
        k.z = item.z;
        std::copy(item.textures, item.textures + item.textureCount, k.textures);
        k.textureCount = item.textureCount;
        k.programState = item.programState;
        k.blend = item.blend;
        k.firstVertex = item.firstVertex;
        k.vertexCount = item.vertexCount;
        k.clipCount = item.clipCount;
        // The same command object can be queued again with new settings, which its pointer would
        // not show, so they are copied out. A callback is known only by its pointer and z.
        if (item.command && item.command->getType() == RenderCommand::Type::CUSTOM_COMMAND) {
            const CustomCommand* custom = static_cast<const CustomCommand*>(item.command);
            const PipelineDescriptor& pipeline = custom->getPipelineDescriptor();
            const bool array = custom->getDrawType() == CustomCommand::DrawType::ARRAY;
            k.programState = pipeline.programState;
            k.blend = pipeline.blendDescriptor.blendFunc;
            k.customBlend = pipeline.blendDescriptor.blendEnabled;
            k.drawType = static_cast<int>(custom->getDrawType());
            k.primitive = static_cast<int>(custom->getPrimitiveType());
            k.lineWidth = custom->getLineWidth();
            k.drawStart = array ? custom->getVertexDrawStart() : custom->getIndexDrawStart();
            k.drawCount = array ? custom->getVertexDrawCount() : custom->getIndexDrawCount();
        }
        key.items.push_back(k);
    }
    key.vertexCount = _vertices.size();
    key.vertices = _queuedVertices;
    key.clipRects = _clipRects;
    key.contentGeneration = FrameContent::generation();
    const Mat4& projection = Director::getInstance()->getMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION);
    std::copy(projection.m, projection.m + 16, key.projection);
    key.clearColor = _clearColor;
    GLView* view = Director::getInstance()->getOpenGLView();
    key.framebufferWidth = view ? view->getFramebufferWidth() : 0;
    key.framebufferHeight = view ? view->getFramebufferHeight() : 0;
}

// The vertex count, hash and queue size are compared first, as they settle most changed frames
// without building a key. The queue is left filled, so render() or discard() must still follow.
bool Renderer::repeatsLastFrame() {
    if (!_initialized || !_hasLastFrame || _vertices.size() != _lastFrame.vertexCount ||
        !(_queuedVertices == _lastFrame.vertices) || _queue.size() != _lastFrame.items.size()) {
        return false;
    }
    captureFrameKey(_queuedFrame);
    const FrameKey& a = _queuedFrame;
    const FrameKey& b = _lastFrame;
    return a.contentGeneration == b.contentGeneration && a.items == b.items && a.clipRects == b.clipRects &&
           std::equal(a.projection, a.projection + 16, b.projection) && a.clearColor == b.clearColor &&
           a.framebufferWidth == b.framebufferWidth && a.framebufferHeight == b.framebufferHeight;
}

// Empties the queue without drawing and releases the runs' states. The last frame's key stays, so
// later frames can still be compared with it.
void Renderer::discard() {
    for (Item& item : _queue) {
        if (item.programState) {
            item.programState->release();
        }
    }
    _queue.clear();
    _vertices.clear();
    _queuedVertices = VertexHash();
    _clipRects.clear();
    _needsSort = false;
    _sequence = 0;
    // Sequence numbers start again at 0, so an old backdrop number could otherwise match an item
    // of the next frame.
    _hasBackdrop = false;
}

void Renderer::render() {
    // Taken before drawing: a callback or custom draw below may still change uniforms, which the
    // next frame sets again the same way.
    captureFrameKey(_lastFrame);
    _drawCalls = 0;
    _drawnVertices = 0;
    _lastQueueSize = _queue.size();
    // _hasLastFrame is not set on this path, so a frame that was never drawn does not count as one
    // to repeat.
    if (!_initialized) {
        discard();
        return;
    }
    if (_needsSort) {
        // Sequence numbers keep equal z in the order added; std::sort needs no scratch memory.
        std::sort(_queue.begin(), _queue.end(), [](const Item& a, const Item& b) {
            return a.z < b.z || (a.z == b.z && a.sequence < b.sequence);
        });
    }
    // Code outside the renderer may have used GL since the last frame.
    forgetGLState();
    const Mat4& projection = Director::getInstance()->getMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION);
    // Queued quads are already in world points, so the projection alone is their whole matrix.
    // Only the renderer's own states get it here; a state supplied by a command does not.
    _defaultQuadState->setUniform(_defaultQuadState->getUniformLocation("u_MVPMatrix"), projection.m,
                                  sizeof(projection.m));
    for (backend::ProgramState* state : _multiTextureStates) {
        state->setUniform(state->getUniformLocation("u_MVPMatrix"), projection.m, sizeof(projection.m));
    }
    if (!_vertices.empty()) {
        std::size_t bytes = _vertices.size() * sizeof(StreamVertex);
        glBindBuffer(GL_ARRAY_BUFFER, _streamBuffer);
        // Needing 300000 bytes when 262144 fit doubles the storage to 524288. The buffer keeps its
        // name, so the attribute pointers set in init() stay valid.
        if (bytes > _streamCapacity) {
            _streamCapacity = std::max(bytes, _streamCapacity * 2);
        }
        // Orphan last frame's storage so the upload never waits for the GPU to finish with it.
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(_streamCapacity), nullptr, GL_STREAM_DRAW);
        glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), _vertices.data());
        glBindBuffer(GL_ARRAY_BUFFER, 0);
    }
    for (Item& item : _queue) {
        if (!item.command && _hasBackdrop && item.sequence == _backdropSequence) {
            // The clear painted the first quad's colour already.
            if (item.vertexCount > 4) {
                // Only one quad was painted by the clear, so the rest of its run is still drawn:
                // 12 vertices from 0 become 8 from 4.
                Item rest = item;
                rest.firstVertex += 4;
                rest.vertexCount -= 4;
                drawQuadRun(rest);
            }
        } else if (!item.command) {
            drawQuadRun(item);
        } else if (item.command->getType() == RenderCommand::Type::CUSTOM_COMMAND) {
            drawCustom(static_cast<CustomCommand*>(item.command));
        } else {
            static_cast<CallbackCommand*>(item.command)->execute();
            // The function may have changed bindings, blending or the program, so nothing cached
            // can be relied on.
            forgetGLState();
        }
    }
    _hasLastFrame = true;
    discard();
    glBindVertexArray(0);
    _boundVao = 0;
}

void Renderer::drawQuadRun(const Item& item) {
    backend::ProgramState* state = item.programState;
    if (state == _defaultQuadState && item.textureCount > 1) {
        // Three textures use the 4-slot program at index 1, and five to eight the one at index 2.
        // Vertices hold only slots below textureCount, so spare units are not selected.
        state = _multiTextureStates[item.textureCount <= 2 ? 0 : (item.textureCount <= 4 ? 1 : 2)];
    }
    if (_appliedState != state) {
        // A state that cannot be applied drops the run. _appliedState keeps its old value, so the
        // next run with this state tries again.
        if (!state->apply()) {
            return;
        }
        _appliedState = state;
        for (uint32_t& texture : _boundTextures) {
            texture = 0;  // the state may have bound textures of its own
        }
    }
    setBlend(!(item.blend == BlendFunc::DISABLE) && !item.opaque, item.blend);
    if (_boundVao != _streamVao) {
        glBindVertexArray(_streamVao);
        _boundVao = _streamVao;
    }
    for (uint32_t unit = 0; unit < item.textureCount; ++unit) {
        if (_boundTextures[unit] != item.textures[unit]) {
            glActiveTexture(GL_TEXTURE0 + unit);
            glBindTexture(GL_TEXTURE_2D, item.textures[unit]);
            _boundTextures[unit] = item.textures[unit];
        }
    }
    glActiveTexture(GL_TEXTURE0);
    std::size_t quads = item.vertexCount / 4;
    ensureQuadIndices(quads);
    // ensureQuadIndices() leaves no array bound when it had to grow, so the binding is checked a
    // second time.
    if (_boundVao != _streamVao) {
        glBindVertexArray(_streamVao);
        _boundVao = _streamVao;
    }
    auto drawOnce = [&] {
        // The base vertex is added to each index: a run of 2 quads at vertex 40 draws 12 indices
        // that reach vertices 40 to 47.
        glDrawElementsBaseVertex(GL_TRIANGLES, static_cast<GLsizei>(quads * 6), GL_UNSIGNED_INT, nullptr,
                                 static_cast<GLint>(item.firstVertex));
        ++_drawCalls;
        _drawnVertices += item.vertexCount;
    };
    if (item.clipCount == 0) {
        drawOnce();
        return;
    }
    // The same vertices under each rectangle: every fragment is the one a single draw makes, and
    // the rasterizer visits only the tiles inside the rectangles.
    for (uint32_t i = 0; i < item.clipCount; ++i) {
        ScissorRect r = _clipRects[item.firstClip + i];
        if (_scissorEnabled) {
            // The far edges are worked out before r.x and r.y are overwritten. A rectangle from x
            // = 0 to 100 under a scissor from 60 to 200 becomes x = 60, width 40.
            const float x1 = std::min(r.x + r.width, _scissorRect.x + _scissorRect.width);
            const float y1 = std::min(r.y + r.height, _scissorRect.y + _scissorRect.height);
            r.x = std::max(r.x, _scissorRect.x);
            r.y = std::max(r.y, _scissorRect.y);
            r.width = x1 - r.x;
            r.height = y1 - r.y;
        }
        // Rectangles that do not meet the scissor end up with a zero or negative size. Written as
        // a negation, the test skips NaN sizes too.
        if (!(r.width > 0.0f && r.height > 0.0f)) {
            continue;
        }
        glEnable(GL_SCISSOR_TEST);
        applyScissor(r);
        drawOnce();
    }
    // Back to what the callbacks set.
    if (_scissorEnabled) {
        applyScissor(_scissorRect);
    } else {
        glDisable(GL_SCISSOR_TEST);
    }
}

void Renderer::drawCustom(CustomCommand* command) {
    backend::ProgramState* state = command->getPipelineDescriptor().programState;
    if (!state || !state->apply()) {
        return;
    }
    // Applied without asking the cache, but recorded so that a following quad run with the same
    // state can skip it.
    _appliedState = state;
    const backend::BlendDescriptor& blend = command->getPipelineDescriptor().blendDescriptor;
    setBlend(blend.blendEnabled, blend.blendFunc);
    for (uint32_t& texture : _boundTextures) {
        texture = 0;  // the state may have bound its own textures
    }
    // False means that nothing was drawn, so the counters stay as they are.
    if (command->execute()) {
        ++_drawCalls;
        _drawnVertices += command->getDrawType() == CustomCommand::DrawType::ARRAY
                              ? command->getVertexDrawCount()
                              : command->getIndexDrawCount();
    }
    // execute() binds the command's own vertex array, so the next quad run has to bind the stream
    // array again.
    _boundVao = 0;
}

void Renderer::setScissorTest(bool enabled) {
    if (enabled) {
        glEnable(GL_SCISSOR_TEST);
    } else {
        glDisable(GL_SCISSOR_TEST);
    }
    // Remembered so that drawQuadRun() can restore it after using rectangles of its own.
    _scissorEnabled = enabled;
}

void Renderer::setScissorRect(float x, float y, float width, float height) {
    // Stored in points even while the test is off, so turning it on later uses this rectangle.
    _scissorRect = ScissorRect{x, y, width, height};
    applyScissor(_scissorRect);
}

void Renderer::applyScissor(const ScissorRect& r) {
    GLView* view = Director::getInstance()->getOpenGLView();
    if (view) {
        view->setScissorInPoints(r.x, r.y, r.width, r.height);
    } else {
        // Without a view, points are taken as pixels. Negative sizes become 0 because glScissor
        // rejects them.
        glScissor(static_cast<GLint>(std::lround(r.x)), static_cast<GLint>(std::lround(r.y)),
                  static_cast<GLsizei>(std::lround(std::max(0.0f, r.width))),
                  static_cast<GLsizei>(std::lround(std::max(0.0f, r.height))));
    }
}

}  // namespace cocos2d
