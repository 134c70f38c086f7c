// Lines, outlines, points and filled shapes, kept as triangles in node space and uploaded to
// the node's own vertex buffer only when they change. The core profile has no wide lines, so a
// line of width w is a band w points across: a polyline's segments share mitred joints (a
// sharp turn's mitre is cut at twice the half width), and open ends reach w / 2 beyond their
// points, so corners and ends close; points are squares. Everything is drawn in the order it was added, in
// one draw call, blended with source alpha and one minus source alpha; the node's displayed colour and
// opacity tint it.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "2d/Node.h"
#include "base/BlendFunc.h"
#include "renderer/CustomCommand.h"
#include "renderer/Vertex.h"
#include "renderer/backend/Types.h"

namespace cocos2d {

namespace backend {
class ProgramState;
}

class DrawNode : public Node {
  public:
    static const float DEFAULT_LINE_WIDTH;

    // Line width in points.
    static DrawNode* create(float defaultLineWidth = DEFAULT_LINE_WIDTH);
    bool init() override;

    void clear();
    void drawLine(const Vec2& origin, const Vec2& destination, const Color4F& color);
    // An open or closed polyline.
    void drawPoly(const Vec2* points, unsigned int numberOfPoints, bool closePolygon, const Color4F& color);
    // The outline of the rectangle between two opposite corners.
    void drawRect(const Vec2& origin, const Vec2& destination, const Color4F& color);
    void drawSolidRect(const Vec2& origin, const Vec2& destination, const Color4F& color);
    // A convex polygon filled, with an outline of borderWidth points (none for 0).
    void drawPolygon(const Vec2* points, int count, const Color4F& fillColor, float borderWidth,
                     const Color4F& borderColor);
    void drawPoint(const Vec2& point, float pointSize, const Color4F& color);
    void drawPoints(const Vec2* points, unsigned int numberOfPoints, float pointSize, const Color4F& color);
    // An ellipse of radius x scaleX by radius x scaleY from `segments` chords, starting at
    // `angle` radians.
    void drawCircle(const Vec2& center, float radius, float angle, unsigned int segments,
                    bool drawLineToCenter, float scaleX, float scaleY, const Color4F& color);

    void setLineWidth(float lineWidth) { _lineWidth = lineWidth; }
    float getLineWidth() const { return _lineWidth; }
    void setBlendFunc(const BlendFunc& blendFunc) { _blendFunc = blendFunc; }
    const BlendFunc& getBlendFunc() const { return _blendFunc; }

    // Geometry held now, in vertices.
    std::size_t getVertexCount() const;

    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

  protected:
    friend class CreateAccess;
    DrawNode();
    ~DrawNode() override;
    bool initWithLineWidth(float lineWidth);

  private:
    // Geometry drawn with one primitive type (and one line width) in one draw.
    struct Run {
        bool lines = false;
        float width = 0.0f;  // lines: pixels
        std::vector<V2F_C4B> vertices;
        std::vector<uint32_t> indices;
        bool dirty = true;
        bool opaque = false;  // every vertex has an alpha of one
        // What the command's buffers hold: geometry cleared and drawn again the same (traces of
        // an unchanged sweep redrawn every frame) is not uploaded again, so the frame repeats.
        std::vector<V2F_C4B> uploadedVertices;
        std::vector<uint32_t> uploadedIndices;
        std::unique_ptr<CustomCommand> command;
    };

    Run& fillRun();
    Run& lineRun(float widthInPixels);
    void addSegment(const Vec2& a, const Vec2& b, float width, const Color4B& color);
    void addPolyline(const Vec2* points, unsigned int count, bool closed, float width, const Color4B& color);
    void addBand(const Vec2* points, std::size_t count, bool closed, float width, const Color4B& color);
    void addQuad(const Vec2& p0, const Vec2& p1, const Vec2& p2, const Vec2& p3, const Color4B& color);

    float _lineWidth = DEFAULT_LINE_WIDTH;
    BlendFunc _blendFunc = BlendFunc::ALPHA_NON_PREMULTIPLIED;
    std::vector<Run> _runs;  // kept (with their GL buffers) when cleared
    std::size_t _runCount = 0;
    std::vector<Vec2> _scratchPoints;
    std::vector<Vec2> _scratchNormals;
    std::vector<Vec2> _circlePoints;
    backend::ProgramState* _programState = nullptr;  // owned
    backend::UniformLocation _mvpLocation;
    backend::UniformLocation _colorLocation;
};

}  // namespace cocos2d
