#pragma once

#include "2d/Layer.h"
#include "base/Color.h"
#include "base/RefPtr.h"
#include "display/MeasurementCursors.h"

namespace cocos2d {
class DrawNode;
class EventListenerTouchOneByOne;
class Touch;
class Event;
}  // namespace cocos2d

// The two pairs of measurement cursors over one plot: vertical lines at two
// positions along the horizontal axis (frequency, or time on the power plot) and
// horizontal lines at two along the vertical axis (level, or time on the
// waterfall). The active cursor of each pair is solid, the other dashed; where a
// vertical cursor crosses a trace a short marker in the trace's colour shows the
// height the plot published in AppState::cursorTraceValues.
//
// The main scene builds one over each plot (construct, init, autorelease) and
// sets its plot kind. It reads CursorSettings every frame and writes the
// positions and the active cursor while a cursor is dragged; touches are claimed
// (and swallowed) only on a cursor, and ignored while AppState::touchActive says
// another layer runs a gesture. Main thread only; no locks (the settings and
// the cursor cells are written on the main thread only).
class CursorsLayer : public cocos2d::Layer {
  public:
    CursorsLayer();
    ~CursorsLayer() override;

    bool init() override;
    void draw(cocos2d::Renderer* renderer, const cocos2d::Mat4& transform, uint32_t flags) override;

    // (true, false) over the spectrum, (true, true) over the waterfall, (false, false)
    // over the power trace.
    void setSpectrumMode(bool on) { spectrumMode_ = on; }
    void setWaterfallMode(bool on) { waterfallMode_ = on; }

    // Whether a point in this layer's coordinates lies on a shown cursor (cursors on).
    bool isTouchOnCursor(const cocos2d::Vec2& point) const;

    bool onTouchBegan(cocos2d::Touch* touch, cocos2d::Event* event);
    void onTouchMoved(cocos2d::Touch* touch, cocos2d::Event* event);
    void onTouchEnded(cocos2d::Touch* touch, cocos2d::Event* event);
    void onTouchCancelled(cocos2d::Touch* touch, cocos2d::Event* event);

    cocos2d::DrawNode* drawNode() const { return drawNode_.get(); }
    // Points: 0.123 inch of the screen.
    float hitRadius() const;

  private:
    measurement_cursors::PlotKind kind() const {
        return measurement_cursors::plotKind(spectrumMode_, waterfallMode_);
    }
    cocos2d::Color4F cursorColour() const;
    void drawMarkers(float x, int cursor, const cocos2d::Color4F& cursorColour);

    cocos2d::RefPtr<cocos2d::DrawNode> drawNode_;  // and a child
    cocos2d::Color3B colour_;
    bool draggingHorizontalLines_ = false;
    bool draggingVerticalLines_ = false;
    bool spectrumMode_ = true;
    bool waterfallMode_ = false;
};
