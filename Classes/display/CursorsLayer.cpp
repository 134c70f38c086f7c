/*
 * Draws two pairs of measurement cursors over a plot and lets a finger drag them. The positions,
 * the active cursor and the on/off switches live in AppState's cursorSettings, so the layer itself
 * keeps little more than which pairs the current drag moves. Positions are fractions of the
 * layer's width or height: drawing multiplies by the size and dragging divides by it. A touch
 * passes through onTouchBegan, which picks the cursor and pairs, then onTouchMoved, which writes
 * new fractions that the next draw picks up. The geometry of hits and moves comes from
 * measurement_cursors.
 */
#include "display/CursorsLayer.h"

#include "2d/DrawNode.h"
#include "base/Director.h"
#include "base/EventDispatcher.h"
#include "base/EventListenerTouchOneByOne.h"
#include "base/RefPtr.h"
#include "base/Touch.h"
#include "core/AppState.h"
#include "display/WaveType.h"
#include "platform/Device.h"
#include "platform/GLView.h"

using namespace cocos2d;
namespace mc = measurement_cursors;

namespace {

constexpr int kVerticalDashes = 40;
constexpr int kHorizontalDashes = 50;
constexpr float kDashLength = 0.66f;  // of a dash period
const Color4F kSpectrumCursorColour(1.0f, 1.0f, 130.0f / 255.0f, 1.0f);
const Color4F kTimeCursorColour(0.0f, 1.0f, 1.0f, 1.0f);  // the waterfall's horizontal lines

// Copies the stored fractions into the array type the hit tests take. The loop runs to that
// array's size, so settings.positions must hold at least as many entries.
mc::Positions positionsOf(const CursorSettings& settings) {
    mc::Positions p{};
    for (std::size_t i = 0; i < p.size(); ++i)
        p[i] = settings.positions[i];
    return p;
}

// Any stored value but 1 counts as cursor 0, so both this index and its partner, 1 minus it, stay
// within the pair.
int activeOf(const CursorSettings& settings) {
    return settings.activeCursor == 1 ? 1 : 0;
}

}  // namespace

CursorsLayer::CursorsLayer() : colour_(0, 255, 0) {}

CursorsLayer::~CursorsLayer() = default;

// A missing draw node does not fail the set-up: draw then returns early, while touches can still
// move the cursors.
bool CursorsLayer::init() {
    if (!Layer::init())
        return false;
    drawNode_ = DrawNode::create();
    if (drawNode_)
        addChild(drawNode_.get());
    auto* listener = EventListenerTouchOneByOne::create();
    // Swallowing applies only to touches onTouchBegan claims; one that misses the cursors goes on
    // to the listeners below.
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [this](Touch* t, Event* e) { return onTouchBegan(t, e); };
    listener->onTouchMoved = [this](Touch* t, Event* e) { onTouchMoved(t, e); };
    listener->onTouchEnded = [this](Touch* t, Event* e) { onTouchEnded(t, e); };
    listener->onTouchCancelled = [this](Touch* t, Event* e) { onTouchCancelled(t, e); };
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
    return true;
}

float CursorsLayer::hitRadius() const {
    Director* director = Director::getInstance();
    const GLView* view = director->getOpenGLView();
    const float frameWidth = view ? view->getFrameSize().width : 0.0f;
    const float designWidth = view ? view->getDesignResolutionSize().width : 0.0f;
    // Written as a negated test so that NaN is caught along with zero. Equal widths of 1 then
    // stand in, and no zero width reaches the calculation.
    if (!(frameWidth > 0.0f) || !(designWidth > 0.0f))
        return mc::hitRadius(static_cast<float>(Device::getDPI()), 1.0f, 1.0f);
    return mc::hitRadius(static_cast<float>(Device::getDPI()), designWidth, frameWidth);
}

// In spectrum mode 1 the colour is fixed; otherwise it follows the trace the cursors read, 0 or 1.
// Any other trace number falls back to colour_, which the constructor sets to green.
Color4F CursorsLayer::cursorColour() const {
    const AppState& state = *AppState::getInstance();
    if (state.commonSettings.spectrumMode == 1)
        return kSpectrumCursorColour;
    const int32_t trace = state.powerSettings.cursorTrace;
    const RgbColor* c = trace == 0   ? &state.powerChannel.color
                        : trace == 1 ? &state.referenceChannel.color
                                     : nullptr;
    if (!c)
        return Color4F(colour_, 1.0f);
    return Color4F(Color3B(c->r, c->g, c->b), 1.0f);
}

// Puts short horizontal ticks where the cursor at x meets the traces, 1/50 of the width across: 10
// points on a 500 point layer. The stored trace values serve directly as y, unscaled. The colour
// passed in is used only for the power plot; spectrum ticks take their trace's own colour. The
// caller must have checked drawNode_.
void CursorsLayer::drawMarkers(float x, int cursor, const Color4F& colour) {
    const AppState& state = *AppState::getInstance();
    const float half = getContentSize().width / 50.0f / 2.0f;
    auto marker = [&](float y, const Color4F& c) {
        drawNode_->drawLine(Vec2(x - half, y), Vec2(x + half, y), c);
    };
    switch (kind()) {
        case mc::PlotKind::Waterfall:
            break;
        case mc::PlotKind::Power:
            marker(state.cursorTraceValues[13 + cursor], colour);
            break;
        case mc::PlotKind::Spectrum:
            for (uint8_t type : state.spectrumSettings.waveTypes) {
                if (type < static_cast<uint8_t>(WaveType::Raw) ||
                    type > static_cast<uint8_t>(WaveType::MinHold))
                    continue;  // none and the heat map cross no cursor
                const std::size_t table = wave_type::tableIndex(static_cast<WaveType>(type));
                const RgbColor& c = state.spectrumSettings.traceColors[table];
                // Each trace has two neighbouring values, one per cursor: table 2 with cursor 1
                // reads entry 13 + 4 + 1 = 18.
                marker(state.cursorTraceValues[13 + 2 * table + static_cast<std::size_t>(cursor)],
                       Color4F(Color3B(c.r, c.g, c.b), 1.0f));
            }
            break;
    }
}

// Rebuilds all lines every frame from the settings, so no other code has to announce a change. The
// draw node is a child visited after this call, so it shows the new lines in the same frame.
void CursorsLayer::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
    Layer::draw(renderer, transform, flags);
    if (!drawNode_)
        return;
    const AppState& state = *AppState::getInstance();
    const CursorSettings& settings = state.cursorSettings;
    drawNode_->clear();
    drawNode_->setVisible(settings.cursorsOn != 0);

    const float width = getContentSize().width;
    const float height = getContentSize().height;
    const int a = activeOf(settings);
    const int o = 1 - a;
    const mc::ShownPairs shown = mc::shownPairs(kind(), settings.verticalOn != 0, settings.horizontalOn != 0);
    const Color4F colour = cursorColour();

    // The active cursor is solid and the other dashed. The vertical pair uses entries 0 and 1 of
    // positions.
    if (shown.verticalLines) {
        const float xa = settings.positions[a] * width;
        const float xo = settings.positions[o] * width;
        drawNode_->drawLine(Vec2(xa, 0.0f), Vec2(xa, height), colour);
        drawMarkers(xa, a, colour);
        const float period = height / kVerticalDashes;
        for (int i = 0; i < kVerticalDashes; ++i)
            drawNode_->drawLine(Vec2(xo, i * period), Vec2(xo, (i + kDashLength) * period), colour);
        drawMarkers(xo, o, colour);
    }
    if (shown.horizontalLines) {
        // The horizontal pair starts at an offset that depends on the plot kind; a and o pick the
        // cursor within it.
        const int base = mc::horizontalPairBase(kind());
        const float ya = settings.positions[base + a] * height;
        const float yo = settings.positions[base + o] * height;
        const bool timeCursors = kind() == mc::PlotKind::Waterfall && state.commonSettings.spectrumMode == 1;
        const Color4F lineColour = timeCursors ? kTimeCursorColour : colour;
        drawNode_->drawLine(Vec2(0.0f, ya), Vec2(width, ya), lineColour);
        const float period = width / kHorizontalDashes;
        for (int i = 0; i < kHorizontalDashes; ++i)
            drawNode_->drawLine(Vec2(i * period, yo), Vec2((i + kDashLength) * period, yo), lineColour);
    }
}

// Tests a point in the layer's own coordinates without starting a drag or changing the active
// cursor. Unlike onTouchBegan, it ignores running actions and touchActive.
bool CursorsLayer::isTouchOnCursor(const Vec2& point) const {
    const CursorSettings& settings = AppState::getInstance()->cursorSettings;
    if (!settings.cursorsOn)
        return false;
    const mc::ShownPairs shown = mc::shownPairs(kind(), settings.verticalOn != 0, settings.horizontalOn != 0);
    return mc::isOnCursor(point.x, point.y, getContentSize().width, getContentSize().height, hitRadius(),
                          positionsOf(settings), shown, mc::horizontalPairBase(kind()));
}

bool CursorsLayer::onTouchBegan(Touch* touch, Event*) {
    AppState& state = *AppState::getInstance();
    if (getNumberOfRunningActions() > 0 || state.touchActive)
        return false;
    CursorSettings& settings = state.cursorSettings;
    if (!settings.cursorsOn)
        return false;
    const Vec2 p = convertTouchToNodeSpace(touch);
    const mc::ShownPairs shown = mc::shownPairs(kind(), settings.verticalOn != 0, settings.horizontalOn != 0);
    const mc::DragStart start =
        mc::beginDrag(p.x, p.y, getContentSize().width, getContentSize().height, hitRadius(),
                      positionsOf(settings), activeOf(settings), shown, mc::horizontalPairBase(kind()));
    if (!start.claimed)
        return false;
    // The pairs chosen here hold for the whole drag. The touched cursor becomes the active one and
    // stays so after the finger lifts.
    draggingVerticalLines_ = start.verticalLines;
    draggingHorizontalLines_ = start.horizontalLines;
    settings.activeCursor = static_cast<uint8_t>(start.activeCursor);
    return true;
}

void CursorsLayer::onTouchMoved(Touch* touch, Event*) {
    AppState& state = *AppState::getInstance();
    // Moves are skipped but the drag stays open. Each delta covers only the step since the
    // previous touch event, so skipped movement is not made up later.
    if (state.touchActive)
        return;
    CursorSettings& settings = state.cursorSettings;
    const Vec2 delta = touch->getDelta();
    const int a = activeOf(settings);
    const int o = 1 - a;
    const bool tracking = settings.tracking != 0;
    // Asked again on each move, so a pair switched off during a drag stops moving.
    const mc::ShownPairs shown = mc::shownPairs(kind(), settings.verticalOn != 0, settings.horizontalOn != 0);
    // Both fractions go through movePair and are stored back, as tracking concerns the partner
    // too. On a 500 point wide layer, a 25 point step is a fraction of 0.05.
    auto move = [&](int activeIndex, int otherIndex, float fraction) {
        float active = settings.positions[activeIndex];
        float other = settings.positions[otherIndex];
        mc::movePair(active, other, fraction, tracking);
        settings.positions[activeIndex] = active;
        settings.positions[otherIndex] = other;
    };
    if (shown.verticalLines && draggingVerticalLines_)
        move(a, o, delta.x / getContentSize().width);
    if (shown.horizontalLines && draggingHorizontalLines_) {
        const int base = mc::horizontalPairBase(kind());
        move(base + a, base + o, delta.y / getContentSize().height);
    }
}

void CursorsLayer::onTouchEnded(Touch*, Event*) {
    draggingHorizontalLines_ = false;
    draggingVerticalLines_ = false;
}

// A cancelled drag keeps the positions reached so far; nothing is rolled back.
void CursorsLayer::onTouchCancelled(Touch*, Event*) {
    draggingHorizontalLines_ = false;
    draggingVerticalLines_ = false;
}
