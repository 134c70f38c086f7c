// Runs actions at the same time; its duration is the longest of theirs.
#pragma once

#include "2d/ActionInterval.h"
#include "base/Vector.h"

namespace cocos2d {

class Spawn : public ActionInterval {
  public:
    // The list ends with nullptr.
    static Spawn* create(FiniteTimeAction* action, ...);
    static Spawn* create(const Vector<FiniteTimeAction*>& actions);
    static Spawn* createWithTwoActions(FiniteTimeAction* first, FiniteTimeAction* second);

    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float time) override;

  private:
    friend class CreateAccess;
    Spawn() = default;
    bool initWithActions(const Vector<FiniteTimeAction*>& actions);
    Vector<FiniteTimeAction*> _actions;
    std::vector<bool> _finished;
};

}  // namespace cocos2d
