#include "scene/ToolBarGeometry.h"

#include <algorithm>

namespace {

// The status corner ends at the window's edge: a glyph's ink may reach past its
// advance, so the live text keeps this many points of room on both sides.
constexpr float kLiveLabelMargin = 2.0f;
// The connection icon is a quarter of the bar's height.
constexpr float kConnectionIconShare = 0.25f;

float widthOf(const ToolBarGeometry::Image& image, float scale) {
    return image ? image->width * scale : 0.0f;
}

float iconScaleFor(const ToolBarGeometry::Measures& measures) {
    const ToolBarGeometry::Image& icon = measures.connectionIcon;
    return icon && icon->height > 0.0f ? kConnectionIconShare * measures.height / icon->height : 1.0f;
}

// The handle, eight buttons and the status corner: separate demo and settings buttons.
float wideLayoutWidth(const ToolBarGeometry::Measures& measures) {
    const float scale = ToolBarGeometry::buttonScale(measures);
    const float handleWidth = measures.handle.width * scale;
    const float modeWidth = widthOf(measures.mode, scale);
    const float iconWidth = widthOf(measures.connectionIcon, iconScaleFor(measures));
    return handleWidth + 8.0f * modeWidth + 1.5f * iconWidth;
}

}  // namespace

float ToolBarGeometry::buttonScale(const Measures& measures) {
    return measures.handle.height > 0.0f ? measures.height / measures.handle.height : 1.0f;
}

bool ToolBarGeometry::fitsWideLayout(const Measures& measures) {
    return measures.width >= wideLayoutWidth(measures);
}

cocos2d::Size ToolBarGeometry::buttonSize(const cocos2d::Size& image) const {
    return cocos2d::Size(image.width * scale, image.height * scale);
}

ToolBarGeometry ToolBarGeometry::compute(const Measures& measures) {
    ToolBarGeometry g;
    const float f = buttonScale(measures);
    g.scale = f;
    g.handleSize = g.buttonSize(measures.handle);
    const float handleWidth = g.handleSize.width;
    const float required = wideLayoutWidth(measures);
    g.wide = measures.width >= required;
    if (g.wide && measures.spacer) {
        g.spacerSize = cocos2d::Size(std::max(0.0f, measures.width - required), measures.spacer->height * f);
    }

    float left = 0.0f;
    for (const Image* image : {&measures.mode, &measures.cursors, &measures.measure, &measures.trigger}) {
        left += widthOf(*image, f);
    }
    left += g.spacerSize.width;
    left += widthOf(measures.demo, f);
    if (g.wide) {
        left += widthOf(measures.settings, f);
    }
    g.leftWidth = left;
    g.runWidth = widthOf(measures.run, f);
    const float switchWidth = widthOf(measures.switchButton, f);
    if (measures.status) {
        g.statusSize =
            cocos2d::Size(std::max(0.0f, measures.width - (left + g.runWidth + switchWidth) - handleWidth),
                          measures.status->height * f);
    }
    g.rightWidth = switchWidth + g.statusSize.width;
    g.leftX = handleWidth;
    g.middleX = handleWidth + left;
    g.rightX = handleWidth + left + g.runWidth;

    // The icon in the middle of the status button, the wheels halfway below it and the
    // live text halfway above.
    const float w = g.statusSize.width;
    const float h = g.statusSize.height;
    g.connectionIconScale = iconScaleFor(measures);
    g.connectionIconCentre = cocos2d::Vec2(w / 2.0f, h / 2.0f);
    float iconBottom = h / 2.0f;
    float iconTop = h / 2.0f;
    if (measures.connectionIcon) {
        const float iconHeight = measures.connectionIcon->height;
        iconBottom = h / 2.0f - g.connectionIconScale * (iconHeight * 0.5f);
        iconTop = g.connectionIconScale * iconHeight + iconBottom;
    }
    g.wheelCentre = cocos2d::Vec2(w / 2.0f, iconBottom / 2.0f);
    g.liveLabelCentre = cocos2d::Vec2(w / 2.0f, (h + iconTop) / 2.0f);
    const float room = std::max(0.0f, w - 2.0f * kLiveLabelMargin);
    if (measures.liveTextWidth > room && measures.liveTextWidth > 0.0f) {
        g.liveLabelScale = room / measures.liveTextWidth;
    }
    return g;
}
