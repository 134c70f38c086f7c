// Facts about the GL driver, gathered once the context exists: "max_texture_size" (int, the
// driver's value: callers must not assume it is small), "max_line_width" (float, 1 when the
// driver draws no wider lines), "gl.vendor", "gl.renderer", "gl.version".
#pragma once

#include <string>
#include <unordered_map>

#include "base/Value.h"

namespace cocos2d {

class Configuration {
  public:
    static Configuration* getInstance();

    // Value::Null (or the given default) for an unknown key.
    const Value& getValue(const std::string& key, const Value& defaultValue = Value::Null) const;
    void setValue(const std::string& key, const Value& value);
    int getMaxTextureSize() const { return getValue("max_texture_size").asInt(); }

    // Reads the driver's limits; needs a current context.
    void gatherGPUInfo();

  private:
    Configuration() = default;
    std::unordered_map<std::string, Value> _values;
};

}  // namespace cocos2d
