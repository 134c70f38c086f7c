#include "platform/UserDefault.h"

#include <pwd.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace cocos2d {

namespace {

std::mutex s_instanceMutex;
UserDefault* s_instance = nullptr;
bool s_exitHandlerRegistered = false;
// Set once the exit handler has flushed. Writes that other exit handlers make
// after that point are flushed as they come, or they would be lost.
std::atomic<bool> s_exitFlushed{false};

constexpr const char* kFileName = "UserDefault.db";
constexpr const char* kFolderName = "Tavik";

std::string homeFolder() {
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] != '\0') {
        return home;
    }
    struct passwd entry;
    struct passwd* result = nullptr;
    char buffer[4096];
    if (getpwuid_r(getuid(), &entry, buffer, sizeof buffer, &result) == 0 && result != nullptr &&
        result->pw_dir != nullptr) {
        return result->pw_dir;
    }
    return std::string();
}

// mkdir -p; the folders are the user's own, so 0700.
bool makeFolders(const std::string& path) {
    if (path.empty()) {
        return false;
    }
    std::size_t pos = 0;
    while (pos != std::string::npos) {
        pos = path.find('/', pos + 1);
        const std::string prefix = path.substr(0, pos);
        if (prefix.empty()) {
            continue;
        }
        if (mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST) {
            return false;
        }
    }
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool pathExists(const std::string& path) {
    struct stat info;
    return lstat(path.c_str(), &info) == 0;
}

std::string timeStamp() {
    const std::time_t now = std::time(nullptr);
    struct tm local;
    char text[32] = "unknown-time";
    if (localtime_r(&now, &local) != nullptr) {
        std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    }
    return text;
}

// Moves the store and its journal aside under one unused time-stamped name.
// The journal must go with it: SQLite would otherwise replay a hot journal of
// the broken file into the new store.
bool setAside(const std::string& path, std::string& movedTo) {
    const std::string base = path + ".corrupt-" + timeStamp();
    std::string target = base;
    for (int n = 1; pathExists(target) && n < 1000; ++n) {
        target = base + "-" + std::to_string(n);
    }
    if (pathExists(target) || std::rename(path.c_str(), target.c_str()) != 0) {
        return false;
    }
    for (const char* suffix : {"-journal", "-wal", "-shm"}) {
        const std::string side = path + suffix;
        if (pathExists(side)) {
            std::rename(side.c_str(), (target + suffix).c_str());
        }
    }
    movedTo = target;
    return true;
}

}  // namespace

void UserDefault::ConnectionCloser::operator()(sqlite3* db) const {
    sqlite3_close(db);
}

void UserDefault::StatementFinalizer::operator()(sqlite3_stmt* statement) const {
    sqlite3_finalize(statement);
}

std::string UserDefault::getFilePath() {
    std::string config;
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    // Relative values are invalid and to be ignored.
    if (xdg != nullptr && xdg[0] == '/') {
        config = xdg;
    } else {
        const std::string home = homeFolder();
        config = (home.empty() ? std::string("/tmp") : home) + "/.config";
    }
    return config + "/" + kFolderName + "/" + kFileName;
}

UserDefault* UserDefault::getInstance() {
    std::lock_guard<std::mutex> lock(s_instanceMutex);
    if (s_instance == nullptr) {
        s_instance = new UserDefault(getFilePath());
        if (!s_exitHandlerRegistered) {
            s_exitHandlerRegistered = std::atexit(&UserDefault::flushAtExit) == 0;
        }
    }
    return s_instance;
}

void UserDefault::destroyInstance() {
    std::lock_guard<std::mutex> lock(s_instanceMutex);
    delete s_instance;
    s_instance = nullptr;
}

void UserDefault::flushAtExit() {
    std::lock_guard<std::mutex> lock(s_instanceMutex);
    if (s_instance != nullptr) {
        s_instance->flush();
    }
    s_exitFlushed = true;
}

UserDefault::UserDefault(const std::string& path) {
    const std::string folder = path.substr(0, path.rfind('/'));
    if (!makeFolders(folder)) {
        const std::string why = std::string("cannot create the settings folder ") + folder + " (" +
                                std::strerror(errno) + ")";
        std::fprintf(stderr, "UserDefault: %s; settings are kept in memory only\n", why.c_str());
        openMemoryCopy(std::string(), why);
        return;
    }
    std::string error;
    const int rc = open(path, error);
    if (rc == SQLITE_OK) {
        return;
    }
    // Only a file that is damaged or not a database at all is set aside. A store that is locked
    // by another process, on a full disk or failing to read may be perfectly good: it is left
    // exactly as it is, and this run works on a copy of what it holds.
    if (rc == SQLITE_CORRUPT || rc == SQLITE_NOTADB) {
        openFreshOrMemory(path, error);
        return;
    }
    std::fprintf(stderr,
                 "UserDefault: the settings store %s cannot be used now (%s); it is left untouched and this "
                 "run keeps its settings in memory\n",
                 path.c_str(), error.c_str());
    openMemoryCopy(path, error);
}

UserDefault::~UserDefault() {
    std::lock_guard<std::mutex> lock(mutex_);
    flushLocked();
}

int UserDefault::open(const std::string& path, std::string& error, const std::string& copyFrom) {
    select_.reset();
    upsert_.reset();
    remove_.reset();
    db_.reset();

    sqlite3* raw = nullptr;
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    int rc = sqlite3_open_v2(path.c_str(), &raw, flags, nullptr);
    Connection db(raw);
    // The primary code of the connection's last error, with its text in error.
    auto failure = [&db, &error]() {
        error = sqlite3_errmsg(db.get());
        return sqlite3_errcode(db.get()) & 0xff;
    };
    if (rc != SQLITE_OK) {
        error = raw != nullptr ? sqlite3_errmsg(raw) : sqlite3_errstr(rc);
        return rc & 0xff;
    }
    // Another instance of the program may be committing right now.
    sqlite3_busy_timeout(db.get(), 2000);

    if (!copyFrom.empty() && !copyInto(db.get(), copyFrom)) {
        sqlite3_exec(db.get(), "DROP TABLE IF EXISTS user_default", nullptr, nullptr, nullptr);
    }

    // quick_check reads every page: a damaged file shows here rather than at
    // some later read that would silently answer with a default.
    sqlite3_stmt* check = nullptr;
    rc = sqlite3_prepare_v2(db.get(), "PRAGMA quick_check", -1, &check, nullptr);
    Statement checkStatement(check);
    if (rc != SQLITE_OK) {
        return failure();
    }
    rc = sqlite3_step(check);
    if (rc != SQLITE_ROW) {
        return failure();
    }
    const unsigned char* verdict = sqlite3_column_text(check, 0);
    if (verdict == nullptr || std::strcmp(reinterpret_cast<const char*>(verdict), "ok") != 0) {
        // Rows other than "ok" list the damage the check found.
        error = verdict != nullptr ? reinterpret_cast<const char*>(verdict) : "damaged";
        return SQLITE_CORRUPT;
    }
    checkStatement.reset();

    if (sqlite3_exec(db.get(),
                     "CREATE TABLE IF NOT EXISTS user_default(key TEXT PRIMARY KEY NOT NULL, value)", nullptr,
                     nullptr, nullptr) != SQLITE_OK) {
        return failure();
    }
    struct {
        const char* sql;
        Statement* target;
    } statements[] = {
        {"SELECT value FROM user_default WHERE key = ?1", &select_},
        {"INSERT INTO user_default(key, value) VALUES(?1, ?2) ON CONFLICT(key) DO UPDATE SET value = "
         "excluded.value",
         &upsert_},
        {"DELETE FROM user_default WHERE key = ?1", &remove_},
    };
    for (auto& s : statements) {
        sqlite3_stmt* prepared = nullptr;
        if (sqlite3_prepare_v2(db.get(), s.sql, -1, &prepared, nullptr) != SQLITE_OK) {
            const int code = failure();
            select_.reset();
            upsert_.reset();
            remove_.reset();
            return code;
        }
        s.target->reset(prepared);
    }
    db_ = std::move(db);
    return SQLITE_OK;
}

bool UserDefault::copyInto(sqlite3* destination, const std::string& sourcePath) {
    sqlite3* raw = nullptr;
    if (sqlite3_open_v2(sourcePath.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(raw);
        return false;
    }
    Connection source(raw);
    // The open has already waited for a lock; a store still locked is not waited for again.
    sqlite3_backup* backup = sqlite3_backup_init(destination, "main", source.get(), "main");
    if (backup == nullptr) {
        return false;
    }
    const int rc = sqlite3_backup_step(backup, -1);
    sqlite3_backup_finish(backup);
    return rc == SQLITE_DONE;
}

void UserDefault::openFreshOrMemory(const std::string& path, const std::string& why) {
    std::string error;
    std::string movedTo;
    if (pathExists(path) && setAside(path, movedTo)) {
        std::fprintf(stderr,
                     "UserDefault: the settings store %s is damaged (%s); it was moved to %s and a new store "
                     "was started\n",
                     path.c_str(), why.c_str(), movedTo.c_str());
        if (open(path, error) == SQLITE_OK) {
            return;
        }
    } else {
        error = why;
    }
    std::fprintf(
        stderr,
        "UserDefault: the settings store %s could not be used (%s); settings are kept in memory only\n",
        path.c_str(), error.c_str());
    openMemoryCopy(std::string(), error);
}

void UserDefault::openMemoryCopy(const std::string& copyFrom, const std::string& why) {
    memoryOnly_ = true;
    memoryReason_ = why;
    std::string error;
    // What the store holds, when it can be read at all; else an empty store.
    if (!copyFrom.empty() && open(":memory:", error, copyFrom) == SQLITE_OK) {
        return;
    }
    if (open(":memory:", error) != SQLITE_OK) {
        std::fprintf(stderr, "UserDefault: no settings store at all (%s)\n", error.c_str());
    }
}

bool UserDefault::isMemoryOnly() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return memoryOnly_;
}

std::string UserDefault::memoryOnlyReason() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return memoryReason_;
}

UserDefault::Value UserDefault::lookup(const std::string& key) {
    auto pending = pending_.find(key);
    if (pending != pending_.end()) {
        return pending->second;
    }
    if (!select_) {
        return Value();
    }
    sqlite3_stmt* s = select_.get();
    sqlite3_reset(s);
    sqlite3_clear_bindings(s);
    if (sqlite3_bind_text(s, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT) != SQLITE_OK ||
        sqlite3_step(s) != SQLITE_ROW) {
        sqlite3_reset(s);
        return Value();
    }
    Value value;
    switch (sqlite3_column_type(s, 0)) {
        case SQLITE_INTEGER:
            value = Value(static_cast<std::int64_t>(sqlite3_column_int64(s, 0)));
            break;
        case SQLITE_FLOAT:
            value = Value(sqlite3_column_double(s, 0));
            break;
        case SQLITE_TEXT: {
            const unsigned char* text = sqlite3_column_text(s, 0);
            const int length = sqlite3_column_bytes(s, 0);
            value = Value(
                Text{std::string(reinterpret_cast<const char*>(text), static_cast<std::size_t>(length))});
            break;
        }
        case SQLITE_BLOB: {
            const unsigned char* bytes = static_cast<const unsigned char*>(sqlite3_column_blob(s, 0));
            const int length = sqlite3_column_bytes(s, 0);
            value = Value(bytes != nullptr ? Bytes(bytes, bytes + length) : Bytes());
            break;
        }
        default:
            break;
    }
    sqlite3_reset(s);
    return value;
}

void UserDefault::store(const std::string& key, Value value) {
    pending_[key] = std::move(value);
    if (s_exitFlushed) {
        flushLocked();
    }
}

bool UserDefault::flush() {
    std::lock_guard<std::mutex> lock(mutex_);
    return flushLocked();
}

bool UserDefault::flushLocked() {
    if (pending_.empty()) {
        return true;
    }
    if (!db_ || !upsert_ || !remove_) {
        return false;
    }
    sqlite3* db = db_.get();
    bool ok = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
    for (auto it = pending_.begin(); ok && it != pending_.end(); ++it) {
        const std::string& key = it->first;
        sqlite3_stmt* s = !std::holds_alternative<std::monostate>(it->second) ? upsert_.get() : remove_.get();
        sqlite3_reset(s);
        sqlite3_clear_bindings(s);
        ok = sqlite3_bind_text(s, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT) == SQLITE_OK;
        if (ok && !std::holds_alternative<std::monostate>(it->second)) {
            const Value& value = it->second;
            int rc = SQLITE_OK;
            if (const auto* i = std::get_if<std::int64_t>(&value)) {
                rc = sqlite3_bind_int64(s, 2, *i);
            } else if (const auto* d = std::get_if<double>(&value)) {
                rc = sqlite3_bind_double(s, 2, *d);
            } else if (const auto* t = std::get_if<Text>(&value)) {
                rc = sqlite3_bind_text(s, 2, t->value.data(), static_cast<int>(t->value.size()),
                                       SQLITE_TRANSIENT);
            } else {
                const Bytes& bytes = std::get<Bytes>(value);
                // A null pointer would bind SQL NULL; an empty blob stays a blob.
                rc = bytes.empty() ? sqlite3_bind_zeroblob(s, 2, 0)
                                   : sqlite3_bind_blob(s, 2, bytes.data(), static_cast<int>(bytes.size()),
                                                       SQLITE_TRANSIENT);
            }
            ok = rc == SQLITE_OK;
        }
        ok = ok && sqlite3_step(s) == SQLITE_DONE;
        sqlite3_reset(s);
    }
    ok = ok && sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
    if (!ok) {
        if (!reportedFlushFailure_) {
            std::fprintf(stderr,
                         "UserDefault: saving the settings failed (%s); will retry at the next save\n",
                         sqlite3_errmsg(db));
            reportedFlushFailure_ = true;
        }
        if (!sqlite3_get_autocommit(db)) {
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        }
        return false;
    }
    reportedFlushFailure_ = false;
    pending_.clear();
    return true;
}

bool UserDefault::getBoolForKey(const std::string& key, bool defaultValue) {
    std::lock_guard<std::mutex> lock(mutex_);
    const Value value = lookup(key);
    if (const auto* i = std::get_if<std::int64_t>(&value)) {
        return *i != 0;
    }
    return defaultValue;
}

int UserDefault::getIntegerForKey(const std::string& key, int defaultValue) {
    std::lock_guard<std::mutex> lock(mutex_);
    const Value value = lookup(key);
    if (const auto* i = std::get_if<std::int64_t>(&value)) {
        if (*i >= INT_MIN && *i <= INT_MAX) {
            return static_cast<int>(*i);
        }
    }
    return defaultValue;
}

float UserDefault::getFloatForKey(const std::string& key, float defaultValue) {
    return static_cast<float>(getDoubleForKey(key, static_cast<double>(defaultValue)));
}

double UserDefault::getDoubleForKey(const std::string& key, double defaultValue) {
    std::lock_guard<std::mutex> lock(mutex_);
    const Value value = lookup(key);
    if (const auto* d = std::get_if<double>(&value)) {
        return *d;
    }
    if (const auto* i = std::get_if<std::int64_t>(&value)) {
        return static_cast<double>(*i);
    }
    return defaultValue;
}

std::string UserDefault::getStringForKey(const std::string& key, const std::string& defaultValue) {
    std::lock_guard<std::mutex> lock(mutex_);
    const Value value = lookup(key);
    if (const auto* t = std::get_if<Text>(&value)) {
        return t->value;
    }
    return defaultValue;
}

Data UserDefault::getDataForKey(const std::string& key, const Data& defaultValue) {
    std::lock_guard<std::mutex> lock(mutex_);
    const Value value = lookup(key);
    if (const auto* d = std::get_if<Bytes>(&value)) {
        if (!d->empty()) {
            return Data(d->data(), d->size());
        }
    }
    return defaultValue;
}

void UserDefault::setBoolForKey(const std::string& key, bool value) {
    std::lock_guard<std::mutex> lock(mutex_);
    store(key, Value(static_cast<std::int64_t>(value ? 1 : 0)));
}

void UserDefault::setIntegerForKey(const std::string& key, int value) {
    std::lock_guard<std::mutex> lock(mutex_);
    store(key, Value(static_cast<std::int64_t>(value)));
}

void UserDefault::setFloatForKey(const std::string& key, float value) {
    setDoubleForKey(key, static_cast<double>(value));
}

void UserDefault::setDoubleForKey(const std::string& key, double value) {
    std::lock_guard<std::mutex> lock(mutex_);
    store(key, Value(value));
}

void UserDefault::setStringForKey(const std::string& key, const std::string& value) {
    std::lock_guard<std::mutex> lock(mutex_);
    store(key, Value(Text{value}));
}

void UserDefault::setDataForKey(const std::string& key, const unsigned char* bytes, std::size_t length) {
    Bytes data;
    if (bytes != nullptr && length > 0) {
        data.assign(bytes, bytes + length);
    }
    std::lock_guard<std::mutex> lock(mutex_);
    store(key, Value(std::move(data)));
}

void UserDefault::setDataForKey(const std::string& key, const Data& value) {
    setDataForKey(key, value.getBytes(), value.getSize());
}

void UserDefault::setDataForKey(const std::string& key, const std::vector<unsigned char>& value) {
    setDataForKey(key, value.data(), value.size());
}

void UserDefault::deleteValueForKey(const std::string& key) {
    std::lock_guard<std::mutex> lock(mutex_);
    store(key, Value());
}

}  // namespace cocos2d
