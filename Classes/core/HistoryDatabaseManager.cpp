#include "core/HistoryDatabaseManager.h"

#include "core/AccessPoint.h"
#include "core/Formatting.h"
#include "core/SpinLockGuard.h"

std::string liveHistoryPath() {
    return getTempDirectory() + kLiveHistoryFileName;
}

HistoryDatabaseManager::HistoryDatabaseManager(HistoryDatabase::Clock clock) : clock_(std::move(clock)) {}

HistoryDatabaseManager::~HistoryDatabaseManager() {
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
    if (hasDatabase_.load()) {
        return false;
    }
    auto database = std::make_unique<HistoryDatabase>(clock_);
    bool ok;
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
    HistoryDatabase destination(clock_);
    // A capture is attached as it was opened: its private copy, or the user's file read-only.
    return destination.exportRange(database_->openedPath(), destinationPath, fromMs, toMs, cancel);
}

void HistoryDatabaseManager::commit() {
    SpinLockGuard lock(mutex_);
    if (database_ != nullptr) {
        database_->commit();
        noteRecordingFault();
    }
}

void HistoryDatabaseManager::startSession(const HardwareInfoRow& hardware, const AppStateRow& settings) {
    SpinLockGuard lock(mutex_);
    if (database_ != nullptr) {
        database_->startSession(hardware, settings);
        noteRecordingFault();
    }
}

void HistoryDatabaseManager::logHardwareInfo(const HardwareInfoRow& hardware) {
    SpinLockGuard lock(mutex_);
    if (database_ != nullptr) {
        database_->logHardwareInfo(hardware);
        noteRecordingFault();
    }
}

void HistoryDatabaseManager::logAppState(const AppStateRow& settings, bool withEvent) {
    SpinLockGuard lock(mutex_);
    if (database_ != nullptr) {
        database_->logAppState(settings, withEvent);
        noteRecordingFault();
    }
}

void HistoryDatabaseManager::logMarker() {
    SpinLockGuard lock(mutex_);
    if (database_ != nullptr) {
        database_->logMarker();
        noteRecordingFault();
    }
}

void HistoryDatabaseManager::logSpectrum(const float* values, unsigned count, LevelCalibration calibration) {
    SpinLockGuard lock(mutex_);
    if (database_ != nullptr) {
        database_->logSpectrum(values, count, calibration);
        noteRecordingFault();
        newestSweepMs_.store(database_->lastEventMs());
    }
}

void HistoryDatabaseManager::logPower(const float* values, unsigned count, uint8_t leadingByte,
                                      LevelCalibration calibration) {
    SpinLockGuard lock(mutex_);
    if (database_ != nullptr) {
        database_->logPower(values, count, leadingByte, calibration);
        noteRecordingFault();
    }
}

void HistoryDatabaseManager::logAccessPoints(const std::vector<std::unique_ptr<AccessPoint>>& list) {
    SpinLockGuard lock(mutex_);
    if (database_ != nullptr) {
        database_->logAccessPoints(list);
        noteRecordingFault();
    }
}

void HistoryDatabaseManager::decodeAccessPoints(std::vector<std::unique_ptr<AccessPoint>>& out,
                                                const EventRow& row) {
    SpinLockGuard lock(mutex_);
    if (database_ != nullptr) {
        HistoryDatabase::decodeAccessPoints(out, row);
    }
}

void HistoryDatabaseManager::deleteRange(int64_t fromMs, int64_t toMs) {
    SpinLockGuard lock(mutex_);
    if (database_ != nullptr) {
        database_->deleteRange(fromMs, toMs);
    }
}

int64_t HistoryDatabaseManager::maxTimestamp() {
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
    SpinLockGuard lock(mutex_);
    return database_ != nullptr ? database_->eventsInRange(fromMs, toMs, withData) : std::vector<EventRow>();
}

std::vector<EventRow> HistoryDatabaseManager::allEvents(bool withData) {
    SpinLockGuard lock(mutex_);
    return database_ != nullptr ? database_->allEvents(withData) : std::vector<EventRow>();
}

std::string HistoryDatabaseManager::filePath() {
    SpinLockGuard lock(mutex_);
    return path_;
}
