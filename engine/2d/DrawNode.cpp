/*
 * Collects coloured geometry into runs and hands each run to the renderer as one command. Filled
 * shapes go into triangle runs; outlines go through addPolyline, which picks a line run when the
 * device can draw the width and a triangle band otherwise. A shape joins only the latest run, and
 * only if that run's kind (and line width) matches, so the drawing order is kept. The drawing
 * methods only gather vertices; draw uploads a run when its bytes differ from the last upload.
 * Clearing empties the runs but keeps them for reuse.
 */
#include "2d/DrawNode.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/Configuration.h"
#include "base/Director.h"
#include "base/RefPtr.h"
#include "platform/GLView.h"
#include "renderer/Renderer.h"
#include "renderer/backend/ProgramCache.h"
#include "renderer/backend/ProgramState.h"

namespace cocos2d {

const float DrawNode::DEFAULT_LINE_WIDTH = 2.0f;

DrawNode::DrawNode() = default;

DrawNode::~DrawNode() {
    CC_SAFE_RELEASE(_programState);
}

DrawNode* DrawNode::create(float defaultLineWidth) {
    return cocos2d::create<DrawNode>(&DrawNode::initWithLineWidth, defaultLineWidth);
}

bool DrawNode::initWithLineWidth(float lineWidth) {
    _lineWidth = lineWidth;
    return init();
}

// Creates the program state that this node owns, shares among its runs' commands and releases in
// its destructor. The attribute formats mirror V2F_C4B: two floats for the position, then four
// colour bytes normalised so that 255 reads as 1.0. A change to that struct has to be matched
// here.
bool DrawNode::init() {
    _programState = new backend::ProgramState(
        backend::ProgramCache::getInstance()->getBuiltinProgram(backend::ProgramType::POSITION_COLOR));
    backend::VertexLayout* layout = _programState->getVertexLayout();
    layout->setAttribute("a_position", _programState->getAttributeLocation("a_position"),
                         backend::VertexFormat::FLOAT2, offsetof(V2F_C4B, x), false);
    layout->setAttribute("a_color", _programState->getAttributeLocation("a_color"),
                         backend::VertexFormat::UBYTE4, offsetof(V2F_C4B, color), true);
    layout->setLayout(sizeof(V2F_C4B));
    _mvpLocation = _programState->getUniformLocation("u_MVPMatrix");
    _colorLocation = _programState->getUniformLocation("u_color");
    return true;
}

// The slots stay in _runs with their commands, buffers and last uploaded copies. Clearing and
// drawing the same shapes again therefore needs neither new buffers nor an upload.
void DrawNode::clear() {
    for (std::size_t i = 0; i < _runCount; ++i) {
        _runs[i].vertices.clear();
        _runs[i].indices.clear();
        _runs[i].dirty = true;
    }
    _runCount = 0;
}

std::size_t DrawNode::getVertexCount() const {
    std::size_t count = 0;
    for (std::size_t i = 0; i < _runCount; ++i) {
        count += _runs[i].vertices.size();
    }
    return count;
}

// Returns the latest run if it holds triangles, else opens the next slot. Only the latest is
// considered: a rectangle, a thin line and another rectangle make three runs, since merging the
// rectangles would change what covers what. The reference must not be kept across another call
// that can open a run, because _runs may grow.
DrawNode::Run& DrawNode::fillRun() {
    if (_runCount > 0 && !_runs[_runCount - 1].lines) {
        return _runs[_runCount - 1];
    }
    if (_runs.size() <= _runCount) {
        _runs.emplace_back();
    }
    Run& run = _runs[_runCount++];
    run.lines = false;
    run.width = 0.0f;
    run.vertices.clear();
    run.indices.clear();
    run.dirty = true;
    return run;
}

// Works like fillRun, but the width must match too, since a command has a single line width. The
// exact float comparison is enough because addPolyline passes whole numbers.
DrawNode::Run& DrawNode::lineRun(float widthInPixels) {
    if (_runCount > 0 && _runs[_runCount - 1].lines && _runs[_runCount - 1].width == widthInPixels) {
        return _runs[_runCount - 1];
    }
    if (_runs.size() <= _runCount) {
        _runs.emplace_back();
    }
    Run& run = _runs[_runCount++];
    run.lines = true;
    run.width = widthInPixels;
    run.vertices.clear();
    run.indices.clear();
    run.dirty = true;
    return run;
}

void DrawNode::addQuad(const Vec2& p0, const Vec2& p1, const Vec2& p2, const Vec2& p3, const Color4B& color) {
    // p0..p3 go round the quad.
    Run& run = fillRun();
    // Indices count from the start of the run, so they are offset by the vertices already there.
    // With 4 present, the two triangles are 4, 5, 6 and 4, 6, 7.
    uint32_t base = static_cast<uint32_t>(run.vertices.size());
    run.vertices.push_back(V2F_C4B{p0.x, p0.y, color});
    run.vertices.push_back(V2F_C4B{p1.x, p1.y, color});
    run.vertices.push_back(V2F_C4B{p2.x, p2.y, color});
    run.vertices.push_back(V2F_C4B{p3.x, p3.y, color});
    const uint32_t indices[6] = {base, base + 1, base + 2, base, base + 2, base + 3};
    run.indices.insert(run.indices.end(), indices, indices + 6);
    run.dirty = true;
}

// Draws the segment as a quad that reaches half the width past both ends. When the ends coincide
// it takes the x axis as direction and leaves a square: a point at (10, 10) with width 2 covers
// (9, 9) to (11, 11).
void DrawNode::addSegment(const Vec2& a, const Vec2& b, float width, const Color4B& color) {
    const float half = std::max(width, 0.5f) * 0.5f;
    Vec2 d = b - a;
    float length = d.length();
    if (length <= 1e-6f) {
        d = Vec2(1, 0);
    } else {
        d = d / length;
    }
    const Vec2 along = d * half;
    const Vec2 across = Vec2(-d.y, d.x) * half;
    const Vec2 start = a - along;
    const Vec2 end = b + along;
    addQuad(start - across, end - across, end + across, start + across, color);
}

// Needs at least one point, as points[0] is read when too few distinct ones remain; drawPoly and
// drawPolygon check this beforehand. The points must not lie in _scratchPoints, which is cleared
// before they are read.
void DrawNode::addPolyline(const Vec2* points, unsigned int count, bool closed, float width,
                           const Color4B& color) {
    // Drop repeated points: they have no direction.
    std::vector<Vec2>& pts = _scratchPoints;
    pts.clear();
    for (unsigned int i = 0; i < count; ++i) {
        if (pts.empty() || pts.back().distanceSquared(points[i]) > 1e-12f) {
            pts.push_back(points[i]);
        }
    }
    // An outline whose last point repeats the first is already closed; keeping both would give the
    // closing segment no length.
    if (closed && pts.size() > 2 && pts.front().distanceSquared(pts.back()) <= 1e-12f) {
        pts.pop_back();
    }
    const std::size_t n = pts.size();
    if (n < 2 || (closed && n < 3)) {
        addSegment(points[0], points[0], width, color);
        return;
    }
    // The limit applies to pixels while width is in the node's units, so the view's scale is
    // applied first. A width of 2 with a view scale of 1 and a pixel scale of 2 is 4 pixels: a
    // line run if the limit is 4 or more, a band if it is 1.
    float pixels = std::max(width, 0.5f);
    if (GLView* view = Director::getInstance()->getOpenGLView()) {
        pixels *= view->getScaleX() * view->getPixelScale();
    }
    const float maxLineWidth =
        Configuration::getInstance()->getValue("max_line_width", Value(1.0f)).asFloat();
    if (pixels > maxLineWidth + 0.01f) {
        addBand(pts.data(), n, closed, width, color);
        return;
    }
    Run& run = lineRun(std::max(1.0f, std::round(pixels)));
    const uint32_t base = static_cast<uint32_t>(run.vertices.size());
    run.vertices.reserve(run.vertices.size() + n);
    run.indices.reserve(run.indices.size() + n * 2);
    for (std::size_t i = 0; i < n; ++i) {
        run.vertices.push_back(V2F_C4B{pts[i].x, pts[i].y, color});
    }
    const std::size_t segments = closed ? n : n - 1;
    for (std::size_t s = 0; s < segments; ++s) {
        run.indices.push_back(base + static_cast<uint32_t>(s));
        // The remainder matters only for a closed outline: with 4 points the last pair is 3, 0.
        run.indices.push_back(base + static_cast<uint32_t>((s + 1) % n));
    }
    run.dirty = true;
}

// Builds an outline from triangles, with two vertices per point, one on each side, so that
// neighbouring segments share their corner and leave no gap. Expects at least two points, with
// neighbours distinct, as addPolyline prepares them.
void DrawNode::addBand(const Vec2* pts, std::size_t n, bool closed, float width, const Color4B& color) {
    Run& run = fillRun();
    const float half = std::max(width, 0.5f) * 0.5f;
    const std::size_t segments = closed ? n : n - 1;
    // Unit normal of each segment.
    std::vector<Vec2>& normals = _scratchNormals;
    normals.resize(segments);
    for (std::size_t s = 0; s < segments; ++s) {
        Vec2 d = (pts[(s + 1) % n] - pts[s]).getNormalized();
        normals[s] = Vec2(-d.y, d.x);
    }
    const uint32_t base = static_cast<uint32_t>(run.vertices.size());
    run.vertices.reserve(run.vertices.size() + n * 2);
    run.indices.reserve(run.indices.size() + segments * 6);
    for (std::size_t i = 0; i < n; ++i) {
        Vec2 p = pts[i];
        Vec2 offset;
        const bool start = !closed && i == 0;
        const bool end = !closed && i == n - 1;
        if (start || end) {
            const Vec2& normal = start ? normals[0] : normals[segments - 1];
            Vec2 along(normal.y, -normal.x);  // the segment's direction
            // Open ends are pushed out by half the width, as in addSegment.
            p = start ? p - along * half : p + along * half;
            offset = normal * half;
        } else {
            // The remainder wraps for closed outlines: at point 0 the segment before is the last
            // one.
            const Vec2& before = normals[(i + segments - 1) % segments];
            const Vec2& after = normals[i % segments];
            Vec2 miter = before + after;
            float length = miter.length();
            if (length < 1e-4f) {
                offset = after * half;  // a full turn back: no mitre exists
            } else {
                miter = miter / length;
                float cosine = miter.dot(after);
                // Dividing by the cosine keeps the edges parallel to both segments. At a right
                // angle the cosine is about 0.707, so the corner reaches 1.414 times the half
                // width; the floor of 0.5 stops sharp corners from shooting far out.
                float reach = half / std::max(cosine, 0.5f);  // mitre cut at twice the half width
                offset = miter * reach;
            }
        }
        run.vertices.push_back(V2F_C4B{p.x + offset.x, p.y + offset.y, color});
        run.vertices.push_back(V2F_C4B{p.x - offset.x, p.y - offset.y, color});
    }
    for (std::size_t s = 0; s < segments; ++s) {
        uint32_t a = base + static_cast<uint32_t>(s * 2);
        // In a closed band the last segment wraps back to the first point's pair of vertices.
        uint32_t b = base + static_cast<uint32_t>(((s + 1) % n) * 2);
        const uint32_t quad[6] = {a, a + 1, b + 1, a, b + 1, b};
        run.indices.insert(run.indices.end(), quad, quad + 6);
    }
    run.dirty = true;
}

void DrawNode::drawLine(const Vec2& origin, const Vec2& destination, const Color4F& color) {
    const Vec2 ends[2] = {origin, destination};
    addPolyline(ends, 2, false, _lineWidth, Color4B(color));
}

void DrawNode::drawPoly(const Vec2* points, unsigned int numberOfPoints, bool closePolygon,
                        const Color4F& color) {
    if (!points || numberOfPoints == 0) {
        return;
    }
    // Two points are never closed, as that would draw the same segment twice.
    addPolyline(points, numberOfPoints, closePolygon && numberOfPoints > 2, _lineWidth, Color4B(color));
}

void DrawNode::drawRect(const Vec2& origin, const Vec2& destination, const Color4F& color) {
    const Vec2 corners[4] = {origin, Vec2(destination.x, origin.y), destination,
                             Vec2(origin.x, destination.y)};
    drawPoly(corners, 4, true, color);
}

void DrawNode::drawSolidRect(const Vec2& origin, const Vec2& destination, const Color4F& color) {
    addQuad(origin, Vec2(destination.x, origin.y), destination, Vec2(origin.x, destination.y),
            Color4B(color));
}

// Fills with a fan of triangles around points[0], so 5 points give 0, 1, 2, then 0, 2, 3, then 0,
// 3, 4. This fits convex outlines; on a concave one, triangles can fall outside the shape.
void DrawNode::drawPolygon(const Vec2* points, int count, const Color4F& fillColor, float borderWidth,
                           const Color4F& borderColor) {
    if (!points || count < 3) {
        return;
    }
    const Color4B fill(fillColor);
    Run& run = fillRun();
    uint32_t base = static_cast<uint32_t>(run.vertices.size());
    for (int i = 0; i < count; ++i) {
        run.vertices.push_back(V2F_C4B{points[i].x, points[i].y, fill});
    }
    for (int i = 1; i + 1 < count; ++i) {
        run.indices.push_back(base);
        run.indices.push_back(base + static_cast<uint32_t>(i));
        run.indices.push_back(base + static_cast<uint32_t>(i + 1));
    }
    run.dirty = true;
    if (borderWidth > 0.0f) {
        // Added after the fill so that it lies on top, centred on the edge. This may grow _runs,
        // so run is not to be used afterwards.
        addPolyline(points, static_cast<unsigned int>(count), true, borderWidth, Color4B(borderColor));
    }
}

// Draws a square centred on the point; sizes below 1 are drawn as 1.
void DrawNode::drawPoint(const Vec2& point, float pointSize, const Color4F& color) {
    const float h = std::max(pointSize, 1.0f) * 0.5f;
    addQuad(Vec2(point.x - h, point.y - h), Vec2(point.x + h, point.y - h), Vec2(point.x + h, point.y + h),
            Vec2(point.x - h, point.y + h), Color4B(color));
}

void DrawNode::drawPoints(const Vec2* points, unsigned int numberOfPoints, float pointSize,
                          const Color4F& color) {
    if (!points) {
        return;
    }
    for (unsigned int i = 0; i < numberOfPoints; ++i) {
        drawPoint(points[i], pointSize, color);
    }
}

// Approximates the circle with a closed outline starting at angle, in radians. Four segments from
// angle 0 with radius 10 and no scaling give (10, 0), (0, 10), (-10, 0) and (0, -10) around the
// center.
void DrawNode::drawCircle(const Vec2& center, float radius, float angle, unsigned int segments,
                          bool drawLineToCenter, float scaleX, float scaleY, const Color4F& color) {
    if (segments == 0) {
        return;
    }
    // Kept apart from _scratchPoints, which addPolyline clears while it still reads these points.
    std::vector<Vec2>& points = _circlePoints;
    points.clear();
    const float step = 2.0f * static_cast<float>(M_PI) / static_cast<float>(segments);
    for (unsigned int i = 0; i < segments; ++i) {
        float a = angle + step * static_cast<float>(i);
        points.emplace_back(center.x + std::cos(a) * radius * scaleX,
                            center.y + std::sin(a) * radius * scaleY);
    }
    drawPoly(points.data(), segments, true, color);
    if (drawLineToCenter) {
        drawLine(points[0], center, color);
    }
}

namespace {

template <typename T>
bool sameBytes(const std::vector<T>& a, const std::vector<T>& b) {
    // The empty check keeps memcmp from being given a null pointer, which data() may return for an
    // empty vector.
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0);
}

}  // namespace

// Uploads what changed and queues one command per run, in drawing order. The node's colour and
// opacity go in as a uniform, so a fade or tint leaves the vertices untouched and causes no
// upload.
void DrawNode::draw(Renderer* renderer, const Mat4& transform, uint32_t) {
    if (_runCount == 0 || !_programState) {
        return;
    }
    // Under a blend weighted by the source's alpha a fully transparent node leaves every pixel as
    // it was. It is left out, so that a hidden node still being redrawn (the bar of a faded-out
    // panel following the clock) neither costs fill nor makes a steady frame look changed; its
    // geometry is uploaded when it shows again.
    if (_displayedOpacity == 0 &&
        (_blendFunc == BlendFunc::ALPHA_NON_PREMULTIPLIED || _blendFunc == BlendFunc::ADDITIVE)) {
        return;
    }
    Mat4 mvp;
    Mat4::multiply(Director::getInstance()->getMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION), transform,
                   &mvp);
    _programState->setUniform(_mvpLocation, mvp.m, sizeof(mvp.m));
    const float tint[4] = {_displayedColor.r / 255.0f, _displayedColor.g / 255.0f, _displayedColor.b / 255.0f,
                           _displayedOpacity / 255.0f};
    _programState->setUniform(_colorLocation, tint, sizeof(tint));
    const bool opaqueNode = _displayedOpacity == 255 && (_blendFunc == BlendFunc::ALPHA_NON_PREMULTIPLIED ||
                                                         _blendFunc == BlendFunc::ALPHA_PREMULTIPLIED);
    for (std::size_t i = 0; i < _runCount; ++i) {
        Run& run = _runs[i];
        if (run.indices.empty()) {
            continue;
        }
        // Created on first use and kept with the slot, so its buffers outlive a clear.
        if (!run.command) {
            run.command.reset(new CustomCommand());
            run.command->getPipelineDescriptor().programState = _programState;
            run.command->setDrawType(CustomCommand::DrawType::ELEMENT);
        }
        CustomCommand& command = *run.command;
        if (run.dirty) {
            unsigned char alpha = 0xFF;
            for (const V2F_C4B& vertex : run.vertices) {
                // The result stays 0xFF only if every vertex is fully opaque; a single 0x80 clears
                // bits for good.
                alpha &= vertex.color.a;
            }
            run.opaque = alpha == 0xFF;
            // Dirty means only that the run was touched; one rebuilt with identical content skips
            // the upload.
            bool uploaded =
                sameBytes(run.vertices, run.uploadedVertices) && sameBytes(run.indices, run.uploadedIndices);
            // Room to grow, so that geometry of changing size does not reallocate every frame.
            if (command.getVertexCapacity() < run.vertices.size()) {
                command.createVertexBuffer(sizeof(V2F_C4B), run.vertices.size() + run.vertices.size() / 2,
                                           CustomCommand::BufferUsage::DYNAMIC);
                // A new buffer holds none of the old content, so even unchanged bytes must be
                // sent. Asking for 8 vertices makes room for 12.
                uploaded = false;
            }
            if (command.getIndexCapacity() < run.indices.size()) {
                command.createIndexBuffer(CustomCommand::IndexFormat::U_INT,
                                          run.indices.size() + run.indices.size() / 2,
                                          CustomCommand::BufferUsage::DYNAMIC);
                uploaded = false;
            }
            if (!uploaded) {
                command.updateVertexBuffer(run.vertices.data(), run.vertices.size() * sizeof(V2F_C4B));
                command.updateIndexBuffer(run.indices.data(), run.indices.size() * sizeof(uint32_t));
                run.uploadedVertices = run.vertices;
                run.uploadedIndices = run.indices;
            }
            run.dirty = false;
        }
        command.setPrimitiveType(run.lines ? backend::PrimitiveType::LINE : backend::PrimitiveType::TRIANGLE);
        command.setLineWidth(run.lines ? run.width : 1.0f);
        // The buffers may be larger than the run or hold leftovers from a longer one, so the count
        // limits drawing to the current indices.
        command.setIndexDrawInfo(0, run.indices.size());
        command.init(_globalZOrder, _blendFunc);
        // Done after init, which is handed the blend function again each frame.
        if (opaqueNode && run.opaque) {
            // With a source alpha of one these blends write the source as it is: the same pixels
            // drawn without the blend, which would read every pixel the run covers.
            command.getPipelineDescriptor().blendDescriptor.blendEnabled = false;
        }
        renderer->addCommand(&command);
    }
}

}  // namespace cocos2d
