/*
 * Keeps a tree of nodes in which parents retain their children and children point back without
 * retaining. Setters only mark what is stale: the matrix is rebuilt when next read, and the
 * children are sorted at the next visit. Colour and opacity are pushed down the tree as soon as
 * they change. Enter, exit, cleanup and visit call out to code that may alter the tree, so they
 * walk retained copies of the child list. The scheduler, action manager and event dispatcher know
 * a node by its address, and the node pauses, resumes and removes its entries there.
 */
#include "2d/Node.h"

#include <algorithm>
#include <cmath>

#include "2d/ActionManager.h"
#include "2d/Scene.h"
#include "base/Director.h"
#include "base/EventDispatcher.h"
#include "base/RefPtr.h"
#include "base/Scheduler.h"
#include "base/Touch.h"

namespace cocos2d {

namespace {

// One snapshot list per visit depth, kept between frames so that a steady frame allocates
// nothing. Indexed, never referenced across a nested visit (the outer vector may grow).
std::vector<std::vector<Node*>>& visitSnapshots() {
    static std::vector<std::vector<Node*>> snapshots;
    return snapshots;
}
// Index of the next free snapshot list. Each node with children takes one for the length of its
// visit, so nested visits never share a list.
std::size_t g_visitDepth = 0;

void retainAll(const std::vector<Node*>& nodes) {
    for (Node* node : nodes) {
        node->retain();
    }
}

// Gives back the references taken by retainAll, so the list must still hold the same nodes. A node
// may be destroyed here if its last other reference went during the walk.
void releaseRange(std::vector<Node*>& nodes, std::size_t from) {
    for (std::size_t i = from; i < nodes.size(); ++i) {
        nodes[i]->release();
    }
}

}  // namespace

Node::Node()
    : _scheduler(Director::getInstance()->getScheduler()),
      _actionManager(Director::getInstance()->getActionManager()),
      _eventDispatcher(Director::getInstance()->getEventDispatcher()) {
    // The three managers are retained so that the destructor can still call them, whatever the
    // Director has let go of by then.
    _scheduler->retain();
    _actionManager->retain();
    _eventDispatcher->retain();
}

Node::~Node() {
    // A child held elsewhere outlives this node, and its parent pointer would be left dangling.
    for (Node* child : _children) {
        child->_parent = nullptr;
    }
    // Scheduled callbacks capture the raw node pointer, so they have to be gone before the memory
    // is. The managers are released only after these calls.
    _actionManager->removeAllActionsFromTarget(this);
    _scheduler->unscheduleAllForTarget(this);
    _eventDispatcher->removeEventListenersForTarget(this);
    _children.clear();
    _scheduler->release();
    _actionManager->release();
    _eventDispatcher->release();
}

Node* Node::create() {
    return cocos2d::create<Node>();
}

bool Node::init() {
    return true;
}

// ---- children

void Node::addChild(Node* child) {
    // The child keeps its own order, tag and name. The null tests are needed because the arguments
    // are evaluated before addChildHelper turns a null child away.
    addChildHelper(child, child ? child->_localZOrder : 0, child ? child->_tag : INVALID_TAG,
                   child ? child->_name : std::string());
}

void Node::addChild(Node* child, int localZOrder) {
    addChildHelper(child, localZOrder, child ? child->_tag : INVALID_TAG,
                   child ? child->_name : std::string());
}

void Node::addChild(Node* child, int localZOrder, int tag) {
    addChildHelper(child, localZOrder, tag, child ? child->_name : std::string());
}

void Node::addChild(Node* child, int localZOrder, const std::string& name) {
    addChildHelper(child, localZOrder, child ? child->_tag : INVALID_TAG, name);
}

void Node::addChildHelper(Node* child, int localZOrder, int tag, const std::string& name) {
    // Such calls are ignored without a message. To move a node, remove it from its old parent
    // first.
    if (!child || child == this || child->_parent) {
        return;  // a node has one parent
    }
    _children.pushBack(child);
    child->_localZOrder = localZOrder;
    child->_tag = tag;
    // Skips the copy when the caller passed the child's own name by reference.
    if (&child->_name != &name) {
        child->_name = name;
    }
    child->setParent(this);
    child->_transformUpdated = true;
    // The child goes to the end of the list and sorting waits for the next visit. As that sort is
    // stable, children of equal order are drawn in the order they were added.
    _reorderChildDirty = true;
    ++_childrenVersion;
    // Under a parent that is not on stage yet, the child enters later, from the parent's own
    // onEnter.
    if (_running) {
        child->onEnter();
    }
    if (_cascadeColorEnabled) {
        child->updateDisplayedColor(_displayedColor);
    }
    if (_cascadeOpacityEnabled) {
        child->updateDisplayedOpacity(_displayedOpacity);
    }
}

// Runs onExit and cleanup while the child still has its parent, then unlinks it and erases it from
// the list. index is the child's place before those calls and serves only as a fallback.
void Node::detachChild(Node* child, std::ptrdiff_t index, bool cleanup) {
    child->retain();  // onExit and cleanup may drop other references
    if (_running) {
        child->onExit();
    }
    if (cleanup) {
        child->cleanup();
    }
    child->setParent(nullptr);
    std::ptrdiff_t at = _children.getIndex(child);  // onExit may have reordered the list
    if (at < 0) {
        at = index;
    }
    // The slot is checked again because after those calls the old index may hold a sibling or lie
    // past the end.
    if (at >= 0 && static_cast<std::size_t>(at) < _children.size() &&
        _children.at(static_cast<std::size_t>(at)) == child) {
        _children.erase(static_cast<std::size_t>(at));
    }
    ++_childrenVersion;
    child->release();
}

void Node::removeChild(Node* child, bool cleanup) {
    if (!child || child->_parent != this) {
        return;
    }
    std::ptrdiff_t index = _children.getIndex(child);
    if (index >= 0) {
        detachChild(child, index, cleanup);
    }
}

void Node::removeChildByTag(int tag, bool cleanup) {
    if (Node* child = getChildByTag(tag)) {
        removeChild(child, cleanup);
    }
}

void Node::removeAllChildren() {
    removeAllChildrenWithCleanup(true);
}

void Node::removeAllChildrenWithCleanup(bool cleanup) {
    // The list is emptied before any callback runs. A child's onExit therefore finds no siblings
    // through this node, and children added during the loop land in the new list and are kept.
    Vector<Node*> children;
    children.swap(_children);
    for (Node* child : children) {
        if (_running) {
            child->onExit();
        }
        if (cleanup) {
            child->cleanup();
        }
        child->setParent(nullptr);
    }
    ++_childrenVersion;
    // children released here, when the local vector goes
}

void Node::removeFromParent() {
    removeFromParentAndCleanup(true);
}

void Node::removeFromParentAndCleanup(bool cleanup) {
    if (_parent) {
        _parent->removeChild(this, cleanup);
    }
}

void Node::reorderChild(Node* child, int localZOrder) {
    if (child && child->_parent == this) {
        child->setLocalZOrder(localZOrder);
    }
}

void Node::sortAllChildren() {
    if (!_reorderChildDirty) {
        return;
    }
    // Insertion sort: stable, in place, and linear for the nearly sorted lists a frame sees.
    std::vector<Node*>& list = _children.data();
    for (std::size_t i = 1; i < list.size(); ++i) {
        Node* node = list[i];
        std::size_t j = i;
        // The strict comparison leaves equal orders as they stand. For orders 0, 2, 1 the last
        // node moves past the 2 and stops at the 0. Only pointers move, so reference counts are
        // not touched.
        while (j > 0 && list[j - 1]->_localZOrder > node->_localZOrder) {
            list[j] = list[j - 1];
            --j;
        }
        list[j] = node;
    }
    _reorderChildDirty = false;
}

// Looks at direct children only and returns the first match in current list order, so with
// duplicate tags a change of z order can change the result.
Node* Node::getChildByTag(int tag) const {
    for (Node* child : _children) {
        if (child->_tag == tag) {
            return child;
        }
    }
    return nullptr;
}

Node* Node::getChildByName(const std::string& name) const {
    for (Node* child : _children) {
        if (child->_name == name) {
            return child;
        }
    }
    return nullptr;
}

void Node::setLocalZOrder(int localZOrder) {
    if (_localZOrder == localZOrder) {
        return;
    }
    _localZOrder = localZOrder;
    if (_parent) {
        _parent->_reorderChildDirty = true;
        // The new version makes a visit of the parent that is in progress read the list again
        // after its draw.
        ++_parent->_childrenVersion;
    }
}

// ---- geometry

void Node::setPosition(const Vec2& position) {
    if (_position == position) {
        return;
    }
    _position = position;
    // The two flags are cleared in different places: _transformDirty when the matrix is rebuilt,
    // _transformUpdated when the next visit reports the change to the subtree.
    _transformDirty = _transformUpdated = true;
}

void Node::getPosition(float* x, float* y) const {
    *x = _position.x;
    *y = _position.y;
}

void Node::setAnchorPoint(const Vec2& anchorPoint) {
    if (_anchorPoint == anchorPoint) {
        return;
    }
    _anchorPoint = anchorPoint;
    // Caches the anchor in points: a 200 by 100 node with anchor (0.5, 0.5) gets (100, 50).
    // setContentSize has to refresh it as well, since it depends on both.
    _anchorPointInPoints = Vec2(_contentSize.width * anchorPoint.x, _contentSize.height * anchorPoint.y);
    _transformDirty = _transformUpdated = true;
}

void Node::setContentSize(const Size& contentSize) {
    if (_contentSize == contentSize) {
        return;
    }
    _contentSize = contentSize;
    _anchorPointInPoints = Vec2(_contentSize.width * _anchorPoint.x, _contentSize.height * _anchorPoint.y);
    _transformDirty = _transformUpdated = _contentSizeDirty = true;
}

void Node::setIgnoreAnchorPointForPosition(bool ignore) {
    if (_ignoreAnchorPointForPosition == ignore) {
        return;
    }
    _ignoreAnchorPointForPosition = ignore;
    _transformDirty = _transformUpdated = true;
}

void Node::setScale(float scale) {
    setScale(scale, scale);
}

void Node::setScale(float scaleX, float scaleY) {
    if (_scaleX == scaleX && _scaleY == scaleY) {
        return;
    }
    _scaleX = scaleX;
    _scaleY = scaleY;
    _transformDirty = _transformUpdated = true;
}

void Node::setScaleX(float scaleX) {
    setScale(scaleX, _scaleY);
}

void Node::setScaleY(float scaleY) {
    setScale(_scaleX, scaleY);
}

void Node::setRotation(float degrees) {
    if (_rotation == degrees) {
        return;
    }
    _rotation = degrees;
    _transformDirty = _transformUpdated = true;
}

const Mat4& Node::getNodeToParentTransform() const {
    if (!_transformDirty) {
        return _transform;
    }
    float c = 1.0f;
    float s = 0.0f;
    // Without rotation the trigonometry is skipped and the off-diagonal terms compare equal to
    // zero exactly, which Label tests for before it snaps to pixels.
    if (_rotation != 0.0f) {
        // Clockwise degrees are a negative angle in the usual sense.
        double radians = -static_cast<double>(_rotation) * M_PI / 180.0;
        c = static_cast<float>(std::cos(radians));
        s = static_cast<float>(std::sin(radians));
    }
    float x = _position.x;
    float y = _position.y;
    // Adding the anchor back makes the position mean the lower-left corner of an unscaled,
    // unrotated node. Scale and rotation still turn about the anchor.
    if (_ignoreAnchorPointForPosition) {
        x += _anchorPointInPoints.x;
        y += _anchorPointInPoints.y;
    }
    const float ax = _anchorPointInPoints.x;
    const float ay = _anchorPointInPoints.y;
    float* m = _transform.m;
    // Column-major: m[0] and m[1] are where the x axis goes, m[4] and m[5] the y axis, m[12] and
    // m[13] the translation.
    m[0] = c * _scaleX;
    m[1] = s * _scaleX;
    m[2] = 0.0f;
    m[3] = 0.0f;
    m[4] = -s * _scaleY;
    m[5] = c * _scaleY;
    m[6] = 0.0f;
    m[7] = 0.0f;
    m[8] = 0.0f;
    m[9] = 0.0f;
    m[10] = 1.0f;
    m[11] = 0.0f;
    // Chosen so that the anchor lands on (x, y). With x 110, anchor 100 and scale 2 this gives
    // -90, and the anchor maps to -90 + 200 = 110.
    m[12] = x - (m[0] * ax + m[4] * ay);
    m[13] = y - (m[1] * ax + m[5] * ay);
    m[14] = 0.0f;
    m[15] = 1.0f;
    _transformDirty = false;
    return _transform;
}

Mat4 Node::getParentToNodeTransform() const {
    return getNodeToParentTransform().getInversed();
}

Mat4 Node::getNodeToWorldTransform() const {
    Mat4 t = getNodeToParentTransform();
    // Each ancestor multiplies from the left, so a point goes through this node's matrix first and
    // the root's last. Stale ancestor matrices are rebuilt on the way.
    for (const Node* p = _parent; p; p = p->_parent) {
        t = p->getNodeToParentTransform() * t;
    }
    return t;
}

Mat4 Node::getWorldToNodeTransform() const {
    return getNodeToWorldTransform().getInversed();
}

Vec2 Node::convertToNodeSpace(const Vec2& worldPoint) const {
    return getWorldToNodeTransform().transformPoint(worldPoint);
}

Vec2 Node::convertToWorldSpace(const Vec2& nodePoint) const {
    return getNodeToWorldTransform().transformPoint(nodePoint);
}

Vec2 Node::convertToNodeSpaceAR(const Vec2& worldPoint) const {
    // Measured from the anchor instead of the lower-left corner: in a node 100 wide with a middle
    // anchor, node x 70 becomes 20.
    return convertToNodeSpace(worldPoint) - _anchorPointInPoints;
}

Vec2 Node::convertTouchToNodeSpace(Touch* touch) const {
    return convertToNodeSpace(touch->getLocation());
}

Rect Node::getBoundingBox() const {
    // The box is in the parent's space. All four corners are needed because rotation can make any
    // of them the extreme one: 100 by 50 turned by 90 degrees gives 50 by 100.
    const Mat4& t = getNodeToParentTransform();
    Vec2 corners[4] = {t.transformPoint(Vec2(0, 0)), t.transformPoint(Vec2(_contentSize.width, 0)),
                       t.transformPoint(Vec2(0, _contentSize.height)),
                       t.transformPoint(Vec2(_contentSize.width, _contentSize.height))};
    float minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
    for (const Vec2& p : corners) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    return Rect(minX, minY, maxX - minX, maxY - minY);
}

// ---- opacity and colour

void Node::setOpacity(uint8_t opacity) {
    _realOpacity = opacity;
    updateCascadeOpacity();
}

void Node::updateCascadeOpacity() {
    // 255 is neutral, so a node without a cascading parent shows its own opacity.
    uint8_t parentOpacity = 255;
    if (_parent && _parent->isCascadeOpacityEnabled()) {
        parentOpacity = _parent->getDisplayedOpacity();
    }
    updateDisplayedOpacity(parentOpacity);
}

void Node::updateDisplayedOpacity(uint8_t parentOpacity) {
    // The product is computed as int and rounded down: 128 under a parent of 128 gives 16384 / 255
    // = 64. The real value is kept, so nothing is lost when the parent's opacity goes back up.
    _displayedOpacity = static_cast<uint8_t>(_realOpacity * parentOpacity / 255);
    if (_cascadeOpacityEnabled) {
        for (Node* child : _children) {
            child->updateDisplayedOpacity(_displayedOpacity);
        }
    }
}

void Node::setCascadeOpacityEnabled(bool enabled) {
    if (_cascadeOpacityEnabled == enabled) {
        return;
    }
    _cascadeOpacityEnabled = enabled;
    if (enabled) {
        updateCascadeOpacity();
    } else {
        // Passing 255 takes this node's share out again and returns the children to their own
        // opacity.
        for (Node* child : _children) {
            child->updateDisplayedOpacity(255);
        }
    }
}

void Node::setColor(const Color3B& color) {
    _realColor = color;
    updateCascadeColor();
}

void Node::updateCascadeColor() {
    Color3B parentColor = Color3B::WHITE;
    if (_parent && _parent->isCascadeColorEnabled()) {
        parentColor = _parent->getDisplayedColor();
    }
    updateDisplayedColor(parentColor);
}

void Node::updateDisplayedColor(const Color3B& parentColor) {
    // Works per channel as opacity does: 200 under 100 gives 20000 / 255 = 78.
    _displayedColor.r = static_cast<uint8_t>(_realColor.r * parentColor.r / 255);
    _displayedColor.g = static_cast<uint8_t>(_realColor.g * parentColor.g / 255);
    _displayedColor.b = static_cast<uint8_t>(_realColor.b * parentColor.b / 255);
    if (_cascadeColorEnabled) {
        for (Node* child : _children) {
            child->updateDisplayedColor(_displayedColor);
        }
    }
}

void Node::setCascadeColorEnabled(bool enabled) {
    if (_cascadeColorEnabled == enabled) {
        return;
    }
    _cascadeColorEnabled = enabled;
    if (enabled) {
        updateCascadeColor();
    } else {
        for (Node* child : _children) {
            child->updateDisplayedColor(Color3B::WHITE);
        }
    }
}

// ---- stage

void Node::onEnter() {
    // A child's onEnter may add or remove siblings: walk a retained copy.
    std::vector<Node*> children(_children.begin(), _children.end());
    retainAll(children);
    for (Node* child : children) {
        // Skips children that a sibling's onEnter removed or that have entered already.
        if (child->_parent == this && !child->_running) {
            child->onEnter();
        }
    }
    releaseRange(children, 0);
    // The node's own callbacks, actions and listeners start only after its children have entered.
    resume();
    _running = true;
}

// Pauses the node before its children leave. Its scheduled work and actions are kept, so a node
// removed without cleanup carries on with them when it enters again.
void Node::onExit() {
    pause();
    _running = false;
    std::vector<Node*> children(_children.begin(), _children.end());
    retainAll(children);
    for (Node* child : children) {
        if (child->_parent == this && child->_running) {
            child->onExit();
        }
    }
    releaseRange(children, 0);
}

// Removes actions, callbacks and listeners for good, through the whole subtree. The copy is walked
// without a parent test, so a child detached on the way is cleaned up too.
void Node::cleanup() {
    stopAllActions();
    unscheduleAllCallbacks();
    _eventDispatcher->removeEventListenersForTarget(this);
    std::vector<Node*> children(_children.begin(), _children.end());
    retainAll(children);
    for (Node* child : children) {
        child->cleanup();
    }
    releaseRange(children, 0);
}

// ---- drawing

uint32_t Node::processParentFlags(const Mat4& parentTransform, uint32_t parentFlags) {
    // The parent's flags are passed on together with the node's own, so one moved node marks
    // everything below it.
    uint32_t flags = parentFlags;
    if (_transformUpdated) {
        flags |= FLAGS_TRANSFORM_DIRTY;
    }
    if (_contentSizeDirty) {
        flags |= FLAGS_CONTENT_SIZE_DIRTY;
    }
    // Always recomputed: a parent may be visited with a different transform without flags.
    Mat4::multiply(parentTransform, getNodeToParentTransform(), &_modelViewTransform);
    _transformUpdated = false;
    _contentSizeDirty = false;
    return flags;
}

void Node::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    // The whole subtree is skipped, and its change flags stay set until it is visited again.
    if (!_visible) {
        return;
    }
    uint32_t flags = processParentFlags(parentTransform, parentFlags);
    // A leaf is drawn directly, without sorting or taking a snapshot list.
    if (_children.empty()) {
        draw(renderer, _modelViewTransform, flags);
        return;
    }
    std::vector<std::vector<Node*>>& snapshots = visitSnapshots();
    const std::size_t depth = g_visitDepth++;
    if (snapshots.size() <= depth) {
        snapshots.resize(depth + 1);
    }
    sortAllChildren();
    snapshots[depth].assign(_children.begin(), _children.end());
    retainAll(snapshots[depth]);
    // Remembered after the snapshot, so that any later addition, removal or reordering shows as a
    // difference.
    uint32_t version = _childrenVersion;

    std::size_t i = 0;
    for (; i < snapshots[depth].size(); ++i) {
        Node* child = snapshots[depth][i];
        // Children of negative order are drawn before the node and so behind it. The list is
        // sorted, so the first other child ends this pass.
        if (child->_localZOrder >= 0) {
            break;
        }
        // A child removed by an earlier sibling's visit is still alive here, thanks to the
        // snapshot's reference, but is no longer drawn.
        if (child->_parent == this) {
            child->visit(renderer, _modelViewTransform, flags);
        }
    }

    draw(renderer, _modelViewTransform, flags);

    if (version != _childrenVersion) {
        // draw (or a child's visit) changed the list: go on with the children as they are now.
        releaseRange(snapshots[depth], 0);
        sortAllChildren();
        snapshots[depth].assign(_children.begin(), _children.end());
        retainAll(snapshots[depth]);
        i = 0;
        // The node itself is already drawn, so negative children of the new list are passed over;
        // one added just now waits for the next visit.
        while (i < snapshots[depth].size() && snapshots[depth][i]->_localZOrder < 0) {
            ++i;
        }
    }
    // The list is not read again after this point: children added during this loop appear at the
    // next visit.
    for (; i < snapshots[depth].size(); ++i) {
        Node* child = snapshots[depth][i];
        if (child->_parent == this) {
            child->visit(renderer, _modelViewTransform, flags);
        }
    }
    releaseRange(snapshots[depth], 0);
    // Clearing keeps the list's capacity for the next frame, and the depth goes back so that a
    // sibling's visit can use the same slot.
    snapshots[depth].clear();
    --g_visitDepth;
}

void Node::draw(Renderer*, const Mat4&, uint32_t) {}

// ---- scheduling

void Node::update(float) {}

void Node::scheduleUpdate() {
    scheduleUpdateWithPriority(0);
}

void Node::scheduleUpdateWithPriority(int priority) {
    // The last argument starts the callback paused while the node is off stage; resume, called
    // from onEnter, sets it going. The same holds for the schedule calls below.
    _scheduler->schedulePerFrame([this](float dt) { update(dt); }, this, priority, !_running);
}

void Node::unscheduleUpdate() {
    _scheduler->unscheduleUpdate(this);
}

void Node::schedule(SEL_SCHEDULE selector, float interval, unsigned int repeat, float delay) {
    _scheduler->schedule(selector, this, interval, repeat, delay, !_running);
}

void Node::scheduleOnce(SEL_SCHEDULE selector, float delay) {
    // A repeat count of 0 means a single call, made after the delay.
    schedule(selector, 0.0f, 0, delay);
}

void Node::unschedule(SEL_SCHEDULE selector) {
    _scheduler->unschedule(selector, this);
}

void Node::schedule(const std::function<void(float)>& callback, float interval, const std::string& key) {
    _scheduler->schedule(callback, this, interval, CC_REPEAT_FOREVER, 0.0f, !_running, key);
}

void Node::schedule(const std::function<void(float)>& callback, const std::string& key) {
    schedule(callback, 0.0f, key);
}

void Node::scheduleOnce(const std::function<void(float)>& callback, float delay, const std::string& key) {
    _scheduler->schedule(callback, this, 0.0f, 0, delay, !_running, key);
}

void Node::unschedule(const std::string& key) {
    _scheduler->unschedule(key, this);
}

bool Node::isScheduled(const std::string& key) const {
    return _scheduler->isScheduled(key, this);
}

void Node::unscheduleAllCallbacks() {
    _scheduler->unscheduleAllForTarget(this);
}

void Node::pause() {
    _scheduler->pauseTarget(this);
    _actionManager->pauseTarget(this);
    _eventDispatcher->pauseEventListenersForTarget(this);
}

void Node::resume() {
    _scheduler->resumeTarget(this);
    _actionManager->resumeTarget(this);
    _eventDispatcher->resumeEventListenersForTarget(this);
}

// ---- actions

Action* Node::runAction(Action* action) {
    if (action) {
        // Off stage the action is added paused and waits for onEnter. A null action is passed over
        // and returned as it came.
        _actionManager->addAction(action, this, !_running);
    }
    return action;
}

void Node::stopAllActions() {
    _actionManager->removeAllActionsFromTarget(this);
}

std::size_t Node::getNumberOfRunningActions() const {
    return _actionManager->getNumberOfRunningActionsInTarget(this);
}

}  // namespace cocos2d
