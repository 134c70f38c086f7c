// Compiled programs by source text, and the engine's built-in programs.
#pragma once

#include <string>
#include <unordered_map>

#include "renderer/backend/Program.h"

namespace cocos2d {
namespace backend {

enum class ProgramType {
    POSITION_TEXTURE_COLOR,  // sprites, labels and colour layers: a_position, a_texCoord, a_color
    // The same with a_texIndex choosing one of the sampler array u_textures[8], for runs of
    // quads that mix textures (getMultiTextureProgram has fewer slots).
    MULTI_TEXTURE_COLOR,
    POSITION_COLOR,  // draw nodes: a_position, a_color, times the uniform tint u_color
};

class ProgramCache {
  public:
    static ProgramCache* getInstance();

    Program* getProgram(const std::string& vertexSource, const std::string& fragmentSource);
    Program* getBuiltinProgram(ProgramType type);
    // The multi-texture program with `slots` samplers (u_textures[slots]).
    Program* getMultiTextureProgram(int slots);
    // Drops every program; only while no state uses them (the context is going away).
    void removeAllPrograms();

    static const char* builtinVertexSource(ProgramType type);
    static const char* builtinFragmentSource(ProgramType type);

  private:
    ProgramCache() = default;
    std::unordered_map<std::string, Program*> _programs;
};

}  // namespace backend
}  // namespace cocos2d
