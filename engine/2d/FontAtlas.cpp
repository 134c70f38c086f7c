#include "2d/FontAtlas.h"

#include <algorithm>
#include <cmath>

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

bool FontAtlas::addPage() {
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
    _penX = kPadding;
    _penY = kPadding;
    _shelfHeight = 0;
    return true;
}

const FontAtlas::Glyph& FontAtlas::getGlyph(char32_t codepoint) {
    auto it = _glyphs.find(codepoint);
    if (it != _glyphs.end()) {
        return it->second;
    }
    FontFreeType::GlyphBitmap bitmap;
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
    if (w > 0 && h > 0 && w + 2 * kPadding <= PAGE_SIZE && h + 2 * kPadding <= PAGE_SIZE) {
        if (_pages.empty() && !addPage()) {
            return _glyphs.emplace(codepoint, glyph).first->second;
        }
        if (_penX + w + kPadding > PAGE_SIZE) {
            _penX = kPadding;
            _penY += _shelfHeight + kPadding;
            _shelfHeight = 0;
        }
        if (_penY + h + kPadding > PAGE_SIZE && !addPage()) {
            return _glyphs.emplace(codepoint, glyph).first->second;
        }
        Texture2D* page = _pages.back().get();
        if (page->updateWithData(bitmap.coverage.data(), _penX, _penY, w, h)) {
            const float size = static_cast<float>(PAGE_SIZE);
            glyph.page = static_cast<int>(_pages.size()) - 1;
            glyph.u0 = static_cast<float>(_penX) / size;
            glyph.v0 = static_cast<float>(_penY) / size;
            glyph.u1 = static_cast<float>(_penX + w) / size;
            glyph.v1 = static_cast<float>(_penY + h) / size;
        }
        _penX += w + kPadding;
        _shelfHeight = std::max(_shelfHeight, h);
    }
    return _glyphs.emplace(codepoint, glyph).first->second;
}

}  // namespace cocos2d
