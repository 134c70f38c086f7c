/*
 * Wraps one sqlite3_stmt from prepare to finalize. The constructor compiles the SQL; callers then
 * bind parameters, call step(), and read columns while it answers SQLITE_ROW. A null stmt_ marks a
 * statement that never compiled or was finalized: binds then answer false and step() answers
 * SQLITE_MISUSE. To run a kept statement again, call reset() before binding, because SQLite
 * refuses binds on a statement that is still being stepped.
 */
#include "base/SqliteStatement.h"

#include <sqlite3.h>

namespace cocos2d {

SqliteStatement::SqliteStatement(sqlite3* db, const char* sql) {
    if (db == nullptr) {
        prepareResult_ = SQLITE_MISUSE;
        return;
    }
    // The null tail argument means that just the first statement in sql is compiled and the rest
    // is ignored. Blank or comment-only SQL yields SQLITE_OK with a null stmt_, so ok() and
    // prepareResult() can differ.
    prepareResult_ = sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr);
    if (prepareResult_ != SQLITE_OK) {
        sqlite3_finalize(stmt_);
        stmt_ = nullptr;
    }
}

SqliteStatement::~SqliteStatement() {
    finalize();
}

bool SqliteStatement::bindInt(int index, int value) {
    return stmt_ != nullptr && sqlite3_bind_int(stmt_, index, value) == SQLITE_OK;
}

bool SqliteStatement::bindInt64(int index, int64_t value) {
    return stmt_ != nullptr &&
           sqlite3_bind_int64(stmt_, index, static_cast<sqlite3_int64>(value)) == SQLITE_OK;
}

bool SqliteStatement::bindDouble(int index, double value) {
    return stmt_ != nullptr && sqlite3_bind_double(stmt_, index, value) == SQLITE_OK;
}

bool SqliteStatement::bindNull(int index) {
    return stmt_ != nullptr && sqlite3_bind_null(stmt_, index) == SQLITE_OK;
}

bool SqliteStatement::bindText(int index, const std::string& text) {
    // An empty string binds as empty text, not NULL, because data() is never null.
    return stmt_ != nullptr && sqlite3_bind_text64(stmt_, index, text.data(), text.size(), SQLITE_TRANSIENT,
                                                   SQLITE_UTF8) == SQLITE_OK;
}

bool SqliteStatement::bindBlob(int index, const void* data, size_t size, bool copy) {
    return stmt_ != nullptr && sqlite3_bind_blob64(stmt_, index, data, size,
                                                   copy ? SQLITE_TRANSIENT : SQLITE_STATIC) == SQLITE_OK;
}

bool SqliteStatement::bindZeroBlob(int index, int size) {
    return stmt_ != nullptr && sqlite3_bind_zeroblob(stmt_, index, size) == SQLITE_OK;
}

int SqliteStatement::step() {
    return stmt_ != nullptr ? sqlite3_step(stmt_) : SQLITE_MISUSE;
}

int SqliteStatement::finalize() {
    int rc = sqlite3_finalize(stmt_);
    // Cleared so that the destructor's later call is a no-op; sqlite3_finalize accepts null and
    // answers SQLITE_OK.
    stmt_ = nullptr;
    return rc;
}

void SqliteStatement::reset() {
    if (stmt_ != nullptr) {
        // The result is ignored because sqlite3_reset merely repeats the last step's error. It
        // also leaves bindings in place, hence the separate clear.
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
    }
}

int SqliteStatement::columnCount() const {
    return stmt_ != nullptr ? sqlite3_column_count(stmt_) : 0;
}

int SqliteStatement::columnType(int column) const {
    // Ask for the type before reading the value in another form; SQLite leaves it undefined after
    // a conversion.
    return sqlite3_column_type(stmt_, column);
}

int SqliteStatement::columnInt(int column) const {
    // Keeps the low 32 bits of a larger integer: 4294967297 reads as 1. Use columnInt64 for wide
    // values.
    return sqlite3_column_int(stmt_, column);
}

int64_t SqliteStatement::columnInt64(int column) const {
    return static_cast<int64_t>(sqlite3_column_int64(stmt_, column));
}

double SqliteStatement::columnDouble(int column) const {
    return sqlite3_column_double(stmt_, column);
}

std::string SqliteStatement::columnName(int column) const {
    const char* name = sqlite3_column_name(stmt_, column);
    return name != nullptr ? std::string(name) : std::string();
}

std::string SqliteStatement::columnText(int column) const {
    const unsigned char* text = sqlite3_column_text(stmt_, column);
    // The byte count is asked after the text conversion, as SQLite requires.
    int size = sqlite3_column_bytes(stmt_, column);
    if (text == nullptr || size <= 0) {
        return std::string();
    }
    // Copied by length, so embedded zero bytes survive and the result outlives the next step,
    // which invalidates SQLite's pointer.
    return std::string(reinterpret_cast<const char*>(text), static_cast<size_t>(size));
}

std::vector<uint8_t> SqliteStatement::columnBlob(int column) const {
    const void* blob = sqlite3_column_blob(stmt_, column);
    int size = sqlite3_column_bytes(stmt_, column);
    if (blob == nullptr || size <= 0) {
        return {};
    }
    const uint8_t* bytes = static_cast<const uint8_t*>(blob);
    return std::vector<uint8_t>(bytes, bytes + size);
}

}  // namespace cocos2d
