// The scene graph's element: a transform in its parent's space, children ordered by local z,
// opacity and colour that may cascade to the children, and its own schedule and actions.
//
// Transform: a point p of the node's content lands in the parent at
//     position + R(rotation) * S(scaleX, scaleY) * (p - anchorPointInPoints)
// or, when the anchor is ignored for position, at that plus anchorPointInPoints (the lower-left
// corner then sits at position, and scaling and rotation still turn about the anchor).
// Rotation is in degrees, clockwise. Negative scales mirror.
//
// Visit order: children stable-sorted by local z; those below 0, then the node's own draw,
// then the others. Children may be added, moved and removed while the tree is visited: a node
// visits the children it has when it reaches them (those added or moved in draw included) and
// keeps each one alive while it visits it.
//
// A node runs (isRunning) between onEnter and onExit, which follow it onto and off the stage.
// Off the stage its updates, timers, actions and event listeners are paused; cleanup (removal
// with cleanup, or destruction) drops them.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "base/Color.h"
#include "base/Macros.h"
#include "base/Ref.h"
#include "base/RefPtr.h"
#include "base/Vector.h"
#include "math/Mat4.h"
#include "math/Rect.h"
#include "math/Size.h"
#include "math/Vec2.h"

namespace cocos2d {

class Action;
class ActionManager;
class EventDispatcher;
class Renderer;
class Scene;
class Scheduler;
class Touch;

class Node : public Ref {
  public:
    // Flags passed down a visit.
    enum { FLAGS_TRANSFORM_DIRTY = 1, FLAGS_CONTENT_SIZE_DIRTY = 2, FLAGS_DIRTY_MASK = 3 };
    static const int INVALID_TAG = -1;

    static Node* create();

    virtual bool init();

    // Children
    virtual void addChild(Node* child);
    virtual void addChild(Node* child, int localZOrder);
    virtual void addChild(Node* child, int localZOrder, int tag);
    virtual void addChild(Node* child, int localZOrder, const std::string& name);
    virtual void removeChild(Node* child, bool cleanup = true);
    virtual void removeChildByTag(int tag, bool cleanup = true);
    virtual void removeAllChildren();
    virtual void removeAllChildrenWithCleanup(bool cleanup);
    virtual void removeFromParent();
    virtual void removeFromParentAndCleanup(bool cleanup);
    virtual void reorderChild(Node* child, int localZOrder);
    // Stable-sorts the children by local z when an addition or a z change made it due.
    virtual void sortAllChildren();
    Vector<Node*>& getChildren() { return _children; }
    const Vector<Node*>& getChildren() const { return _children; }
    std::size_t getChildrenCount() const { return _children.size(); }
    Node* getChildByTag(int tag) const;
    Node* getChildByName(const std::string& name) const;
    Node* getParent() const { return _parent; }
    virtual void setParent(Node* parent) { _parent = parent; }

    // Identity
    virtual void setTag(int tag) { _tag = tag; }
    virtual int getTag() const { return _tag; }
    virtual void setName(const std::string& name) { _name = name; }
    virtual const std::string& getName() const { return _name; }

    // Order
    virtual void setLocalZOrder(int localZOrder);
    virtual int getLocalZOrder() const { return _localZOrder; }
    // The render queue's order key for the commands this node draws; 0 unless set.
    virtual void setGlobalZOrder(float globalZOrder) { _globalZOrder = globalZOrder; }
    virtual float getGlobalZOrder() const { return _globalZOrder; }

    // Geometry
    virtual void setPosition(const Vec2& position);
    virtual void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
    virtual const Vec2& getPosition() const { return _position; }
    virtual void getPosition(float* x, float* y) const;
    virtual void setPositionX(float x) { setPosition(Vec2(x, _position.y)); }
    virtual float getPositionX() const { return _position.x; }
    virtual void setPositionY(float y) { setPosition(Vec2(_position.x, y)); }
    virtual float getPositionY() const { return _position.y; }
    virtual void setAnchorPoint(const Vec2& anchorPoint);
    virtual const Vec2& getAnchorPoint() const { return _anchorPoint; }
    virtual const Vec2& getAnchorPointInPoints() const { return _anchorPointInPoints; }
    virtual void setContentSize(const Size& contentSize);
    virtual const Size& getContentSize() const { return _contentSize; }
    virtual void setIgnoreAnchorPointForPosition(bool ignore);
    virtual bool isIgnoreAnchorPointForPosition() const { return _ignoreAnchorPointForPosition; }
    virtual void setScale(float scale);
    virtual void setScale(float scaleX, float scaleY);
    virtual float getScale() const { return _scaleX; }
    virtual void setScaleX(float scaleX);
    virtual float getScaleX() const { return _scaleX; }
    virtual void setScaleY(float scaleY);
    virtual float getScaleY() const { return _scaleY; }
    // Degrees, clockwise.
    virtual void setRotation(float degrees);
    virtual float getRotation() const { return _rotation; }
    virtual void setVisible(bool visible) { _visible = visible; }
    virtual bool isVisible() const { return _visible; }

    // The content rectangle in the parent's space (anchor, scale and rotation applied).
    virtual Rect getBoundingBox() const;

    // Transforms
    virtual const Mat4& getNodeToParentTransform() const;
    virtual Mat4 getParentToNodeTransform() const;
    virtual Mat4 getNodeToWorldTransform() const;
    virtual Mat4 getWorldToNodeTransform() const;
    Vec2 convertToNodeSpace(const Vec2& worldPoint) const;
    Vec2 convertToWorldSpace(const Vec2& nodePoint) const;
    // Relative to the anchor point instead of the lower-left corner.
    Vec2 convertToNodeSpaceAR(const Vec2& worldPoint) const;
    Vec2 convertTouchToNodeSpace(Touch* touch) const;

    // Opacity and colour. The displayed values are the node's own times those its parent
    // passes down, which a parent does only with cascading on.
    virtual void setOpacity(uint8_t opacity);
    virtual uint8_t getOpacity() const { return _realOpacity; }
    virtual uint8_t getDisplayedOpacity() const { return _displayedOpacity; }
    virtual void updateDisplayedOpacity(uint8_t parentOpacity);
    virtual void setCascadeOpacityEnabled(bool enabled);
    virtual bool isCascadeOpacityEnabled() const { return _cascadeOpacityEnabled; }
    virtual void setColor(const Color3B& color);
    virtual const Color3B& getColor() const { return _realColor; }
    virtual const Color3B& getDisplayedColor() const { return _displayedColor; }
    virtual void updateDisplayedColor(const Color3B& parentColor);
    virtual void setCascadeColorEnabled(bool enabled);
    virtual bool isCascadeColorEnabled() const { return _cascadeColorEnabled; }

    // Life on the stage
    virtual void onEnter();
    virtual void onExit();
    // Stops actions, timers and updates and drops event listeners, here and below.
    virtual void cleanup();
    bool isRunning() const { return _running; }

    // Drawing
    virtual void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags);
    // transform: node to world.
    virtual void draw(Renderer* renderer, const Mat4& transform, uint32_t flags);
    // Node to world as of this node's last visit.
    const Mat4& getModelViewTransform() const { return _modelViewTransform; }

    // Scheduling
    virtual void update(float dt);
    void scheduleUpdate();
    // Lower priorities run first.
    void scheduleUpdateWithPriority(int priority);
    void unscheduleUpdate();
    void schedule(SEL_SCHEDULE selector, float interval, unsigned int repeat, float delay);
    void scheduleOnce(SEL_SCHEDULE selector, float delay);
    void unschedule(SEL_SCHEDULE selector);
    void schedule(const std::function<void(float)>& callback, float interval, const std::string& key);
    void schedule(const std::function<void(float)>& callback, const std::string& key);
    void scheduleOnce(const std::function<void(float)>& callback, float delay, const std::string& key);
    void unschedule(const std::string& key);
    bool isScheduled(const std::string& key) const;
    void unscheduleAllCallbacks();
    // Pauses or resumes this node's updates, timers, actions and listeners.
    virtual void pause();
    virtual void resume();

    // Actions
    Action* runAction(Action* action);
    void stopAllActions();
    std::size_t getNumberOfRunningActions() const;

    Scheduler* getScheduler() const { return _scheduler; }
    ActionManager* getActionManager() const { return _actionManager; }
    EventDispatcher* getEventDispatcher() const { return _eventDispatcher; }

  protected:
    friend class cocos2d::CreateAccess;
    Node();
    ~Node() override;

    // Recomputes the node-to-world transform from the parent's; returns the flags for children.
    uint32_t processParentFlags(const Mat4& parentTransform, uint32_t parentFlags);
    void addChildHelper(Node* child, int localZOrder, int tag, const std::string& name);
    void detachChild(Node* child, std::ptrdiff_t index, bool cleanup);
    void updateCascadeOpacity();
    void updateCascadeColor();

    Vec2 _position;
    Vec2 _anchorPoint;
    Vec2 _anchorPointInPoints;
    Size _contentSize;
    bool _contentSizeDirty = true;
    float _scaleX = 1.0f;
    float _scaleY = 1.0f;
    float _rotation = 0.0f;
    bool _ignoreAnchorPointForPosition = false;
    mutable Mat4 _transform;  // node to parent
    mutable bool _transformDirty = true;
    bool _transformUpdated = true;  // since the last visit
    Mat4 _modelViewTransform;

    int _localZOrder = 0;
    float _globalZOrder = 0.0f;
    Vector<Node*> _children;
    bool _reorderChildDirty = false;
    uint32_t _childrenVersion = 0;  // changes with every addition, removal and z change
    Node* _parent = nullptr;
    int _tag = INVALID_TAG;
    std::string _name;
    bool _visible = true;
    bool _running = false;

    uint8_t _realOpacity = 255;
    uint8_t _displayedOpacity = 255;
    Color3B _realColor = Color3B::WHITE;
    Color3B _displayedColor = Color3B::WHITE;
    bool _cascadeOpacityEnabled = false;
    bool _cascadeColorEnabled = false;

    Scheduler* _scheduler;
    ActionManager* _actionManager;
    EventDispatcher* _eventDispatcher;

  private:
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;
};

}  // namespace cocos2d
