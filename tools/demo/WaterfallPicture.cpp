/*
 * Turns runs of dBm readings into pictures for looking at by eye. Both picture functions take the
 * point count from the first row, fit a whole number of pixels to each point, then paint in
 * layers, so what is drawn later covers what came before. Grid, traces and trigger line share one
 * level-to-pixel mapping, which keeps them aligned. A long run can be thinned by strongestPerRow
 * before it is drawn. The high level must lie above the low one, since their difference is a
 * divisor.
 */
#include "demo/WaterfallPicture.h"

#include <algorithm>
#include <cmath>

namespace {

// The instrument's rainbow: dark blue, blue, cyan, green, yellow, red.
uint32_t rainbow(float x) {
    static const float stops[][3] = {{0, 0, 40},  {0, 0, 255},   {0, 255, 255},
                                     {0, 255, 0}, {255, 255, 0}, {255, 0, 0}};
    // Five segments join the six stops: 0.5 becomes 2.5, halfway from cyan to green, giving (0,
    // 255, 128).
    x = std::clamp(x, 0.0f, 1.0f) * 5.0f;
    // Capped at 4 so that an input of 1 uses the last segment with f = 1 and stops[i + 1] stays
    // inside the table.
    int i = std::min(4, static_cast<int>(x));
    float f = x - i;
    uint32_t rgb = 0;
    for (int c = 0; c < 3; ++c) {
        float v = stops[i][c] + f * (stops[i + 1][c] - stops[i][c]);
        rgb = (rgb << 8) | static_cast<uint32_t>(std::lround(v));
    }
    return rgb;
}

// Rows count downwards, so the high level lands on `top` and the low one on top + height - 1.
// Levels outside the range are clamped to these edges. With -100 to 0 dBm over 240 rows from 0,
// -50 gives row 119.
int levelY(float dbm, float low, float high, int top, int height) {
    float f = (dbm - low) / (high - low);
    return top + height - 1 - static_cast<int>(std::lround(std::clamp(f, 0.0f, 1.0f) * (height - 1)));
}

void grid(PngImage& image, float low, float high, int top, int height) {
    // Starts at the first multiple of 10 inside the range: a low of -95 gives -90.
    for (float level = std::ceil(low / 10) * 10; level <= high; level += 10) {
        int y = levelY(level, low, high, top, height);
        for (int x = 0; x < image.width(); x += 2) {
            image.set(x, y, 0x303030);
        }
    }
}

void trace(PngImage& image, const std::vector<float>& values, int scale, float low, float high, int top,
           int height, uint32_t rgb) {
    // Joins neighbouring points at the middle of their columns; a single value draws nothing.
    for (size_t i = 1; i < values.size(); ++i) {
        int x0 = static_cast<int>(i - 1) * scale + scale / 2;
        int x1 = static_cast<int>(i) * scale + scale / 2;
        image.line(x0, levelY(values[i - 1], low, high, top, height), x1,
                   levelY(values[i], low, high, top, height), rgb);
    }
}

}  // namespace

PngImage waterfallPicture(const std::vector<std::vector<float>>& sweeps, float lowDbm, float highDbm) {
    size_t points = sweeps.empty() ? 1 : sweeps.front().size();
    // Whole pixels per point: 401 points get 2 each and a width of 802, while more than 1024
    // points get 1 each and widen the picture. Row height works likewise against 480.
    int scale = std::max(1, static_cast<int>(1024 / std::max<size_t>(points, 1)));
    int rowHeight = std::max(1, static_cast<int>(480 / std::max<size_t>(sweeps.size(), 1)));
    const int width = static_cast<int>(points) * scale;
    const int traceHeight = 240;
    const int gap = 6;
    const int height = traceHeight + gap + rowHeight * static_cast<int>(sweeps.size());
    PngImage image(width, height, 0x000000);

    std::vector<float> maxHold(points, -200.0f);
    std::vector<double> sum(points, 0.0);
    for (const auto& sweep : sweeps) {
        for (size_t i = 0; i < points && i < sweep.size(); ++i) {
            maxHold[i] = std::max(maxHold[i], sweep[i]);
            sum[i] += sweep[i];
        }
    }
    std::vector<float> average(points);
    for (size_t i = 0; i < points; ++i) {
        average[i] = sweeps.empty() ? lowDbm : static_cast<float>(sum[i] / sweeps.size());
    }
    grid(image, lowDbm, highDbm, 0, traceHeight);
    trace(image, maxHold, scale, lowDbm, highDbm, 0, traceHeight, 0xFFD000);
    trace(image, average, scale, lowDbm, highDbm, 0, traceHeight, 0x00C000);
    if (!sweeps.empty()) {
        trace(image, sweeps.back(), scale, lowDbm, highDbm, 0, traceHeight, 0xFFFFFF);
    }
    image.fillRect(0, traceHeight, width, gap, 0x202020);
    for (size_t row = 0; row < sweeps.size(); ++row) {
        for (size_t i = 0; i < points && i < sweeps[row].size(); ++i) {
            uint32_t rgb = rainbow((sweeps[row][i] - lowDbm) / (highDbm - lowDbm));
            image.fillRect(static_cast<int>(i) * scale, traceHeight + gap + static_cast<int>(row) * rowHeight,
                           scale, rowHeight, rgb);
        }
    }
    return image;
}

std::vector<std::vector<float>> strongestPerRow(const std::vector<std::vector<float>>& sweeps, size_t rows) {
    if (rows == 0 || sweeps.size() <= rows) {
        return sweeps;
    }
    std::vector<std::vector<float>> out(rows);
    for (size_t k = 0; k < sweeps.size(); ++k) {
        // Spreads the sweeps evenly and in order: 10 sweeps into 4 rows fall into groups of 3, 2,
        // 3 and 2. With more sweeps than rows, no row is left without one.
        std::vector<float>& row = out[k * rows / sweeps.size()];
        // The first sweep of a group is copied whole, which also sets the row's length for the
        // maxima that follow.
        if (row.empty()) {
            row = sweeps[k];
            continue;
        }
        for (size_t i = 0; i < row.size() && i < sweeps[k].size(); ++i) {
            row[i] = std::max(row[i], sweeps[k][i]);
        }
    }
    return out;
}

PngImage powerPicture(const std::vector<std::vector<float>>& traces, float lowDbm, float highDbm,
                      float triggerDbm) {
    size_t samples = traces.empty() ? 1 : traces.front().size();
    int scale = std::max(1, static_cast<int>(1000 / std::max<size_t>(samples, 1)));
    const int width = static_cast<int>(samples) * scale;
    const int height = 400;
    PngImage image(width, height, 0x000000);
    grid(image, lowDbm, highDbm, 0, height);
    int y = levelY(triggerDbm, lowDbm, highDbm, 0, height);
    image.line(0, y, width - 1, y, 0x802020);
    for (size_t k = 0; k < traces.size(); ++k) {
        // The last trace is white and drawn on top, so it stands out from the earlier blue ones.
        uint32_t shade = k + 1 == traces.size() ? 0xFFFFFF : 0x00A0FF;
        trace(image, traces[k], scale, lowDbm, highDbm, 0, height, shade);
    }
    return image;
}
