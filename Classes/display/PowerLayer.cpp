/*
 * Turns power samples into vertices during update and queues them, with the reference trace,
 * during draw. Update fills the processed arrays under both locks and notes the frame interval;
 * the live draw fades chunks by that interval and drops the faded ones from the raw, processed and
 * opacity lists together. Both traces go through drawStrip or drawChunk, which share one vertex
 * buffer and take commands from a pool that restarts with each draw. The renderer runs the
 * commands after draw has returned, so they and their program states must live on in the layer.
 */
#include "display/PowerLayer.h"

#include <algorithm>

#include "base/Director.h"
#include "base/RefPtr.h"
#include "core/AppState.h"
#include "core/SpinLockGuard.h"
#include "platform/FileUtils.h"
#include "renderer/CustomCommand.h"
#include "renderer/Renderer.h"
#include "renderer/backend/ProgramState.h"

using namespace cocos2d;
using power_trace::Stretch;

namespace {

// Must match the FLOAT2 attribute set below: two 4-byte floats, with no padding between vertices.
constexpr std::size_t kVertexBytes = 8;  // x, y floats

// Components are scaled from 0..255 to 0..1, so 51 becomes 0.2; opacity is a fraction already and
// passes through.
Color4F channelColour(const TraceChannel& channel, float opacity) {
    return Color4F(channel.color.r / 255.0f, channel.color.g / 255.0f, channel.color.b / 255.0f, opacity);
}

// The live trace's stretch: only while a frozen trace is previewed.
Stretch liveStretch(const AppState& state, float width) {
    if (!state.powerTriggered)
        return {};
    return power_trace::previewStretch(state.hardwareInfo.timeScales, state.frozenTimeScaleIndex,
                                       state.viewTimeScaleIndex, state.frozenTriggerPosition,
                                       state.viewTriggerPosition, width);
}

// The reference was grabbed at its own time scale: shown at the previewed one
// during a preview, else at the current one.
Stretch referenceStretch(const AppState& state, float width) {
    const std::vector<float>& scales = state.hardwareInfo.timeScales;
    if (state.powerTriggered)
        return power_trace::previewStretch(scales, state.referenceTimeScaleIndex, state.viewTimeScaleIndex,
                                           state.frozenTriggerPosition, state.viewTriggerPosition, width);
    return power_trace::scaleStretch(scales, state.referenceTimeScaleIndex,
                                     state.powerSettings.timeScaleIndex);
}

}  // namespace

PowerLayer::PowerLayer() = default;

PowerLayer::~PowerLayer() {
    // The pipeline descriptor holds a bare pointer, so the reference that new gave
    // createTraceCommand has to be returned here, while commands_ still exists.
    for (auto& command : commands_) {
        CC_SAFE_RELEASE(command->getPipelineDescriptor().programState);
    }
}

bool PowerLayer::init() {
    if (!Layer::init())
        return false;
    lastFrameInterval_ = 0.0f;
    FileUtils* files = FileUtils::getInstance();
    const std::string vertexPath = files->fullPathForFilename("shaders/PowerLayerShader.vsh");
    const std::string fragmentPath = files->fullPathForFilename("shaders/PowerLayerShader.fsh");
    if (!vertexPath.empty() && !fragmentPath.empty()) {
        vertexSource_ = files->getStringFromFile(vertexPath);
        fragmentSource_ = files->getStringFromFile(fragmentPath);
        // Compiles the program now rather than in the first frame with data; the program cache
        // keeps it after this state goes.
        RefPtr<backend::ProgramState>::adopt(new backend::ProgramState(vertexSource_, fragmentSource_));
    }
    scheduleUpdate();
    return true;
}

void PowerLayer::update(float dt) {
    Layer::update(dt);
    AppState& state = *AppState::getInstance();
    {
        // drawLiveTrace nests the two locks in this same order; reversing it in one place could
        // deadlock two threads that hold one lock each.
        SpinLockGuard measurement(state.measurementDataLock);
        SpinLockGuard power(state.powerDataLock);
        processTraces();
    }
    lastFrameInterval_ = dt;
}

void PowerLayer::processTraces() {
    AppState& state = *AppState::getInstance();
    if (!state.powerTraceUpdated)
        return;
    const float width = getContentSize().width;
    TraceHistory& trace = state.powerTrace;
    if (state.isRollingMode()) {
        power_trace::buildRollingStrip(trace.rollingHistory, state.hardwareInfo.powerTracePoints, width,
                                       trace.processedRollingHistory);
    } else {
        // Converted chunks are skipped by count: with 3 processed and 5 raw, only raw chunks 3 and
        // 4 are converted. This works only while both lists lose the same chunks at the front, as
        // in drawLiveTrace. Each new chunk also gets an opacity, so alpha matches processedHistory
        // index for index.
        for (std::size_t i = trace.processedHistory.size(); i < trace.history.size(); ++i) {
            trace.processedHistory.push_back(power_trace::chunkVertices(trace.history[i], width));
            trace.alpha.push_back(1.0f);
        }
    }
    // Cleared while update still holds both locks, so a writer that sets the flag under either of
    // them cannot have it cleared before its samples are converted.
    state.powerTraceUpdated = false;
}

void PowerLayer::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
    Layer::draw(renderer, transform, flags);
    commandCursor_ = 0;
    drawLiveTrace(renderer, transform);
    drawReferenceTrace(renderer, transform);
}

// A vertex is translated first and then scaled. The x translation makes up for scaling about the
// left edge, so the plot's centre stays in place: with width 100, sx = 2 and no shift it is -25,
// so x = 50 stays at 2 * (50 - 25) = 50 and x = 75 moves to 100. The shift therefore counts in
// unstretched points, while the offset is not stretched, as y keeps scale 1. stretch.sx must not
// be 0.
Mat4 PowerLayer::modelTransform(const Mat4& transform, const Stretch& stretch, float offset) const {
    const float width = getContentSize().width;
    Mat4 scale, translation;
    Mat4::createScale(stretch.sx, 1.0f, 1.0f, &scale);
    Mat4::createTranslation((1.0f / stretch.sx - 1.0f) * width / 2.0f + stretch.shift, offset, 0.0f,
                            &translation);
    return transform * scale * translation;
}

void PowerLayer::drawLiveTrace(Renderer* renderer, const Mat4& transform) {
    AppState& state = *AppState::getInstance();
    SpinLockGuard measurement(state.measurementDataLock);
    const HardwareInfo& info = state.hardwareInfo;
    TraceHistory& trace = state.powerTrace;
    const float width = getContentSize().width;
    const float offset = state.powerChannel.offset;
    const Stretch stretch = liveStretch(state, width);
    const Mat4 model = modelTransform(transform, stretch, offset);
    const int slots = info.powerTracePoints;
    const bool rolling = state.isRollingMode();

    if (rolling) {
        drawStrip(renderer, model, trace.processedRollingHistory, slots,
                  channelColour(state.powerChannel, 1.0f));
    } else {
        const float step = power_trace::fadeStep(state.powerSettings.persistenceTime, info.segmentCounts[0],
                                                 info.powerTraceSeconds, lastFrameInterval_);
        std::vector<std::size_t> counts;
        counts.reserve(trace.processedHistory.size());
        for (const std::vector<float>& chunk : trace.processedHistory)
            counts.push_back(chunk.size() / 2);
        const power_trace::FadeFrame frame = power_trace::fadeChunks(trace.alpha, counts, step);
        // Drawn before anything is erased, since d.chunk indexes processedHistory as it stands
        // now.
        for (const auto& d : frame.draws)
            drawChunk(renderer, model, trace.processedHistory[d.chunk],
                      channelColour(state.powerChannel, d.opacity));
        // lastFaded is an index: 2 means that chunks 0 to 2 go, three entries from the front of
        // each list. A negative value means that nothing is dropped.
        if (frame.lastFaded >= 0) {
            SpinLockGuard power(state.powerDataLock);
            const std::size_t faded = static_cast<std::size_t>(frame.lastFaded) + 1;
            trace.processedHistory.erase(trace.processedHistory.begin(),
                                         trace.processedHistory.begin() + static_cast<std::ptrdiff_t>(faded));
            trace.alpha.erase(trace.alpha.begin(), trace.alpha.begin() + static_cast<std::ptrdiff_t>(faded));
            // Dropping the raw chunks too keeps processTraces from converting them again, as it
            // resumes at processedHistory.size(). The min keeps the range valid when the raw
            // history is the shorter list.
            trace.history.erase(
                trace.history.begin(),
                trace.history.begin() + static_cast<std::ptrdiff_t>(std::min(faded, trace.history.size())));
        }
    }

    // Both traces write the same cursor cells, so cursorTrace lets only one do it: 0 the live
    // trace here, 1 the reference in drawReferenceTrace.
    if (state.powerSettings.cursorTrace == 0) {
        if (rolling) {
            const int points = static_cast<int>(trace.processedRollingHistory.size() / 2);
            const int m = std::min(points, slots);
            if (m >= 2)
                writeCursorValues(trace.processedRollingHistory.data() + 2 * (points - m), m, stretch,
                                  offset);
        } else if (!trace.processedHistory.empty()) {
            const std::vector<float>& newest = trace.processedHistory.back();
            writeCursorValues(newest.data(), static_cast<int>(newest.size() / 2), stretch, offset);
        }
    }
}

void PowerLayer::drawReferenceTrace(Renderer* renderer, const Mat4& transform) {
    AppState& state = *AppState::getInstance();
    if (!state.referenceChannel.visible || !state.referenceIsValid)
        return;
    SpinLockGuard measurement(state.measurementDataLock);
    TraceHistory& trace = state.referenceTrace;
    const float width = getContentSize().width;
    const float offset = state.referenceChannel.offset;
    const Stretch stretch = referenceStretch(state, width);
    const Mat4 model = modelTransform(transform, stretch, offset);
    // Decided by the scale the reference was grabbed at, not by the live mode, so a rolling
    // reference stays a strip when the live trace has switched to chunks.
    const bool rolling = state.referenceTimeScaleIndex < state.hardwareInfo.rollingScaleIndex;
    const int slots = state.referenceMaxRollPointsNeeded;

    if (rolling) {
        drawStrip(renderer, model, trace.processedRollingHistory, slots,
                  channelColour(state.referenceChannel, 1.0f));
    } else {
        // Adds opacity 1 for chunks without an entry and leaves existing entries alone; otherwise
        // alpha[j] could run past the end.
        trace.alpha.resize(trace.processedHistory.size(), 1.0f);
        for (std::size_t j = 0; j < trace.processedHistory.size(); ++j) {
            if (trace.alpha[j] > 0.0f)
                drawChunk(renderer, model, trace.processedHistory[j],
                          channelColour(state.referenceChannel, trace.alpha[j]));
        }
    }

    if (state.powerSettings.cursorTrace == 1) {
        if (rolling) {
            const int points = static_cast<int>(trace.processedRollingHistory.size() / 2);
            const int m = std::min(points, static_cast<int>(state.hardwareInfo.powerTracePoints));
            if (m >= 2)
                writeCursorValues(trace.processedRollingHistory.data() + 2 * (points - m), m, stretch,
                                  offset);
        } else if (!trace.processedHistory.empty()) {
            const std::vector<float>& newest = trace.processedHistory.back();
            writeCursorValues(newest.data(), static_cast<int>(newest.size() / 2), stretch, offset);
        }
    }
}

void PowerLayer::drawStrip(Renderer* renderer, const Mat4& model, const std::vector<float>& strip, int slots,
                           const Color4F& colour) {
    const int points = static_cast<int>(strip.size() / 2);
    const int m = std::min(points, slots);
    if (m < 2)
        return;
    const float width = getContentSize().width;
    const float height = getContentSize().height;
    const HardwareInfo& info = AppState::getInstance()->hardwareInfo;
    const std::size_t count = static_cast<std::size_t>(m);
    vertexBuffer_.resize(count * 2);
    // x depends only on point count, width and slots, so a trace of the same layout reuses it and
    // just the levels are rewritten. Slots belong to the key because chunks space their points
    // differently; their marker -1 cannot match a strip, whose slots are at least 2 here.
    if (bufferVertexCount_ != count || bufferWidth_ != width || bufferSlots_ != slots) {
        for (int i = 0; i < m; ++i)
            vertexBuffer_[2 * static_cast<std::size_t>(i)] = power_trace::stripX(i, m, slots, width);
        bufferVertexCount_ = count;
        bufferWidth_ = width;
        bufferSlots_ = slots;
    }
    for (std::size_t i = 0; i < count; ++i)
        vertexBuffer_[2 * i + 1] =
            power_trace::mapLevel(strip[2 * i + 1], info.powerRangeLow, info.powerRangeHigh, height);
    if (CustomCommand* command = nextCommand()) {
        submitTraceCommand(command, model, vertexBuffer_.data(), count, colour);
        renderer->addCommand(command);
    }
}

void PowerLayer::drawChunk(Renderer* renderer, const Mat4& model, const std::vector<float>& chunk,
                           const Color4F& colour) {
    const std::size_t count = chunk.size() / 2;
    // A single point makes no line, and count - 1 would be a zero divisor below.
    if (count < 2)
        return;
    const float width = getContentSize().width;
    const float height = getContentSize().height;
    const HardwareInfo& info = AppState::getInstance()->hardwareInfo;
    vertexBuffer_.resize(count * 2);
    if (bufferVertexCount_ != count || bufferWidth_ != width || bufferSlots_ != -1) {
        // Spreads the points from edge to edge: 5 points over a width of 400 lie at 0, 100, 200,
        // 300 and 400. The x values stored in the chunk are not read.
        const float step = width / static_cast<float>(count - 1);
        for (std::size_t i = 0; i < count; ++i)
            vertexBuffer_[2 * i] = static_cast<float>(i) * step;
        bufferVertexCount_ = count;
        bufferWidth_ = width;
        bufferSlots_ = -1;
    }
    for (std::size_t i = 0; i < count; ++i)
        vertexBuffer_[2 * i + 1] =
            power_trace::mapLevel(chunk[2 * i + 1], info.powerRangeLow, info.powerRangeHigh, height);
    if (CustomCommand* command = nextCommand()) {
        submitTraceCommand(command, model, vertexBuffer_.data(), count, colour);
        renderer->addCommand(command);
    }
}

void PowerLayer::writeCursorValues(const float* points, int m, const Stretch& stretch, float offset) {
    AppState& state = *AppState::getInstance();
    const CursorSettings& cursors = state.cursorSettings;
    // The cells keep their previous values on this return.
    if (!cursors.cursorsOn || !cursors.verticalOn || m < 2)
        return;
    const float width = getContentSize().width;
    const float height = getContentSize().height;
    const HardwareInfo& info = state.hardwareInfo;
    std::array<float, AppState::kCursorTraceValueCount>& cells = state.cursorTraceValues;
    for (int cursor = 0; cursor < 2; ++cursor) {
        // Cursor positions are fractions of the width: 0.25 on a width of 400 reads the trace at
        // 100 points from the left.
        const power_trace::CursorReading r =
            power_trace::readAtCursor(points, m, cursors.positions[cursor] * width, stretch, width);
        cells[cursor] = static_cast<float>(r.index);
        cells[3 + cursor] = r.value;
        // The same level mapping as the drawn vertices and the same offset as modelTransform, so
        // this height lies on the trace as drawn.
        cells[13 + cursor] =
            power_trace::mapLevel(r.value, info.powerRangeLow, info.powerRangeHigh, height) + offset;
    }
    cells[2] = static_cast<float>(m);
}

CustomCommand* PowerLayer::nextCommand() {
    // The pool grows to the largest number of traces queued in one draw. Growing may move the
    // unique_ptrs but not the commands they own, so pointers already given to the renderer stay
    // valid.
    if (commandCursor_ >= commands_.size())
        commands_.push_back(createTraceCommand());
    CustomCommand* command = commands_[commandCursor_++].get();
    const AppState& state = *AppState::getInstance();
    // Source alpha over one minus source alpha, so that a fading trace shows.
    command->init(getGlobalZOrder(), BlendFunc::ALPHA_NON_PREMULTIPLIED);
    command->setPrimitiveType(state.commonSettings.traceStyle == 0 ? backend::PrimitiveType::LINE_STRIP
                                                                   : backend::PrimitiveType::POINT);
    command->setDrawType(CustomCommand::DrawType::ARRAY);
    return command;
}

std::unique_ptr<CustomCommand> PowerLayer::createTraceCommand() {
    auto command = std::make_unique<CustomCommand>();
    // Each command needs its own program state: the renderer reads colour and matrix when it runs
    // the queue, after all traces were queued, so a shared state would show every trace with the
    // last values set.
    auto* programState = new backend::ProgramState(vertexSource_, fragmentSource_);
    command->getPipelineDescriptor().programState = programState;  // released by the destructor
    const int location = programState->getAttributeLocation("a_position");
    if (location >= 0)
        programState->getVertexLayout()->setAttribute("a_position", location, backend::VertexFormat::FLOAT2,
                                                      0, false);
    programState->getVertexLayout()->setLayout(kVertexBytes);
    return command;
}

void PowerLayer::submitTraceCommand(CustomCommand* command, const Mat4& model, const float* vertices,
                                    std::size_t count, const Color4F& colour) {
    backend::ProgramState* programState = command->getPipelineDescriptor().programState;
    const int location = programState->getAttributeLocation("a_position");
    if (location >= 0)
        programState->getVertexLayout()->setAttribute("a_position", location, backend::VertexFormat::FLOAT2,
                                                      0, false);
    programState->getVertexLayout()->setLayout(kVertexBytes);
    // The buffer only grows: a capacity of 400 also serves 300 points, and the draw info below
    // keeps the stale 100 from being drawn.
    if (command->getVertexCapacity() < count)
        command->createVertexBuffer(kVertexBytes, count, CustomCommand::BufferUsage::DYNAMIC);
    command->updateVertexBuffer(vertices, count * kVertexBytes);
    command->setVertexDrawInfo(0, count);
    const Mat4 mvp = Director::getInstance()->getMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION) * model;
    programState->setUniform(programState->getUniformLocation("u_MVPMatrix"), mvp.m, sizeof(mvp.m));
    const float rgba[4] = {colour.r, colour.g, colour.b, colour.a};
    programState->setUniform(programState->getUniformLocation("u_color"), rgba, sizeof(rgba));
}

// The renderer holds pointers to the two commands in clip_ until its queue has run, which is why
// clip_ is a member and not a local.
void PowerLayer::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    // One point taller than the layer, so a trace along the top edge still shows.
    clip_.visit(this, renderer, 1.0f, [&] { Layer::visit(renderer, parentTransform, parentFlags); });
}
