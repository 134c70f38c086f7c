#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <variant>
#include <vector>

#include "base/Data.h"
#include "base/SqliteConnection.h"
#include "base/SqliteStatement.h"

namespace cocos2d {

// The program's persistent key-value store: one SQLite database
// "UserDefault.db" in $XDG_CONFIG_HOME/Tavik/ (~/.config/Tavik/ by default).
//
// Writes collect in memory and reach the file at the next flush, all of them
// in one transaction: a crash or a kill at any moment leaves the file holding
// either every write of a flush or none of them. Reads see the collected
// writes at once. Writes not yet flushed are flushed when the instance is
// destroyed and when the process exits normally.
//
// A store file that is damaged (fails SQLite's consistency check) or is not a
// database is renamed aside with a time stamp, a message goes to stderr, and a
// new empty store is started in its place. A store that cannot be used for any
// other reason (locked by another process past the busy timeout, a full disk,
// an I/O error, no permission, a file or folder it may read but not write)
// is never touched: this run works on an
// in-memory copy of what could be read of it (nothing, when it is locked) and
// writes nothing back. The same in-memory store serves when no file can be
// used at all.
//
// Every operation may be called from any thread. destroyInstance must not race
// with other threads still using the pointer getInstance returned.
class UserDefault {
  public:
    static UserDefault* getInstance();
    // Flushes and closes the store; the next getInstance opens it again
    // (reading the environment again for its location).
    static void destroyInstance();
    // Where the store lives with the current environment.
    static std::string getFilePath();

    // Getters return the default when the key is absent or holds a value of
    // another kind (a string asked for as an integer, say). Integers and
    // booleans share one kind, as do floats and doubles; an integer read as a
    // float converts. An empty byte string reads as absent.
    bool getBoolForKey(const std::string& key, bool defaultValue = false);
    int getIntegerForKey(const std::string& key, int defaultValue = 0);
    float getFloatForKey(const std::string& key, float defaultValue = 0.0f);
    double getDoubleForKey(const std::string& key, double defaultValue = 0.0);
    std::string getStringForKey(const std::string& key, const std::string& defaultValue = std::string());
    Data getDataForKey(const std::string& key, const Data& defaultValue = Data());

    void setBoolForKey(const std::string& key, bool value);
    void setIntegerForKey(const std::string& key, int value);
    void setFloatForKey(const std::string& key, float value);
    void setDoubleForKey(const std::string& key, double value);
    void setStringForKey(const std::string& key, const std::string& value);
    void setDataForKey(const std::string& key, const unsigned char* bytes, std::size_t length);
    void setDataForKey(const std::string& key, const Data& value);
    void setDataForKey(const std::string& key, const std::vector<unsigned char>& value);
    void deleteValueForKey(const std::string& key);

    // Makes every write so far durable in one transaction. False when the
    // file could not be written; the writes then stay pending for the next
    // flush.
    bool flush();

    // True when the store could not use a file and keeps its values in
    // memory only.
    bool isMemoryOnly() const;
    // True when writes wait for a flush; right after a flush, the ones it
    // could not make durable.
    bool hasUnflushedWrites() const;
    // Why the store is in memory only (SQLite's or the system's words); empty
    // when it uses its file.
    std::string memoryOnlyReason() const;

    ~UserDefault();
    UserDefault(const UserDefault&) = delete;
    UserDefault& operator=(const UserDefault&) = delete;

  private:
    struct Text {
        std::string value;
    };
    // A stored value: none, integer (also booleans), real (floats and
    // doubles), text or bytes.
    using Bytes = std::vector<unsigned char>;
    using Value = std::variant<std::monostate, std::int64_t, double, Text, Bytes>;

    explicit UserDefault(const std::string& path);
    static void flushAtExit();

    // Opens, checks and prepares the store at path (":memory:" for none);
    // copyFrom: a store file whose contents are copied in first. Answers
    // SQLite's primary result code: SQLITE_CORRUPT for a file the check found
    // damaged, SQLITE_NOTADB for one that is no database, SQLITE_FORMAT for one
    // whose user_default table has other columns.
    int open(const std::string& path, std::string& error, const std::string& copyFrom = std::string());
    static bool copyInto(SqliteConnection& destination, const std::string& sourcePath);
    void openFreshOrMemory(const std::string& path, const std::string& why);
    void openMemoryCopy(const std::string& copyFrom, const std::string& why);
    Value lookup(const std::string& key);
    void store(const std::string& key, Value value);
    bool flushLocked();

    mutable std::mutex mutex_;
    SqliteConnection db_;
    std::unique_ptr<SqliteStatement> select_;
    std::unique_ptr<SqliteStatement> upsert_;
    std::unique_ptr<SqliteStatement> remove_;
    // Writes since the last successful flush; a monostate value deletes.
    std::map<std::string, Value> pending_;
    bool memoryOnly_ = false;
    std::string memoryReason_;
    bool reportedFlushFailure_ = false;
};

}  // namespace cocos2d
