#include "base/Configuration.h"

#include <epoxy/gl.h>

namespace cocos2d {

Configuration* Configuration::getInstance() {
    static Configuration configuration;
    return &configuration;
}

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
    _values["gl.vendor"] = text(GL_VENDOR);
    _values["gl.renderer"] = text(GL_RENDERER);
    _values["gl.version"] = text(GL_VERSION);
}

}  // namespace cocos2d
