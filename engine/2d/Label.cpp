/*
 * Decodes the text, breaks it into lines and turns the glyphs into textured quads, grouped by
 * atlas page. A change of text, font, box, alignment or overflow reruns updateContent, which goes
 * through fillLetters and wrap, sets the content size and ends in buildQuads. A change of colour
 * only repaints the stored quads. Letters hold pointers into the atlas they were filled from, so
 * _letters and _drawAtlas have to belong together when the quads are built. At draw time the label
 * chooses between a quad per glyph and whole-line images.
 */
#include "2d/Label.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "2d/FontAtlas.h"
#include "2d/FontAtlasCache.h"
#include "base/Director.h"
#include "base/LineBreak.h"
#include "base/RefPtr.h"
#include "base/Utf8.h"
#include "platform/GLView.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"

namespace cocos2d {

Label::Label() {
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    _cascadeOpacityEnabled = true;
    _codepoints.reserve(32);
    _letters.reserve(32);
}

Label::~Label() {
    CC_SAFE_RELEASE(_atlas);
}

Label* Label::create() {
    return cocos2d::create<Label>();
}

Label* Label::createWithTTF(const std::string& text, const std::string& fontFilePath, float fontSize,
                            const Size& dimensions, TextHAlignment hAlignment, TextVAlignment vAlignment) {
    return cocos2d::create<Label>(&Label::initWithTTF, text, fontFilePath, fontSize, dimensions, hAlignment,
                                  vAlignment);
}

bool Label::initWithTTF(const std::string& text, const std::string& fontFilePath, float fontSize,
                        const Size& dimensions, TextHAlignment hAlignment, TextVAlignment vAlignment) {
    if (!Node::init()) {
        return false;
    }
    // These fields are set before setTTF because it lays the text out at once and reads all of
    // them.
    _dimensions = dimensions;
    _hAlignment = hAlignment;
    _vAlignment = vAlignment;
    _text = text;
    setTTF(fontFilePath, fontSize);
    return true;
}

void Label::setTTF(const std::string& fontFilePath, float fontSize) {
    _fontFile = fontFilePath;
    _fontSize = fontSize;
    FontAtlas* atlas = FontAtlasCache::getFontAtlasTTF(fontFilePath, fontSize);
    // With a null atlas the layout still runs and clears the old letters, lines and quads. The
    // content size is then the dimensions, with 0 for a side that is not set.
    if (!atlas) {
        std::fprintf(stderr, "engine: label font not usable: %s at %.1f\n", fontFilePath.c_str(), fontSize);
    }
    // Retaining first matters when the cache returns the atlas already held: releasing it first
    // could drop its last reference.
    CC_SAFE_RETAIN(atlas);
    CC_SAFE_RELEASE(_atlas);
    _atlas = atlas;
    updateContent();
}

void Label::setString(const std::string& text) {
    if (text == _text) {
        return;
    }
    _text = text;
    updateContent();
}

void Label::setTextColor(const Color4B& color) {
    if (color == _textColor) {
        return;
    }
    _textColor = color;
    // The colour is stored in the vertices, so existing quads are repainted in place; the layout
    // does not depend on it.
    for (auto* pages : {&_pageQuads, &_pageLineQuads}) {
        for (auto& quads : *pages) {
            for (V2F_C4B_T2F_Quad& quad : quads) {
                quad.bl.color = quad.br.color = quad.tl.color = quad.tr.color = color;
            }
        }
    }
}

void Label::setDrawnByLines(bool byLines) {
    if (byLines == _drawnByLines) {
        return;
    }
    _drawnByLines = byLines;
    // Lines and letter positions stay valid, so only the quads are rebuilt.
    buildQuads();
}

void Label::setAlignment(TextHAlignment hAlignment) {
    setAlignment(hAlignment, _vAlignment);
}

void Label::setAlignment(TextHAlignment hAlignment, TextVAlignment vAlignment) {
    if (hAlignment == _hAlignment && vAlignment == _vAlignment) {
        return;
    }
    _hAlignment = hAlignment;
    _vAlignment = vAlignment;
    updateContent();
}

void Label::setDimensions(float width, float height) {
    // Negative sides become 0, which means unset: (-5, 40) is stored as (0, 40).
    Size dimensions(std::max(0.0f, width), std::max(0.0f, height));
    if (dimensions == _dimensions) {
        return;
    }
    _dimensions = dimensions;
    updateContent();
}

void Label::setOverflow(Overflow overflow) {
    if (overflow == _overflow) {
        return;
    }
    _overflow = overflow;
    updateContent();
}

// Rebuilds _lines, _maxLineWidth and each placed letter's x from the current _letters, so it can
// be called repeatedly with different widths. Lines are index ranges into _letters, and refilling
// the letters makes them stale. Empty text gives no lines at all, hence a text height of 0.
void Label::wrap(float maxWidth) {
    _lines.clear();
    _maxLineWidth = 0.0f;
    if (_letters.empty()) {
        return;
    }
    std::u32string text(_letters.size(), U' ');
    for (std::size_t i = 0; i < _letters.size(); ++i) {
        text[i] = _letters[i].codepoint;
        _letters[i].x = 0.0f;  // letters that start no line (a wrapped line's leading spaces) stay put
    }
    auto advanceOf = [this](std::size_t i) {
        return static_cast<const FontAtlas::Glyph*>(_letters[i].glyph)->advance;
    };
    for (const TextLine& line : breakTextLines(text, advanceOf, maxWidth)) {
        float pen = 0.0f;
        for (std::size_t i = line.first; i < line.first + line.count; ++i) {
            // The pen restarts at 0 on each line: advances of 8, 6 and 7 put three letters at x 0,
            // 8 and 14.
            _letters[i].x = pen;
            pen += advanceOf(i);
        }
        _lines.push_back(Line{line.first, line.count, line.width});
        _maxLineWidth = std::max(_maxLineWidth, line.width);
    }
}

// Drops carriage returns, shows a tab as a space, and gives a newline the space glyph while
// keeping its own code point, which line breaking and buildQuads look at. "a\r\nb" therefore makes
// three letters from four code points, so an index into _letters is not an index into _codepoints.
void Label::fillLetters(FontAtlas* atlas) {
    _letters.clear();
    for (char32_t cp : _codepoints) {
        if (cp == '\r') {
            continue;
        }
        char32_t shown = cp == '\t' ? U' ' : cp;
        const FontAtlas::Glyph& glyph = atlas->getGlyph(cp == '\n' ? U' ' : shown);
        _letters.push_back(Letter{&glyph, 0.0f, cp});
    }
}

void Label::setDrawAtlas(FontAtlas* atlas) {
    CC_SAFE_RETAIN(atlas);
    CC_SAFE_RELEASE(_drawAtlas);
    _drawAtlas = atlas;
}

// Lays everything out from the stored text and settings. The shrink results are reset first, so a
// label that was shrunk before is measured at its full font size again.
void Label::updateContent() {
    const std::u32string decoded = utf8::decode(_text);
    _codepoints.assign(decoded.begin(), decoded.end());
    _letters.clear();
    _lines.clear();
    _maxLineWidth = 0.0f;
    _shrinkScale = 1.0f;
    _renderingFontSize = _fontSize;
    setDrawAtlas(_atlas);
    if (_atlas) {
        fillLetters(_atlas);
        const bool boxed = _dimensions.width > 0.0f || _dimensions.height > 0.0f;
        wrap(_dimensions.width);
        // Tests the lines of the latest wrap against the sides of the box that are set. Three
        // lines of 20 in a height of 40 fail at scale 1 and pass at 0.66. The 0.01 slack absorbs
        // float rounding when text exactly fills the box.
        auto fits = [&](float lineHeight, float scale) {
            return (_dimensions.height <= 0.0f ||
                    static_cast<float>(_lines.size()) * lineHeight * scale <= _dimensions.height + 0.01f) &&
                   (_dimensions.width <= 0.0f || _maxLineWidth * scale <= _dimensions.width + 0.01f);
        };
        if (_overflow == Overflow::SHRINK && boxed && !fits(_atlas->getLineHeight(), 1.0f)) {
            // Find the scale that fits, then draw the glyphs rendered at that size (sharp, and
            // drawn texel for pixel) rather than scaled-down ones.
            const float lineHeight = _atlas->getLineHeight();
            // Bisects between 0.05 and 1: fourteen halvings narrow the range to under 0.0001. low
            // holds the largest scale found to fit, or 0.05 if none did.
            float low = 0.05f;
            float high = 1.0f;
            for (int step = 0; step < 14; ++step) {
                float mid = (low + high) * 0.5f;
                // Letters are measured unscaled, so the box is enlarged instead: at scale 0.5 a
                // width of 100 wraps at 200.
                wrap(_dimensions.width > 0.0f ? _dimensions.width / mid : 0.0f);
                if (fits(lineHeight, mid)) {
                    low = mid;
                } else {
                    high = mid;
                }
            }
            // The scale is only a starting point, since glyphs of another size may measure
            // differently. Font size 24 with low at 0.7 gives 16.8, floored to 16.5; that size is
            // laid out for real, then 16, 15.5 and so on down to 1, until one fits.
            bool placed = false;
            // Half-point steps keep the number of atlases small.
            for (float size = std::floor(_fontSize * low * 2.0f) / 2.0f; size >= 1.0f && !placed;
                 size -= 0.5f) {
                FontAtlas* smaller = FontAtlasCache::getFontAtlasTTF(_fontFile, size);
                if (!smaller) {
                    break;
                }
                fillLetters(smaller);
                wrap(_dimensions.width);
                if (fits(smaller->getLineHeight(), 1.0f)) {
                    setDrawAtlas(smaller);
                    _renderingFontSize = size;
                    placed = true;
                }
            }
            // The letters may still point at glyphs of the last smaller atlas tried, so they are
            // refilled to match _drawAtlas, which is still the full-size one.
            if (!placed) {
                // Too small to render: scale the glyphs of the font size instead.
                fillLetters(_atlas);
                _shrinkScale = low;
                _renderingFontSize = _fontSize * low;
                wrap(_dimensions.width > 0.0f ? _dimensions.width / low : 0.0f);
            }
        }
    }
    const float scale = _shrinkScale;
    const float lineHeight = _drawAtlas ? _drawAtlas->getLineHeight() : 0.0f;
    const float textHeight = static_cast<float>(_lines.size()) * lineHeight * scale;
    float width = _dimensions.width > 0.0f ? _dimensions.width : _maxLineWidth * scale;
    float height =
        (_dimensions.height > 0.0f && _overflow != Overflow::RESIZE_HEIGHT) ? _dimensions.height : textHeight;
    // The size must be set before buildQuads, which aligns the lines inside _contentSize.
    setContentSize(Size(width, height));
    buildQuads();
}

V2F_C4B_T2F_Quad Label::quadOf(float left, float upper, float width, float height, float u0, float v0,
                               float u1, float v1) const {
    const float right = left + width;
    const float lower = upper - height;
    V2F_C4B_T2F_Quad quad;
    // Local y points up while v0 is the top row of the texture, so the lower corners take v1.
    quad.bl = V2F_C4B_T2F{left, lower, _textColor, u0, v1};
    quad.br = V2F_C4B_T2F{right, lower, _textColor, u1, v1};
    quad.tl = V2F_C4B_T2F{left, upper, _textColor, u0, v0};
    quad.tr = V2F_C4B_T2F{right, upper, _textColor, u1, v0};
    return quad;
}

void Label::buildQuads() {
    // The inner lists are emptied rather than dropped, which keeps their capacity for the next
    // build. Pages the new text does not use stay empty, and draw skips them.
    for (auto& quads : _pageQuads) {
        quads.clear();
    }
    for (auto& quads : _pageLineQuads) {
        quads.clear();
    }
    _hasLineQuads = false;
    if (!_drawAtlas || _lines.empty()) {
        return;
    }
    if (_pageQuads.size() < _drawAtlas->getPageCount()) {
        _pageQuads.resize(_drawAtlas->getPageCount());
    }
    // Whole lines as images only where glyphs stand on whole pixels.
    bool byLines = _drawnByLines && _shrinkScale == 1.0f;
    std::vector<FontAtlas::PlacedGlyph> placed;
    const float scale = _shrinkScale;
    const bool snap = scale == 1.0f;  // whole pixels keep unscaled glyphs sharp
    const float lineHeight = _drawAtlas->getLineHeight() * scale;
    const float ascender = _drawAtlas->getAscender() * scale;
    const float textHeight = static_cast<float>(_lines.size()) * lineHeight;
    const Size& box = _contentSize;
    // top is the upper edge of the first line. In a box 100 high with 40 of text it is 100 for
    // TOP, 70 for CENTER and 40 for BOTTOM.
    float top = box.height;
    if (_vAlignment == TextVAlignment::CENTER) {
        top = box.height - (box.height - textHeight) * 0.5f;
    } else if (_vAlignment == TextVAlignment::BOTTOM) {
        top = textHeight;
    }
    for (std::size_t lineIndex = 0; lineIndex < _lines.size(); ++lineIndex) {
        const Line& line = _lines[lineIndex];
        // With top at 70, an ascender of 15 and lines of 20, the baselines are 55, 35 and so on
        // downwards.
        float baseline = top - ascender - static_cast<float>(lineIndex) * lineHeight;
        float x0 = 0.0f;
        if (_hAlignment == TextHAlignment::CENTER) {
            x0 = (box.width - line.width * scale) * 0.5f;
        } else if (_hAlignment == TextHAlignment::RIGHT) {
            x0 = box.width - line.width * scale;
        }
        if (snap) {
            baseline = std::round(baseline);
            x0 = std::round(x0);
        }
        placed.clear();
        for (std::size_t i = line.first; i < line.first + line.count; ++i) {
            const Letter& letter = _letters[i];
            const auto* glyph = static_cast<const FontAtlas::Glyph*>(letter.glyph);
            if (glyph->page < 0 || letter.codepoint == '\n') {
                continue;
            }
            float left = x0 + (letter.x + glyph->left) * scale;
            if (snap) {
                left = std::round(left);
            }
            const float upper = baseline + glyph->top * scale;
            _pageQuads[static_cast<std::size_t>(glyph->page)].push_back(
                quadOf(left, upper, glyph->width * scale, glyph->height * scale, glyph->u0, glyph->v0,
                       glyph->u1, glyph->v1));
            if (byLines) {
                placed.push_back({letter.codepoint, static_cast<int>(left), static_cast<int>(upper)});
            }
        }
        if (byLines && !placed.empty()) {
            const std::vector<FontAtlas::LineImage>* images = _drawAtlas->getLineImages(placed);
            // One line without images turns line drawing off for the whole label. The loop carries
            // on because the glyph quads of the remaining lines are still needed; line quads
            // already stored are ignored, since _hasLineQuads ends up false.
            if (images == nullptr) {
                byLines = false;
                continue;
            }
            // The page count is read after the images are fetched, because it has to cover the
            // pages they were packed into.
            if (_pageLineQuads.size() < _drawAtlas->getPageCount()) {
                _pageLineQuads.resize(_drawAtlas->getPageCount());
            }
            for (const FontAtlas::LineImage& image : *images) {
                _pageLineQuads[static_cast<std::size_t>(image.page)].push_back(
                    quadOf(static_cast<float>(image.left), static_cast<float>(image.top),
                           static_cast<float>(image.width), static_cast<float>(image.height), image.u0,
                           image.v0, image.u1, image.v1));
            }
        }
    }
    _hasLineQuads = byLines;
}

// Glyphs are sampled texel for pixel, and buildQuads puts unscaled glyphs on whole
// local points. A label whose origin falls between device pixels would still cut
// every glyph between two rows (a "T" loses its bar): the origin moves to the
// nearest device pixel. Rotated or skewed labels are left where they are.
Mat4 Label::snappedToDevicePixels(const Mat4& transform) const {
    const GLView* view = Director::getInstance()->getOpenGLView();
    if (view == nullptr || _shrinkScale != 1.0f || transform.m[1] != 0.0f || transform.m[4] != 0.0f) {
        return transform;
    }
    const float pixelsX = view->getScaleX() * view->getPixelScale();
    const float pixelsY = view->getScaleY() * view->getPixelScale();
    // Written as a negated comparison so that NaN is turned away along with zero, before the
    // divisions below.
    if (!(pixelsX > 0.0f) || !(pixelsY > 0.0f)) {
        return transform;
    }
    // Device pixels from the viewport's corner, which glViewport placed on a whole pixel.
    const float x =
        transform.m[12] * pixelsX + std::round(view->getViewPortRect().origin.x * view->getPixelScale());
    const float y =
        transform.m[13] * pixelsY + std::round(view->getViewPortRect().origin.y * view->getPixelScale());
    // The correction is found in device pixels and divided back into points. With 2 pixels a point
    // and the viewport at 0, x 10.3 is pixel 20.6; it rounds to 21, so 0.2 is added and x becomes
    // 10.5.
    Mat4 snapped = transform;
    snapped.m[12] += (std::round(x) - x) / pixelsX;
    snapped.m[13] += (std::round(y) - y) / pixelsY;
    return snapped;
}

bool Label::texelForPixel(const Mat4& transform) const {
    const GLView* view = Director::getInstance()->getOpenGLView();
    if (view == nullptr || _shrinkScale != 1.0f || transform.m[1] != 0.0f || transform.m[4] != 0.0f) {
        return false;
    }
    // The comparison is exact on purpose: line images stand for glyphs only at a scale of
    // precisely 1. A node scale of 0.5 under 2 pixels a point qualifies; a mirrored label gives -1
    // and does not.
    return transform.m[0] * view->getScaleX() * view->getPixelScale() == 1.0f &&
           transform.m[5] * view->getScaleY() * view->getPixelScale() == 1.0f;
}

void Label::draw(Renderer* renderer, const Mat4& nodeToWorld, uint32_t) {
    if (!_drawAtlas || _displayedOpacity == 0) {
        return;
    }
    const Mat4 transform = snappedToDevicePixels(nodeToWorld);
    const Color4B tint(_displayedColor, _displayedOpacity);
    // Snapping changes only the translation, which texelForPixel does not read, so testing the
    // unsnapped transform gives the same answer. Under any other scale or rotation the glyph quads
    // are used.
    const auto& pageQuads = _hasLineQuads && texelForPixel(nodeToWorld) ? _pageLineQuads : _pageQuads;
    for (std::size_t page = 0; page < pageQuads.size(); ++page) {
        const auto& quads = pageQuads[page];
        if (quads.empty()) {
            continue;
        }
        // The renderer copies the quads at once, so one command serves every page.
        _command.init(_globalZOrder, _drawAtlas->getPage(static_cast<int>(page))->getBackendTexture(),
                      nullptr, _blendFunc, quads.data(), quads.size(), transform, tint);
        renderer->addCommand(&_command);
    }
}

}  // namespace cocos2d
