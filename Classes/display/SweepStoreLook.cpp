/*
 * Detects whether a band's store was merely extended at the back and trimmed at the front, by the
 * differences of its running counts plus a check on one remembered sweep.
 */
#include "display/SweepStoreLook.h"

#include <algorithm>
#include <cstring>

#include "core/SpectrumRecord.h"

void SweepStoreLook::remember(const SpectrumRecord& record) {
    generation_ = record.sweepsGeneration;
    appended_ = record.sweepsAppended;
    dropped_ = record.sweepsDropped;
    size_ = record.sweeps.size();
    if (size_ > 0) {
        newestTimeMs_ = record.sweeps.back().timeMs;
        newestLevels_ = record.sweeps.back().points;
    }
}

bool SweepStoreLook::onlyAppendsAndDrops(const SpectrumRecord& record, uint64_t* appended,
                                         uint64_t* dropped) const {
    if (generation_ != record.sweepsGeneration)
        return false;
    *appended = record.sweepsAppended - appended_;
    *dropped = record.sweepsDropped - dropped_;
    // With 10 sweeps seen, 3 dropped and 5 appended, the store must hold 12.
    if (*dropped > size_ || record.sweeps.size() != size_ - *dropped + *appended)
        return false;
    if (*dropped == size_)
        return true;  // the newest sweep seen then is gone too
    const SweepRecord& newest = record.sweeps[size_ - 1 - static_cast<std::size_t>(*dropped)];
    // Comparing bits lets a NaN level match itself, which == would deny; the size test comes first
    // because std::equal reads as many remembered levels.
    return newest.timeMs == newestTimeMs_ && newest.points.size() == newestLevels_.size() &&
           std::equal(newest.points.begin(), newest.points.end(), newestLevels_.begin(),
                      [](float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; });
}
