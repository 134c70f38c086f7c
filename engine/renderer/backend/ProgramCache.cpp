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

// One draw may mix several textures: a_texIndex picks the one a quad samples. A quad's
// vertices share their index, so the branch is uniform across each primitive. A software
// rasterizer still pays for every branch, so there is one program per slot count (2, 4, 8)
// and the renderer uses them only for runs of small quads that really mix textures.
const char* kMultiTextureVert = R"(#version 330 core
in vec4 a_position;
in vec2 a_texCoord;
in vec4 a_color;
in float a_texIndex;
uniform mat4 u_MVPMatrix;
out vec2 v_texCoord;
out vec4 v_color;
flat out int v_texIndex;
void main() {
    gl_Position = u_MVPMatrix * a_position;
    v_texCoord = a_texCoord;
    v_color = a_color;
    v_texIndex = int(a_texIndex + 0.5);
}
)";

// Every primitive a DrawNode makes is of one colour (its vertices are its own, all of that
// colour), so the colour is taken from one vertex rather than interpolated: the same pixels,
// and on a software rasterizer a good part of what a thin line's fragments cost.
const char* kPositionColorVert = R"(#version 330 core
in vec4 a_position;
in vec4 a_color;
uniform mat4 u_MVPMatrix;
uniform vec4 u_color;
flat out vec4 v_color;
void main() {
    gl_Position = u_MVPMatrix * a_position;
    v_color = a_color * u_color;
}
)";

const char* kPositionColorFrag = R"(#version 330 core
flat in vec4 v_color;
out vec4 fragColor;
void main() {
    fragColor = v_color;
}
)";

}  // namespace

ProgramCache* ProgramCache::getInstance() {
    // Never destroyed: programs outlive static destruction, and GL may be gone by then.
    static ProgramCache* cache = new ProgramCache();
    return cache;
}

const char* ProgramCache::builtinVertexSource(ProgramType type) {
    switch (type) {
        case ProgramType::POSITION_COLOR:
            return kPositionColorVert;
        case ProgramType::MULTI_TEXTURE_COLOR:
            return kMultiTextureVert;
        case ProgramType::POSITION_TEXTURE_COLOR:
            break;
    }
    return kPositionTextureColorVert;
}

const char* ProgramCache::builtinFragmentSource(ProgramType type) {
    switch (type) {
        case ProgramType::POSITION_COLOR:
            return kPositionColorFrag;
        case ProgramType::MULTI_TEXTURE_COLOR:
            break;  // made by getMultiTextureProgram
        case ProgramType::POSITION_TEXTURE_COLOR:
            break;
    }
    return kPositionTextureColorFrag;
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
    if (type == ProgramType::MULTI_TEXTURE_COLOR) {
        return getMultiTextureProgram(8);
    }
    return getProgram(builtinVertexSource(type), builtinFragmentSource(type));
}

Program* ProgramCache::getMultiTextureProgram(int slots) {
    std::string fragment =
        "#version 330 core\n"
        "in vec2 v_texCoord;\n"
        "in vec4 v_color;\n"
        "flat in int v_texIndex;\n"
        "uniform sampler2D u_textures[" +
        std::to_string(slots) +
        "];\n"
        "out vec4 fragColor;\n"
        "vec4 sampleTexture(vec2 uv) {\n"
        "    switch (v_texIndex) {\n";
    for (int i = 1; i < slots; ++i) {
        fragment += "        case " + std::to_string(i) + ": return texture(u_textures[" + std::to_string(i) +
                    "], uv);\n";
    }
    fragment +=
        "        default: return texture(u_textures[0], uv);\n"
        "    }\n"
        "}\n"
        "void main() {\n"
        "    fragColor = sampleTexture(v_texCoord) * v_color;\n"
        "}\n";
    return getProgram(kMultiTextureVert, fragment);
}

void ProgramCache::removeAllPrograms() {
    for (auto& entry : _programs) {
        entry.second->release();
    }
    _programs.clear();
}

}  // namespace backend
}  // namespace cocos2d
