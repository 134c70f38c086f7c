/*
 * Routes each event to the listeners whose type matches it. Registration keeps listeners in two
 * stores, a vector sorted by fixed priority and a map from node to its listeners, and holds one
 * reference on each until detach gives it back. dispatchEvent flattens both stores into a
 * snapshot, with the running scene's tree in reverse draw order, retains what is in it and hands
 * it to the loop for that event type. Callbacks may therefore change the stores while a loop runs,
 * and the loops test a listener's current state just before calling it.
 */
#include "base/EventDispatcher.h"

#include <algorithm>

#include "2d/Node.h"
#include "2d/Scene.h"
#include "base/Director.h"
#include "base/EventKeyboard.h"
#include "base/EventListenerKeyboard.h"
#include "base/EventListenerMouse.h"
#include "base/EventListenerTouchOneByOne.h"
#include "base/EventMouse.h"
#include "base/EventTouch.h"
#include "base/Touch.h"

namespace cocos2d {

namespace {

// Holds a listener and its node for the length of one callback, so a callback may remove
// either (even delete the node's last other reference) without pulling them from under us.
class CallbackGuard {
  public:
    // The node is read once, here, because a callback that removes the listener makes detach null
    // its _node, and the destructor must release the same node that was retained. The listener
    // itself is already held by dispatchEvent.
    explicit CallbackGuard(EventListener* listener, Event* event) : _node(listener->getAssociatedNode()) {
        if (_node) {
            _node->retain();
        }
        event->setCurrentTarget(_node);
    }
    ~CallbackGuard() {
        if (_node) {
            _node->release();
        }
    }

  private:
    Node* _node;
};

}  // namespace

EventDispatcher::EventDispatcher() = default;

EventDispatcher::~EventDispatcher() {
    removeAllEventListeners();
}

// Ignores null arguments and a listener that is already registered, so moving one to another node
// takes a removal first. The node is not retained, so its listeners have to be removed before it
// is destroyed.
void EventDispatcher::addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node) {
    if (!listener || !node || listener->_isRegistered) {
        return;
    }
    listener->retain();
    listener->_isRegistered = true;
    listener->_node = node;
    listener->_fixedPriority = 0;
    listener->_paused = !node->isRunning();
    _nodeListeners[node].push_back(listener);
}

void EventDispatcher::addEventListenerWithFixedPriority(EventListener* listener, int fixedPriority) {
    if (!listener || fixedPriority == 0 || listener->_isRegistered) {
        return;
    }
    listener->retain();
    listener->_isRegistered = true;
    listener->_node = nullptr;
    listener->_fixedPriority = fixedPriority;
    listener->_paused = false;
    // upper_bound finds the first listener with a greater priority, so equal ones keep the order
    // they were added: a new 3 in {-5, 3, 10} goes between 3 and 10.
    auto it = std::upper_bound(
        _fixedListeners.begin(), _fixedListeners.end(), fixedPriority,
        [](int priority, const EventListener* other) { return priority < other->_fixedPriority; });
    _fixedListeners.insert(it, listener);
}

// Ends a registration; the caller has already taken the listener out of its store. Claimed touches
// are dropped because their pointers are not retained and no later phase will come to erase them.
// The release comes last, since it may destroy the listener.
void EventDispatcher::detach(EventListener* listener) {
    listener->_isRegistered = false;
    listener->_node = nullptr;
    if (auto* touch = dynamic_cast<EventListenerTouchOneByOne*>(listener)) {
        touch->_claimedTouches.clear();
    }
    listener->release();
}

void EventDispatcher::removeEventListener(EventListener* listener) {
    if (!listener || !listener->_isRegistered) {
        return;
    }
    if (Node* node = listener->_node) {
        auto it = _nodeListeners.find(node);
        if (it != _nodeListeners.end()) {
            auto& list = it->second;
            list.erase(std::remove(list.begin(), list.end(), listener), list.end());
            // An emptied entry is erased so that no key outlives its listeners and
            // collectListeners can skip the scene walk when the map is empty.
            if (list.empty()) {
                _nodeListeners.erase(it);
            }
        }
    } else {
        _fixedListeners.erase(std::remove(_fixedListeners.begin(), _fixedListeners.end(), listener),
                              _fixedListeners.end());
    }
    // Must follow the erasure: detach nulls _node, which chose the store above, and may free the
    // listener.
    detach(listener);
}

void EventDispatcher::removeEventListenersForTarget(Node* node, bool recursive) {
    if (!node) {
        return;
    }
    auto it = _nodeListeners.find(node);
    if (it != _nodeListeners.end()) {
        // The list is moved out and its entry erased before the first detach, because releasing a
        // listener can destroy objects its callbacks captured, and their destructors may call back
        // into the dispatcher.
        std::vector<EventListener*> list;
        list.swap(it->second);
        _nodeListeners.erase(it);
        for (EventListener* listener : list) {
            detach(listener);
        }
    }
    if (recursive) {
        for (Node* child : node->getChildren()) {
            removeEventListenersForTarget(child, true);
        }
    }
}

// Both stores are swapped empty before their listeners are released, so code run by a listener's
// destruction does not touch the lists being walked.
void EventDispatcher::removeAllEventListeners() {
    std::vector<EventListener*> fixed;
    fixed.swap(_fixedListeners);
    for (EventListener* listener : fixed) {
        detach(listener);
    }
    std::unordered_map<const Node*, std::vector<EventListener*>> nodes;
    nodes.swap(_nodeListeners);
    for (auto& entry : nodes) {
        for (EventListener* listener : entry.second) {
            detach(listener);
        }
    }
}

// Pausing sets a flag on the listeners registered at this moment; one added later takes its state
// from node->isRunning() instead.
void EventDispatcher::pauseEventListenersForTarget(Node* node, bool recursive) {
    auto it = _nodeListeners.find(node);
    if (it != _nodeListeners.end()) {
        for (EventListener* listener : it->second) {
            listener->_paused = true;
        }
    }
    if (recursive) {
        for (Node* child : node->getChildren()) {
            pauseEventListenersForTarget(child, true);
        }
    }
}

void EventDispatcher::resumeEventListenersForTarget(Node* node, bool recursive) {
    auto it = _nodeListeners.find(node);
    if (it != _nodeListeners.end()) {
        for (EventListener* listener : it->second) {
            listener->_paused = false;
        }
    }
    if (recursive) {
        for (Node* child : node->getChildren()) {
            resumeEventListenersForTarget(child, true);
        }
    }
}

// Counts listeners of all types, paused and disabled ones included; a node without an entry gives
// 0.
std::size_t EventDispatcher::getListenerCount(const Node* node) const {
    auto it = _nodeListeners.find(node);
    return it == _nodeListeners.end() ? 0 : it->second.size();
}

void EventDispatcher::collectSceneGraph(Node* node, int type, std::vector<EventListener*>* out) {
    // The order in which visit draws: children below 0 first, the node, then the rest. The
    // caller reverses the whole list, so listeners of one node are added back to front.
    node->sortAllChildren();
    const auto& children = node->getChildren();
    std::size_t i = 0;
    // Sorting puts children with a negative z-order first, so i stops at the first child drawn
    // over the node and the second loop resumes there. With z-orders -2, -1, 0, 5 the node's own
    // listeners go in after those of the first two children.
    for (; i < children.size() && children.at(i)->getLocalZOrder() < 0; ++i) {
        collectSceneGraph(children.at(i), type, out);
    }
    auto it = _nodeListeners.find(node);
    if (it != _nodeListeners.end()) {
        for (auto l = it->second.rbegin(); l != it->second.rend(); ++l) {
            if (static_cast<int>((*l)->getType()) == type) {
                out->push_back(*l);
            }
        }
    }
    for (; i < children.size(); ++i) {
        collectSceneGraph(children.at(i), type, out);
    }
}

void EventDispatcher::collectListeners(int type, std::vector<EventListener*>* out) {
    for (EventListener* listener : _fixedListeners) {
        if (listener->_fixedPriority < 0 && static_cast<int>(listener->getType()) == type) {
            out->push_back(listener);
        }
    }
    // Marks where the scene's part begins, so that the reversal below leaves the negative fixed
    // priorities ahead of it in ascending order.
    std::size_t sceneStart = out->size();
    if (!_nodeListeners.empty()) {
        if (Scene* scene = Director::getInstance()->getRunningScene()) {
            collectSceneGraph(scene, type, out);
            std::reverse(out->begin() + static_cast<std::ptrdiff_t>(sceneStart), out->end());
        }
    }
    for (EventListener* listener : _fixedListeners) {
        if (listener->_fixedPriority > 0 && static_cast<int>(listener->getType()) == type) {
            out->push_back(listener);
        }
    }
}

void EventDispatcher::dispatchEvent(Event* event) {
    if (!_isEnabled || !event) {
        return;
    }
    int type = 0;
    switch (event->getType()) {
        case Event::Type::TOUCH:
            type = static_cast<int>(EventListener::Type::TOUCH_ONE_BY_ONE);
            break;
        case Event::Type::KEYBOARD:
            type = static_cast<int>(EventListener::Type::KEYBOARD);
            break;
        case Event::Type::MOUSE:
            type = static_cast<int>(EventListener::Type::MOUSE);
            break;
    }
    std::vector<EventListener*> listeners;
    collectListeners(type, &listeners);
    // The snapshot holds its own references, so a listener removed by an earlier callback is still
    // a valid object when its turn comes. One added by a callback is not in the snapshot and first
    // hears a later event.
    for (EventListener* listener : listeners) {
        listener->retain();
    }
    switch (event->getType()) {
        case Event::Type::TOUCH:
            dispatchTouchEvent(static_cast<EventTouch*>(event), listeners);
            break;
        case Event::Type::KEYBOARD:
            dispatchKeyboardEvent(static_cast<EventKeyboard*>(event), listeners);
            break;
        case Event::Type::MOUSE:
            dispatchMouseEvent(static_cast<EventMouse*>(event), listeners);
            break;
    }
    // The event must not keep pointing at the last node, which no guard holds any more.
    event->setCurrentTarget(nullptr);
    for (EventListener* listener : listeners) {
        listener->release();
    }
}

namespace {

// The flag is passed in because _paused is private to EventListener and its friend
// EventDispatcher. Asked right before a call, this also skips listeners that an earlier callback
// removed, disabled or took off the stage. A fixed-priority listener has no node to check.
bool isActive(const EventListener* listener, bool paused) {
    if (!listener->isRegistered() || !listener->isEnabled() || paused) {
        return false;
    }
    Node* node = listener->getAssociatedNode();
    return !node || node->isRunning();
}

}  // namespace

// One touch runs through the list before the next one starts, so a listener may claim the first of
// two touches and refuse the second. BEGAN offers a touch to active listeners; the later phases go
// by the recorded claims instead.
void EventDispatcher::dispatchTouchEvent(EventTouch* event, const std::vector<EventListener*>& listeners) {
    const EventTouch::EventCode code = event->getEventCode();
    for (Touch* touch : event->getTouches()) {
        for (EventListener* base : listeners) {
            auto* listener = static_cast<EventListenerTouchOneByOne*>(base);
            if (code == EventTouch::EventCode::BEGAN) {
                if (!isActive(listener, listener->_paused) || !listener->onTouchBegan) {
                    continue;
                }
                bool claimed = false;
                {
                    CallbackGuard guard(listener, event);
                    claimed = listener->onTouchBegan(touch, event);
                }
                // A listener removed during its own callback records no claim, since detach has
                // already cleared its list, and the touch goes on to later listeners.
                if (claimed && listener->isRegistered()) {
                    listener->_claimedTouches.push_back(touch);
                    if (listener->_swallowTouches) {
                        break;
                    }
                }
            } else {
                auto& claimed = listener->_claimedTouches;
                auto it = std::find(claimed.begin(), claimed.end(), touch);
                if (it == claimed.end()) {
                    continue;
                }
                bool finished =
                    code == EventTouch::EventCode::ENDED || code == EventTouch::EventCode::CANCELLED;
                // Erased before the callback, which may remove the listener and so clear this
                // vector, leaving the iterator invalid. The claim also goes when the listener is
                // disabled and hears nothing.
                if (finished) {
                    claimed.erase(it);
                }
                // The claimer hears the rest of its touch while it is registered and enabled,
                // also after its node left the stage.
                if (listener->isRegistered() && listener->isEnabled()) {
                    CallbackGuard guard(listener, event);
                    switch (code) {
                        case EventTouch::EventCode::MOVED:
                            if (listener->onTouchMoved) {
                                listener->onTouchMoved(touch, event);
                            }
                            break;
                        case EventTouch::EventCode::ENDED:
                            if (listener->onTouchEnded) {
                                listener->onTouchEnded(touch, event);
                            }
                            break;
                        case EventTouch::EventCode::CANCELLED:
                            if (listener->onTouchCancelled) {
                                listener->onTouchCancelled(touch, event);
                            }
                            break;
                        case EventTouch::EventCode::BEGAN:
                            break;
                    }
                }
                // Applies even if the listener is disabled or was just removed by its callback:
                // having held the claim is enough to end this touch's pass.
                if (listener->_swallowTouches) {
                    break;
                }
            }
            if (event->isStopped()) {
                return;
            }
        }
        // A swallowing break leaves the inner loop before its own check, so a stop is tested again
        // before the next touch.
        if (event->isStopped()) {
            return;
        }
    }
}

// Keys have no claims: a press or release goes to each active listener in turn until one stops the
// event.
void EventDispatcher::dispatchKeyboardEvent(EventKeyboard* event,
                                            const std::vector<EventListener*>& listeners) {
    for (EventListener* base : listeners) {
        auto* listener = static_cast<EventListenerKeyboard*>(base);
        if (!isActive(listener, listener->_paused)) {
            continue;
        }
        CallbackGuard guard(listener, event);
        if (event->isPressed()) {
            if (listener->onKeyPressed) {
                listener->onKeyPressed(event->getKeyCode(), event);
            }
        } else if (listener->onKeyReleased) {
            listener->onKeyReleased(event->getKeyCode(), event);
        }
        if (event->isStopped()) {
            return;
        }
    }
}

// Works like the keyboard pass, with the mouse event type picking one of four callbacks. A
// listener that left that callback unset is passed over and the event moves on to the next.
void EventDispatcher::dispatchMouseEvent(EventMouse* event, const std::vector<EventListener*>& listeners) {
    for (EventListener* base : listeners) {
        auto* listener = static_cast<EventListenerMouse*>(base);
        if (!isActive(listener, listener->_paused)) {
            continue;
        }
        CallbackGuard guard(listener, event);
        switch (event->getMouseEventType()) {
            case EventMouse::MouseEventType::MOUSE_DOWN:
                if (listener->onMouseDown) {
                    listener->onMouseDown(event);
                }
                break;
            case EventMouse::MouseEventType::MOUSE_UP:
                if (listener->onMouseUp) {
                    listener->onMouseUp(event);
                }
                break;
            case EventMouse::MouseEventType::MOUSE_MOVE:
                if (listener->onMouseMove) {
                    listener->onMouseMove(event);
                }
                break;
            case EventMouse::MouseEventType::MOUSE_SCROLL:
                if (listener->onMouseScroll) {
                    listener->onMouseScroll(event);
                }
                break;
        }
        if (event->isStopped()) {
            return;
        }
    }
}

}  // namespace cocos2d
