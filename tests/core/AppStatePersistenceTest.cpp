/*
 * Saves, reloads and migrates AppState through a cocos2d UserDefault store, and checks both what
 * AppState then holds and what the store file contains. The fixture gives each test a store of its
 * own and a reset AppState, and the tests work by planting values, saving or writing a slot,
 * loading it and comparing record images. The migration tests write a slot by hand, with a chosen
 * layout version and raw byte strings, and let loadConfiguration() convert it. The last tests
 * cover values kept outside the slots: the installation id, first-use timestamps, usage counters
 * and pending packets.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include "core/AppState.h"
#include "core/ByteOrder.h"
#include "core/Uuid.h"
#include "platform/UserDefault.h"
#include "support/AppStateReset.h"
#include "support/SqliteFile.h"
#include "support/TempFolder.h"

using cocos2d::Data;
using cocos2d::UserDefault;
using Bytes = std::vector<uint8_t>;

namespace {

// A null Data becomes an empty vector, so a key that is absent and one that reads back as null
// compare alike. A test that must tell them apart looks at the rows of the store file instead.
Bytes bytesOf(const Data& data) {
    return data.isNull() ? Bytes() : Bytes(data.getBytes(), data.getBytes() + data.getSize());
}

// Takes the record images, which need only begin() and end(). A Data argument still goes to the
// overload above, since a non-template function wins over a template on an equal match.
template <typename Image>
Bytes bytesOf(const Image& image) {
    return Bytes(image.begin(), image.end());
}

// Every test gets a settings store of its own and AppState as a fresh launch has it.
class AppStatePersistenceTest : public ::testing::Test {
  protected:
    // The order matters: the old UserDefault instance goes first, so that the getInstance() at the
    // end opens a store under the new home. AppState is a singleton that outlives each test, so it
    // is reset here rather than created, and its usage counters are cleared as well.
    void SetUp() override {
        UserDefault::destroyInstance();
        home_ = std::make_unique<tavik_test::TempHome>();
        state = &tavik_test::resetAppState();
        state->clearUsageCounters();
        store = UserDefault::getInstance();
    }
    // The store instance is let go before the home that holds its file, the reverse of the order
    // in SetUp().
    void TearDown() override {
        UserDefault::destroyInstance();
        home_.reset();
    }

    std::string storeFile() const { return UserDefault::getFilePath(); }

    // Every key and value of the store as the file holds them.
    tavik_test::SqlRows snapshot() {
        // The query reads the file by its path and not through UserDefault, so pending writes have
        // to be flushed first. quote() renders text, numbers and blobs as distinct SQL literals,
        // which makes two snapshots equal only if both the types and the values match.
        store->flush();
        return tavik_test::queryRows(storeFile(), "SELECT key, quote(value) FROM user_default ORDER BY key");
    }

    // What start-up does with this Part's operations.
    void launch() {
        // Slot 0 alone decides for all four slots. -1 (no stored version) and 0 to 10 restore the
        // defaults and save them to each slot, while 11 and above keep the stored settings. Other
        // negative values such as -7 also pass as current, because only -1 means absent.
        const int appVersion = state->storedAppVersion(0);
        if (appVersion == -1 || (appVersion >= 0 && appVersion <= 10)) {
            state->resetSettingsToDefaults();
            for (unsigned slot = 0; slot < 4; ++slot)
                state->saveConfiguration(slot);
        }
        // These steps run on every launch, after any reset, so that loadConfiguration(0) finds a
        // slot that has been written. The two ensure calls write only when their value is missing,
        // which is why a second launch can leave the store as it was.
        state->clearUsageCounters();
        state->loadConfiguration(0);
        state->ensureInstallationId();
        state->ensureDemoFirstRunTimestamp();
    }

    void setData(const std::string& key, const Bytes& bytes) { store->setDataForKey(key, bytes); }

    // Owned by the fixture and replaced for each test, whereas the two pointers below are borrowed
    // from singletons.
    std::unique_ptr<tavik_test::TempHome> home_;
    AppState* state = nullptr;
    // Dangles once UserDefault::destroyInstance() has run, so a test that reopens the store must
    // fetch this pointer again before using it.
    UserDefault* store = nullptr;
};

TEST_F(AppStatePersistenceTest, FreshStore_GetsEveryKeyAndASecondLaunchChangesNothing) {
    launch();
    const tavik_test::SqlRows first = snapshot();

    const char* slotKeys[] = {"app_version",
                              "version",
                              "graticule",
                              "alerts",
                              "cursors",
                              "common_settings",
                              "spectrum_settings",
                              "power_setting",
                              "power_channel0",
                              "reference_channel0",
                              "referenceHistory.history",
                              "referenceHistory.processedHistory",
                              "referenceHistory.alpha",
                              "referenceHistory.rollingHistory",
                              "referenceHistory.processedRollingHistory",
                              "referenceHistory.maxRollPointsNeeded",
                              "referenceHistory.timeScaleIndex",
                              "referenceHistory.amplitudeScaleIndex",
                              "referenceHistory.isValid",
                              "demo",
                              "account_name",
                              "account_address"};
    // These two keys belong to the installation and not to a slot. With 22 keys in each of the 4
    // slots the fresh store holds 4 * 22 + 2 = 90 keys, and one more or one less fails the
    // comparison.
    std::vector<std::string> expectedKeys = {"DemoFirstRunTimestamp", "UUID"};
    for (int slot = 0; slot < 4; ++slot) {
        for (const char* key : slotKeys)
            expectedKeys.push_back("config" + std::to_string(slot) + "." + key);
    }
    // Sorted by byte value to match the order of the query, which puts the upper-case names before
    // the "config" keys.
    std::sort(expectedKeys.begin(), expectedKeys.end());
    std::vector<std::string> keys;
    for (const auto& row : first)
        keys.push_back(row[0]);
    EXPECT_EQ(keys, expectedKeys);

    for (unsigned slot = 0; slot < 4; ++slot) {
        EXPECT_EQ(state->storedAppVersion(slot), 11);
        EXPECT_EQ(state->storedSettingsVersion(slot), 7);
    }
    EXPECT_EQ(bytesOf(store->getDataForKey("config0.cursors")), bytesOf(CursorSettings().image()));
    EXPECT_EQ(bytesOf(store->getDataForKey("config3.spectrum_settings")),
              bytesOf(SpectrumSettings().image()));
    EXPECT_EQ(store->getIntegerForKey("config1.graticule"), 31);
    EXPECT_EQ(store->getIntegerForKey("config1.referenceHistory.timeScaleIndex"), -1);
    // The key list above shows that this key exists, yet its value reads back as null: an empty
    // trace is stored as an empty string, and UserDefault hands that back without data.
    EXPECT_TRUE(store->getDataForKey("config0.referenceHistory.history").isNull());

    // A second launch in a new process.
    UserDefault::destroyInstance();
    // AppState survives within the test process, so a new process is imitated by reopening the
    // store and putting the settings back to their defaults. The equal snapshots then also prove
    // that the installation id and the first-run timestamp were not written anew.
    store = UserDefault::getInstance();
    state->resetSettingsToDefaults();
    launch();
    EXPECT_EQ(snapshot(), first);
}

TEST_F(AppStatePersistenceTest, StartUpCheck_ResetsOnlyOldOrMissingGenerations) {
    struct Case {
        int appVersion;  // -1: absent
        bool reset;
    };
    for (const Case& c :
         {Case{-1, true}, Case{0, true}, Case{10, true}, Case{11, false}, Case{12, false}, Case{-7, false}}) {
        SCOPED_TRACE(c.appVersion);
        state->resetSettingsToDefaults();
        // 5 marks the saved settings and 31 is the default, so the mask after launch() tells
        // whether the slot was kept or reset.
        state->graticuleMask = 5;
        state->saveConfiguration(0);
        // saveConfiguration() has just stored the current version 11, so the version under test
        // has to be put in afterwards. Only app_version changes; the layout version stays at 7,
        // and the load that follows reads the slot normally.
        if (c.appVersion == -1)
            store->deleteValueForKey("config0.app_version");
        else
            store->setIntegerForKey("config0.app_version", c.appVersion);
        launch();
        EXPECT_EQ(state->graticuleMask, c.reset ? 31 : 5);
    }
}

TEST_F(AppStatePersistenceTest, EveryRecord_RoundTripsThroughASlot) {
    // Distinct bytes in every field; the records normalise what they never store.
    auto pattern = [](auto& record, int seed) {
        // 13 is odd, so i * 13 + seed does not repeat within 256 bytes and a byte that ends up in
        // the wrong place shows. setImage() may normalise some of them, which is why the expected
        // images are taken from the records later and not from this pattern.
        auto image = record.image();
        for (std::size_t i = 0; i < image.size(); ++i)
            image[i] = static_cast<uint8_t>(i * 13 + seed);
        record.setImage(image);
    };
    pattern(state->cursorSettings, 1);
    pattern(state->commonSettings, 2);
    pattern(state->spectrumSettings, 3);
    // The load raises a non-zero interval below 20 seconds, so a value above that limit is needed
    // for this field to come back unchanged.
    state->spectrumSettings.ssidRefreshInterval = 45.0f;
    pattern(state->powerSettings, 4);
    pattern(state->powerChannel, 5);
    pattern(state->referenceChannel, 6);
    state->demoSettings.model = 4;
    state->demoSettings.signal = 11;
    state->graticuleMask = 9;
    state->alertsMask = 2;
    // The empty chunk in the middle checks that chunk boundaries survive, not just the floats. The
    // NaN below checks that values are stored bit for bit rather than filtered.
    state->referenceTrace.history = {{1.5f, -2.0f}, {}, {3.25f}};
    state->referenceTrace.processedHistory = {{NAN, 7.0f}};
    state->referenceTrace.alpha = {0.5f, 1.0f};
    state->referenceTrace.rollingHistory = {-90.0f};
    state->referenceTrace.processedRollingHistory = {1.0f, 2.0f, 3.0f};
    state->referenceMaxRollPointsNeeded = 1234;
    state->referenceTimeScaleIndex = 7;
    state->referenceAmplitudeScaleIndex = 3;
    state->referenceIsValid = true;
    state->accountName = "Kōbe Office";
    state->accountAddress = "1-2-3 Chūō, 神戸";

    const Bytes cursors = bytesOf(state->cursorSettings.image());
    const Bytes common = bytesOf(state->commonSettings.image());
    SpectrumSettings expectedSpectrum = state->spectrumSettings;
    expectedSpectrum.colorSchemeSelection = 0;  // always Rainbow after a load
    expectedSpectrum.colorScheme = 0;
    const Bytes spectrum = bytesOf(expectedSpectrum.image());
    const Bytes power = bytesOf(state->powerSettings.image());
    const Bytes powerChannel = bytesOf(state->powerChannel.image());
    const Bytes referenceChannel = bytesOf(state->referenceChannel.image());
    const TraceHistory trace = state->referenceTrace;

    // Resetting between the save and the load means that a field the load forgets shows its
    // default instead of the value still in memory. Slot 2 is used so that a mix-up with slot 0
    // would fail too.
    ASSERT_TRUE(state->saveConfiguration(2));
    state->resetSettingsToDefaults();
    ASSERT_TRUE(state->loadConfiguration(2));

    EXPECT_EQ(bytesOf(state->cursorSettings.image()), cursors);
    EXPECT_EQ(bytesOf(state->commonSettings.image()), common);
    EXPECT_EQ(bytesOf(state->spectrumSettings.image()), spectrum);
    EXPECT_EQ(bytesOf(state->powerSettings.image()), power);
    EXPECT_EQ(bytesOf(state->powerChannel.image()), powerChannel);
    EXPECT_EQ(bytesOf(state->referenceChannel.image()), referenceChannel);
    EXPECT_EQ(state->demoSettings.model, 4);
    EXPECT_EQ(state->demoSettings.signal, 11);
    EXPECT_EQ(state->demoSettings.option, 1);
    EXPECT_EQ(state->demoSettings.internalHardware, 0);
    EXPECT_EQ(state->graticuleMask, 9);
    EXPECT_EQ(state->alertsMask, 2);
    ASSERT_EQ(state->referenceTrace.history.size(), 3u);
    EXPECT_EQ(state->referenceTrace.history[0], trace.history[0]);
    EXPECT_TRUE(state->referenceTrace.history[1].empty());
    EXPECT_EQ(state->referenceTrace.history[2], trace.history[2]);
    ASSERT_EQ(state->referenceTrace.processedHistory.size(), 1u);
    // NaN is unequal to itself, so this chunk is checked value by value where the others are
    // compared as whole vectors.
    EXPECT_TRUE(std::isnan(state->referenceTrace.processedHistory[0][0]));
    EXPECT_EQ(state->referenceTrace.processedHistory[0][1], 7.0f);
    EXPECT_EQ(state->referenceTrace.alpha, trace.alpha);
    EXPECT_EQ(state->referenceTrace.rollingHistory, trace.rollingHistory);
    EXPECT_EQ(state->referenceTrace.processedRollingHistory, trace.processedRollingHistory);
    EXPECT_EQ(state->referenceMaxRollPointsNeeded, 1234);
    EXPECT_EQ(state->referenceTimeScaleIndex, 7);
    EXPECT_EQ(state->referenceAmplitudeScaleIndex, 3);
    EXPECT_TRUE(state->referenceIsValid);
    EXPECT_EQ(state->accountName, "Kōbe Office");
    EXPECT_EQ(state->accountAddress, "1-2-3 Chūō, 神戸");

    // The chunk encoding as stored: count, then the floats.
    const Bytes history = bytesOf(store->getDataForKey("config2.referenceHistory.history"));
    // Three chunks lie one after another: count 2 and two floats (4 + 8 bytes), count 0 (4), then
    // count 1 and one float (4 + 4), 24 bytes in all. The counts therefore sit at offsets 0, 12
    // and 16.
    ASSERT_EQ(history.size(), 4u + 8u + 4u + 4u + 4u);
    EXPECT_EQ(getU32LE(&history[0]), 2u);
    EXPECT_EQ(getF32LE(&history[4]), 1.5f);
    EXPECT_EQ(getU32LE(&history[12]), 0u);
    EXPECT_EQ(getU32LE(&history[16]), 1u);
}

TEST_F(AppStatePersistenceTest, NewerSlot_LoadsDefaultsAndStaysUntouched) {
    state->graticuleMask = 3;
    state->accountName = "from a newer build";
    state->saveConfiguration(1);
    // 8 is one above the current layout version 7. Such a slot is not decoded: the load still
    // returns true but leaves defaults in AppState, and it must not save them, or the settings of
    // the newer build would be lost.
    store->setIntegerForKey("config1.version", 8);
    store->setStringForKey("config1.some_future_key", "kept");
    // Taken after the last planted key, so any write made by the load, even one that only drops
    // the unknown key, makes the final comparison fail.
    const tavik_test::SqlRows before = snapshot();

    state->graticuleMask = 17;
    EXPECT_TRUE(state->loadConfiguration(1));
    EXPECT_EQ(state->graticuleMask, 31);
    EXPECT_EQ(state->accountName, "");
    EXPECT_EQ(snapshot(), before);
}

TEST_F(AppStatePersistenceTest, MissingOrNegativeVersion_RewritesTheSlotWithDefaults) {
    // -1 stands for a missing key and -5 for a stored negative number. Unlike a newer slot, both
    // are overwritten: the load puts the defaults in AppState and saves them to the slot with
    // version 7, so graticule turns from 3 into 31 in the store as well.
    for (int version : {-1, -5}) {
        SCOPED_TRACE(version);
        state->graticuleMask = 3;
        state->saveConfiguration(3);
        if (version == -1)
            store->deleteValueForKey("config3.version");
        else
            store->setIntegerForKey("config3.version", version);
        EXPECT_TRUE(state->loadConfiguration(3));
        EXPECT_EQ(state->graticuleMask, 31);
        EXPECT_EQ(state->storedSettingsVersion(3), 7);
        EXPECT_EQ(store->getIntegerForKey("config3.graticule"), 31);
    }
}

TEST_F(AppStatePersistenceTest, BadSlot_TouchesNothing) {
    const tavik_test::SqlRows before = snapshot();
    // Valid slots are 0 to 3. The version getters answer -1 for others, the same as for a missing
    // version, so a caller cannot tell the two cases apart from the result.
    EXPECT_EQ(state->storedAppVersion(4), -1);
    EXPECT_EQ(state->storedSettingsVersion(7), -1);
    EXPECT_FALSE(state->saveConfiguration(4));
    EXPECT_FALSE(state->loadConfiguration(4));
    EXPECT_EQ(snapshot(), before);
}

// Writes a slot as an older build would have: the given version and raw strings.
class MigrationTest : public AppStatePersistenceTest {
  protected:
    // Works on slot 1 only and leaves every key it is not given as it was. Strings from an earlier
    // call stay in the store, so a test that loops over different keys has to delete them in
    // between.
    void writeSlot(int version, const std::vector<std::pair<std::string, Bytes>>& strings) {
        store->setIntegerForKey("config1.app_version", 11);
        store->setIntegerForKey("config1.version", version);
        for (const auto& entry : strings)
            setData("config1." + entry.first, entry.second);
    }
};

TEST_F(MigrationTest, OldCursorLayout_TakesTheFlagsAndRestartsThePairs) {
    // The old layout has 12 flag bytes and then 8 floats, 44 bytes, where the current one has 10
    // floats and takes 52. The flags count up from 1 so that each can be recognised after the
    // load.
    Bytes stored(44, 0);
    for (std::size_t i = 0; i < 12; ++i)
        stored[i] = static_cast<uint8_t>(i + 1);
    for (std::size_t i = 12; i < 44; i += 4)
        putF32LE(&stored[i], 0.5f);  // never read
    for (std::size_t i = 0; i < 10; ++i)
        state->cursorSettings.positions[i] = 0.1f * static_cast<float>(i);
    writeSlot(5, {{"cursors", stored}});
    ASSERT_TRUE(state->loadConfiguration(1));

    const CursorSettings& c = state->cursorSettings;
    const Bytes image = bytesOf(c.image());
    EXPECT_EQ(Bytes(image.begin(), image.begin() + 12), Bytes(stored.begin(), stored.begin() + 12));
    // Entries 4 and 5 keep the 0.4 and 0.5 set in memory above, while the other four pairs restart
    // at 0.25 and 0.75. A stored 0.5 turning up anywhere but at entry 5 would mean that the old
    // floats had been read.
    const float expected[10] = {0.25f, 0.75f, 0.25f, 0.75f, 0.4f, 0.5f, 0.25f, 0.75f, 0.25f, 0.75f};
    for (std::size_t i = 0; i < 10; ++i)
        EXPECT_FLOAT_EQ(c.positions[i], expected[i]) << "position " << i;
}

TEST_F(MigrationTest, ShortStrings_LeaveTheirRecordsAlone) {
    struct Case {
        int version;
        const char* key;
        std::size_t length;  // one byte short of what the layout needs
    };
    // The lengths give the limits by layout: cursors need 52 bytes now and 44 in layout 5, common
    // settings 12 and 16, demo 4 and 3. A string that is too short is ignored as a whole and never
    // copied in part.
    const std::vector<Case> cases = {
        {7, "cursors", 51},
        {5, "cursors", 43},
        {7, "common_settings", 11},
        {3, "common_settings", 15},
        {7, "power_setting", 43},
        {7, "power_channel0", 11},
        {7, "demo", 3},
        {4, "demo", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " v" + std::to_string(c.version));
        state->resetSettingsToDefaults();
        writeSlot(c.version, {{c.key, Bytes(c.length, 0x77)}});
        // The images are taken after the reset and before the load, so a single 0x77 byte that
        // gets through changes one of them.
        const Bytes cursors = bytesOf(state->cursorSettings.image());
        const Bytes common = bytesOf(state->commonSettings.image());
        const Bytes power = bytesOf(state->powerSettings.image());
        const Bytes channel = bytesOf(state->powerChannel.image());
        ASSERT_TRUE(state->loadConfiguration(1));
        EXPECT_EQ(bytesOf(state->cursorSettings.image()), cursors);
        EXPECT_EQ(bytesOf(state->commonSettings.image()), common);
        EXPECT_EQ(bytesOf(state->powerSettings.image()), power);
        EXPECT_EQ(bytesOf(state->powerChannel.image()), channel);
        EXPECT_EQ(state->demoSettings.model, DemoSettings().model);
        // Without this the short string would still be in slot 1 for the next case, which may read
        // it under another layout version.
        store->deleteValueForKey(std::string("config1.") + c.key);
    }
}

// A setting added to a record is saved with it; the load must take it back, whatever byte it
// lies in. So every byte a record reads and writes again comes back from the store, except
// those the load sets on purpose.
TEST_F(MigrationTest, CurrentLayout_LoadsEveryByteEachRecordKeeps) {
    struct Row {
        const char* key;
        std::function<Bytes()> image;                    // the record's image in AppState now
        std::function<Bytes(const Bytes& stored)> read;  // the image once the record reads `stored`
        std::vector<std::size_t> setByTheLoad;
    };
    // The lambdas refer to the record inside AppState, so image() shows its state at the time of
    // the call. read() works on a copy, so trying out a byte leaves AppState alone.
    auto row = [](const char* key, auto& record, std::vector<std::size_t> setByTheLoad) {
        return Row{key, [&record] { return bytesOf(record.image()); },
                   [&record](const Bytes& stored) {
                       auto copy = record;
                       typename std::decay_t<decltype(record)>::Image image{};
                       std::copy(stored.begin(), stored.end(), image.begin());
                       copy.setImage(image);
                       return bytesOf(copy.image());
                   },
                   std::move(setByTheLoad)};
    };
    const Row rows[] = {
        row("cursors", state->cursorSettings, {}),
        row("common_settings", state->commonSettings, {}),
        // The colour scheme and its selection start as Rainbow at every load.
        row("spectrum_settings", state->spectrumSettings, {28, 29, 30, 31, 32, 33, 34, 35}),
        row("power_setting", state->powerSettings, {}),
        row("power_channel0", state->powerChannel, {}),
        row("reference_channel0", state->referenceChannel, {}),
        // The option is always on and the internal hardware off after a load.
        row("demo", state->demoSettings, {2, 3}),
    };
    for (const Row& r : rows) {
        state->resetSettingsToDefaults();
        const Bytes defaults = r.image();
        for (std::size_t i = 0; i < defaults.size(); ++i) {
            // The load gives these bytes a fixed value whatever was stored, so asking for them
            // back would fail for a good reason. A new field that the load sets on purpose needs
            // its bytes added to the row.
            if (std::find(r.setByTheLoad.begin(), r.setByTheLoad.end(), i) != r.setByTheLoad.end())
                continue;
            // A byte is dropped when none of the values the record keeps there comes back. More
            // than one value: the load raises a refresh interval below 20 s, which some values
            // of one of its bytes give.
            bool kept = false;
            bool back = false;
            for (uint8_t value : {0x01, 0x5A, 0xA5, 0x43}) {
                Bytes stored = defaults;
                stored[i] = value;
                // A value equal to the default would seem to come back even if the load ignored
                // the byte, and a value that the record itself normalises away cannot be expected
                // back. Neither says anything about the load, so both are passed over.
                if (value == defaults[i] || r.read(stored)[i] != value)
                    continue;
                kept = true;
                // The defaults are restored before each try, so the probed value can only come
                // from the store and not from the previous load.
                state->resetSettingsToDefaults();
                writeSlot(AppState::kSettingsVersion, {{r.key, stored}});
                ASSERT_TRUE(state->loadConfiguration(1));
                if (r.image()[i] == value) {
                    back = true;
                    break;
                }
            }
            // A byte for which the record kept none of the four values passes, since there is
            // nothing the load could have lost. It fails only if some value was kept by the record
            // and none came back.
            EXPECT_TRUE(back || !kept) << r.key << " byte " << i << " is dropped at load";
        }
    }
}

TEST_F(MigrationTest, OldCommonLayout_MovesEachField) {
    // 16 bytes is the full length of the old layout. The three bytes at 10, 11 and 12 each move
    // down by three, and their values 1, 0, 1 alternate so that a move that is off by one place
    // gives a wrong field.
    Bytes stored(16, 0);
    putF32LE(&stored[0], 12.5f);  // external attenuation
    stored[4] = 3;                // internal attenuator step
    stored[10] = 1;               // trace style (record byte 7)
    stored[11] = 0;               // spectrum mode (record byte 8)
    stored[12] = 1;               // power units (record byte 9)
    state->commonSettings.showAxisLegends = 0;
    writeSlot(2, {{"common_settings", stored}});
    ASSERT_TRUE(state->loadConfiguration(1));
    const CommonSettings& c = state->commonSettings;
    EXPECT_EQ(c.externalAttenuation, 12.5f);
    EXPECT_EQ(c.internalAttenIndex, 3);
    EXPECT_EQ(c.traceStyle, 1);
    EXPECT_EQ(c.spectrumMode, 0);
    EXPECT_EQ(c.powerUnits, 1);
    EXPECT_EQ(c.showAxisLegends, 0);  // not in the old layout: kept
}

// An old spectrum image whose every byte is its own stored position, so each
// moved byte shows where it came from.
Bytes numbered(std::size_t size) {
    // Positions have to stay below 256 to fit a byte; the longest image used here has 93.
    Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<uint8_t>(i);
    return bytes;
}

TEST_F(MigrationTest, OldSpectrumLayouts_MoveTheirBytesAndSetNewFields) {
    struct Move {
        std::size_t from;
        std::size_t to;
    };
    struct Case {
        int version;
        std::size_t length;
        std::vector<Move> probes;  // stored byte -> current byte
        int plan5;                 // expected channelPlan5GHz; -1: as stored
        int scanNow;               // expected ssidScanNow; -1: as stored
        int autoScale;             // -1: as stored
    };
    // In layout 0, byte 8 moves up by 1, bytes 24 to 68 by 4 and those from 72 by 8, so its 84
    // bytes end at 91. Layout 1 ends with a shift of 4, and from layout 2 on the probed bytes from
    // 28 upwards stay in place. The three last numbers are fields that the older layouts do not
    // carry and that the load sets to 0.
    const std::vector<Case> cases = {
        {0,
         84,
         {{0, 0},
          {4, 4},
          {8, 9},
          {9, 11},
          {10, 12},
          {24, 28},
          {47, 51},
          {48, 52},
          {50, 54},
          {65, 69},
          {66, 70},
          {68, 72},
          {72, 80},
          {76, 84},
          {83, 91}},
         0,
         0,
         0},
        {1, 88, {{8, 9}, {66, 70}, {68, 72}, {75, 79}, {76, 80}, {80, 84}, {87, 91}}, -1, 0, 0},
        {2,
         92,
         {{8, 9}, {11, 12}, {28, 28}, {52, 52}, {69, 69}, {70, 70}, {79, 79}, {80, 80}, {91, 91}},
         -1,
         -1,
         0},
        {3, 92, {{8, 9}, {81, 81}, {91, 91}}, -1, -1, -1},
        {6, 93, {{8, 9}, {81, 81}, {92, 92}}, -1, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("layout " + std::to_string(c.version));
        state->resetSettingsToDefaults();
        SpectrumSettings& s = state->spectrumSettings;
        // Planted in memory before the load, so the checks below can tell a field that the load
        // leaves alone from one it overwrites with stored bytes or a default.
        s.subGHzRegion = 6;
        s.holdTime = 2.5f;
        s.decayAmount = 0.75f;
        s.averageAmount = 4.0f;
        s.waveTypes[2] = 5;
        writeSlot(c.version, {{"spectrum_settings", numbered(c.length)}});
        ASSERT_TRUE(state->loadConfiguration(1));

        // Byte 84-87 becomes the refresh interval and 28-35 the colour scheme,
        // both adjusted after the move; compare the image before those fixes.
        const Bytes image = bytesOf(s.image());
        for (const Move& m : c.probes) {
            // Probes that land in either range are passed over, such as 24 -> 28 and 76 -> 84 of
            // layout 0, because the load has already set those bytes by the time the image is
            // taken.
            if ((m.to >= 28 && m.to < 36) || (m.to >= 84 && m.to < 88))
                continue;
            EXPECT_EQ(image[m.to], m.from) << "stored byte " << m.from << " -> " << m.to;
        }
        EXPECT_EQ(s.subGHzRegion, 6);  // kept
        EXPECT_EQ(s.holdTime, 2.5f);
        EXPECT_EQ(s.decayAmount, 0.75f);
        EXPECT_EQ(s.averageAmount, 4.0f);
        if (c.version <= 2) {
            EXPECT_EQ(s.waveTypes[2], 5);  // byte 13 kept
        }
        if (c.plan5 >= 0) {
            EXPECT_EQ(static_cast<int>(s.channelPlan5GHz.load()), c.plan5);
        }
        if (c.scanNow >= 0) {
            EXPECT_EQ(s.ssidScanNow, c.scanNow);
        }
        if (c.autoScale >= 0) {
            EXPECT_EQ(s.autoScale, c.autoScale);
        }
        // The load turns this on for layouts 0 to 3. Layout 6 is one byte longer and is left out
        // of the check.
        if (c.version <= 3) {
            EXPECT_EQ(s.showSsidInfo, 1);
        }
        EXPECT_EQ(s.colorScheme, 0);
        EXPECT_EQ(s.colorSchemeSelection, 0);
    }
}

TEST_F(MigrationTest, SpectrumTooShortForItsLayout_StillGetsTheFixes) {
    SpectrumSettings& s = state->spectrumSettings;
    s.displayMode = 2;
    s.colorScheme = 3;
    s.colorSchemeSelection = 3;
    s.ssidRefreshInterval = 5.0f;
    // Every stored byte is 1, so displayMode staying at 2 shows that nothing was copied. The
    // adjustments that end a load run all the same, on the values already in memory: the interval
    // goes from 5 to 20 and both colour fields from 3 to 0.
    writeSlot(4, {{"spectrum_settings", Bytes(92, 0x01)}});  // layout 4 needs 93
    ASSERT_TRUE(state->loadConfiguration(1));
    EXPECT_EQ(s.displayMode, 2);
    EXPECT_EQ(s.colorScheme, 0);
    EXPECT_EQ(s.colorSchemeSelection, 0);
    EXPECT_EQ(s.ssidRefreshInterval, 20.0f);
}

TEST_F(MigrationTest, RefreshInterval_IsRaisedToTwentySecondsUnlessZero) {
    // Zero is the one value below 20 that is kept. 19.99 and 20 test the limit from both sides,
    // and -3 shows that negative values are raised like small ones.
    const std::vector<std::pair<float, float>> cases = {{5.0f, 20.0f},   {0.0f, 0.0f},   {-3.0f, 20.0f},
                                                        {19.99f, 20.0f}, {20.0f, 20.0f}, {90.0f, 90.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        state->resetSettingsToDefaults();
        state->spectrumSettings.ssidRefreshInterval = c.first;
        state->spectrumSettings.colorScheme = 2;
        state->saveConfiguration(1);
        ASSERT_TRUE(state->loadConfiguration(1));
        EXPECT_EQ(state->spectrumSettings.ssidRefreshInterval, c.second);
        EXPECT_EQ(state->spectrumSettings.colorScheme, 0);
    }
    // NaN is not less than 20 in a comparison, and the expected result is that it comes back as
    // NaN instead of being raised.
    state->spectrumSettings.ssidRefreshInterval = NAN;
    state->saveConfiguration(1);
    ASSERT_TRUE(state->loadConfiguration(1));
    EXPECT_TRUE(std::isnan(state->spectrumSettings.ssidRefreshInterval));
}

TEST_F(MigrationTest, Demo_ForcesTheOptionOnAndInternalHardwareOff) {
    struct Case {
        int version;
        Bytes stored;
        int model, signal;
    };
    // The first case stores option 0 and internal hardware 1, and the load must turn both round.
    // The second is the 3-byte form of layout 4. The third has no bytes to read, so model and
    // signal keep their defaults 5 and 1, yet the other two fields are still forced.
    for (const Case& c : {Case{7, {5, 3, 0, 1}, 5, 3}, Case{4, {2, 9, 0}, 2, 9}, Case{7, {}, 5, 1}}) {
        SCOPED_TRACE(c.version);
        state->resetSettingsToDefaults();
        state->demoSettings.option = 0;
        state->demoSettings.internalHardware = 1;
        writeSlot(c.version, {{"demo", c.stored}});
        ASSERT_TRUE(state->loadConfiguration(1));
        EXPECT_EQ(state->demoSettings.model, c.model);
        EXPECT_EQ(state->demoSettings.signal, c.signal);
        EXPECT_EQ(state->demoSettings.option, 1);
        EXPECT_EQ(state->demoSettings.internalHardware, 0);
    }
}

TEST_F(MigrationTest, ReferenceTrace_KeepsWhatDecodesWhole) {
    // The count and the number of floats that really follow are given separately, so a chunk can
    // claim more than it holds.
    auto chunk = [](uint32_t count, std::size_t floats) {
        Bytes bytes(4 + 4 * floats);
        putU32LE(&bytes[0], count);
        for (std::size_t i = 0; i < floats; ++i)
            putF32LE(&bytes[4 + 4 * i], static_cast<float>(i + 1));
        return bytes;
    };
    auto join = [](std::vector<Bytes> parts) {
        Bytes all;
        for (const Bytes& p : parts)
            all.insert(all.end(), p.begin(), p.end());
        return all;
    };
    struct Case {
        const char* name;
        Bytes history;
        std::vector<std::size_t> chunkSizes;
    };
    // Decoding stops at the first chunk that is not whole and keeps those before it. Count 3 needs
    // 4 + 12 bytes but has 12, so nothing is kept, and 3 stray bytes are too few for a count. For
    // 0xFFFFFFFF the length 4 + 4 * count wraps to 0 in 32 bits, so a length check must not be
    // done in that width.
    const std::vector<Case> cases = {
        {"count 3 with 2 floats", chunk(3, 2), {}},
        {"two whole chunks then a cut one", join({chunk(2, 2), chunk(0, 0), chunk(5, 1)}), {2, 0}},
        {"two chunks and 3 stray bytes", join({chunk(1, 1), chunk(1, 1), Bytes{9, 9, 9}}), {1, 1}},
        {"huge count", chunk(0xFFFFFFFFu, 3), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Planted so that a history with no whole chunk is seen to replace the old one with an
        // empty list.
        state->referenceTrace.history = {{9.0f}};
        // The alpha string has no count in front, just floats one after another: 0, 0, 128, 63 is
        // 1.0 in little-endian order, and the 2 bytes after it do not make a float. The valid flag
        // is loaded by itself and stays true even when no chunk decodes.
        writeSlot(7, {{"referenceHistory.history", c.history},
                      {"referenceHistory.alpha", Bytes{0, 0, 128, 63, 1, 2}}});
        store->setBoolForKey("config1.referenceHistory.isValid", true);
        ASSERT_TRUE(state->loadConfiguration(1));
        std::vector<std::size_t> sizes;
        for (const auto& loaded : state->referenceTrace.history)
            sizes.push_back(loaded.size());
        EXPECT_EQ(sizes, c.chunkSizes);
        EXPECT_EQ(state->referenceTrace.alpha, std::vector<float>{1.0f});  // the part word is dropped
        EXPECT_TRUE(state->referenceIsValid);
    }
}

TEST_F(AppStatePersistenceTest, EmptyReferenceTrace_SavesEmptyStrings) {
    state->referenceIsValid = true;
    state->saveConfiguration(0);
    for (const char* key :
         {"history", "processedHistory", "alpha", "rollingHistory", "processedRollingHistory"}) {
        // Asks the file, since UserDefault cannot tell an empty string from a missing key. No
        // flush comes before it, so saveConfiguration() has to have brought the values to the file
        // itself.
        const auto rows = tavik_test::queryRows(
            storeFile(), "SELECT length(value) FROM user_default WHERE key = 'config0.referenceHistory." +
                             std::string(key) + "'");
        ASSERT_EQ(rows.size(), 1u) << key;
        EXPECT_EQ(rows[0][0], "0") << key;
    }
    // An empty stored string counts as an empty trace and not as nothing to load, so it has to
    // clear this value.
    state->referenceTrace.alpha = {1.0f};
    ASSERT_TRUE(state->loadConfiguration(0));
    EXPECT_TRUE(state->referenceTrace.isEmpty());
    EXPECT_TRUE(state->referenceIsValid);
}

TEST_F(AppStatePersistenceTest, InstallationId_Is32HexDigitsAndNeverChanges) {
    EXPECT_EQ(state->installationId(), "");
    state->ensureInstallationId();
    const std::string id = state->installationId();
    ASSERT_EQ(id.size(), 32u);
    EXPECT_EQ(id.find_first_not_of("0123456789abcdef"), std::string::npos);
    // The id has no dashes, so the version digit is at index 12 and the variant digit at 16; in
    // the dashed form they would be at 14 and 19.
    EXPECT_EQ(id[12], '4');                                          // version 4
    EXPECT_NE(std::string("89ab").find(id[16]), std::string::npos);  // RFC 4122 variant
    state->ensureInstallationId();
    EXPECT_EQ(state->installationId(), id);
    EXPECT_NE(newInstallationId(), id);

    // An id that is present but empty counts as missing and is replaced.
    store->setStringForKey("UUID", "");
    state->ensureInstallationId();
    EXPECT_EQ(state->installationId().size(), 32u);

    uint8_t bytes[16];
    for (int i = 0; i < 16; ++i)
        bytes[i] = static_cast<uint8_t>(i);
    EXPECT_EQ(formatUuid(bytes), "00010203-0405-0607-0809-0a0b0c0d0e0f");
}

TEST_F(AppStatePersistenceTest, FirstUseTimestamps_AreWrittenOnce) {
    // Lambdas rather than member pointers: GCC's UBSan mistakes a call through a
    // member pointer on this non-polymorphic class for a virtual one.
    struct Stamp {
        const char* key;
        std::function<void()> record;
        std::function<int()> read;
        std::function<bool()> ever;
    };
    AppState* a = state;
    // The stamps come from the precise wall clock; time() reads a coarse one that can
    // lag it across a second boundary, so compare on the clock the code uses.
    const auto nowSeconds = [] {
        using namespace std::chrono;
        return static_cast<long>(duration_cast<seconds>(system_clock::now().time_since_epoch()).count());
    };
    const Stamp stamps[] = {
        {"DemoFirstRunTimestamp", [a] { a->ensureDemoFirstRunTimestamp(); },
         [a] { return a->demoFirstRunTimestamp(); }, [a] { return a->hasDemoEverRun(); }},
        {"HardwareFirstConnectTimestamp", [a] { a->recordHardwareFirstConnect(); },
         [a] { return a->hardwareFirstConnectTimestamp(); }, [a] { return a->hasHardwareEverConnected(); }},
    };
    for (const Stamp& s : stamps) {
        SCOPED_TRACE(s.key);
        EXPECT_EQ(s.read(), -1);
        EXPECT_FALSE(s.ever());
        // Stamps are whole seconds, so the time is read on both sides of the call and the stamp
        // must lie between the two, both ends included.
        const long before = nowSeconds();
        s.record();
        const int written = s.read();
        EXPECT_GE(written, before);
        EXPECT_LE(written, nowSeconds());
        EXPECT_TRUE(s.ever());
        // 1000 lies far in the past, so a second write would be plain to see where two stamps from
        // the same second would look alike.
        store->setIntegerForKey(s.key, 1000);
        s.record();
        EXPECT_EQ(s.read(), 1000);  // an existing stamp is never moved
        store->setIntegerForKey(s.key, -4);
        EXPECT_FALSE(s.ever());
        s.record();
        EXPECT_GE(s.read(), before);  // a negative one counts as absent
    }
}

TEST_F(AppStatePersistenceTest, UsageCounters_RoundTripTheirImage) {
    // Nothing has been saved in this fresh store. The same false comes back at the end for 341
    // bytes, one less than the image, so an image of the wrong length is refused.
    EXPECT_FALSE(state->loadUsageCounters());
    state->usageCounters.add(0, 3);
    // 0xFFFF is the largest value a 16-bit counter holds, so both of its bytes have to survive the
    // trip.
    state->usageCounters.add(340, 0xFFFF);
    state->usageCounters.addHour(23, 7);
    state->saveUsageCounters();
    EXPECT_EQ(store->getDataForKey("analytics").getSize(), 342u);
    state->clearUsageCounters();
    ASSERT_TRUE(state->loadUsageCounters());
    EXPECT_EQ(state->usageCounters.counter(0), 3);
    EXPECT_EQ(state->usageCounters.counter(340), 0xFFFF);
    EXPECT_EQ(state->usageCounters.hourCounter(23), 7);
    setData("analytics", Bytes(341, 1));
    EXPECT_FALSE(state->loadUsageCounters());
}

TEST_F(AppStatePersistenceTest, PendingPackets_RoundTripThroughTheStore) {
    std::deque<UsagePacket> queue(2);
    for (std::size_t i = 0; i < queue.size(); ++i) {
        queue[i].bytes[0] = 7;
        // Bytes 2 and 3 hold the used length, high byte first, and only that many bytes of each
        // packet are stored: 2 * 616 = 1232. The same field lets the load find where the next
        // packet starts, and bytes past it come back as 0.
        putU16BE(&queue[i].bytes[2], 616);
        queue[i].bytes[100] = static_cast<uint8_t>(i + 1);
        queue[i].bytes[650] = 0xEE;  // beyond the used length: not stored
    }
    state->savePendingUsagePackets(queue);
    EXPECT_EQ(store->getDataForKey("analyticsPacket").getSize(), 1232u);
    std::deque<UsagePacket> loaded;
    ASSERT_TRUE(state->loadPendingUsagePackets(loaded));
    ASSERT_EQ(loaded.size(), 2u);
    EXPECT_EQ(loaded[1].bytes[100], 2);
    EXPECT_EQ(loaded[1].bytes[650], 0);
    // Saving an empty queue replaces the packets stored before, and the load then reports false,
    // as it does when there is nothing to send.
    state->savePendingUsagePackets({});
    EXPECT_FALSE(state->loadPendingUsagePackets(loaded));
}

}  // namespace
