#pragma once

// The width of a panel: a share of the visible width, or, where the share is 0, a fixed number
// of points.
struct PanelWidth {
    float share = 0.0f;
    float points = 0.0f;

    float in(float visibleWidth) const { return share > 0.0f ? share * visibleWidth : points; }
};
