/*
 * Rasterizes glyphs on demand and packs their coverage into square texture pages, then hands out
 * texture coordinates. A glyph is looked up, rendered by the font, packed on the glyph shelf and
 * remembered, along with a copy of its bitmap. Line images are composed on the CPU from those
 * copies and packed on a second shelf, so getGlyph has to run first for the glyphs of a line. Both
 * shelves take pages from one shared list, so their page numbers can interleave.
 */
#include "2d/FontAtlas.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <utility>

#include "2d/FontFreeType.h"
#include "base/RefPtr.h"
#include "renderer/Texture2D.h"

namespace cocos2d {

namespace {
const int kPadding = 1;  // empty texels between glyphs, so linear sampling never bleeds
}

FontAtlas* FontAtlas::create(const std::string& fullPath, float pixelSize) {
    std::unique_ptr<FontFreeType> font = FontFreeType::create(fullPath, pixelSize);
    if (!font) {
        return nullptr;
    }
    return cocos2d::create<FontAtlas>(&FontAtlas::initWithFont, std::move(font));
}

// Defined here, where FontFreeType and Texture2D are complete types; the header only declares
// them, and destroying the owning pointers needs the full definitions.
FontAtlas::~FontAtlas() = default;

bool FontAtlas::initWithFont(std::unique_ptr<FontFreeType> font) {
    _font = std::move(font);
    return true;
}

float FontAtlas::getLineHeight() const {
    return _font->getLineHeight();
}
float FontAtlas::getAscender() const {
    return _font->getAscender();
}

// Appends a blank page and points the shelf at its top-left corner, one padding texel in from both
// edges. When the texture cannot be made the shelf is left as it was.
bool FontAtlas::addPage(Shelf& shelf) {
    RefPtr<Texture2D> page = RefPtr<Texture2D>::adopt(new Texture2D());
    if (!page->initWithData(nullptr, 0, backend::PixelFormat::A8, PAGE_SIZE, PAGE_SIZE,
                            Size(PAGE_SIZE, PAGE_SIZE))) {
        return false;
    }
    // Glyphs are drawn texel for pixel (labels place them on whole pixels and render shrunk text
    // at its own size): nearest sampling is as sharp as linear and far cheaper on a software
    // rasterizer.
    page->setAliasTexParameters();
    _pages.push_back(std::move(page));
    shelf.page = static_cast<int>(_pages.size()) - 1;
    shelf.penX = kPadding;
    shelf.penY = kPadding;
    shelf.height = 0;
    return true;
}

// Fills rows from left to right and top to bottom. Empty bitmaps are refused, which is how a space
// ends up without a page, and so is a side above 1022 texels, since 1022 + 2 * 1 = 1024. The pen
// moves past the bitmap only after the upload succeeded.
bool FontAtlas::pack(Shelf& shelf, const uint8_t* coverage, int w, int h, int* x, int* y) {
    if (w <= 0 || h <= 0 || w + 2 * kPadding > PAGE_SIZE || h + 2 * kPadding > PAGE_SIZE) {
        return false;
    }
    // The shelf's address tells the two kinds apart: only the line shelf counts its pages against
    // the limit. Reaching the limit sets _linePagesFull, which is not reset here.
    const bool lines = &shelf == &_lineShelf;
    auto another = [&] {
        if (lines && _linePages >= kMostLinePages) {
            _linePagesFull = true;
            return false;
        }
        if (!addPage(shelf)) {
            return false;
        }
        _linePages += lines ? 1 : 0;
        return true;
    };
    if (shelf.page < 0 && !another()) {
        return false;
    }
    // With the pen at 1000, a bitmap 30 wide needs 1000 + 30 + 1 = 1031 texels, so it starts a new
    // row below the tallest bitmap of this one.
    if (shelf.penX + w + kPadding > PAGE_SIZE) {
        shelf.penX = kPadding;
        shelf.penY += shelf.height + kPadding;
        shelf.height = 0;
    }
    // Checked after the row change, because that may have pushed penY past the bottom. A new page
    // puts the pen back at its corner, where the size check above guarantees room.
    if (shelf.penY + h + kPadding > PAGE_SIZE && !another()) {
        return false;
    }
    Texture2D* page = _pages[static_cast<std::size_t>(shelf.page)].get();
    if (!page->updateWithData(coverage, shelf.penX, shelf.penY, w, h)) {
        return false;
    }
    *x = shelf.penX;
    *y = shelf.penY;
    shelf.penX += w + kPadding;
    shelf.height = std::max(shelf.height, h);
    return true;
}

// The returned reference stays valid as more glyphs are added, because an unordered_map does not
// move its elements when it rehashes.
const FontAtlas::Glyph& FontAtlas::getGlyph(char32_t codepoint) {
    auto it = _glyphs.find(codepoint);
    if (it != _glyphs.end()) {
        return it->second;
    }
    FontFreeType::GlyphBitmap bitmap;
    // A failed render leaves an empty bitmap with an advance, so pack refuses it and the glyph is
    // remembered with page -1 but still moves the pen.
    _font->renderGlyph(codepoint, &bitmap);
    Glyph glyph;
    glyph.advance = bitmap.advance;
    glyph.left = static_cast<float>(bitmap.left);
    glyph.top = static_cast<float>(bitmap.top);
    glyph.width = static_cast<float>(bitmap.width);
    glyph.height = static_cast<float>(bitmap.height);
    glyph.missing = bitmap.missing;
    const int w = bitmap.width;
    const int h = bitmap.height;
    int x = 0;
    int y = 0;
    if (pack(_glyphShelf, bitmap.coverage.data(), w, h, &x, &y)) {
        const float size = static_cast<float>(PAGE_SIZE);
        glyph.page = _glyphShelf.page;
        // The edges enclose just the bitmap, without padding: x = 1 and w = 10 give 1/1024 to
        // 11/1024.
        glyph.u0 = static_cast<float>(x) / size;
        glyph.v0 = static_cast<float>(y) / size;
        glyph.u1 = static_cast<float>(x + w) / size;
        glyph.v1 = static_cast<float>(y + h) / size;
        // Kept on the CPU because getLineImages reads ink pixel by pixel from here.
        _coverage[codepoint].assign(bitmap.coverage.begin(), bitmap.coverage.begin() + w * h);
    }
    return _glyphs.emplace(codepoint, glyph).first->second;
}

const std::vector<FontAtlas::LineImage>* FontAtlas::getLineImages(const std::vector<PlacedGlyph>& glyphs) {
    std::u32string key;
    key.reserve(glyphs.size() * 3);
    for (const PlacedGlyph& g : glyphs) {
        key.push_back(g.codepoint);
        // Negative offsets wrap to large values, but different offsets stay different, so the key
        // remains unique to the line's glyphs and places.
        key.push_back(static_cast<char32_t>(g.left));
        key.push_back(static_cast<char32_t>(g.top));
    }
    auto found = _lines.find(key);
    if (found != _lines.end()) {
        // An empty list marks a line already found not drawable as images.
        return found->second.empty() ? nullptr : &found->second;
    }
    if (_linePagesFull) {
        return nullptr;  // no room for another, and nothing is remembered for it
    }
    std::vector<LineImage> images;
    bool drawable = !glyphs.empty();
    for (const PlacedGlyph& g : glyphs) {
        auto it = _glyphs.find(g.codepoint);
        // A single glyph without a page, such as a space, rules out the whole line, so callers
        // have to leave those out.
        drawable =
            drawable && it != _glyphs.end() && it->second.page >= 0 && _coverage.count(g.codepoint) != 0;
    }
    // Glyphs in their order, a piece ending where the next glyph's ink meets the piece's.
    std::size_t first = 0;
    // Each round makes one piece. Its first glyph has no earlier ink to meet and is always
    // accepted, so the loop advances by at least one glyph.
    while (drawable && first < glyphs.size()) {
        // The box of the piece's bitmaps, in pixels from the line's origin, y up.
        int left = std::numeric_limits<int>::max(), right = std::numeric_limits<int>::min();
        int top = std::numeric_limits<int>::min(), bottom = std::numeric_limits<int>::max();
        std::size_t end = first;
        std::vector<std::pair<int, int>> inked;  // pixels of the piece with ink, sorted
        for (; end < glyphs.size(); ++end) {
            const PlacedGlyph& g = glyphs[end];
            const Glyph& glyph = _glyphs.at(g.codepoint);
            const std::vector<uint8_t>& bitmap = _coverage.at(g.codepoint);
            const int gw = static_cast<int>(glyph.width);
            const int gh = static_cast<int>(glyph.height);
            std::vector<std::pair<int, int>> mine;
            for (int row = 0; row < gh; ++row) {
                for (int column = 0; column < gw; ++column) {
                    if (bitmap[static_cast<std::size_t>(row * gw + column)] != 0) {
                        mine.emplace_back(g.left + column, g.top - row);
                    }
                }
            }
            // The intersection and the merge below both need sorted input, and the scan by rows
            // does not yield pairs ordered by x.
            std::sort(mine.begin(), mine.end());
            std::vector<std::pair<int, int>> both;
            std::set_intersection(inked.begin(), inked.end(), mine.begin(), mine.end(),
                                  std::back_inserter(both));
            if (!both.empty()) {
                break;  // two glyphs' ink on one pixel: their blends do not add up to one
            }
            std::vector<std::pair<int, int>> merged;
            std::merge(inked.begin(), inked.end(), mine.begin(), mine.end(), std::back_inserter(merged));
            inked.swap(merged);
            left = std::min(left, g.left);
            right = std::max(right, g.left + gw);
            top = std::max(top, g.top);
            bottom = std::min(bottom, g.top - gh);
        }
        // The box spans the outer edges of the accepted glyphs: left 2 and right 14 give a width
        // of 12.
        const int w = right - left;
        const int h = top - bottom;
        std::vector<uint8_t> coverage(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0);
        for (std::size_t k = first; k < end; ++k) {
            const PlacedGlyph& g = glyphs[k];
            const Glyph& glyph = _glyphs.at(g.codepoint);
            const std::vector<uint8_t>& bitmap = _coverage.at(g.codepoint);
            const int gw = static_cast<int>(glyph.width);
            for (int row = 0; row < static_cast<int>(glyph.height); ++row) {
                for (int column = 0; column < gw; ++column) {
                    // Texture rows run downwards while top counts upwards: in a piece with top 12,
                    // a glyph with top 9 starts at row 3.
                    uint8_t& texel =
                        coverage[static_cast<std::size_t>(top - g.top + row) * static_cast<std::size_t>(w) +
                                 static_cast<std::size_t>(g.left - left + column)];
                    // Boxes may overlap even though ink does not, so the maximum keeps a later
                    // glyph's empty texels from erasing ink already copied.
                    texel = std::max(texel, bitmap[static_cast<std::size_t>(row * gw + column)]);
                }
            }
        }
        int x = 0;
        int y = 0;
        // One failed piece gives up the whole line, since a partial set of images would leave
        // glyphs out.
        if (!pack(_lineShelf, coverage.data(), w, h, &x, &y)) {
            drawable = false;
            break;
        }
        const float size = static_cast<float>(PAGE_SIZE);
        LineImage image;
        image.page = _lineShelf.page;
        image.u0 = static_cast<float>(x) / size;
        image.v0 = static_cast<float>(y) / size;
        image.u1 = static_cast<float>(x + w) / size;
        image.v1 = static_cast<float>(y + h) / size;
        image.left = left;
        image.top = top;
        image.width = w;
        image.height = h;
        images.push_back(image);
        first = end;
    }
    if (!drawable) {
        images.clear();
        // Not remembered in this case: the same flag already turns new lines away before any work
        // is done.
        if (_linePagesFull) {
            return nullptr;
        }
    }
    // A line that cannot be drawn so is remembered too, so that it is not tried every frame.
    std::vector<LineImage>& kept = _lines.emplace(std::move(key), std::move(images)).first->second;
    // The pointer stays valid as other lines are added, since map elements keep their address.
    return kept.empty() ? nullptr : &kept;
}

}  // namespace cocos2d
