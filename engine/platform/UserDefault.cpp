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
        const std::string why =
            std::string("cannot create the settings folder ") + folder + " (" + std::strerror(errno) + ")";
        std::fprintf(stderr, "UserDefault: %s; settings are kept in memory only\n", why.c_str());
        openMemoryCopy(std::string(), why);
        return;
    }
    std::string error;
    const int rc = open(path, error);
    if (rc == SQLITE_OK) {
        return;
    }
    // Only a file that is damaged, not a database at all or holding a table of another shape is
    // set aside. A store that is locked by another process, on a full disk or failing to read may
    // be perfectly good: it is left exactly as it is, and this run works on a copy of what it holds.
    if (rc == SQLITE_CORRUPT || rc == SQLITE_NOTADB || rc == SQLITE_FORMAT) {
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
    db_.close();

    SqliteConnection db;
    int rc = db.open(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, &error);
    if (rc != SQLITE_OK) {
        return rc & 0xff;
    }
    // The primary code of the connection's last error, with its text in error.
    auto failure = [&db, &error]() {
        error = db.errorMessage();
        return db.primaryErrorCode();
    };
    // Another instance of the program may be committing right now.
    sqlite3_busy_timeout(db.get(), 2000);

    if (!copyFrom.empty() && !copyInto(db, copyFrom)) {
        db.exec("DROP TABLE IF EXISTS user_default");
    }

    // quick_check reads every page: a damaged file shows here rather than at
    // some later read that would silently answer with a default.
    {
        SqliteStatement check(db.get(), "PRAGMA quick_check");
        if (!check.ok() || check.step() != SQLITE_ROW) {
            return failure();
        }
        const std::string verdict = check.columnText(0);
        if (verdict != "ok") {
            // Rows other than "ok" list the damage the check found.
            error = !verdict.empty() ? verdict : "damaged";
            return SQLITE_CORRUPT;
        }
    }

    if (!db.exec("CREATE TABLE IF NOT EXISTS user_default(key TEXT PRIMARY KEY NOT NULL, value)")) {
        return failure();
    }
    struct {
        const char* sql;
        std::unique_ptr<SqliteStatement>* target;
    } statements[] = {
        {"SELECT value FROM user_default WHERE key = ?1", &select_},
        {"INSERT INTO user_default(key, value) VALUES(?1, ?2) ON CONFLICT(key) DO UPDATE SET value = "
         "excluded.value",
         &upsert_},
        {"DELETE FROM user_default WHERE key = ?1", &remove_},
    };
    for (auto& s : statements) {
        auto prepared = std::make_unique<SqliteStatement>(db.get(), s.sql);
        if (!prepared->ok()) {
            int code = failure();
            select_.reset();
            upsert_.reset();
            remove_.reset();
            // The schema was read (the check above passed), so a plain error here means a
            // user_default table of other columns or without its key: no store of ours, and one
            // that would fail the same way at every launch.
            if (code == SQLITE_ERROR) {
                code = SQLITE_FORMAT;
            }
            return code;
        }
        *s.target = std::move(prepared);
    }
    if (copyFrom.empty() && path != ":memory:") {
        // A file the system lets us read but not write opens without a word, read-only; one in a
        // folder we cannot write opens fine and fails at its first journal. Either would lose
        // every setting of the run at the exit, unnoticed: it is found now, like a locked store.
        int code = SQLITE_OK;
        if (sqlite3_db_readonly(db.get(), "main") == 1) {
            error = "the settings store is read-only";
            code = SQLITE_READONLY;
        } else if (!db.exec("BEGIN IMMEDIATE") ||
                   !db.exec("INSERT OR REPLACE INTO user_default(key, value) VALUES('', NULL)")) {
            code = failure();
        }
        if (!sqlite3_get_autocommit(db.get())) {
            db.exec("ROLLBACK");
        }
        if (code != SQLITE_OK) {
            select_.reset();
            upsert_.reset();
            remove_.reset();
            return code;
        }
    }
    db_ = std::move(db);
    return SQLITE_OK;
}

bool UserDefault::copyInto(SqliteConnection& destination, const std::string& sourcePath) {
    SqliteConnection source;
    if (source.open(sourcePath, SQLITE_OPEN_READONLY) != SQLITE_OK) {
        return false;
    }
    // The open has already waited for a lock; a store still locked is not waited for again.
    sqlite3_backup* backup = sqlite3_backup_init(destination.get(), "main", source.get(), "main");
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

bool UserDefault::hasUnflushedWrites() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return !pending_.empty();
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
    SqliteStatement& s = *select_;
    s.reset();
    if (!s.bindText(1, key) || s.step() != SQLITE_ROW) {
        s.reset();
        return Value();
    }
    Value value;
    switch (s.columnType(0)) {
        case SQLITE_INTEGER:
            value = Value(static_cast<std::int64_t>(s.columnInt64(0)));
            break;
        case SQLITE_FLOAT:
            value = Value(s.columnDouble(0));
            break;
        case SQLITE_TEXT:
            value = Value(Text{s.columnText(0)});
            break;
        case SQLITE_BLOB:
            value = Value(s.columnBlob(0));
            break;
        default:
            break;
    }
    s.reset();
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
    if (!db_.isOpen() || !upsert_ || !remove_) {
        return false;
    }
    bool ok = db_.exec("BEGIN IMMEDIATE");
    for (auto it = pending_.begin(); ok && it != pending_.end(); ++it) {
        const bool removal = std::holds_alternative<std::monostate>(it->second);
        SqliteStatement& s = removal ? *remove_ : *upsert_;
        s.reset();
        ok = s.bindText(1, it->first);
        if (ok && !removal) {
            const Value& value = it->second;
            if (const auto* i = std::get_if<std::int64_t>(&value)) {
                ok = s.bindInt64(2, *i);
            } else if (const auto* d = std::get_if<double>(&value)) {
                ok = s.bindDouble(2, *d);
            } else if (const auto* t = std::get_if<Text>(&value)) {
                ok = s.bindText(2, t->value);
            } else {
                const Bytes& bytes = std::get<Bytes>(value);
                // No data would bind SQL NULL; an empty blob stays a blob.
                ok = bytes.empty() ? s.bindZeroBlob(2, 0) : s.bindBlob(2, bytes.data(), bytes.size(), true);
            }
        }
        ok = ok && s.step() == SQLITE_DONE;
        s.reset();
    }
    ok = ok && db_.exec("COMMIT");
    if (!ok) {
        if (!reportedFlushFailure_) {
            std::fprintf(stderr,
                         "UserDefault: saving the settings failed (%s); will retry at the next save\n",
                         db_.errorMessage().c_str());
            reportedFlushFailure_ = true;
        }
        if (!sqlite3_get_autocommit(db_.get())) {
            db_.exec("ROLLBACK");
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
