/*
 * Keeps one entry per node with its list of actions, and steps them in the order they were added.
 * Removal only empties a slot; purge later closes the gaps, deletes empty entries and releases
 * their nodes. While update is looping, purge does nothing, so the indices and entry pointers it
 * holds stay valid whatever a step adds or removes.
 */
#include "2d/ActionManager.h"

#include <algorithm>

#include "2d/Action.h"
#include "2d/Node.h"

namespace cocos2d {

ActionManager::ActionManager() {
    _elements.reserve(32);
}

ActionManager::~ActionManager() {
    removeAllActions();
}

ActionManager::Element* ActionManager::find(const Node* target) const {
    for (Element* element : _elements) {
        if (element->target == target) {
            return element;
        }
    }
    return nullptr;
}

// The paused argument counts only when the node has no entry yet; an existing entry keeps its own
// state. That entry may also be one emptied earlier in the same update, and the new action then
// keeps it from being purged.
void ActionManager::addAction(Action* action, Node* target, bool paused) {
    if (!action || !target) {
        return;
    }
    Element* element = find(target);
    if (!element) {
        target->retain();
        element = new Element{target, {}, paused};
        _elements.push_back(element);
    }
    action->retain();
    element->actions.push_back(action);
    action->startWithTarget(target);
}

void ActionManager::removeAt(Element* element, std::size_t index) {
    Action* action = element->actions[index];
    if (!action) {
        return;
    }
    // Emptied before stop and release, so code they call back into finds the action already gone.
    element->actions[index] = nullptr;
    _needsPurge = true;
    action->stop();
    action->release();
}

void ActionManager::purge() {
    if (_updating || !_needsPurge) {
        return;
    }
    _needsPurge = false;
    std::vector<Node*> releasing;
    for (auto it = _elements.begin(); it != _elements.end();) {
        Element* element = *it;
        auto& actions = element->actions;
        // For example, [A, null, B] becomes [A, B], which shifts indices and so must not happen
        // during update.
        actions.erase(std::remove(actions.begin(), actions.end(), nullptr), actions.end());
        if (actions.empty()) {
            releasing.push_back(element->target);
            delete element;
            it = _elements.erase(it);
        } else {
            ++it;
        }
    }
    // Released last: a node's destructor may come back here.
    for (Node* target : releasing) {
        target->release();
    }
}

void ActionManager::removeAllActions() {
    for (Element* element : _elements) {
        for (std::size_t i = 0; i < element->actions.size(); ++i) {
            removeAt(element, i);
        }
    }
    purge();
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    Element* element = find(target);
    if (!element) {
        return;
    }
    for (std::size_t i = 0; i < element->actions.size(); ++i) {
        removeAt(element, i);
    }
    purge();
}

std::size_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const {
    Element* element = find(target);
    if (!element) {
        return 0;
    }
    // Slots emptied during an update stay until purge, so [null, B] counts as 1.
    return static_cast<std::size_t>(std::count_if(element->actions.begin(), element->actions.end(),
                                                  [](Action* a) { return a != nullptr; }));
}

void ActionManager::pauseTarget(Node* target) {
    if (Element* element = find(target)) {
        element->paused = true;
    }
}

void ActionManager::resumeTarget(Node* target) {
    if (Element* element = find(target)) {
        element->paused = false;
    }
}

void ActionManager::update(float dt) {
    _updating = true;
    // Both counts are taken before stepping, so entries and actions appended by a step are left
    // for the next update.
    const std::size_t elementCount = _elements.size();
    for (std::size_t e = 0; e < elementCount; ++e) {
        Element* element = _elements[e];
        if (element->paused) {
            continue;
        }
        const std::size_t actionCount = element->actions.size();
        for (std::size_t i = 0; i < actionCount; ++i) {
            Action* action = element->actions[i];
            if (!action) {
                continue;
            }
            // Keeps the action alive through its own step, which may remove it and drop the
            // manager's reference.
            action->retain();
            action->step(dt);
            // Still in place (its step did not remove it) and finished: it ends here.
            if (element->actions[i] == action && action->isDone()) {
                removeAt(element, i);
            }
            action->release();
            // A step may pause its own node; the node's remaining actions then wait too.
            if (element->paused) {
                break;
            }
        }
    }
    _updating = false;
    purge();
}

}  // namespace cocos2d
