// Something that changes a node over time, stepped once a frame by the action manager while
// its node runs. An action runs on one node at a time.
#pragma once

#include "base/Ref.h"

namespace cocos2d {

class Node;

class Action : public Ref {
  public:
    static const int INVALID_TAG = -1;

    virtual bool isDone() const { return true; }
    virtual void startWithTarget(Node* target) { _target = target; }
    // Called when the action ends or is removed.
    virtual void stop() { _target = nullptr; }
    // Advances by dt seconds.
    virtual void step(float dt);
    // Applies the state at `time`, 0 at the start and 1 at the end.
    virtual void update(float time);

    Node* getTarget() const { return _target; }
    int getTag() const { return _tag; }
    void setTag(int tag) { _tag = tag; }

  protected:
    Action() = default;
    Node* _target = nullptr;  // not retained: the action manager holds the node
    int _tag = INVALID_TAG;
};

}  // namespace cocos2d
