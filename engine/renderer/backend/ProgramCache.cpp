#include "renderer/backend/ProgramCache.h"

namespace cocos2d {
namespace backend {

namespace {

const char* kPositionTextureColorVert = R"(#version 330 core
in vec4 a_position;
in vec2 a_texCoord;
in vec4 a_color;
uniform mat4 u_MVPMatrix;
out vec2 v_texCoord;
out vec4 v_color;
void main() {
    gl_Position = u_MVPMatrix * a_position;
    v_texCoord = a_texCoord;
    v_color = a_color;
}
)";

const char* kPositionTextureColorFrag = R"(#version 330 core
in vec2 v_texCoord;
in vec4 v_color;
uniform sampler2D u_texture;
out vec4 fragColor;
void main() {
    fragColor = texture(u_texture, v_texCoord) * v_color;
}
)";

const char* kPositionColorVert = R"(#version 330 core
in vec4 a_position;
in vec4 a_color;
uniform mat4 u_MVPMatrix;
uniform vec4 u_color;
out vec4 v_color;
void main() {
    gl_Position = u_MVPMatrix * a_position;
    v_color = a_color * u_color;
}
)";

const char* kPositionColorFrag = R"(#version 330 core
in vec4 v_color;
out vec4 fragColor;
void main() {
    fragColor = v_color;
}
)";

}  // namespace

ProgramCache* ProgramCache::getInstance() {
    static ProgramCache cache;
    return &cache;
}

const char* ProgramCache::builtinVertexSource(ProgramType type) {
    return type == ProgramType::POSITION_COLOR ? kPositionColorVert : kPositionTextureColorVert;
}

const char* ProgramCache::builtinFragmentSource(ProgramType type) {
    return type == ProgramType::POSITION_COLOR ? kPositionColorFrag : kPositionTextureColorFrag;
}

Program* ProgramCache::getProgram(const std::string& vertexSource, const std::string& fragmentSource) {
    std::string key;
    key.reserve(vertexSource.size() + fragmentSource.size() + 1);
    key.append(vertexSource).push_back('\0');
    key.append(fragmentSource);
    auto it = _programs.find(key);
    if (it != _programs.end()) {
        return it->second;
    }
    Program* program = new Program(vertexSource, fragmentSource);
    _programs.emplace(std::move(key), program);
    return program;
}

Program* ProgramCache::getBuiltinProgram(ProgramType type) {
    return getProgram(builtinVertexSource(type), builtinFragmentSource(type));
}

void ProgramCache::removeAllPrograms() {
    for (auto& entry : _programs) {
        entry.second->release();
    }
    _programs.clear();
}

}  // namespace backend
}  // namespace cocos2d
