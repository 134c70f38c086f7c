// The recorded rows of a history database, checked in the file itself.
#include "core/HistoryDatabase.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "core/AccessPoint.h"
#include "core/AppState.h"
#include "core/HistoryEncoding.h"
#include "support/AppStateReset.h"
#include "support/SqliteFile.h"
#include "support/TempFolder.h"

using tavik_test::queryRows;
using tavik_test::SqlRows;
using tavik_test::TempFolder;
using tavik_test::TempHome;

namespace {

// Records history databases through HistoryDatabase and compares the stored rows, blobs and
// decoded values with literal expectations. The fixture resets the shared AppState, a test fills
// in device data or settings, and the row builders of AppState hand them to the log calls. Rows
// are then read back with plain SQL on a separate connection, which needs a commit first, or
// through the database's own readers. Ids count up from the rows that opening the file writes, so
// the order of log calls in a test decides the ids it expects. A few tests skip the file and check
// band codes, level bytes and access point records directly in memory.
const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

// "YYYY-MM-DD HH:MM:SS.SSS", as SQLite's STRFTIME('%Y-%m-%d %H:%M:%f') writes it.
bool isSqliteTime(const std::string& text) {
    // A 'd' stands for one decimal digit; the other characters must match literally. Only the
    // shape is checked, so a month of 99 would pass.
    const std::string pattern = "dddd-dd-dd dd:dd:dd.ddd";
    if (text.size() != pattern.size()) {
        return false;
    }
    for (size_t i = 0; i < text.size(); ++i) {
        bool digit = text[i] >= '0' && text[i] <= '9';
        if (pattern[i] == 'd' ? !digit : text[i] != pattern[i]) {
            return false;
        }
    }
    return true;
}

// Fixture with a fresh folder, a closed database and a clock the test sets by hand. Members are
// destroyed in reverse order, so the database goes before the folder that holds its file and
// before the clock value its callback reads.
class HistoryFormat : public ::testing::Test {
  protected:
    void SetUp() override {
        // AppState is a single instance shared by the tests of the process, so settings left by an
        // earlier test would otherwise end up in this test's rows.
        tavik_test::resetAppState(state);
        path = folder / "history.db";
    }

    // The rows another connection finds in the file once the recording's pass is committed.
    SqlRows rowsOnDisk(const std::string& sql) {
        // SQLite shows other connections only committed rows; without this call the query would
        // miss what was just logged.
        db.commit();
        return queryRows(path, sql);
    }

    // Returns the single cell of a one-row, one-column result. Other shapes come back as text such
    // as "<3 rows>", so the comparison fails with a readable message instead of indexing out of
    // range.
    std::string one(const std::string& sql) {
        SqlRows rows = rowsOnDisk(sql);
        return rows.size() == 1 && rows[0].size() == 1 ? rows[0][0]
                                                       : "<" + std::to_string(rows.size()) + " rows>";
    }

    TempHome home;
    TempFolder folder;
    AppState& state = *AppState::getInstance();
    int64_t now = 1000;
    // The callback reads the member when the database asks for the time, so assigning to now in
    // the middle of a test changes the timestamps of later events.
    HistoryDatabase db{[this] { return now; }};
    std::string path;
};

TEST_F(HistoryFormat, NewFileHoldsTheFirstRowsOfARecording) {
    ASSERT_TRUE(db.openOrCreate(path, state.hardwareInfoRow(), state.appStateRow()));

    SqlRows info = rowsOnDisk("SELECT type, value, typeof(value) FROM INFO ORDER BY rowid");
    ASSERT_EQ(info.size(), 3u);
    EXPECT_EQ(info[0], (std::vector<std::string>{"version", "1", "text"}));
    EXPECT_EQ(info[1][0], "created");
    // The creation time comes from the real clock and not from the injected one, so only its form
    // can be checked.
    EXPECT_TRUE(isSqliteTime(info[1][1])) << info[1][1];
    EXPECT_EQ(info[2], (std::vector<std::string>{"OS", "Mac OS X", "text"}));

    // No accessory has identified itself: every calibration and the attenuator table are NULL.
    SqlRows hardware = rowsOnDisk("SELECT * FROM HARDWARE_INFO");
    ASSERT_EQ(hardware.size(), 1u);
    EXPECT_EQ(hardware[0][0], "1");
    EXPECT_EQ(hardware[0][6], "");
    // These 18 columns are the attenuator table in column 7, three values for each of five radio
    // bands in 8 to 22, and the two power values in 23 and 24.
    for (int column = 7; column <= 24; ++column) {
        EXPECT_EQ(hardware[0][column], "NULL") << "column " << column;
    }

    EXPECT_EQ(rowsOnDisk("SELECT id, hardware_id FROM APP_STATE"), (SqlRows{{"1", "1"}}));
    // Opening also logs an event of type 0 at the injected time 1000. Its data is the new
    // APP_STATE id again, as eight bytes with the most significant first.
    EXPECT_EQ(rowsOnDisk("SELECT * FROM EVENTS"), (SqlRows{{"1", "1000", "0", "1", "x'0000000000000001'"}}));
    // SQLite keeps the highest id given out per AUTOINCREMENT table here. INFO is absent because
    // its rows have no such id.
    EXPECT_EQ(rowsOnDisk("SELECT name, seq FROM sqlite_sequence ORDER BY name"),
              (SqlRows{{"APP_STATE", "1"}, {"EVENTS", "1"}, {"HARDWARE_INFO", "1"}}));
    EXPECT_EQ(db.currentAppStateId(), 1);
}

// The first recording leaves two hardware rows, two settings rows and three events. After the
// second opening one row of each remains with id 1, so the id counters must be reset along with
// the rows; deleting rows alone would let AUTOINCREMENT go on counting.
TEST_F(HistoryFormat, OpeningALiveFileAgainEmptiesItAndRestartsIds) {
    ASSERT_TRUE(db.openOrCreate(path, state.hardwareInfoRow(), state.appStateRow()));
    db.logHardwareInfo(state.hardwareInfoRow());
    db.logAppState(state.appStateRow(), true);
    db.logMarker();
    db.close();

    HistoryDatabase again([] { return int64_t{5}; });
    ASSERT_TRUE(again.openOrCreate(path, state.hardwareInfoRow(), state.appStateRow()));
    // The helper commits the closed db, not again, so these queries also show that openOrCreate
    // leaves its first rows committed, and that commit on a closed database does no harm.
    EXPECT_EQ(rowsOnDisk("SELECT id FROM HARDWARE_INFO"), (SqlRows{{"1"}}));
    EXPECT_EQ(rowsOnDisk("SELECT id FROM APP_STATE"), (SqlRows{{"1"}}));
    EXPECT_EQ(rowsOnDisk("SELECT id, timestamp FROM EVENTS"), (SqlRows{{"1", "5"}}));
    EXPECT_EQ(one("SELECT COUNT(*) FROM INFO"), "3");
}

// Calls every logging method before a file is opened. They must return quietly, create no file and
// leave the current settings id at 0, so callers need not ask first whether a recording is
// running.
TEST_F(HistoryFormat, NothingIsWrittenWhileClosed) {
    float values[] = {-50.0f};
    db.startSession(state.hardwareInfoRow(), state.appStateRow());
    db.logHardwareInfo(state.hardwareInfoRow());
    db.logAppState(state.appStateRow(), true);
    db.logMarker();
    db.logSpectrum(values, 1, state.sweepCalibration(0));
    db.logPower(values, 1, 0, state.powerCalibration());
    db.logAccessPoints({});
    EXPECT_FALSE(tavik_test::fileExists(path));
    EXPECT_EQ(db.currentAppStateId(), 0);
}

TEST_F(HistoryFormat, HardwareInfoRowHoldsTheDeviceDescription) {
    HardwareInfo& info = state.hardwareInfo;
    info.product = 7;
    info.version = 3;
    info.candidate = 2;
    info.fpgaProtocol = 4;
    info.fpgaVersion = 5;
    info.siliconId = "0123abcd";
    info.calibAttenuation[0] = 1.5f;
    info.calibAttenuation[1] = 3.0f;
    // Three distinct values, one of them negative, make a wrong order or a lost sign visible in
    // the blob.
    info.calibAttenuation[2] = -0.25f;
    info.calibAttenuationCount = 3;
    info.calib2p4GHz.multiplier = 0.5f;
    info.calib2p4GHz.offset = -120.0f;
    info.noiseFloor2p4GHz = -3;
    info.calib5GHz.offset = 7.0f;  // multiplier still NaN: the whole group is unknown
    // One sub-GHz calibration serves three frequency bands. It is copied into the columns of the
    // bands whose support flag is set, here 900 and 433 MHz, while 315 MHz stays NULL.
    info.calibSubGHz.multiplier = 0.25f;
    info.calibSubGHz.offset = -110.0f;
    info.noiseFloorSubGHz = -5;
    info.supports900MHz = 1;
    info.supports433MHz = 1;
    info.calibPower.multiplier = 1.0f;
    info.calibPower.offset = -60.0f;
    info.supports2p4GHz = 1;
    info.supportsSsidScan[0] = 1;
    info.supportsPower = 1;
    info.supportsRssiZoom = 1;

    ASSERT_TRUE(db.openOrCreate(path, state.hardwareInfoRow(), state.appStateRow()));
    // Opening has already written row 1, so this second row gets id 2 and becomes the current one.
    db.logHardwareInfo(state.hardwareInfoRow());
    EXPECT_EQ(db.currentHardwareInfoId(), 2);

    SqlRows rows = rowsOnDisk("SELECT * FROM HARDWARE_INFO WHERE id = 2");
    ASSERT_EQ(rows.size(), 1u);
    // The values follow the column order of the table, because the query selects every column. The
    // blob holds only the three counted attenuator steps, as big-endian IEEE floats: 1.5 is
    // 3fc00000, 3.0 is 40400000 and -0.25 is be800000.
    const std::vector<std::string> expected = {"2",
                                               "7",
                                               "3",
                                               "2",
                                               "4",
                                               "5",
                                               "0123abcd",
                                               "x'3fc00000"
                                               "40400000"
                                               "be800000'",
                                               "0.5",
                                               "-120.0",
                                               "-3.0",  // 2.4 GHz
                                               "NULL",
                                               "NULL",
                                               "NULL",  // 5 GHz: multiplier unknown
                                               "0.25",
                                               "-110.0",
                                               "-5.0",  // 900 MHz: supported
                                               "NULL",
                                               "NULL",
                                               "NULL",  // 315 MHz: not supported
                                               "0.25",
                                               "-110.0",
                                               "-5.0",  // 433 MHz: supported
                                               "1.0",
                                               "-60.0",  // power
                                               "1",
                                               "0",
                                               "1",
                                               "0",
                                               "1",
                                               "1",
                                               "1",
                                               "1"};
    EXPECT_EQ(rows[0], expected);

    // Reading the row back undoes the storage format: the 12-byte blob fills the first three of
    // eight attenuator entries and the other five read as 0.
    HardwareInfoRow row = db.hardwareInfoById(2);
    EXPECT_TRUE(row.valid);
    EXPECT_EQ(row.id, 2);
    EXPECT_EQ(row.product, 7);
    EXPECT_EQ(row.silicon_id, "0123abcd");
    const float attenuation[8] = {1.5f, 3.0f, -0.25f, 0, 0, 0, 0, 0};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(row.calib_attenuation[i], attenuation[i]) << i;
    }
    EXPECT_EQ(row.calib_2p4GHz_noise_floor, -3.0f);
    EXPECT_EQ(row.calib_5GHz_multiplier, 0.0f);  // NULL reads as 0, not NaN
    EXPECT_EQ(row.calib_315MHz_offset, 0.0f);
    EXPECT_EQ(row.calib_433MHz_multiplier, 0.25f);
    EXPECT_EQ(row.calib_power_offset, -60.0f);
    EXPECT_EQ(row.support_ssid, 1);
}

TEST_F(HistoryFormat, SsidSupportColumnFollowsTheScanFlags) {
    struct Case {
        uint8_t flags[3];
        const char* stored;
    };
    // Three scan flags are folded into one column. A 2 in the first flag alone is stored as 2,
    // while the other nonzero combinations listed become 1, also with 5 in the first flag or 3 in
    // the second.
    const Case cases[] = {
        {{0, 0, 0}, "0"}, {{2, 0, 0}, "2"}, {{0, 3, 0}, "1"}, {{0, 0, 1}, "1"}, {{5, 1, 1}, "1"},
    };
    ASSERT_TRUE(db.openOrCreate(path, state.hardwareInfoRow(), state.appStateRow()));
    for (const Case& c : cases) {
        for (int i = 0; i < 3; ++i) {
            state.hardwareInfo.supportsSsidScan[i] = c.flags[i];
        }
        db.logHardwareInfo(state.hardwareInfoRow());
        // The highest id is the row just logged, so the rows of earlier cases can stay in the
        // table.
        EXPECT_EQ(one("SELECT support_ssid FROM HARDWARE_INFO ORDER BY id DESC LIMIT 1"), c.stored)
            << int(c.flags[0]) << int(c.flags[1]) << int(c.flags[2]);
    }
}

TEST_F(HistoryFormat, AppStateRowHoldsTheSettingsOfTheMode) {
    // Nearly every setting gets a value of its own, so that two swapped columns show up. The first
    // digital slope is 5 on purpose: it must be stored as a plain 1.
    PowerSettings& power = state.powerSettings;
    power.timeScaleIndex = 12;
    power.amplitudeScaleIndex = 3;
    power.triggerPosition = 0.5f;
    power.triggerAuto = 1;
    power.triggerOnPower = 1;
    power.analogLevel = -30.5f;
    power.analogSlope = 1;
    power.digitalType = 2;
    power.digitalSource1 = 3;
    power.digitalSlope1 = 5;
    power.digitalSource2 = 4;
    power.digitalSlope2 = 0;
    state.commonSettings.externalAttenuation = 10.5f;
    state.commonSettings.internalAttenIndex = 3;
    state.spectrumSettings.band = 2;
    state.spectrumSettings.subGHzRegion = 6;

    ASSERT_TRUE(db.openOrCreate(path, state.hardwareInfoRow(), state.appStateRow()));
    // Selecting every column in table order also pins the position of each one; the highest id is
    // the row just logged.
    const char* columns = "SELECT * FROM APP_STATE ORDER BY id DESC LIMIT 1";

    // Spectrum mode: band code of region 6, the power columns neutral; no calibrated attenuator
    // steps, so the internal attenuator index is not recorded.
    state.commonSettings.spectrumMode = 1;
    // The neutral values are -1 for the two scale indexes and 0 for the rest, although the power
    // settings were filled in above. A reader can thus tell that they do not apply.
    db.logAppState(state.appStateRow(), false);
    EXPECT_EQ(rowsOnDisk(columns), (SqlRows{{"2", "1", "0", "10.5", "1", "8", "-1", "-1", "0.0", "0", "0",
                                             "0.0", "0", "0", "0", "0", "0", "0"}}));

    // Power-meter mode with calibrated steps: the power settings, triggers stored inverted.
    state.hardwareInfo.calibAttenuationCount = 2;
    state.commonSettings.spectrumMode = 0;
    db.logAppState(state.appStateRow(), false);
    EXPECT_EQ(rowsOnDisk(columns), (SqlRows{{"3", "1", "3", "10.5", "0", "0", "12", "3", "0.5", "0", "0",
                                             "-30.5", "1", "2", "3", "1", "4", "0"}}));

    AppStateRow row = db.appStateById(3);
    EXPECT_EQ(row.id, 3);
    EXPECT_EQ(row.hardware_id, 1);
    EXPECT_FALSE(row.display_mode);
    EXPECT_EQ(row.power_time_index, 12);
    EXPECT_FALSE(row.power_trigger_mode);
    EXPECT_FALSE(row.power_trigger_type);
    EXPECT_EQ(row.power_analog_level, -30.5f);
    EXPECT_TRUE(row.power_digital_slope1);
    EXPECT_EQ(row.power_digital_source2, 4);

    // Normal, digital triggering is stored as 1, 1.
    power.triggerAuto = 0;
    power.triggerOnPower = 0;
    db.logAppState(state.appStateRow(), false);
    // The row is found although the test has not called commit since logging it: the database's
    // own readers see the rows of the running pass.
    row = db.appStateById(4);
    EXPECT_TRUE(row.power_trigger_mode);
    EXPECT_TRUE(row.power_trigger_type);
    // Row 1 was written at opening, before a mode was chosen here. It holds -1 although the time
    // scale index was already 12, so the reset state records as spectrum mode.
    EXPECT_EQ(db.appStateById(1).power_time_index, -1);
}

TEST_F(HistoryFormat, BandCodesOfBandsAndRegions) {
    struct Case {
        int32_t band;
        uint8_t region;
        uint8_t code;
    };
    // The region counts only for band 2, where the code is 2 plus the region: region 5 gives 7 and
    // region 7 gives 9. Region 8 is past the end and gives 0, as do the unknown bands 3 and -1.
    const Case cases[] = {{0, 0, 0}, {0, 7, 0}, {1, 3, 1}, {2, 0, 2}, {2, 5, 7},
                          {2, 6, 8}, {2, 7, 9}, {2, 8, 0}, {3, 0, 0}, {-1, 0, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(historyBandCode(c.band, c.region), c.code) << c.band << "/" << int(c.region);
    }
}

TEST_F(HistoryFormat, AppStateEventsCarryTheNewId) {
    ASSERT_TRUE(db.openOrCreate(path, state.hardwareInfoRow(), state.appStateRow()));
    // Row 1 and its event are stamped 1000, so the new time sets the events of this test apart
    // from the opening one.
    now = 2000;
    db.logAppState(state.appStateRow(), true);   // row 2, with its event
    db.logAppState(state.appStateRow(), false);  // row 3, silently current
    db.logMarker();
    // Row 3 got no event of its own, yet the marker refers to it: events carry the id of the
    // latest settings row, whether or not that row was announced. A marker has no data, hence
    // NULL.
    EXPECT_EQ(rowsOnDisk("SELECT id, timestamp, event_type, appstate_index, data FROM EVENTS WHERE id > 1"),
              (SqlRows{{"2", "2000", "0", "2", "x'0000000000000002'"}, {"3", "2000", "1", "3", "NULL"}}));
}

TEST_F(HistoryFormat, LevelsBecomeSaturatedBytes) {
    struct Case {
        float value;
        float multiplier;
        float offset;
        uint8_t code;
    };
    // The code is (value - offset) / multiplier, rounded and held to 0 through 255. For -60.25
    // with 0.5 and -120 that is 59.75 / 0.5 = 119.5, which rounds to 120. A level or calibration
    // that is not finite gives 0, as does a multiplier of 0, whereas a finite level whose quotient
    // overflows upwards gives 255.
    const Case cases[] = {
        {2.5f, 1, 0, 3},  // halves round away from zero
        {1.49f, 1, 0, 1},
        {-0.5f, 1, 0, 0},  // below the scale: the weakest code, never 255
        {-1.0f, 1, 0, 0},
        {256.0f, 1, 0, 255},  // above the scale: the strongest code, never 0
        {255.4f, 1, 0, 255},
        {1e30f, 1e-30f, 0, 255},  // overflows to infinity
        {-60.25f, 0.5f, -120, 120},
        {-120.0f, 0.5f, -120, 0},
        {kNaN, 1, 0, 0},
        {kInf, 1, 0, 0},
        {-kInf, 1, 0, 0},
        {10.0f, kNaN, 0, 0},  // calibration not known yet
        {10.0f, 0, 0, 0},
        {10.0f, 1, kNaN, 0},
        {10.0f, kInf, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(encodeLevel(c.value, {c.multiplier, c.offset}), c.code)
            << c.value << " with " << c.multiplier << ", " << c.offset;
        // No case expects 77, so a sweep encoder that leaves the output byte untouched fails.
        uint8_t code = 77;
        encodeLevels(&c.value, 1, {c.multiplier, c.offset}, &code);
        EXPECT_EQ(code, c.code) << "sweep of " << c.value << " with " << c.multiplier << ", " << c.offset;
    }
    // A sweep is encoded without a library rounding call and several points at a time: the same
    // byte as one level at a time, also on both sides of every half step, at the ends of the scale
    // and for levels without a code.
    std::vector<float> values;
    // Half steps from -1.0 to 257.0 run past both ends of the byte scale. With the nearest float
    // on either side of each, this makes 517 * 3 = 1551 values.
    for (int half = -2; half <= 514; ++half) {
        const float at = static_cast<float>(half) * 0.5f;
        values.insert(values.end(), {std::nextafter(at, -kInf), at, std::nextafter(at, kInf)});
    }
    // What has no code, in every position of a block of points.
    for (int shift = 0; shift < 4; ++shift) {
        // Each group of five starts at index 0, 7, 14 or 21, and later insertions do not move
        // earlier groups. Modulo 4 the starts are 0, 3, 2 and 1, so each special value meets each
        // place in a block of four.
        values.insert(values.begin() + shift * 7, {kNaN, kInf, -kInf, 1e30f, -1e30f});
    }
    // Besides the plain scale, these cover an offset scale, a multiplier that binary floats cannot
    // hold exactly, and a negative multiplier, with which higher levels get lower codes.
    for (LevelCalibration calibration : {LevelCalibration{1, 0}, LevelCalibration{0.5f, -120},
                                         LevelCalibration{0.3f, -97.1f}, LevelCalibration{-0.5f, 10}}) {
        std::vector<float> sweep;
        for (float q : values) {
            // Turns the wanted quotient into a level, which the encoder divides back. Rounding on
            // the way may shift a value across a half step, so the single-level encoder serves as
            // the reference instead of a fixed list.
            sweep.push_back(q * calibration.multiplier + calibration.offset);
        }
        std::vector<uint8_t> codes(sweep.size());
        encodeLevels(sweep.data(), sweep.size(), calibration, codes.data());
        for (size_t i = 0; i < sweep.size(); ++i) {
            // Stops at the first difference, since one wrong rounding rule could otherwise report
            // hundreds of points.
            ASSERT_EQ(codes[i], encodeLevel(sweep[i], calibration))
                << sweep[i] << " with " << calibration.multiplier << ", " << calibration.offset;
        }
    }
    EXPECT_EQ(decodeLevel(120, {0.5f, -120}), -60.0f);
}

TEST_F(HistoryFormat, CalibrationOfEachBandCode) {
    HardwareInfo& info = state.hardwareInfo;
    info.calib2p4GHz.multiplier = 0.5f;
    info.calib5GHz.multiplier = 0.75f;
    info.calibSubGHz.multiplier = 0.25f;
    // Each stored band gets its own multiplier, so the number returned tells which column group
    // was chosen.
    HardwareInfoRow row;
    row.calib_2p4GHz_multiplier = 1;
    row.calib_5GHz_multiplier = 2;
    row.calib_900MHz_multiplier = 3;
    row.calib_315MHz_multiplier = 4;
    row.calib_433MHz_multiplier = 5;
    row.calib_433MHz_offset = -7;
    struct Case {
        uint8_t code;
        float recorded;
        float stored;
    };
    // While recording, the sub-GHz codes share the one device calibration 0.25. A stored row keeps
    // them apart: codes 2 and 7 use the 900 MHz columns, 8 the 315 MHz ones and 9 the 433 MHz
    // ones. Codes 10 and 255 belong to no band and give a multiplier of 1.
    const Case cases[] = {{0, 0.5f, 1},  {1, 0.75f, 2}, {2, 0.25f, 3}, {7, 0.25f, 3},
                          {8, 0.25f, 4}, {9, 0.25f, 5}, {10, 1, 1},    {255, 1, 1}};
    for (const Case& c : cases) {
        EXPECT_EQ(recordingCalibration(info, c.code).multiplier, c.recorded) << int(c.code);
        EXPECT_EQ(storedCalibration(row, c.code).multiplier, c.stored) << int(c.code);
    }
    EXPECT_EQ(storedCalibration(row, 9).offset, -7);
    EXPECT_EQ(storedCalibration(row, 10).offset, 0);
}

TEST_F(HistoryFormat, SpectrumAndPowerEventsRoundTripThroughTheirRows) {
    HardwareInfo& info = state.hardwareInfo;
    info.calib5GHz.multiplier = 0.5f;
    info.calib5GHz.offset = -120.0f;
    info.calibPower.multiplier = 1.0f;
    info.calibPower.offset = -60.0f;
    state.spectrumSettings.band = 1;
    ASSERT_TRUE(db.openOrCreate(path, state.hardwareInfoRow(), state.appStateRow()));
    // Logs a second hardware row before the settings row, so that the settings must point to
    // hardware row 2 and a reader that simply took row 1 would be noticed.
    db.logHardwareInfo(state.hardwareInfoRow());
    db.logAppState(state.appStateRow(), true);

    // With 0.5 and -120 the codes are 0, 40, 120, 0, 255 and 0, or 00 28 78 00 ff 00 in hex. The
    // list includes a rounded half, a level below the scale, one above it and one that is not a
    // number.
    const float sweep[] = {-120.0f, -100.0f, -60.25f, -200.0f, 10.0f, kNaN};
    db.logSpectrum(sweep, 6, state.sweepCalibration(1));
    db.logSpectrum(sweep, 0, state.sweepCalibration(1));
    const float samples[] = {-60.0f, -59.5f, -10.0f};
    // A power event starts with the third argument as one byte, followed by the sample codes. The
    // samples give 0, 0.5 rounded to 1, and 50, so the blob is 00 00 01 32. Without samples that
    // leading byte remains, here 07, while an empty sweep is stored as NULL.
    db.logPower(samples, 3, 0, state.powerCalibration());
    db.logPower(samples, 0, 7, state.powerCalibration());

    EXPECT_EQ(rowsOnDisk("SELECT event_type, data FROM EVENTS WHERE id > 2"),
              (SqlRows{{"2", "x'00287800ff00'"}, {"2", "NULL"}, {"3", "x'00000132'"}, {"3", "x'07'"}}));

    // A reader decodes through the event's APP_STATE row and that row's HARDWARE_INFO row.
    std::vector<EventRow> events = db.eventsInRange(0, now, true);
    // Two settings events, from opening and from the explicit log call, come before the two sweeps
    // and two power events, so index 2 is the first sweep.
    ASSERT_EQ(events.size(), 6u);
    const EventRow& spectrum = events[2];
    EXPECT_EQ(spectrum.event_type, EventType::Spectrum);
    AppStateRow settings = db.appStateById(spectrum.appstate_index);
    ASSERT_EQ(settings.id, 2);
    EXPECT_EQ(settings.hardware_id, 2);
    EXPECT_TRUE(settings.display_mode);
    ASSERT_EQ(settings.spectrum_band, 1);
    LevelCalibration calibration =
        storedCalibration(db.hardwareInfoById(settings.hardware_id), settings.spectrum_band);
    std::vector<float> levels;
    for (uint8_t code : spectrum.data) {
        levels.push_back(decodeLevel(code, calibration));
    }
    // What storage loses shows here: -60.25 returns as -60, 10 is held to 255 * 0.5 - 120 = 7.5,
    // and both -200 and NaN return as the bottom of the scale, -120.
    EXPECT_EQ(levels, (std::vector<float>{-120.0f, -100.0f, -60.0f, -120.0f, 7.5f, -120.0f}));
    EXPECT_TRUE(events[3].data.empty());
}

// A point with most fields set to distinct values, so that a field written at the wrong place
// changes the expected bytes. The SSID fills five of its 32 bytes and is not terminated; its
// length is kept separately.
AccessPoint samplePoint() {
    AccessPoint point;
    point.bssid = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66};
    point.networkType = 1;
    point.ssidLength = 5;
    std::memcpy(point.ssid.data(), "home5", 5);
    point.band = 1;
    point.protocols = AccessPoint::Protocol80211a | AccessPoint::Protocol80211ac;
    point.channelWidth = 80;
    point.secondaryChannel = 1;
    point.security = 4;
    point.cipher = 2;
    point.channel = 36;
    point.channelSegment1 = 42;
    point.maxDataRate = 866700;
    point.rssi = -47.5f;
    return point;
}

std::string hex(const std::vector<uint8_t>& bytes) {
    std::string text;
    // Two hex digits and the terminating zero that snprintf writes.
    char digits[3];
    for (uint8_t b : bytes) {
        std::snprintf(digits, sizeof digits, "%02x", b);
        text += digits;
    }
    return text;
}

TEST_F(HistoryFormat, AccessPointRecordLayout) {
    std::vector<uint8_t> record(kAccessPointRecordSize);
    encodeAccessPointRecord(samplePoint(), record.data());
    // The record is 68 bytes with multi-byte numbers in big-endian order. The modes byte 18 is the
    // two protocol bits together, 24 in decimal; a width of 80 MHz has code 03; the rate 866700 is
    // 000d398c; and the RSSI is stored as a float, so its half survives.
    const std::string expected =
        "112233445566"  // bssid
        "01"
        "05"  // network type, SSID length
        "686f6d6535"
        "000000000000000000000000000000000000000000000000000000"  // SSID and 27 zero bytes
        "01"
        "18"
        "03"
        "01"
        "04"
        "02"    // band, modes, width, secondary, security, cipher
        "0024"  // channel
        "00000000"
        "0000002a"
        "00000000"
        "000d398c"   // reserved, segments, rate
        "c23e0000";  // RSSI -47.5
    EXPECT_EQ(hex(record), expected);

    std::vector<std::unique_ptr<AccessPoint>> list;
    list.push_back(std::make_unique<AccessPoint>(samplePoint()));
    std::vector<std::unique_ptr<AccessPoint>> decoded;
    // Goes through the list encoder, which puts a four-byte header before the record, so the
    // decoder is tested on the form that events store.
    decodeAccessPointData(encodeAccessPoints(list), decoded);
    ASSERT_EQ(decoded.size(), 1u);
    const AccessPoint& point = *decoded[0];
    EXPECT_EQ(point.bssid, samplePoint().bssid);
    EXPECT_EQ(point.ssidLength, 5);
    EXPECT_EQ(std::string(point.ssid.begin(), point.ssid.begin() + 5), "home5");
    EXPECT_EQ(point.networkType, 1);
    EXPECT_EQ(point.band, 1);
    EXPECT_EQ(point.protocols, 24);
    EXPECT_EQ(point.channelWidth, 80);
    EXPECT_EQ(point.secondaryChannel, 1);
    EXPECT_EQ(point.security, 4);
    EXPECT_EQ(point.cipher, 2);
    EXPECT_EQ(point.channel, 36);
    EXPECT_EQ(point.channelSegment1, 42u);
    EXPECT_EQ(point.maxDataRate, 866700u);
    EXPECT_EQ(point.rssi, -47.5f);
}

TEST_F(HistoryFormat, AccessPointCodesOfWidthSecurityAndCipher) {
    struct Case {
        int32_t width, security, cipher;
        uint8_t widthCode, securityCode, cipherCode;
        int32_t widthBack, securityBack, cipherBack;
    };
    // Widths are stored as a code: 10, 20 and 160 become 0, 1 and 4. Security and cipher values
    // are stored unchanged while in range. Whatever has no code becomes 255 and returns as -1, so
    // a width of 30 is not recovered, while security 4 in the same point is.
    const Case cases[] = {
        {160, -1, 5, 4, 255, 255, 160, -1, -1}, {10, 0, 0, 0, 0, 0, 10, 0, 0},
        {20, 2, 3, 1, 2, 3, 20, 2, 3},          {-1, 7, -2, 255, 255, 255, -1, -1, -1},
        {30, 4, -1, 255, 4, 255, -1, 4, -1},
    };
    for (const Case& c : cases) {
        AccessPoint point;
        point.channelWidth = c.width;
        point.security = c.security;
        point.cipher = c.cipher;
        std::vector<std::unique_ptr<AccessPoint>> list;
        list.push_back(std::make_unique<AccessPoint>(point));
        std::vector<uint8_t> data = encodeAccessPoints(list);
        // The 4 skips the list header; 42, 44 and 45 are the places of width, security and cipher
        // within the first record.
        EXPECT_EQ(data[4 + 42], c.widthCode) << c.width;
        EXPECT_EQ(data[4 + 44], c.securityCode) << c.security;
        EXPECT_EQ(data[4 + 45], c.cipherCode) << c.cipher;
        std::vector<std::unique_ptr<AccessPoint>> decoded;
        decodeAccessPointData(data, decoded);
        ASSERT_EQ(decoded.size(), 1u);
        EXPECT_EQ(decoded[0]->channelWidth, c.widthBack);
        EXPECT_EQ(decoded[0]->security, c.securityBack);
        EXPECT_EQ(decoded[0]->cipher, c.cipherBack);
    }
}

TEST_F(HistoryFormat, MalformedAccessPointDataDecodeToNothing) {
    std::vector<std::unique_ptr<AccessPoint>> one;
    one.push_back(std::make_unique<AccessPoint>(samplePoint()));
    std::vector<uint8_t> valid = encodeAccessPoints(one);

    // Bytes 0 and 1 must be 00 01, and bytes 2 and 3 hold the number of records. Each copy breaks
    // one thing, so a failure points to the check concerned.
    std::vector<uint8_t> wrongFirst = valid;
    wrongFirst[0] = 0x01;
    std::vector<uint8_t> wrongSecond = valid;
    wrongSecond[1] = 0x02;
    std::vector<uint8_t> overAnnounced = valid;
    // Announces two records where one follows. The complete one must not be decoded either: the
    // data is taken whole or not at all.
    overAnnounced[3] = 2;
    std::vector<uint8_t> noCount = {0x00, 0x01, 0x00, 0x00};
    // One byte short of its single record, 71 bytes instead of 72.
    std::vector<uint8_t> cut(valid.begin(), valid.end() - 1);
    const std::vector<uint8_t> cases[] = {
        {}, {0x00, 0x01, 0x00}, wrongFirst, wrongSecond, overAnnounced, noCount, cut};
    for (const auto& data : cases) {
        std::vector<std::unique_ptr<AccessPoint>> decoded;
        decodeAccessPointData(data, decoded);
        // The first eight bytes, header included, are enough to tell which case failed.
        EXPECT_TRUE(decoded.empty()) << hex(data).substr(0, 16);
    }

    // Bytes beyond the announced records are ignored.
    std::vector<uint8_t> longer = valid;
    longer.insert(longer.end(), {0xde, 0xad});
    std::vector<std::unique_ptr<AccessPoint>> decoded;
    decodeAccessPointData(longer, decoded);
    EXPECT_EQ(decoded.size(), 1u);
}

TEST_F(HistoryFormat, StoredSsidLengthIsHeldTo32Bytes) {
    std::vector<uint8_t> data(kAccessPointHeaderSize + kAccessPointRecordSize, 0);
    data[1] = 0x01;
    data[3] = 1;
    uint8_t* record = data.data() + kAccessPointHeaderSize;
    // Byte 7 is the SSID length. The field has room for 32 bytes, so an announced 40 must be cut
    // to 32, or users of the length would read past the array.
    record[7] = 40;
    for (int i = 0; i < 32; ++i) {
        record[8 + i] = static_cast<uint8_t>('a' + i % 26);
    }
    std::vector<std::unique_ptr<AccessPoint>> decoded;
    decodeAccessPointData(data, decoded);
    ASSERT_EQ(decoded.size(), 1u);
    EXPECT_EQ(decoded[0]->ssidLength, 32);
    // A name that fills the field keeps its last byte, 'f' here, because no place is reserved for
    // a terminator.
    EXPECT_EQ(decoded[0]->ssid[31], 'a' + 31 % 26);
}

TEST_F(HistoryFormat, AccessPointEventsRoundTripWithTheirTime) {
    ASSERT_TRUE(db.openOrCreate(path, state.hardwareInfoRow(), state.appStateRow()));
    // Set after opening, so the opening event stays at 1000 and the two ranges queried below do
    // not overlap.
    now = 4242;
    std::vector<std::unique_ptr<AccessPoint>> list;
    list.push_back(std::make_unique<AccessPoint>(samplePoint()));
    list.push_back(nullptr);  // not a record: left out
    list.push_back(std::make_unique<AccessPoint>());
    db.logAccessPoints(list);
    db.logAccessPoints({});

    SqlRows rows =
        rowsOnDisk("SELECT length(data), hex(substr(data, 1, 4)) FROM EVENTS WHERE event_type = 4");
    // Two records make 4 + 2 * 68 = 140 bytes with a count of 2. An empty list is still logged, as
    // a header with count 0, so the history shows a scan that found nothing.
    EXPECT_EQ(rows, (SqlRows{{"140", "00010002"}, {"4", "00010000"}}));

    // Both ends of the range are inclusive: a range of one instant finds the events stamped with
    // it.
    std::vector<EventRow> events = db.eventsInRange(4242, 4242, true);
    ASSERT_EQ(events.size(), 2u);
    std::vector<std::unique_ptr<AccessPoint>> decoded;
    decoded.push_back(std::make_unique<AccessPoint>());
    decoded[0]->lastSeen = 7;  // already in the list: keeps its own time
    HistoryDatabase::decodeAccessPoints(decoded, events[0]);
    // Decoding appends to the list it is given, and only the two new entries take the event's time
    // as lastSeen.
    ASSERT_EQ(decoded.size(), 3u);
    EXPECT_EQ(decoded[0]->lastSeen, 7);
    EXPECT_EQ(decoded[1]->lastSeen, 4242);
    EXPECT_EQ(decoded[1]->rssi, -47.5f);
    EXPECT_EQ(decoded[2]->lastSeen, 4242);

    // A row of another type leaves the list as it was.
    std::vector<EventRow> first = db.eventsInRange(1000, 1000, true);
    ASSERT_EQ(first.size(), 1u);
    HistoryDatabase::decodeAccessPoints(decoded, first[0]);
    EXPECT_EQ(decoded.size(), 3u);
}

}  // namespace
