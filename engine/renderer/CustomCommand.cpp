/*
 * Owns a vertex array, a vertex buffer and an optional index buffer, and issues one draw call from
 * them. The create calls make the GL names on first use and size the storage, the update calls
 * write into it, and execute() draws the range set last, cut to the capacity. A create call must
 * come before its update, which otherwise returns without writing. Changes to buffer storage or
 * contents are reported to FrameContent, because the frame key sees the draw range but not the
 * bytes.
 */
#include "renderer/CustomCommand.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cstdint>

#include "base/Configuration.h"
#include "renderer/FrameContent.h"
#include "renderer/backend/ProgramState.h"

namespace cocos2d {

namespace {

GLenum usageToGL(backend::BufferUsage usage) {
    return usage == backend::BufferUsage::STATIC ? GL_STATIC_DRAW : GL_DYNAMIC_DRAW;
}

GLenum primitiveToGL(backend::PrimitiveType type) {
    switch (type) {
        case backend::PrimitiveType::POINT:
            return GL_POINTS;
        case backend::PrimitiveType::LINE:
            return GL_LINES;
        case backend::PrimitiveType::LINE_STRIP:
            return GL_LINE_STRIP;
        case backend::PrimitiveType::TRIANGLE:
            return GL_TRIANGLES;
        case backend::PrimitiveType::TRIANGLE_STRIP:
            return GL_TRIANGLE_STRIP;
    }
    return GL_TRIANGLES;
}

}  // namespace

CustomCommand::CustomCommand() : RenderCommand(Type::CUSTOM_COMMAND) {}

// The names stay zero until a create call makes them, so a command that never had a buffer makes
// no GL call here. Otherwise the GL context must still be current.
CustomCommand::~CustomCommand() {
    if (_vertexBuffer) {
        glDeleteBuffers(1, &_vertexBuffer);
    }
    if (_indexBuffer) {
        glDeleteBuffers(1, &_indexBuffer);
    }
    if (_vao) {
        glDeleteVertexArrays(1, &_vao);
    }
}

// Leaves the blend descriptor alone, so a reused command keeps the blending it was given before.
void CustomCommand::init(float globalZOrder) {
    _globalZOrder = globalZOrder;
}

void CustomCommand::init(float globalZOrder, const BlendFunc& blendFunc) {
    _globalZOrder = globalZOrder;
    _pipelineDescriptor.blendDescriptor.blendFunc = blendFunc;
    _pipelineDescriptor.blendDescriptor.blendEnabled = !(blendFunc == BlendFunc::DISABLE);
}

void CustomCommand::createVertexBuffer(std::size_t vertexSize, std::size_t capacity, BufferUsage usage) {
    if (!_vao) {
        glGenVertexArrays(1, &_vao);
    }
    if (!_vertexBuffer) {
        glGenBuffers(1, &_vertexBuffer);
    }
    FrameContent::changed();
    _vertexSize = vertexSize;
    _vertexCapacity = capacity;
    glBindBuffer(GL_ARRAY_BUFFER, _vertexBuffer);
    // Null data only allocates: the contents are undefined until updateVertexBuffer() writes them.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertexSize * capacity), nullptr, usageToGL(usage));
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    _boundLayout = nullptr;  // the array must point at the new storage
}

void CustomCommand::createIndexBuffer(IndexFormat format, std::size_t capacity, BufferUsage usage) {
    if (!_vao) {
        glGenVertexArrays(1, &_vao);
    }
    if (!_indexBuffer) {
        glGenBuffers(1, &_indexBuffer);
    }
    FrameContent::changed();
    _indexFormat = format;
    _indexCapacity = capacity;
    std::size_t bytes = capacity * (format == IndexFormat::U_SHORT ? 2 : 4);
    // The element buffer binding belongs to the vertex array, so execute() finds the indices by
    // binding the array alone. The array is unbound first and the buffer left, since unbinding the
    // buffer while the array is bound would detach it.
    glBindVertexArray(_vao);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _indexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes), nullptr, usageToGL(usage));
    glBindVertexArray(0);
}

void CustomCommand::updateVertexBuffer(const void* data, std::size_t length) {
    updateVertexBuffer(data, 0, length);
}

void CustomCommand::updateVertexBuffer(const void* data, std::size_t offset, std::size_t length) {
    std::size_t capacity = _vertexSize * _vertexCapacity;
    // Turning away an offset at or past the end also keeps the unsigned capacity - offset below
    // from wrapping round.
    if (!_vertexBuffer || !data || offset >= capacity) {
        return;
    }
    // With 24-byte vertices and room for 4, the capacity is 96 bytes, so 40 bytes at offset 72 are
    // cut to 24.
    length = std::min(length, capacity - offset);
    FrameContent::changed();
    glBindBuffer(GL_ARRAY_BUFFER, _vertexBuffer);
    glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(offset), static_cast<GLsizeiptr>(length), data);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void CustomCommand::updateIndexBuffer(const void* data, std::size_t length) {
    std::size_t capacity = _indexCapacity * (_indexFormat == IndexFormat::U_SHORT ? 2 : 4);
    if (!_indexBuffer || !data) {
        return;
    }
    length = std::min(length, capacity);
    FrameContent::changed();
    glBindVertexArray(_vao);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _indexBuffer);
    glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(length), data);
    glBindVertexArray(0);
}

void CustomCommand::setVertexDrawInfo(std::size_t start, std::size_t count) {
    _vertexDrawStart = start;
    _vertexDrawCount = count;
}

void CustomCommand::setIndexDrawInfo(std::size_t start, std::size_t count) {
    _indexDrawStart = start;
    _indexDrawCount = count;
}

bool CustomCommand::execute() {
    backend::ProgramState* state = _pipelineDescriptor.programState;
    if (!_vao || !_vertexBuffer || !state) {
        return false;
    }
    const backend::VertexLayout* layout = state->getVertexLayout();
    if (!layout->isValid()) {
        return false;
    }
    glBindVertexArray(_vao);
    // The vertex array remembers its attribute pointers, so they are set again only for another
    // layout, a new version of it, or new storage.
    if (_boundLayout != layout || _boundLayoutVersion != layout->getVersion()) {
        glBindBuffer(GL_ARRAY_BUFFER, _vertexBuffer);
        // The former layout may have enabled attributes that the new one lacks.
        for (GLuint i = 0; i < 16; ++i) {
            glDisableVertexAttribArray(i);
        }
        layout->bind();
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        _boundLayout = layout;
        _boundLayoutVersion = layout->getVersion();
    }
    GLenum mode = primitiveToGL(_primitiveType);
    const bool wide = _lineWidth != 1.0f && (mode == GL_LINES || mode == GL_LINE_STRIP);
    if (wide) {
        const float maxWidth =
            Configuration::getInstance()->getValue("max_line_width", Value(1.0f)).asFloat();
        // With a maximum of 3, a width of 5 becomes 3, and one of 0.5 is raised to 1.
        glLineWidth(std::max(1.0f, std::min(_lineWidth, maxWidth)));
    }
    // A destructor resets the width on the early returns below as well, so later line draws start
    // from 1.
    struct RestoreWidth {
        bool active;
        ~RestoreWidth() {
            if (active) {
                glLineWidth(1.0f);
            }
        }
    } restore{wide};
    if (_drawType == DrawType::ARRAY) {
        // Start 90 and count 20 with a capacity of 100 end at 100, so 10 vertices are drawn.
        std::size_t end = std::min(_vertexDrawStart + _vertexDrawCount, _vertexCapacity);
        if (end <= _vertexDrawStart) {
            return false;
        }
        glDrawArrays(mode, static_cast<GLint>(_vertexDrawStart),
                     static_cast<GLsizei>(end - _vertexDrawStart));
    } else {
        std::size_t end = std::min(_indexDrawStart + _indexDrawCount, _indexCapacity);
        if (!_indexBuffer || end <= _indexDrawStart) {
            return false;
        }
        // With an index buffer bound, glDrawElements takes a byte offset: start 6 is 12 bytes in
        // for U_SHORT, 24 for U_INT.
        std::size_t indexSize = _indexFormat == IndexFormat::U_SHORT ? 2 : 4;
        glDrawElements(mode, static_cast<GLsizei>(end - _indexDrawStart),
                       _indexFormat == IndexFormat::U_SHORT ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT,
                       reinterpret_cast<const void*>(static_cast<uintptr_t>(_indexDrawStart * indexSize)));
    }
    return true;
}

}  // namespace cocos2d
