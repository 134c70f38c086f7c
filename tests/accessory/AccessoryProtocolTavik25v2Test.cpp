/*
 * Checks the second Tavik25 protocol class, whose device asks for an authentication response and
 * whose scans arrive as raw beacon frames. Device information supplies the calibration, the noise
 * floors and the challenge; the response needs that challenge and the secrets, which are set
 * separately. Scan fragments are checked for order and CRC and collected inside the protocol
 * object until the last one, when the joined block is cut into records and its beacons become
 * access points. Other tests fix the bytes of the settings, scan and stop commands and the result
 * codes of the parsers.
 */
#include "accessory/AccessoryProtocolTavik25_v2.h"
#include "accessory/SettingsCommandValues.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "ProtocolTestSupport.h"
#include "core/AccessPoint.h"
#include "core/ByteOrder.h"
#include "encoders/BeaconFrameBuilder.h"
#include "encoders/PacketEncoders.h"

namespace {

using Bytes = std::vector<uint8_t>;

const std::array<uint8_t, 16> kChallenge = {0x10, 0x32, 0x54, 0x76, 0x98, 0xBA, 0xDC, 0xFE,
                                            0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF};

// The 5 GHz noise byte of 200 puts that floor at 0.5 * 200 - 125 = -25 dBm; at 2.4 GHz it is 0.5 *
// 30 - 120 = -105.
DualBandDeviceInfoFields q7x() {
    DualBandDeviceInfoFields f;
    f.version = 5;
    f.candidate = 6;
    f.siliconId = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 0xFF};
    f.multiplier2p4 = 0.5f;
    f.offset2p4 = -120.0f;
    f.rawNoise2p4 = 30;
    f.multiplier5 = 0.5f;
    f.offset5 = -125.0f;
    f.rawNoise5 = 200;  // a noise byte above 127 is kept as its 8 bits
    return f;
}

struct Q7x {
    AccessoryProtocolTavik25_v2 protocol;
    Q7x() {
        protocol.setAuthenticationSecrets(testSecrets());
        // A constructor cannot use the ASSERT macros, which return from the function, so a failed
        // parse is reported and the test goes on.
        const Packet info = encodeTavik25v2DeviceInfo(q7x(), kChallenge, testSecrets());
        EXPECT_EQ(protocol.parseDeviceInfo(info.data(), 72, nullptr), 0);
    }
};

std::array<uint8_t, 6> bssidOf(uint8_t last) {
    return {0x02, 0, 0, 0, 0, last};
}

std::vector<uint8_t> beacon(uint8_t last, const std::string& ssid) {
    return BeaconFrameBuilder().bssid(bssidOf(last)).ssid(ssid).build();
}

struct ScanResult {
    std::vector<int32_t> results;
    bool inProgress = false;
    bool complete = false;
    AccessPointList list;
};

// Feeds fragments one after another; the flags and list are those of the last.
ScanResult feed(AccessoryProtocolTavik25_v2& p, const std::vector<Packet>& fragments) {
    // One result object serves all fragments of a call, so an output that a fragment leaves alone
    // keeps the value from an earlier one. Partly received sets live in the protocol, not here.
    ScanResult r;
    for (const Packet& f : fragments) {
        r.results.push_back(p.parseSsidRecords(f.data(), static_cast<uint32_t>(f.size()), &r.inProgress,
                                               &r.complete, &r.list));
    }
    return r;
}

std::string ssidOf(const AccessPoint& ap) {
    return std::string(ap.ssid.begin(), ap.ssid.begin() + ap.ssidLength);
}

TEST(Tavik25v2Protocol, DeviceInformationAsksForAuthentication) {
    AccessoryProtocolTavik25_v2 p;
    HardwareInfo info;
    const Packet packet = encodeTavik25v2DeviceInfo(q7x(), kChallenge, testSecrets());
    ASSERT_EQ(p.parseDeviceInfo(packet.data(), 72, &info), 0);
    EXPECT_EQ(info.product, productCodeOf(ModelCode::TavikQ7x));
    EXPECT_EQ(info.version, 5);
    EXPECT_EQ(info.requiresAuthentication, 1);
    EXPECT_EQ(info.supportsValueRequest, 1);
    EXPECT_EQ(info.supportsRssiZoom, 1);
    EXPECT_EQ(info.hasSiliconId, 1);
    EXPECT_EQ(info.siliconId, "000102030405060708090aff");
    EXPECT_EQ(info.sweepPoints[HardwareInfo::SubGHz],
              HardwareInfo().sweepPoints[HardwareInfo::SubGHz].load());
    EXPECT_EQ(info.sweepPoints[HardwareInfo::Band5GHz], 512);
    EXPECT_EQ(info.scanAlongsideSpectrum, 0);
    // Reading the low 8 bits makes 200 and -56, the same byte as a signed number, compare equal.
    // The levels then run from 200 to 255, which is 56 of them.
    EXPECT_EQ(static_cast<uint8_t>(info.noiseFloor5GHz.load()), 200);
    EXPECT_EQ(info.levelCounts[HardwareInfo::Band5GHz], 56);
    EXPECT_FLOAT_EQ(info.range5GHz.minimum, -25.0f) << "the floor is above the bottom of the scale";
    EXPECT_FLOAT_EQ(info.range5GHz.maximum, 2.5f);
    EXPECT_EQ(p.parseDeviceInfo(packet.data(), 71, nullptr), -2);
    Packet other = packet;
    // Byte 2 is the product code; 7 belongs to the other dual-band model and gives -99, whereas a
    // packet one byte short gives -2.
    other[2] = 7;
    EXPECT_EQ(p.parseDeviceInfo(other.data(), 72, nullptr), -99);
}

TEST(Tavik25v2Protocol, DescriptionNamesThePartnerVariantOnlyWhenTold) {
    Q7x q;
    const std::string plain = q.protocol.description();
    EXPECT_EQ(plain.substr(0, plain.find('\n')), "Product Name: Tavik Q7x");
    EXPECT_NE(plain.find("Product Id: 10\nVersion No: 5\nCandidate: 6\n"), std::string::npos);
    EXPECT_NE(plain.find("Noise: 5 GHz:-25.00000dBm (200)\n"), std::string::npos) << plain;
    q.protocol.setPartnerVariant(true);
    const std::string partner = q.protocol.description();
    EXPECT_EQ(partner.substr(0, partner.find('\n')), "Product Name: Ko-Rel Air");
    // The variant changes only the first line; the rest, compared from the line break on, stays
    // the same.
    EXPECT_EQ(partner.substr(partner.find('\n')), plain.substr(plain.find('\n')));
}

TEST(Tavik25v2Protocol, SpectrumFloorAndTop) {
    Q7x q;
    Bytes raw = repeated(256, 255);
    // Raw 29 would be 0.5 * 29 - 120 = -105.5 and is lifted to -105, the level of the noise byte
    // 30.
    raw[0] = 29;
    const Packet sweep = encodeDualBandSpectrum(0, 3, raw);
    std::vector<float> points(256);
    int32_t count = 0, band = 0;
    uint8_t segment = 0;
    ASSERT_EQ(q.protocol.parseSpectrum(sweep.data(), 260, points.data(), 256, &count, &band, &segment), 0);
    EXPECT_EQ(segment, 3);
    EXPECT_FLOAT_EQ(points[0], -105.0f) << "exactly the floor";
    EXPECT_FLOAT_EQ(points[1], -120.0f + 255 * 0.5f);
    // Four bytes with 1 in the low half of byte 1 are a status packet, accepted with no points;
    // with 2 there, the same length is refused with -2.
    const Bytes status = {0xAA, 0xA1, 0x00, 0x00};
    EXPECT_EQ(q.protocol.parseSpectrum(status.data(), 4, points.data(), 256, &count, &band, &segment), 0);
    EXPECT_EQ(count, 0);
    const Bytes notStatus = {0xAA, 0xA2, 0x00, 0x00};
    EXPECT_EQ(q.protocol.parseSpectrum(notStatus.data(), 4, points.data(), 256, &count, &band, &segment), -2);
}

TEST(Tavik25v2Protocol, AuthenticationAnswersTheChallenge) {
    Q7x q;
    // The response takes 20 bytes: a four-byte header whose second byte, 0x14, is that length, and
    // 16 bytes that answer the challenge.
    Bytes response(20, 0);
    ASSERT_EQ(q.protocol.buildAuthResponse(response.data(), 20), 20);
    EXPECT_EQ(response, expectedAuthResponse(kChallenge, testSecrets()));
    EXPECT_EQ(Bytes(response.begin(), response.begin() + 4), (Bytes{0xAA, 0x14, 0x00, 0x00}));

    // Without key material, or before a challenge came, there is no answer.
    AccessoryProtocolTavik25_v2 noKey;
    const Packet info = encodeTavik25v2DeviceInfo(q7x(), kChallenge, testSecrets());
    ASSERT_EQ(noKey.parseDeviceInfo(info.data(), 72, nullptr), 0);
    EXPECT_FALSE(noKey.hasAuthenticationSecrets());
    EXPECT_EQ(noKey.buildAuthResponse(response.data(), 20), -1);
    AccessoryProtocolTavik25_v2 noChallenge;
    noChallenge.setAuthenticationSecrets(testSecrets());
    EXPECT_EQ(noChallenge.buildAuthResponse(response.data(), 20), -1);

    // Another key gives another response, which the device refuses.
    AuthenticationSecrets wrong = testSecrets();
    // One changed key bit must alter the answer. The protocol still holds the challenge, so new
    // secrets take effect without parsing the device information again.
    wrong.key[3] ^= 1;
    q.protocol.setAuthenticationSecrets(wrong);
    ASSERT_EQ(q.protocol.buildAuthResponse(response.data(), 20), 20);
    EXPECT_NE(response, expectedAuthResponse(kChallenge, testSecrets()));
}

TEST(Tavik25v2Protocol, DecipherChallengeInPlaceOrIntoAnotherBuffer) {
    Q7x q;
    Bytes enciphered(kChallenge.begin(), kChallenge.end());
    encipherBlocks(enciphered.data(), 16, testSecrets());
    Bytes out(16, 0);
    ASSERT_TRUE(q.protocol.decipherChallenge(enciphered.data(), out.data(), 16));
    EXPECT_EQ(out, Bytes(kChallenge.begin(), kChallenge.end()));
    // Source and target are the same buffer here, so the decipherer must not overwrite input that
    // it still has to read.
    ASSERT_TRUE(q.protocol.decipherChallenge(enciphered.data(), enciphered.data(), 16));
    EXPECT_EQ(enciphered, out);
    AccessoryProtocolTavik25_v2 noKey;
    EXPECT_FALSE(noKey.decipherChallenge(out.data(), out.data(), 16));
}

TEST(Tavik25v2Protocol, AuthAndValueReplies) {
    AccessoryProtocolTavik25_v2 p;
    bool accepted = false;
    EXPECT_EQ(p.parseAuthReply(encodeAuthReply(true).data(), 4, &accepted), 0);
    EXPECT_TRUE(accepted);
    EXPECT_EQ(p.parseAuthReply(encodeAuthReply(false).data(), 4, &accepted), 0);
    EXPECT_FALSE(accepted);
    // The same bytes give -4 at full length and -2 when cut to three, so the length is checked
    // before the type.
    const Bytes typeOne = {0xAA, 0x20, 0x53, 0x00};
    EXPECT_EQ(p.parseAuthReply(typeOne.data(), 4, &accepted), -4);
    EXPECT_EQ(p.parseAuthReply(typeOne.data(), 3, &accepted), -2);
    EXPECT_EQ(p.parseAuthReply(nullptr, 4, &accepted), -3);
    float value = 0;
    // The value travels as big-endian thousandths: 0x0E74 is 3700, which gives 3.7.
    const Bytes battery = {0xAA, 0x80, 0x0E, 0x74};
    ASSERT_EQ(p.parseValueReply(battery.data(), 4, &value), 0);
    EXPECT_FLOAT_EQ(value, 3.7f);
    EXPECT_EQ(p.parseValueReply(encodeValueReply(4.2f).data(), 4, &value), 0);
    EXPECT_FLOAT_EQ(value, 4.2f);
    EXPECT_EQ(p.parseValueReply(battery.data(), 4, nullptr), 0);
    EXPECT_EQ(p.parseValueReply(encodeAck().data(), 3, &value), -2);
    EXPECT_EQ(p.parseValueReply(encodeStopReply().data(), 4, &value), -4);
}

TEST(Tavik25v2Protocol, SettingsCommandWithChannelFocus) {
    struct Case {
        const char* name;
        int32_t band;
        bool focus;
        float low, high;
        Bytes tail;  // bytes 5 to 11
    };
    // Byte 5 is the band, byte 7 the focus flag, and bytes 9 and 11 hold the first and last point.
    // A range is put in order and clamped to the band, so 2395 to 2412 gives 0 to 31 and 2300 to
    // 2600 gives 0 to 255. If nothing of it is left, or an end is NaN, the flag and both points
    // are zero.
    const Case cases[] = {
        {"2.4 GHz, no focus", 0, false, 2400, 2500, {0, 0, 0, 0, 0, 0, 0}},
        {"5 GHz, no focus", 1, false, 5200, 5300, {1, 0, 0, 0, 0, 0, 0}},
        {"focus clamped to the band start", 0, true, 2395, 2412, {0, 0, 1, 0, 0, 0, 31}},
        {"focus given high to low", 0, true, 2412, 2395, {0, 0, 1, 0, 0, 0, 31}},
        {"focus inside 5 GHz", 1, true, 5170, 5250, {1, 0, 1, 0, 17, 0, 59}},
        {"focus outside the band", 1, true, 5000, 5100, {1, 0, 0, 0, 0, 0, 0}},
        {"empty focus", 0, true, 2450, 2450, {0, 0, 0, 0, 0, 0, 0}},
        {"whole 2.4 GHz band", 0, true, 2300, 2600, {0, 0, 1, 0, 0, 0, 255}},
        {"focus not a number", 0, true, NAN, 2450, {0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        AppState& state = freshAppState();
        state.spectrumSettings.band = c.band;
        state.channelFocusActive = c.focus;
        state.channelFocusLowMHz = c.low;
        state.channelFocusHighMHz = c.high;
        AccessoryProtocolTavik25_v2 p;
        Bytes command(12, 0xEE);
        ASSERT_EQ(p.buildSettingsCommand(command.data(), 12, settingsCommandValues(state)), 12) << c.name;
        Bytes expected(12, 0);
        expected[0] = 0xAA, expected[1] = 0x0C, expected[2] = 0x02, expected[3] = 0x53, expected[4] = 1;
        std::copy(c.tail.begin(), c.tail.end(), expected.begin() + 5);
        EXPECT_EQ(command, expected) << c.name;
    }
    AppState& state = freshAppState();
    AccessoryProtocolTavik25_v2 p;
    Bytes command(12);
    // The counter in byte 4 is one byte and starts at 1 in a new protocol: 255 commands take it to
    // 255, and the 256th wraps it to 0.
    for (int i = 0; i < 256; ++i)
        p.buildSettingsCommand(command.data(), 12, settingsCommandValues(state));
    EXPECT_EQ(command[4], 0) << "after 255 earlier commands";
}

TEST(Tavik25v2Protocol, ScanConfigurationMasksAndFixedFields) {
    AccessoryProtocolTavik25_v2 p;
    struct Case {
        int32_t mode;
        std::vector<uint8_t> channels;
        uint32_t mask5;
        uint16_t mask2p4;
    };
    // In mode 3 each listed channel sets a bit. At 2.4 GHz the bit is the channel minus 1, so 1,
    // 6, 11 and 14 give 0x2421. The 5 GHz bits follow the order of the channels, from 36 at bit 0
    // through 144 at 19 and 149 at 20 to 165 at 24. Channels 0 and 34 set none. Modes 1 and 2 take
    // one whole band and ignore the list; 0 and 7 take both bands.
    const Case cases[] = {
        {3, {1, 6, 11, 36, 165, 14, 0, 34}, 0x01000001, 0x2421},
        {3, {40, 144, 149}, (1u << 1) | (1u << 19) | (1u << 20), 0},
        {3, {}, 0, 0},
        {1, {36}, 0, 0xFFFF},
        {2, {1}, 0xFFFFFFFF, 0},
        {0, {1}, 0xFFFFFFFF, 0xFFFF},
        {7, {}, 0xFFFFFFFF, 0xFFFF},
    };
    for (const Case& c : cases) {
        Bytes command(244, 0xEE);
        ASSERT_EQ(p.buildSsidScanCommand(command.data(), 244, c.mode, c.channels), 244);
        EXPECT_EQ(getU32LE(command.data() + 4), c.mask5) << c.mode;
        EXPECT_EQ(getU16LE(command.data() + 8), c.mask2p4) << c.mode;
        EXPECT_EQ(Bytes(command.begin(), command.begin() + 4), (Bytes{0xAA, 0x00, 0x07, 0x02}));
        Bytes fixed(command.begin() + 10, command.begin() + 24);
        EXPECT_EQ(fixed, (Bytes{0, 0, 0, 0, 100, 0, 0xFF, 0xFF, 1, 0, 255, 0, 0x80, 0}));
        EXPECT_EQ(getU16LE(command.data() + 62), 0xFFFF);
        EXPECT_TRUE(
            std::all_of(command.begin() + 64, command.begin() + 242, [](uint8_t b) { return b == 0; }));
        // The CRC covers the 242 bytes before it, so it has to be computed after everything else
        // is filled in. It is stored little-endian.
        EXPECT_EQ(getU16LE(command.data() + 242), crc16(command.data(), 242));
    }
    Bytes clear(244);
    ASSERT_EQ(p.buildScanClearCommand(clear.data(), 244), 244);
    EXPECT_EQ(clear[3], 0);
    EXPECT_EQ(getU32LE(clear.data() + 4), 0u);
    EXPECT_EQ(getU16LE(clear.data() + 14), 100);
    EXPECT_EQ(getU16LE(clear.data() + 16), 0xFFFF);
    EXPECT_TRUE(std::all_of(clear.begin() + 18, clear.begin() + 242, [](uint8_t b) { return b == 0; }));
    EXPECT_EQ(getU16LE(clear.data() + 242), crc16(clear.data(), 242));
    Bytes all(244);
    ASSERT_EQ(p.buildScanAllCommand1(all.data(), 244), 244);
    EXPECT_EQ(all[3], 1);
    EXPECT_EQ(getU32LE(all.data() + 4), 0xFFFFFFFFu);
    ASSERT_EQ(p.buildScanAllCommand2(all.data(), 244), 244);
    EXPECT_EQ(all[3], 2);
    EXPECT_EQ(p.buildScanAllCommand2(all.data(), 243), -1);
    EXPECT_EQ(p.buildScanClearCommand(nullptr, 244), -1);
    EXPECT_EQ(p.buildScanConfiguration(all.data(), 244, 4, 0, {}), 244);
    EXPECT_EQ(all[3], 5);
    Bytes stop(4);
    ASSERT_EQ(p.buildStopCommand1(stop.data(), 4), 4);
    EXPECT_EQ(stop, (Bytes{0xAA, 0x04, 0x06, 0x01}));
    ASSERT_EQ(p.buildStopCommand2(stop.data(), 4), 4);
    EXPECT_EQ(stop, (Bytes{0xAA, 0x04, 0x06, 0x02}));
    EXPECT_EQ(p.buildStopCommand1(stop.data(), 3), -1);
}

TEST(Tavik25v2Protocol, ScanBlockOfBeaconsBecomesAList) {
    Q7x q;
    // A beacon starts with 0x80 and has at least 36 bytes, a 24-byte header and 12 bytes of fixed
    // fields, so the 0x40 frame and the 35-byte one yield no entry.
    const Bytes block = encodeScanBlock({{6, -40, beacon(1, "first")},
                                         {11, -70, beacon(2, "second")},
                                         {1, -50, Bytes(40, 0x40)},              // probe request
                                         {1, -50, Bytes(35, 0x80)},              // shorter than a beacon
                                         {36, -45, beacon(1, "first again")}});  // same BSSID: replaces
    ScanResult r = feed(q.protocol, encodeScanFragments(block, 100));
    ASSERT_GT(r.results.size(), 1u);
    EXPECT_TRUE(std::all_of(r.results.begin(), r.results.end(), [](int32_t v) { return v == 0; }));
    EXPECT_TRUE(r.complete);
    EXPECT_FALSE(r.inProgress);
    ASSERT_EQ(r.list.size(), 2u);
    // The later beacon takes over the entry in its old place, so the list keeps the order of first
    // sightings.
    EXPECT_EQ(ssidOf(*r.list[0]), "first again");
    EXPECT_FLOAT_EQ(r.list[0]->rssi, -45.0f);
    EXPECT_EQ(r.list[0]->channel, 36) << "the channel it was heard on";
    EXPECT_EQ(r.list[0]->band, 1);
    EXPECT_EQ(ssidOf(*r.list[1]), "second");
    EXPECT_FLOAT_EQ(r.list[1]->rssi, -70.0f);
}

TEST(Tavik25v2Protocol, FragmentsBeforeTheLastYieldNothing) {
    Q7x q;
    const std::vector<Packet> fragments =
        encodeScanFragments(encodeScanBlock({{6, -40, beacon(1, "a")}, {6, -40, beacon(2, "b")}}), 60);
    ASSERT_GT(fragments.size(), 2u);
    ScanResult r = feed(q.protocol, std::vector<Packet>(fragments.begin(), fragments.end() - 1));
    EXPECT_FALSE(r.complete);
    EXPECT_TRUE(r.list.empty());
    // The earlier fragments went in through another call of feed, so only the protocol can have
    // kept them.
    r = feed(q.protocol, {fragments.back()});
    EXPECT_TRUE(r.complete);
    EXPECT_EQ(r.list.size(), 2u);
}

TEST(Tavik25v2Protocol, BrokenSetsCompleteWithoutAList) {
    const Bytes block = encodeScanBlock({{6, -40, beacon(1, "a")}, {6, -40, beacon(2, "b")}});
    const std::vector<Packet> f = encodeScanFragments(block, 120);
    ASSERT_EQ(f.size(), 3u);
    Packet badCrc = f[1];
    badCrc[7] ^= 0x01;
    Packet otherCount = f[1];
    otherCount[3] = 5;
    otherCount[6] = f[1][6];  // CRC covers the payload only
    const std::vector<Packet> running = encodeScanFragments(block, 120, true);
    struct Case {
        const char* name;
        std::vector<Packet> fragments;
    };
    // A set is taken only if its fragments come once each, in order, with one set size and from a
    // finished scan. A fragment in the wrong place is not sorted in but spoils the set.
    const Case cases[] = {
        {"a fragment lost", {f[0], f[2]}},
        {"a fragment doubled", {f[0], f[1], f[1], f[2]}},
        {"a fragment corrupted", {f[0], badCrc, f[2]}},
        {"fragments swapped", {f[0], f[2], f[1]}},
        {"no first fragment", {f[1], f[2]}},
        {"a fragment of another set size", {f[0], otherCount, f[2]}},
        {"the scan still running", {running[0], running[1], running[2]}},
    };
    for (const Case& c : cases) {
        Q7x q;
        ScanResult r = feed(q.protocol, c.fragments);
        EXPECT_TRUE(r.list.empty()) << c.name;
        // The next whole set is decoded again.
        ScanResult next = feed(q.protocol, f);
        // A first fragment begins a new set, so whatever the broken one left behind does not
        // matter.
        EXPECT_EQ(next.list.size(), 2u) << c.name;
        EXPECT_TRUE(next.complete) << c.name;
    }
}

TEST(Tavik25v2Protocol, CorruptedFragmentWritesOnlyTheProgressFlag) {
    Q7x q;
    // The limit of 10000 keeps the block in one fragment, marked as a scan still running; flipping
    // its last byte then breaks the CRC.
    Packet f = encodeScanFragments(encodeScanBlock({{6, -40, beacon(1, "a")}}), 10000, true).front();
    f.back() ^= 0xFF;
    bool inProgress = false, complete = true;
    AccessPointList list;
    EXPECT_EQ(
        q.protocol.parseSsidRecords(f.data(), static_cast<uint32_t>(f.size()), &inProgress, &complete, &list),
        0);
    // The progress flag is taken from the fragment even though the CRC fails, and the dropped
    // fragment is no error for the caller: the result is 0.
    EXPECT_TRUE(inProgress);
    EXPECT_TRUE(complete) << "left as it was";
}

TEST(Tavik25v2Protocol, HostileScanBlocks) {
    const Bytes good = encodeScanBlock({{6, -40, beacon(1, "a")}, {6, -40, beacon(2, "b")}});
    const auto withFrameLength = [&](uint16_t length) {
        Bytes block = good;
        // The second record's frame length, past the first record.
        const size_t second = 28 + 84 + beacon(1, "a").size();
        // The block header takes 28 bytes and each record 84 before its frame, the last two of
        // them holding the length of that frame.
        putU16LE(block.data() + second + 82, length);
        return block;
    };
    struct Case {
        const char* name;
        Bytes block;
        size_t entries;
    };
    Bytes wrongFormat = good;
    wrongFormat[0] = 2;
    Bytes countTooLarge = good;
    putU32LE(countTooLarge.data() + 24, static_cast<uint32_t>(good.size()));
    Bytes hugeCount = good;
    // Too large a count rejects the whole block rather than keeping what fits. For 0xFFFFFFFF,
    // adding the 28 header bytes in 32 bits would wrap to 27 and look small, so a bounds check has
    // to avoid that overflow.
    putU32LE(hugeCount.data() + 24, 0xFFFFFFFF);
    Bytes countShort = good;
    putU32LE(countShort.data() + 24, getU32LE(good.data() + 24) - 1);
    // A frame that runs past the end costs only its own record, and the one before it stays. The
    // last case has 27 bytes, one short of the block header.
    const Case cases[] = {
        {"as built", good, 2},
        {"frame running past the block", withFrameLength(0xFFFF), 1},
        {"frame one byte past the block", withFrameLength(static_cast<uint16_t>(beacon(2, "b").size() + 1)),
         1},
        {"block format other than 1", wrongFormat, 0},
        {"record count beyond the block", countTooLarge, 0},
        {"record count 2^32 - 1", hugeCount, 0},
        {"record count one short of the last frame", countShort, 1},
        {"header only", Bytes(good.begin(), good.begin() + 27), 0},
    };
    for (const Case& c : cases) {
        Q7x q;
        ScanResult r = feed(q.protocol, encodeScanFragments(c.block, 10000));
        // A rejected block still ends the scan, so a caller waiting for the flag is not held up.
        EXPECT_TRUE(r.complete) << c.name;
        EXPECT_EQ(r.list.size(), c.entries) << c.name;
    }
}

TEST(Tavik25v2Protocol, FragmentResultCodes) {
    Q7x q;
    const Packet f = encodeScanFragments(encodeScanBlock({{6, -40, beacon(1, "a")}})).front();
    bool inProgress = false, complete = false;
    AccessPointList list;
    const auto n = static_cast<uint32_t>(f.size());
    EXPECT_EQ(q.protocol.parseSsidRecords(nullptr, n, &inProgress, &complete, &list), -3);
    EXPECT_EQ(q.protocol.parseSsidRecords(f.data(), 7, &inProgress, &complete, &list), -2);
    EXPECT_EQ(q.protocol.parseSsidRecords(f.data(), n - 1, &inProgress, &complete, &list), -2);
    Packet noSync = f;
    noSync[0] = 0;
    EXPECT_EQ(q.protocol.parseSsidRecords(noSync.data(), n, &inProgress, &complete, &list), -1);
    EXPECT_EQ(q.protocol.parseSsidRecords(f.data(), n, nullptr, nullptr, nullptr), 0);
    // The same packet again still gives its entry, because a first fragment starts the set over.
    // The call before it shows that the outputs may be null.
    EXPECT_EQ(q.protocol.parseSsidRecords(f.data(), n, &inProgress, &complete, &list), 0);
    EXPECT_EQ(list.size(), 1u);
}

}  // namespace
