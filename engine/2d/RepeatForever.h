// Runs an action again and again until removed; time left over when one round ends starts
// the next, so the rounds keep their period.
#pragma once

#include "2d/ActionInterval.h"
#include "base/RefPtr.h"

namespace cocos2d {

class RepeatForever : public ActionInterval {
  public:
    static RepeatForever* create(ActionInterval* action);

    bool isDone() const override { return false; }
    void startWithTarget(Node* target) override;
    void stop() override;
    void step(float dt) override;

  private:
    friend class CreateAccess;
    RepeatForever() = default;
    bool initWithAction(ActionInterval* action);
    RefPtr<ActionInterval> _inner;
};

}  // namespace cocos2d
