#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class SpectrumRecord;

// What a band's stored sweeps held when a view last looked at them, so that a view keeping
// what it derived from them can tell whether only appends at the back and drops at the front
// happened since (by the record's counts, and by the newest sweep it saw still being where it
// was) or anything else (a clear, sweeps changed without the counts).
class SweepStoreLook {
  public:
    void remember(const SpectrumRecord& record);
    // True when only appends and drops happened since remember(), with their numbers.
    bool onlyAppendsAndDrops(const SpectrumRecord& record, uint64_t* appended, uint64_t* dropped) const;
    // The record's drop count at the last remember().
    uint64_t dropped() const { return dropped_; }

  private:
    uint64_t generation_ = 0;
    uint64_t appended_ = 0;
    uint64_t dropped_ = 0;
    std::size_t size_ = 0;
    int64_t newestTimeMs_ = 0;
    std::vector<float> newestLevels_;
};
