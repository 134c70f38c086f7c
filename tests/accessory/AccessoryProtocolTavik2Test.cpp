/*
 * Feeds encoder-built packets to AccessoryProtocolTavik2 and to the SSID record functions, then
 * compares the decoded values, result codes and command bytes with worked-out expectations. The
 * protocol object carries state: parseDeviceInfo stores the calibration that the later power,
 * spectrum, description and settings steps convert with, so those tests call it first. SSID
 * packets are parsed without a device info step. The two helpers at the top supply one device and
 * one access point, and the expected numbers throughout are derived from them, so changing a value
 * there means recalculating the checks.
 */
#include "accessory/AccessoryProtocolTavik2.h"
#include "accessory/SettingsCommandValues.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "ProtocolTestSupport.h"
#include "accessory/SsidRecord.h"
#include "core/AccessPoint.h"
#include "encoders/PacketEncoders.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Record = std::array<uint8_t, 64>;

// Calibration is value = raw * multiplier + offset. The small counts differ from one another, so a
// swapped field shows up as a wrong number instead of passing by chance.
Tavik2DeviceInfoFields comboDevice() {
    Tavik2DeviceInfoFields f;
    f.version = 9;
    f.candidate = 1;
    f.rfCount = 2;
    f.triggerCount = 3;
    f.sampleRateMsps = 4;
    f.power = true;
    f.fpgaProtocol = 5;
    f.fpgaVersion = 6;
    // Steps of 15 make bytes 00, 0f, 1e and so on up to f0 (16 * 15 = 240), which gives a leading
    // zero digit to print and a distinct value in each position.
    for (size_t i = 0; i < f.siliconId.size(); ++i)
        f.siliconId[i] = static_cast<uint8_t>(i * 15);
    f.powerMultiplier = 0.1f;
    f.powerOffset = -30.0f;
    f.spectrumMultiplier = 0.5f;
    f.spectrumOffset = -120.0f;
    f.rawNoise = 40;
    return f;
}

AccessPoint sampleAccessPoint() {
    AccessPoint ap;
    const char name[] = "Office";
    ap.ssidLength = 6;
    // Copies the six letters without the terminating zero; ssidLength alone says where the name
    // ends.
    std::copy(name, name + 6, ap.ssid.begin());
    ap.bssid = {0x10, 0x20, 0x30, 0x40, 0x50, 0x60};
    ap.channel = 11;
    ap.rssi = -57;
    ap.networkType = 1;
    ap.band = 0;
    ap.protocols = AccessPoint::Protocol80211n;
    ap.channelWidth = 40;
    ap.secondaryChannel = 2;
    ap.security = 4;
    ap.cipher = 2;
    ap.maxDataRate = 300000;
    return ap;
}

// Takes the record by value, so the caller's good copy stays usable. Adding one always breaks the
// sum, since 255 wraps to 0 and still differs from the right byte.
Record withChecksumOff(Record r) {
    r[63] = static_cast<uint8_t>(r[63] + 1);
    return r;
}

TEST(Tavik2Protocol, DeviceInformationLowersThePowerOffsetBy5dB) {
    AccessoryProtocolTavik2 p;
    HardwareInfo info;
    ASSERT_EQ(p.parseDeviceInfo(encodeTavik2DeviceInfo(comboDevice()).data(), 60, &info), 0);
    EXPECT_EQ(info.product, productCodeOf(ModelCode::TavikPro));
    EXPECT_EQ(info.version, 9);
    EXPECT_EQ(info.triggerCount, 3);
    EXPECT_EQ(info.fpgaProtocol, 6);
    EXPECT_EQ(info.siliconId, "000f1e2d3c4b5a69788796a5b4c3d2e1f0");
    EXPECT_EQ(info.hasSiliconId, 1);
    EXPECT_EQ(info.supportsSsidScan[1], 1);
    EXPECT_EQ(info.supportsSsidScan[0], 0);
    EXPECT_EQ(info.scanAlongsideSpectrum, 1);
    EXPECT_EQ(info.supportsAttenuation, 0);
    // No attenuation support goes together with an empty attenuation calibration table.
    EXPECT_EQ(info.calibAttenuationCount, 0u);
    EXPECT_EQ(info.powerTracePoints, 1000);
    EXPECT_EQ(info.sweepPoints[HardwareInfo::Band2p4GHz], 256);
    EXPECT_EQ(info.waterfallBins[HardwareInfo::Band2p4GHz], 245);
    // Levels run from the noise floor to the top raw value: 255 - 40 + 1 = 216.
    EXPECT_EQ(info.levelCounts[HardwareInfo::Band2p4GHz], 216);
    EXPECT_FLOAT_EQ(info.ssidDelaySeconds, 110.0f);
    // The device sends -30 and the parser stores -35. The range below and the trace samples
    // further down rest on the lowered offset.
    EXPECT_FLOAT_EQ(info.calibPower.offset, -35.0f);
    EXPECT_FLOAT_EQ(info.powerRangeLow, -35.0f);
    // Highest raw byte: 255 * 0.1 - 35 = -9.5.
    EXPECT_FLOAT_EQ(info.powerRangeHigh, -9.5f);
    // The low end is the noise floor, not raw 0: 40 * 0.5 - 120 = -100. The high end is 255 * 0.5
    // - 120 = 7.5.
    EXPECT_FLOAT_EQ(info.range2p4GHz.minimum, -100.0f);
    EXPECT_FLOAT_EQ(info.range2p4GHz.maximum, 7.5f);
    EXPECT_EQ(info.noiseFloor2p4GHz, 40);
    // A band this device lacks has NaN calibration, so callers must test with isnan and not
    // compare with zero.
    EXPECT_TRUE(std::isnan(info.calib5GHz.multiplier));

    float samples[1000];
    int32_t count = 0;
    // Starting at 9, a value not expected below, proves that the parser writes both outputs.
    uint8_t segment = 9, triggered = 9;
    const Packet power = encodeTavik2PowerTrace(0, false, repeated(1000, 50));
    ASSERT_EQ(p.parsePowerTrace(power.data(), 1254, samples, 1000, &count, &segment, &triggered), 0);
    EXPECT_EQ(count, 1000);
    EXPECT_EQ(triggered, 0);
    EXPECT_FLOAT_EQ(samples[999], 50 * 0.1f - 35.0f);
    // One byte short of the 1254 accepted above is refused with -2, and segment is then set to
    // 0xFF so that an old segment number cannot be mistaken for a new one.
    EXPECT_EQ(p.parsePowerTrace(power.data(), 1253, samples, 1000, &count, &segment, &triggered), -2);
    EXPECT_EQ(segment, 0xFF);

    float points[256];
    int32_t band = 0;
    Bytes raw = repeated(256, 0);
    // One point above the floor, the rest below it, to show both conversion paths in a single
    // sweep.
    raw[255] = 100;
    const Packet spectrum = encodeTavik2Spectrum(raw);
    ASSERT_EQ(p.parseSpectrum(spectrum.data(), 260, points, 256, &count, &band, &segment), 0);
    EXPECT_EQ(count, 256);
    EXPECT_EQ(band, 1);
    EXPECT_EQ(segment, 0);
    // Raw 0 would convert to -120, but points under the noise floor are raised to it, hence -100.
    EXPECT_FLOAT_EQ(points[0], -100.0f);
    // 100 * 0.5 - 120 = -70, above the floor and therefore left as converted.
    EXPECT_FLOAT_EQ(points[255], -70.0f);
    // The packet is whole here; -2 also reports an output buffer too small for the 256 points.
    EXPECT_EQ(p.parseSpectrum(spectrum.data(), 260, points, 255, &count, &band, &segment), -2);

    const std::string text = p.description();
    EXPECT_EQ(text.substr(0, 30), "Product Name: Tavik-Pro Combo\n");
    EXPECT_NE(text.find("NumRF: 2\n"), std::string::npos);
    EXPECT_NE(text.find("Silicon ID: 000f1e2d3c4b5a69788796a5b4c3d2e1f0\n"), std::string::npos);
    EXPECT_NE(text.find("Spectrum (M,b): (0.50000,-120.00000)\nRSSI Noise: -100.00000dBm (40)\n"
                        "Power (M,b): (0.10000,-35.00000)\n"),
              std::string::npos)
        << text;
}

TEST(SsidRecord, SecurityWordTable) {
    // One security word with the pair it must decode to; -1 stands for a value that could not be
    // determined.
    struct Case {
        uint32_t word;
        int32_t security, cipher;
    };
    // Bits 20, 21, 22 and 0 choose the security value and bits 1 and 2 the cipher. When bits 20
    // and 21 are both set, 20 wins and gives 1; cipher bits 1 and 2 together give 3. All ones is a
    // special word that yields -1 for both.
    const Case cases[] = {
        {0xFFFFFFFF, -1, -1},
        {0, 0, 0},
        {1u << 20, 1, 0},
        {(1u << 1) | (1u << 2) | (1u << 20) | (1u << 21), 1, 3},
        {(1u << 21) | (1u << 1), 3, 1},
        {(1u << 22) | (1u << 2), 4, 2},
        {1u << 22, 4, -1},
        {1u << 0, 2, -1},
        {1u << 5, -1, -1},
        {1u << 1, -1, 1},
    };
    for (const Case& c : cases) {
        // 9 appears nowhere in the table, so an output left unwritten fails the comparison.
        int32_t security = 9, cipher = 9;
        decodeSecurityWord(c.word, security, cipher);
        EXPECT_EQ(security, c.security) << std::hex << c.word;
        EXPECT_EQ(cipher, c.cipher) << std::hex << c.word;
        // These four words are left out of the way back because decoding loses information. Bit 5
        // gives (-1, -1), the same pair as 0xFFFFFFFF, and the word with bits 20 and 21 gives 1,
        // which no longer tells that bit 21 was set.
        if (c.word != (1u << 5) && c.word != (1u << 22) && c.word != (1u << 0) &&
            c.word != ((1u << 1) | (1u << 2) | (1u << 20) | (1u << 21))) {
            EXPECT_EQ(securityWordFor(c.security, c.cipher), c.word);
        }
    }
}

TEST(Tavik2Protocol, SsidRecordsDecodeAndRoundTrip) {
    AccessoryProtocolTavik2 p;
    const AccessPoint ap = sampleAccessPoint();
    // The trailing true is the running flag, which the parser must hand back; the checksum test
    // below sends false.
    const Packet packet = encodeTavik2SsidRecords({encodeSsidRecord(ap, SsidRecordFlavour::Pro)}, true);
    bool running = false, complete = false;
    AccessPointList list;
    ASSERT_EQ(
        p.parseSsidRecords(packet.data(), static_cast<uint32_t>(packet.size()), &running, &complete, &list),
        0);
    EXPECT_TRUE(running);
    EXPECT_TRUE(complete);
    ASSERT_EQ(list.size(), 1u);
    const AccessPoint& got = *list[0];
    EXPECT_EQ(std::string(got.ssid.begin(), got.ssid.begin() + got.ssidLength), "Office");
    EXPECT_EQ(got.bssid, ap.bssid);
    EXPECT_EQ(got.channel, 11);
    EXPECT_FLOAT_EQ(got.rssi, -57.0f);
    EXPECT_EQ(got.networkType, 1);
    EXPECT_EQ(got.band, 0);
    EXPECT_EQ(got.protocols, AccessPoint::Protocol80211n);
    EXPECT_EQ(got.channelWidth, 40);
    EXPECT_EQ(got.secondaryChannel, 2);
    EXPECT_EQ(got.security, 4);
    EXPECT_EQ(got.cipher, 2);
    EXPECT_EQ(got.maxDataRate, 300000u);
    // Values the sample does not set must come out as zero, not as leftovers.
    EXPECT_EQ(got.channelSegment1, 0u);
    EXPECT_EQ(got.lastSeen, 0);
}

TEST(Tavik2Protocol, SsidRecordFieldsFromHandBuiltBytes) {
    // Each case alters a few bytes of a valid record and checks the fields that depend on them, so
    // the byte offsets here document the record layout.
    struct Case {
        const char* name;
        std::function<void(Record&)> edit;
        std::function<void(const AccessPoint&)> check;
    };
    // Byte 12 is the SSID length and the name starts at byte 13; a zero first character makes the
    // network hidden, and the 'x' after it must not be copied. In byte 10, bits 2-3 hold the width
    // code and bits 0-1 the secondary channel: 0x0D is 11 01, so 40 MHz and 1, while 0x06 is 01
    // 10, so 10 MHz and 2. Secondary code 11 reads as 0. Bytes 2-3 are a signed big-endian level:
    // 0xFF9C is -100.
    const Case cases[] = {
        {"hidden network", [](Record& r) { r[12] = 5, r[13] = 0, r[14] = 'x'; },
         [](const AccessPoint& a) {
             EXPECT_EQ(a.ssidLength, 0);
             EXPECT_EQ(a.ssid[1], 0);
         }},
        {"SSID length above 32 is capped", [](Record& r) { r[12] = 200; },
         [](const AccessPoint& a) { EXPECT_EQ(a.ssidLength, 32); }},
        {"channel information 0x0D00", [](Record& r) { r[10] = 0x0D, r[11] = 0x00; },
         [](const AccessPoint& a) {
             EXPECT_EQ(a.channelWidth, 40);
             EXPECT_EQ(a.secondaryChannel, 1);
         }},
        {"width code 00 is unknown", [](Record& r) { r[10] = 0x03; },
         [](const AccessPoint& a) {
             EXPECT_EQ(a.channelWidth, -1);
             EXPECT_EQ(a.secondaryChannel, 0);
         }},
        {"width code 01 is 10 MHz", [](Record& r) { r[10] = 0x06; },
         [](const AccessPoint& a) {
             EXPECT_EQ(a.channelWidth, 10);
             EXPECT_EQ(a.secondaryChannel, 2);
         }},
        {"mode code 3 has no mode", [](Record& r) { r[45] = 3; },
         [](const AccessPoint& a) { EXPECT_EQ(a.protocols, 0); }},
        {"mode code 1 is b", [](Record& r) { r[45] = 1; },
         [](const AccessPoint& a) { EXPECT_EQ(a.protocols, AccessPoint::Protocol80211b); }},
        {"band byte 0 is 5 GHz", [](Record& r) { r[46] = 0; },
         [](const AccessPoint& a) { EXPECT_EQ(a.band, 1); }},
        {"band byte 7 is 2.4 GHz", [](Record& r) { r[46] = 7; },
         [](const AccessPoint& a) { EXPECT_EQ(a.band, 0); }},
        {"network type codes", [](Record& r) { r[47] = 1; },
         [](const AccessPoint& a) { EXPECT_EQ(a.networkType, 0); }},
        {"unknown network type", [](Record& r) { r[47] = 9; },
         [](const AccessPoint& a) { EXPECT_EQ(a.networkType, 3); }},
        {"negative level", [](Record& r) { r[2] = 0xFF, r[3] = 0x9C; },
         [](const AccessPoint& a) { EXPECT_FLOAT_EQ(a.rssi, -100.0f); }},
    };
    const Record base = encodeSsidRecord(sampleAccessPoint(), SsidRecordFlavour::Pro);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new copy for each case keeps earlier edits from leaking into later ones.
        Record r = base;
        c.edit(r);
        // The edit has spoiled the checksum, so it is rebuilt here; otherwise the record would be
        // rejected before its fields could be checked. All 64 bytes must add up to 0 modulo 256.
        // With a sum of 0, 0x100 is cut down to 0, which is still right.
        uint8_t sum = 0;
        for (size_t i = 0; i < 63; ++i)
            sum = static_cast<uint8_t>(sum + r[i]);
        r[63] = static_cast<uint8_t>(0x100 - sum);
        auto ap = decodeSsidRecord(r.data(), 0, SsidRecordFlavour::Pro);
        ASSERT_NE(ap, nullptr);
        c.check(*ap);
    }
}

TEST(Tavik2Protocol, BadChecksumSkipsOnlyThatRecord) {
    AccessoryProtocolTavik2 p;
    const Record good = encodeSsidRecord(sampleAccessPoint(), SsidRecordFlavour::Pro);
    // The bad record comes first, so the good one is found only if parsing carries on past the
    // failure.
    const Packet packet = encodeTavik2SsidRecords({withChecksumOff(good), good}, false);
    // running starts as true to show that the packet's false is written over it.
    bool running = true, complete = false;
    AccessPointList list;
    testing::internal::CaptureStdout();
    ASSERT_EQ(
        p.parseSsidRecords(packet.data(), static_cast<uint32_t>(packet.size()), &running, &complete, &list),
        0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "!!!!!SSID: 0 Checksum failed.\n");
    EXPECT_FALSE(running);
    EXPECT_EQ(list.size(), 1u);
}

TEST(Tavik2Protocol, SsidPacketResultCodes) {
    AccessoryProtocolTavik2 p;
    const Record good = encodeSsidRecord(sampleAccessPoint(), SsidRecordFlavour::Pro);
    const Packet two = encodeTavik2SsidRecords({good, good}, false);
    const Packet none = encodeTavik2SsidRecords({}, false);
    bool running = false, complete = false;
    AccessPointList list;
    // A leftover entry, to prove that parsing replaces the list's contents and does not append to
    // them.
    list.push_back(std::make_unique<AccessPoint>());
    // With no records the packet is its 4-byte header alone, which is also the shortest length
    // accepted.
    EXPECT_EQ(p.parseSsidRecords(none.data(), 4, &running, &complete, &list), 0);
    EXPECT_TRUE(list.empty()) << "no record: no list";
    EXPECT_TRUE(complete);
    EXPECT_EQ(p.parseSsidRecords(nullptr, 4, &running, &complete, &list), -3);
    EXPECT_EQ(p.parseSsidRecords(none.data(), 3, &running, &complete, &list), -2);
    EXPECT_EQ(
        p.parseSsidRecords(two.data(), static_cast<uint32_t>(two.size()) - 1, &running, &complete, &list), -2)
        << "the count says more than the bytes hold";
    // The failed calls above added no partial results, not even the first record of the cut
    // packet, which was complete.
    EXPECT_TRUE(list.empty());
    Packet noSync = none;
    noSync[0] = 0x55;
    EXPECT_EQ(p.parseSsidRecords(noSync.data(), 4, &running, &complete, &list), -1);
    // The list is optional: a null one still gives success, unlike a null packet, which gives -3.
    EXPECT_EQ(p.parseSsidRecords(two.data(), static_cast<uint32_t>(two.size()), &running, &complete, nullptr),
              0);
}

TEST(Tavik2Protocol, SettingsCommandCountsTimeScalesFromTheSlowEnd) {
    struct Case {
        const char* name;
        std::function<void(AppState&)> configure;
        Bytes expected;
    };
    // Shared by the analog and rolling cases, so that their differing bytes come from the rolling
    // scale setup alone.
    const auto power = [](AppState& s) {
        s.commonSettings.spectrumMode = 0;
        s.powerSettings.timeScaleIndex = 3;
        s.powerSettings.triggerOnPower = 1;
        s.powerSettings.triggerAuto = 0;
        s.powerSettings.analogSlope = 1;
        s.powerSettings.analogLevel = -25.0f;  // (-25 + 35) / 0.1 = 100
        s.powerSettings.triggerPosition = 0.0f;
        s.powerSettings.triggerHoldoff = 0.0f;
    };
    // Byte 5 is the last scale index minus the chosen one: 17 - 0 = 17, 17 - 17 = 0 and 17 - 3 =
    // 14. The rolling case has 17 scales, so its last index is 16 and the byte is 16 - 3 = 13.
    // There the level is dropped, byte 9 becomes 2, and position and hold-off shrink to 1.
    const Case cases[] = {
        {"spectrum mode, index 0",
         [](AppState& s) { s.powerSettings.timeScaleIndex = 0; },
         {0xAA, 0x14, 0x02, 0x53, 1, 17, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"spectrum mode, index 17",
         [](AppState& s) { s.powerSettings.timeScaleIndex = 17; },
         {0xAA, 0x14, 0x02, 0x53, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        // 1,000 samples over 1 s: position 500, hold-off raised to it.
        {"analog trigger", power, {0xAA, 0x14, 0x02, 0x53, 1,    14,   0, 100, 1,    0,
                                   0,    0,    0,    0,    0x01, 0xF4, 0, 0,   0x01, 0xF4}},
        {"rolling mode",
         [&](AppState& s) {
             power(s);
             s.hardwareInfo.timeScales.assign(17, 1.0f);
             s.hardwareInfo.rollingScaleIndex = 4;
             s.hardwareInfo.rollingBaseScaleIndex = 4;
         },
         {0xAA, 0x14, 0x02, 0x53, 1, 13, 0, 0, 0, 2, 0, 0, 0, 0, 0, 1, 0, 0, 0, 1}},
    };
    for (const Case& c : cases) {
        AppState& state = freshAppState();
        // Set before configure runs; the analog case takes its position of 500 from these 1000
        // points.
        state.hardwareInfo.powerTracePoints = 1000;
        c.configure(state);
        // A new object for each case restarts the sequence number, which is why byte 4 is 1 in all
        // the expected commands.
        AccessoryProtocolTavik2 p;
        // Needed for the -35 offset behind the trigger level byte. The null info shows that the
        // calibration is kept in the object even when the caller wants no copy.
        ASSERT_EQ(p.parseDeviceInfo(encodeTavik2DeviceInfo(comboDevice()).data(), 60, nullptr), 0);
        // The filler differs from the zeros expected, so a byte the builder skips is noticed.
        Bytes command(20, 0xEE);
        ASSERT_EQ(p.buildSettingsCommand(command.data(), 20, settingsCommandValues(state)), 20) << c.name;
        EXPECT_EQ(command, c.expected) << c.name;
    }
}

}  // namespace
