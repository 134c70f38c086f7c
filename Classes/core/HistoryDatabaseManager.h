// Thread-safe access to one history database file: the live history of this run or an opened
// capture. The only way the rest of the program reaches a HistoryDatabase.
//
// Every operation but isOpen holds the manager's own lock (taken by spinning, see SpinLockGuard.h)
// from its first use of the database until its result is ready. It takes no other lock: a caller
// builds the rows it hands in from AppState under AppState's own locks, which come before this one
// in the lock order (a caller may still hold them), and a manager never holds another manager's lock.
//
// Without an open file (after construction, close or a failed open) every logging call does
// nothing and every query answers its default; a later open may be tried.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/HistoryDatabase.h"
#include "core/HistoryRows.h"

class AccessPoint;

// The live history's file name inside the temporary folder.
constexpr const char* kLiveHistoryFileName = "history.db";
// The live history's path: the temporary folder (created when missing) and kLiveHistoryFileName.
std::string liveHistoryPath();

class HistoryDatabaseManager {
  public:
    // An empty clock stamps events with wallClockMs (WallClock.h).
    explicit HistoryDatabaseManager(HistoryDatabase::Clock clock = HistoryDatabase::Clock());
    ~HistoryDatabaseManager();
    HistoryDatabaseManager(const HistoryDatabaseManager&) = delete;
    HistoryDatabaseManager& operator=(const HistoryDatabaseManager&) = delete;

    // True while a file is open; takes no lock, so a caller may still find it closed under the lock.
    bool isOpen() const { return hasDatabase_.load() && opened_.load(); }

    // Opens (creating when missing) and empties the file, and starts a new recording in it with
    // hardware and settings as its first rows. False at once while a file is open.
    bool openOrCreate(const std::string& path, const HardwareInfoRow& hardware, const AppStateRow& settings);
    // Opens a capture for reading without changing it (HistoryDatabase::openExisting); a refusal's
    // reason goes to *why when given, and `cancel` stops it. False at once while a file is open.
    bool openExisting(const std::string& path, CaptureRefusal* why = nullptr,
                      const std::atomic<bool>* cancel = nullptr);
    // HistoryDatabase::verifyCapture of the open capture, run without the manager's lock, so that
    // the replay reads on meanwhile; Unreadable when no file is open.
    CaptureRefusal verifyOpenCapture(const std::atomic<bool>* cancel);
    void close();
    // Saves the events of [fromMs, toMs] of the open file (everything when either bound is negative)
    // as a new capture at destinationPath. False, with no file left behind, when there is no open
    // file, the destination is empty or exists, or any step fails. The lock is held for the whole
    // export, which on a long history takes many seconds: reading waits until it has finished, but
    // recording does not. A recording call meanwhile is kept, with the time it came, and written
    // (in order, with that time) at the export's end, so that the thread that records (holding
    // AppState's locks, which the views wait for) never waits for a save and the history has no gap.
    // `cancel` interrupts it (false, no file left).
    bool exportRange(const std::string& destinationPath, int64_t fromMs, int64_t toMs,
                     const std::atomic<bool>* cancel = nullptr);

    // Commits the recording's open pass (see HistoryDatabase); the device session calls it after
    // each of its passes. Nothing to do while an export runs.
    void commit();

    // The recording calls of HistoryDatabase.
    void startSession(const HardwareInfoRow& hardware, const AppStateRow& settings);
    void logHardwareInfo(const HardwareInfoRow& hardware);
    void logAppState(const AppStateRow& settings, bool withEvent);
    void logMarker();
    void logSpectrum(const float* values, unsigned count, LevelCalibration calibration);
    // The time stamp of the newest sweep logged through this manager; -1 before the first. Takes no
    // lock: the scene polls it every frame to wake the history loader.
    int64_t newestSweepMs() const { return newestSweepMs_.load(); }
    // HistoryDatabase::writeFault of the open file as of its last recording call or commit; None
    // without a file. Takes no lock: the scene polls it every frame to tell the user when the
    // recording stops for its folder and when it goes on again.
    FolderFault recordingFault() const { return static_cast<FolderFault>(recordingFault_.load()); }
    void logPower(const float* values, unsigned count, uint8_t leadingByte, LevelCalibration calibration);
    void logAccessPoints(const std::vector<std::unique_ptr<AccessPoint>>& list);
    // Appends the access points of an AccessPoints row to out; refused without an open file.
    void decodeAccessPoints(std::vector<std::unique_ptr<AccessPoint>>& out, const EventRow& row);

    void deleteRange(int64_t fromMs, int64_t toMs);
    int64_t maxTimestamp();
    int64_t minTimestamp();
    HardwareInfoRow hardwareInfoById(int64_t id);
    AppStateRow appStateById(int64_t id);
    std::vector<EventRow> eventsInRange(int64_t fromMs, int64_t toMs, bool withData);
    std::vector<EventRow> allEvents(bool withData);
    std::string filePath();

  private:
    // A recording call: run at once under the lock, or kept while an export holds it.
    using Write = std::function<void(HistoryDatabase&)>;
    struct KeptWrite {
        int64_t timeMs;
        Write write;
    };
    void record(Write write);
    // The export's end, with mutex_ held: the kept calls, each stamped with its time.
    void writeKept();

    bool open(const std::string& path, const HardwareInfoRow* hardware, const AppStateRow* settings,
              CaptureRefusal* why, const std::atomic<bool>* cancel);
    // Publishes the database's write fault; called with mutex_ held and a database present.
    void noteRecordingFault() { recordingFault_.store(static_cast<int32_t>(database_->writeFault())); }

    HistoryDatabase::Clock clock_;
    // Mirrors of "a database is held" and "the last open succeeded" for the lock-free checks; the
    // database and the path themselves are touched only under mutex_.
    std::atomic<bool> hasDatabase_{false};
    std::atomic<bool> opened_{false};
    std::atomic<int64_t> newestSweepMs_{-1};
    std::atomic<int32_t> recordingFault_{0};
    std::unique_ptr<HistoryDatabase> database_;
    std::string path_;
    std::mutex mutex_;
    // Taken alone, never while waiting for mutex_: whether an export runs, and what waits for its end.
    std::mutex keptMutex_;
    bool exporting_ = false;
    std::vector<KeptWrite> kept_;
};
