#pragma once

#include <string>
#include <vector>

#include "demo/PngImage.h"

// A picture of a run of spectrum sweeps for judging a recording by eye: on top the traces
// (maximum hold in yellow, average in green, the last sweep in white) over a 10 dB grid,
// below the waterfall, oldest sweep at the top, coloured from `lowDbm` (dark blue) to
// `highDbm` (red).
PngImage waterfallPicture(const std::vector<std::vector<float>>& sweeps, float lowDbm, float highDbm);

// A long run of sweeps brought down to `rows` rows, as a waterfall shows a long span:
// each row holds the strongest level of its sweeps at every point.
std::vector<std::vector<float>> strongestPerRow(const std::vector<std::vector<float>>& sweeps, size_t rows);

// Power traces drawn over one another (the persistence of an oscilloscope), with the
// trigger level as a red line.
PngImage powerPicture(const std::vector<std::vector<float>>& traces, float lowDbm, float highDbm,
                      float triggerDbm);
