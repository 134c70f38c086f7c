// Test helpers that look into an SQLite file from outside the code under test: rows as text, a raw
// statement, the file's bytes.
#pragma once

#include <sqlite3.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace tavik_test {

using SqlRows = std::vector<std::vector<std::string>>;

// Every row of a query, each column as text: "NULL" for NULL, "x'0a0b'" for a blob, else SQLite's
// text of the value.
inline SqlRows queryRows(const std::string& path, const std::string& sql) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        throw std::runtime_error("cannot open " + path);
    }
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
        std::string message = sqlite3_errmsg(db);
        sqlite3_close(db);
        throw std::runtime_error(sql + ": " + message);
    }
    SqlRows rows;
    while (sqlite3_step(statement) == SQLITE_ROW) {
        std::vector<std::string> row;
        for (int i = 0; i < sqlite3_column_count(statement); ++i) {
            switch (sqlite3_column_type(statement, i)) {
                case SQLITE_NULL:
                    row.push_back("NULL");
                    break;
                case SQLITE_BLOB: {
                    const unsigned char* bytes =
                        static_cast<const unsigned char*>(sqlite3_column_blob(statement, i));
                    int size = sqlite3_column_bytes(statement, i);
                    std::string hex = "x'";
                    char digits[3];
                    for (int k = 0; k < size; ++k) {
                        std::snprintf(digits, sizeof digits, "%02x", bytes[k]);
                        hex += digits;
                    }
                    row.push_back(hex + "'");
                    break;
                }
                default:
                    row.push_back(reinterpret_cast<const char*>(sqlite3_column_text(statement, i)));
            }
        }
        rows.push_back(row);
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return rows;
}

// Runs a script on the file read-write (to build fixtures the code under test would never write).
inline void execSql(const std::string& path, const std::string& sql) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK) {
        sqlite3_close(db);
        throw std::runtime_error("cannot open " + path);
    }
    char* error = nullptr;
    int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
    std::string message = error != nullptr ? error : "";
    sqlite3_free(error);
    sqlite3_close(db);
    if (rc != SQLITE_OK) {
        throw std::runtime_error(sql + ": " + message);
    }
}

inline std::string fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline bool fileExists(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f != nullptr) {
        std::fclose(f);
    }
    return f != nullptr;
}

}  // namespace tavik_test
