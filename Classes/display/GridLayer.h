#pragma once

#include "2d/Layer.h"
#include "base/RefPtr.h"
#include "display/Graticule.h"
#include "renderer/CallbackCommand.h"

namespace cocos2d {
class DrawNode;
}

// The graticule of one plot: border box, grid lines, tick marks and an optional
// centre line in shades of grey (Graticule has the rules), drawn into one draw node
// that is rebuilt only when a setting changes. The main scene creates one under
// each plot, sizes it and calls the setters every frame; an unchanged value costs
// nothing. It reads nothing of AppState itself, and clips its drawing to its box.
class GridLayer : public cocos2d::Layer {
  public:
    // Constructed, initialised and autoreleased, or null.
    static GridLayer* create();

    bool init() override;

    // Rebuilds the drawing from the flags, scales and content size. A new content
    // size takes effect only through this call.
    void redraw();

    // Each stores its value and redraws when it differs from the stored one.
    void setShowCrosshair(bool show);
    void setShowMajorTicks(bool show);
    void setShowMinorTicks(bool show);
    void setShowMajorGrid(bool show);
    void setShowMinorGrid(bool show);
    void setShowHorizontalLines(bool show);
    void setShowVerticalLines(bool show);
    void setLeftTicksUseOwnScale(bool own);
    void setFixedDivisions(bool fixed);
    // Points: the y of one major division and the distance between major divisions
    // (minor ones at a fifth of it). Redraws when either value differs; a NaN always
    // differs.
    void setHorizontalLineScale(float origin, float spacing);
    void setLeftTickScale(float origin, float spacing);

    const Graticule::Settings& settings() const { return settings_; }
    cocos2d::DrawNode* drawNode() const { return drawNode_; }
    // How often the drawing was rebuilt.
    unsigned redrawCount() const { return redrawCount_; }

    void visit(cocos2d::Renderer* renderer, const cocos2d::Mat4& parentTransform,
               uint32_t parentFlags) override;

  protected:
    friend class cocos2d::CreateAccess;
    GridLayer();
    ~GridLayer() override;

  private:
    void setFlag(bool Graticule::Settings::*flag, bool value);
    void onBeforeVisitScissor();
    void onAfterVisitScissor();

    Graticule::Settings settings_;
    cocos2d::DrawNode* drawNode_ = nullptr;  // a child, created by the first redraw
    unsigned redrawCount_ = 0;
    cocos2d::CallbackCommand beginScissorCommand_;
    cocos2d::CallbackCommand endScissorCommand_;
};
