// A run of text in one TrueType font, size and colour. BOLD_FLAG thickens the strokes (the
// text is drawn twice, a fraction of a point apart, so any face can be bold); UNDERLINE_FLAG
// draws a line under it in its colour.
#pragma once

#include <string>

#include "base/RefPtr.h"
#include "ui/RichElement.h"

namespace cocos2d {
namespace ui {

class RichElementText : public RichElement {
  public:
    enum { BOLD_FLAG = 1 << 1, UNDERLINE_FLAG = 1 << 2 };

    static RichElementText* create(int tag, const Color3B& color, uint8_t opacity, const std::string& text,
                                   const std::string& fontName, float fontSize, uint32_t flags = 0);
    bool init(int tag, const Color3B& color, uint8_t opacity, const std::string& text,
              const std::string& fontName, float fontSize, uint32_t flags);

    const std::string& getText() const { return _text; }
    const std::string& getFontName() const { return _fontName; }
    float getFontSize() const { return _fontSize; }
    uint32_t getFlags() const { return _flags; }

  protected:
    friend class cocos2d::CreateAccess;
    RichElementText() : RichElement(Type::TEXT) {}

  private:
    std::string _text;
    std::string _fontName;
    float _fontSize = 0.0f;
    uint32_t _flags = 0;
};

}  // namespace ui
}  // namespace cocos2d
