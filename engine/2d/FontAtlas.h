// Glyphs of one face at one size, rendered on first use and packed into coverage textures
// (pages) shelf by shelf; a full page starts another. Labels of the same font and size share
// one atlas through the atlas cache. On request the atlas also packs whole lines of text as
// one image each (on pages of their own), so that a label can draw a line as one quad.
#pragma once

#include <cstdint>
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

    // One glyph of a line, its bitmap's top-left corner in whole pixels from the line's origin
    // (x to the right, y up).
    struct PlacedGlyph {
        char32_t codepoint;
        int left;
        int top;
    };
    // The glyphs' coverage as a few images, packed once per distinct line and kept: drawn texel
    // for pixel, each from its (left, top), in their order, they give every pixel the glyphs'
    // own quads give. A piece holds glyphs in their order while no two of them have ink on the
    // same pixel (a pixel under a glyph's transparent texels is left as it was, so overlapping
    // boxes alone do not matter; two inks blended in turn are not one blend), so a line is
    // one image or a few. Null when a glyph has no page or the line pages are full
    // (kMostLinePages): the glyphs are then drawn one by one. The glyphs must be known to
    // getGlyph. Only labels that ask for it (Label::setDrawnByLines) use this: text that
    // changes all the time would fill the pages.
    struct LineImage {
        int page = -1;
        float u0 = 0, v0 = 0, u1 = 0, v1 = 0;  // v0 is the image's top row
        int left = 0, top = 0;                 // its top-left corner from the line's origin
        int width = 0, height = 0;
    };
    static const int kMostLinePages = 4;  // about 1,800 lines of 120 x 17 pixels
    const std::vector<LineImage>* getLineImages(const std::vector<PlacedGlyph>& glyphs);
    Texture2D* getPage(int page) const { return _pages[static_cast<std::size_t>(page)].get(); }
    std::size_t getPageCount() const { return _pages.size(); }
    std::size_t getGlyphCount() const { return _glyphs.size(); }
    float getLineHeight() const;
    float getAscender() const;

  private:
    friend class CreateAccess;
    FontAtlas() = default;
    bool initWithFont(std::unique_ptr<FontFreeType> font);
    // Where the next bitmap of one kind (glyphs, or lines) goes.
    struct Shelf {
        int page = -1;
        int penX = 0;
        int penY = 0;
        int height = 0;
    };
    bool addPage(Shelf& shelf);
    // Packs a w x h coverage bitmap on the shelf's page (a new one when it is full, for lines
    // only while they have fewer than kMostLinePages); false when it does not fit.
    bool pack(Shelf& shelf, const uint8_t* coverage, int w, int h, int* x, int* y);

    std::unique_ptr<FontFreeType> _font;
    std::vector<RefPtr<Texture2D>> _pages;
    std::unordered_map<char32_t, Glyph> _glyphs;
    std::unordered_map<char32_t, std::vector<uint8_t>> _coverage;  // each packed glyph's bitmap
    Shelf _glyphShelf;
    Shelf _lineShelf;
    int _linePages = 0;
    bool _linePagesFull = false;
    // Lines by their glyphs and places (codepoint, left, top in turn); none: no images.
    std::unordered_map<std::u32string, std::vector<LineImage>> _lines;
};

}  // namespace cocos2d
