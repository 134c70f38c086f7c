/*
 * Fills in the fields shared by rich text pieces; init cannot fail.
 */
#include "ui/RichElement.h"

namespace cocos2d {
namespace ui {

bool RichElement::init(int tag, const Color3B& color, uint8_t opacity) {
    _tag = tag;
    _color = color;
    _opacity = opacity;
    return true;
}

}  // namespace ui
}  // namespace cocos2d
