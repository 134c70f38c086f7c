#pragma once

#include <memory>
#include <string>
#include <vector>

#include "2d/Layer.h"
#include "base/Color.h"
#include "display/PlotClip.h"
#include "display/PowerTraceGeometry.h"
#include "math/Mat4.h"

namespace cocos2d {
class CustomCommand;
}

struct TraceChannel;
struct TraceHistory;

// The power meter's trace against time in the power view, with the grabbed
// reference trace. Each frame it turns newly received samples into vertex
// arrays (one rolling strip at the short time scales, else one array per
// received trace, spline-smoothed when short), draws each through its own
// custom command with "shaders/PowerLayerShader.vsh/.fsh", fades older traces
// out over the persistence time, stretches a frozen trace while the power
// overlay previews other scale settings on it, and publishes the trace values
// under the time cursors in AppState::cursorTraceValues (entries 0 to 4, 13, 14).
//
// The main scene builds it (construct, init, autorelease) and places it; it has
// no setters. Locks: update holds measurementDataLock, then powerDataLock, while
// it processes; each draw holds measurementDataLock, and the live draw takes
// powerDataLock inside it to drop faded chunks from the raw history. Main thread.
class PowerLayer : public cocos2d::Layer {
  public:
    PowerLayer();
    ~PowerLayer() override;

    // False only when the base layer cannot initialise. Missing shader files
    // leave the sources empty: the layer is still created and draws nothing.
    bool init() override;
    void update(float dt) override;
    void draw(cocos2d::Renderer* renderer, const cocos2d::Mat4& transform, uint32_t flags) override;
    void visit(cocos2d::Renderer* renderer, const cocos2d::Mat4& parentTransform,
               uint32_t parentFlags) override;

    // What the last draw queued, for tests and benchmarks.
    std::size_t commandPoolSize() const { return commands_.size(); }
    std::size_t commandsDrawn() const { return commandCursor_; }
    const cocos2d::CustomCommand* command(std::size_t i) const { return commands_[i].get(); }
    bool hasProgramSources() const { return !vertexSource_.empty() && !fragmentSource_.empty(); }

  private:
    // Caller holds measurementDataLock, then powerDataLock.
    void processTraces();
    // Callers hold measurementDataLock.
    void drawLiveTrace(cocos2d::Renderer* renderer, const cocos2d::Mat4& transform);
    void drawReferenceTrace(cocos2d::Renderer* renderer, const cocos2d::Mat4& transform);
    void drawStrip(cocos2d::Renderer* renderer, const cocos2d::Mat4& model, const std::vector<float>& strip,
                   int slots, const cocos2d::Color4F& colour);
    void drawChunk(cocos2d::Renderer* renderer, const cocos2d::Mat4& model, const std::vector<float>& chunk,
                   const cocos2d::Color4F& colour);
    // The stretched model transform of a trace lifted by `offset` points.
    cocos2d::Mat4 modelTransform(const cocos2d::Mat4& transform, const power_trace::Stretch& stretch,
                                 float offset) const;
    // Entries 0 to 4, 13 and 14 of AppState::cursorTraceValues from m points of
    // `points` (interleaved x, dBm).
    void writeCursorValues(const float* points, int m, const power_trace::Stretch& stretch, float offset);

    std::unique_ptr<cocos2d::CustomCommand> createTraceCommand();
    void submitTraceCommand(cocos2d::CustomCommand* command, const cocos2d::Mat4& model,
                            const float* vertices, std::size_t count, const cocos2d::Color4F& colour);
    // The next pooled command of this frame, created when the pool runs out.
    cocos2d::CustomCommand* nextCommand();

    float lastFrameInterval_ = 0.0f;
    std::size_t commandCursor_ = 0;
    std::string vertexSource_;
    std::string fragmentSource_;
    std::vector<std::unique_ptr<cocos2d::CustomCommand>> commands_;  // each owns a program state
    PlotClip clip_;
    // Reused by every draw of a frame: x recomputed only when the vertex count changes.
    std::vector<float> vertexBuffer_;
    std::size_t bufferVertexCount_ = 0;
    float bufferWidth_ = -1.0f;
    int bufferSlots_ = -1;
};
