// The connection to one history database file: the live history of this run or a saved capture.
//
// File format (SQLite 3): tables INFO (three key/value rows: version, created, OS), HARDWARE_INFO (one
// row per device description), APP_STATE (one row per state of the settings the recorded data depend
// on; hardware_id names the newest HARDWARE_INFO row when it was written) and EVENTS (timestamp in
// wall-clock ms, event_type, appstate_index naming the APP_STATE row current at the time, data).
// A reader interprets an event only through its APP_STATE row and that row's HARDWARE_INFO row.
//
// The database knows rows, not the application: the recording hands it HardwareInfoRow and
// AppStateRow values and each sweep with its calibration (see HistoryRows.h).
//
// Not thread-safe: HistoryDatabaseManager serialises every call. Failures are results, never
// messages: opens and exports answer bool, queries their default record, -1 or an empty list, and a
// failed insert loses that one row.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/SqliteConnection.h"
#include "base/SqliteStatement.h"
#include "core/CaptureCopy.h"
#include "core/FolderFault.h"
#include "core/HistoryRows.h"

class AccessPoint;

// Why a file was not opened as a capture; the capture menu tells the user.
enum class CaptureRefusal : uint8_t {
    None = 0,      // opened
    NotACapture,   // not an SQLite file, or not our four tables of our columns (views in their place)
    Damaged,       // its pages fail SQLite's consistency check, or it holds times no clock wrote
    Unreadable,    // missing, not permitted, an I/O error, or too slow to read
    NewerVersion,  // the format version in INFO is newer than this program reads
    NoRoom,        // the temporary folder cannot take the private copy it needs
    Cancelled,     // the caller's cancel flag was raised while it was being opened
};

class HistoryDatabase {
  public:
    // Wall-clock milliseconds since the epoch, the time stamp of every stored event.
    using Clock = std::function<int64_t()>;

    // An empty clock uses wallClockMs (WallClock.h).
    explicit HistoryDatabase(Clock clock = Clock());
    ~HistoryDatabase();
    HistoryDatabase(const HistoryDatabase&) = delete;
    HistoryDatabase& operator=(const HistoryDatabase&) = delete;

    // Opens the live history read-write (created when missing, in SQLite's default rollback journal:
    // no setting of the file is changed), creates the tables, empties them and starts a new
    // recording with hardware and settings as its first rows (see startSession). False when the file
    // cannot be opened or cannot hold the tables.
    bool openOrCreate(const std::string& path, const HardwareInfoRow& hardware, const AppStateRow& settings);
    // Opens a saved capture for reading, without creating it and without changing or adding a byte
    // beside it. A file with nothing beside it is read in place (immutable: no lock taken, nothing
    // created); one with a write-ahead log or a journal beside it, which SQLite would recover in
    // place, is read from a private copy (see CaptureCopy.h). The file is treated as hostile: the
    // connection is hardened (SqliteConnection::harden), every query on it is cut off after
    // kCaptureQueryLimitMs, and it opens only when its length is its page size times its page count,
    // its four tables are real tables of our columns, its format version is one we read and its
    // first and last event times lie in [kEarliestEventMs, kLatestEventMs]. These checks read a few
    // pages, whatever the file's length; verifyCapture reads the rest. Otherwise false, with nothing
    // open and the reason in *why (when given). `cancel` (when given) stops the copy and the checks
    // at once, with the reason Cancelled. False at once while a file is open.
    bool openExisting(const std::string& path, CaptureRefusal* why = nullptr,
                      const std::atomic<bool>* cancel = nullptr);
    // The check of every page of a capture that openExisting opened (openedPath), and that every
    // event time is an integer in range, on a connection of its own, so that it can run beside the
    // replay; None when it passes. Interrupted by `cancel` (Cancelled) and after a limit that
    // grows with the file.
    static CaptureRefusal verifyCapture(const std::string& openedPath, const std::atomic<bool>* cancel);
    // Damaged for a file whose length is not its header's page size times its page count (or not a
    // whole number of pages when the count is stale), or that ends inside its header; NotACapture
    // for a file that is not an SQLite file; None otherwise (an empty file included).
    static CaptureRefusal checkFileSize(const std::string& path);
    // The file SQLite has open: the live history's path, a capture's private copy, or the URI that
    // reads a capture in place (for ATTACH and verifyCapture, which accept URIs).
    std::string openedPath() const;
    // Commits the pass still open, then closes the file.
    void close();
    bool isOpen() const { return connection_.isOpen(); }

    // ---- Passes ----------------------------------------------------------------------------------
    // The recording calls write into one transaction, the pass, which the first of them opens: a
    // commit in the rollback journal waits for the disk, far longer than an insert. Queries on this
    // connection see a pass's rows at once; other connections (a copy of the file, an export's
    // ATTACH) see them once committed. A pass is committed by commit(), by the first recording call
    // after it has been open kPassCeilingMs, and by close, so no event waits longer for the disk
    // while events keep coming, and none is lost at a clean exit.
    static constexpr int kPassCeilingMs = 250;
    void commit();

    // ---- Recording; each does nothing while no file is open --------------------------------------

    // Empties the four tables (identifiers restart at 1) and writes the first rows of a recording:
    // the INFO rows, HARDWARE_INFO 1 of hardware, APP_STATE 1 of settings and its AppStateChanged
    // event. The rows' id, valid and hardware_id fields are not written.
    void startSession(const HardwareInfoRow& hardware, const AppStateRow& settings);
    // A HARDWARE_INFO row; it becomes the row later APP_STATE rows name.
    void logHardwareInfo(const HardwareInfoRow& hardware);
    // An APP_STATE row naming the newest HARDWARE_INFO row; on success it becomes current and, with
    // withEvent, an AppStateChanged event carries its id.
    void logAppState(const AppStateRow& settings, bool withEvent);
    void logMarker();
    // A sweep of dBm values, one byte per point, encoded with its calibration.
    void logSpectrum(const float* values, unsigned count, LevelCalibration calibration);
    // leadingByte, then the samples encoded with the power calibration.
    void logPower(const float* values, unsigned count, uint8_t leadingByte, LevelCalibration calibration);
    void logAccessPoints(const std::vector<std::unique_ptr<AccessPoint>>& list);
    // Appends the access points of an AccessPoints row to out, each last seen at the row's time; a
    // row of another type adds nothing.
    static void decodeAccessPoints(std::vector<std::unique_ptr<AccessPoint>>& out, const EventRow& row);

    // Events written from now on carry this time stamp instead of the clock's (a recording call
    // that had to wait is written with the time it came); a negative time goes back to the clock.
    void stampEventsAt(int64_t timeMs) { stampAtMs_ = timeMs; }

    int64_t currentHardwareInfoId() const { return currentHardwareInfoId_; }
    // The time stamp of the newest event written; -1 before the first.
    int64_t lastEventMs() const { return lastEventMs_; }
    // Written into every event's appstate_index; 0 before the first APP_STATE row.
    int64_t currentAppStateId() const { return currentAppStateId_; }
    // Why the recording's rows stopped reaching the file: set by an insert or a commit that the
    // folder refused (read-only, full, another I/O error), None again once a commit, or a row
    // written outside a pass, reached the disk. Errors that are not the folder's leave it as it is.
    FolderFault writeFault() const { return writeFault_; }

    // ---- Queries ---------------------------------------------------------------------------------

    HardwareInfoRow hardwareInfoById(int64_t id);
    AppStateRow appStateById(int64_t id);
    // Events with fromMs <= timestamp <= toMs in the order of recording; data only when asked.
    std::vector<EventRow> eventsInRange(int64_t fromMs, int64_t toMs, bool withData);
    std::vector<EventRow> allEvents(bool withData);
    // Deletes the events with fromMs <= timestamp <= toMs; APP_STATE and HARDWARE_INFO stay.
    void deleteRange(int64_t fromMs, int64_t toMs);
    // Latest and earliest event time; -1 without events or on failure.
    int64_t maxTimestamp();
    int64_t minTimestamp();

    // ---- Export ----------------------------------------------------------------------------------

    // Writes the events of sourcePath with fromMs <= timestamp <= toMs (all of them when either bound
    // is negative), with the APP_STATE and HARDWARE_INFO rows they refer to, into a new file at
    // destinationPath. The identifiers of each table are shifted so that the smallest is 1, gaps and
    // references kept; the data of AppStateChanged events keep the source's ids. The destination
    // must not exist yet. True only when every step succeeded; on failure no file is left behind.
    // Called on an object made for the destination, with no file open. `cancel` (when given)
    // interrupts it within about a millisecond: false, and the file removed.
    bool exportRange(const std::string& sourcePath, const std::string& destinationPath, int64_t fromMs,
                     int64_t toMs, const std::atomic<bool>* cancel = nullptr);

    // The statements that create the tables, optionally followed by the deletion of every row.
    static std::string schemaScript(bool withDeletion);

    // The newest format version (INFO 'version') this program reads.
    static constexpr int kFormatVersion = 1;
    // Event times a capture may hold: from the epoch to the start of the year 3000. Anything else
    // was never written by a clock, and the time arithmetic of a replay stays far from overflow.
    static constexpr int64_t kEarliestEventMs = 0;
    static constexpr int64_t kLatestEventMs = 32503680000000;
    // The longest any single operation on a capture may run before it is interrupted.
    static constexpr int kCaptureQueryLimitMs = 5000;
    // The check at opening reads every page, so its limit grows with the file: on top of the query
    // limit, 1 ms for every this many bytes (20 MB/s, a slow USB stick; a day at the fastest rate is
    // about 550 MB). A fixed limit refused long captures on a slow disk or a busy machine.
    static constexpr int64_t kCaptureCheckBytesPerMs = 20000;
    // The longest value a capture's row may hold (an access-point list of 65,535 networks is 4.5 MB).
    static constexpr int kCaptureMaxValueBytes = 16 * 1024 * 1024;

  private:
    void beginPass();
    void commitIfDue();
    int insertHardwareInfo(const HardwareInfoRow& row);
    int insertAppState(const AppStateRow& row);
    int insertEvent(EventType type, const uint8_t* data, size_t size);
    // Notes in writeFault_ what the result of a write says about the folder; answers rc.
    int noteWrite(int rc);
    int64_t lastHardwareInfoId();
    int64_t lastAppStateId();
    void logLevels(EventType type, const float* values, unsigned count, LevelCalibration calibration,
                   const uint8_t* leadingByte);
    int64_t timestampExtreme(const char* sql);
    std::vector<EventRow> eventList(const char* sql, const std::vector<int64_t>& parameters, bool withData);
    bool copyRange(const std::string& sourcePath, int64_t fromMs, int64_t toMs);
    CaptureRefusal openCapture(const std::string& path, const std::atomic<bool>* cancel);
    CaptureRefusal checkCapture(const std::atomic<bool>* cancel);

    Clock clock_;
    int64_t currentHardwareInfoId_ = 0;
    int64_t currentAppStateId_ = 0;
    int64_t lastEventMs_ = -1;
    int64_t stampAtMs_ = -1;  // see stampEventsAt
    FolderFault writeFault_ = FolderFault::None;
    // Rows the open pass took. A pass whose every row failed commits nothing, and its COMMIT
    // succeeds on a folder that still cannot be written: only a pass with rows tells of the disk.
    int passRows_ = 0;
    int queryLimitMs_ = 0;  // 0: no limit (the live history is our own file)
    std::string path_;      // what openedPath answers
    CaptureCopy captureCopy_;
    std::chrono::steady_clock::time_point passStart_;
    cocos2d::SqliteConnection connection_;
    // Kept prepared for the connection's life; finalized before it closes.
    std::unique_ptr<cocos2d::SqliteStatement> insertEventStatement_;
    // The encoded levels of the event being written, kept to spare an allocation per sweep.
    std::vector<uint8_t> levelBuffer_;
};
