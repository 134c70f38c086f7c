/*
 * Keeps a table of named values for the whole program and fills part of it from OpenGL. Until
 * gatherGPUInfo or setValue has stored a key, getValue answers with the default.
 */
#include "base/Configuration.h"

#include <epoxy/gl.h>

namespace cocos2d {

Configuration* Configuration::getInstance() {
    static Configuration configuration;
    return &configuration;
}

// The result may refer to the caller's own default, so do not keep the reference when that default
// is a temporary.
const Value& Configuration::getValue(const std::string& key, const Value& defaultValue) const {
    auto it = _values.find(key);
    return it == _values.end() ? defaultValue : it->second;
}

void Configuration::setValue(const std::string& key, const Value& value) {
    _values[key] = value;
}

void Configuration::gatherGPUInfo() {
    GLint maxTextureSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTextureSize);
    _values["max_texture_size"] = Value(static_cast<int>(maxTextureSize));
    auto text = [](GLenum name) {
        const GLubyte* s = glGetString(name);
        return Value(s ? reinterpret_cast<const char*>(s) : "");
    };
    // Lines wider than a pixel: the core profile keeps them unless the context is
    // forward-compatible; a driver that refuses reports 1.
    GLfloat range[2] = {1.0f, 1.0f};
    glGetFloatv(GL_ALIASED_LINE_WIDTH_RANGE, range);
    // Clears older errors, so that the check below sees only the one glLineWidth may raise.
    while (glGetError() != GL_NO_ERROR) {
    }
    glLineWidth(2.0f);
    bool wideLines = glGetError() == GL_NO_ERROR && range[1] >= 2.0f;
    glLineWidth(1.0f);
    // With a reported range of 1 to 10 and width 2 accepted this stores 10; if width 2 is refused
    // it stores 1.
    _values["max_line_width"] = Value(wideLines ? static_cast<float>(range[1]) : 1.0f);
    _values["gl.vendor"] = text(GL_VENDOR);
    _values["gl.renderer"] = text(GL_RENDERER);
    _values["gl.version"] = text(GL_VERSION);
}

}  // namespace cocos2d
