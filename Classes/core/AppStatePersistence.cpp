// AppState's side of the settings store: the keys of the four configurations
// and of the process-wide values, the byte layouts of their values, and the
// migration of configurations written by older layouts.

#include <algorithm>
#include <chrono>
#include <cstring>
#include <initializer_list>
#include <mutex>

#include "core/AppState.h"
#include "core/ByteOrder.h"
#include "core/Uuid.h"
#include "platform/UserDefault.h"

using cocos2d::Data;
using cocos2d::UserDefault;

namespace {

// These five keys carry no slot prefix, so they belong to the whole installation. Loading or
// saving a configuration leaves their values alone.
constexpr const char* kUuidKey = "UUID";
constexpr const char* kDemoFirstRunKey = "DemoFirstRunTimestamp";
constexpr const char* kHardwareFirstConnectKey = "HardwareFirstConnectTimestamp";
constexpr const char* kPendingPacketsKey = "analyticsPacket";
constexpr const char* kUsageCountersKey = "analytics";

// Slot 2 and "version" give "config2.version". The slot becomes a single character, which is a
// digit only for 0 to 9, so callers check it against kConfigurationSlots first.
std::string slotKey(unsigned slot, const char* name) {
    return std::string("config") + static_cast<char>('0' + slot) + "." + name;
}

// Nests the reference trace's keys one level deeper: slot 1 and "alpha" give
// "config1.referenceHistory.alpha".
std::string referenceKey(unsigned slot, const char* name) {
    return slotKey(slot, "referenceHistory.") + name;
}

// Copies stored bytes into a record's current image and applies it. The
// stored string applies only when it holds at least `need` bytes; otherwise
// the record keeps every field.
struct ByteMove {
    // Offset in the stored bytes, in the layout of the version that wrote them.
    std::size_t from;
    // Offset in the image the record uses now; it differs from the stored offset where the layout
    // has shifted.
    std::size_t to;
    std::size_t length;
};

// The result tells the caller whether the stored bytes were used. The migrations below rely on it
// to fill in fields an old layout lacked only when the rest of that layout was taken over.
template <typename Record>
bool applyMoves(Record& record, const Data& stored, std::size_t need, std::initializer_list<ByteMove> moves) {
    if (stored.getSize() < need)
        return false;
    // Starting from the record's present image means that bytes no move covers go back unchanged
    // through setImage.
    typename Record::Image image = record.image();
    for (const ByteMove& m : moves) {
        if (m.from + m.length > stored.getSize() || m.to + m.length > image.size())
            continue;  // the tables below never do this; keep a bad row harmless
        std::copy(stored.getBytes() + m.from, stored.getBytes() + m.from + m.length,
                  image.begin() + static_cast<std::ptrdiff_t>(m.to));
    }
    record.setImage(image);
    return true;
}

// The layout this build writes: the whole record, however long it grows.
template <typename Record>
bool applyWholeImage(Record& record, const Data& stored) {
    // A stored string longer than the image is accepted and its tail ignored; a shorter one leaves
    // the record as it was.
    return applyMoves(record, stored, Record::kImageSize, {{0, 0, Record::kImageSize}});
}

// Writes the same image that applyWholeImage reads back. Moving a field within an image therefore
// needs a new settings version and a move table for the old layout in loadConfiguration.
template <typename Record>
void storeImage(UserDefault* store, const std::string& key, const Record& record) {
    const typename Record::Image image = record.image();
    store->setDataForKey(key, image.data(), image.size());
}

// Chunk lists: per chunk a 32-bit count, then that many floats.
std::vector<uint8_t> encodeChunks(const std::deque<std::vector<float>>& chunks) {
    std::vector<uint8_t> out;
    // An empty chunk still writes its count of 0, so it survives the round trip. Chunks of 2 and 0
    // floats take 12 and 4 bytes, 16 in all.
    for (const std::vector<float>& chunk : chunks) {
        const std::size_t at = out.size();
        // Grow the buffer before taking addresses into it, since resizing may move the bytes.
        out.resize(at + 4 + 4 * chunk.size());
        putU32LE(&out[at], static_cast<uint32_t>(chunk.size()));
        for (std::size_t i = 0; i < chunk.size(); ++i)
            putF32LE(&out[at + 4 + 4 * i], chunk[i]);
    }
    return out;
}

// Appends whole chunks; a chunk whose floats would run past the end stops the
// reading and is dropped.
void decodeChunks(const Data& data, std::deque<std::vector<float>>& chunks) {
    const uint8_t* bytes = data.getBytes();
    const std::size_t size = data.getSize();
    std::size_t position = 0;
    // The position never passes the size, so the unsigned subtraction cannot wrap. Fewer than four
    // bytes left cannot hold a count and end the reading.
    while (size - position >= 4) {
        // Held in 64 bits so that the multiplication below cannot overflow: a count of 0x40000000
        // times 4 would wrap to 0 in 32 bits and pass the check.
        const uint64_t count = getU32LE(bytes + position);
        position += 4;
        // Checked before the vector is allocated, so a damaged count cannot ask for more memory
        // than the stored bytes justify. With 20 bytes, a first chunk of 2 floats uses 12; a
        // second count of 3 then needs 12 bytes where 4 remain, and only the first chunk is kept.
        if (count * 4 > size - position)
            break;
        std::vector<float> chunk(static_cast<std::size_t>(count));
        for (std::size_t i = 0; i < chunk.size(); ++i)
            chunk[i] = getF32LE(bytes + position + 4 * i);
        position += 4 * chunk.size();
        chunks.push_back(std::move(chunk));
    }
}

// No count is written; decodeFloats gets the number of values from the stored length.
std::vector<uint8_t> encodeFloats(const std::vector<float>& values) {
    std::vector<uint8_t> out(4 * values.size());
    for (std::size_t i = 0; i < values.size(); ++i)
        putF32LE(&out[4 * i], values[i]);
    return out;
}

// Every whole 4-byte word; a trailing part word is ignored.
std::vector<float> decodeFloats(const Data& data) {
    // Integer division drops the part word: 10 stored bytes give 2 floats.
    std::vector<float> values(data.getSize() / 4);
    for (std::size_t i = 0; i < values.size(); ++i)
        values[i] = getF32LE(data.getBytes() + 4 * i);
    return values;
}

// Whole seconds since 1970 UTC, truncated to 32 bits as the stored keys hold them.
int currentUnixSeconds() {
    using namespace std::chrono;
    const int64_t micros = duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(micros / 1000000)));
}

// Serialises the read-then-write of the values created once (identifier and
// time stamps): the USB thread and the usage reporter may ask at the same time.
std::mutex& onceValuesMutex() {
    // A local static is constructed on first use, and the language makes that safe between
    // threads. The mutex is not recursive, so code holding it must not call writeTimestampIfAbsent
    // or ensureInstallationId.
    static std::mutex mutex;
    return mutex;
}

// Any negative stored value counts as absent, not just the -1 fallback. Once a stamp of 0 or more
// is there, later calls leave it alone, so it keeps the first time.
void writeTimestampIfAbsent(const char* key) {
    std::lock_guard<std::mutex> lock(onceValuesMutex());
    UserDefault* store = UserDefault::getInstance();
    if (store->getIntegerForKey(key, -1) < 0)
        store->setIntegerForKey(key, currentUnixSeconds());
}

}  // namespace

// Gives -1 both for a slot out of range and for one with no stored version, so a caller cannot
// tell the two apart.
int AppState::storedAppVersion(unsigned slot) const {
    if (slot >= kConfigurationSlots)
        return -1;
    return UserDefault::getInstance()->getIntegerForKey(slotKey(slot, "app_version"), -1);
}

// This is the number loadConfiguration uses to choose a layout, unlike the application version,
// which it does not consult.
int AppState::storedSettingsVersion(unsigned slot) const {
    if (slot >= kConfigurationSlots)
        return -1;
    return UserDefault::getInstance()->getIntegerForKey(slotKey(slot, "version"), -1);
}

// Returns false only for a slot out of range, before anything is written.
bool AppState::saveConfiguration(unsigned slot) {
    if (slot >= kConfigurationSlots)
        return false;
    UserDefault* store = UserDefault::getInstance();
    store->setIntegerForKey(slotKey(slot, "app_version"), kAppVersion);
    // Names the layout of the images stored below. It has to change together with them, or a later
    // load would read them with the wrong move table.
    store->setIntegerForKey(slotKey(slot, "version"), kSettingsVersion);
    store->setIntegerForKey(slotKey(slot, "graticule"), graticuleMask);
    store->setIntegerForKey(slotKey(slot, "alerts"), alertsMask);
    storeImage(store, slotKey(slot, "cursors"), cursorSettings);
    storeImage(store, slotKey(slot, "common_settings"), commonSettings);
    storeImage(store, slotKey(slot, "spectrum_settings"), spectrumSettings);
    storeImage(store, slotKey(slot, "power_setting"), powerSettings);
    storeImage(store, slotKey(slot, "power_channel0"), powerChannel);
    storeImage(store, slotKey(slot, "reference_channel0"), referenceChannel);
    // The trace's arrays vary in length, so they are stored under keys of their own instead of in
    // a fixed-size image.
    store->setDataForKey(referenceKey(slot, "history"), encodeChunks(referenceTrace.history));
    store->setDataForKey(referenceKey(slot, "processedHistory"),
                         encodeChunks(referenceTrace.processedHistory));
    store->setDataForKey(referenceKey(slot, "alpha"), encodeFloats(referenceTrace.alpha));
    store->setDataForKey(referenceKey(slot, "rollingHistory"), encodeFloats(referenceTrace.rollingHistory));
    store->setDataForKey(referenceKey(slot, "processedRollingHistory"),
                         encodeFloats(referenceTrace.processedRollingHistory));
    store->setIntegerForKey(referenceKey(slot, "maxRollPointsNeeded"), referenceMaxRollPointsNeeded);
    store->setIntegerForKey(referenceKey(slot, "timeScaleIndex"), referenceTimeScaleIndex);
    store->setIntegerForKey(referenceKey(slot, "amplitudeScaleIndex"), referenceAmplitudeScaleIndex);
    store->setBoolForKey(referenceKey(slot, "isValid"), referenceIsValid);
    storeImage(store, slotKey(slot, "demo"), demoSettings);
    store->setStringForKey(slotKey(slot, "account_name"), accountName);
    store->setStringForKey(slotKey(slot, "account_address"), accountAddress);
    // One flush after the last key covers the whole configuration.
    store->flush();
    return true;
}

// Only a slot out of range gives false, and then the state is untouched. True does not mean that
// stored settings were used: it is also returned after falling back to defaults.
bool AppState::loadConfiguration(unsigned slot) {
    if (slot >= kConfigurationSlots)
        return false;
    UserDefault* store = UserDefault::getInstance();
    const int version = store->getIntegerForKey(slotKey(slot, "version"), -1);
    if (version > kSettingsVersion) {
        // Written by a newer build: work with the defaults, but leave its
        // slot as it is, or going back to this build would destroy it.
        resetSettingsToDefaults();
        return true;
    }
    if (version < 0) {
        // Absent or nonsense: the slot is unusable and is rewritten.
        resetSettingsToDefaults();
        // Saving stores the current version number, so the next load of this slot takes the
        // ordinary path.
        saveConfiguration(slot);
        return true;
    }

    // The value in memory is the fallback, so a missing key leaves the mask as it was before the
    // load.
    graticuleMask = store->getIntegerForKey(slotKey(slot, "graticule"), graticuleMask);
    alertsMask = store->getIntegerForKey(slotKey(slot, "alerts"), alertsMask);

    const Data cursors = store->getDataForKey(slotKey(slot, "cursors"));
    if (version >= 6) {
        // The old record must be at least 44 bytes long, though only its first 12 are taken.
        applyWholeImage(cursorSettings, cursors);
    } else if (applyMoves(cursorSettings, cursors, 44, {{0, 0, 12}})) {
        // Older layouts stored the positions in another form: they are not read,
        // the pairs start afresh and pair 2 keeps its value.
        for (std::size_t pair : {0u, 1u, 3u, 4u}) {
            // Pair p occupies elements 2p and 2p + 1, so pair 3 sets positions[6] to 0.25 and
            // positions[7] to 0.75. Elements 4 and 5 belong to pair 2 and are skipped.
            cursorSettings.positions[2 * pair] = 0.25f;
            cursorSettings.positions[2 * pair + 1] = 0.75f;
        }
    }

    const Data common = store->getDataForKey(slotKey(slot, "common_settings"));
    // Before version 4 the fields lay further apart: stored bytes 8 to 11 now belong at 5 to 8,
    // and byte 12 at 9. Whatever the image holds beyond byte 9 keeps its present value.
    if (version >= 4)
        applyWholeImage(commonSettings, common);
    else
        applyMoves(commonSettings, common, 16, {{0, 0, 4}, {4, 4, 1}, {8, 5, 4}, {12, 9, 1}});

    const Data spectrum = store->getDataForKey(slotKey(slot, "spectrum_settings"));
    SpectrumSettings& s = spectrumSettings;
    // Each table maps one old layout to the current image, and the number before it is the least
    // stored length that layout needs. Negative and newer versions have already returned, so the
    // default case sees only versions above 6 up to kSettingsVersion.
    switch (version) {
        case 0:
            // Later fields have moved up: stored bytes 24 to 47, for instance, go to 28 to 51.
            if (applyMoves(s, spectrum, 84,
                           {{0, 0, 1},
                            {4, 4, 4},
                            {8, 9, 1},
                            {9, 11, 2},
                            {24, 28, 24},
                            {48, 52, 2},
                            {50, 54, 16},
                            {66, 70, 1},
                            {68, 72, 4},
                            {72, 80, 1},
                            {76, 84, 8}})) {
                // These fields have no source in the version 0 table. They are set only if the
                // table was applied; with too short a string the record keeps all its values.
                s.channelPlan5GHz = ChannelPlan::None;
                s.ssidScanNow = 0;
                s.autoScale = 0;
                s.showSsidInfo = 1;
            }
            break;
        case 1:
            // The run from stored byte 68 is now eight bytes instead of four and fills image bytes
            // 72 to 79, so channelPlan5GHz is no longer set by hand.
            if (applyMoves(s, spectrum, 88,
                           {{0, 0, 1},
                            {4, 4, 4},
                            {8, 9, 1},
                            {9, 11, 2},
                            {24, 28, 24},
                            {48, 52, 2},
                            {50, 54, 16},
                            {66, 70, 1},
                            {68, 72, 8},
                            {76, 80, 1},
                            {80, 84, 8}})) {
                s.ssidScanNow = 0;
                s.autoScale = 0;
                s.showSsidInfo = 1;
            }
            break;
        case 2:
            // From byte 28 on, stored and current offsets agree. The four bytes from 8 still move
            // up by one and now fill image bytes 9 to 12 without a gap, so ssidScanNow comes from
            // the store.
            if (applyMoves(s, spectrum, 92,
                           {{0, 0, 1},
                            {4, 4, 4},
                            {8, 9, 4},
                            {28, 28, 24},
                            {52, 52, 2},
                            {54, 54, 16},
                            {70, 70, 1},
                            {72, 72, 8},
                            {80, 80, 1},
                            {84, 84, 8}})) {
                s.autoScale = 0;
                s.showSsidInfo = 1;
            }
            break;
        case 3:
            // Two bytes are taken from offset 80 instead of one, which leaves only showSsidInfo to
            // be set by hand.
            if (applyMoves(s, spectrum, 92,
                           {{0, 0, 1},
                            {4, 4, 4},
                            {8, 9, 4},
                            {28, 28, 24},
                            {52, 52, 2},
                            {54, 54, 16},
                            {70, 70, 1},
                            {72, 72, 8},
                            {80, 80, 2},
                            {84, 84, 8}})) {
                s.showSsidInfo = 1;
            }
            break;
        // Versions 4, 5 and 6 share one spectrum layout; in this function they differ in how the
        // cursor and demo records are read.
        case 4:
        case 5:
        case 6:
            // The last run is nine bytes, 84 to 92, so it ends exactly at the required 93 and no
            // field needs a value by hand.
            applyMoves(s, spectrum, 93,
                       {{0, 0, 1},
                        {4, 4, 4},
                        {8, 9, 4},
                        {28, 28, 24},
                        {52, 52, 2},
                        {54, 54, 16},
                        {70, 70, 1},
                        {72, 72, 8},
                        {80, 80, 2},
                        {84, 84, 9}});
            break;
        default:
            applyWholeImage(s, spectrum);
            break;
    }
    // Whatever the layout, and even when nothing was stored: scans closer than
    // 20 s apart are not allowed (0 means "continuously" and stays), and the
    // colour scheme always starts as Rainbow.
    const float interval = s.ssidRefreshInterval;
    // An interval of 5 becomes 20, while 0 and 45 stay. A negative one also becomes 20.
    if (interval != 0.0f && interval < 20.0f)
        s.ssidRefreshInterval = 20.0f;
    s.colorSchemeSelection = 0;
    s.colorScheme = 0;

    // These three records are read whole under every version. If one of their images grows,
    // shorter strings from before are ignored and the record keeps its present values, unless a
    // move table is added.
    applyWholeImage(powerSettings, store->getDataForKey(slotKey(slot, "power_setting")));
    applyWholeImage(powerChannel, store->getDataForKey(slotKey(slot, "power_channel0")));
    applyWholeImage(referenceChannel, store->getDataForKey(slotKey(slot, "reference_channel0")));

    // decodeChunks appends, so without this a second load would add its chunks to those already
    // there. The four values below are reset as well because they serve as fallbacks further down:
    // a missing key then gives the reset value, not one left from another slot.
    referenceTrace.clear();
    referenceMaxRollPointsNeeded = 0;
    referenceTimeScaleIndex = -1;
    referenceAmplitudeScaleIndex = -1;
    referenceIsValid = false;
    decodeChunks(store->getDataForKey(referenceKey(slot, "history")), referenceTrace.history);
    decodeChunks(store->getDataForKey(referenceKey(slot, "processedHistory")),
                 referenceTrace.processedHistory);
    referenceTrace.alpha = decodeFloats(store->getDataForKey(referenceKey(slot, "alpha")));
    referenceTrace.rollingHistory = decodeFloats(store->getDataForKey(referenceKey(slot, "rollingHistory")));
    referenceTrace.processedRollingHistory =
        decodeFloats(store->getDataForKey(referenceKey(slot, "processedRollingHistory")));
    referenceMaxRollPointsNeeded =
        store->getIntegerForKey(referenceKey(slot, "maxRollPointsNeeded"), referenceMaxRollPointsNeeded);
    referenceTimeScaleIndex =
        store->getIntegerForKey(referenceKey(slot, "timeScaleIndex"), referenceTimeScaleIndex);
    referenceAmplitudeScaleIndex =
        store->getIntegerForKey(referenceKey(slot, "amplitudeScaleIndex"), referenceAmplitudeScaleIndex);
    referenceIsValid = store->getBoolForKey(referenceKey(slot, "isValid"), referenceIsValid);

    const Data demo = store->getDataForKey(slotKey(slot, "demo"));
    // Before version 5 only the first three bytes are taken; the rest of the record stays as it
    // is.
    if (version >= 5)
        applyWholeImage(demoSettings, demo);
    else
        applyMoves(demoSettings, demo, 3, {{0, 0, 3}});
    // Set after the image is applied, so these two values replace whatever was stored.
    demoSettings.option = 1;
    demoSettings.internalHardware = 0;

    // Unlike the masks above, a missing key clears the account fields instead of keeping what was
    // in memory.
    accountName = store->getStringForKey(slotKey(slot, "account_name"), std::string());
    accountAddress = store->getStringForKey(slotKey(slot, "account_address"), std::string());
    return true;
}

// False means that nothing long enough was stored, and the counters in memory are left as they
// were.
bool AppState::loadUsageCounters() {
    const Data stored = UserDefault::getInstance()->getDataForKey(kUsageCountersKey);
    if (stored.getSize() < UsageCounters::kImageSize)
        return false;
    usageCounters.readImage(stored.getBytes());
    return true;
}

// The buffer holds exactly kImageSize bytes, the same length loadUsageCounters requires before it
// reads.
void AppState::saveUsageCounters() {
    uint8_t image[UsageCounters::kImageSize];
    usageCounters.writeImage(image);
    UserDefault::getInstance()->setDataForKey(kUsageCountersKey, image, sizeof image);
}

// The decoder judges the bytes and its verdict is passed on; with nothing stored it is given a
// length of 0.
bool AppState::loadPendingUsagePackets(std::deque<UsagePacket>& queue) {
    const Data stored = UserDefault::getInstance()->getDataForKey(kPendingPacketsKey);
    return decodePendingUsagePackets(stored.getBytes(), stored.getSize(), queue);
}

// Replaces the stored queue as a whole, so packets removed since the last save vanish from the
// store too.
void AppState::savePendingUsagePackets(const std::deque<UsagePacket>& queue) {
    UserDefault::getInstance()->setDataForKey(kPendingPacketsKey, encodePendingUsagePackets(queue));
}

// The lock spans the check and the write. Otherwise two threads could both find no identifier and
// each create one, and the first caller might already have read the value that is then
// overwritten.
void AppState::ensureInstallationId() {
    std::lock_guard<std::mutex> lock(onceValuesMutex());
    UserDefault* store = UserDefault::getInstance();
    if (store->getStringForKey(kUuidKey).empty())
        store->setStringForKey(kUuidKey, newInstallationId());
}

// Only reads: it does not create an identifier, so ensureInstallationId has to run first.
std::string AppState::installationId() const {
    return UserDefault::getInstance()->getStringForKey(kUuidKey);
}

void AppState::ensureDemoFirstRunTimestamp() {
    writeTimestampIfAbsent(kDemoFirstRunKey);
}

// Gives -1 until ensureDemoFirstRunTimestamp has stored a time.
int AppState::demoFirstRunTimestamp() const {
    return UserDefault::getInstance()->getIntegerForKey(kDemoFirstRunKey, -1);
}

// Tests for 0 or more, the counterpart of the rule in writeTimestampIfAbsent that a negative value
// means absent.
bool AppState::hasDemoEverRun() const {
    return demoFirstRunTimestamp() >= 0;
}

// May be called on every connection, since only the first call stores a time.
void AppState::recordHardwareFirstConnect() {
    writeTimestampIfAbsent(kHardwareFirstConnectKey);
}

bool AppState::hasHardwareEverConnected() const {
    return hardwareFirstConnectTimestamp() >= 0;
}

// Gives -1 as long as no connection has been recorded, which hasHardwareEverConnected turns into
// false.
int AppState::hardwareFirstConnectTimestamp() const {
    return UserDefault::getInstance()->getIntegerForKey(kHardwareFirstConnectKey, -1);
}
