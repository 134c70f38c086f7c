// Glyphs of one face at one size, rendered on first use and packed into coverage textures
// (pages) shelf by shelf; a full page starts another. Labels of the same font and size share
// one atlas through the atlas cache.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/Ref.h"
#include "base/RefPtr.h"

namespace cocos2d {

class FontFreeType;
class Texture2D;

class FontAtlas : public Ref {
  public:
    struct Glyph {
        int page = -1;                         // -1: nothing to draw (a space)
        float u0 = 0, v0 = 0, u1 = 0, v1 = 0;  // v0 is the bitmap's top row
        float width = 0, height = 0;           // pixels
        float left = 0, top = 0;               // from the pen and the baseline
        float advance = 0;
        bool missing = false;
    };

    static const int PAGE_SIZE = 1024;

    // Null when the font file cannot be read.
    static FontAtlas* create(const std::string& fullPath, float pixelSize);
    ~FontAtlas() override;

    // Renders and packs the glyph when it is new.
    const Glyph& getGlyph(char32_t codepoint);
    Texture2D* getPage(int page) const { return _pages[static_cast<std::size_t>(page)].get(); }
    std::size_t getPageCount() const { return _pages.size(); }
    std::size_t getGlyphCount() const { return _glyphs.size(); }
    float getLineHeight() const;
    float getAscender() const;

  private:
    friend class CreateAccess;
    FontAtlas() = default;
    bool initWithFont(std::unique_ptr<FontFreeType> font);
    bool addPage();

    std::unique_ptr<FontFreeType> _font;
    std::vector<RefPtr<Texture2D>> _pages;
    std::unordered_map<char32_t, Glyph> _glyphs;
    int _penX = 0;
    int _penY = 0;
    int _shelfHeight = 0;
};

}  // namespace cocos2d
