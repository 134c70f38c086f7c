// Steps every running action once a frame, before the other per-frame updates. A node with
// actions is retained until its last action ends or is removed. Actions added during a frame
// start stepping with the next one; removing actions (also the one being stepped, also from
// its own callback) is safe at any time.
#pragma once

#include <cstddef>
#include <vector>

#include "base/Ref.h"

namespace cocos2d {

class Action;
class Node;

class ActionManager : public Ref {
  public:
    ActionManager();
    ~ActionManager() override;

    void addAction(Action* action, Node* target, bool paused);
    void removeAllActions();
    void removeAllActionsFromTarget(Node* target);
    std::size_t getNumberOfRunningActionsInTarget(const Node* target) const;
    void pauseTarget(Node* target);
    void resumeTarget(Node* target);

    void update(float dt);

  private:
    struct Element {
        Node* target;                  // retained while it has actions
        std::vector<Action*> actions;  // retained; null once removed
        bool paused;
    };

    Element* find(const Node* target) const;
    void removeAt(Element* element, std::size_t index);
    void purge();

    std::vector<Element*> _elements;
    bool _updating = false;
    bool _needsPurge = false;
};

}  // namespace cocos2d
