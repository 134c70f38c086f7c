/*
 * Shows a part of a taller inner container through a clipped view and moves that container
 * vertically. Touches, wheel steps and scroll calls change _motion; applyMotion then copies its
 * position to the container and the scroll bar, and dispatchMotionEvents tells the callback. This
 * order lets a handler find the container already moved. The container's y runs from the view's
 * height less the content's, where the top shows, up to zero, where the bottom shows. The methods
 * that add, find and list children work on the container.
 */
#include "ui/ScrollView.h"

#include <algorithm>
#include <cmath>

#include "2d/Sprite.h"
#include "base/EventDispatcher.h"
#include "base/EventListenerMouse.h"
#include "base/EventMouse.h"
#include "base/RefPtr.h"
#include "base/Touch.h"
#include "ui/UIDefaults.h"

namespace cocos2d {
namespace ui {

namespace {
// Names the per-frame schedule, so that onEnter can tell whether it is already running and does
// not add it twice.
const char* const kMotionKey = "ui.ScrollView.motion";
}

ScrollView::ScrollView() = default;
ScrollView::~ScrollView() {
    CC_SAFE_RELEASE(_wheelListener);
}

ScrollView* ScrollView::create() {
    return cocos2d::create<ScrollView>();
}

bool ScrollView::init() {
    if (!Layout::init()) {
        return false;
    }
    _innerContainer = Layout::create();
    _innerContainer->setCascadeOpacityEnabled(true);
    _innerContainer->setCascadeColorEnabled(true);
    // Calls the base version on purpose: this class's own addChild would put the container into
    // itself.
    Layout::addChild(_innerContainer, 1, 1);

    _scrollBar = Sprite::create();
    // A one by one rectangle, so the scale set in updateScrollBar is the bar's size in points.
    _scrollBar->setTextureRect(Rect(0, 0, 1, 1));
    _scrollBar->setAnchorPoint(Vec2::ANCHOR_BOTTOM_RIGHT);
    _scrollBar->setColor(_scrollBarColor);
    _scrollBar->setOpacity(_scrollBarOpacity);
    _scrollBar->setVisible(false);
    // A protected child stays out of the child calls, which are forwarded to the container.
    addProtectedChild(_scrollBar, 100, -1);

    setClippingEnabled(true);
    setClippingType(ClippingType::SCISSOR);
    setTouchEnabled(true);
    // Size changes before the container existed returned early, so the container gets its first
    // size and range here.
    onSizeChanged();
    return true;
}

void ScrollView::onEnter() {
    Layout::onEnter();
    // Cleanup drops every schedule; a view that comes back moves again.
    if (!isScheduled(kMotionKey)) {
        schedule([this](float dt) { stepMotion(dt); }, kMotionKey);
    }
    // Created once and retained, so the same listener can be registered on every enter and removed
    // on every exit.
    if (!_wheelListener) {
        _wheelListener = EventListenerMouse::create();
        _wheelListener->retain();
        _wheelListener->onMouseScroll = [this](EventMouse* event) {
            if (!isVisible() || !isAncestorsVisible() || !isEnabled()) {
                return;
            }
            const Vec2 at = event->getLocation();
            if (!hitTest(at) || !isClippingParentContainsPoint(at)) {
                return;
            }
            // Only a view that used the step stops the event; one whose content fits lets it
            // travel on to other listeners.
            if (scrollByWheel(event->getScrollY())) {
                event->stopPropagation();
            }
        };
    }
    _eventDispatcher->addEventListenerWithSceneGraphPriority(_wheelListener, this);
}

void ScrollView::onExit() {
    if (_wheelListener) {
        _eventDispatcher->removeEventListener(_wheelListener);
    }
    Layout::onExit();
}

// Returns whether the step was used up. That includes a view already at its end, where the clamped
// target equals the position.
bool ScrollView::scrollByWheel(float steps) {
    if (_direction == Direction::NONE || _dragging || !std::isfinite(steps)) {
        return false;
    }
    // A callback replaces the scrolling altogether, even when the content fits.
    if (_wheelCallback) {
        _wheelCallback(steps);
        return true;
    }
    if (_motion.getLower() >= _motion.getUpper()) {
        return false;  // the content fits: nothing to scroll here
    }
    // Turned away from the user the content moves down, towards its top.
    const float target = _motion.clampToRange(_motion.getPosition() - steps * wheelStep());
    // For a view of 300 over content of 1000 the range is -700 to 0. From the top at -700, steps
    // of -2 at 40 points each lead to -620.
    scrollContainerTo(target, 0.0f, false);
    return true;
}

void ScrollView::setDirection(Direction direction) {
    _direction = direction;
    // The content stops where it is, without an event for the end of the scroll, and new touches
    // are no longer followed.
    if (direction == Direction::NONE) {
        _motion.stop();
    }
}

// ---- inner container

void ScrollView::updateRange() {
    if (!_innerContainer) {
        return;
    }
    // setInnerContainerSize keeps the container at least as high as the view, so the lower end is
    // zero or less.
    _motion.setRange(_contentSize.height - _innerContainer->getContentSize().height, 0.0f);
}

void ScrollView::onSizeChanged() {
    // The range still holds the old height: its lower end is the view's height less the content's.
    const float oldViewHeight =
        _innerContainer ? _motion.getLower() + _innerContainer->getContentSize().height : 0.0f;
    Layout::onSizeChanged();
    // The base init can change the size before the container exists.
    if (!_innerContainer) {
        return;
    }
    // Content hangs from the view's top edge, so a view that changes height keeps the content
    // where it was under that edge: a panel cut down to the window still opens on its first
    // rows, and one scrolled down stays scrolled as far.
    const float belowTop =
        oldViewHeight - (_innerContainer->getPositionY() + _innerContainer->getContentSize().height);
    // Widens or heightens the container to fill the new view and refreshes the range. It may also
    // move the container, which is why belowTop is taken first.
    setInnerContainerSize(_innerContainer->getContentSize());
    // Take content of 1000 at y -600 in a view of 300: belowTop is -100, so 100 points are
    // scrolled away. In a view of 200 the new y is 200 + 100 - 1000 = -700, still 100 above the
    // new lower end of -800.
    _motion.jumpTo(
        _motion.clampToRange(_contentSize.height - belowTop - _innerContainer->getContentSize().height));
    applyMotion();
    _motion.takeEvents();  // a resize is no scroll
    updateScrollBar();
}

// Grows or shrinks the container downwards, with its top edge fixed as far as the range allows. In
// a view of 300, a container of 300 at y 0 that grows to 1000 moves to -700, so its top still
// shows.
void ScrollView::setInnerContainerSize(const Size& size) {
    const Size old = _innerContainer->getContentSize();
    const float oldTop = _innerContainer->getPositionY() + old.height;
    // Never smaller than the view on either axis.
    const Size fitted(std::max(size.width, _contentSize.width), std::max(size.height, _contentSize.height));
    if (fitted == old && _motion.getPosition() == _innerContainer->getPositionY()) {
        // The view's height may have changed although the container did not, so the range is
        // refreshed even here.
        updateRange();
        return;
    }
    _innerContainer->setContentSize(fitted);
    updateRange();
    _motion.jumpTo(_motion.clampToRange(oldTop - fitted.height));
    applyMotion();
    _motion.takeEvents();  // a resize is no scroll
}

const Size& ScrollView::getInnerContainerSize() const {
    return _innerContainer->getContentSize();
}

// Only y is used, and it is not clamped, so a position outside the range is kept. Unlike a resize,
// this reports events.
void ScrollView::setInnerContainerPosition(const Vec2& position) {
    _motion.jumpTo(position.y);
    applyMotion();
    dispatchMotionEvents();
}

const Vec2& ScrollView::getInnerContainerPosition() const {
    return _innerContainer->getPosition();
}

// Without a duration the motion jumps at once, and the two calls below show and report it
// immediately. A timed scroll only starts here and is carried on by stepMotion.
void ScrollView::scrollContainerTo(float y, float timeInSec, bool attenuated) {
    _motion.scrollTo(y, timeInSec, attenuated);
    applyMotion();
    dispatchMotionEvents();
}

// The top shows at the lower end of the range, where the container is pulled down until its top
// edge meets the view's.
void ScrollView::jumpToTop() {
    scrollContainerTo(_motion.getLower(), 0.0f, false);
}

void ScrollView::jumpToBottom() {
    scrollContainerTo(_motion.getUpper(), 0.0f, false);
}

void ScrollView::scrollToBottom(float timeInSec, bool attenuated) {
    scrollContainerTo(_motion.getUpper(), timeInSec, attenuated);
}

// ---- motion

void ScrollView::stepMotion(float dt) {
    _motion.update(dt);
    applyMotion();
    dispatchMotionEvents();
}

void ScrollView::applyMotion() {
    // x is fixed at zero, since only the vertical axis moves.
    _innerContainer->setPosition(0.0f, _motion.getPosition());
    updateScrollBar();
}

void ScrollView::dispatchMotionEvents() {
    // Taken even when no callback is set, so that old events do not pile up for one set later. As
    // they are already gone when the handlers run, a handler that scrolls gets its own nested
    // round of events.
    ScrollMotion::Events events = _motion.takeEvents();
    if (!_eventCallback) {
        return;
    }
    retain();  // a handler may drop the view
    // A copy, because a handler may replace the stored callback while it is running.
    ccScrollViewCallback callback = _eventCallback;
    if (events.moved) {
        callback(this, EventType::SCROLLING);
    }
    // The names cross over: the lower end of the motion is where the content's top shows.
    if (events.reachedLower) {
        callback(this, EventType::SCROLL_TO_TOP);
    }
    if (events.reachedUpper) {
        callback(this, EventType::SCROLL_TO_BOTTOM);
    }
    if (events.bounceLower) {
        callback(this, EventType::BOUNCE_TOP);
    }
    if (events.bounceUpper) {
        callback(this, EventType::BOUNCE_BOTTOM);
    }
    if (events.finished) {
        callback(this, EventType::AUTOSCROLL_ENDED);
    }
    release();
}

// ---- touches

void ScrollView::beginTracking(Touch* touch) {
    // One touch is followed at a time; further fingers are ignored until it ends.
    if (_tracking || _direction == Direction::NONE) {
        return;
    }
    _tracking = true;
    _dragging = false;
    _trackedTouchId = touch->getID();
    _touchStart = touch->getLocation();
    // Stops a coast or spring as soon as the finger lands, before any drag has been recognised.
    _motion.beginDrag();
}

// Returns true only for the move that crosses the drag threshold, so the caller cancels the
// touched widget once per drag.
bool ScrollView::trackMove(Touch* touch) {
    if (!_tracking || touch->getID() != _trackedTouchId) {
        return false;
    }
    bool started = false;
    if (!_dragging) {
        // Both points go through node space, so the threshold is measured in the view's own units,
        // also when it is scaled. Sideways movement does not count.
        Vec2 travelled = convertToNodeSpace(touch->getLocation()) - convertToNodeSpace(_touchStart);
        if (std::fabs(travelled.y) < kDragThreshold) {
            return false;
        }
        _dragging = true;
        started = true;
    }
    // Measured from the previous location and not from the start, so the distance travelled under
    // the threshold does not make the content jump.
    Vec2 delta = convertToNodeSpace(touch->getLocation()) - convertToNodeSpace(touch->getPreviousLocation());
    _motion.dragBy(delta.y);
    applyMotion();
    dispatchMotionEvents();
    return started;
}

// Settles the motion without reporting anything; the callers dispatch the events once their own
// work is done.
void ScrollView::endTracking(Touch* touch) {
    if (!_tracking || touch->getID() != _trackedTouchId) {
        return;
    }
    _tracking = false;
    _dragging = false;
    _trackedTouchId = -1;
    _motion.endDrag();
}

bool ScrollView::onTouchBegan(Touch* touch, Event* event) {
    bool claimed = Layout::onTouchBegan(touch, event);
    if (claimed) {
        beginTracking(touch);
    }
    return claimed;
}

void ScrollView::onTouchMoved(Touch* touch, Event* event) {
    Layout::onTouchMoved(touch, event);
    // Once an ancestor has taken the touch over, its moves no longer drag this view.
    if (!_touchCancelledByAncestor) {
        trackMove(touch);
    }
}

void ScrollView::onTouchEnded(Touch* touch, Event* event) {
    // A listener may drop the view, which is still used after the base call.
    retain();
    // The motion's phase is settled before the listeners hear the end, so a listener's own
    // scroll (a tap that picks a row) wins over the coast or spring the release would start.
    endTracking(touch);
    Layout::onTouchEnded(touch, event);
    dispatchMotionEvents();
    release();
}

// Ends the drag just as a normal release does, so the content can still coast or spring back.
void ScrollView::onTouchCancelled(Touch* touch, Event* event) {
    retain();
    endTracking(touch);
    Layout::onTouchCancelled(touch, event);
    dispatchMotionEvents();
    release();
}

// Handles touches that belong to a child widget, so a drag can start on a button inside the view.
// A view that cannot scroll passes them to the base class; otherwise they end here.
void ScrollView::interceptTouchEvent(TouchEventType event, Widget* sender, Touch* touch) {
    if (!_touchEnabled || !_enabled || _direction == Direction::NONE) {
        Layout::interceptTouchEvent(event, sender, touch);
        return;
    }
    switch (event) {
        case TouchEventType::BEGAN:
            beginTracking(touch);
            break;
        case TouchEventType::MOVED:
            if (trackMove(touch)) {
                // The drag has begun, so the widget under the finger has to give up the touch.
                sender->cancelTouchFromAncestor();
            }
            break;
        case TouchEventType::ENDED:
        case TouchEventType::CANCELED:
            retain();
            endTracking(touch);
            dispatchMotionEvents();
            release();
            break;
    }
}

// ---- scroll bar

void ScrollView::setScrollBarEnabled(bool enabled) {
    _scrollBarEnabled = enabled;
    updateScrollBar();
}

void ScrollView::setScrollBarPositionFromCornerForVertical(const Vec2& position) {
    _scrollBarCorner = position;
    updateScrollBar();
}

void ScrollView::setScrollBarWidth(float width) {
    _scrollBarWidth = width;
    updateScrollBar();
}

void ScrollView::setScrollBarColor(const Color3B& color) {
    _scrollBarColor = color;
    _scrollBar->setColor(color);
}

void ScrollView::setScrollBarOpacity(uint8_t opacity) {
    _scrollBarOpacity = opacity;
    _scrollBar->setOpacity(opacity);
}

// Sizes the bar by the share of the content in view and places it by the scroll position. A view
// of 300 over content of 1000 with no corner offset gives a bar of 90 on a track of 300. Halfway
// down, at y -350, its lower end is at 210 * 0.5 = 105.
void ScrollView::updateScrollBar() {
    if (!_scrollBar || !_innerContainer) {
        return;
    }
    const float viewH = _contentSize.height;
    const float innerH = _innerContainer->getContentSize().height;
    const float track = viewH - 2.0f * _scrollBarCorner.y;
    // Hidden when everything fits, and when the corner offsets leave no track.
    if (!_scrollBarEnabled || innerH <= viewH || track <= 0.0f || _scrollBarWidth <= 0.0f) {
        _scrollBar->setVisible(false);
        return;
    }
    // Limited by the track, so that even the shortest bar fits into it.
    const float minLength = std::min(track, 2.0f * _scrollBarWidth);
    const float lower = _motion.getLower();
    const float upper = _motion.getUpper();
    const float y = _innerContainer->getPositionY();
    // Past an end the bar shortens by the distance past it.
    const float beyond = y < lower ? lower - y : (y > upper ? y - upper : 0.0f);
    const float length = std::max(minLength, track * viewH / innerH - beyond);
    // The bar's own position is measured from the bottom, hence the 1 - f where it is placed.
    float f = upper > lower ? (y - lower) / (upper - lower) : 0.0f;  // 0: top shows, 1: bottom
    f = std::max(0.0f, std::min(1.0f, f));
    _scrollBar->setVisible(true);
    _scrollBar->setScale(_scrollBarWidth, length);
    _scrollBar->setPosition(_contentSize.width - _scrollBarCorner.x,
                            _scrollBarCorner.y + (track - length) * (1.0f - f));
}

// ---- children

void ScrollView::addChild(Node* child) {
    _innerContainer->addChild(child);
}

void ScrollView::addChild(Node* child, int localZOrder) {
    _innerContainer->addChild(child, localZOrder);
}

void ScrollView::addChild(Node* child, int localZOrder, int tag) {
    _innerContainer->addChild(child, localZOrder, tag);
}

void ScrollView::addChild(Node* child, int localZOrder, const std::string& name) {
    _innerContainer->addChild(child, localZOrder, name);
}

void ScrollView::removeChild(Node* child, bool cleanup) {
    // Nodes attached directly to the view, such as the container, are removed from the view
    // itself; other children belong to the container.
    if (child == _innerContainer || (child && child->getParent() == this)) {
        Layout::removeChild(child, cleanup);
    } else {
        _innerContainer->removeChild(child, cleanup);
    }
}

void ScrollView::removeAllChildren() {
    _innerContainer->removeAllChildren();
}

void ScrollView::removeAllChildrenWithCleanup(bool cleanup) {
    _innerContainer->removeAllChildrenWithCleanup(cleanup);
}

// Returns the container's list, so callers see what they added through addChild and not the
// container itself.
Vector<Node*>& ScrollView::getChildren() {
    return _innerContainer->getChildren();
}

const Vector<Node*>& ScrollView::getChildren() const {
    // The cast selects the const overload, which the plain pointer would not do.
    return static_cast<const Layout*>(_innerContainer)->getChildren();
}

std::size_t ScrollView::getChildrenCount() const {
    return _innerContainer->getChildrenCount();
}

Node* ScrollView::getChildByTag(int tag) const {
    return _innerContainer->getChildByTag(tag);
}

Node* ScrollView::getChildByName(const std::string& name) const {
    return _innerContainer->getChildByName(name);
}

// ---- clone

Widget* ScrollView::createCloneInstance() {
    return ScrollView::create();
}

void ScrollView::copySpecialProperties(Widget* model) {
    Layout::copySpecialProperties(model);
    auto* view = dynamic_cast<ScrollView*>(model);
    if (!view) {
        return;
    }
    setDirection(view->_direction);
    setBounceEnabled(view->isBounceEnabled());
    setInertiaScrollEnabled(view->isInertiaScrollEnabled());
    setScrollBarEnabled(view->_scrollBarEnabled);
    setScrollBarPositionFromCornerForVertical(view->_scrollBarCorner);
    setScrollBarWidth(view->_scrollBarWidth);
    setScrollBarColor(view->_scrollBarColor);
    setScrollBarOpacity(view->_scrollBarOpacity);
    // The clone reports to the same handler as its model, which can tell them apart by the sender
    // argument.
    _eventCallback = view->_eventCallback;
}

void ScrollView::copyClonedWidgetChildren(Widget* model) {
    auto* view = dynamic_cast<ScrollView*>(model);
    if (!view) {
        return;
    }
    for (Node* child : view->getChildren()) {
        // Only widgets can be cloned; plain nodes in the container are left out of the copy.
        if (auto* widget = dynamic_cast<Widget*>(child)) {
            if (Widget* copy = widget->clone()) {
                addChild(copy, widget->getLocalZOrder(), widget->getTag());
            }
        }
    }
    // The size goes first: it sets the range and may move the container, so a position set before
    // it could be lost.
    setInnerContainerSize(view->getInnerContainerSize());
    setInnerContainerPosition(view->getInnerContainerPosition());
}

}  // namespace ui
}  // namespace cocos2d
