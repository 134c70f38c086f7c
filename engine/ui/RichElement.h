// One piece of a rich text: its tag, colour and opacity. RichElementText is the only kind.
#pragma once

#include <cstdint>

#include "base/Color.h"
#include "base/Ref.h"

namespace cocos2d {
namespace ui {

class RichElement : public Ref {
  public:
    enum class Type { TEXT };

    bool init(int tag, const Color3B& color, uint8_t opacity);
    Type getType() const { return _type; }
    int getTag() const { return _tag; }
    const Color3B& getColor() const { return _color; }
    uint8_t getOpacity() const { return _opacity; }

  protected:
    explicit RichElement(Type type) : _type(type) {}

    Type _type;
    int _tag = 0;
    Color3B _color = Color3B::WHITE;
    uint8_t _opacity = 255;
};

}  // namespace ui
}  // namespace cocos2d
