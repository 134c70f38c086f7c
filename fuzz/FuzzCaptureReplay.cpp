// A capture of arbitrary rows and event blobs (layout in CaptureFuzzInput.h), opened as the
// capture menu opens one and replayed through the history loader: a restarting pass, an
// incremental one and a reload, as the worker runs them.

#include <sqlite3.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "CaptureFuzzInput.h"
#include "core/AppState.h"
#include "core/HistoryDatabase.h"
#include "core/HistoryDatabaseManager.h"
#include "scene/HistoryLoader.h"

namespace {

using capture_fuzz::Reader;

// Owns one prepared insert for the length of a writer function. It is finalized when that function
// returns, which has to be before sqlite3_close, since SQLite refuses to close a connection with
// live statements.
class Statement {
  public:
    Statement(sqlite3* db, const char* sql) {
        if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK) {
            std::abort();  // the harness's own statements must compile
        }
    }
    ~Statement() { sqlite3_finalize(stmt_); }
    sqlite3_stmt* get() const { return stmt_; }
    void run() {
        // The result is ignored: a row that SQLite rejects is left out and the run goes on.
        // Clearing the bindings makes a parameter that is not bound again NULL instead of the
        // previous row's value.
        sqlite3_step(stmt_);
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
    }

  private:
    sqlite3_stmt* stmt_ = nullptr;
};

void bindFloat(sqlite3_stmt* s, int index, float value, bool null) {
    if (null) {
        sqlite3_bind_null(s, index);
    } else {
        sqlite3_bind_double(s, index, value);  // SQLite stores NaN as NULL, like a real file would
    }
}

void writeHardwareInfo(sqlite3* db, Reader& in) {
    Statement insert(
        db,
        "INSERT INTO HARDWARE_INFO VALUES(?1, ?2, 0, 0, 0, 0, 'fuzz', ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, "
        "?11, ?12, ?13, ?14, ?15, ?16, ?17, ?18, ?19, ?20, ?21, ?22, ?23, ?24, ?25, ?26, ?27, ?28)");
    // A first byte of 5 gives 1 + 5 % 3 = 3 rows, with ids 1 to 3.
    const int rows = 1 + in.byte() % 3;
    for (int id = 1; id <= rows; ++id) {
        sqlite3_stmt* s = insert.get();
        sqlite3_bind_int64(s, 1, id);
        sqlite3_bind_int(s, 2, in.byte());
        const uint8_t support = in.byte();
        const uint8_t nullGroups = in.byte();
        // 2.4 GHz, 5 GHz, 900, 315, 433 MHz: multiplier, offset, noise floor; power: multiplier, offset.
        float values[17];
        for (float& value : values) {
            value = in.f32();
        }
        // The vector can be shorter than the length byte says when the input runs out, so its real
        // size is bound.
        const std::vector<uint8_t> attenuation = in.bytes(in.byte() % 40);
        sqlite3_bind_blob(s, 3, attenuation.data(), static_cast<int>(attenuation.size()), SQLITE_TRANSIENT);
        for (int i = 0; i < 17; ++i) {
            // Three values share a mask bit, the last group having two: i / 3 runs from 0 to 5. A
            // mask of 2 makes values 3 to 5 NULL, which are parameters 7 to 9.
            bindFloat(s, 4 + i, values[i], (nullGroups >> (i / 3)) & 1);
        }
        for (int bit = 0; bit < 8; ++bit) {
            sqlite3_bind_int(s, 21 + bit, (support >> bit) & 1);
        }
        insert.run();
    }
}

void writeAppStates(sqlite3* db, Reader& in) {
    Statement insert(
        db,
        "INSERT INTO APP_STATE VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, "
        "?16, ?17, ?18)");
    const int rows = 1 + in.byte() % 4;
    for (int id = 1; id <= rows; ++id) {
        sqlite3_stmt* s = insert.get();
        sqlite3_bind_int64(s, 1, id);
        // Signed, and not limited to the hardware rows written: -1 or 50 gives a state whose
        // hardware row does not exist.
        sqlite3_bind_int(s, 2, in.signedByte());
        sqlite3_bind_int(s, 3, in.byte());
        bindFloat(s, 4, in.f32(), false);
        sqlite3_bind_int(s, 5, in.byte());
        sqlite3_bind_int(s, 6, in.byte());
        sqlite3_bind_int(s, 7, in.signedByte());
        sqlite3_bind_int(s, 8, in.signedByte());
        bindFloat(s, 9, in.f32(), false);
        // Column 12 is bound ahead of 10 and 11 because the input holds the floats together; the
        // loop fills the columns skipped here. Changing the order of reads changes what existing
        // inputs mean.
        bindFloat(s, 12, in.f32(), false);
        for (int column : {10, 11, 13, 14, 15, 16, 17, 18}) {
            sqlite3_bind_int(s, column, in.signedByte());
        }
        insert.run();
    }
}

void writeEvents(sqlite3* db, Reader& in, int64_t& first, int64_t& last) {
    Statement insert(
        db, "INSERT INTO EVENTS(timestamp, event_type, appstate_index, data) VALUES(?1, ?2, ?3, ?4)");
    int64_t time = capture_fuzz::kFirstTimeMs;
    first = last = time;
    // Each pass consumes at least one byte, so the loop ends. A record cut off by the end of the
    // input is still inserted, with its remaining fields read as 0.
    while (!in.atEnd()) {
        // Steps may be negative, so rows need not be in time order. Steps of 100 and -300 from the
        // start time T give T + 100 and T - 200; first becomes T - 200 and last T + 100. Without
        // events both stay at T.
        time += static_cast<int16_t>(in.u16());
        first = std::min(first, time);
        last = std::max(last, time);
        sqlite3_stmt* s = insert.get();
        sqlite3_bind_int64(s, 1, time);
        sqlite3_bind_int(s, 2, in.byte());
        sqlite3_bind_int(s, 3, in.signedByte());
        const std::vector<uint8_t> data = in.bytes(in.u16());
        if (data.empty()) {
            sqlite3_bind_null(s, 4);
        } else {
            sqlite3_bind_blob(s, 4, data.data(), static_cast<int>(data.size()), SQLITE_TRANSIENT);
        }
        insert.run();
    }
}

const std::string& capturePath() {
    // Made once per process and reused for each input. mkdtemp fills in the X characters in place,
    // which needs a writable array, and gives parallel processes separate folders.
    static const std::string path = [] {
        char folder[] = "/tmp/tavik-fuzz-capture-XXXXXX";
        if (mkdtemp(folder) == nullptr) {
            std::abort();
        }
        return std::string(folder) + "/capture.db";
    }();
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& path = capturePath();
    // Starts from an empty file; otherwise the tables and rows of the previous input would still
    // be there.
    std::remove(path.c_str());
    Reader in(data, size);
    int64_t first = 0;
    int64_t last = 0;
    uint32_t span = 0;
    {
        sqlite3* db = nullptr;
        if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) {
            std::abort();
        }
        const std::string schema =
            HistoryDatabase::schemaScript(false) + "INSERT INTO INFO VALUES ('version', 1);";
        // Nothing here needs to survive a crash: no syncing, one transaction.
        sqlite3_exec(db, "PRAGMA synchronous=OFF; PRAGMA journal_mode=MEMORY; BEGIN;", nullptr, nullptr,
                     nullptr);
        sqlite3_exec(db, schema.c_str(), nullptr, nullptr, nullptr);
        writeHardwareInfo(db, in);
        writeAppStates(db, in);
        // Read between the states and the events because the events take the rest of the input.
        span = in.u32();
        writeEvents(db, in, first, last);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }

    AppState* state = AppState::getInstance();
    {
        // AppState outlives a single input, so it is reset to keep one run's result from depending
        // on the last. The scope gives the locks back before the capture is opened.
        AppState::AllLocksGuard locks(*state);
        state->hardwareInfo = HardwareInfo();
        state->resetSettingsToDefaults();
        state->resetMeasurements(false);
    }
    if (!state->captureHistory) {
        state->captureHistory = std::make_unique<HistoryDatabaseManager>();
    }
    state->captureHistory->close();
    // A refused capture is an accepted outcome, not a failure, and ends the run before replay is
    // switched on.
    if (!state->captureHistory->openExisting(path)) {
        return 0;
    }
    state->replayActive = true;
    state->historyStartMs = first;
    // The first load plays at the middle of the time range and the second at its end: with first T
    // - 200 and last T + 100 the position goes from T - 50 to T + 100.
    state->playPositionMs = (first + last) / 2;
    state->viewSpanMs = span;
    HistoryLoader loader;
    loader.load();
    state->playPositionMs = last;
    loader.load();
    // Position and span stay as they were, so the third load differs from the second just by this
    // request.
    loader.setNeedsReload();
    loader.load();
    state->captureHistory->close();
    state->replayActive = false;
    return 0;
}
