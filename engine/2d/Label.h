// Text in a TrueType font, drawn from the font's glyph atlas. The content size is the measured
// text box: the widest line by the lines' height, or the dimensions where they are set.
//
// Text is UTF-8, split into characters by base/Utf8.h: each ill-formed character (a stray
// continuation byte, a truncated or overlong sequence, a surrogate) shows as one U+FFFD, and a
// character the face lacks shows as its notdef box. With a width set, lines wrap where
// base/LineBreak.h allows: between words and between CJK characters, never before a closing
// mark such as "。" or after an opening one such as "「"; a word longer than the width is cut
// where it overflows. "\n" always starts a line.
//
// Overflow with dimensions set: NONE and CLAMP keep the box at the dimensions; SHRINK makes
// the text smaller until it fits the box (its glyphs rendered at the smaller size, in half-point
// steps); RESIZE_HEIGHT keeps the width and takes the height the wrapped text needs.
//
// Glyphs are placed on whole pixels of the label and sampled nearest, so unscaled text is drawn
// texel for pixel.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "2d/Node.h"
#include "base/BlendFunc.h"
#include "base/TextAlignment.h"
#include "renderer/QuadCommand.h"
#include "renderer/Vertex.h"

namespace cocos2d {

class FontAtlas;

class Label : public Node {
  public:
    enum class Overflow { NONE, CLAMP, SHRINK, RESIZE_HEIGHT };

    static Label* create();
    // A font that cannot be found or read gives a label that measures and draws nothing (with a
    // message), not null.
    static Label* createWithTTF(const std::string& text, const std::string& fontFilePath, float fontSize,
                                const Size& dimensions = Size::ZERO,
                                TextHAlignment hAlignment = TextHAlignment::LEFT,
                                TextVAlignment vAlignment = TextVAlignment::TOP);

    virtual bool initWithTTF(const std::string& text, const std::string& fontFilePath, float fontSize,
                             const Size& dimensions, TextHAlignment hAlignment, TextVAlignment vAlignment);

    virtual void setString(const std::string& text);
    const std::string& getString() const { return _text; }
    // Characters, as decoded.
    int getStringLength() const { return static_cast<int>(_codepoints.size()); }
    std::size_t getStringNumLines() const { return _lines.size(); }

    // Another font file or size for the same text.
    void setTTF(const std::string& fontFilePath, float fontSize);
    const std::string& getFontFile() const { return _fontFile; }
    float getFontSize() const { return _fontSize; }
    // The size the text is drawn at (smaller than the font size when SHRINK had to shrink it).
    float getRenderingFontSize() const { return _renderingFontSize; }

    // The colour of the glyphs, alpha included; setColor and setOpacity tint and fade on top.
    void setTextColor(const Color4B& color);
    const Color4B& getTextColor() const { return _textColor; }

    void setAlignment(TextHAlignment hAlignment);
    void setAlignment(TextHAlignment hAlignment, TextVAlignment vAlignment);
    void setHorizontalAlignment(TextHAlignment hAlignment) { setAlignment(hAlignment, _vAlignment); }
    void setVerticalAlignment(TextVAlignment vAlignment) { setAlignment(_hAlignment, vAlignment); }
    TextHAlignment getHorizontalAlignment() const { return _hAlignment; }
    TextVAlignment getVerticalAlignment() const { return _vAlignment; }

    // 0 for either leaves that side to the text; a width makes lines wrap.
    void setDimensions(float width, float height);
    const Size& getDimensions() const { return _dimensions; }
    void setWidth(float width) { setDimensions(width, _dimensions.height); }
    void setHeight(float height) { setDimensions(_dimensions.width, height); }
    void setOverflow(Overflow overflow);
    Overflow getOverflow() const { return _overflow; }

    // Draws each line as a quad or a few from images of the line that the font atlas packs once
    // and keeps (FontAtlas::getLineImages), wherever the label is drawn texel for pixel: the
    // same pixels as a quad per glyph, for a fraction of a software rasterizer's work per
    // triangle. For text that stays the same (names in a crowded view); text that changes all
    // the time would fill the atlas. Off by default.
    void setDrawnByLines(bool byLines);

    void setBlendFunc(const BlendFunc& blendFunc) { _blendFunc = blendFunc; }
    const BlendFunc& getBlendFunc() const { return _blendFunc; }

    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

  protected:
    friend class cocos2d::CreateAccess;
    Label();
    ~Label() override;

  private:
    struct Letter {
        const void* glyph;  // FontAtlas::Glyph
        float x;            // pen position in its line, unscaled
        char32_t codepoint;
    };
    struct Line {
        std::size_t first;
        std::size_t count;
        float width;  // up to the last letter that is not a space, unscaled
    };

    void updateContent();
    void fillLetters(FontAtlas* atlas);
    void setDrawAtlas(FontAtlas* atlas);
    void wrap(float maxWidth);
    void buildQuads();
    // A quad of the text colour from its top-left corner, v0 the texture's top row.
    V2F_C4B_T2F_Quad quadOf(float left, float upper, float width, float height, float u0, float v0, float u1,
                            float v1) const;
    Mat4 snappedToDevicePixels(const Mat4& transform) const;
    // Whether the transform puts one local point on one device pixel, unrotated.
    bool texelForPixel(const Mat4& transform) const;

    std::string _text;
    std::string _fontFile;
    float _fontSize = 12.0f;
    FontAtlas* _atlas = nullptr;      // retained: the font at its size
    FontAtlas* _drawAtlas = nullptr;  // retained: the glyphs drawn (a smaller size when shrunk)
    float _renderingFontSize = 12.0f;
    Color4B _textColor = Color4B::WHITE;
    TextHAlignment _hAlignment = TextHAlignment::LEFT;
    TextVAlignment _vAlignment = TextVAlignment::TOP;
    Size _dimensions;
    Overflow _overflow = Overflow::NONE;
    float _shrinkScale = 1.0f;
    BlendFunc _blendFunc = BlendFunc::ALPHA_NON_PREMULTIPLIED;

    std::vector<char32_t> _codepoints;
    std::vector<Letter> _letters;
    std::vector<Line> _lines;
    float _maxLineWidth = 0.0f;
    std::vector<std::vector<V2F_C4B_T2F_Quad>> _pageQuads;  // by atlas page
    bool _drawnByLines = false;
    // One quad a line, by atlas page; empty unless every line has its image.
    std::vector<std::vector<V2F_C4B_T2F_Quad>> _pageLineQuads;
    bool _hasLineQuads = false;
    QuadCommand _command;
};

}  // namespace cocos2d
