#include "base/SqliteConnection.h"

#include <sqlite3.h>

#include <time.h>

#include <utility>

namespace cocos2d {

namespace {

// The limit guards against a file whose statements make SQLite work without end, so it counts the
// processor time of the thread that runs them, not the wall clock: on a machine busy with other
// work a healthy capture's check can take many times its own time, and was then refused as
// damaged. A statement waiting on a slow disk is not interrupted by the limit; its cancel flag
// still ends it. The guard is made and its statements run on one thread.
int64_t threadCpuNowMs() {
    timespec now{};
    if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now) != 0) {
        return 0;
    }
    return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// About a millisecond of work between two looks at the clock.
constexpr int kProgressSteps = 10000;

}  // namespace

SqliteConnection::~SqliteConnection() {
    close();
}

SqliteConnection::SqliteConnection(SqliteConnection&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)) {}

SqliteConnection& SqliteConnection::operator=(SqliteConnection&& other) noexcept {
    if (this != &other) {
        close();
        handle_ = std::exchange(other.handle_, nullptr);
    }
    return *this;
}

int SqliteConnection::open(const std::string& path, int flags, std::string* error) {
    close();
    sqlite3* handle = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &handle, flags, nullptr);
    if (rc != SQLITE_OK) {
        if (error != nullptr) {
            *error = handle != nullptr ? sqlite3_errmsg(handle) : sqlite3_errstr(rc);
        }
        // SQLite usually returns a handle even when the open fails; it must still be released.
        sqlite3_close_v2(handle);
        return rc;
    }
    handle_ = handle;
    return SQLITE_OK;
}

void SqliteConnection::close() {
    if (handle_ != nullptr) {
        // close_v2 defers the close until every statement is finalized, so an outliving statement
        // cannot leave the file half closed.
        sqlite3_close_v2(handle_);
        handle_ = nullptr;
    }
}

bool SqliteConnection::exec(const char* sql) {
    if (handle_ == nullptr) {
        return false;
    }
    char* error = nullptr;
    int rc = sqlite3_exec(handle_, sql, nullptr, nullptr, &error);
    sqlite3_free(error);
    return rc == SQLITE_OK;
}

std::string SqliteConnection::errorMessage() const {
    return handle_ != nullptr ? std::string(sqlite3_errmsg(handle_)) : std::string();
}

int SqliteConnection::primaryErrorCode() const {
    return handle_ != nullptr ? sqlite3_errcode(handle_) & 0xff : 0;
}

bool SqliteConnection::harden(int maxValueBytes) {
    if (handle_ == nullptr) {
        return false;
    }
    bool ok = sqlite3_db_config(handle_, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr) == SQLITE_OK;
    ok = sqlite3_db_config(handle_, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr) == SQLITE_OK && ok;
    ok = sqlite3_db_config(handle_, SQLITE_DBCONFIG_ENABLE_VIEW, 0, nullptr) == SQLITE_OK && ok;
    ok = sqlite3_db_config(handle_, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr) == SQLITE_OK && ok;
    ok = sqlite3_db_config(handle_, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, nullptr) == SQLITE_OK && ok;
    sqlite3_limit(handle_, SQLITE_LIMIT_LENGTH, maxValueBytes);
    return ok;
}

// SQLite calls this every kProgressSteps virtual-machine steps; a non-zero answer interrupts.
int SqliteConnection::TimeLimit::pastDeadline(void* limit) {
    const auto* self = static_cast<const TimeLimit*>(limit);
    if (self->cancel_ != nullptr && self->cancel_->load(std::memory_order_relaxed)) {
        return 1;
    }
    return self->deadlineMs_ != 0 && threadCpuNowMs() > self->deadlineMs_ ? 1 : 0;
}

SqliteConnection::TimeLimit::TimeLimit(SqliteConnection& connection, int limitMs,
                                       const std::atomic<bool>* cancel)
    : handle_(limitMs > 0 || cancel != nullptr ? connection.handle_ : nullptr), cancel_(cancel) {
    if (handle_ != nullptr) {
        deadlineMs_ = limitMs > 0 ? threadCpuNowMs() + limitMs : 0;
        sqlite3_progress_handler(handle_, kProgressSteps, &TimeLimit::pastDeadline, this);
    }
}

SqliteConnection::TimeLimit::~TimeLimit() {
    if (handle_ != nullptr) {
        sqlite3_progress_handler(handle_, 0, nullptr, nullptr);
    }
}

}  // namespace cocos2d
