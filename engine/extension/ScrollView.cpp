/*
 * Moves a child container inside a clipped view by feeding touches, wheel steps and offset calls
 * into _motion, which holds the vertical position. Input methods change _motion first and then
 * call applyMotion, which copies the position to the container and reports movement through
 * scrollViewDidScroll. The scheduled stepMotion does the same for motion that goes on without
 * input. The range in _motion is derived from the sizes of view and container, so updateRange has
 * to follow a change of either. _touchId ties the touch methods to one finger, with -1 meaning
 * none.
 */
#include "extension/ScrollView.h"

#include <cmath>

#include "base/EventDispatcher.h"
#include "base/EventListenerMouse.h"
#include "base/EventListenerTouchOneByOne.h"
#include "base/EventMouse.h"
#include "base/RefPtr.h"
#include "base/Touch.h"
#include "ui/UIDefaults.h"

namespace cocos2d {
namespace extension {

namespace {
const char* const kMotionKey = "extension.ScrollView.motion";
}

ScrollView::ScrollView() = default;

ScrollView::~ScrollView() {
    // The callbacks capture this, so the listener has to leave the dispatcher before the view is
    // gone; release then gives back the reference taken in initWithViewSize.
    if (_touchListener) {
        _eventDispatcher->removeEventListener(_touchListener);
        _touchListener->release();
    }
    if (_wheelListener) {
        _eventDispatcher->removeEventListener(_wheelListener);
        _wheelListener->release();
    }
}

ScrollView* ScrollView::create(const Size& size, Node* container) {
    return cocos2d::create<ScrollView>(&ScrollView::initWithViewSize, size, container);
}

bool ScrollView::init() {
    return initWithViewSize(Size(200, 200), nullptr);
}

bool ScrollView::initWithViewSize(const Size& size, Node* container) {
    if (!Layer::init()) {
        return false;
    }
    // The container has to be set before setContentSize below, because updateRange returns without
    // setting a range when there is none.
    _container = container ? container : Node::create();
    _container->setIgnoreAnchorPointForPosition(false);
    // With the anchor at the lower-left corner the container's position is the content offset
    // itself, even when it is scaled.
    _container->setAnchorPoint(Vec2::ZERO);
    _container->setPosition(0, 0);
    addChild(_container);
    setContentSize(size);
    _touchListener = EventListenerTouchOneByOne::create();
    // The view's own reference keeps the listener alive after the dispatcher drops it, so onEnter
    // can register the same one again.
    _touchListener->retain();
    _touchListener->setSwallowTouches(true);
    _touchListener->onTouchBegan = [this](Touch* t, Event* e) { return onTouchBegan(t, e); };
    _touchListener->onTouchMoved = [this](Touch* t, Event* e) { onTouchMoved(t, e); };
    _touchListener->onTouchEnded = [this](Touch* t, Event* e) { onTouchEnded(t, e); };
    _touchListener->onTouchCancelled = [this](Touch* t, Event* e) { onTouchCancelled(t, e); };
    _eventDispatcher->addEventListenerWithSceneGraphPriority(_touchListener, this);
    _wheelListener = EventListenerMouse::create();
    _wheelListener->retain();
    _wheelListener->onMouseScroll = [this](EventMouse* event) {
        if (hits(event->getLocation()) && scrollByWheel(event->getScrollY())) {
            event->stopPropagation();
        }
    };
    _eventDispatcher->addEventListenerWithSceneGraphPriority(_wheelListener, this);
    return true;
}

bool ScrollView::scrollByWheel(float steps) {
    // A finger on the view takes precedence over the wheel, and a NaN or infinite step is refused
    // before it can reach the position.
    if (_direction == Direction::NONE || _touchId != -1 || !std::isfinite(steps)) {
        return false;
    }
    if (_motion.getLower() >= _motion.getUpper()) {
        return false;  // the container fits: nothing to scroll here
    }
    // Turned away from the user the container moves down, towards its top.
    _motion.jumpTo(_motion.clampToRange(_motion.getPosition() - steps * kWheelStepPoints));
    applyMotion();
    // This is also the result at the end of the range, where the clamp leaves the container in
    // place, so the event stops here then too.
    return true;
}

void ScrollView::onEnter() {
    // A cleanup drops the listener and the schedule; a view that comes back works again.
    if (_touchListener && !_touchListener->isRegistered()) {
        _eventDispatcher->addEventListenerWithSceneGraphPriority(_touchListener, this);
    }
    if (_wheelListener && !_wheelListener->isRegistered()) {
        _eventDispatcher->addEventListenerWithSceneGraphPriority(_wheelListener, this);
    }
    Layer::onEnter();
    // Without the key check, a view that re-enters with its schedule intact would ask for
    // stepMotion a second time.
    if (!isScheduled(kMotionKey)) {
        schedule([this](float dt) { stepMotion(dt); }, kMotionKey);
    }
}

// ---- offsets

void ScrollView::setContentSize(const Size& size) {
    Layer::setContentSize(size);
    updateRange();
}

void ScrollView::setContainerSize(const Size& size) {
    if (_container) {
        _container->setContentSize(size);
        updateRange();
    }
}

void ScrollView::updateRange() {
    if (!_container) {
        return;
    }
    // A view 200 high with a container 500 high gives the range -300 to 0. A container 120 high
    // gives 80 to 80, and this empty range is how scrollByWheel knows that the container fits.
    const float lower = minContainerOffset().y;
    _motion.setRange(lower, std::max(lower, 0.0f));
}

// The container's scale counts: 300 high at scale 2 in a view 200 high gives 200 - 600 = -400. The
// container must exist.
Vec2 ScrollView::minContainerOffset() const {
    const Size& c = _container->getContentSize();
    return Vec2(_contentSize.width - c.width * _container->getScaleX(),
                _contentSize.height - c.height * _container->getScaleY());
}

Vec2 ScrollView::getContentOffset() const {
    return _container->getPosition();
}

void ScrollView::setContentOffset(const Vec2& offset, bool animated) {
    if (animated) {
        setContentOffsetInDuration(offset, 0.15f);
        return;
    }
    // Without bouncing, an offset past the ends is pulled back to the nearest one. The horizontal
    // offset is not clamped in either case.
    float y = _motion.isBounceEnabled() ? offset.y : _motion.clampToRange(offset.y);
    _motion.jumpTo(y);
    _container->setPositionX(offset.x);
    applyMotion();
}

// Only the vertical part is animated over dt; the horizontal part takes effect at once, since
// _motion knows nothing of x.
void ScrollView::setContentOffsetInDuration(const Vec2& offset, float dt) {
    _container->setPositionX(offset.x);
    _motion.scrollTo(offset.y, dt, true);
    applyMotion();
}

void ScrollView::stepMotion(float dt) {
    _motion.update(dt);
    applyMotion();
}

// Brings the container in line with _motion. Movement is reported if _motion recorded some or if
// the container's position differed, and the report comes last, so an override of
// scrollViewDidScroll sees the new offset.
void ScrollView::applyMotion() {
    ui::ScrollMotion::Events events = _motion.takeEvents();
    if (_container->getPositionY() != _motion.getPosition()) {
        _container->setPositionY(_motion.getPosition());
        events.moved = true;
    }
    if (events.moved) {
        scrollViewDidScroll();
    }
}

// ---- drawing

void ScrollView::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    if (!_visible) {
        return;
    }
    // The clip needs this visit's transform; the node's own visit computes it again (cheap).
    Mat4 world = parentTransform * getNodeToParentTransform();
    // The clip has to open before the children draw and close after them, which is why begin and
    // end enclose the base visit.
    _clip.begin(renderer, _globalZOrder, ui::ScissorClip::worldBox(world, _contentSize));
    Layer::visit(renderer, parentTransform, parentFlags);
    _clip.end(renderer, _globalZOrder);
}

// ---- touches

bool ScrollView::hits(const Vec2& worldPoint) const {
    // Each node's flag tells only about itself, so a hidden ancestor has to be looked for up the
    // whole chain.
    for (const Node* node = this; node; node = node->getParent()) {
        if (!node->isVisible()) {
            return false;
        }
    }
    Vec2 p = convertToNodeSpace(worldPoint);
    return Rect(0, 0, _contentSize.width, _contentSize.height).containsPoint(p);
}

bool ScrollView::onTouchBegan(Touch* touch, Event*) {
    if (!_touchEnabled || _touchId != -1 || !hits(touch->getLocation())) {
        return false;
    }
    _touchId = touch->getID();
    _dragging = false;
    _touchMoved = false;
    // Read before beginDrag takes over the motion; onTouchEnded uses it to tell a touch that
    // caught a moving container from a tap.
    _stoppedMotion = _motion.isAutoScrolling();
    _motion.beginDrag();
    return true;
}

void ScrollView::onTouchMoved(Touch* touch, Event*) {
    if (touch->getID() != _touchId || _direction == Direction::NONE) {
        return;
    }
    if (!_touchMoved) {
        // Both points are converted to the view's space, so the threshold is compared in the
        // view's own points even when an ancestor is scaled.
        Vec2 travelled =
            convertToNodeSpace(touch->getLocation()) - convertToNodeSpace(touch->getStartLocation());
        if (std::fabs(travelled.y) < ui::kDragThreshold) {
            return;
        }
        _touchMoved = true;
        _dragging = true;
    }
    // Only the latest step is applied. The distance covered before the threshold is left out, so
    // the container does not jump when the drag starts.
    Vec2 delta = convertToNodeSpace(touch->getLocation()) - convertToNodeSpace(touch->getPreviousLocation());
    _motion.dragBy(delta.y);
    applyMotion();
}

void ScrollView::onTouchEnded(Touch* touch, Event*) {
    if (touch->getID() != _touchId) {
        return;
    }
    // The finger is let go before the callbacks below run, so they find the view free for a new
    // touch.
    _touchId = -1;
    _dragging = false;
    _motion.endDrag();
    retain();  // a tap handler may drop the view
    applyMotion();
    if (!_touchMoved && !_stoppedMotion) {
        onTap(touch);
    }
    release();
}

// Ends the drag as onTouchEnded does, but a cancelled touch does not count as a tap.
void ScrollView::onTouchCancelled(Touch* touch, Event*) {
    if (touch->getID() != _touchId) {
        return;
    }
    _touchId = -1;
    _dragging = false;
    _motion.endDrag();
    applyMotion();
}

}  // namespace extension
}  // namespace cocos2d
