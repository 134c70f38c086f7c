// Owning handle of one prepared SQLite statement, finalized when it goes out of scope.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace cocos2d {

class SqliteStatement {
  public:
    // Compiles sql on db with sqlite3_prepare_v2; a null db gives a statement that is not ok().
    SqliteStatement(sqlite3* db, const char* sql);
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    bool ok() const { return stmt_ != nullptr; }
    // The result code of the prepare (SQLITE_MISUSE for a null connection).
    int prepareResult() const { return prepareResult_; }
    sqlite3_stmt* get() const { return stmt_; }

    // Binds by 1-based position; each answers whether SQLite accepted the value.
    bool bindInt(int index, int value);
    bool bindInt64(int index, int64_t value);
    bool bindDouble(int index, double value);
    bool bindNull(int index);
    bool bindText(int index, const std::string& text);  // copied, by its byte length
    // copy false: the bytes must outlive every step of this statement.
    bool bindBlob(int index, const void* data, size_t size, bool copy);
    // A blob of `size` zero bytes; size 0 binds an empty blob, where bindBlob with no data binds NULL.
    bool bindZeroBlob(int index, int size);

    // One sqlite3_step: SQLITE_ROW, SQLITE_DONE or an error code.
    int step();
    // Finalizes now and answers sqlite3_finalize's result (0 when nothing was prepared).
    int finalize();
    // Makes a kept statement ready for its next use: rewound and every parameter NULL again, so a
    // blob bound without a copy is no longer referenced.
    void reset();

    int columnCount() const;
    int columnType(int column) const;
    int columnInt(int column) const;
    int64_t columnInt64(int column) const;
    double columnDouble(int column) const;
    std::string columnName(int column) const;
    std::string columnText(int column) const;           // empty for NULL
    std::vector<uint8_t> columnBlob(int column) const;  // empty for NULL or an empty blob

  private:
    sqlite3_stmt* stmt_ = nullptr;
    int prepareResult_ = 0;
};

}  // namespace cocos2d
