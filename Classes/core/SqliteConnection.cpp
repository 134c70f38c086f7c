#include "core/SqliteConnection.h"

#include <sqlite3.h>

#include <utility>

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

int SqliteConnection::open(const std::string& path, int flags) {
    close();
    sqlite3* handle = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &handle, flags, nullptr);
    if (rc != SQLITE_OK) {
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
