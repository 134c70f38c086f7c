#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

// The power trace's geometry apart from GL: vertex arrays from raw chunks and the
// rolling strip, the persistence fade, the preview stretch of a frozen trace and
// the values under the time cursors. Vertex arrays interleave x (points) and y
// (dBm before mapping, or points after) as float pairs.
namespace power_trace {

// Chunks of at most this many samples are smoothed by the spline; longer ones
// are polylines of their samples.
constexpr std::size_t kSplineLimit = 400;

// The vertex array of one raw chunk across `width` points: a polyline of its
// samples above kSplineLimit, otherwise the chord-length spline evaluated at
// quarter steps (segments that overshoot their ends by more than a tenth of
// their rise drawn straight) and closed by the last sample: 4 (n - 1) + 1
// vertices. Empty for fewer than 2 samples. y stays in dBm.
std::vector<float> chunkVertices(const std::vector<float>& samples, float width);

// The x of point i of a strip of m points right-aligned in `slots` equal slots
// across `width`: the newest (i = m - 1) at `width`. `slots` below 2 puts every
// point at `width` (there is no slot spacing to divide by).
float stripX(int i, int m, int slots, float width);

// The rolling strip from its raw samples (newest last): the last min(c, slots)
// samples at stripX, y in dBm; empty for fewer than 2 samples or 2 slots.
void buildRollingStrip(const std::vector<float>& samples, int slots, float width, std::vector<float>& strip);

// dBm to the layer's height: low at 0, high at `height`.
float mapLevel(float dbm, float low, float high, float height);

// Horizontal stretch about the plot's centre and shift of a trace drawn at
// another time scale than it was acquired at: a vertex at x lands at
// sx x + (1 - sx) W/2 + sx shift.
struct Stretch {
    float sx = 1.0f;
    float shift = 0.0f;
    bool stretched() const { return sx != 1.0f || shift != 0.0f; }
};

// Scale table entry `index`, or 0 when the index lies outside the table.
float timeScaleAt(const std::vector<float>& timeScales, int32_t index);

// The preview of a frozen trace acquired at time-scale index `acquired` and
// trigger position `acquiredPosition` (seconds), shown at `previewed` and
// `previewPosition`: sx = ts[acquired] / ts[previewed], shift = (acquiredPosition
// - previewPosition) x width / (ts[acquired] x 10). No stretch when either index
// lies outside the table (a reference or configuration can come from a model with
// a longer table) or either entry is 0 or not finite.
Stretch previewStretch(const std::vector<float>& timeScales, int32_t acquired, int32_t previewed,
                       float acquiredPosition, float previewPosition, float width);

// A reference grabbed at index `grabbed` shown at `current`: sx = ts[grabbed] /
// ts[current], no shift; no stretch on the same terms as above.
Stretch scaleStretch(const std::vector<float>& timeScales, int32_t grabbed, int32_t current);

// Opacity lost per frame: the frame interval over the persistence time, which is
// at least the time of one trace (ticks x tickSeconds; just above it when shorter).
float fadeStep(float persistenceSeconds, int ticks, float tickSeconds, float frameSeconds);

// One frame of the persistence fade over chunks with these vertex counts (oldest
// first). `alpha` is first brought to the chunk count (missing entries 1.0).
// Chunks with a positive opacity and at least 2 vertices are drawn at their
// opacity before it changes; those with fewer vertices keep their opacity; the
// others take 1.0 when newest, lose `step` when there are two chunks or more.
// lastFaded is the newest chunk already at 0 or below (to be removed with every
// older one), -1 when none.
struct FadeFrame {
    struct Draw {
        std::size_t chunk;
        float opacity;
    };
    std::vector<Draw> draws;
    int lastFaded = -1;
};
FadeFrame fadeChunks(std::vector<float>& alpha, const std::vector<std::size_t>& vertexCounts, float step);

// The trace value under a cursor at screen x `screenX`, read from the m points
// (interleaved x, y) through the inverse of the trace's stretch; t is clamped to
// the points. index is the point left of the cursor, m - 1 at the last point.
struct CursorReading {
    int32_t index = 0;
    float value = 0.0f;
};
CursorReading readAtCursor(const float* points, int m, float screenX, const Stretch& stretch, float width);

}  // namespace power_trace
