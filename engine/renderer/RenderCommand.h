// One entry of a frame's render queue. The renderer runs the queue in order, stable within
// equal global z; a command must stay alive until the frame it is queued in has rendered.
#pragma once

namespace cocos2d {

class RenderCommand {
  public:
    enum class Type { QUAD_COMMAND, CUSTOM_COMMAND, CALLBACK_COMMAND };

    virtual ~RenderCommand() = default;

    Type getType() const { return _type; }
    float getGlobalZOrder() const { return _globalZOrder; }
    void setGlobalZOrder(float z) { _globalZOrder = z; }

  protected:
    explicit RenderCommand(Type type) : _type(type) {}
    Type _type;
    float _globalZOrder = 0.0f;
};

}  // namespace cocos2d
