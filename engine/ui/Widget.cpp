/*
 * Turns raw touches into widget events and keeps look and size consistent with the widget's flags.
 * A touch passes from the listener to the onTouch methods, which tell the parent chain first on
 * move, end and cancel, then update the highlight and call the callbacks. _hitted marks a touch
 * this widget still owns, and _touchCancelledByAncestor one that was taken from it. State setters
 * end in showState and size setters in onSizeChanged, the hooks through which subclasses redraw.
 * Cloning builds an instance of the subclass, copies the properties and then clones the child
 * widgets.
 */
#include "ui/Widget.h"

#include "base/EventDispatcher.h"
#include "base/EventListenerTouchOneByOne.h"
#include "base/RefPtr.h"
#include "base/Touch.h"
#include "ui/LayoutParameter.h"

namespace cocos2d {
namespace ui {

Widget::Widget() = default;

Widget::~Widget() {
    // The listener's lambdas hold a bare this, so it has to leave the dispatcher before the widget
    // is gone; release then gives back the reference taken in setTouchEnabled.
    if (_touchListener) {
        _eventDispatcher->removeEventListener(_touchListener);
        _touchListener->release();
    }
    CC_SAFE_RELEASE(_layoutParameter);
}

Widget* Widget::create() {
    return cocos2d::create<Widget>();
}

bool Widget::init() {
    if (!ProtectedNode::init()) {
        return false;
    }
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    setCascadeOpacityEnabled(true);
    setCascadeColorEnabled(true);
    // Moves the style from NONE to NORMAL and fires a state hook. A subclass that calls this init
    // first, as Text does, gets that hook before its own renderers exist.
    setBright(true);
    return true;
}

// ---- states

void Widget::setEnabled(bool enabled) {
    _enabled = enabled;
    // A touch in progress stays owned: when it ends, onTouchEnded finds _enabled false and reports
    // CANCELED instead of a click. The bright flag is left alone, so the look does not turn to
    // disabled by itself.
    if (!enabled && _highlight) {
        setHighlighted(false);
    }
}

// Bright off wins over highlight, and highlight wins over the NORMAL style, so a highlighted
// widget with bright off still shows as disabled.
void Widget::showState() {
    if (!_bright) {
        onPressStateChangedToDisabled();
    } else if (_highlight || _brightStyle == BrightStyle::HIGHLIGHT) {
        onPressStateChangedToPressed();
    } else {
        onPressStateChangedToNormal();
    }
}

void Widget::setBright(bool bright) {
    _bright = bright;
    if (_bright && _brightStyle == BrightStyle::NONE) {
        _brightStyle = BrightStyle::NORMAL;
    }
    showState();
}

void Widget::setBrightStyle(BrightStyle style) {
    _brightStyle = style;
    showState();
}

void Widget::setHighlighted(bool highlighted) {
    if (_highlight == highlighted) {
        return;
    }
    _highlight = highlighted;
    showState();
}

// ---- touches

void Widget::setTouchEnabled(bool enabled) {
    if (_touchEnabled == enabled) {
        return;
    }
    _touchEnabled = enabled;
    if (enabled) {
        // The listener is built once and kept through later switches. The reference held here lets
        // it outlive its removal from the dispatcher. It takes the swallow flag now because
        // setSwallowTouches may have run before there was a listener to tell.
        if (!_touchListener) {
            _touchListener = EventListenerTouchOneByOne::create();
            _touchListener->retain();
            _touchListener->setSwallowTouches(_swallowTouches);
            _touchListener->onTouchBegan = [this](Touch* t, Event* e) { return onTouchBegan(t, e); };
            _touchListener->onTouchMoved = [this](Touch* t, Event* e) { onTouchMoved(t, e); };
            _touchListener->onTouchEnded = [this](Touch* t, Event* e) { onTouchEnded(t, e); };
            _touchListener->onTouchCancelled = [this](Touch* t, Event* e) { onTouchCancelled(t, e); };
        }
        if (!_touchListener->isRegistered()) {
            _eventDispatcher->addEventListenerWithSceneGraphPriority(_touchListener, this);
        }
    } else if (_touchListener) {
        _eventDispatcher->removeEventListener(_touchListener);
        // Later phases of a touch already begun then find nothing to report.
        _hitted = false;
        if (_highlight) {
            setHighlighted(false);
        }
    }
}

void Widget::onEnter() {
    // A cleanup (removal with cleanup) drops the node's listeners; a widget that comes back
    // takes touches again.
    if (_touchEnabled && _touchListener && !_touchListener->isRegistered()) {
        _eventDispatcher->addEventListenerWithSceneGraphPriority(_touchListener, this);
    }
    ProtectedNode::onEnter();
}

void Widget::setSwallowTouches(bool swallow) {
    _swallowTouches = swallow;
    if (_touchListener) {
        _touchListener->setSwallowTouches(swallow);
    }
}

bool Widget::hitTest(const Vec2& worldPoint) const {
    // Testing in the widget's own space makes the box follow its rotation and scale, and those of
    // its ancestors.
    Vec2 p = convertToNodeSpace(worldPoint);
    return Rect(0, 0, _contentSize.width, _contentSize.height).containsPoint(p);
}

bool Widget::isClippingParentContainsPoint(const Vec2& worldPoint) const {
    // The walk continues through plain nodes, which neither clip nor end the search. One clipping
    // widget that leaves the point outside is enough to refuse it.
    for (Node* node = _parent; node; node = node->getParent()) {
        auto* widget = dynamic_cast<Widget*>(node);
        if (widget && widget->isClippingChildren() && !widget->hitTest(worldPoint)) {
            return false;
        }
    }
    return true;
}

bool Widget::isAncestorsVisible() const {
    for (Node* node = _parent; node; node = node->getParent()) {
        if (!node->isVisible()) {
            return false;
        }
    }
    return true;
}

bool Widget::isAncestorsEnabled() const {
    for (Node* node = _parent; node; node = node->getParent()) {
        auto* widget = dynamic_cast<Widget*>(node);
        if (widget && !widget->isEnabled()) {
            return false;
        }
    }
    return true;
}

// Looks at the direct parent alone. With a plain node in between the result is null, and touch
// phases stop climbing there, unlike the ancestor checks above, which walk past such nodes.
Widget* Widget::getWidgetParent() const {
    return dynamic_cast<Widget*>(_parent);
}

// Returning false declines the touch, and the dispatcher then sends this listener no further
// phases of it. Both flags are reset first so that nothing from the previous touch leaks into this
// one.
bool Widget::onTouchBegan(Touch* touch, Event*) {
    _hitted = false;
    _touchCancelledByAncestor = false;
    if (!_visible || !_enabled || !isAncestorsVisible() || !isAncestorsEnabled()) {
        return false;
    }
    _touchBeganPosition = touch->getLocation();
    _touchMovePosition = _touchBeganPosition;
    if (!hitTest(_touchBeganPosition) || !isClippingParentContainsPoint(_touchBeganPosition)) {
        return false;
    }
    _hitted = true;
    setHighlighted(true);
    propagateTouchEvent(TouchEventType::BEGAN, this, touch);
    pushDownEvent();
    return true;
}

void Widget::onTouchMoved(Touch* touch, Event*) {
    _touchMovePosition = touch->getLocation();
    // The ancestors hear first: a scroll view that takes the touch over on this move cancels
    // the widget before it reports a move.
    propagateTouchEvent(TouchEventType::MOVED, this, touch);
    if (_touchCancelledByAncestor || !_hitted) {
        return;
    }
    // The highlight follows the finger: it goes out when the touch leaves the box and returns when
    // the touch comes back. MOVED is reported in both cases, since the touch is still owned.
    setHighlighted(_enabled && hitTest(_touchMovePosition) &&
                   isClippingParentContainsPoint(_touchMovePosition));
    moveEvent();
}

void Widget::onTouchEnded(Touch* touch, Event*) {
    _touchEndPosition = touch->getLocation();
    retain();  // a listener may drop the last other reference
    // Ancestors hear the end before the widget decides, so one that takes the touch over here
    // turns the release into CANCELED: cancelTouchFromAncestor clears _hitted and the block below
    // is skipped.
    propagateTouchEvent(TouchEventType::ENDED, this, touch);
    if (!_touchCancelledByAncestor && _hitted) {
        // Cleared before the callbacks, so a call to cancelTouchFromAncestor from inside one
        // returns at once and cannot report a second ending.
        _hitted = false;
        const bool inside = _enabled && _visible && isAncestorsEnabled() && hitTest(_touchEndPosition) &&
                            isClippingParentContainsPoint(_touchEndPosition);
        setHighlighted(false);
        if (inside) {
            releaseUpEvent();
        } else {
            cancelUpEvent();
        }
    }
    _touchCancelledByAncestor = false;
    release();
}

void Widget::onTouchCancelled(Touch* touch, Event*) {
    _touchEndPosition = touch->getLocation();
    retain();
    propagateTouchEvent(TouchEventType::CANCELED, this, touch);
    if (!_touchCancelledByAncestor && _hitted) {
        _hitted = false;
        setHighlighted(false);
        cancelUpEvent();
    }
    _touchCancelledByAncestor = false;
    release();
}

void Widget::cancelTouchFromAncestor() {
    // Does nothing when no touch is owned or it was already taken, so several ancestors may call
    // this for one touch and CANCELED is reported once.
    if (!_hitted || _touchCancelledByAncestor) {
        return;
    }
    _touchCancelledByAncestor = true;
    _hitted = false;
    setHighlighted(false);
    // The callback may drop the last other reference, and onTouchTakenOver still has to run on
    // this object.
    retain();
    cancelUpEvent();
    onTouchTakenOver();
    release();
}

void Widget::interceptTouchEvent(TouchEventType event, Widget* sender, Touch* touch) {
    propagateTouchEvent(event, sender, touch);
}

void Widget::propagateTouchEvent(TouchEventType event, Widget* sender, Touch* touch) {
    // Each level consults its own flag: the base interceptTouchEvent calls this again on the
    // parent, so a widget with the flag off also stops what its descendants send. The sender stays
    // the widget that was touched.
    if (!_propagateTouchEvents) {
        return;
    }
    if (Widget* parent = getWidgetParent()) {
        parent->interceptTouchEvent(event, sender, touch);
    }
}

void Widget::pushDownEvent() {
    if (_touchEventCallback) {
        retain();
        _touchEventCallback(this, TouchEventType::BEGAN);
        release();
    }
}

void Widget::moveEvent() {
    if (_touchEventCallback) {
        retain();
        _touchEventCallback(this, TouchEventType::MOVED);
        release();
    }
}

void Widget::releaseUpEvent() {
    // One reference spans both callbacks, because the first may remove the widget before the click
    // is delivered.
    retain();
    if (_touchEventCallback) {
        _touchEventCallback(this, TouchEventType::ENDED);
    }
    if (_clickEventCallback) {
        _clickEventCallback(this);
    }
    release();
}

void Widget::cancelUpEvent() {
    if (_touchEventCallback) {
        retain();
        _touchEventCallback(this, TouchEventType::CANCELED);
        release();
    }
}

// ---- size

void Widget::setContentSize(const Size& contentSize) {
    // The request is kept even while adapting. With a natural size of 80 x 20, asking for 200 x 50
    // leaves the content at 80 x 20; switching adaptation off then yields 200 x 50, provided no
    // text or texture change came between.
    _customSize = contentSize;
    ProtectedNode::setContentSize(_ignoreSize ? getVirtualRendererSize() : contentSize);
    onSizeChanged();
}

void Widget::ignoreContentAdaptWithSize(bool ignore) {
    _ignoreSize = ignore;
    ProtectedNode::setContentSize(ignore ? getVirtualRendererSize() : _customSize);
    onSizeChanged();
}

void Widget::updateContentSizeWithTextureSize(const Size& size) {
    // While adapting, this also replaces _customSize with the natural size, so an earlier request
    // is forgotten and switching adaptation off keeps the current size.
    setContentSize(_ignoreSize ? size : _customSize);
}

Size Widget::getVirtualRendererSize() const {
    return _contentSize;
}

void Widget::setLayoutParameter(LayoutParameter* parameter) {
    if (parameter == _layoutParameter) {
        return;
    }
    // Retains the new one before releasing the old, in case the old one holds the last reference
    // to it. Null is accepted and clears the parameter.
    CC_SAFE_RETAIN(parameter);
    CC_SAFE_RELEASE(_layoutParameter);
    _layoutParameter = parameter;
}

// ---- clone

Widget* Widget::clone() {
    Widget* copy = createCloneInstance();
    if (!copy) {
        return nullptr;
    }
    // The instance comes from the subclass's createCloneInstance, so its init has already made its
    // internal renderers; copyProperties then fills them through copySpecialProperties.
    copy->copyProperties(this);
    copy->copyClonedWidgetChildren(this);
    return copy;
}

Widget* Widget::createCloneInstance() {
    return Widget::create();
}

void Widget::copySpecialProperties(Widget*) {}

void Widget::copyClonedWidgetChildren(Widget* model) {
    for (Node* child : model->getChildren()) {
        if (auto* widget = dynamic_cast<Widget*>(child)) {
            if (Widget* copy = widget->clone()) {
                addChild(copy, widget->getLocalZOrder(), widget->getTag());
            }
        }
    }
}

void Widget::copyProperties(Widget* model) {
    setEnabled(model->isEnabled());
    setVisible(model->isVisible());
    setTouchEnabled(model->isTouchEnabled());
    setSwallowTouches(model->isSwallowTouches());
    setPropagateTouchEvents(model->isPropagateTouchEvents());
    setTag(model->getTag());
    setName(model->getName());
    setLocalZOrder(model->getLocalZOrder());
    setGlobalZOrder(model->getGlobalZOrder());
    setAnchorPoint(model->getAnchorPoint());
    setIgnoreAnchorPointForPosition(model->isIgnoreAnchorPointForPosition());
    setPosition(model->getPosition());
    setScale(model->getScaleX(), model->getScaleY());
    setRotation(model->getRotation());
    setCascadeOpacityEnabled(model->isCascadeOpacityEnabled());
    setCascadeColorEnabled(model->isCascadeColorEnabled());
    setColor(model->getColor());
    setOpacity(model->getOpacity());
    // The copies of the callbacks keep whatever the originals captured, but are called with the
    // clone as sender.
    _touchEventCallback = model->_touchEventCallback;
    _clickEventCallback = model->_clickEventCallback;
    if (model->_layoutParameter) {
        // Cloned so that later changes to one widget's parameter do not move the other.
        setLayoutParameter(model->_layoutParameter->clone());
    }
    copySpecialProperties(model);
    // Last: the special properties load textures, which reset the size while adapting.
    _customSize = model->_customSize;
    ignoreContentAdaptWithSize(model->_ignoreSize);
    // Style and highlight are set directly so that setBright refreshes the look once, from the
    // final values. A clone made during a press starts unpressed.
    _brightStyle = model->_brightStyle;
    _highlight = false;
    setBright(model->isBright());
}

}  // namespace ui
}  // namespace cocos2d
