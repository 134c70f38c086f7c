// Owning handle of one SQLite connection.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

struct sqlite3;

namespace cocos2d {

class SqliteConnection {
  public:
    SqliteConnection() = default;
    ~SqliteConnection();
    SqliteConnection(const SqliteConnection&) = delete;
    SqliteConnection& operator=(const SqliteConnection&) = delete;
    SqliteConnection(SqliteConnection&& other) noexcept;
    SqliteConnection& operator=(SqliteConnection&& other) noexcept;

    // Opens path with sqlite3_open_v2 flags. On failure the handle SQLite hands back anyway is closed,
    // the connection stays closed and the SQLite result code is returned (with SQLite's text of the
    // failure in *error, when given); 0 (SQLITE_OK) on success. Any connection already held is
    // closed first.
    int open(const std::string& path, int flags, std::string* error = nullptr);
    void close();
    bool isOpen() const { return handle_ != nullptr; }
    sqlite3* get() const { return handle_; }

    // Runs a script of statements that return no rows. True only when every statement succeeded;
    // the script stops at the first failure.
    bool exec(const char* sql);

    // The connection's last failure: SQLite's text and its primary result code (the low byte of
    // the extended code); "" and 0 while closed.
    std::string errorMessage() const;
    int primaryErrorCode() const;

    // Hardening for files that come from outside: defensive mode (no writes to the schema or the
    // file header), schema-borne functions untrusted, no views and no triggers, and values no
    // longer than maxValueBytes. True when SQLite took every setting.
    bool harden(int maxValueBytes);

    // While a TimeLimit of this connection exists, any statement that runs longer than limitMs of
    // the calling thread's processor time, counted from the guard's creation, is interrupted (its step
    // answers SQLITE_INTERRUPT), and so is one running when *cancel (when given) becomes true, within about a
    // millisecond. A limit of 0 or less without a cancel flag, or a closed connection, makes the guard do
    // nothing.
    class TimeLimit {
      public:
        TimeLimit(SqliteConnection& connection, int limitMs, const std::atomic<bool>* cancel = nullptr);
        ~TimeLimit();
        TimeLimit(const TimeLimit&) = delete;
        TimeLimit& operator=(const TimeLimit&) = delete;

      private:
        static int pastDeadline(void* limit);

        sqlite3* handle_;
        int64_t deadlineMs_ = 0;  // 0: none
        const std::atomic<bool>* cancel_ = nullptr;
    };

  private:
    sqlite3* handle_ = nullptr;
};

}  // namespace cocos2d
