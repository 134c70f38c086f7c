// The base of the interface widgets: a node that can take touches, with the states a control
// shows (enabled, bright, highlighted), a size that either follows what it draws or is set by
// the caller, and a layout parameter for the layout that holds it.
//
// Touches: with touch enabled the widget registers a one-by-one listener for itself, swallowing
// by default. It claims a touch that begins inside its box while it, and every widget above
// it, is visible and enabled, and while the point also lies inside every clipping layout above
// it (a widget scrolled out of its scroll view is not hit). Its listeners then hear BEGAN,
// MOVED while the touch moves, and at the end ENDED when the touch is released inside the box
// with the widget still enabled, or CANCELED otherwise. Every phase is also passed up to the
// widget ancestors (interceptTouchEvent), which is how a scroll view turns a drag that began on
// a button into a scroll: it cancels the button's touch (the button reports CANCELED and hears
// nothing more of that touch) and scrolls.
//
// Size: with content adaptation on (ignoreContentAdaptWithSize(true)) the content size is the
// natural size of what the widget draws, and setContentSize only remembers the wish; with it
// off the content size is the one set and the images stretch to it.
//
// Look: bright off shows the disabled state; bright on shows the pressed state while the widget
// is highlighted or its bright style is HIGHLIGHT, else the normal state. setColor and
// setOpacity tint and fade what the widget draws; they reach ordinary children through the
// cascade flags, which widgets turn on.
#pragma once

#include <functional>
#include <string>

#include "ui/ProtectedNode.h"

namespace cocos2d {

class EventListenerTouchOneByOne;
class Event;
class Touch;

namespace ui {

class LayoutParameter;

class Widget : public ProtectedNode {
  public:
    enum class TouchEventType { BEGAN, MOVED, ENDED, CANCELED };
    enum class BrightStyle { NONE, NORMAL, HIGHLIGHT };
    // Where a texture name is looked up: LOCAL is a file through the search paths. Sprite
    // sheets (PLIST) are not supported; such names load nothing.
    enum class TextureResType { LOCAL = 0, PLIST = 1 };

    typedef std::function<void(Ref*, TouchEventType)> ccWidgetTouchCallback;
    typedef std::function<void(Ref*)> ccWidgetClickCallback;

    static Widget* create();
    bool init() override;

    // States
    virtual void setEnabled(bool enabled);
    bool isEnabled() const { return _enabled; }
    void setBright(bool bright);
    bool isBright() const { return _bright; }
    void setBrightStyle(BrightStyle style);
    BrightStyle getBrightStyle() const { return _brightStyle; }
    virtual void setHighlighted(bool highlighted);
    bool isHighlighted() const { return _highlight; }

    // Touches
    virtual void setTouchEnabled(bool enabled);
    bool isTouchEnabled() const { return _touchEnabled; }
    void setSwallowTouches(bool swallow);
    bool isSwallowTouches() const { return _swallowTouches; }
    // Whether this widget passes its touch phases up to its widget ancestors (on by default).
    void setPropagateTouchEvents(bool propagate) { _propagateTouchEvents = propagate; }
    bool isPropagateTouchEvents() const { return _propagateTouchEvents; }
    void addTouchEventListener(const ccWidgetTouchCallback& callback) { _touchEventCallback = callback; }
    // Called after the ENDED event, for a touch released inside.
    void addClickEventListener(const ccWidgetClickCallback& callback) { _clickEventCallback = callback; }
    // World point inside the content box.
    virtual bool hitTest(const Vec2& worldPoint) const;
    // False when a clipping layout above this widget leaves the point outside.
    bool isClippingParentContainsPoint(const Vec2& worldPoint) const;
    // Every ancestor visible; every widget ancestor enabled.
    bool isAncestorsVisible() const;
    bool isAncestorsEnabled() const;
    // A layout that clips its children says so (hit tests of the children honour it).
    virtual bool isClippingChildren() const { return false; }

    virtual bool onTouchBegan(Touch* touch, Event* event);
    virtual void onTouchMoved(Touch* touch, Event* event);
    virtual void onTouchEnded(Touch* touch, Event* event);
    virtual void onTouchCancelled(Touch* touch, Event* event);
    // A descendant's touch phase; the base passes it further up.
    virtual void interceptTouchEvent(TouchEventType event, Widget* sender, Touch* touch);
    void propagateTouchEvent(TouchEventType event, Widget* sender, Touch* touch);
    // An ancestor takes the current touch over: the widget reports CANCELED now and no further
    // events of that touch (its phases still go up to the ancestors).
    void cancelTouchFromAncestor();
    const Vec2& getTouchBeganPosition() const { return _touchBeganPosition; }
    const Vec2& getTouchMovePosition() const { return _touchMovePosition; }
    const Vec2& getTouchEndPosition() const { return _touchEndPosition; }

    Widget* getWidgetParent() const;

    // Size
    void setContentSize(const Size& contentSize) override;
    virtual void ignoreContentAdaptWithSize(bool ignore);
    bool isIgnoreContentAdaptWithSize() const { return _ignoreSize; }
    // The size asked for with setContentSize (or the natural one while adapting).
    const Size& getCustomSize() const { return _customSize; }
    // The natural size of what the widget draws.
    virtual Size getVirtualRendererSize() const;
    virtual Node* getVirtualRenderer() { return this; }

    // Layout parameter (retained); null when none was set.
    void setLayoutParameter(LayoutParameter* parameter);
    LayoutParameter* getLayoutParameter() const { return _layoutParameter; }

    void onEnter() override;

    // A new, autoreleased widget of the same class with the same properties, textures and
    // texts, and clones of the widget children (other children are not copied).
    Widget* clone();

  protected:
    friend class cocos2d::CreateAccess;
    Widget();
    ~Widget() override;

    virtual void onSizeChanged() {}
    virtual void onPressStateChangedToNormal() {}
    virtual void onPressStateChangedToPressed() {}
    virtual void onPressStateChangedToDisabled() {}
    // After an ancestor took the touch over (and CANCELED was reported).
    virtual void onTouchTakenOver() {}
    // Content size after a texture or text change: the natural size while adapting.
    void updateContentSizeWithTextureSize(const Size& size);

    virtual Widget* createCloneInstance();
    virtual void copySpecialProperties(Widget* model);
    virtual void copyClonedWidgetChildren(Widget* model);
    void copyProperties(Widget* model);

    void pushDownEvent();
    void moveEvent();
    void releaseUpEvent();
    void cancelUpEvent();
    void showState();

    bool _enabled = true;
    bool _bright = true;
    bool _highlight = false;
    BrightStyle _brightStyle = BrightStyle::NONE;
    bool _touchEnabled = false;
    bool _swallowTouches = true;
    bool _propagateTouchEvents = true;
    bool _ignoreSize = false;
    Size _customSize;
    LayoutParameter* _layoutParameter = nullptr;  // retained

    EventListenerTouchOneByOne* _touchListener = nullptr;  // retained
    bool _hitted = false;
    bool _touchCancelledByAncestor = false;
    Vec2 _touchBeganPosition;
    Vec2 _touchMovePosition;
    Vec2 _touchEndPosition;
    ccWidgetTouchCallback _touchEventCallback;
    ccWidgetClickCallback _clickEventCallback;
};

}  // namespace ui
}  // namespace cocos2d
