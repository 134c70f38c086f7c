// Owning handle of one SQLite connection.
#pragma once

#include <string>

struct sqlite3;

class SqliteConnection {
  public:
    SqliteConnection() = default;
    ~SqliteConnection();
    SqliteConnection(const SqliteConnection&) = delete;
    SqliteConnection& operator=(const SqliteConnection&) = delete;
    SqliteConnection(SqliteConnection&& other) noexcept;
    SqliteConnection& operator=(SqliteConnection&& other) noexcept;

    // Opens path with sqlite3_open_v2 flags. On failure the handle SQLite hands back anyway is closed,
    // the connection stays closed and the SQLite result code is returned; 0 (SQLITE_OK) on success.
    // Any connection already held is closed first.
    int open(const std::string& path, int flags);
    void close();
    bool isOpen() const { return handle_ != nullptr; }
    sqlite3* get() const { return handle_; }

    // Runs a script of statements that return no rows. True only when every statement succeeded;
    // the script stops at the first failure.
    bool exec(const char* sql);

  private:
    sqlite3* handle_ = nullptr;
};
