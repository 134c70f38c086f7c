/*
 * Checks the usage report from three sides: the codec that stores pending packets back to back,
 * the builder that lays out one 616-byte packet, and the accumulation pass that turns the current
 * state into counters. The fixtures give each test reset application state and its own settings
 * store; a test sets fields there, calls the static UsageAnalytics functions and reads the result
 * back by byte offset. Packet offsets and counter-record offsets are two separate numberings,
 * joined by the placement table that one test spells out in full. The accumulation tests clear the
 * counters before a pass, so an expected 1 means exactly one increment.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <ctime>
#include <set>
#include <string>
#include <vector>

#include "core/AppState.h"
#include "core/ByteOrder.h"
#include "core/UsageAnalytics.h"
#include "core/UsagePacket.h"
#include "platform/UserDefault.h"
#include "support/AppStateReset.h"
#include "support/TempFolder.h"

using cocos2d::UserDefault;
using Bytes = std::vector<uint8_t>;

namespace {

// The length is stored high byte first in bytes 2 and 3. The marker fills the whole array, even
// past the declared length, so that an encoder copying too much would put visible bytes into the
// stream.
UsagePacket packetOfLength(uint16_t length, uint8_t marker) {
    UsagePacket packet;
    packet.bytes[0] = 7;
    packet.bytes[1] = 1;
    putU16BE(&packet.bytes[2], length);
    for (std::size_t i = 4; i < packet.bytes.size(); ++i)
        packet.bytes[i] = marker;
    return packet;
}

// Takes a vector so that tests can pass brace lists; the codec itself works on a deque.
Bytes encoded(const std::vector<UsagePacket>& packets) {
    return encodePendingUsagePackets(std::deque<UsagePacket>(packets.begin(), packets.end()));
}

TEST(UsagePacketCodec, Encode_CutsEachRecordToItsLength) {
    // The middle packet declares length 0 and must leave nothing behind. The third one therefore
    // starts at offset 616, and its first marker byte is at 616 + 4 = 620.
    const Bytes bytes = encoded({packetOfLength(616, 1), packetOfLength(0, 2), packetOfLength(576, 3)});
    ASSERT_EQ(bytes.size(), 616u + 576u);
    EXPECT_EQ(bytes[615], 1);
    EXPECT_EQ(bytes[616], 7);
    EXPECT_EQ(bytes[617 + 3], 3);
    EXPECT_TRUE(encoded({}).empty());
    EXPECT_TRUE(encoded({packetOfLength(0, 1)}).empty());
}

TEST(UsagePacketCodec, Decode_StopsAtTheFirstBadLength) {
    const Bytes two = encoded({packetOfLength(616, 1), packetOfLength(616, 2)});
    // Overwrites the length field of the second record, at offsets 618 and 619, and leaves the
    // first record whole. The rows using it thus show that a bad length costs the records from
    // there on but not those before it.
    auto withSecondLength = [&](uint16_t length) {
        Bytes b = two;
        putU16BE(&b[616 + 2], length);
        return b;
    };
    Bytes stray = two;
    stray.insert(stray.end(), {7, 1, 2});
    // One byte short: the second record still declares 616 while 615 bytes remain, so it has to be
    // dropped rather than padded.
    Bytes cutShort(two.begin(), two.end() - 1);
    const Bytes mixed = encoded({packetOfLength(576, 6), packetOfLength(552, 5), packetOfLength(616, 7)});
    struct Case {
        const char* name;
        Bytes bytes;
        bool result;
        std::vector<uint16_t> lengths;
    };
    // The result tells whether there was enough input for a header, not whether a packet was
    // found: six bytes declaring length 0 give true with no packets, while three bytes give false.
    // A declared length of 2 is refused as well, being smaller than the four header bytes it would
    // have to cover.
    const std::vector<Case> cases = {
        {"two and 3 stray bytes", stray, true, {616, 616}},
        {"second declares 0", withSecondLength(0), true, {616}},
        {"second declares 1000", withSecondLength(1000), true, {616}},
        {"second declares 701", withSecondLength(701), true, {616}},
        {"second declares 2", withSecondLength(2), true, {616}},
        {"second cut short", cutShort, true, {616}},
        {"earlier types", mixed, true, {576, 552, 616}},
        {"first declares 0", Bytes{7, 1, 0, 0, 9, 9}, true, {}},
        {"three bytes", Bytes{7, 1, 2}, false, {}},
        {"nothing", Bytes{}, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The packet already in the queue must survive, which is why the sizes below are one
        // higher and the decoded packets start at index 1.
        std::deque<UsagePacket> queue = {packetOfLength(616, 9)};  // decoding appends
        EXPECT_EQ(decodePendingUsagePackets(c.bytes.data(), c.bytes.size(), queue), c.result);
        ASSERT_EQ(queue.size(), 1 + c.lengths.size());
        for (std::size_t i = 0; i < c.lengths.size(); ++i) {
            const UsagePacket& p = queue[i + 1];
            EXPECT_EQ(p.usedLength(), c.lengths[i]);
            // The last used byte must carry the record's own marker. For the second of two
            // 616-byte records that is the literal 2, which proves the right record was read;
            // elsewhere it is compared with byte 4, so the 552-byte record needs byte 551 to equal
            // its marker 5.
            EXPECT_EQ(p.bytes[p.usedLength() - 1], p.usedLength() == 616 && i == 1 ? 2 : p.bytes[4]);
            // Whatever follows the used length must be zero, so bytes of the next record or stray
            // bytes at the end cannot leak into a decoded packet.
            for (std::size_t k = p.usedLength(); k < UsagePacket::kSize; ++k)
                ASSERT_EQ(p.bytes[k], 0) << "byte " << k;
        }
    }
}

// AppState and the settings store as a fresh launch has them.
class UsagePacketTest : public ::testing::Test {
  protected:
    // The order matters: the settings singleton is dropped before the temporary home is set up, so
    // that the instance a test asks for is created afterwards and does not carry over values from
    // an earlier test.
    void SetUp() override {
        UserDefault::destroyInstance();
        home_ = std::make_unique<tavik_test::TempHome>();
        state = &tavik_test::resetAppState();
        state->clearUsageCounters();
    }
    // The fixture only points at the application state and does not own it, so a connected
    // accessory or changed hardware data would otherwise outlast the test. The store goes before
    // the home it was created under.
    void TearDown() override {
        state->accessoryConnected = false;
        state->hardwareInfo = HardwareInfo();
        UserDefault::destroyInstance();
        home_.reset();
    }

    // Returns the packet even if the length check fails, so the caller's own checks still run and
    // report. Because of the 0xCC fill, each zero a test expects was really written by the build.
    UsagePacket build() {
        UsagePacket packet;
        packet.bytes.fill(0xCC);  // the build must clear what it does not write
        EXPECT_EQ(UsageAnalytics::buildUsagePacket(&packet), 616);
        return packet;
    }
    // Both ends are included: range(p, 0, 3) yields four bytes.
    static Bytes range(const UsagePacket& p, std::size_t from, std::size_t to) {
        return Bytes(p.bytes.begin() + static_cast<long>(from), p.bytes.begin() + static_cast<long>(to) + 1);
    }
    // Reads up to the first zero byte, wherever that is. A field without its terminator would run
    // on into the next one, so the length limits in the tests also detect a missing terminator.
    static std::string text(const UsagePacket& p, std::size_t offset) {
        return std::string(reinterpret_cast<const char*>(&p.bytes[offset]));
    }

    // A connected device that reports every calibration.
    void connectCalibratedDevice() {
        // The multipliers and offsets are exact in binary floating point, so they can be compared
        // for equality after the trip through the packet. No sub-GHz band is switched on here; the
        // cases that need the sub-GHz calibration set a band flag themselves.
        HardwareInfo& hw = state->hardwareInfo;
        hw.product = 10;
        hw.version = 3;
        hw.candidate = 2;
        hw.calibPower.multiplier = 0.5f;
        hw.calibPower.offset = -80.0f;
        hw.calib2p4GHz.multiplier = 0.25f;
        hw.calib2p4GHz.offset = -110.0f;
        hw.calib5GHz.multiplier = 0.375f;
        hw.calib5GHz.offset = -105.0f;
        hw.calibSubGHz.multiplier = 0.125f;
        hw.calibSubGHz.offset = -120.0f;
        // Noise floors appear in the packet as signed bytes: -20 is 256 - 20 = 236 or 0xEC, -30 is
        // 0xE2 and -40 is 0xD8.
        hw.noiseFloor2p4GHz = -20;
        hw.noiseFloor5GHz = -30;
        hw.noiseFloorSubGHz = -40;
        // Four different bytes make the order visible: the packet holds D4 C3 B2 A1 at 256 to 259,
        // low byte first.
        hw.deviceInfoWord = 0xA1B2C3D4u;
        for (std::size_t i = 0; i < HardwareInfo::kCalibAttenuationSlots; ++i)
            hw.calibAttenuation[i] = static_cast<float>(i) + 0.5f;
        state->accessoryConnected = true;
    }

    std::unique_ptr<tavik_test::TempHome> home_;
    AppState* state = nullptr;
};

TEST_F(UsagePacketTest, Build_RejectsANullDestination) {
    EXPECT_EQ(UsageAnalytics::buildUsagePacket(nullptr), -1);
}

TEST_F(UsagePacketTest, Build_HeaderTextsAndIdentity) {
    state->hardwareInfo.product = 11;
    state->hardwareInfo.version = 4;
    state->hardwareInfo.candidate = 1;
    state->hardwareInfo.siliconId = std::string(45, 'S');  // longer than the 39 the field holds
    const UsagePacket p = build();
    // 0x0268 is 2 * 256 + 104 = 616, the packet's own length with the high byte first, unlike the
    // little-endian numbers further on.
    EXPECT_EQ(range(p, 0, 3), (Bytes{0x07, 0x01, 0x02, 0x68}));
    EXPECT_EQ(text(p, 4), TAVIK_VERSION);
    EXPECT_EQ(text(p, 16), "Linux");
    EXPECT_FALSE(text(p, 28).empty());
    // The texts at 52 and 56 have four bytes each before the next field begins, which leaves three
    // characters and a terminator. The one at 60 has 24 bytes up to the identifier at 84, hence
    // the limit of 23.
    EXPECT_LE(text(p, 52).size(), 3u);
    EXPECT_LE(text(p, 56).size(), 3u);
    EXPECT_FALSE(text(p, 60).empty());
    EXPECT_LE(text(p, 60).size(), 23u);
    // The identifier is created on the spot when missing, and stored.
    EXPECT_EQ(text(p, 84), state->installationId());
    EXPECT_EQ(text(p, 84).size(), 32u);
    // The 32 characters of the identifier end at 115, so byte 116 is the zero that terminates it.
    EXPECT_EQ(range(p, 116, 124), Bytes(9, 0));
    EXPECT_EQ(range(p, 125, 127), (Bytes{11, 4, 1}));
    // Of the 45 characters, 39 fill bytes 134 to 172, and byte 173 must remain the terminator.
    EXPECT_EQ(text(p, 134), std::string(39, 'S'));
    EXPECT_EQ(p.bytes[173], 0);
    // The array is larger than the 616 bytes reported, and the build has to clear that tail too.
    EXPECT_EQ(range(p, 616, 699), Bytes(84, 0));
}

TEST_F(UsagePacketTest, Build_TruncatesLongPlatformTexts) {
    // JPNX has four characters and the field at 56 takes three, so byte 59 has to be the
    // terminator. The language before the underscore is unaffected. The variable must stay set
    // until the build has run.
    tavik_test::ScopedEnv locale("LC_ALL", std::string("ja_JPNX.UTF-8"));  // a region longer than the field
    const UsagePacket p = build();
    EXPECT_LE(text(p, 56).size(), 3u);
    EXPECT_EQ(p.bytes[59], 0);
    EXPECT_EQ(text(p, 52), "ja");
}

TEST_F(UsagePacketTest, Build_DeviceBlocksForEachState) {
    struct Case {
        const char* name;
        // Runs after the fully calibrated device is in place, so a row states just its difference
        // from that device. A plain function pointer suffices because the lambdas capture nothing.
        void (*setup)(HardwareInfo&, AppState&);
        // Expected (offset, float) pairs and (offset, byte) pairs; every other
        // byte of 176-219 and 224-259 must be zero.
        std::vector<std::pair<std::size_t, float>> floats;
        std::vector<std::pair<std::size_t, uint8_t>> bytes;
    };
    const std::vector<Case> cases = {
        {"no accessory",
         [](HardwareInfo& hw, AppState& s) {
             // Both features are switched on to show that the missing accessory overrides them:
             // even the device word at 256 has to stay zero.
             hw.supports900MHz = 1;
             hw.supportsAttenuation = 1;
             s.accessoryConnected = false;
         },
         {},
         {}},
        {"connected, Wi-Fi bands only",
         [](HardwareInfo&, AppState&) {},
         {{176, 0.5f}, {180, -80.0f}, {184, 0.25f}, {188, -110.0f}, {192, 0.375f}, {196, -105.0f}},
         {{216, 0xEC}, {217, 0xE2}, {256, 0xD4}, {257, 0xC3}, {258, 0xB2}, {259, 0xA1}}},
        {"NaN 5 GHz calibration",
         [](HardwareInfo& hw, AppState&) { hw.calib5GHz.multiplier = NAN; },
         {{176, 0.5f}, {180, -80.0f}, {184, 0.25f}, {188, -110.0f}},
         {{216, 0xEC}, {256, 0xD4}, {257, 0xC3}, {258, 0xB2}, {259, 0xA1}}},
        {"NaN power calibration",
         [](HardwareInfo& hw, AppState&) { hw.calibPower.multiplier = NAN; },
         {{184, 0.25f}, {188, -110.0f}, {192, 0.375f}, {196, -105.0f}},
         {{216, 0xEC}, {217, 0xE2}, {256, 0xD4}, {257, 0xC3}, {258, 0xB2}, {259, 0xA1}}},
        {"both sub-GHz blocks",
         [](HardwareInfo& hw, AppState&) {
             // There is one sub-GHz calibration for two packet blocks. With both bands supported,
             // its two floats go to 200 and again to 208, and its noise floor goes to bytes 218
             // and 219.
             hw.supports900MHz = 1;
             hw.supports433MHz = 1;
         },
         {{176, 0.5f},
          {180, -80.0f},
          {184, 0.25f},
          {188, -110.0f},
          {192, 0.375f},
          {196, -105.0f},
          {200, 0.125f},
          {204, -120.0f},
          {208, 0.125f},
          {212, -120.0f}},
         {{216, 0xEC},
          {217, 0xE2},
          {218, 0xD8},
          {219, 0xD8},
          {256, 0xD4},
          {257, 0xC3},
          {258, 0xB2},
          {259, 0xA1}}},
        {"315 MHz only",
         [](HardwareInfo& hw, AppState&) { hw.supports315MHz = 1; },
         {{176, 0.5f},
          {180, -80.0f},
          {184, 0.25f},
          {188, -110.0f},
          {192, 0.375f},
          {196, -105.0f},
          {200, 0.125f},
          {204, -120.0f}},
         {{216, 0xEC}, {217, 0xE2}, {218, 0xD8}, {256, 0xD4}, {257, 0xC3}, {258, 0xB2}, {259, 0xA1}}},
        {"NaN sub-GHz calibration with both bands",
         [](HardwareInfo& hw, AppState&) {
             hw.supports900MHz = 1;
             hw.supports433MHz = 1;
             // A NaN multiplier suppresses the whole block, offset and noise-floor byte included,
             // even though the bands are supported. The power calibration has no noise-floor byte,
             // so in its NaN row just the two floats vanish.
             hw.calibSubGHz.multiplier = NAN;
         },
         {{176, 0.5f}, {180, -80.0f}, {184, 0.25f}, {188, -110.0f}, {192, 0.375f}, {196, -105.0f}},
         {{216, 0xEC}, {217, 0xE2}, {256, 0xD4}, {257, 0xC3}, {258, 0xB2}, {259, 0xA1}}},
        {"attenuator",
         [](HardwareInfo& hw, AppState&) {
             // The other calibrations are made NaN so that the attenuation table stands alone.
             // Slot i goes to 224 + 4 * i with the value i + 0.5, so slot 3 is 3.5 at 236.
             hw.supportsAttenuation = 1;
             hw.calib2p4GHz.multiplier = NAN;
             hw.calib5GHz.multiplier = NAN;
             hw.calibPower.multiplier = NAN;
         },
         {{224, 0.5f},
          {228, 1.5f},
          {232, 2.5f},
          {236, 3.5f},
          {240, 4.5f},
          {244, 5.5f},
          {248, 6.5f},
          {252, 7.5f}},
         {{256, 0xD4}, {257, 0xC3}, {258, 0xB2}, {259, 0xA1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Resetting first removes the band flags and NaNs of the previous row, which
        // connectCalibratedDevice does not touch in full. That call also restores the connection
        // that the first row switches off.
        state->hardwareInfo = HardwareInfo();
        connectCalibratedDevice();
        c.setup(state->hardwareInfo, *state);
        const UsagePacket p = build();
        std::set<std::size_t> claimed;
        for (const auto& f : c.floats) {
            EXPECT_EQ(getF32LE(&p.bytes[f.first]), f.second) << "float at " << f.first;
            for (std::size_t k = 0; k < 4; ++k)
                claimed.insert(f.first + k);
        }
        for (const auto& b : c.bytes) {
            EXPECT_EQ(p.bytes[b.first], b.second) << "byte " << b.first;
            claimed.insert(b.first);
        }
        for (std::size_t k = 176; k <= 259; ++k) {
            // Bytes 220 to 223 lie between the device blocks and are left out; the counter
            // placement test below finds a usage counter at 220.
            if ((k < 220 || k > 223) && claimed.count(k) == 0) {
                EXPECT_EQ(p.bytes[k], 0) << "byte " << k;
            }
        }
    }
}

TEST_F(UsagePacketTest, Build_FirstUseTimes) {
    UserDefault* store = UserDefault::getInstance();
    // A stamp that is not stored is written as eight 0xFF bytes, which cannot be mistaken for a
    // date, whereas the day count at 288 falls back to 0.
    const std::vector<uint8_t> absent(8, 0xFF);
    // Neither stamp stored.
    UsagePacket p = build();
    EXPECT_EQ(range(p, 268, 275), absent);
    EXPECT_EQ(range(p, 276, 283), absent);
    EXPECT_EQ(getU16LE(&p.bytes[288]), 0);

    // 2026-03-01 00:00 UTC, and a first connection 36 hours later.
    const int demo = 1772323200;
    store->setIntegerForKey("DemoFirstRunTimestamp", demo);
    store->setIntegerForKey("HardwareFirstConnectTimestamp", demo + 36 * 3600);
    p = build();
    // The fields are years since 2000, the month counted from zero, the day and the hour, so 26,
    // 2, 1, 0 is midnight on 1 March 2026. Thirty-six hours later gives day 2, hour 12.
    EXPECT_EQ(range(p, 268, 275), (Bytes{26, 2, 1, 0, 0, 0, 0, 0}));
    EXPECT_EQ(range(p, 276, 283), (Bytes{26, 2, 2, 12, 0, 0, 0, 0}));
    // 36 hours are one and a half days, and the fraction is dropped.
    EXPECT_EQ(getU16LE(&p.bytes[288]), 1);

    // Only the hardware stamp: no days.
    store->setIntegerForKey("DemoFirstRunTimestamp", 0);
    // A stored 0 counts as no stamp: the first date turns back into 0xFF bytes while the hardware
    // date remains.
    p = build();
    EXPECT_EQ(range(p, 268, 275), absent);
    EXPECT_EQ(p.bytes[276], 26);
    EXPECT_EQ(getU16LE(&p.bytes[288]), 0);

    // A first connection before the first run gives days toward zero, as 16 bits.
    store->setIntegerForKey("DemoFirstRunTimestamp", demo);
    store->setIntegerForKey("HardwareFirstConnectTimestamp", demo - 36 * 3600);
    p = build();
    // Minus one and a half days becomes -1 and not -2. The packet holds it as 0xFFFF, so the cast
    // is needed to read it as a negative number.
    EXPECT_EQ(static_cast<int16_t>(getU16LE(&p.bytes[288])), -1);

    // The build time is now, in UTC.
    const std::time_t now = std::time(nullptr);
    std::tm utc;
    gmtime_r(&now, &utc);
    // tm_year counts from 1900, so subtracting 100 gives years since 2000. tm_mon already counts
    // from zero and goes in unchanged.
    EXPECT_EQ(p.bytes[260], utc.tm_year - 100);
    EXPECT_EQ(p.bytes[261], utc.tm_mon);
    EXPECT_EQ(p.bytes[262], utc.tm_mday);
    EXPECT_EQ(range(p, 266, 267), (Bytes{0, 0}));
}

// Every row of the record-to-packet table, written out as the rows of the
// counter table read, one range at a time.
TEST_F(UsagePacketTest, Build_PlacesEveryCounterWhereTheTableSays) {
    // Offsets are in bytes, the last record byte is included, and a counter takes two bytes. The
    // row {24, 53, 306} thus covers fifteen counters, with record 30 going to 306 + 6 = 312.
    struct Row {
        std::size_t recordFirst, recordLast, packetFirst;
    };
    // These rows are kept apart from usageCounterPlacements() on purpose, as a second statement of
    // the layout: deriving them from it would make the test agree with whatever the table says.
    // Order is not preserved throughout; record 82 goes to 364 and record 84 to 362.
    const std::vector<Row> rows = {
        {2, 7, 128},     {8, 9, 290},     {10, 11, 292},   {12, 13, 294},   {14, 15, 296},   {16, 17, 298},
        {18, 19, 300},   {20, 21, 302},   {22, 23, 304},   {24, 53, 306},   {56, 57, 336},   {58, 59, 338},
        {60, 61, 340},   {62, 63, 342},   {64, 65, 344},   {66, 67, 346},   {68, 69, 348},   {70, 71, 350},
        {72, 79, 352},   {80, 81, 360},   {82, 83, 364},   {84, 85, 362},   {86, 87, 366},   {88, 89, 368},
        {90, 91, 370},   {92, 93, 372},   {94, 95, 374},   {96, 97, 376},   {98, 99, 378},   {100, 101, 380},
        {102, 103, 382}, {104, 105, 384}, {106, 107, 386}, {108, 109, 388}, {110, 111, 390}, {112, 147, 392},
        {172, 173, 574}, {176, 177, 428}, {178, 179, 430}, {180, 181, 432}, {182, 183, 434}, {184, 197, 436},
        {198, 211, 450}, {212, 225, 464}, {226, 241, 478}, {242, 253, 494}, {254, 255, 506}, {256, 267, 508},
        {268, 269, 520}, {270, 271, 522}, {272, 287, 524}, {288, 289, 540}, {290, 291, 542}, {292, 301, 544},
        {304, 305, 554}, {306, 307, 556}, {308, 309, 558}, {310, 311, 560}, {312, 319, 564}, {320, 321, 562},
        {322, 323, 572}, {324, 325, 576}, {326, 327, 578}, {328, 329, 580}, {330, 331, 582}, {332, 333, 584},
        {334, 335, 586}, {336, 337, 588}, {338, 339, 590}, {340, 341, 220},
    };
    // A distinct value in every counter, unsent ones included.
    UsageCounters& counters = state->usageCounters;
    // The value names its own record offset, so record 30 holds 0x101E. A counter that ends up in
    // the wrong place therefore shows where it came from.
    for (std::size_t offset = 0; offset < UsageCounters::kImageSize; offset += 2)
        counters.setCounter(offset, static_cast<uint16_t>(0x1000 + offset));
    for (std::size_t hour = 0; hour < 24; ++hour)
        counters.addHour(hour, static_cast<uint8_t>(200 + hour));
    const UsagePacket p = build();

    std::set<std::size_t> claimed;
    for (const Row& row : rows) {
        for (std::size_t r = row.recordFirst; r <= row.recordLast; r += 2) {
            const std::size_t at = row.packetFirst + (r - row.recordFirst);
            EXPECT_EQ(getU16LE(&p.bytes[at]), 0x1000 + r) << "record " << r << " at packet " << at;
            // A failed insert means that two rows lead to the same packet offset, in which case
            // one counter would overwrite the other.
            EXPECT_TRUE(claimed.insert(at).second) << "packet " << at << " claimed twice";
        }
    }
    // Record 0 is the exception to the table: its sixteen bits are sent as a 32-bit number, so it
    // is checked here and not added to the claimed offsets.
    EXPECT_EQ(getU32LE(&p.bytes[284]), 0x1000u);  // the every-pass counter, widened
    for (std::size_t hour = 0; hour < 24; ++hour)
        EXPECT_EQ(p.bytes[592 + hour], 200 + hour);
    // Together with the duplicate check, this shows that the area from 290 up to the hour bytes at
    // 592 has exactly one counter in each two-byte place.
    for (std::size_t at = 290; at < 592; at += 2)
        EXPECT_EQ(claimed.count(at), 1u) << "packet " << at << " has no counter";
    std::size_t placed = 0;
    for (const UsageCounterPlacement& run : usageCounterPlacements())
        placed += run.count;
    // Equal totals mean the real table has no placement beyond those listed above. Record 0 and
    // the hour bytes are in neither sum.
    EXPECT_EQ(placed, claimed.size());
}

// One accumulation pass from zeroed counters; the expected counters are the
// ones that must have moved (every other stays 0 unless listed as ignored).
class AccumulationTest : public UsagePacketTest {
  protected:
    void pass() { UsageAnalytics::accumulateUsage(); }
    // Takes a byte offset in the counter record. Counter n of a block is therefore at the start of
    // the block plus 2 * n.
    uint16_t at(std::size_t offset) const { return state->usageCounters.counter(offset); }
};

TEST_F(AccumulationTest, PowerMode_CountsMeasurementSlotsTimeScalesAndTriggers) {
    state->commonSettings.spectrumMode = 0;
    state->hardwareInfo.supportsPower = 1;
    state->hardwareInfo.supports2p4GHz = 1;
    // Twenty scales make index 18 valid for the device although the block at 112 has just eighteen
    // counters, so that row tests the counter limit and not the device limit.
    state->hardwareInfo.timeScales = std::vector<float>(20, 0.001f);
    state->hardwareInfo.rollingScaleIndex = -1;
    state->accessoryConnected = true;
    state->powerSettings.triggerOnPower = 1;
    state->powerSettings.analogSlope = 0;
    state->powerSettings.triggerAuto = 1;
    state->powerSettings.triggerPosition = 0.0f;
    // A slot value is not the counter's index: the value 19 leads to counter 2 of the block at 24,
    // and 4 leads to counter 14. The sum of 3 below shows that 2, 14 and -1 moved nothing in that
    // block.
    const int8_t slots[6] = {19, 19, 2, 14, -1, 4};  // Mean twice, Delay, Amplitude, none, FallTime
    for (std::size_t i = 0; i < 6; ++i)
        state->powerSettings.measurementSlots[i] = slots[i];

    struct Case {
        int32_t timeScaleIndex;
        int timeScaleCounter;  // -1: none
    };
    // Index 17 is the last one with a counter, at 112 + 34 = 146. For 18 and -1 no scale may
    // count, yet the other power-mode counters still have to move.
    for (const Case& c : {Case{17, 112 + 34}, Case{0, 112}, Case{18, -1}, Case{-1, -1}}) {
        SCOPED_TRACE(c.timeScaleIndex);
        state->clearUsageCounters();
        state->powerSettings.timeScaleIndex = c.timeScaleIndex;
        pass();
        EXPECT_EQ(at(24 + 2 * 2), 2);   // Mean, counted once per slot
        EXPECT_EQ(at(24 + 2 * 14), 1);  // FallTime
        uint32_t measured = 0;
        for (std::size_t i = 0; i < 15; ++i)
            measured += at(24 + 2 * i);
        EXPECT_EQ(measured, 3u);  // Delay and Amplitude count nothing
        uint32_t scales = 0;
        for (std::size_t i = 0; i < 18; ++i)
            scales += at(112 + 2 * i);
        EXPECT_EQ(scales, c.timeScaleCounter < 0 ? 0u : 1u);
        if (c.timeScaleCounter >= 0) {
            EXPECT_EQ(at(static_cast<std::size_t>(c.timeScaleCounter)), 1);
        }
        EXPECT_EQ(at(176), 1);  // power-mode passes
        EXPECT_EQ(at(2), 1);    // power meter with 2.4 GHz
        EXPECT_EQ(at(14), 1);
        EXPECT_EQ(at(56), 1);  // analog trigger
        EXPECT_EQ(at(66), 1);  // slope off
        EXPECT_EQ(at(68), 1);  // trigger on screen
        EXPECT_EQ(at(60), 1);  // auto
    }
}

TEST_F(AccumulationTest, Triggers_DigitalCountersAndPositionSplit) {
    state->commonSettings.spectrumMode = 0;
    state->hardwareInfo.timeScales = {0.001f, 0.002f};
    state->hardwareInfo.rollingScaleIndex = -1;
    // Half a screen is five divisions, 5 * 2 ms = 10 ms. That is why a position of 0.009 counts at
    // 88 as on screen and 0.011 or -0.011 at 90 as off screen.
    state->powerSettings.timeScaleIndex = 1;  // 2 ms per division: the screen spans +-10 ms
    state->accessoryConnected = true;
    state->powerSettings.triggerOnPower = 0;
    state->powerSettings.triggerAuto = 0;
    struct Case {
        uint8_t type, slope1, slope2;
        float position;
        std::vector<std::size_t> expected;
        std::vector<std::size_t> absent;
    };
    // Types 0 to 3 count at 72 to 78, and type 7 has no counter. The first slope counts at 80 or
    // 84, the second at 82 or 86, but type 0 uses one slope and must leave both of the latter
    // alone. A NaN position counts as on screen.
    const std::vector<Case> cases = {
        {0, 1, 1, 0.0f, {58, 72, 80, 88, 62}, {82, 86, 84, 90}},
        {2, 0, 1, 0.009f, {58, 76, 84, 82, 88, 62}, {80, 86, 90}},
        {3, 1, 0, 0.011f, {58, 78, 80, 86, 90, 62}, {84, 82, 88}},
        {7, 0, 0, -0.011f, {58, 84, 86, 90, 62}, {72, 74, 76, 78, 88}},
        {1, 1, 1, NAN, {58, 74, 80, 82, 88, 62}, {90}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("type " + std::to_string(c.type) + " position " + std::to_string(c.position));
        state->clearUsageCounters();
        state->powerSettings.digitalType = c.type;
        state->powerSettings.digitalSlope1 = c.slope1;
        state->powerSettings.digitalSlope2 = c.slope2;
        state->powerSettings.triggerPosition = c.position;
        pass();
        for (std::size_t offset : c.expected)
            EXPECT_EQ(at(offset), 1) << "counter " << offset;
        for (std::size_t offset : c.absent)
            EXPECT_EQ(at(offset), 0) << "counter " << offset;
        EXPECT_EQ(at(56), 0);
    }
    // Rolling mode (a time scale below the rolling index) is not a trigger pass.
    state->hardwareInfo.rollingScaleIndex = 2;
    // Time scale 1 is now below the rolling index 2, so neither the digital trigger nor its mode
    // may count, although the trigger settings are unchanged.
    state->clearUsageCounters();
    pass();
    EXPECT_EQ(at(58), 0);
    EXPECT_EQ(at(62), 0);
}

TEST_F(AccumulationTest, ExternalAttenuation_Buckets) {
    // The upper limits belong to their bucket: 1.0 is still in bucket 1 and 1.5 is in bucket 2,
    // which is counter 242 + 4 = 246. Negative values have bucket 0 to themselves, and NaN joins
    // the values above 8 in bucket 5.
    const std::vector<std::pair<float, std::size_t>> cases = {
        {-0.5f, 0}, {0.0f, 1}, {1.0f, 1}, {1.5f, 2}, {2.0f, 2}, {4.0f, 3}, {8.0f, 4}, {8.5f, 5}, {NAN, 5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        state->clearUsageCounters();
        state->commonSettings.externalAttenuation = c.first;
        pass();
        for (std::size_t bucket = 0; bucket < 6; ++bucket)
            EXPECT_EQ(at(242 + 2 * bucket), bucket == c.second ? 1 : 0) << "bucket " << bucket;
    }
}

TEST_F(AccumulationTest, SpectrumMode_CountsDisplayTracesPlansAndBands) {
    SpectrumSettings& s = state->spectrumSettings;
    state->commonSettings.spectrumMode = 1;
    state->accessoryConnected = true;
    state->hardwareInfo.supports5GHz = 1;
    state->hardwareInfo.supportsSsidScan[2] = 1;
    state->cursorSettings.cursorsOn = 1;
    state->cursorSettings.verticalOn = 0;
    state->cursorSettings.horizontalOn = 1;
    s.ssidScanOn = 0;
    s.autoScale = 0;
    struct Case {
        const char* name;
        uint8_t display;
        std::array<uint8_t, 3> waves;
        std::array<uint8_t, 7> peaks;
        int32_t plan2p4, plan5, band;
        uint8_t region;
        std::vector<std::pair<std::size_t, uint16_t>> expected;
    };
    // In these rows wave type 4 of the second trace counts at 198 + 8, while type 7 has no place
    // in that block. A peak count of 9 goes to the last place, 256 + 10. Counter 268 goes with a
    // 2.4 GHz plan of 0 and 270 with another one, and 288 and 290 split the 5 GHz plan the same
    // way. Plan 11 of the 5 GHz band is the fifth bucket, 292 + 8.
    const std::vector<Case> cases = {
        {"real-time trace",
         0,
         {1, 4, 0},
         {5, 5, 5, 2, 5, 5, 5},
         0,
         0,
         0,
         0,
         {{178, 1},
          {182, 1},
          {184 + 2, 1},
          {198 + 8, 1},
          {212, 1},
          {256 + 10, 1},
          {256 + 4, 1},
          {268, 1},
          {272, 1},
          {288, 1},
          {292, 1},
          {304, 1},
          {308, 1},
          {328, 1},
          {4, 1},
          {18, 1},
          {20, 1},
          {326, 1},
          {338, 1}}},
        {"waterfall only, plans and 5 GHz",
         1,
         {6, 7, 5},
         {0, 0, 0, 0, 9, 0, 0},
         7,
         11,
         1,
         0,
         {{178, 1},
          {180, 1},
          {184 + 12, 1},
          {212 + 10, 1},
          {256, 1},
          {256 + 10, 1},
          {270, 1},
          {272 + 14, 1},
          {290, 1},
          {292 + 8, 1},
          {330, 1},
          {18, 1},
          {20, 1},
          {22, 1}}},
        {"unknown plans, 433 MHz region",
         2,
         {0, 0, 0},
         {5, 5, 5, 5, 5, 5, 5},
         12,
         3,
         2,
         7,
         {{182, 1}, {270, 1}, {290, 1}, {332, 1}}},
        {"900 MHz region, unknown band", 2, {0, 0, 0}, {5, 5, 5, 5, 5, 5, 5}, 0, 0, 2, 5, {{334, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        state->clearUsageCounters();
        s.displayMode = c.display;
        for (std::size_t i = 0; i < 3; ++i)
            s.waveTypes[i] = c.waves[i];
        for (std::size_t i = 0; i < 7; ++i)
            s.peakCounts[i] = c.peaks[i];
        // The rows keep plans as plain integers so that they can hold values without a bucket,
        // such as 12.
        s.channelPlan2p4GHz = static_cast<ChannelPlan>(c.plan2p4);
        s.channelPlan5GHz = static_cast<ChannelPlan>(c.plan5);
        s.band = c.band;
        s.subGHzRegion = c.region;
        pass();
        for (const auto& e : c.expected)
            EXPECT_EQ(at(e.first), e.second) << "counter " << e.first;
        // Plans outside the buckets count only as "any plan".
        uint32_t plans2p4 = 0;
        // The eight buckets end at 286, which belongs to plan 7. Plan 12 used as an index
        // unchecked would reach 272 + 24 = 296, a counter of the 5 GHz plans, so the sum must be
        // zero for it.
        for (std::size_t i = 0; i < 8; ++i)
            plans2p4 += at(272 + 2 * i);
        EXPECT_EQ(plans2p4, c.plan2p4 >= 0 && c.plan2p4 <= 7 ? 1u : 0u);
        EXPECT_EQ(at(176), 0);  // not a power-mode pass
    }
}

TEST_F(AccumulationTest, WithoutAccessory_CountsDemoSignalsAndNeverConnected) {
    state->commonSettings.spectrumMode = 1;
    // Signal 3 has the last of the four counters, 318. Signals 4 and 11 share the first one with
    // signal 0, and 12 counts nowhere.
    const std::vector<std::pair<uint8_t, int>> signals = {{0, 312}, {3, 318}, {4, 312}, {11, 312}, {12, -1}};
    for (const auto& c : signals) {
        SCOPED_TRACE(c.first);
        state->clearUsageCounters();
        state->demoSettings.signal = c.first;
        pass();
        uint32_t total = 0;
        for (std::size_t i = 0; i < 4; ++i)
            total += at(312 + 2 * i);
        EXPECT_EQ(total, c.second < 0 ? 0u : 1u);
        if (c.second >= 0) {
            EXPECT_EQ(at(static_cast<std::size_t>(c.second)), 1);
        }
        EXPECT_EQ(at(10), 1);
        EXPECT_EQ(at(8), 1);
        EXPECT_EQ(at(12), 0);
        EXPECT_EQ(at(0), 1);
    }
    // Once a first connection is on record, the never-connected counter at 8 stops, while the one
    // at 10 goes on because no accessory is connected during the pass.
    state->recordHardwareFirstConnect();
    state->clearUsageCounters();
    pass();
    EXPECT_EQ(at(8), 0);
    EXPECT_EQ(at(10), 1);
}

TEST_F(AccumulationTest, RunStatesUnitsAndAttenuator) {
    struct Case {
        int32_t runState;
        uint8_t units;
        uint8_t attenuator;  // 0: the device has none
        uint8_t step;
        std::vector<std::size_t> expected;
    };
    // Run states 2 and 3 share counter 108, and state 4 has none; units 2 have none either. An
    // attenuator step counts at 226 + 2 * step, so step 5 is 236, but without an attenuator step 5
    // is taken as 0 and counts at 226. Step 9 is beyond the eight counters and is dropped.
    const std::vector<Case> cases = {
        {0, 0, 0, 5, {104, 320, 226}}, {1, 1, 1, 5, {106, 322, 236}}, {3, 2, 1, 9, {108}},
        {2, 0, 1, 7, {108, 320, 240}}, {4, 0, 1, 0, {320, 226}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.runState);
        state->clearUsageCounters();
        state->runState = c.runState;
        state->commonSettings.powerUnits = c.units;
        state->hardwareInfo.supportsAttenuation = c.attenuator;
        state->commonSettings.internalAttenIndex = c.step;
        pass();
        uint32_t moved = 0;
        for (std::size_t offset : {104, 106, 108, 320, 322})
            moved += at(offset);
        for (std::size_t i = 0; i < 8; ++i)
            moved += at(226 + 2 * i);
        // Comparing the total with the number of expected counters also catches an increment at an
        // offset the row does not name.
        EXPECT_EQ(moved, c.expected.size());
        for (std::size_t offset : c.expected)
            EXPECT_EQ(at(offset), 1) << "counter " << offset;
    }
}

TEST_F(AccumulationTest, HourCounter_WrapsAt256) {
    const std::time_t now = std::time(nullptr);
    std::tm local;
    localtime_r(&now, &local);
    // The fixture has cleared the counters, so this sets the hour to exactly 255. One more pass
    // makes 256, which a single byte holds as 0.
    state->usageCounters.addHour(static_cast<std::size_t>(local.tm_hour), 255);
    pass();
    // The pass may straddle the hour; then the next hour has counted instead.
    const std::time_t after = std::time(nullptr);
    std::tm localAfter;
    localtime_r(&after, &localAfter);
    if (localAfter.tm_hour == local.tm_hour) {
        EXPECT_EQ(state->usageCounters.hourCounter(static_cast<std::size_t>(local.tm_hour)), 0);
    }
}

TEST_F(AccumulationTest, Counters_WrapAtSixteenBits) {
    // The counter is expected to start over at 0 after 65535 and not to stay at its maximum.
    state->usageCounters.setCounter(0, 0xFFFF);
    pass();
    EXPECT_EQ(at(0), 0);
}

}  // namespace
