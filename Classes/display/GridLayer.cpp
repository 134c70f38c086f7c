#include "display/GridLayer.h"

#include <array>
#include <cmath>
#include <set>
#include <vector>

#include "2d/DrawNode.h"
#include "base/Director.h"
#include "base/RefPtr.h"
#include "renderer/Renderer.h"

using namespace cocos2d;

GridLayer* GridLayer::create() {
    return cocos2d::create<GridLayer>();
}

GridLayer::GridLayer() {
    settings_.horizontalLineSpacing = 0.0f;
    settings_.leftTickSpacing = 0.0f;
}

GridLayer::~GridLayer() = default;

bool GridLayer::init() {
    if (!Layer::init())
        return false;
    settings_.horizontalLineOrigin = 0.0f;
    settings_.horizontalLineSpacing = 400.0f;
    settings_.leftTickOrigin = 0.0f;
    settings_.leftTickSpacing = 400.0f;
    redraw();
    return true;
}

void GridLayer::redraw() {
    if (!drawNode_) {
        drawNode_ = DrawNode::create();
        if (!drawNode_)
            return;
        // Every line is opaque (alpha 1) and the layer is never faded, so the lines replace
        // what is under them: drawn unblended, the rasterizer does not read the frame back.
        drawNode_->setBlendFunc(BlendFunc::DISABLE);
        addChild(drawNode_);
    }
    drawNode_->clear();
    ++redrawCount_;
    const Size& size = getContentSize();
    const std::vector<Graticule::Line> lines = Graticule::lines(settings_, size.width, size.height);
    // A line that a later one repeats end for end is painted over pixel for pixel, as the lines
    // are opaque and unblended: the last one drawn decides. A major line lies on every fifth
    // minor line and the border on the outer major lines, so about a sixth of the length is
    // drawn twice; the rasterizer fills each of those pixels for nothing.
    std::vector<bool> repeatedLater(lines.size(), false);
    std::set<std::array<float, 4>> later;
    for (std::size_t i = lines.size(); i-- > 0;) {
        const Graticule::Line& line = lines[i];
        // A line with a non-finite end is drawn as it comes (and has no order among the others).
        if (std::isfinite(line.x0) && std::isfinite(line.y0) && std::isfinite(line.x1) &&
            std::isfinite(line.y1))
            repeatedLater[i] = !later.insert({line.x0, line.y0, line.x1, line.y1}).second;
    }
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (repeatedLater[i])
            continue;
        const Graticule::Line& line = lines[i];
        drawNode_->drawLine(Vec2(line.x0, line.y0), Vec2(line.x1, line.y1),
                            Color4F(line.grey, line.grey, line.grey, 1.0f));
    }
}

void GridLayer::setFlag(bool Graticule::Settings::*flag, bool value) {
    if (settings_.*flag == value)
        return;
    settings_.*flag = value;
    redraw();
}

void GridLayer::setShowCrosshair(bool show) {
    setFlag(&Graticule::Settings::showCrosshair, show);
}
void GridLayer::setShowMajorTicks(bool show) {
    setFlag(&Graticule::Settings::showMajorTicks, show);
}
void GridLayer::setShowMinorTicks(bool show) {
    setFlag(&Graticule::Settings::showMinorTicks, show);
}
void GridLayer::setShowMajorGrid(bool show) {
    setFlag(&Graticule::Settings::showMajorGrid, show);
}
void GridLayer::setShowMinorGrid(bool show) {
    setFlag(&Graticule::Settings::showMinorGrid, show);
}
void GridLayer::setShowHorizontalLines(bool show) {
    setFlag(&Graticule::Settings::showHorizontalLines, show);
}
void GridLayer::setShowVerticalLines(bool show) {
    setFlag(&Graticule::Settings::showVerticalLines, show);
}
void GridLayer::setLeftTicksUseOwnScale(bool own) {
    setFlag(&Graticule::Settings::leftTicksUseOwnScale, own);
}
void GridLayer::setFixedDivisions(bool fixed) {
    setFlag(&Graticule::Settings::fixedDivisions, fixed);
}

void GridLayer::setHorizontalLineScale(float origin, float spacing) {
    // Written as equality tests so that a NaN (never equal) always redraws.
    if (origin == settings_.horizontalLineOrigin && spacing == settings_.horizontalLineSpacing)
        return;
    settings_.horizontalLineOrigin = origin;
    settings_.horizontalLineSpacing = spacing;
    redraw();
}

void GridLayer::setLeftTickScale(float origin, float spacing) {
    if (origin == settings_.leftTickOrigin && spacing == settings_.leftTickSpacing)
        return;
    settings_.leftTickOrigin = origin;
    settings_.leftTickSpacing = spacing;
    redraw();
}

void GridLayer::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    if (!isVisible())
        return;
    beginScissorCommand_.init(getGlobalZOrder());
    beginScissorCommand_.func = [this] { onBeforeVisitScissor(); };
    renderer->addCommand(&beginScissorCommand_);
    Layer::visit(renderer, parentTransform, parentFlags);
    endScissorCommand_.init(getGlobalZOrder());
    endScissorCommand_.func = [this] { onAfterVisitScissor(); };
    renderer->addCommand(&endScissorCommand_);
}

void GridLayer::onBeforeVisitScissor() {
    Renderer* renderer = Director::getInstance()->getRenderer();
    renderer->setScissorTest(true);
    renderer->setScissorRect(getPositionX(), getPositionY(), getContentSize().width, getContentSize().height);
}

void GridLayer::onAfterVisitScissor() {
    Director::getInstance()->getRenderer()->setScissorTest(false);
}
