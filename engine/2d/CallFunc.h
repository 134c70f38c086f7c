// Calls a function once, when the action runs (in a sequence: when the sequence reaches it).
#pragma once

#include <functional>

#include "2d/ActionInstant.h"

namespace cocos2d {

class CallFunc : public ActionInstant {
  public:
    static CallFunc* create(const std::function<void()>& func);

    void startWithTarget(Node* target) override;
    void update(float time) override;

  private:
    friend class CreateAccess;
    CallFunc() = default;
    bool initWithFunction(const std::function<void()>& func);
    std::function<void()> _function;
    bool _called = false;
};

}  // namespace cocos2d
