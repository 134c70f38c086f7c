// Runs actions one after another; its duration is the sum of theirs. Each action starts when
// the one before it has finished (finishing passes all the way to its end state), so an
// instant action in the list runs exactly once, in order. Stopping the sequence early leaves
// the actions after the current one unstarted.
#pragma once

#include <vector>

#include "2d/ActionInterval.h"
#include "base/Vector.h"

namespace cocos2d {

class Sequence : public ActionInterval {
  public:
    // The list ends with nullptr.
    static Sequence* create(FiniteTimeAction* action, ...);
    static Sequence* create(const Vector<FiniteTimeAction*>& actions);
    static Sequence* createWithTwoActions(FiniteTimeAction* first, FiniteTimeAction* second);

    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float time) override;

  private:
    friend class CreateAccess;
    Sequence() = default;
    bool initWithActions(const Vector<FiniteTimeAction*>& actions);

    Vector<FiniteTimeAction*> _actions;
    std::vector<float> _startTimes;
    std::size_t _current = 0;
    bool _currentStarted = false;
};

}  // namespace cocos2d
