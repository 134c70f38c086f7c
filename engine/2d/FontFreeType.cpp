/*
 * Opens a font file with FreeType, sets its size once and reads the line metrics, then turns
 * codepoints into coverage bitmaps or unscaled advances. Each instance owns its main face and,
 * when it could be opened, a fallback face at the same size. Lookups try the main face first and
 * the fallback only when needed. FreeType's fixed-point values, in 1/64 pixel, are converted to
 * float pixels before they leave here.
 */
#include "2d/FontFreeType.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace cocos2d {

namespace {

// One library for the process; faces are opened on the main thread only.
FT_Library library() {
    // Initialized on the first call only; a failure is kept as null, so every later create returns
    // null without another try.
    static FT_Library lib = [] {
        FT_Library l = nullptr;
        if (FT_Init_FreeType(&l) != 0) {
            std::fprintf(stderr, "engine: FreeType did not start\n");
            return static_cast<FT_Library>(nullptr);
        }
        return l;
    }();
    return lib;
}

bool setSize(FT_Face face, float pixelSize) {
    // 26.6 points at 72 dpi: one point is one pixel, and fractional sizes keep their fraction.
    FT_F26Dot6 size = static_cast<FT_F26Dot6>(std::lround(pixelSize * 64.0f));
    // The size is held to at least 64 units, one pixel: 0.4 becomes 26 and is raised to 64. A
    // width of 0 tells FreeType to use the height for both.
    return FT_Set_Char_Size(face, 0, std::max<FT_F26Dot6>(size, 64), 72, 72) == 0;
}

}  // namespace

// Closes the FreeType face when it goes out of scope, so the early returns in create release
// whatever was opened.
struct FontFreeType::Face {
    FT_Face face = nullptr;
    ~Face() {
        if (face) {
            FT_Done_Face(face);
        }
    }
};

std::unique_ptr<FontFreeType> FontFreeType::create(const std::string& fullPath, float pixelSize) {
    FT_Library lib = library();
    // Written as a negated comparison so that NaN is refused along with zero and negative sizes.
    if (!lib || fullPath.empty() || !(pixelSize > 0.0f)) {
        return nullptr;
    }
    std::unique_ptr<FontFreeType> font(new FontFreeType());
    font->_face.reset(new Face());
    if (FT_New_Face(lib, fullPath.c_str(), 0, &font->_face->face) != 0) {
        std::fprintf(stderr, "engine: font not readable: %s\n", fullPath.c_str());
        return nullptr;
    }
    FT_Face face = font->_face->face;
    FT_Select_Charmap(face, FT_ENCODING_UNICODE);
    // Must come before the metrics are read, because FreeType computes them for the size currently
    // set.
    if (!setSize(face, pixelSize)) {
        std::fprintf(stderr, "engine: font size %.1f not usable: %s\n", pixelSize, fullPath.c_str());
        return nullptr;
    }
    font->_pixelSize = pixelSize;
    font->_ascender = static_cast<float>(face->size->metrics.ascender) / 64.0f;
    font->_descender = static_cast<float>(face->size->metrics.descender) / 64.0f;
    font->_lineHeight = static_cast<float>(face->size->metrics.height) / 64.0f;
    // Some faces give no usable height. The descender is negative, so subtracting it adds: 12 -
    // (-3) = 15.
    if (font->_lineHeight <= 0.0f) {
        font->_lineHeight = font->_ascender - font->_descender;
    }
    const bool bold = (face->style_flags & FT_STYLE_FLAG_BOLD) != 0;
    std::unique_ptr<Face> fallback(new Face());
    // The fallback is optional: it is kept only when opening, charmap and size all succeed, and
    // otherwise closes itself while the font still works.
    if (FT_New_Face(lib, fallbackFacePath(bold), 0, &fallback->face) == 0 &&
        FT_Select_Charmap(fallback->face, FT_ENCODING_UNICODE) == 0 && setSize(fallback->face, pixelSize)) {
        font->_fallback = std::move(fallback);
    }
    return font;
}

// Defined here because Face is incomplete in the header and unique_ptr needs its destructor.
FontFreeType::~FontFreeType() = default;

const char* FontFreeType::fallbackFacePath(bool bold) {
    return bold ? "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
                : "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
}

float FontFreeType::emAdvance(char32_t codepoint) const {
    for (const Face* source : {_face.get(), _fallback.get()}) {
        if (source == nullptr) {
            continue;
        }
        FT_Face face = source->face;
        const FT_UInt index = FT_Get_Char_Index(face, static_cast<FT_ULong>(codepoint));
        // Index 0 is the notdef glyph, so a face without the codepoint passes the search on.
        // Unscaled loading gives font units: 1024 of 2048 units per em is 0.5.
        if (index != 0 && face->units_per_EM > 0 && FT_Load_Glyph(face, index, FT_LOAD_NO_SCALE) == 0) {
            return static_cast<float>(face->glyph->advance.x) / static_cast<float>(face->units_per_EM);
        }
    }
    return 0.5f;
}

bool FontFreeType::renderGlyph(char32_t codepoint, GlyphBitmap* out) const {
    FT_Face face = _face->face;
    FT_UInt index = FT_Get_Char_Index(face, static_cast<FT_ULong>(codepoint));
    // When neither face has the codepoint, face and index stay as they were, so the main face's
    // notdef is drawn.
    if (index == 0 && _fallback) {
        FT_UInt other = FT_Get_Char_Index(_fallback->face, static_cast<FT_ULong>(codepoint));
        if (other != 0) {
            face = _fallback->face;
            index = other;
        }
    }
    out->missing = index == 0;
    if (FT_Load_Glyph(face, index, FT_LOAD_DEFAULT) != 0 ||
        FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0) {
        // Not even the notdef renders: an empty cell that still advances.
        *out = GlyphBitmap();
        out->missing = true;
        out->advance = _pixelSize * 0.5f;
        return false;
    }
    FT_GlyphSlot slot = face->glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    out->width = static_cast<int>(bitmap.width);
    out->height = static_cast<int>(bitmap.rows);
    out->left = slot->bitmap_left;
    out->top = slot->bitmap_top;
    out->advance = static_cast<float>(slot->advance.x) / 64.0f;
    if (out->missing) {
        out->advance = std::max(out->advance, _pixelSize * 0.5f);
    }
    // The pixels are copied out because the glyph slot belongs to the face and is overwritten by
    // the next load.
    out->coverage.assign(static_cast<std::size_t>(out->width) * static_cast<std::size_t>(out->height), 0);
    for (int y = 0; y < out->height; ++y) {
        // Rows are stepped by pitch, not width, since FreeType may pad them; the copy is packed
        // tightly.
        const unsigned char* row = bitmap.buffer + static_cast<std::ptrdiff_t>(y) * bitmap.pitch;
        if (bitmap.pixel_mode == FT_PIXEL_MODE_GRAY) {
            std::memcpy(&out->coverage[static_cast<std::size_t>(y * out->width)], row,
                        static_cast<std::size_t>(out->width));
        } else if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO) {
            for (int x = 0; x < out->width; ++x) {
                // One bit per pixel, highest bit first: x = 10 reads byte 1, bit 5. Set bits
                // become 255 to match the 8-bit coverage.
                bool on = (row[x >> 3] >> (7 - (x & 7))) & 1;
                out->coverage[static_cast<std::size_t>(y * out->width + x)] = on ? 255 : 0;
            }
        }
    }
    return true;
}

}  // namespace cocos2d
