#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

class AppState;
class DataLogFile;

// Writes the CSV data log from the measurements: follows AppState's data-log
// requests (start, stop) at the next sweep or trace, writes a header block when a
// log starts and again when the kind of data changes, the scale line after new
// settings, and a line per sweep or trace (per kept sample of the rolling strip).
// A log that cannot be created or written goes back to idle, says why on the
// standard output and leaves the folder's reason in app.dataLogStopFault for the scene.
//
// Not thread-safe: the session calls it with its mutex held, and `write` also
// with the measurement's AppState lock (the header reads the scale tables).
class DataLogWriter {
  public:
    // What the last complete measurement was: 1 a power trace, 2 a 2.4 GHz sweep,
    // 3 a 5 GHz sweep, 4 + region a sub-GHz sweep; 0 before the first. A log
    // writes a new header when the settings ask for another kind than this.
    static constexpr int32_t kNoData = 0;
    static constexpr int32_t kPowerTrace = 1;

    explicit DataLogWriter(DataLogFile& file) : file_(file) {}

    // One sweep or trace (`values`), or with `perSampleStepMs` one line per sample,
    // that many milliseconds apart. Advances app.dataLogState.
    void write(AppState& app, bool isSpectrum, int32_t bandIndex, const float* values, std::size_t count,
               std::optional<int64_t> perSampleStepMs);

    // Closes the log, if one is open; a later start opens a new file.
    void close();
    // Closes the log and sets app.dataLogState back to idle (the device went away).
    void stop(AppState& app);

    // New settings took effect: the next line follows the scale line.
    void scaleLineDue() { scaleLinePending_ = true; }
    bool scaleLinePending() const { return scaleLinePending_; }

    void noteDataKind(int32_t kind) { lastDataKind_ = kind; }
    int32_t lastDataKind() const { return lastDataKind_; }

    // Wall-clock milliseconds of the log's first line, which later lines count
    // from; 0 without a log.
    int64_t startMs() const { return startMs_; }

  private:
    bool open();
    void abandon(AppState& app, const char* reason);
    std::string timeStamp(bool absolute, int64_t offsetMs);

    DataLogFile& file_;
    bool scaleLinePending_ = false;
    int32_t lastDataKind_ = kNoData;
    int64_t startMs_ = 0;
};
