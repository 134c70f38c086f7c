// A function run at its place in the render queue, after everything queued before it has been
// drawn; batching never reaches across it. Scissor changes belong here.
#pragma once

#include <functional>

#include "renderer/RenderCommand.h"

namespace cocos2d {

class CallbackCommand : public RenderCommand {
  public:
    CallbackCommand() : RenderCommand(Type::CALLBACK_COMMAND) {}

    void init(float globalZOrder) { _globalZOrder = globalZOrder; }
    void execute() const {
        if (func) {
            func();
        }
    }

    std::function<void()> func;
};

}  // namespace cocos2d
