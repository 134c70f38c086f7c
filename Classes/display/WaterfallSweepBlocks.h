#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

#include "core/PeakMarker.h"
#include "display/SweepStoreLook.h"
#include "display/WaterfallImage.h"

class SpectrumRecord;

// The strongest level per bin of every block of kSweepsPerBlock consecutive stored sweeps
// of one band, kept between frames so that the search along a frequency cursor, whose
// candidates are every stored sweep, reads only the blocks that can hold one of the five
// strongest levels instead of every sweep. It gives exactly what
// WaterfallImage::findFrequencyCursorPeaks gives over the same record.
//
// Sweeps are numbered as the record stores them: the sweep at index i is number
// sweepsDropped + i. What is kept is dropped when the record is cleared or the bins
// change, or when sweeps changed without the record's counts; many new sweeps at once (the
// reload after a clear) are read over several frames, the newest first, and the search
// reads the sweeps not yet in a block itself. A block's maxima may still hold the levels of
// sweeps dropped from the front since: as a bound they only make the search read more.
// Memory: bins floats per block, a little under two megabytes for six hours of 512-bin
// sweeps at ten a second.
class WaterfallSweepBlocks {
  public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::size_t kSweepsPerBlock = 256;
    // New sweeps added at once; more wait for fill().
    static constexpr std::size_t kSweepsAtOnce = 1024;
    // Levels fill() reads between two looks at the clock, and sweeps it reads whatever its
    // deadline (as WaterfallRowMaxima's filling).
    static constexpr std::size_t kLevelsPerLook = 4096;
    static constexpr std::size_t kSweepsAtLeast = 16;
    static constexpr std::size_t kPeaksFound = 5;
    // Sweeps a search reads directly in one call, at most, besides those appended since the
    // last one: a new search over more sweeps than the blocks hold (the first frame after a
    // clear and its reload) reads them over several frames, the newest first, about half a
    // millisecond a cursor each, and shows the five strongest of what it has read so far.
    static constexpr std::size_t kSweepsSearchedAtOnce = 8192;

    // Up to date with the record's appends and drops, for bins 0 .. bins - 1. Caller holds
    // AppState::measurementDataLock (as for the rest).
    void sync(const SpectrumRecord& record, int32_t bins);
    // Adds the stored sweeps still missing from the blocks, newest first, until the
    // deadline (at least kSweepsAtLeast of them); after sync().
    void fill(const SpectrumRecord& record, Clock::time_point until);
    // Stored sweeps wait for fill(), as of the last sync().
    bool filling() const;
    int32_t bins() const { return bins_; }
    // The five strongest levels at or above low at `bin` over every stored sweep, into an
    // empty group, each with its distance from the newest sweep; after sync(). A search
    // still reading (searching()) gives those of the newest sweeps it has read.
    void findPeaks(const SpectrumRecord& record, std::size_t bin, float low, PeakMarker* group);
    // The last search at `bin` and `low` has not yet read every stored sweep, as of its call.
    bool searching(std::size_t bin, float low) const;
    // What WaterfallImage::findTimeCursorPeaks gives along time cursor 0 or 1, into an empty
    // group, kept while the sweeps in the cursor's row, its bins and its low stay the same: a
    // row of a six-hour span holds some four hundred sweeps of every bin, read in each frame
    // while the row maxima cannot serve it (they fill after a clear). After sync().
    void findTimeCursorPeaks(const SpectrumRecord& record, const WaterfallImage::PeakInput& in,
                             std::size_t cursor, PeakMarker* group);

  private:
    // What the last search at a bin found: the sweeps are held by number, so that the
    // next frame's search at the same bin reads only the sweeps appended since (and the older
    // ones it has still to read), as long as none of those five was dropped.
    struct Search {
        std::size_t bin = 0;
        float low = 0.0f;
        uint64_t from = 0;  // the sweeps numbered from it to end - 1 were searched
        uint64_t end = 0;
        std::size_t found = 0;
        uint64_t numbers[kPeaksFound] = {};
        float levels[kPeaksFound] = {};
    };
    static constexpr std::size_t kSearchesKept = 4;  // two frequency cursors, with room

    void reset(const SpectrumRecord& record, int32_t bins);
    void add(uint64_t number, const std::vector<float>& levels);
    void searchAll(const SpectrumRecord& record, std::size_t bin, float low, PeakMarker* group) const;
    // Stored sweeps a search of every sweep reads itself, outside the blocks.
    uint64_t sweepsOutsideBlocks(const SpectrumRecord& record, std::size_t bin) const;
    void remember(std::size_t bin, float low, uint64_t from, uint64_t end, const PeakMarker* group);

    const SpectrumRecord* record_ = nullptr;
    int32_t bins_ = 0;
    SweepStoreLook look_;  // what the record held when last looked at
    // blocks_[k] holds sweeps firstBlock_ + k times kSweepsPerBlock onwards; the sweeps
    // numbered builtFrom_ to builtTo_ - 1 are in their blocks.
    std::deque<std::vector<float>> blocks_;
    uint64_t firstBlock_ = 0;
    uint64_t builtFrom_ = 0;
    uint64_t builtTo_ = 0;
    std::vector<Search> searches_;  // dropped with the blocks
    // The last search along each time cursor: the sweeps numbered first to end - 1.
    struct RowSearch {
        bool used = false;
        uint64_t first = 0;
        uint64_t end = 0;
        int32_t count = 0;
        float low = 0.0f;
        PeakMarker peaks[kPeaksFound];
    };
    RowSearch rowSearches_[2];  // dropped with the blocks
    std::size_t nextSearch_ = 0;    // the one a new bin replaces when all are taken
};
