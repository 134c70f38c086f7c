// A program together with the values of its uniforms, its textures and the vertex layout its
// vertex buffers use. Several states may share one program; each keeps its own values, and the
// renderer uploads them when it draws with the state. A state built from sources that fail to
// compile is valid to hold and to set values on; draws with it are skipped.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/Ref.h"
#include "renderer/backend/Types.h"
#include "renderer/backend/VertexLayout.h"

namespace cocos2d {
namespace backend {

class Program;
class TextureBackend;

class ProgramState : public Ref {
  public:
    // The program comes from the program cache, so equal sources compile once.
    ProgramState(const std::string& vertexSource, const std::string& fragmentSource);
    explicit ProgramState(Program* program);
    ~ProgramState() override;

    Program* getProgram() const { return _program; }
    bool isValid() const;

    UniformLocation getUniformLocation(const std::string& name) const;
    // -1 when the program has no such active input.
    int getAttributeLocation(const std::string& name) const;
    // Copies up to the uniform's size in bytes (floats, ints; a mat4 is 16 column-major floats).
    void setUniform(const UniformLocation& location, const void* data, std::size_t size);
    // Binds the texture to the slot (texture unit) and points the sampler uniform at it.
    void setTexture(const UniformLocation& location, uint32_t slot, TextureBackend* texture);

    VertexLayout* getVertexLayout() { return &_vertexLayout; }
    const VertexLayout* getVertexLayout() const { return &_vertexLayout; }

    // Renderer use: makes the program current with this state's uniforms and textures. False
    // for an invalid program.
    bool apply();

  private:
    void initUniformStorage();

    struct TextureSlot {
        int location;
        uint32_t slot;
        TextureBackend* texture;  // retained
    };

    Program* _program = nullptr;  // retained
    std::vector<uint8_t> _uniformData;
    std::vector<uint8_t> _uniformSet;
    std::vector<TextureSlot> _textures;
    VertexLayout _vertexLayout;
    unsigned int _version = 1;  // changes with every uniform write
};

}  // namespace backend
}  // namespace cocos2d
