/*
 * Keeps one state's uniform values in a byte block laid out by its program, along with its
 * textures, and hands them to GL when the state is applied. The setters change only this copy and
 * make no GL calls. Each changed value raises a version number, and the program remembers which
 * state and version it was last loaded with, so apply can skip the uploads when both still match.
 * Changes are also reported through FrameContent.
 */
#include "renderer/backend/ProgramState.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cstring>

#include "renderer/FrameContent.h"
#include "renderer/backend/Program.h"
#include "renderer/backend/ProgramCache.h"
#include "renderer/backend/TextureBackend.h"

namespace cocos2d {
namespace backend {

namespace {

// Writes to whichever program is current, so apply calls glUseProgram first. Matrices are passed
// untransposed, that is column by column. Bools and samplers go as ints, a sampler's value being
// its texture unit number.
void uploadUniform(const Program::UniformInfo& info, const uint8_t* data) {
    const GLfloat* f = reinterpret_cast<const GLfloat*>(data);
    const GLint* i = reinterpret_cast<const GLint*>(data);
    GLint loc = info.location;
    GLsizei n = info.count;
    switch (info.type) {
        case GL_FLOAT:
            glUniform1fv(loc, n, f);
            break;
        case GL_FLOAT_VEC2:
            glUniform2fv(loc, n, f);
            break;
        case GL_FLOAT_VEC3:
            glUniform3fv(loc, n, f);
            break;
        case GL_FLOAT_VEC4:
            glUniform4fv(loc, n, f);
            break;
        case GL_FLOAT_MAT2:
            glUniformMatrix2fv(loc, n, GL_FALSE, f);
            break;
        case GL_FLOAT_MAT3:
            glUniformMatrix3fv(loc, n, GL_FALSE, f);
            break;
        case GL_FLOAT_MAT4:
            glUniformMatrix4fv(loc, n, GL_FALSE, f);
            break;
        case GL_INT:
        case GL_BOOL:
        case GL_SAMPLER_2D:
            glUniform1iv(loc, n, i);
            break;
        case GL_INT_VEC2:
            glUniform2iv(loc, n, i);
            break;
        case GL_INT_VEC3:
            glUniform3iv(loc, n, i);
            break;
        case GL_INT_VEC4:
            glUniform4iv(loc, n, i);
            break;
        default:
            break;
    }
}

}  // namespace

ProgramState::ProgramState(const std::string& vertexSource, const std::string& fragmentSource)
    : _program(ProgramCache::getInstance()->getProgram(vertexSource, fragmentSource)) {
    // This reference is the state's own, apart from the one the cache gives up in
    // removeAllPrograms; the destructor releases it.
    _program->retain();
    initUniformStorage();
}

ProgramState::ProgramState(Program* program) : _program(program) {
    _program->retain();
    initUniformStorage();
}

ProgramState::~ProgramState() {
    for (TextureSlot& slot : _textures) {
        slot.texture->release();
    }
    // Without this, a later state allocated at the same address with the same version would be
    // taken for this one and its values not uploaded. It must precede the release, which may
    // destroy the program.
    _program->forgetValuesOf(this);
    _program->release();
}

// An invalid program has no uniforms, so both vectors stay empty and the range check in setUniform
// turns every write away.
void ProgramState::initUniformStorage() {
    _uniformData.assign(_program->getUniformBlockSize(), 0);
    _uniformSet.assign(_program->getUniforms().size(), 0);
}

bool ProgramState::isValid() const {
    return _program->isValid();
}

UniformLocation ProgramState::getUniformLocation(const std::string& name) const {
    return _program->getUniformLocation(name);
}

int ProgramState::getAttributeLocation(const std::string& name) const {
    return _program->getAttributeLocation(name);
}

void ProgramState::setUniform(const UniformLocation& location, const void* data, std::size_t size) {
    if (!location || location.index < 0 || static_cast<std::size_t>(location.index) >= _uniformSet.size() ||
        !data) {
        return;
    }
    const Program::UniformInfo& info = _program->getUniforms()[static_cast<std::size_t>(location.index)];
    // Longer data is cut and shorter data changes only the leading bytes: 16 bytes given to a vec3
    // store 12, and 64 bytes given to a mat4[2] store just the first matrix.
    const std::size_t bytes = std::min(size, info.byteSize);
    // The block starts as zeros, so a first write of zeros would compare equal. The flag makes it
    // count as a write, which matters when another state has left other values in the shared
    // program.
    uint8_t& set = _uniformSet[static_cast<std::size_t>(location.index)];
    // Most values are set again every frame unchanged: only a new value is uploaded, and only a
    // new value makes the next frame differ from the last.
    if (set && std::memcmp(&_uniformData[info.offset], data, bytes) == 0) {
        return;
    }
    std::memcpy(&_uniformData[info.offset], data, bytes);
    set = 1;
    ++_version;
    FrameContent::changed();
}

void ProgramState::setTexture(const UniformLocation& location, uint32_t slot, TextureBackend* texture) {
    if (!location || !texture) {
        return;
    }
    // Retained before the old texture is released: when the same texture moves to another slot,
    // releasing first could destroy it.
    texture->retain();
    for (TextureSlot& existing : _textures) {
        if (existing.location == location.location) {
            if (existing.texture == texture && existing.slot == slot) {
                texture->release();  // bound as it was
                return;
            }
            // Reported here because setUniform sees only the unit number. A new texture on the
            // same slot leaves that number equal, so it neither raises the version nor reports a
            // change.
            FrameContent::changed();
            existing.texture->release();
            existing.texture = texture;
            existing.slot = slot;
            int unit = static_cast<int>(slot);
            setUniform(location, &unit, sizeof(unit));
            return;
        }
    }
    FrameContent::changed();
    _textures.push_back(TextureSlot{location.location, slot, texture});
    int unit = static_cast<int>(slot);
    setUniform(location, &unit, sizeof(unit));
}

bool ProgramState::apply() {
    if (!_program->isValid()) {
        return false;
    }
    GLuint handle = _program->getHandle();
    glUseProgram(handle);
    // False after another state has used the program or after a value has changed; then every
    // uniform that has been set is uploaded again, not just the changed one.
    if (!_program->holdsValuesOf(this, _version)) {
        const std::vector<Program::UniformInfo>& uniforms = _program->getUniforms();
        for (std::size_t i = 0; i < uniforms.size(); ++i) {
            if (_uniformSet[i]) {
                uploadUniform(uniforms[i], &_uniformData[uniforms[i].offset]);
            }
        }
        _program->setValuesOf(this, _version);
    }
    // Texture units belong to the context and not to the program, so other draws may have rebound
    // them. They are bound on every call, even when the uniforms are skipped.
    for (const TextureSlot& slot : _textures) {
        glActiveTexture(GL_TEXTURE0 + slot.slot);
        glBindTexture(GL_TEXTURE_2D, slot.texture->getHandle());
    }
    // Leaves unit 0 active, so that a later glBindTexture elsewhere does not replace a texture on
    // a higher unit.
    glActiveTexture(GL_TEXTURE0);
    return true;
}

}  // namespace backend
}  // namespace cocos2d
