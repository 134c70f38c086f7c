// Clipping to an upright rectangle during a node's visit: begin queues a callback that turns
// the scissor test on for the rectangle (cut to the scissor box already in force, so clips
// nest), end queues the one that puts the previous scissor state back. The callbacks run in
// the render queue, so the state they save and restore is the one of their place in it.
#pragma once

#include "math/Mat4.h"
#include "math/Rect.h"
#include "renderer/CallbackCommand.h"
#include "renderer/Renderer.h"

namespace cocos2d {
namespace ui {

class ScissorClip {
  public:
    // The box (0, 0, size) of a node with the given node-to-world transform, in world points.
    static Rect worldBox(const Mat4& nodeToWorld, const Size& size);

    void begin(Renderer* renderer, float globalZOrder, const Rect& worldRect);
    void end(Renderer* renderer, float globalZOrder);

  private:
    CallbackCommand _begin;
    CallbackCommand _end;
    Rect _rect;
    bool _savedEnabled = false;
    Renderer::ScissorRect _saved;
};

}  // namespace ui
}  // namespace cocos2d
