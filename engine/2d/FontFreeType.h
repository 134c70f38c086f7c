// One TrueType or OpenType face at one pixel size, through FreeType. Size metrics and glyph
// bitmaps (8-bit coverage) in pixels, y up from the baseline.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace cocos2d {

class FontFreeType {
  public:
    struct GlyphBitmap {
        int width = 0;
        int height = 0;
        int left = 0;                   // from the pen position to the bitmap's left edge
        int top = 0;                    // from the baseline up to the bitmap's top edge
        float advance = 0.0f;           // to the next pen position
        bool missing = false;           // the face has no glyph: this is its notdef
        std::vector<uint8_t> coverage;  // width x height, top row first
    };

    // Null (and a message) when the file cannot be opened as a face.
    static std::unique_ptr<FontFreeType> create(const std::string& fullPath, float pixelSize);
    // The face glyphs missing from the given one are taken from, by style.
    static const char* fallbackFacePath(bool bold);
    ~FontFreeType();
    FontFreeType(const FontFreeType&) = delete;
    FontFreeType& operator=(const FontFreeType&) = delete;

    float getLineHeight() const { return _lineHeight; }
    float getAscender() const { return _ascender; }
    float getDescender() const { return _descender; }  // negative below the baseline
    float getPixelSize() const { return _pixelSize; }
    // A codepoint the face lacks comes from the fallback face (DejaVu Sans: the M+ faces have
    // no Greek, and read-outs show Δ) at the same size; one that neither has renders as the
    // face's notdef with an advance of at least half the size, so that it always shows.
    bool renderGlyph(char32_t codepoint, GlyphBitmap* out) const;
    // The glyph's advance as the face designs it, in ems: unhinted and the same at every size,
    // as print measures it (a line laid out with it breaks alike on a page and on a screen).
    // From the fallback face where the face lacks the glyph; half an em for neither.
    float emAdvance(char32_t codepoint) const;

  private:
    FontFreeType() = default;
    struct Face;
    std::unique_ptr<Face> _face;
    std::unique_ptr<Face> _fallback;  // may be null
    float _pixelSize = 0.0f;
    float _lineHeight = 0.0f;
    float _ascender = 0.0f;
    float _descender = 0.0f;
};

}  // namespace cocos2d
