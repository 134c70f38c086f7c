// How a vertex buffer's bytes feed a program's inputs: attributes at byte offsets in a vertex
// of `stride` bytes.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "renderer/backend/Types.h"

namespace cocos2d {
namespace backend {

class VertexLayout {
  public:
    struct Attribute {
        std::string name;
        int location;
        VertexFormat format;
        std::size_t offset;
        bool normalized;
    };

    // An attribute at location -1 (absent from the program) is kept but never bound.
    void setAttribute(const std::string& name, int location, VertexFormat format, std::size_t offset,
                      bool normalized);
    void setLayout(std::size_t stride);

    std::size_t getStride() const { return _stride; }
    const std::vector<Attribute>& getAttributes() const { return _attributes; }
    bool isValid() const { return _stride > 0 && !_attributes.empty(); }
    // Changes on every edit, so that a bound vertex array knows when to point its inputs again.
    unsigned int getVersion() const { return _version; }

    // Points the inputs of the bound vertex array at the bound array buffer.
    void bind() const;

  private:
    std::vector<Attribute> _attributes;
    std::size_t _stride = 0;
    unsigned int _version = 1;
};

}  // namespace backend
}  // namespace cocos2d
