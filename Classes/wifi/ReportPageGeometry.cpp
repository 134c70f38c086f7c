/*
 * Works out vertical positions by moving one y value down the page and recording line tops on the
 * way. The grade's top, from either function here, feeds reportFlow, whose screenshotTop can in
 * turn be the top edge given to reportScreenshotScale.
 */
#include "wifi/ReportPageGeometry.h"

#include <algorithm>

namespace {

using G = ReportPageGeometry;

// `count` line tops from `top` down, `step` apart.
std::vector<float> lineTops(float top, std::size_t count, float step) {
    std::vector<float> tops;
    tops.reserve(count);
    for (std::size_t k = 0; k < count; ++k) {
        tops.push_back(top);
        top -= step;
    }
    return tops;
}

}  // namespace

float ReportPageGeometry::paperGradeTop(float pageHeight, float logoHeight) {
    // On a 792-point page a 50-point logo gives 792 - 61.2 - 50 + 18 = 698.8.
    return pageHeight - kLogoTopMargin - std::max(kLogoMinHeight, logoHeight) + kGradeRise;
}

float ReportPageGeometry::screenGradeTop(float logoBottom, float titleBottom, float scale) {
    return std::min(logoBottom, titleBottom - kTitleClearance * scale);
}

ReportFlow reportFlow(const ReportLineCounts& lines, ReportMedium medium, float gradeTop, float scale) {
    const float s = scale;
    ReportFlow flow;
    float y = gradeTop - G::kSsidDrop * s;
    flow.ssidLines = lineTops(y, lines.ssid, G::kSsidStep * s);
    y -= G::kSsidStep * s * static_cast<float>(lines.ssid) + G::kTableGap * s;
    for (std::size_t k = 0; k < flow.rows.size(); ++k) {
        ReportFlow::Row& row = flow.rows[k];
        row.top = y;
        row.left = lineTops(y, lines.left[k], G::kRowStep * s);
        row.right = lineTops(y, lines.right[k], G::kRowStep * s);
        // Values of 1 and 3 lines take 51 points at scale 1; a row with both empty still takes 17,
        // for its labels.
        y -= G::kRowStep * s *
             static_cast<float>(
                 std::max<std::size_t>(std::max<std::size_t>(lines.left[k], 1), lines.right[k]));
    }
    if (lines.footnote > 0) {
        flow.footnoteLines = lineTops(y - G::kFootnoteGap * s, lines.footnote, G::kFootnoteStep * s);
        y -= G::kFootnoteGap * s + G::footnoteAdvance(medium) * s * static_cast<float>(lines.footnote);
    }
    flow.captionTop = y - G::kCaptionGap * s;
    y -= G::kCaptionGap * s;
    flow.screenshotTop = y - G::kScreenshotGap * s;
    return flow;
}

float reportScreenshotScale(float width, float height, float textWidth, float top, float lowest) {
    float f = width > textWidth ? textWidth / width : 1.0f;
    if (f * height > top - lowest) {
        // Replaces the width's factor, never raising it: 936 x 600 in a 468 width with 192 of room
        // goes from 0.5 to 0.32.
        f = std::max(0.0f, top - lowest) / height;
    }
    return f;
}
