#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <limits>
#include <vector>

#include "display/SweepStoreLook.h"
#include "display/WaterfallImage.h"
#include "display/WaterfallSweepBlocks.h"

class SpectrumRecord;

// Each waterfall row's strongest level per bin, kept between repaints of one band so
// that a repaint reads only the sweeps stored since the last one instead of every
// stored sweep: while sweeps are appended the rows before the newest do not change,
// and a new colour scale or scheme only converts the kept maxima. The search along
// the frequency cursors, whose candidates are every stored sweep, reads the maxima of
// blocks of sweeps kept beside the rows (WaterfallSweepBlocks) and looks only into the
// blocks that can hold one of the five strongest levels.
//
// repaint() and findPeaks() give exactly what WaterfallImage::repaint and
// WaterfallImage::findPeaks give over the same record. They hand the work to those
// whenever the kept rows cannot serve: stored times out of order, a window of more
// rows than one texture holds, times too far from today's clock to do arithmetic on.
//
// Rows lie on the grid of the row period that passes through the window's start
// (the history's start); grid row g covers the times phase + g x period to the next
// row's start, phase being the window's start modulo the period. What is kept is
// dropped when the record is cleared, or the row period, the grid, the bin count or
// the painted bins change; the record's append and drop counts tell what else changed.
//
// Rows that need many stored sweeps read at once (a new row period after a span step, a
// clear and the reload after it, a jump of the window) are filled over several repaints,
// the newest sweeps first, each repaint reading sweeps only until its deadline: until
// they are filled such rows show empty and the peak search reads their sweeps itself.
// Memory: one float per bin for each row of the last window, at most kMostRows rows.
class WaterfallRowMaxima {
  public:
    using Clock = std::chrono::steady_clock;
    static constexpr int64_t kMostRows = 4096;
    // Sweeps a repaint adds at once whatever its deadline (appends, a row or two the window
    // moves on by); more wait for the filling, as a new window's rows do.
    static constexpr std::size_t kSweepsAtOnce = 1024;
    // Levels the filling reads between two looks at the clock (eight sweeps of 512 bins, a few
    // microseconds; on a loaded machine, with the sweeps out of every cache, a hundred or so),
    // and the sweeps it reads per repaint whatever its deadline, so that the filling ends.
    static constexpr std::size_t kLevelsPerLook = 4096;
    static constexpr std::size_t kSweepsAtLeast = 16;

    // in.sweeps must be &record.sweeps. Caller holds AppState::measurementDataLock.
    // Rows still to fill are read until fillUntil less what painting the rows took the last
    // time (at most half of what is left, and at least kSweepsAtLeast sweeps are read), so that
    // the whole repaint ends by fillUntil; the default fills them all.
    std::vector<WaterfallImage::TextureUse> repaint(const SpectrumRecord& record,
                                                    const WaterfallImage::RepaintInput& in,
                                                    std::vector<uint32_t>& pixels,
                                                    const WaterfallImage::Upload& upload,
                                                    Clock::time_point fillUntil = Clock::time_point::max());
    // Rows of the window still wait for their sweeps: the picture is not complete, and
    // another repaint fills more of it.
    bool filling() const { return valid_ && pendingBefore_ != kNothingPending; }
    // Stored sweeps still wait for the blocks of the search along the frequency cursors:
    // a repaint adds to them with the time its rows leave, fillSearch without a repaint (the
    // picture stays as it is, and so can the frame).
    bool searchFilling() const { return sweepBlocks_.filling(); }
    void fillSearch(const SpectrumRecord& record, Clock::time_point until);
    // in.sweeps must be &record.sweeps; the painted bins are those up to
    // in.displayPoints, as in the repaint. The searches that must read many stored sweeps
    // (after a clear and its reload, a new cursor bin, a time cursor's row that the filling has
    // not reached) read until `until` and go on in the next calls (peaksPending()): until then
    // a frequency cursor's group holds the five strongest of the newest sweeps read, a time
    // cursor's group stays empty.
    void findPeaks(const SpectrumRecord& record, const WaterfallImage::PeakInput& in,
                   WaterfallImage::PeakTable& peaks, Clock::time_point until = Clock::time_point::max());
    // The last findPeaks() stopped at its deadline with sweeps still to read.
    bool peaksPending() const { return peaksPending_; }
    // How long one frame of the waterfall reads stored sweeps, its repaint and its peak search
    // together, for rows still waiting for theirs and searches that must read many; the rest
    // waits for the next frames.
    static constexpr std::chrono::microseconds kWorkPerFrame{1000};
    // The repaint and the peak search of a frame share its time, from start to frameEnd: the
    // reading of a repaint (or of fillSearch) may take all of it while no search waits, and the
    // first half while one does, the search taking the rest.
    Clock::time_point repaintUntil(Clock::time_point start, Clock::time_point frameEnd) const {
        return peaksPending() ? start + (frameEnd - start) / 2 : frameEnd;
    }

    // Rows kept now, for tests and benchmarks.
    std::size_t keptRows() const { return rows_.size(); }

  private:
    struct Key {
        int64_t phase = 0;
        int64_t period = 0;
        int32_t count = 0;  // floats per kept row
        int32_t bins = 0;   // bins painted: 0 .. bins - 1
        bool operator==(const Key& o) const {
            return phase == o.phase && period == o.period && count == o.count && bins == o.bins;
        }
    };

    // Brings the kept rows up to date with the record and makes sure the grid rows
    // needLo to needHi are kept (as many of them as kMostRows allows). False when the
    // kept rows cannot serve this record: then nothing is kept.
    bool sync(const SpectrumRecord& record, const Key& key, int64_t needLo, int64_t needHi);
    bool rebuild(const SpectrumRecord& record, const Key& key);
    void keep(int64_t needLo, int64_t needHi);
    void fill(int64_t fromRow, int64_t toRow);  // rows kept and empty; adds their stored sweeps
    // Adds the sweeps still missing from the kept rows, newest first, until the deadline.
    void fillPending(Clock::time_point until);
    // The first kept row holding all its sweeps; rows below it wait for the filling.
    int64_t firstFilledRow() const;
    void allPending();  // every kept row emptied, to be filled anew
    void add(std::vector<float>& row, const SweepRecord& sweep) const;
    void forget();
    // Searches the time cursor's row using the kept rows; false: its row is not kept.
    bool findTimeCursorPeaks(const SpectrumRecord& record, const WaterfallImage::PeakInput& in,
                             std::size_t cursor, PeakMarker* group) const;

    int64_t rowOf(int64_t timeMs) const;
    int64_t rowStart(int64_t row) const { return key_.phase + row * key_.period; }
    int64_t lastRow() const { return lo_ + static_cast<int64_t>(rows_.size()) - 1; }

    const SpectrumRecord* record_ = nullptr;
    bool valid_ = false;
    Key key_;
    SweepStoreLook look_;    // what the record held when last looked at
    int64_t newestRow_ = 0;  // grid row of the newest stored sweep (none stored: far below any)
    // rows_[k] holds grid row lo_ + k: the maxima of count floats (-infinity where no
    // sweep gave a level), or nothing when no stored sweep lies in the row. Every
    // stored sweep in the kept rows is in them.
    std::deque<std::vector<float>> rows_;
    int64_t lo_ = 0;
    // Stored sweeps before this time that fall into kept rows may be missing from them; the
    // rows starting at or after it hold all theirs. Never beyond the end of the last kept row.
    static constexpr int64_t kNothingPending = std::numeric_limits<int64_t>::min();
    int64_t pendingBefore_ = kNothingPending;
    WaterfallSweepBlocks sweepBlocks_;
    bool peaksPending_ = false;
    // How long the last repaint took after its filling: the rows' colours and the upload.
    Clock::duration paintTime_ = Clock::duration::zero();
};
