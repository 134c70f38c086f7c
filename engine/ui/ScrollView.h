// A vertically scrolling view: the content lives in an inner container (a layout at least as
// large as the view) that moves inside the view's box, clipped to it. addChild and the child
// operations act on the inner container.
//
// The content scrolls by dragging anywhere in the view, also on a child widget: once such a
// touch has travelled kDragThreshold points along the scroll direction the child's touch is
// cancelled and the drag becomes a scroll. Released with speed, the content coasts and slows
// down (inertia); pulled past an end it follows with resistance and springs back when let go
// (bounce), or stops at the end without bounce. Timed scrolls and jumps may place the content
// anywhere, also past an end, where it stays until the next drag.
//
// Positions: the inner container's y is its lower edge in the view. It rests between
// view height - inner height (the top of the content shows) and 0 (the bottom shows).
//
// Events: SCROLL_TO_TOP and SCROLL_TO_BOTTOM when the content arrives at an end, SCROLLING
// whenever it moves, BOUNCE_TOP and BOUNCE_BOTTOM when it starts springing back from past that
// end, AUTOSCROLL_ENDED when a coast, spring or timed scroll ends by itself.
//
// The mouse wheel over the view (where it shows, not clipped away by an ancestor) scrolls the
// content by wheelStep points a step, within the resting range and without bounce, and the
// wheel event stops there; a view whose content fits lets the wheel go on to what lies below.
// A wheel callback, when set, takes the steps instead (a picker turns one row a notch).
//
// The scroll bar stands at the right edge, positionFromCorner (x from the right edge, y from
// each end of the track) inside the view; it is shown while the content is taller than the
// view and the bar is enabled.
#pragma once

#include <functional>

#include "ui/Layout.h"
#include "ui/ScrollMotion.h"

namespace cocos2d {

class EventListenerMouse;
class Sprite;

namespace ui {

class ScrollView : public Layout {
  public:
    enum class Direction { NONE, VERTICAL };
    enum class EventType {
        SCROLL_TO_TOP,
        SCROLL_TO_BOTTOM,
        SCROLLING,
        BOUNCE_TOP,
        BOUNCE_BOTTOM,
        AUTOSCROLL_ENDED
    };
    typedef std::function<void(Ref*, EventType)> ccScrollViewCallback;

    static ScrollView* create();
    bool init() override;

    void setDirection(Direction direction);
    Direction getDirection() const { return _direction; }

    Layout* getInnerContainer() const { return _innerContainer; }
    // At least the view's size; the content's top stays where it was in the view.
    void setInnerContainerSize(const Size& size);
    const Size& getInnerContainerSize() const;
    // Unclamped; stops any motion.
    void setInnerContainerPosition(const Vec2& position);
    const Vec2& getInnerContainerPosition() const;

    void jumpToTop();
    void jumpToBottom();
    void scrollToBottom(float timeInSec, bool attenuated);
    bool isAutoScrolling() const { return _motion.isAutoScrolling(); }
    // A drag is under way.
    bool isScrolling() const { return _dragging; }

    void setBounceEnabled(bool enabled) { _motion.setBounceEnabled(enabled); }
    bool isBounceEnabled() const { return _motion.isBounceEnabled(); }
    void setInertiaScrollEnabled(bool enabled) { _motion.setInertiaEnabled(enabled); }
    bool isInertiaScrollEnabled() const { return _motion.isInertiaEnabled(); }

    void setScrollBarEnabled(bool enabled);
    bool isScrollBarEnabled() const { return _scrollBarEnabled; }
    void setScrollBarPositionFromCorner(const Vec2& position) {
        setScrollBarPositionFromCornerForVertical(position);
    }
    void setScrollBarPositionFromCornerForVertical(const Vec2& position);
    const Vec2& getScrollBarPositionFromCornerForVertical() const { return _scrollBarCorner; }
    void setScrollBarWidth(float width);
    float getScrollBarWidth() const { return _scrollBarWidth; }
    void setScrollBarColor(const Color3B& color);
    const Color3B& getScrollBarColor() const { return _scrollBarColor; }
    void setScrollBarOpacity(uint8_t opacity);
    uint8_t getScrollBarOpacity() const { return _scrollBarOpacity; }

    void addEventListener(const ccScrollViewCallback& callback) { _eventCallback = callback; }
    // Steps of the wheel (y > 0 turned away from the user) while the pointer is over the view.
    typedef std::function<void(float steps)> ccWheelCallback;
    void setWheelCallback(const ccWheelCallback& callback) { _wheelCallback = callback; }
    // What the wheel does over the view, as the window delivers it; true when it acted.
    bool scrollByWheel(float steps);

    // Children of the inner container.
    void addChild(Node* child) override;
    void addChild(Node* child, int localZOrder) override;
    void addChild(Node* child, int localZOrder, int tag) override;
    void addChild(Node* child, int localZOrder, const std::string& name) override;
    void removeChild(Node* child, bool cleanup = true) override;
    void removeAllChildren() override;
    void removeAllChildrenWithCleanup(bool cleanup) override;
    Vector<Node*>& getChildren();
    const Vector<Node*>& getChildren() const;
    std::size_t getChildrenCount() const;
    Node* getChildByTag(int tag) const;
    Node* getChildByName(const std::string& name) const;

    bool onTouchBegan(Touch* touch, Event* event) override;
    void onTouchMoved(Touch* touch, Event* event) override;
    void onTouchEnded(Touch* touch, Event* event) override;
    void onTouchCancelled(Touch* touch, Event* event) override;
    void interceptTouchEvent(TouchEventType event, Widget* sender, Touch* touch) override;

    void onEnter() override;
    void onExit() override;

  protected:
    friend class cocos2d::CreateAccess;
    ScrollView();
    ~ScrollView() override;

    void onSizeChanged() override;
    Widget* createCloneInstance() override;
    void copySpecialProperties(Widget* model) override;
    void copyClonedWidgetChildren(Widget* model) override;

    // Scrolls the content so that its y is the given one, in the given time (0: at once).
    void scrollContainerTo(float y, float timeInSec, bool attenuated);
    // The inner container's resting range, from its size and the view's.
    void updateRange();
    // Points the content moves for one wheel step.
    virtual float wheelStep() const { return 40.0f; }

  private:
    void beginTracking(Touch* touch);
    // True when this move turned the touch into a drag.
    bool trackMove(Touch* touch);
    void endTracking(Touch* touch);
    void stepMotion(float dt);
    void applyMotion();
    void dispatchMotionEvents();
    void updateScrollBar();

    Layout* _innerContainer = nullptr;  // a child of the view itself
    Direction _direction = Direction::VERTICAL;
    ScrollMotion _motion;
    bool _tracking = false;
    bool _dragging = false;
    int _trackedTouchId = -1;
    Vec2 _touchStart;

    Sprite* _scrollBar = nullptr;  // protected child
    bool _scrollBarEnabled = true;
    Vec2 _scrollBarCorner{2.0f, 4.0f};
    float _scrollBarWidth = 4.0f;
    Color3B _scrollBarColor{128, 128, 128};
    uint8_t _scrollBarOpacity = 200;

    ccScrollViewCallback _eventCallback;
    ccWheelCallback _wheelCallback;
    EventListenerMouse* _wheelListener = nullptr;  // retained while on the stage
};

}  // namespace ui
}  // namespace cocos2d
