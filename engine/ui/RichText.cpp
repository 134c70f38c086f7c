/*
 * Breaks a list of text elements into rows of labels and gives the widget the resulting size.
 * Changes only mark the layout dirty; the next visit rebuilds it, so several changes in one frame
 * cost one layout. formatText works in two passes: it first makes and measures the pieces row by
 * row, then publishes the size, and only then places them, because their height above the bottom
 * depends on the totals. While it runs, a flag keeps its own size change from marking the layout
 * dirty again.
 */
#include "ui/RichText.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "2d/Label.h"
#include "2d/Sprite.h"
#include "base/RefPtr.h"
#include "ui/RichElementText.h"
#include "ui/UIDefaults.h"

namespace cocos2d {
namespace ui {

RichText::RichText() = default;
RichText::~RichText() = default;

RichText* RichText::create() {
    return cocos2d::create<RichText>();
}

bool RichText::init() {
    if (!Widget::init()) {
        return false;
    }
    // The container, and each piece later, cascades colour and opacity; a break in that chain
    // would stop the widget's tint and fade from reaching the labels.
    _container = Node::create();
    _container->setCascadeOpacityEnabled(true);
    _container->setCascadeColorEnabled(true);
    addProtectedChild(_container, 0, -1);
    ignoreContentAdaptWithSize(true);
    return true;
}

void RichText::pushBackElement(RichElement* element) {
    if (element) {
        _elements.pushBack(element);
        _formatDirty = true;
    }
}

// The mode decides both the wrapping width and the edge the rows are measured from, so a switch
// needs a new layout.
void RichText::ignoreContentAdaptWithSize(bool ignore) {
    Widget::ignoreContentAdaptWithSize(ignore);
    _formatDirty = true;
}

// Holds the result of the last layout, so it is out of date while the layout is dirty.
Size RichText::getVirtualRendererSize() const {
    return _textSize;
}

void RichText::onSizeChanged() {
    if (!_formatting && !_ignoreSize && _contentSize.width != _formattedWidth) {
        _formatDirty = true;
    }
}

// The layout has to come before the base visit, so that the new pieces are drawn in this same
// frame.
void RichText::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    if (_formatDirty) {
        formatText();
    }
    Widget::visit(renderer, parentTransform, parentFlags);
}

void RichText::formatText() {
    if (!_container) {
        return;
    }
    _formatDirty = false;
    _formatting = true;
    _container->removeAllChildren();

    // Zero means no limit: a widget that adapts its size, or one with no positive width, never
    // wraps.
    const float maxWidth = _ignoreSize ? 0.0f : std::max(0.0f, _customSize.width);
    struct Piece {
        Node* node;
        float width;
        float height;
    };
    // Starts with one empty row, so back() is valid below and an empty element list gives a size
    // of zero.
    std::vector<std::vector<Piece>> lines(1);
    float lineWidth = 0.0f;
    for (RichElement* element : _elements) {
        // Elements of other kinds stay in the list but produce nothing here.
        auto* text = dynamic_cast<RichElementText*>(element);
        if (!text) {
            continue;
        }
        // The conditional yields a temporary string, which this reference keeps alive until the
        // end of the loop pass.
        const std::string& font =
            text->getFontName().empty() ? std::string(kDefaultFontName) : text->getFontName();
        const Color4B color(text->getColor(), text->getOpacity());
        const bool bold = (text->getFlags() & RichElementText::BOLD_FLAG) != 0;
        const bool underline = (text->getFlags() & RichElementText::UNDERLINE_FLAG) != 0;
        // Strokes thicken by about a twentieth of the size, at least half a point.
        const float boldOffset = bold ? std::max(0.5f, text->getFontSize() / 20.0f) : 0.0f;

        Label* label = Label::createWithTTF(text->getText(), font, text->getFontSize());
        Size size = label->getContentSize();
        if (maxWidth > 0.0f) {
            // A row that is still empty is never broken, so an element wider than the limit leaves
            // no blank row above it. With a limit of 200 and 150 used, a piece 60 wide starts a
            // new row.
            if (lineWidth > 0.0f && lineWidth + size.width + boldOffset > maxWidth) {
                lines.emplace_back();
                lineWidth = 0.0f;
            }
            if (size.width + boldOffset > maxWidth) {
                // Leaves room for the shifted bold copy: a limit of 200 and an offset of 1 wrap
                // the label at 199.
                label->setDimensions(std::max(1.0f, maxWidth - boldOffset), 0.0f);
                size = label->getContentSize();
            }
        }
        Node* piece = Node::create();
        piece->setCascadeOpacityEnabled(true);
        piece->setCascadeColorEnabled(true);
        piece->setContentSize(Size(size.width + boldOffset, size.height));
        label->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
        label->setTextColor(color);
        piece->addChild(label);
        if (bold) {
            // Bold is a second copy shifted right. It takes the first label's dimensions, so that
            // both wrap at the same places.
            Label* second =
                Label::createWithTTF(text->getText(), font, text->getFontSize(), label->getDimensions());
            second->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
            second->setTextColor(color);
            second->setPosition(boldOffset, 0.0f);
            piece->addChild(second);
        }
        if (underline) {
            // Just below the baseline, which sits about a fifth of the line above its bottom.
            const float thickness = std::max(1.0f, std::round(text->getFontSize() / 14.0f));
            // A one by one rectangle makes the scale equal to the size in points.
            Sprite* line = Sprite::create();
            line->setTextureRect(Rect(0, 0, 1, 1));
            line->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
            line->setScale(size.width + boldOffset, thickness);
            line->setPosition(0.0f, std::round(size.height * 0.12f));
            line->setColor(text->getColor());
            line->setOpacity(text->getOpacity());
            piece->addChild(line);
        }
        lines.back().push_back(Piece{piece, size.width + boldOffset, size.height});
        lineWidth += size.width + boldOffset;
    }

    float width = 0.0f;
    float height = 0.0f;
    std::vector<float> lineHeights;
    for (const auto& line : lines) {
        float w = 0.0f;
        float h = 0.0f;
        for (const Piece& piece : line) {
            w += piece.width;
            h = std::max(h, piece.height);
        }
        width = std::max(width, w);
        height += h;
        lineHeights.push_back(h);
    }
    _textSize = Size(width, height);
    updateContentSizeWithTextureSize(_textSize);
    // Taken after the size update, so that onSizeChanged compares against the width this layout
    // really ended with.
    _formattedWidth = _contentSize.width;

    // Rows hang from the text's own height or from the top of the fixed box. Rows of 30 and 20 get
    // their bottoms at 20 and 0 when adapting, and at 70 and 50 in a box 100 high.
    float top = _ignoreSize ? height : _contentSize.height;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const float bottom = top - lineHeights[i];
        float x = 0.0f;
        for (const Piece& piece : lines[i]) {
            piece.node->setPosition(x, bottom);
            _container->addChild(piece.node);
            x += piece.width;
        }
        top = bottom;
    }
    _formatting = false;
}

Widget* RichText::createCloneInstance() {
    return RichText::create();
}

// The clone lists the same element objects, not copies of them.
void RichText::copySpecialProperties(Widget* model) {
    if (auto* text = dynamic_cast<RichText*>(model)) {
        for (RichElement* element : text->_elements) {
            pushBackElement(element);
        }
    }
}

}  // namespace ui
}  // namespace cocos2d
