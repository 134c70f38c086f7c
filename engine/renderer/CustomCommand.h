// A draw with its own vertex (and optionally index) buffer and its own program state: the
// caller fills the buffers, sets the draw range and queues the command each frame. The
// buffers are GL objects owned by the command.
#pragma once

#include <cstddef>

#include "base/BlendFunc.h"
#include "renderer/PipelineDescriptor.h"
#include "renderer/RenderCommand.h"
#include "renderer/backend/Types.h"

namespace cocos2d {

class CustomCommand : public RenderCommand {
  public:
    enum class DrawType { ARRAY, ELEMENT };
    enum class IndexFormat { U_SHORT, U_INT };
    using PrimitiveType = backend::PrimitiveType;
    using BufferUsage = backend::BufferUsage;

    CustomCommand();
    ~CustomCommand() override;
    CustomCommand(const CustomCommand&) = delete;
    CustomCommand& operator=(const CustomCommand&) = delete;

    void init(float globalZOrder);
    void init(float globalZOrder, const BlendFunc& blendFunc);

    // Capacity in vertices of vertexSize bytes; replaces the buffer (its contents are lost).
    void createVertexBuffer(std::size_t vertexSize, std::size_t capacity, BufferUsage usage);
    void createIndexBuffer(IndexFormat format, std::size_t capacity, BufferUsage usage);
    // Lengths and offsets in bytes; data beyond the buffer's capacity is not written.
    void updateVertexBuffer(const void* data, std::size_t length);
    void updateVertexBuffer(const void* data, std::size_t offset, std::size_t length);
    void updateIndexBuffer(const void* data, std::size_t length);
    // The range drawn, in vertices (ARRAY) or indices (ELEMENT).
    void setVertexDrawInfo(std::size_t start, std::size_t count);
    void setIndexDrawInfo(std::size_t start, std::size_t count);

    void setDrawType(DrawType type) { _drawType = type; }
    DrawType getDrawType() const { return _drawType; }
    void setPrimitiveType(PrimitiveType type) { _primitiveType = type; }
    PrimitiveType getPrimitiveType() const { return _primitiveType; }
    // Width in framebuffer pixels of LINE and LINE_STRIP draws, applied when the driver has
    // wide lines (Configuration "max_line_width"), else lines are one pixel wide.
    void setLineWidth(float width) { _lineWidth = width; }
    float getLineWidth() const { return _lineWidth; }

    PipelineDescriptor& getPipelineDescriptor() { return _pipelineDescriptor; }
    const PipelineDescriptor& getPipelineDescriptor() const { return _pipelineDescriptor; }

    std::size_t getVertexCapacity() const { return _vertexCapacity; }
    std::size_t getVertexSize() const { return _vertexSize; }
    std::size_t getIndexCapacity() const { return _indexCapacity; }
    std::size_t getVertexDrawStart() const { return _vertexDrawStart; }
    std::size_t getVertexDrawCount() const { return _vertexDrawCount; }
    std::size_t getIndexDrawStart() const { return _indexDrawStart; }
    std::size_t getIndexDrawCount() const { return _indexDrawCount; }

    // Renderer use: draws with the program state already applied. False when there is nothing
    // to draw (no buffer, empty range, no usable vertex layout).
    bool execute();

  private:
    PipelineDescriptor _pipelineDescriptor;
    DrawType _drawType = DrawType::ARRAY;
    PrimitiveType _primitiveType = PrimitiveType::TRIANGLE;
    IndexFormat _indexFormat = IndexFormat::U_SHORT;
    float _lineWidth = 1.0f;
    unsigned int _vao = 0;
    unsigned int _vertexBuffer = 0;
    unsigned int _indexBuffer = 0;
    std::size_t _vertexSize = 0;
    std::size_t _vertexCapacity = 0;
    std::size_t _indexCapacity = 0;
    std::size_t _vertexDrawStart = 0;
    std::size_t _vertexDrawCount = 0;
    std::size_t _indexDrawStart = 0;
    std::size_t _indexDrawCount = 0;
    const void* _boundLayout = nullptr;  // the layout the vertex array was last pointed with
    unsigned int _boundLayoutVersion = 0;
};

}  // namespace cocos2d
