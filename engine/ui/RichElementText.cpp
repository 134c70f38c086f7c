/*
 * Builds a text run in one step: create hands its arguments to init, which sets the shared part
 * first and then the text's own fields.
 */
#include "ui/RichElementText.h"

#include "base/RefPtr.h"

namespace cocos2d {
namespace ui {

RichElementText* RichElementText::create(int tag, const Color3B& color, uint8_t opacity,
                                         const std::string& text, const std::string& fontName, float fontSize,
                                         uint32_t flags) {
    return cocos2d::create<RichElementText>(tag, color, opacity, text, fontName, fontSize, flags);
}

bool RichElementText::init(int tag, const Color3B& color, uint8_t opacity, const std::string& text,
                           const std::string& fontName, float fontSize, uint32_t flags) {
    // The result can be ignored, as the base init returns true in every case.
    RichElement::init(tag, color, opacity);
    _text = text;
    _fontName = fontName;
    _fontSize = fontSize;
    _flags = flags;
    return true;
}

}  // namespace ui
}  // namespace cocos2d
