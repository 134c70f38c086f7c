#include "core/SpectrumRecord.h"

SpectrumRecord::SpectrumRecord(int pointCount) : pointCount_(pointCount) {
    for (auto& trace : traces)
        trace.assign(static_cast<std::size_t>(pointCount_), 0.0f);
}

void SpectrumRecord::clear() {
    sweeps.clear();
    binCount = -1;
    newSweep = true;
    tracesNeedReset = true;
    traceLength = 0;
    for (auto& peak : peaks)
        peak.clear();
    peaksDirty = false;
    densityCounts.clear();
    densityColumns = 0;
    densityRows = 0;
    densityNeedsRedraw = false;
    densityNeedsRebuild = true;
    waterfallNeedsRebuild = true;
}
