/*
 * Keeps the widget children in a second list, _items, and stacks them downwards in the inner
 * container. Adding, removing and changing the gravity or margin only raise _itemsChanged;
 * doLayout does the placing, and while there are items it recomputes every position whether the
 * flag is up or not. Jumps, scrolls and closest-item searches call doLayout first, so they work
 * from current positions. _items and the real children have to change together, which is why the
 * add and remove overrides update both.
 */
#include "ui/ListView.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "base/RefPtr.h"

namespace cocos2d {
namespace ui {

ListView::ListView() = default;
ListView::~ListView() = default;

ListView* ListView::create() {
    return cocos2d::create<ListView>();
}

bool ListView::init() {
    return ScrollView::init();
}

// ---- items

void ListView::pushBackCustomItem(Widget* item) {
    addChild(item);
}

void ListView::removeItem(std::size_t index) {
    if (index < _items.size()) {
        removeChild(_items.at(index), true);
    }
}

Widget* ListView::getItem(std::size_t index) const {
    return index < _items.size() ? _items.at(index) : nullptr;
}

std::ptrdiff_t ListView::getIndex(Widget* item) const {
    return item ? _items.getIndex(item) : -1;
}

void ListView::setGravity(Gravity gravity) {
    _gravity = gravity;
    _itemsChanged = true;
}

void ListView::setItemsMargin(float margin) {
    _itemsMargin = margin;
    _itemsChanged = true;
}

// The short overloads fill in the child's own z order and tag and end in the three-argument
// version, so a widget is recorded once. Null gets placeholder values and is dropped there.
void ListView::addChild(Node* child) {
    addChild(child, child ? child->getLocalZOrder() : 0);
}

void ListView::addChild(Node* child, int localZOrder) {
    addChild(child, localZOrder, child ? child->getTag() : INVALID_TAG);
}

void ListView::addChild(Node* child, int localZOrder, int tag) {
    // Refused before it can reach _items; otherwise the list could name a widget that lives under
    // another node.
    if (!child || child->getParent()) {
        return;
    }
    if (auto* widget = dynamic_cast<Widget*>(child)) {
        _items.pushBack(widget);
        _itemsChanged = true;
    }
    ScrollView::addChild(child, localZOrder, tag);
}

// Does not pass through the tag overload, so it repeats the same check and bookkeeping.
void ListView::addChild(Node* child, int localZOrder, const std::string& name) {
    if (!child || child->getParent()) {
        return;
    }
    if (auto* widget = dynamic_cast<Widget*>(child)) {
        _items.pushBack(widget);
        _itemsChanged = true;
    }
    ScrollView::addChild(child, localZOrder, name);
}

// Works for items and plain nodes alike: only a widget found in _items changes the layout, and the
// base call follows in both cases.
void ListView::removeChild(Node* child, bool cleanup) {
    if (auto* widget = dynamic_cast<Widget*>(child)) {
        if (_items.contains(widget)) {
            _items.eraseObject(widget);
            _itemsChanged = true;
        }
    }
    ScrollView::removeChild(child, cleanup);
}

void ListView::removeAllChildren() {
    removeAllChildrenWithCleanup(true);
}

void ListView::removeAllChildrenWithCleanup(bool cleanup) {
    // The flag goes up only if there were items, so clearing a list of plain nodes does not make
    // doLayout resize the container.
    if (!_items.empty()) {
        _items.clear();
        _itemsChanged = true;
    }
    ScrollView::removeAllChildrenWithCleanup(cleanup);
}

// ---- layout

void ListView::doLayout() {
    // With the flag up, one pass still runs on an empty list, so removing the last item also
    // resets the container's height.
    if (_items.empty() && !_itemsChanged) {
        return;  // a list of plain nodes keeps the container it was given
    }
    _itemsChanged = false;
    float total = 0.0f;
    for (std::size_t i = 0; i < _items.size(); ++i) {
        // The absolute scale gives a flipped item positive room. Three items 40 high with a margin
        // of 10 make 140, as the margin goes between items and not after the last.
        total += _items.at(i)->getContentSize().height * std::fabs(_items.at(i)->getScaleY());
        if (i > 0) {
            total += _itemsMargin;
        }
    }
    setInnerContainerSize(Size(_contentSize.width, total));
    // Read back because the container can be taller than the total asked for. With 140 of content
    // in a container 200 high, stacking starts at 200, and the three items get their lower edges
    // at 160, 110 and 60.
    const Size inner = getInnerContainerSize();
    float top = inner.height;
    for (Widget* item : _items) {
        const float w = item->getContentSize().width * std::fabs(item->getScaleX());
        const float h = item->getContentSize().height * std::fabs(item->getScaleY());
        const Vec2 anchor = item->isIgnoreAnchorPointForPosition() ? Vec2::ZERO : item->getAnchorPoint();
        float left = 0.0f;
        switch (_gravity) {
            case Gravity::RIGHT:
                left = inner.width - w;
                break;
            case Gravity::CENTER_HORIZONTAL:
                left = (inner.width - w) / 2;
                break;
            // LEFT ends here, and so do the vertical gravities, which have no meaning across a
            // vertical list.
            default:
                left = 0.0f;
                break;
        }
        // A position refers to the anchor point, so the anchor's offset is added to the lower-left
        // corner.
        item->setPosition(left + anchor.x * w, top - h + anchor.y * h);
        top -= h + _itemsMargin;
    }
}

// Finds the chosen point of the item in container coordinates and subtracts it from the wanted
// height in the view. For a view 200 high and an item 40 high with its lower edge at 110, centre
// on centre gives 100 - 130 = -30. The item must already be laid out, and the result is not
// clamped.
float ListView::containerYForItem(Widget* item, const Vec2& positionRatioInView,
                                  const Vec2& itemAnchorPoint) const {
    const Vec2 anchor = item->isIgnoreAnchorPointForPosition() ? Vec2::ZERO : item->getAnchorPoint();
    const float h = item->getContentSize().height * std::fabs(item->getScaleY());
    const float bottom = item->getPositionY() - anchor.y * h;  // in the inner container
    const float pointY = bottom + itemAnchorPoint.y * h;
    return positionRatioInView.y * _contentSize.height - pointY;
}

void ListView::jumpToItem(std::size_t itemIndex, const Vec2& positionRatioInView,
                          const Vec2& itemAnchorPoint) {
    // Items added or resized since the last visit have no valid position until this runs. An index
    // past the end then moves nothing.
    doLayout();
    if (Widget* item = getItem(itemIndex)) {
        scrollContainerTo(containerYForItem(item, positionRatioInView, itemAnchorPoint), 0.0f, false);
    }
}

void ListView::scrollToItem(std::size_t itemIndex, const Vec2& positionRatioInView,
                            const Vec2& itemAnchorPoint, float timeInSec) {
    doLayout();
    if (Widget* item = getItem(itemIndex)) {
        scrollContainerTo(containerYForItem(item, positionRatioInView, itemAnchorPoint), timeInSec, true);
    }
}

// Moves each item's anchor point into view coordinates by adding the container's position, then
// compares squared distances, which order the same way without a square root. On a tie the earlier
// item wins.
Widget* ListView::getClosestItemToPosition(const Vec2& targetPosition, const Vec2& itemAnchorPoint) {
    doLayout();
    Widget* closest = nullptr;
    float best = std::numeric_limits<float>::max();
    const Vec2 container = getInnerContainerPosition();
    for (Widget* item : _items) {
        const Vec2 anchor = item->isIgnoreAnchorPointForPosition() ? Vec2::ZERO : item->getAnchorPoint();
        const float w = item->getContentSize().width * std::fabs(item->getScaleX());
        const float h = item->getContentSize().height * std::fabs(item->getScaleY());
        const Vec2 lowerLeft = item->getPosition() - Vec2(anchor.x * w, anchor.y * h);
        const Vec2 point = container + lowerLeft + Vec2(itemAnchorPoint.x * w, itemAnchorPoint.y * h);
        const float distance = point.distanceSquared(targetPosition);
        if (distance < best) {
            best = distance;
            closest = item;
        }
    }
    return closest;
}

Widget* ListView::getClosestItemToPositionInCurrentView(const Vec2& positionRatioInView,
                                                        const Vec2& itemAnchorPoint) {
    return getClosestItemToPosition(
        Vec2(positionRatioInView.x * _contentSize.width, positionRatioInView.y * _contentSize.height),
        itemAnchorPoint);
}

Widget* ListView::getCenterItemInCurrentView() {
    return getClosestItemToPositionInCurrentView(Vec2::ANCHOR_MIDDLE, Vec2::ANCHOR_MIDDLE);
}

// ---- clone

Widget* ListView::createCloneInstance() {
    return ListView::create();
}

void ListView::copySpecialProperties(Widget* model) {
    ScrollView::copySpecialProperties(model);
    if (auto* view = dynamic_cast<ListView*>(model)) {
        // The setters also raise _itemsChanged, so the clone is laid out with these values.
        setGravity(view->_gravity);
        setItemsMargin(view->_itemsMargin);
    }
}

// Clones the items in order through pushBackCustomItem, which fills the copy's own _items. Plain
// nodes in the container are not copied.
void ListView::copyClonedWidgetChildren(Widget* model) {
    auto* view = dynamic_cast<ListView*>(model);
    if (!view) {
        return;
    }
    for (Widget* item : view->_items) {
        if (Widget* copy = item->clone()) {
            pushBackCustomItem(copy);
        }
    }
}

float ListView::wheelStep() const {
    if (_items.empty()) {
        return ScrollView::wheelStep();
    }
    const float step = _items.at(0)->getContentSize().height + _itemsMargin;
    // A first item 40 high with a margin of 10 gives steps of 50. A tiny or negative step,
    // possible with a negative margin, would leave the wheel stuck or reversed, so the base's step
    // is used.
    return step > 1.0f ? step : ScrollView::wheelStep();
}

}  // namespace ui
}  // namespace cocos2d
