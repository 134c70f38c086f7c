/*
 * Turns dBm samples into interleaved x, y vertex arrays and does the arithmetic for stretching,
 * fading and reading the drawn traces. A raw chunk goes through a fitted spline when short and
 * stays a polyline when long, while the rolling strip takes the newest samples straight to their
 * slots. The stretch functions look both scales up in a table, and readAtCursor later undoes such
 * a stretch to find the sample under a cursor. The functions keep no state: the fade's opacities
 * belong to the caller.
 */
#include "display/PowerTraceGeometry.h"

#include <algorithm>
#include <cmath>

#include "display/ParametricSpline.h"

namespace power_trace {

namespace {

float cubic(float a0, float a1, float a2, float a3, float u) {
    return ((a3 * u + a2) * u + a1) * u + a0;
}

void appendSplineVertices(const std::vector<float>& samples, float step, std::vector<float>& out) {
    const int n = static_cast<int>(samples.size());
    // Points count from 0 and coefficients from 1, so segment k joins samples k - 1 and k.
    IndexedMatrix points(0, n - 1, 0, 1);
    for (int i = 0; i < n; ++i) {
        points.at(i, 0) = static_cast<float>(i);
        points.at(i, 1) = samples[static_cast<std::size_t>(i)];
    }
    IndexedMatrix coefficients(1, 4, 1, n);
    fitParametricSpline(n, points, coefficients);

    out.reserve(static_cast<std::size_t>(4 * (n - 1) + 1) * 2);
    float y1 = samples.front();
    for (int k = 1; k <= n - 1; ++k) {
        const float a0 = coefficients.at(1, k);
        float a1 = coefficients.at(2, k);
        float a2 = coefficients.at(3, k);
        float a3 = coefficients.at(4, k);
        const float y0 = a0;
        y1 = a0 + a1 + a2 + a3;
        const float rise = y1 - y0;
        // A nearly flat segment keeps its cubic, because a tenth of almost no rise would call the
        // slightest ripple an overshoot. For a step from 0 to 1, a quarter point at 1.2 passes the
        // end by 0.2, more than 0.1, so the segment becomes 0, 0.25, 0.5, 0.75.
        if (std::fabs(rise) > 1e-6f) {
            const float lo = std::min(y0, y1);
            const float hi = std::max(y0, y1);
            float lo2 = lo, hi2 = hi;
            for (float u : {0.0f, 0.25f, 0.5f, 0.75f}) {
                const float y = cubic(a0, a1, a2, a3, u);
                lo2 = std::min(lo2, y);
                hi2 = std::max(hi2, y);
            }
            // A segment that rings past either end of a step by more than a tenth
            // of the step is drawn straight: the ringing is not in the signal.
            if (lo - lo2 > 0.1f * std::fabs(rise) || hi2 - hi > 0.1f * std::fabs(rise)) {
                // a0 stays, so the straight segment still meets its neighbours at both ends.
                a1 = rise;
                a2 = 0.0f;
                a3 = 0.0f;
            }
        }
        for (float u : {0.0f, 0.25f, 0.5f, 0.75f}) {
            out.push_back((static_cast<float>(k - 1) + u) * step);
            out.push_back(cubic(a0, a1, a2, a3, u));
        }
    }
    out.push_back(static_cast<float>(n - 1) * step);
    out.push_back(y1);
}

bool usableScale(float scale) {
    return std::isfinite(scale) && scale != 0.0f;
}

}  // namespace

std::vector<float> chunkVertices(const std::vector<float>& samples, float width) {
    std::vector<float> out;
    const std::size_t n = samples.size();
    // With one sample the spacing below would divide by zero, and with none the unsigned n - 1
    // would wrap.
    if (n < 2)
        return out;
    const float step = width / static_cast<float>(n - 1);
    if (n > kSplineLimit) {
        out.reserve(n * 2);
        for (std::size_t i = 0; i < n; ++i) {
            out.push_back(static_cast<float>(i) * step);
            out.push_back(samples[i]);
        }
        return out;
    }
    appendSplineVertices(samples, step, out);
    return out;
}

float stripX(int i, int m, int slots, float width) {
    if (slots < 2)
        return width;
    // With 5 slots, 3 points and width 100, the points land at 50, 75 and 100.
    return static_cast<float>(slots - m + i) * width / static_cast<float>(slots - 1);
}

void buildRollingStrip(const std::vector<float>& samples, int slots, float width, std::vector<float>& strip) {
    strip.clear();
    const int c = static_cast<int>(samples.size());
    if (c < 2 || slots < 2)
        return;  // fewer than two slots leave no spacing to lay a strip out in
    const int m = std::min(c, slots);
    strip.reserve(static_cast<std::size_t>(m) * 2);
    for (int i = 0; i < m; ++i) {
        strip.push_back(stripX(i, m, slots, width));
        // With 10 samples and 4 slots this reads samples 6 to 9, so the oldest fall out.
        strip.push_back(samples[static_cast<std::size_t>(c - m + i)]);
    }
}

float mapLevel(float dbm, float low, float high, float height) {
    // Nothing is clamped, so a level outside the range lands outside the layer; low and high must
    // differ. For -60 to 20 over 400 points, -20 lands at 200.
    return (dbm - low) * height / (high - low);
}

float timeScaleAt(const std::vector<float>& timeScales, int32_t index) {
    if (index < 0 || static_cast<std::size_t>(index) >= timeScales.size())
        return 0.0f;
    return timeScales[static_cast<std::size_t>(index)];
}

Stretch previewStretch(const std::vector<float>& timeScales, int32_t acquired, int32_t previewed,
                       float acquiredPosition, float previewPosition, float width) {
    const float from = timeScaleAt(timeScales, acquired);
    const float to = timeScaleAt(timeScales, previewed);
    if (!usableScale(from) || !usableScale(to))
        return {};
    Stretch s;
    // Going from 1 ms to 2 ms gives 0.5, half the width. The shift divides by ten divisions of the
    // acquired scale: 2 ms at 1 ms per division over 500 points gives 100.
    s.sx = from / to;
    s.shift = (acquiredPosition - previewPosition) * width / (from * 10.0f);
    if (!std::isfinite(s.shift))
        s.shift = 0.0f;
    return s;
}

Stretch scaleStretch(const std::vector<float>& timeScales, int32_t grabbed, int32_t current) {
    const float from = timeScaleAt(timeScales, grabbed);
    const float to = timeScaleAt(timeScales, current);
    if (!usableScale(from) || !usableScale(to))
        return {};
    Stretch s;
    s.sx = from / to;
    return s;
}

float fadeStep(float persistenceSeconds, int ticks, float tickSeconds, float frameSeconds) {
    const float shortest = static_cast<float>(ticks) * tickSeconds;
    float persistence = persistenceSeconds;
    // Written as a negation so that a NaN persistence also takes the shortest time.
    if (!(persistence >= shortest))
        persistence = shortest + 1e-5f;
    return frameSeconds / persistence;
}

FadeFrame fadeChunks(std::vector<float>& alpha, const std::vector<std::size_t>& vertexCounts, float step) {
    FadeFrame frame;
    const std::size_t chunks = vertexCounts.size();
    // Opacities match chunks by index, so removing old chunks calls for removing the same leading
    // entries here.
    alpha.resize(chunks, 1.0f);
    for (std::size_t j = 0; j < chunks; ++j) {
        const float a = alpha[j];
        if (a > 0.0f && vertexCounts[j] < 2)
            continue;  // never drawn, and it does not fade by itself
        if (a > 0.0f)
            frame.draws.push_back({j, a});
        else
            frame.lastFaded = static_cast<int>(j);
        // The newest chunk returns to full opacity and starts to fade once another follows it.
        if (j + 1 == chunks)
            alpha[j] = 1.0f;
        else if (chunks >= 2)
            alpha[j] = a - step;
    }
    return frame;
}

CursorReading readAtCursor(const float* points, int m, float screenX, const Stretch& stretch, float width) {
    // Solves the stretch for x. With sx 0.5, width 400 and no shift, k is 2 and f is -200, so
    // screen x 300 reads the vertex at 400.
    const float k = 1.0f / stretch.sx;
    const float f = (1.0f - k) * width / 2.0f - stretch.shift;
    const float x = k * screenX + f;
    const float first = points[0];
    const float last = points[2 * (m - 1)];
    // Assumes evenly spaced points and at least one of them. A single point or a zero span gives
    // no finite t and reads the first point.
    float t = (x - first) * static_cast<float>(m - 1) / (last - first);
    if (!std::isfinite(t))
        t = 0.0f;
    t = std::clamp(t, 0.0f, static_cast<float>(m - 1));
    CursorReading reading;
    const int i = static_cast<int>(t);
    const float g = t - static_cast<float>(i);
    reading.index = i;
    if (i >= m - 1)
        reading.value = points[2 * (m - 1) + 1];
    else
        reading.value = points[2 * i + 1] * (1.0f - g) + points[2 * (i + 1) + 1] * g;
    return reading;
}

}  // namespace power_trace
