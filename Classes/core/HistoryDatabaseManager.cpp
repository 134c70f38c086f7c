/*
 * Shares one HistoryDatabase between threads: mutex_ is held while the open database is used, and
 * the atomic hasDatabase_ lets some queries answer without waiting for it. Recording calls are
 * turned into closures over copies of their arguments and go through record, which runs them at
 * once or, while an export holds mutex_, queues them in kept_ with their time of arrival.
 * exportRange ends with writeKept, which writes that queue in order before mutex_ is released.
 * Where both locks are held, mutex_ is taken first and keptMutex_ second; record drops keptMutex_
 * before it tries mutex_, so the two cannot deadlock.
 */
#include "core/HistoryDatabaseManager.h"

#include <chrono>
#include <thread>
#include <utility>

#include "core/AccessPoint.h"
#include "core/Formatting.h"
#include "core/SpinLockGuard.h"
#include "core/WallClock.h"

std::string liveHistoryPath() {
    // Joined without a separator, so one of the two parts has to bring it.
    return getTempDirectory() + kLiveHistoryFileName;
}

HistoryDatabaseManager::HistoryDatabaseManager(HistoryDatabase::Clock clock) : clock_(std::move(clock)) {}

HistoryDatabaseManager::~HistoryDatabaseManager() {
    // Waits for a call that still holds the mutex, such as an export; no new call may start once
    // destruction has begun.
    SpinLockGuard lock(mutex_);
    database_.reset();
    path_.clear();
}

// Creates a live history when given its first rows, else opens a capture.
bool HistoryDatabaseManager::open(const std::string& path, const HardwareInfoRow* hardware,
                                  const AppStateRow* settings, CaptureRefusal* why,
                                  const std::atomic<bool>* cancel) {
    if (why != nullptr) {
        *why = CaptureRefusal::Unreadable;  // until an open says otherwise
    }
    // A quick refusal without the lock; two threads can both pass it, which is why database_ is
    // tested again under the mutex.
    if (hasDatabase_.load()) {
        return false;
    }
    // Declared before the lock, so a database whose open failed is destroyed only after the mutex
    // has been released.
    auto database = std::make_unique<HistoryDatabase>(clock_);
    bool ok;
    // Both rows are needed for a live history; with either one null the path is opened as a
    // capture.
    if (hardware != nullptr && settings != nullptr) {
        SpinLockGuard lock(mutex_);
        if (database_ != nullptr) {
            return false;  // another thread opened a file meanwhile
        }
        ok = database->openOrCreate(path, *hardware, *settings);
        if (ok) {
            database_ = std::move(database);
            path_ = path;
        }
        hasDatabase_.store(ok);
        opened_.store(ok);
        return ok;
    }
    SpinLockGuard lock(mutex_);
    if (database_ != nullptr) {
        return false;
    }
    path_.clear();
    // Runs under the mutex, and copying a capture can take long. hasDatabase_ is still false
    // meanwhile, so the queries that test it first return their defaults instead of waiting.
    ok = database->openExisting(path, why, cancel);
    if (ok) {
        database_ = std::move(database);
        path_ = path;
    }
    hasDatabase_.store(ok);
    opened_.store(ok);
    return ok;
}

bool HistoryDatabaseManager::openOrCreate(const std::string& path, const HardwareInfoRow& hardware,
                                          const AppStateRow& settings) {
    return open(path, &hardware, &settings, nullptr, nullptr);
}

bool HistoryDatabaseManager::openExisting(const std::string& path, CaptureRefusal* why,
                                          const std::atomic<bool>* cancel) {
    return open(path, nullptr, nullptr, why, cancel);
}

// Holds the mutex only to copy the path, so replay queries can go on while the whole file is read.
CaptureRefusal HistoryDatabaseManager::verifyOpenCapture(const std::atomic<bool>* cancel) {
    std::string opened;
    {
        SpinLockGuard lock(mutex_);
        if (database_ == nullptr) {
            return CaptureRefusal::Unreadable;
        }
        opened = database_->openedPath();
    }
    return HistoryDatabase::verifyCapture(opened, cancel);
}

void HistoryDatabaseManager::close() {
    // During an export this waits for its end, by which time the kept calls have been written as
    // well.
    SpinLockGuard lock(mutex_);
    database_.reset();
    hasDatabase_.store(false);
    opened_.store(false);
    recordingFault_.store(0);
    path_.clear();
}

bool HistoryDatabaseManager::exportRange(const std::string& destinationPath, int64_t fromMs, int64_t toMs,
                                         const std::atomic<bool>* cancel) {
    if (destinationPath.empty()) {
        return false;
    }
    SpinLockGuard lock(mutex_);
    if (database_ == nullptr) {
        return false;
    }
    // The export reads the file through a connection of its own, which sees committed rows only.
    database_->commit();
    {
        // Set only after the early returns and with mutex_ held: writeKept alone clears the flag,
        // so a return between the two would leave later recording calls queued.
        SpinLockGuard keep(keptMutex_);
        exporting_ = true;
    }
    HistoryDatabase destination(clock_);
    // A capture is attached as it was opened: its private copy, or the user's file read-only.
    const bool saved =
        destination.exportRange(database_->openedPath(), destinationPath, fromMs, toMs, cancel);
    // Runs whether the export succeeded, failed or was cancelled, so the calls kept meanwhile
    // still reach the source database.
    writeKept();
    return saved;
}

// Runs the write on the open database, or queues it while an export runs. With no database open
// the write is dropped silently.
void HistoryDatabaseManager::record(Write write) {
    // Spins as SpinLockGuard does, but looks again each time whether an export has taken the lock
    // meanwhile: then the call is kept instead of waiting for the export's end.
    for (;;) {
        {
            SpinLockGuard keep(keptMutex_);
            if (exporting_) {
                // The time is read under keptMutex_ together with the push, so the queue's order
                // is also the order in which the times were taken.
                kept_.push_back({clock_ ? clock_() : wallClockMs(), std::move(write)});
                return;
            }
        }
        if (mutex_.try_lock()) {
            break;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    // The mutex is already locked by try_lock; the guard adopts it and only sees to its release,
    // also when the write throws.
    std::lock_guard<std::mutex> lock(mutex_, std::adopt_lock);
    if (database_ != nullptr) {
        write(*database_);
        noteRecordingFault();
    }
}

// The caller must hold mutex_, as exportRange does.
void HistoryDatabaseManager::writeKept() {
    std::vector<KeptWrite> writes;
    {
        SpinLockGuard keep(keptMutex_);
        // Cleared in the same locked step as the swap: a call arriving between the two would
        // otherwise land in a queue that nobody writes until the next export.
        exporting_ = false;
        writes.swap(kept_);
    }
    // Calls that come from now on wait for mutex_, still held here: they follow these in order.
    if (database_ == nullptr || writes.empty()) {
        return;
    }
    for (KeptWrite& kept : writes) {
        // A call that came at 5000 ms and is written at 8000 ms is stored with timestamp 5000, so
        // the export leaves no shift in the recorded times.
        database_->stampEventsAt(kept.timeMs);
        kept.write(*database_);
    }
    // Back to the clock; otherwise later events would all carry the last kept call's time.
    database_->stampEventsAt(-1);
    database_->commit();
    noteRecordingFault();
}

void HistoryDatabaseManager::commit() {
    {
        SpinLockGuard keep(keptMutex_);
        if (exporting_) {
            return;  // the kept calls are committed at the export's end
        }
    }
    SpinLockGuard lock(mutex_);
    if (database_ != nullptr) {
        database_->commit();
        noteRecordingFault();
    }
}

void HistoryDatabaseManager::startSession(const HardwareInfoRow& hardware, const AppStateRow& settings) {
    // The emptying of the tables is queued like any other write, so a restart during an export
    // cannot remove the rows being exported, and rows logged after it still follow it.
    record([hardware, settings](HistoryDatabase& database) { database.startSession(hardware, settings); });
}

void HistoryDatabaseManager::logHardwareInfo(const HardwareInfoRow& hardware) {
    record([hardware](HistoryDatabase& database) { database.logHardwareInfo(hardware); });
}

void HistoryDatabaseManager::logAppState(const AppStateRow& settings, bool withEvent) {
    record([settings, withEvent](HistoryDatabase& database) { database.logAppState(settings, withEvent); });
}

void HistoryDatabaseManager::logMarker() {
    record([](HistoryDatabase& database) { database.logMarker(); });
}

void HistoryDatabaseManager::logSpectrum(const float* values, unsigned count, LevelCalibration calibration) {
    // A null pointer gives an empty sweep whatever count says. The values are copied because a
    // kept call runs after the caller's buffer may have changed.
    record([this, sweep = std::vector<float>(values, values + (values != nullptr ? count : 0u)),
            calibration](HistoryDatabase& database) {
        database.logSpectrum(sweep.data(), static_cast<unsigned>(sweep.size()), calibration);
        // Set when the sweep is written, not when it arrives, so during an export it stays at the
        // last sweep written before.
        newestSweepMs_.store(database.lastEventMs());
    });
}

void HistoryDatabaseManager::logPower(const float* values, unsigned count, uint8_t leadingByte,
                                      LevelCalibration calibration) {
    record([trace = std::vector<float>(values, values + (values != nullptr ? count : 0u)), leadingByte,
            calibration](HistoryDatabase& database) {
        database.logPower(trace.data(), static_cast<unsigned>(trace.size()), leadingByte, calibration);
    });
}

void HistoryDatabaseManager::logAccessPoints(const std::vector<std::unique_ptr<AccessPoint>>& list) {
    // Copied: the caller's list changes once the call returns, and a kept call is written later.
    auto copy = std::make_shared<std::vector<std::unique_ptr<AccessPoint>>>();
    // Held by shared_ptr because a vector of unique_ptr cannot be copied, which would make the
    // lambda uncopyable too. Null entries stay null, so positions in the list are kept.
    copy->reserve(list.size());
    for (const auto& point : list) {
        copy->push_back(point != nullptr ? std::make_unique<AccessPoint>(*point) : nullptr);
    }
    record([copy](HistoryDatabase& database) { database.logAccessPoints(*copy); });
}

void HistoryDatabaseManager::decodeAccessPoints(std::vector<std::unique_ptr<AccessPoint>>& out,
                                                const EventRow& row) {
    SpinLockGuard lock(mutex_);
    // The decoding itself uses no database; the test means that nothing is added to out once the
    // file is closed.
    if (database_ != nullptr) {
        HistoryDatabase::decodeAccessPoints(out, row);
    }
}

void HistoryDatabaseManager::deleteRange(int64_t fromMs, int64_t toMs) {
    // Does not go through record: during an export it blocks until the end and then also sees the
    // kept events.
    SpinLockGuard lock(mutex_);
    if (database_ != nullptr) {
        database_->deleteRange(fromMs, toMs);
    }
}

int64_t HistoryDatabaseManager::maxTimestamp() {
    // Spares the caller the wait for the mutex when nothing is open. The answer -1 therefore means
    // no file, no events or a failed query alike.
    if (!hasDatabase_.load()) {
        return -1;
    }
    SpinLockGuard lock(mutex_);
    return database_ != nullptr ? database_->maxTimestamp() : -1;
}

int64_t HistoryDatabaseManager::minTimestamp() {
    if (!hasDatabase_.load()) {
        return -1;
    }
    SpinLockGuard lock(mutex_);
    return database_ != nullptr ? database_->minTimestamp() : -1;
}

HardwareInfoRow HistoryDatabaseManager::hardwareInfoById(int64_t id) {
    if (!hasDatabase_.load()) {
        return HardwareInfoRow();
    }
    SpinLockGuard lock(mutex_);
    return database_ != nullptr ? database_->hardwareInfoById(id) : HardwareInfoRow();
}

AppStateRow HistoryDatabaseManager::appStateById(int64_t id) {
    if (!hasDatabase_.load()) {
        return AppStateRow();
    }
    SpinLockGuard lock(mutex_);
    return database_ != nullptr ? database_->appStateById(id) : AppStateRow();
}

std::vector<EventRow> HistoryDatabaseManager::eventsInRange(int64_t fromMs, int64_t toMs, bool withData) {
    // Without the early test of hasDatabase_, this waits for an open or an export in progress and
    // then answers from its outcome.
    SpinLockGuard lock(mutex_);
    return database_ != nullptr ? database_->eventsInRange(fromMs, toMs, withData) : std::vector<EventRow>();
}

std::vector<EventRow> HistoryDatabaseManager::allEvents(bool withData) {
    SpinLockGuard lock(mutex_);
    return database_ != nullptr ? database_->allEvents(withData) : std::vector<EventRow>();
}

std::string HistoryDatabaseManager::filePath() {
    SpinLockGuard lock(mutex_);
    // The path as the caller gave it to open, not the private copy or URI that openedPath may
    // name; empty when nothing is open.
    return path_;
}
