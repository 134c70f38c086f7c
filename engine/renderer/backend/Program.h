// A linked GL program built from GLSL 3.30 sources. A program that fails to compile or link is
// kept as an invalid object (error on stderr) so that callers never crash on a bad shader:
// draws that use it are skipped.
//
// The vertex inputs a_position, a_texCoord, a_color and a_texIndex are bound to locations 0 to
// 3 before linking, so every program reads the engine's vertex streams the same way.
#pragma once

#include <string>
#include <vector>

#include "base/Ref.h"
#include "renderer/backend/Types.h"

namespace cocos2d {
namespace backend {

class Program : public Ref {
  public:
    static const int ATTRIB_POSITION = 0;
    static const int ATTRIB_TEXCOORD = 1;
    static const int ATTRIB_COLOR = 2;
    static const int ATTRIB_TEXTURE_INDEX = 3;

    struct UniformInfo {
        std::string name;
        int location;
        unsigned int type;  // GL type (GL_FLOAT_MAT4, GL_SAMPLER_2D, ...)
        int count;          // array length
        std::size_t byteSize;
        std::size_t offset;  // into a program state's uniform block
    };
    struct AttributeInfo {
        std::string name;
        int location;
        unsigned int type;
    };

    Program(const std::string& vertexSource, const std::string& fragmentSource);
    ~Program() override;

    bool isValid() const { return _program != 0; }
    unsigned int getHandle() const { return _program; }
    const std::string& getErrorLog() const { return _errorLog; }

    UniformLocation getUniformLocation(const std::string& name) const;
    // -1 when the program has no such active input.
    int getAttributeLocation(const std::string& name) const;
    const std::vector<AttributeInfo>& getActiveAttributes() const { return _attributes; }
    const std::vector<UniformInfo>& getUniforms() const { return _uniforms; }
    std::size_t getUniformBlockSize() const { return _uniformBlockSize; }

    // Which state's uniform values the GL program holds, so that a state drawn several times in
    // a row uploads them once.
    bool holdsValuesOf(const void* state, unsigned int version) const {
        return _valuesOf == state && _valuesVersion == version;
    }
    void setValuesOf(const void* state, unsigned int version) {
        _valuesOf = state;
        _valuesVersion = version;
    }
    void forgetValuesOf(const void* state) {
        if (_valuesOf == state) {
            _valuesOf = nullptr;
        }
    }

  private:
    void introspect();
    unsigned int _program = 0;
    std::string _errorLog;
    std::vector<UniformInfo> _uniforms;
    std::vector<AttributeInfo> _attributes;
    std::size_t _uniformBlockSize = 0;
    const void* _valuesOf = nullptr;
    unsigned int _valuesVersion = 0;
};

}  // namespace backend
}  // namespace cocos2d
