// A view that shows part of a larger container and scrolls it vertically by dragging, with
// inertia and bounce as in the interface widgets. The node's content size is the view; the
// container is its child, positioned at the content offset (its lower-left corner in the
// view) and clipped to the view.
//
// Offsets rest between minContainerOffset (view height - container height: the top of the
// container shows) and 0 (its bottom shows); a container shorter than the view rests at its
// minimum offset, with its top at the view's top. With bouncing on the offset may be set past
// those ends, and a drag past them springs back.
//
// The mouse wheel over the view scrolls the container kWheelStepPoints a step within its
// resting range, and the wheel event stops there; a container that fits lets it go on.
//
// A touch that begins in the view is claimed (the view swallows it). One that neither
// travels kDragThreshold points nor stops a moving container is a tap.
#pragma once

#include "2d/Layer.h"
#include "ui/ScissorClip.h"
#include "ui/ScrollMotion.h"

namespace cocos2d {

class EventListenerMouse;
class EventListenerTouchOneByOne;
class Touch;
class Event;

namespace extension {

class ScrollView : public Layer {
  public:
    enum class Direction { NONE, VERTICAL };
    static constexpr float kWheelStepPoints = 40.0f;

    static ScrollView* create(const Size& size, Node* container = nullptr);
    bool init() override;
    virtual bool initWithViewSize(const Size& size, Node* container = nullptr);

    void setContentOffset(const Vec2& offset, bool animated = false);
    Vec2 getContentOffset() const;
    void setContentOffsetInDuration(const Vec2& offset, float dt);
    Vec2 minContainerOffset() const;

    void setViewSize(const Size& size) { setContentSize(size); }
    const Size& getViewSize() const { return _contentSize; }
    void setContentSize(const Size& size) override;
    Node* getContainer() const { return _container; }
    // The container's size: what scrolls.
    void setContainerSize(const Size& size);

    void setDirection(Direction direction) { _direction = direction; }
    Direction getDirection() const { return _direction; }
    void setBounceable(bool bounceable) { _motion.setBounceEnabled(bounceable); }
    bool isBounceable() const { return _motion.isBounceEnabled(); }
    bool isTouchEnabled() const { return _touchEnabled; }
    bool isDragging() const { return _dragging; }
    bool isTouchMoved() const { return _touchMoved; }
    // Wheel steps (y > 0 turned away from the user) over the view; true when it scrolled.
    bool scrollByWheel(float steps);

    void onEnter() override;
    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;

    virtual bool onTouchBegan(Touch* touch, Event* event);
    virtual void onTouchMoved(Touch* touch, Event* event);
    virtual void onTouchEnded(Touch* touch, Event* event);
    virtual void onTouchCancelled(Touch* touch, Event* event);

  protected:
    friend class cocos2d::CreateAccess;
    ScrollView();
    ~ScrollView() override;

    // The container moved.
    virtual void scrollViewDidScroll() {}
    // A touch that was a tap, at its end.
    virtual void onTap(Touch*) {}
    void updateRange();

    Node* _container = nullptr;  // child

  private:
    void stepMotion(float dt);
    void applyMotion();
    bool hits(const Vec2& worldPoint) const;

    Direction _direction = Direction::VERTICAL;
    ui::ScrollMotion _motion;
    bool _touchEnabled = true;
    EventListenerTouchOneByOne* _touchListener = nullptr;  // retained
    EventListenerMouse* _wheelListener = nullptr;          // retained
    int _touchId = -1;
    bool _dragging = false;
    bool _touchMoved = false;
    bool _stoppedMotion = false;
    ui::ScissorClip _clip;
};

}  // namespace extension
}  // namespace cocos2d
