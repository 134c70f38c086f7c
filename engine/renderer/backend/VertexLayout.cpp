/*
 * Records where each attribute lies within a vertex and turns that record into GL attribute
 * pointers when bound. The setters raise a version number as they edit the record. The vertex
 * buffer must be bound to GL_ARRAY_BUFFER before bind, because each pointer call captures the
 * buffer bound at that moment.
 */
#include "renderer/backend/VertexLayout.h"

#include <epoxy/gl.h>

#include <cstdint>

namespace cocos2d {
namespace backend {

void VertexLayout::setAttribute(const std::string& name, int location, VertexFormat format,
                                std::size_t offset, bool normalized) {
    // Attributes are keyed by name, so setting one again replaces its entry in place. The version
    // rises even if the new values are the same, unlike in setLayout.
    for (Attribute& attribute : _attributes) {
        if (attribute.name == name) {
            attribute = Attribute{name, location, format, offset, normalized};
            ++_version;
            return;
        }
    }
    _attributes.push_back(Attribute{name, location, format, offset, normalized});
    ++_version;
}

void VertexLayout::setLayout(std::size_t stride) {
    if (_stride != stride) {
        _stride = stride;
        ++_version;
    }
}

void VertexLayout::bind() const {
    for (const Attribute& attribute : _attributes) {
        // Program::getAttributeLocation gives -1 for an input the shader does not use. Cast to
        // unsigned it would become a huge index that GL rejects.
        if (attribute.location < 0) {
            continue;
        }
        GLuint index = static_cast<GLuint>(attribute.location);
        // With a buffer bound, GL reads this pointer as a byte offset into it. In V2F_C4B_T2F the
        // colour is at 8 and u at 12, with a stride of 20.
        const void* offset = reinterpret_cast<const void*>(static_cast<uintptr_t>(attribute.offset));
        GLsizei stride = static_cast<GLsizei>(_stride);
        GLboolean normalized = attribute.normalized ? GL_TRUE : GL_FALSE;
        glEnableVertexAttribArray(index);
        switch (attribute.format) {
            case VertexFormat::FLOAT:
                glVertexAttribPointer(index, 1, GL_FLOAT, normalized, stride, offset);
                break;
            case VertexFormat::FLOAT2:
                glVertexAttribPointer(index, 2, GL_FLOAT, normalized, stride, offset);
                break;
            case VertexFormat::FLOAT3:
                glVertexAttribPointer(index, 3, GL_FLOAT, normalized, stride, offset);
                break;
            case VertexFormat::FLOAT4:
                glVertexAttribPointer(index, 4, GL_FLOAT, normalized, stride, offset);
                break;
            case VertexFormat::UBYTE4:
                // Normalized, a byte of 255 reaches the shader as 1.0; otherwise as 255.0.
                glVertexAttribPointer(index, 4, GL_UNSIGNED_BYTE, normalized, stride, offset);
                break;
            case VertexFormat::INT:
                glVertexAttribIPointer(index, 1, GL_INT, stride, offset);
                break;
        }
    }
}

}  // namespace backend
}  // namespace cocos2d
