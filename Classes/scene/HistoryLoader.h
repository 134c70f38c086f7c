#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/HistoryRows.h"

class AppState;
class HistoryDatabaseManager;
class SpectrumRecord;
struct HardwareInfo;

// Rebuilds AppState's display histories from the active history database (the
// live history, or the capture being replayed): the stored sweeps of each band
// with their density histograms, the access-point list of the last three minutes,
// the noise level of the shown Wi-Fi band and the level inside each network's
// span, then the channel grading. During a replay it also restores the recorded
// settings and device description.
//
// Passes are incremental: each reads only what was recorded since the previous
// one, up to the play position. A restart (a reload request, or a switch between
// the live history and a capture) clears the histories and reads the whole
// visible window again.
//
// Threads: setNeedsReload and needsReload from any thread; load and the steps
// below on the worker thread only. Locks are taken in the system's order, and the
// event fetch holds none of AppState's.
class HistoryLoader {
  public:
    // Access-point events older than this before the play position are not loaded.
    static constexpr int64_t kAccessPointWindowMs = 180000;
    // Newest sweeps the density histogram and the noise statistics are built from.
    static constexpr std::size_t kRecentSweeps = 50;
    // A bin whose level varies less than this (population deviation, dB) counts as noise.
    static constexpr float kNoiseDeviationDb = 2.5f;

    HistoryLoader() = default;

    // Asks the next pass to start again at the start of the visible window.
    void setNeedsReload() { reloadPending_.store(true); }
    bool needsReload() const { return reloadPending_.load(); }

    // One pass. With no open database it changes nothing: a pending reload stays
    // pending (the busy indicator stays on until there is a database to read).
    void load();

    // One past the time stamp of the last event loaded; -1 before anything was.
    int64_t nextTimestamp() const { return nextTimestamp_; }

    // ---- Steps of a pass -----------------------------------------------------

    // Empties every measurement (the access points too) and resets the display
    // range to the band's; takes the three AppState locks.
    void clearHistories();
    // Drops sweeps older than cutoffMs from the front of every band; takes the three locks.
    void trimHistories(int64_t cutoffMs);
    // Decodes the sweeps of Spectrum events into buffers of this loader, holding no AppState lock,
    // so that a restarted pass of thousands of sweeps never keeps the views waiting.
    void decodeSpectrum(HistoryDatabaseManager& database, const std::vector<const EventRow*>& events);
    // Moves the decoded sweeps into the band records and rebuilds what depends on them (density
    // histograms, automatic scale); holds measurementDataLock only for that.
    void appendDecodedSpectrum();
    // Merges AccessPoints events into the list (cleared first on a restart);
    // holds accessPointListLock. Does nothing while the utilisation table is edited.
    void rebuildAccessPoints(HistoryDatabaseManager& database, const std::vector<const EventRow*>& events,
                             bool restart);
    // The noise level of the shown Wi-Fi band and each network's span level.
    // Caller holds measurementDataLock, then accessPointListLock.
    void computeNoiseLevels();

    // ---- Pure parts ----------------------------------------------------------

    // The hit counts of the density map from the newest kRecentSweeps sweeps:
    // levels rows of width columns over [low, high] dBm. Empties the counts (and
    // sets both sizes 0) when levels or width is not positive, the range is not
    // finite or high is not above low. A value below the range (or not a number)
    // counts in row 0, one above it in the top row; a sweep shorter than width
    // adds only the bins it has.
    static void rebuildDensityHistogram(SpectrumRecord& record, int32_t levels, int32_t width, float low,
                                        float high);
    // The device description a replay restores from a HARDWARE_INFO row: a fresh
    // default record with the row's identity, capabilities and calibration, the
    // ranges derived from the calibration, and the model's fixed tables.
    static HardwareInfo hardwareInfoFromRow(const HardwareInfoRow& row);
    // The recorded settings of an APP_STATE row, applied to the working settings.
    static void applyAppStateRow(AppState& state, const AppStateRow& row);

  private:
    struct DecodedSweep {
        SpectrumRecord* record;
        std::size_t slot;  // HardwareInfo::BandSlot
        int64_t timeMs;
        std::vector<float> points;
    };
    // A buffer for one decoded sweep: a spare one when there is one.
    std::vector<float> takeBuffer();
    // Keeps the point buffers of sweeps the records let go for the next decoding.
    void recycle(std::vector<std::vector<float>>& buffers);

    std::vector<DecodedSweep> decoded_;             // worker thread only
    std::vector<std::vector<float>> spareBuffers_;  // worker thread only
    std::atomic<bool> reloadPending_{true};
    int64_t nextTimestamp_ = -1;   // worker thread only
    bool resumes_ = false;         // nextTimestamp_ holds where the next pass goes on
    bool loadedLastTime_ = false;  // an event at INT64_MAX was loaded: nothing can come after it
    uint8_t databaseIndex_ = 0;    // the replay flag that chose the database last time
};
