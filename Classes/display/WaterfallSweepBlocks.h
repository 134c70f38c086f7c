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
// reads the sweeps not yet in a block itself, newest first, until its deadline, going on
// in the next frames where it stopped. A block's maxima may still hold the levels of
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
    // A search along a frequency cursor reads the stored sweeps outside the blocks (all of them
    // in the first frames after a clear and its reload) one level each, newest first, looking at
    // the clock every kSweepsPerLook of them (a few microseconds; tens on a loaded machine, the
    // sweeps out of every cache), and at least kSweepsSearchedAtLeast a call whatever its
    // deadline, so that it ends.
    static constexpr std::size_t kSweepsPerLook = 128;
    static constexpr std::size_t kSweepsSearchedAtLeast = 256;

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
    // empty group, each with its distance from the newest sweep; after sync(). A search that
    // reaches its deadline before it has read every sweep (searching()) gives those of the
    // newest sweeps it has read, and the next call at the same bin and low goes on from there.
    void findPeaks(const SpectrumRecord& record, std::size_t bin, float low, PeakMarker* group,
                   Clock::time_point until = Clock::time_point::max());
    // The last search at `bin` and `low` has not yet read every stored sweep, as of its call.
    bool searching(std::size_t bin, float low) const;
    // What WaterfallImage::findTimeCursorPeaks gives along time cursor 0 or 1, into an empty
    // group, kept while the sweeps in the cursor's row, its bins and its low stay the same: a
    // row of a six-hour span holds some eight hundred sweeps of every bin, read while the row
    // maxima cannot serve it (they fill after a clear). The reading stops at the deadline and
    // goes on in the next call; until it is done the group stays empty, as the row itself
    // shows empty until the picture's filling reaches it; false then. After sync().
    bool findTimeCursorPeaks(const SpectrumRecord& record, const WaterfallImage::PeakInput& in,
                             std::size_t cursor, PeakMarker* group,
                             Clock::time_point until = Clock::time_point::max());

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
    // Puts the levels at `bin` of the sweeps numbered from to to - 1, all in their blocks, into
    // the group, reading only the blocks that can better it.
    void searchBlocks(const SpectrumRecord& record, std::size_t bin, float low, uint64_t from, uint64_t to,
                      PeakMarker* group) const;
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
    // The last search along each time cursor: the sweeps numbered first to end - 1. It reads
    // the row's maxima per bin from first to end - 1, then the levels of the bins that can win
    // from first on, until done; `next` is where it goes on.
    struct RowSearch {
        bool used = false;
        bool done = false;
        bool searchingBins = false;  // the maxima are complete, the bins that can win chosen
        uint64_t first = 0;
        uint64_t end = 0;
        uint64_t next = 0;
        int32_t count = 0;
        float low = 0.0f;
        std::vector<float> maxima;
        WaterfallImage::RowCandidates candidates;
        PeakMarker peaks[kPeaksFound];
    };
    void goOn(const SpectrumRecord& record, const WaterfallImage::PeakInput& in, RowSearch& row,
              Clock::time_point until) const;
    RowSearch rowSearches_[2];    // dropped with the blocks
    std::size_t nextSearch_ = 0;  // the one a new bin replaces when all are taken
};
