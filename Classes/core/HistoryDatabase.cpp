#include "core/HistoryDatabase.h"

#include <sqlite3.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "base/SqliteStatement.h"
#include "core/AccessPoint.h"
#include "core/ByteOrder.h"
#include "core/HistoryEncoding.h"
#include "core/WallClock.h"

using cocos2d::SqliteConnection;
using cocos2d::SqliteStatement;

namespace {

const char* const kCreateInfo = "CREATE TABLE IF NOT EXISTS INFO (type TEXT PRIMARY KEY, value TEXT);";
const char* const kCreateHardwareInfo =
    "CREATE TABLE IF NOT EXISTS HARDWARE_INFO (id INTEGER PRIMARY KEY AUTOINCREMENT, product TINYINT(4), "
    "version TINYINT(4), candidate TINYINT(4), fpga_protocol TINYINT(4), fpga_version TINYINT(4), silicon_id "
    "TEXT, calib_attenuation BLOB, calib_2p4GHz_multiplier REAL, calib_2p4GHz_offset REAL, "
    "calib_2p4GHz_noise_floor REAL, calib_5GHz_multiplier REAL, calib_5GHz_offset REAL, "
    "calib_5GHz_noise_floor "
    "REAL, calib_900MHz_multiplier REAL, calib_900MHz_offset REAL, calib_900MHz_noise_floor REAL, "
    "calib_315MHz_multiplier REAL, calib_315MHz_offset REAL, calib_315MHz_noise_floor REAL, "
    "calib_433MHz_multiplier REAL, calib_433MHz_offset REAL, calib_433MHz_noise_floor REAL, "
    "calib_power_multiplier REAL, calib_power_offset REAL, support_2p4GHz TINYINT(1), support_5GHz "
    "TINYINT(1), "
    "support_900MHz TINYINT(1), support_315MHz TINYINT(1), support_433MHz TINYINT(1), support_ssid "
    "TINYINT(1), "
    "support_power TINYINT(1), support_rssi_zoom TINYINT(1) );";
const char* const kCreateAppState =
    "CREATE TABLE IF NOT EXISTS APP_STATE (id INTEGER PRIMARY KEY AUTOINCREMENT, hardware_id INTEGER, "
    "internal_atten_index TINYINT(4) NOT NULL, external_atten REAL NOT NULL, display_mode TINYINT(1) NOT "
    "NULL, "
    "spectrum_band TINYINT(3), power_time_index TINYINT(4), power_amplitude_index TINYINT(4), "
    "power_trigger_position REAL, power_trigger_mode TINYINT(1), power_trigger_type TINYINT(1), "
    "power_analog_level REAL, power_analog_slope TINYINT(1), power_digital_type TINYINT(1), "
    "power_digital_source1 TINYINT(2), power_digital_slope1 TINYINT(1), power_digital_source2 TINYINT(2), "
    "power_digital_slope2 TINYINT(1) );";
const char* const kCreateEvents =
    "CREATE TABLE IF NOT EXISTS EVENTS (id INTEGER PRIMARY KEY AUTOINCREMENT, timestamp INTEGER NOT NULL, "
    "event_type TINYINT(4) NOT NULL, appstate_index INTEGER NOT NULL, data BLOB );";
const char* const kDeleteRows =
    "DELETE FROM INFO;DELETE FROM HARDWARE_INFO;DELETE FROM APP_STATE;DELETE FROM EVENTS;";
const char* const kClearScript =
    "DELETE FROM INFO;DELETE FROM HARDWARE_INFO;DELETE FROM APP_STATE;DELETE FROM EVENTS;DELETE FROM "
    "sqlite_sequence;REINDEX;";
const char* const kInsertInfo =
    "INSERT INTO INFO VALUES ('version', 1),('created', STRFTIME('%Y-%m-%d %H:%M:%f', 'NOW')),('OS', 'Mac OS "
    "X');";

const char* const kInsertHardwareInfo =
    "INSERT INTO HARDWARE_INFO(product, version, candidate, fpga_protocol, fpga_version, silicon_id, "
    "calib_attenuation, calib_2p4GHz_multiplier, calib_2p4GHz_offset, calib_2p4GHz_noise_floor, "
    "calib_5GHz_multiplier, calib_5GHz_offset, calib_5GHz_noise_floor, calib_900MHz_multiplier, "
    "calib_900MHz_offset, calib_900MHz_noise_floor, calib_315MHz_multiplier, calib_315MHz_offset, "
    "calib_315MHz_noise_floor, calib_433MHz_multiplier, calib_433MHz_offset, calib_433MHz_noise_floor, "
    "calib_power_multiplier, calib_power_offset, support_2p4GHz, support_5GHz, support_900MHz, "
    "support_315MHz, "
    "support_433MHz, support_ssid, support_power, support_rssi_zoom ) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
    "?, ?, "
    "?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
const char* const kInsertAppState =
    "INSERT INTO APP_STATE(hardware_id, internal_atten_index, external_atten, display_mode, spectrum_band, "
    "power_time_index, power_amplitude_index, power_trigger_position, power_trigger_mode, "
    "power_trigger_type, "
    "power_analog_level, power_analog_slope, power_digital_type, power_digital_source1, "
    "power_digital_slope1, "
    "power_digital_source2, power_digital_slope2 ) VALUES( (select max(id) from HARDWARE_INFO), ?, ?, ?, ?, "
    "?, ?, "
    "?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
const char* const kInsertEvent =
    "INSERT INTO EVENTS(timestamp, event_type, appstate_index, data ) VALUES(?, ?, ?, ?)";

// Range queries and the hourly trim would otherwise scan every event of the day; a plain reader
// sees an ordinary index.
const char* const kCreateTimestampIndex = "CREATE INDEX IF NOT EXISTS EVENTS_TIMESTAMP ON EVENTS(timestamp);";

// The columns of each table in file order: rows are read by position, so a file whose tables differ
// is not one of ours.
const char* const kInfoColumns[] = {"type", "value"};
const char* const kHardwareInfoColumns[] = {"id",
                                            "product",
                                            "version",
                                            "candidate",
                                            "fpga_protocol",
                                            "fpga_version",
                                            "silicon_id",
                                            "calib_attenuation",
                                            "calib_2p4GHz_multiplier",
                                            "calib_2p4GHz_offset",
                                            "calib_2p4GHz_noise_floor",
                                            "calib_5GHz_multiplier",
                                            "calib_5GHz_offset",
                                            "calib_5GHz_noise_floor",
                                            "calib_900MHz_multiplier",
                                            "calib_900MHz_offset",
                                            "calib_900MHz_noise_floor",
                                            "calib_315MHz_multiplier",
                                            "calib_315MHz_offset",
                                            "calib_315MHz_noise_floor",
                                            "calib_433MHz_multiplier",
                                            "calib_433MHz_offset",
                                            "calib_433MHz_noise_floor",
                                            "calib_power_multiplier",
                                            "calib_power_offset",
                                            "support_2p4GHz",
                                            "support_5GHz",
                                            "support_900MHz",
                                            "support_315MHz",
                                            "support_433MHz",
                                            "support_ssid",
                                            "support_power",
                                            "support_rssi_zoom"};
const char* const kAppStateColumns[] = {"id",
                                        "hardware_id",
                                        "internal_atten_index",
                                        "external_atten",
                                        "display_mode",
                                        "spectrum_band",
                                        "power_time_index",
                                        "power_amplitude_index",
                                        "power_trigger_position",
                                        "power_trigger_mode",
                                        "power_trigger_type",
                                        "power_analog_level",
                                        "power_analog_slope",
                                        "power_digital_type",
                                        "power_digital_source1",
                                        "power_digital_slope1",
                                        "power_digital_source2",
                                        "power_digital_slope2"};
const char* const kEventsColumns[] = {"id", "timestamp", "event_type", "appstate_index", "data"};

struct TableShape {
    const char* query;
    const char* const* columns;
    size_t columnCount;
};

template <size_t N>
TableShape shape(const char* query, const char* const (&columns)[N]) {
    return TableShape{query, columns, N};
}

bool hasShape(sqlite3* db, const TableShape& table) {
    SqliteStatement statement(db, table.query);
    if (!statement.ok() || statement.columnCount() != static_cast<int>(table.columnCount)) {
        return false;
    }
    for (size_t i = 0; i < table.columnCount; ++i) {
        if (sqlite3_stricmp(statement.columnName(static_cast<int>(i)).c_str(), table.columns[i]) != 0) {
            return false;
        }
    }
    // One step reads the table's first page, so a file cut short inside it fails here.
    int rc = statement.step();
    return rc == SQLITE_ROW || rc == SQLITE_DONE;
}

uint8_t lowByte(const SqliteStatement& statement, int column) {
    return static_cast<uint8_t>(statement.columnInt(column));
}

bool isOne(const SqliteStatement& statement, int column) {
    return statement.columnInt(column) == 1;
}

float realColumn(const SqliteStatement& statement, int column) {
    return static_cast<float>(statement.columnDouble(column));  // NULL reads as 0
}

HardwareInfoRow readHardwareInfoRow(const SqliteStatement& statement) {
    HardwareInfoRow row;
    row.id = statement.columnInt64(0);
    row.valid = true;
    row.product = lowByte(statement, 1);
    row.version = lowByte(statement, 2);
    row.candidate = lowByte(statement, 3);
    row.fpga_protocol = lowByte(statement, 4);
    row.fpga_version = lowByte(statement, 5);
    row.silicon_id = statement.columnText(6);
    std::vector<uint8_t> words = statement.columnBlob(7);
    for (size_t i = 0; i < 8 && words.size() >= 4 * (i + 1); ++i) {
        row.calib_attenuation[i] = getF32BE(words.data() + 4 * i);
        row.calib_attenuation_count = static_cast<uint8_t>(i + 1);
    }
    float* calibrations[] = {
        &row.calib_2p4GHz_multiplier, &row.calib_2p4GHz_offset, &row.calib_2p4GHz_noise_floor,
        &row.calib_5GHz_multiplier,   &row.calib_5GHz_offset,   &row.calib_5GHz_noise_floor,
        &row.calib_900MHz_multiplier, &row.calib_900MHz_offset, &row.calib_900MHz_noise_floor,
        &row.calib_315MHz_multiplier, &row.calib_315MHz_offset, &row.calib_315MHz_noise_floor,
        &row.calib_433MHz_multiplier, &row.calib_433MHz_offset, &row.calib_433MHz_noise_floor,
        &row.calib_power_multiplier,  &row.calib_power_offset};
    for (int i = 0; i < 17; ++i) {
        *calibrations[i] = realColumn(statement, 8 + i);
    }
    row.support_2p4GHz = lowByte(statement, 25);
    row.support_5GHz = lowByte(statement, 26);
    row.support_900MHz = lowByte(statement, 27);
    row.support_315MHz = lowByte(statement, 28);
    row.support_433MHz = lowByte(statement, 29);
    row.support_ssid = lowByte(statement, 30);
    row.support_power = lowByte(statement, 31);
    row.support_rssi_zoom = lowByte(statement, 32);
    return row;
}

AppStateRow readAppStateRow(const SqliteStatement& statement) {
    AppStateRow row;
    row.id = statement.columnInt64(0);
    row.hardware_id = statement.columnInt64(1);
    row.internal_atten_index = lowByte(statement, 2);
    row.external_atten = realColumn(statement, 3);
    row.display_mode = statement.columnInt(4) != 0;
    int band = statement.columnInt(5);
    row.spectrum_band = (band >= 0 && band < 10) ? static_cast<uint8_t>(band) : 0;
    row.power_time_index = static_cast<int8_t>(lowByte(statement, 6));
    row.power_amplitude_index = static_cast<int8_t>(lowByte(statement, 7));
    row.power_trigger_position = realColumn(statement, 8);
    row.power_trigger_mode = isOne(statement, 9);
    row.power_trigger_type = isOne(statement, 10);
    row.power_analog_level = realColumn(statement, 11);
    row.power_analog_slope = isOne(statement, 12);
    int digitalType = statement.columnInt(13);
    if (digitalType >= 0 && digitalType <= 3) {
        row.power_digital_type = static_cast<uint8_t>(digitalType);
    }
    row.power_digital_source1 = lowByte(statement, 14);
    row.power_digital_slope1 = isOne(statement, 15);
    row.power_digital_source2 = lowByte(statement, 16);
    row.power_digital_slope2 = isOne(statement, 17);
    return row;
}

EventRow readEventRow(const SqliteStatement& statement, bool withData) {
    EventRow row;
    row.id = statement.columnInt64(0);
    row.timestamp = statement.columnInt64(1);
    uint8_t type = lowByte(statement, 2);
    row.event_type = type < 5 ? static_cast<EventType>(type) : EventType::Unknown;
    row.appstate_index = statement.columnInt64(3);
    if (withData) {
        row.data = statement.columnBlob(4);
    }
    return row;
}

// Runs a single-row query: the last row whose first column is not NULL, else the default record.
template <typename Row, typename Reader>
Row singleRow(sqlite3* db, const char* sql, int64_t id, Reader reader) {
    SqliteStatement statement(db, sql);
    Row row;
    if (!statement.ok() || !statement.bindInt64(1, id)) {
        return row;
    }
    while (statement.step() == SQLITE_ROW) {
        if (statement.columnType(0) != SQLITE_NULL) {
            row = reader(statement);
        }
    }
    return row;
}

int64_t maxId(sqlite3* db, const char* sql) {
    SqliteStatement statement(db, sql);
    int64_t id = -1;
    while (statement.ok() && statement.step() == SQLITE_ROW) {
        if (statement.columnType(0) != SQLITE_NULL) {
            id = statement.columnInt64(0);
        }
    }
    return id;
}

// The reason a capture is refused for an SQLite result code met while checking it.
CaptureRefusal refusalOf(int rc) {
    switch (rc & 0xff) {
        case SQLITE_NOTADB:
        case SQLITE_FORMAT:
        case SQLITE_SCHEMA:
        case SQLITE_ERROR:  // a statement our tables would answer fails: the tables are not ours
        case SQLITE_AUTH:   // the hardened connection refused a view or trigger the file relies on
            return CaptureRefusal::NotACapture;
        case SQLITE_CORRUPT:
        case SQLITE_RANGE:
        case SQLITE_TOOBIG:
            return CaptureRefusal::Damaged;
        default:  // permission, I/O, interruption by the time limit, memory
            return CaptureRefusal::Unreadable;
    }
}

// The file path of a URI made by immutableUri.
std::string uriPath(const std::string& uri) {
    std::string path;
    const std::size_t end = uri.find('?');
    for (std::size_t i = 5; i < std::min(end, uri.size()); ++i) {
        if (uri[i] == '%' && i + 2 < uri.size()) {
            path += static_cast<char>(std::stoi(uri.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            path += uri[i];
        }
    }
    return path;
}

// The time the check of a capture may take: the query limit, and more for every byte it
// reads (the copy and a log that SQLite plays into it).
int checkLimitMs(const std::string& openedPath) {
    std::string path = openedPath;
    if (path.compare(0, 5, "file:") == 0) {
        path = uriPath(path);
    }
    int64_t bytes = 0;
    for (const std::string& file : {path, path + "-wal"}) {
        struct stat info;
        if (::stat(file.c_str(), &info) == 0) {
            bytes += info.st_size;
        }
    }
    const int64_t ms =
        HistoryDatabase::kCaptureQueryLimitMs + bytes / HistoryDatabase::kCaptureCheckBytesPerMs;
    return static_cast<int>(std::min<int64_t>(ms, std::numeric_limits<int>::max()));
}

// Steps an insert once: 0 when the row was written, else the SQLite code.
int stepInsert(SqliteStatement& statement) {
    int rc = statement.step();
    int finalized = statement.finalize();
    return rc == SQLITE_DONE ? finalized : rc;
}

}  // namespace

HistoryDatabase::HistoryDatabase(Clock clock) : clock_(clock ? std::move(clock) : Clock(&wallClockMs)) {}

HistoryDatabase::~HistoryDatabase() {
    close();
}

std::string HistoryDatabase::schemaScript(bool withDeletion) {
    std::string script = std::string(kCreateInfo) + kCreateHardwareInfo + kCreateAppState + kCreateEvents +
                         kCreateTimestampIndex;
    if (withDeletion) {
        script += kDeleteRows;
    }
    return script;
}

bool HistoryDatabase::openOrCreate(const std::string& path, const HardwareInfoRow& hardware,
                                   const AppStateRow& settings) {
    if (connection_.isOpen()) {
        return false;
    }
    if (connection_.open(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE) != SQLITE_OK) {
        return false;
    }
    path_ = path;
    // Without its tables the file can record nothing (for example a foreign file at that path):
    // report the failure rather than a recording that silently loses every row.
    if (!connection_.exec(schemaScript(true).c_str())) {
        connection_.close();
        return false;
    }
    startSession(hardware, settings);
    // The new recording's first rows are on disk before any sweep arrives.
    commit();
    return true;
}

bool HistoryDatabase::openExisting(const std::string& path, CaptureRefusal* why,
                                   const std::atomic<bool>* cancel) {
    CaptureRefusal reason = CaptureRefusal::Unreadable;
    if (!connection_.isOpen()) {
        reason = openCapture(path, cancel);
    }
    if (why != nullptr) {
        *why = reason;
    }
    return reason == CaptureRefusal::None;
}

CaptureRefusal HistoryDatabase::checkFileSize(const std::string& path) {
    // O_NONBLOCK: opening a pipe put where a capture should be must not wait for a writer.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        return errno == EISDIR ? CaptureRefusal::NotACapture : CaptureRefusal::Unreadable;
    }
    struct stat info;
    uint8_t header[100];
    ssize_t got = -1;
    const bool regular = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    if (regular) {
        got = ::pread(fd, header, sizeof header, 0);
    }
    ::close(fd);
    if (!regular) {
        return CaptureRefusal::NotACapture;
    }
    if (got < 0) {
        return CaptureRefusal::Unreadable;
    }
    if (got == 0) {
        return CaptureRefusal::None;  // an empty file: SQLite's empty database, refused for its tables
    }
    static const char kMagic[16] = {'S', 'Q', 'L', 'i', 't', 'e', ' ', 'f',
                                    'o', 'r', 'm', 'a', 't', ' ', '3', '\0'};
    const std::size_t compared = std::min<std::size_t>(static_cast<std::size_t>(got), sizeof kMagic);
    if (std::memcmp(header, kMagic, compared) != 0) {
        return CaptureRefusal::NotACapture;
    }
    if (got < static_cast<ssize_t>(sizeof header)) {
        return CaptureRefusal::Damaged;  // an SQLite file cut inside its header
    }
    // Page size: a power of two from 512 to 65,536, the largest stored as 1.
    const uint32_t stored = getU16BE(header + 16);
    const int64_t pageSize = stored == 1 ? 65536 : stored;
    if (pageSize < 512 || (pageSize & (pageSize - 1)) != 0) {
        return CaptureRefusal::NotACapture;
    }
    // The page count in the header counts only while the change counter and the number it is
    // valid for agree (older writers left it stale); then the file must be exactly that long.
    // A file cut inside its last page would otherwise read its lost bytes as zeros.
    const int64_t size = info.st_size;
    const uint32_t pages = getU32BE(header + 28);
    const bool countValid = pages != 0 && std::memcmp(header + 24, header + 92, 4) == 0;
    if (countValid ? size != pageSize * pages : size % pageSize != 0) {
        return CaptureRefusal::Damaged;
    }
    return CaptureRefusal::None;
}

namespace {

// The URI that opens path read-only, taking no lock and creating nothing beside it; every byte that
// a URI gives a meaning to is escaped.
std::string immutableUri(const std::string& path) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string uri = "file:";
    for (unsigned char c : path) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '/' ||
            c == '-' || c == '.' || c == '_' || c == '~') {
            uri += static_cast<char>(c);
        } else {
            uri += '%';
            uri += kHex[c >> 4];
            uri += kHex[c & 15];
        }
    }
    return uri + "?immutable=1";
}

}  // namespace

CaptureRefusal HistoryDatabase::openCapture(const std::string& path, const std::atomic<bool>* cancel) {
    const bool copied = CaptureCopy::hasSideFiles(path);
    std::string opened;
    int rc;
    if (!copied) {
        // Nothing beside the file for SQLite to recover: it is read in place, as it is, taking no
        // lock and creating nothing beside it, whatever the folder allows.
        const CaptureRefusal size = checkFileSize(path);
        if (size != CaptureRefusal::None) {
            return size;
        }
        opened = immutableUri(path);
        rc = connection_.open(opened, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI);
    } else {
        switch (captureCopy_.make(path, cancel)) {
            case CaptureCopy::Result::Copied:
                break;
            case CaptureCopy::Result::NotAFile:
                return CaptureRefusal::NotACapture;
            case CaptureCopy::Result::NoRoom:
                return CaptureRefusal::NoRoom;
            case CaptureCopy::Result::Cancelled:
                return CaptureRefusal::Cancelled;
            default:
                return CaptureRefusal::Unreadable;
        }
        opened = captureCopy_.path();
        // Read-write on the copy, so that SQLite may replay a write-ahead log or a hot journal into
        // it; never created: the copy exists.
        rc = connection_.open(opened, SQLITE_OPEN_READWRITE);
    }
    CaptureRefusal reason = rc == SQLITE_OK ? CaptureRefusal::None : refusalOf(rc);
    if (reason == CaptureRefusal::None) {
        queryLimitMs_ = kCaptureQueryLimitMs;
        reason =
            connection_.harden(kCaptureMaxValueBytes) ? checkCapture(cancel) : CaptureRefusal::Unreadable;
    }
    // A journal has been played back into the copy by now; a log may still hold pages of its own.
    if (reason == CaptureRefusal::None && copied && !CaptureCopy::hasSideFiles(opened)) {
        reason = checkFileSize(opened);
    }
    if (reason == CaptureRefusal::None && cancel != nullptr && cancel->load()) {
        reason = CaptureRefusal::Cancelled;
    }
    if (reason != CaptureRefusal::None) {
        close();
        return reason;
    }
    path_ = opened;
    return CaptureRefusal::None;
}

CaptureRefusal HistoryDatabase::checkCapture(const std::atomic<bool>* cancel) {
    sqlite3* db = connection_.get();
    SqliteConnection::TimeLimit limit(connection_, kCaptureQueryLimitMs, cancel);
    auto failed = [cancel](int rc) {
        return cancel != nullptr && cancel->load() ? CaptureRefusal::Cancelled : refusalOf(rc);
    };
    // Nothing may write to a capture, not even to its copy.
    if (!connection_.exec("PRAGMA query_only=1;")) {
        return failed(connection_.primaryErrorCode());
    }
    for (const char* name : {"INFO", "HARDWARE_INFO", "APP_STATE", "EVENTS"}) {
        // Views are switched off on this connection, but a view, a virtual table or a second
        // object answering to the name must not even be looked at: only one real table will do.
        SqliteStatement object(db,
                               "SELECT type, rootpage, sql FROM main.sqlite_schema WHERE name = ?1 COLLATE "
                               "NOCASE;");
        if (!object.ok() || !object.bindText(1, name)) {
            return failed(object.prepareResult());
        }
        int rows = 0;
        bool table = false;
        int rc;
        while ((rc = object.step()) == SQLITE_ROW) {
            ++rows;
            table = object.columnText(0) == "table" && object.columnInt64(1) > 0 &&
                    object.columnText(2).compare(0, 12, "CREATE TABLE") == 0;
        }
        if (rc != SQLITE_DONE) {
            return failed(sqlite3_errcode(db));
        }
        if (rows != 1 || !table) {
            return CaptureRefusal::NotACapture;
        }
    }
    // The version comes before the other tables' columns: a newer format may well have added some.
    if (!hasShape(db, shape("SELECT * from INFO LIMIT 1;", kInfoColumns))) {
        return CaptureRefusal::NotACapture;
    }
    {
        SqliteStatement version(db, "SELECT value FROM INFO WHERE type = 'version';");
        int rc = version.ok() ? version.step() : version.prepareResult();
        if (rc != SQLITE_ROW) {
            return rc == SQLITE_DONE ? CaptureRefusal::NotACapture : failed(sqlite3_errcode(db));
        }
        const std::string text = version.columnText(0);
        char* end = nullptr;
        errno = 0;
        const long long number = std::strtoll(text.c_str(), &end, 10);
        if (text.empty() || *end != '\0' || errno != 0 || number < 1) {
            return CaptureRefusal::NotACapture;
        }
        if (number > kFormatVersion) {
            return CaptureRefusal::NewerVersion;
        }
    }
    const TableShape tables[] = {
        shape("SELECT * from HARDWARE_INFO LIMIT 1;", kHardwareInfoColumns),
        shape("SELECT * from APP_STATE LIMIT 1;", kAppStateColumns),
        shape("SELECT * from EVENTS LIMIT 1;", kEventsColumns),
    };
    for (const TableShape& table : tables) {
        if (!hasShape(db, table)) {
            return CaptureRefusal::NotACapture;
        }
    }
    // The first and the last time, and any event without one, through the time index where the
    // file has one: text and blobs sort above every number, so MAX finds them; the full scan for a
    // stray real number is left to verifyCapture.
    for (const char* sql : {"SELECT MIN(timestamp) FROM EVENTS;", "SELECT MAX(timestamp) FROM EVENTS;",
                            "SELECT timestamp FROM EVENTS WHERE timestamp IS NULL LIMIT 1;"}) {
        SqliteStatement times(db, sql);
        const int rc = times.ok() ? times.step() : times.prepareResult();
        if (rc == SQLITE_DONE) {
            continue;
        }
        if (rc != SQLITE_ROW) {
            return failed(sqlite3_errcode(db));
        }
        const int type = times.columnType(0);
        if (type == SQLITE_NULL && std::strstr(sql, "IS NULL") == nullptr) {
            continue;  // no events
        }
        if (type != SQLITE_INTEGER || times.columnInt64(0) < kEarliestEventMs ||
            times.columnInt64(0) > kLatestEventMs) {
            return CaptureRefusal::Damaged;
        }
    }
    return CaptureRefusal::None;
}

CaptureRefusal HistoryDatabase::verifyCapture(const std::string& openedPath,
                                              const std::atomic<bool>* cancel) {
    SqliteConnection connection;
    const int rc = connection.open(openedPath, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI);
    if (rc != SQLITE_OK) {
        return refusalOf(rc);
    }
    if (!connection.harden(kCaptureMaxValueBytes)) {
        return CaptureRefusal::Unreadable;
    }
    sqlite3* db = connection.get();
    SqliteConnection::TimeLimit limit(connection, checkLimitMs(openedPath), cancel);
    auto cancelled = [cancel] { return cancel != nullptr && cancel->load(); };
    auto failed = [cancelled](int code) { return cancelled() ? CaptureRefusal::Cancelled : refusalOf(code); };
    if (cancelled()) {
        return CaptureRefusal::Cancelled;
    }
    {
        // Reads every page: a file damaged anywhere is refused rather than read as a shorter one.
        SqliteStatement check(db, "PRAGMA quick_check;");
        if (!check.ok()) {
            return failed(check.prepareResult());
        }
        const int step = check.step();
        if (step != SQLITE_ROW) {
            return step == SQLITE_DONE ? CaptureRefusal::Damaged : failed(sqlite3_errcode(db));
        }
        if (check.columnText(0) != "ok") {
            return CaptureRefusal::Damaged;
        }
    }
    SqliteStatement times(db,
                          "SELECT count(*) FROM EVENTS WHERE typeof(timestamp) != 'integer' OR "
                          "timestamp < ?1 OR timestamp > ?2;");
    if (!times.ok() || !times.bindInt64(1, kEarliestEventMs) || !times.bindInt64(2, kLatestEventMs)) {
        return failed(times.prepareResult());
    }
    if (times.step() != SQLITE_ROW) {
        return failed(sqlite3_errcode(db));
    }
    if (cancelled()) {
        return CaptureRefusal::Cancelled;  // a verdict of a check cut short is none
    }
    return times.columnInt64(0) != 0 ? CaptureRefusal::Damaged : CaptureRefusal::None;
}

std::string HistoryDatabase::openedPath() const {
    return connection_.isOpen() ? path_ : std::string();
}

void HistoryDatabase::close() {
    commit();
    insertEventStatement_.reset();
    connection_.close();
    captureCopy_.remove();
    queryLimitMs_ = 0;
    path_.clear();
    writeFault_ = FolderFault::None;
}

void HistoryDatabase::beginPass() {
    if (sqlite3_get_autocommit(connection_.get()) != 0 && connection_.exec("BEGIN;")) {
        passStart_ = std::chrono::steady_clock::now();
        passRows_ = 0;
    }
    // A BEGIN that fails leaves every statement its own transaction: slower, nothing lost.
}

void HistoryDatabase::commitIfDue() {
    if (connection_.isOpen() && sqlite3_get_autocommit(connection_.get()) == 0 &&
        std::chrono::steady_clock::now() - passStart_ >= std::chrono::milliseconds(kPassCeilingMs)) {
        commit();
    }
}

void HistoryDatabase::commit() {
    if (!connection_.isOpen() || sqlite3_get_autocommit(connection_.get()) != 0) {
        return;
    }
    if (connection_.exec("COMMIT;")) {
        if (passRows_ > 0) {
            writeFault_ = FolderFault::None;
        }
        return;
    }
    noteWrite(sqlite3_extended_errcode(connection_.get()));
    if (sqlite3_get_autocommit(connection_.get()) == 0) {
        // A commit that cannot reach the disk (full, gone) loses the pass, like a failed insert
        // loses its row; a transaction left open would keep every later row off the disk too.
        connection_.exec("ROLLBACK;");
    }
}

void HistoryDatabase::startSession(const HardwareInfoRow& hardware, const AppStateRow& settings) {
    if (!connection_.isOpen()) {
        return;
    }
    beginPass();
    // Failures of the clear and INFO scripts leave a recording with whatever the file accepted.
    connection_.exec(kClearScript);
    connection_.exec(kInsertInfo);
    insertHardwareInfo(hardware);
    if (insertAppState(settings) == SQLITE_OK) {
        int64_t id = lastAppStateId();
        if (id >= 0) {
            currentAppStateId_ = id;
            std::vector<uint8_t> data = encodeAppStateId(id);
            insertEvent(EventType::AppStateChanged, data.data(), data.size());
        }
    }
    commitIfDue();
}

void HistoryDatabase::logHardwareInfo(const HardwareInfoRow& hardware) {
    if (!connection_.isOpen()) {
        return;
    }
    beginPass();
    if (insertHardwareInfo(hardware) == SQLITE_OK) {
        int64_t id = lastHardwareInfoId();
        if (id >= 0) {
            currentHardwareInfoId_ = id;
        }
    }
    commitIfDue();
}

void HistoryDatabase::logAppState(const AppStateRow& settings, bool withEvent) {
    if (!connection_.isOpen()) {
        return;
    }
    beginPass();
    int64_t id = insertAppState(settings) == SQLITE_OK ? lastAppStateId() : -1;
    if (id >= 0) {
        currentAppStateId_ = id;
        if (withEvent) {
            std::vector<uint8_t> data = encodeAppStateId(id);
            insertEvent(EventType::AppStateChanged, data.data(), data.size());
        }
    }
    commitIfDue();
}

void HistoryDatabase::logMarker() {
    if (connection_.isOpen()) {
        beginPass();
        insertEvent(EventType::Marker, nullptr, 0);
        commitIfDue();
    }
}

void HistoryDatabase::logLevels(EventType type, const float* values, unsigned count,
                                LevelCalibration calibration, const uint8_t* leadingByte) {
    if (!connection_.isOpen()) {
        return;
    }
    std::vector<uint8_t>& data = levelBuffer_;
    data.clear();
    if (leadingByte != nullptr) {
        data.push_back(*leadingByte);
    }
    if (values != nullptr) {
        const size_t first = data.size();
        data.resize(first + count);
        encodeLevels(values, count, calibration, data.data() + first);
    }
    beginPass();
    insertEvent(type, data.data(), data.size());
    commitIfDue();
}

void HistoryDatabase::logSpectrum(const float* values, unsigned count, LevelCalibration calibration) {
    logLevels(EventType::Spectrum, values, count, calibration, nullptr);
}

void HistoryDatabase::logPower(const float* values, unsigned count, uint8_t leadingByte,
                               LevelCalibration calibration) {
    logLevels(EventType::Power, values, count, calibration, &leadingByte);
}

void HistoryDatabase::logAccessPoints(const std::vector<std::unique_ptr<AccessPoint>>& list) {
    if (!connection_.isOpen()) {
        return;
    }
    std::vector<uint8_t> data = encodeAccessPoints(list);
    beginPass();
    insertEvent(EventType::AccessPoints, data.data(), data.size());
    commitIfDue();
}

void HistoryDatabase::decodeAccessPoints(std::vector<std::unique_ptr<AccessPoint>>& out,
                                         const EventRow& row) {
    if (row.event_type != EventType::AccessPoints) {
        return;
    }
    size_t first = out.size();
    decodeAccessPointData(row.data, out);
    for (size_t i = first; i < out.size(); ++i) {
        out[i]->lastSeen = row.timestamp;
    }
}

int HistoryDatabase::insertHardwareInfo(const HardwareInfoRow& row) {
    SqliteStatement statement(connection_.get(), kInsertHardwareInfo);
    if (!statement.ok()) {
        return statement.prepareResult();
    }
    statement.bindInt(1, row.product);
    statement.bindInt(2, row.version);
    statement.bindInt(3, row.candidate);
    statement.bindInt(4, row.fpga_protocol);
    statement.bindInt(5, row.fpga_version);
    statement.bindText(6, row.silicon_id);

    // One big-endian IEEE-754 word per calibrated step.
    const size_t steps = std::min<size_t>(row.calib_attenuation_count, 8);
    if (steps == 0) {
        statement.bindNull(7);
    } else {
        std::vector<uint8_t> words(4 * steps);
        for (size_t i = 0; i < steps; ++i) {
            putF32BE(words.data() + 4 * i, row.calib_attenuation[i]);
        }
        statement.bindBlob(7, words.data(), words.size(), true);
    }

    // A group is NULL together while its calibration is unknown (a NaN multiplier).
    auto bindGroup = [&statement](int first, float multiplier, float offset, const float* noiseFloor) {
        const int columns = noiseFloor != nullptr ? 3 : 2;
        if (std::isnan(multiplier)) {
            for (int column = first; column < first + columns; ++column) {
                statement.bindNull(column);
            }
            return;
        }
        statement.bindDouble(first, multiplier);
        statement.bindDouble(first + 1, offset);
        if (noiseFloor != nullptr) {
            statement.bindDouble(first + 2, *noiseFloor);
        }
    };
    bindGroup(8, row.calib_2p4GHz_multiplier, row.calib_2p4GHz_offset, &row.calib_2p4GHz_noise_floor);
    bindGroup(11, row.calib_5GHz_multiplier, row.calib_5GHz_offset, &row.calib_5GHz_noise_floor);
    bindGroup(14, row.calib_900MHz_multiplier, row.calib_900MHz_offset, &row.calib_900MHz_noise_floor);
    bindGroup(17, row.calib_315MHz_multiplier, row.calib_315MHz_offset, &row.calib_315MHz_noise_floor);
    bindGroup(20, row.calib_433MHz_multiplier, row.calib_433MHz_offset, &row.calib_433MHz_noise_floor);
    bindGroup(23, row.calib_power_multiplier, row.calib_power_offset, nullptr);

    statement.bindInt(25, row.support_2p4GHz);
    statement.bindInt(26, row.support_5GHz);
    statement.bindInt(27, row.support_900MHz);
    statement.bindInt(28, row.support_315MHz);
    statement.bindInt(29, row.support_433MHz);
    statement.bindInt(30, row.support_ssid);
    statement.bindInt(31, row.support_power);
    statement.bindInt(32, row.support_rssi_zoom);
    return noteWrite(stepInsert(statement));
}

int HistoryDatabase::insertAppState(const AppStateRow& row) {
    SqliteStatement statement(connection_.get(), kInsertAppState);
    if (!statement.ok()) {
        return statement.prepareResult();
    }
    statement.bindInt(1, row.internal_atten_index);
    statement.bindDouble(2, row.external_atten);
    statement.bindInt(3, row.display_mode ? 1 : 0);
    statement.bindInt(4, row.spectrum_band);
    statement.bindInt(5, row.power_time_index);
    statement.bindInt(6, row.power_amplitude_index);
    statement.bindDouble(7, row.power_trigger_position);
    statement.bindInt(8, row.power_trigger_mode ? 1 : 0);
    statement.bindInt(9, row.power_trigger_type ? 1 : 0);
    statement.bindDouble(10, row.power_analog_level);
    statement.bindInt(11, row.power_analog_slope ? 1 : 0);
    statement.bindInt(12, row.power_digital_type);
    statement.bindInt(13, row.power_digital_source1);
    statement.bindInt(14, row.power_digital_slope1 ? 1 : 0);
    statement.bindInt(15, row.power_digital_source2);
    statement.bindInt(16, row.power_digital_slope2 ? 1 : 0);
    return noteWrite(stepInsert(statement));
}

int HistoryDatabase::insertEvent(EventType type, const uint8_t* data, size_t size) {
    if (insertEventStatement_ == nullptr) {
        insertEventStatement_ = std::make_unique<SqliteStatement>(connection_.get(), kInsertEvent);
    }
    SqliteStatement& statement = *insertEventStatement_;
    if (!statement.ok()) {
        int rc = statement.prepareResult();
        insertEventStatement_.reset();  // prepared again by the next event
        return rc;
    }
    lastEventMs_ = stampAtMs_ >= 0 ? stampAtMs_ : clock_();
    statement.bindInt64(1, lastEventMs_);
    statement.bindInt(2, static_cast<int>(type));
    statement.bindInt64(3, currentAppStateId_);
    if (data != nullptr && size > 0) {
        // Not copied: the reset after the one step drops the reference.
        statement.bindBlob(4, data, size, false);
    } else {
        statement.bindNull(4);
    }
    int rc = noteWrite(statement.step());
    statement.reset();
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

int HistoryDatabase::noteWrite(int rc) {
    switch (rc & 0xff) {
        case SQLITE_OK:
        case SQLITE_DONE:
            // Inside a pass the row is only in memory; the commit tells whether it reached the disk.
            if (sqlite3_get_autocommit(connection_.get()) != 0) {
                writeFault_ = FolderFault::None;
            } else {
                ++passRows_;
            }
            break;
        case SQLITE_READONLY:
            writeFault_ = FolderFault::ReadOnly;
            break;
        case SQLITE_FULL:
            writeFault_ = FolderFault::NoSpace;
            break;
        case SQLITE_IOERR:
        case SQLITE_CANTOPEN:
            writeFault_ = folderFaultOfErrno(sqlite3_system_errno(connection_.get()));
            break;
        default:
            break;
    }
    return rc;
}

int64_t HistoryDatabase::lastHardwareInfoId() {
    return maxId(connection_.get(), "SELECT MAX(id) from HARDWARE_INFO;");
}

int64_t HistoryDatabase::lastAppStateId() {
    return maxId(connection_.get(), "SELECT MAX(id) from APP_STATE;");
}

HardwareInfoRow HistoryDatabase::hardwareInfoById(int64_t id) {
    SqliteConnection::TimeLimit limit(connection_, queryLimitMs_);
    return singleRow<HardwareInfoRow>(connection_.get(), "SELECT * from HARDWARE_INFO where id = ?;", id,
                                      readHardwareInfoRow);
}

AppStateRow HistoryDatabase::appStateById(int64_t id) {
    SqliteConnection::TimeLimit limit(connection_, queryLimitMs_);
    return singleRow<AppStateRow>(connection_.get(), "SELECT * from APP_STATE where id = ?;", id,
                                  readAppStateRow);
}

std::vector<EventRow> HistoryDatabase::eventList(const char* sql, const std::vector<int64_t>& parameters,
                                                 bool withData) {
    std::vector<EventRow> rows;
    SqliteConnection::TimeLimit limit(connection_, queryLimitMs_);
    SqliteStatement statement(connection_.get(), sql);
    if (!statement.ok()) {
        return rows;
    }
    for (size_t i = 0; i < parameters.size(); ++i) {
        if (!statement.bindInt64(static_cast<int>(i + 1), parameters[i])) {
            return rows;
        }
    }
    while (statement.step() == SQLITE_ROW) {
        if (statement.columnType(0) == SQLITE_NULL) {
            continue;
        }
        EventRow row = readEventRow(statement, withData);
        if (row.id >= 0) {
            rows.push_back(std::move(row));
        }
    }
    return rows;
}

std::vector<EventRow> HistoryDatabase::eventsInRange(int64_t fromMs, int64_t toMs, bool withData) {
    // ORDER BY id keeps the order of recording even when the time index drives the search.
    return eventList("SELECT * from EVENTS where timestamp >= ? and timestamp <=? ORDER BY id;",
                     {fromMs, toMs}, withData);
}

std::vector<EventRow> HistoryDatabase::allEvents(bool withData) {
    return eventList("SELECT * from EVENTS;", {}, withData);
}

void HistoryDatabase::deleteRange(int64_t fromMs, int64_t toMs) {
    SqliteConnection::TimeLimit limit(connection_, queryLimitMs_);
    SqliteStatement statement(connection_.get(),
                              "DELETE from EVENTS where timestamp >= ? and timestamp <=?;");
    if (statement.ok() && statement.bindInt64(1, fromMs) && statement.bindInt64(2, toMs)) {
        statement.step();
    }
}

int64_t HistoryDatabase::timestampExtreme(const char* sql) {
    SqliteConnection::TimeLimit limit(connection_, queryLimitMs_);
    SqliteStatement statement(connection_.get(), sql);
    if (!statement.ok()) {
        return -1;
    }
    int64_t value = -1;
    int rc;
    while ((rc = statement.step()) == SQLITE_ROW) {
        if (statement.columnType(0) != SQLITE_NULL) {
            value = statement.columnInt64(0);
        }
    }
    return rc == SQLITE_DONE ? value : -1;
}

int64_t HistoryDatabase::maxTimestamp() {
    return timestampExtreme("SELECT MAX(timestamp) from EVENTS;");
}

int64_t HistoryDatabase::minTimestamp() {
    return timestampExtreme("SELECT MIN(timestamp) from EVENTS;");
}

namespace {

const char* const kCopyAppStatesInRange =
    "INSERT INTO main.APP_STATE SELECT * from source.APP_STATE WHERE source.APP_STATE.id in (SELECT DISTINCT "
    "appstate_index FROM source.EVENTS WHERE timestamp between ? and ?);";
const char* const kCopyAllAppStates =
    "INSERT INTO main.APP_STATE SELECT * from source.APP_STATE WHERE source.APP_STATE.id in (SELECT DISTINCT "
    "appstate_index FROM source.EVENTS);";
// The events are copied with their identifiers already shifted, the smallest becoming 1 and the
// gaps kept (5, 7, 9 become 1, 3, 5), and their appstate_index moved by the smallest APP_STATE id
// copied before them: renumbering them afterwards rewrote every row of the file a second time, the
// rowid's change moving each row (most of a day's save). ?1 is the shift of the events' ids, ?2
// that of the APP_STATE ids, ?3 and ?4 the range.
const char* const kCopyEventsInRange =
    "INSERT INTO main.EVENTS SELECT id - ?1 + 1, timestamp, event_type, appstate_index - ?2 + 1, data FROM "
    "source.EVENTS WHERE timestamp between ?3 and ?4;";
const char* const kCopyAllEvents =
    "INSERT INTO main.EVENTS SELECT id - ?1 + 1, timestamp, event_type, appstate_index - ?2 + 1, data FROM "
    "source.EVENTS;";
const char* const kFirstEventInRange = "SELECT MIN(id) FROM source.EVENTS WHERE timestamp between ?1 and ?2;";
const char* const kFirstEvent = "SELECT MIN(id) FROM source.EVENTS;";
const char* const kFirstAppState = "SELECT MIN(id) FROM main.APP_STATE;";
const char* const kCopyHardwareInfo =
    "INSERT INTO main.HARDWARE_INFO SELECT * from source.HARDWARE_INFO WHERE source.HARDWARE_INFO.id in "
    "(SELECT "
    "DISTINCT hardware_id FROM APP_STATE);";
// APP_STATE and HARDWARE_INFO (a few rows) are shifted in place; each sub-select runs once, before
// its statement changes rows.
const char* const kRenumberScript =
    "UPDATE APP_STATE SET id = id - (SELECT MIN(id) FROM APP_STATE)+1, "
    "hardware_id = "
    "hardware_id - (SELECT MIN(hardware_id) FROM APP_STATE)+1; UPDATE HARDWARE_INFO SET id = id - (SELECT "
    "MIN(id) "
    "FROM HARDWARE_INFO)+1; UPDATE sqlite_sequence set seq = (select MAX(id) from HARDWARE_INFO) where name "
    "= "
    "'HARDWARE_INFO'; UPDATE sqlite_sequence set seq = (select MAX(id) from APP_STATE) where name = "
    "'APP_STATE'; "
    "UPDATE sqlite_sequence set seq = (select MAX(id) from EVENTS) where name = 'EVENTS';";

// Binds 64-bit parameters by position, a NULL where nullAt says; false when a bind fails.
bool bindAll(SqliteStatement& statement, const std::vector<int64_t>& parameters,
             const std::vector<bool>& nullAt) {
    for (size_t i = 0; i < parameters.size(); ++i) {
        const int index = static_cast<int>(i + 1);
        if (!(i < nullAt.size() && nullAt[i] ? statement.bindNull(index)
                                             : statement.bindInt64(index, parameters[i]))) {
            return false;
        }
    }
    return true;
}

// The first column of a one-row query with 64-bit parameters; false when it fails. A NULL (no
// rows) gives *value 0, told by *null.
bool queryValue(sqlite3* db, const char* sql, const std::vector<int64_t>& parameters, int64_t* value,
                bool* null) {
    SqliteStatement statement(db, sql);
    if (!statement.ok() || !bindAll(statement, parameters, {}) || statement.step() != SQLITE_ROW) {
        return false;
    }
    *null = statement.columnType(0) == SQLITE_NULL;
    *value = *null ? 0 : statement.columnInt64(0);
    return true;
}

// One statement with 64-bit parameters (a NULL where nullAt says), stepped to its end.
bool runStatement(sqlite3* db, const char* sql, const std::vector<int64_t>& parameters,
                  const std::vector<bool>& nullAt = {}) {
    SqliteStatement statement(db, sql);
    return statement.ok() && bindAll(statement, parameters, nullAt) && statement.step() == SQLITE_DONE &&
           statement.finalize() == SQLITE_OK;
}

}  // namespace

bool HistoryDatabase::exportRange(const std::string& sourcePath, const std::string& destinationPath,
                                  int64_t fromMs, int64_t toMs, const std::atomic<bool>* cancel) {
    if (connection_.isOpen() || destinationPath.empty()) {
        return false;
    }
    // The destination is created here and must be new: exporting onto an existing file (the source
    // itself, or another capture) would empty it before a single row was copied. Creating it
    // exclusively also makes the file ours to remove when the export fails.
    int fd = ::open(destinationPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
        return false;
    }
    ::close(fd);

    // URIs allowed: a capture read in place is attached through its immutable URI.
    bool ok = connection_.open(destinationPath, SQLITE_OPEN_READWRITE | SQLITE_OPEN_URI) == SQLITE_OK;
    if (ok) {
        SqliteConnection::TimeLimit stop(connection_, 0, cancel);
        ok = connection_.exec(schemaScript(true).c_str()) && connection_.exec(kInsertInfo) &&
             copyRange(sourcePath, fromMs, toMs);
    }
    connection_.close();
    if (!ok) {
        // A capture that holds less than was asked is never left behind as if it had been saved.
        ::unlink(destinationPath.c_str());
        ::unlink((destinationPath + "-journal").c_str());
    }
    return ok;
}

bool HistoryDatabase::copyRange(const std::string& sourcePath, int64_t fromMs, int64_t toMs) {
    sqlite3* db = connection_.get();
    {
        // The path is a bound value, so no character of it can change the statement.
        SqliteStatement attach(db, "ATTACH DATABASE ? AS source;");
        if (!attach.ok() || !attach.bindText(1, sourcePath) || attach.step() != SQLITE_DONE ||
            attach.finalize() != SQLITE_OK) {
            return false;
        }
    }
    bool ranged = fromMs >= 0 && toMs >= 0;
    std::vector<int64_t> range;
    if (ranged) {
        range = {fromMs, toMs};
    }
    int64_t firstEvent = 0;
    int64_t firstAppState = 0;
    bool noEvent = false;
    bool noAppState = false;
    // Without an APP_STATE row to refer to, the shift is NULL and so is every appstate_index, which
    // the column refuses: the export fails, as the renumbering after the copy did.
    bool ok = runStatement(db, ranged ? kCopyAppStatesInRange : kCopyAllAppStates, range) &&
              queryValue(db, ranged ? kFirstEventInRange : kFirstEvent, range, &firstEvent, &noEvent) &&
              queryValue(db, kFirstAppState, {}, &firstAppState, &noAppState);
    if (ok && !noEvent) {
        std::vector<int64_t> parameters = {firstEvent, firstAppState};
        parameters.insert(parameters.end(), range.begin(), range.end());
        ok = runStatement(db, ranged ? kCopyEventsInRange : kCopyAllEvents, parameters, {false, noAppState});
    }
    ok = ok && runStatement(db, kCopyHardwareInfo, {}) && connection_.exec(kRenumberScript);
    // Detached before REINDEX, which would otherwise rebuild the source's indexes too.
    bool detached = connection_.exec("DETACH DATABASE source;");
    return ok && detached && connection_.exec("REINDEX;");
}
