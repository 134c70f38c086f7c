/*
 * Places child widgets in a column or row and optionally clips them while drawing. Adding a child
 * or changing the layout type makes sure that widgets in a linear layout carry a linear parameter,
 * which doLinearLayout then reads for margins and gravity. Each visit of a visible layout places
 * the children first, then updates its own transform, then draws the children, inside a clip box
 * if clipping is on.
 */
#include "ui/Layout.h"

#include <algorithm>
#include <cmath>

#include "base/RefPtr.h"
#include "ui/LinearLayoutParameter.h"

namespace cocos2d {
namespace ui {

Layout::Layout() = default;
Layout::~Layout() = default;

Layout* Layout::create() {
    return cocos2d::create<Layout>();
}

bool Layout::init() {
    if (!Widget::init()) {
        return false;
    }
    setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
    ignoreContentAdaptWithSize(false);
    return true;
}

void Layout::setLayoutType(Type type) {
    _layoutType = type;
    // Children added while the layout was ABSOLUTE may have no linear parameter yet, so they are
    // supplied here.
    for (Node* child : _children) {
        supplyLayoutParameter(child);
    }
}

void Layout::supplyLayoutParameter(Node* child) {
    if (_layoutType == Type::ABSOLUTE) {
        return;
    }
    auto* widget = dynamic_cast<Widget*>(child);
    // The cast fails for a missing parameter and for one of another kind, so both are replaced; an
    // existing linear parameter is kept.
    if (widget && !dynamic_cast<LinearLayoutParameter*>(widget->getLayoutParameter())) {
        widget->setLayoutParameter(LinearLayoutParameter::create());
    }
}

void Layout::addChild(Node* child) {
    // The shorter overloads pass on to the one taking a tag, so the parameter is supplied in one
    // place for them; the overload taking a name supplies its own.
    addChild(child, child ? child->getLocalZOrder() : 0);
}

void Layout::addChild(Node* child, int localZOrder) {
    addChild(child, localZOrder, child ? child->getTag() : INVALID_TAG);
}

void Layout::addChild(Node* child, int localZOrder, int tag) {
    supplyLayoutParameter(child);
    Widget::addChild(child, localZOrder, tag);
}

void Layout::addChild(Node* child, int localZOrder, const std::string& name) {
    supplyLayoutParameter(child);
    Widget::addChild(child, localZOrder, name);
}

void Layout::forceDoLayout() {
    doLayout();
}

void Layout::doLayout() {
    if (_layoutType != Type::ABSOLUTE) {
        doLinearLayout();
    }
}

void Layout::doLinearLayout() {
    // Children are placed in sorted order, so local z-order decides the sequence along the row or
    // column as well as the drawing.
    sortAllChildren();
    const float width = _contentSize.width;
    const float height = _contentSize.height;
    // The cursor is the edge where free space starts: it moves down from the top or right from
    // zero. In a column 100 high, a child 20 high with margins 5 above and 3 below gets bottom 75
    // and leaves the cursor at 72.
    float cursor = _layoutType == Type::VERTICAL ? height : 0.0f;
    for (Node* child : _children) {
        auto* widget = dynamic_cast<Widget*>(child);
        if (!widget) {
            continue;
        }
        auto* parameter = dynamic_cast<LinearLayoutParameter*>(widget->getLayoutParameter());
        const Margin margin = parameter ? parameter->getMargin() : Margin::ZERO;
        const auto gravity = parameter ? parameter->getGravity() : LinearLayoutParameter::LinearGravity::NONE;
        // The absolute scale keeps the extent positive for a mirrored child, so the cursor still
        // advances in the right direction.
        const float w = widget->getContentSize().width * std::fabs(widget->getScaleX());
        const float h = widget->getContentSize().height * std::fabs(widget->getScaleY());
        // Where the anchor sits in the child's box: the position is the anchor's place, or the
        // lower-left corner for a child that ignores its anchor.
        Vec2 anchor = widget->isIgnoreAnchorPointForPosition() ? Vec2::ZERO : widget->getAnchorPoint();
        float left = 0.0f;
        float bottom = 0.0f;
        if (_layoutType == Type::VERTICAL) {
            bottom = cursor - margin.top - h;
            switch (gravity) {
                case LinearLayoutParameter::LinearGravity::RIGHT:
                    left = width - margin.right - w;
                    break;
                case LinearLayoutParameter::LinearGravity::CENTER_HORIZONTAL:
                    // Centres within what the margins leave: width 200, margins 10 and 30 and a
                    // child 60 wide give left 60.
                    left = margin.left + (width - margin.left - margin.right - w) / 2;
                    break;
                default:
                    left = margin.left;
                    break;
            }
            cursor = bottom - margin.bottom;
        } else {
            left = cursor + margin.left;
            switch (gravity) {
                case LinearLayoutParameter::LinearGravity::BOTTOM:
                    bottom = margin.bottom;
                    break;
                case LinearLayoutParameter::LinearGravity::CENTER_VERTICAL:
                    bottom = margin.bottom + (height - margin.top - margin.bottom - h) / 2;
                    break;
                // Gravities that do not apply to a row, NONE included, align to the top; the
                // column's default aligns to the left.
                default:
                    bottom = height - margin.top - h;
                    break;
            }
            cursor = left + w + margin.right;
        }
        widget->setPosition(left + anchor.x * w, bottom + anchor.y * h);
    }
}

void Layout::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    if (!_visible) {
        return;
    }
    // Placing comes before the children are visited, so they draw at their new positions in the
    // same frame.
    doLayout();
    uint32_t flags = processParentFlags(parentTransform, parentFlags);
    visitClipped(renderer, flags);
}

void Layout::visitClipped(Renderer* renderer, uint32_t flags) {
    if (!_clippingEnabled) {
        visitChildren(renderer, flags);
        return;
    }
    // The box is built from _modelViewTransform, so processParentFlags must have run first. The
    // end call uses the same global z-order as the begin call and must follow the children.
    _clip.begin(renderer, _globalZOrder, ScissorClip::worldBox(_modelViewTransform, _contentSize));
    visitChildren(renderer, flags);
    _clip.end(renderer, _globalZOrder);
}

Widget* Layout::createCloneInstance() {
    return Layout::create();
}

void Layout::copySpecialProperties(Widget* model) {
    auto* layout = dynamic_cast<Layout*>(model);
    if (!layout) {
        return;
    }
    setLayoutType(layout->_layoutType);
    setClippingEnabled(layout->_clippingEnabled);
    setClippingType(layout->_clippingType);
}

}  // namespace ui
}  // namespace cocos2d
