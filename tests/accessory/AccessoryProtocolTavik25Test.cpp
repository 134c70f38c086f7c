/*
 * Checks how the Tavik25 protocol class turns packets of a dual-band model into hardware
 * information, spectrum points and access points, and how it builds the settings command. Device
 * information comes first where levels matter, because the parser keeps its calibration and noise
 * bytes and applies them to later sweeps; scan records need no such preparation. Packets come
 * mostly from the test encoders, and the demo network test also depends on the shared application
 * state.
 */
#include "accessory/AccessoryProtocolTavik25.h"
#include "accessory/SettingsCommandValues.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ProtocolTestSupport.h"
#include "core/AccessPoint.h"
#include "encoders/PacketEncoders.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Record = std::array<uint8_t, 64>;

// A level in dBm is the multiplier times the raw byte plus the offset, so these noise bytes give
// floors of 0.5 * 30 - 120 = -105 at 2.4 GHz and 0.25 * 40 - 110 = -100 at 5 GHz. The tests below
// expect those figures.
DualBandDeviceInfoFields dualBand() {
    DualBandDeviceInfoFields f;
    f.version = 2;
    f.candidate = 3;
    for (size_t i = 0; i < 12; ++i)
        f.siliconId[i] = static_cast<uint8_t>(0xA0 + i);
    f.multiplier2p4 = 0.5f;
    f.offset2p4 = -120.0f;
    f.rawNoise2p4 = 30;
    f.multiplier5 = 0.25f;
    f.offset5 = -110.0f;
    f.rawNoise5 = 40;
    return f;
}

AccessPoint vhtAccessPoint(uint32_t segment1, uint32_t segment2) {
    AccessPoint ap;
    ap.bssid = {0x02, 0x11, 0x22, 0x33, 0x44, 0x55};
    ap.ssidLength = 3;
    ap.ssid[0] = 'L', ap.ssid[1] = 'a', ap.ssid[2] = 'b';
    ap.channel = 36;
    ap.band = 1;
    ap.protocols = AccessPoint::Protocol80211a | AccessPoint::Protocol80211n | AccessPoint::Protocol80211ac;
    ap.channelWidth = 40;
    ap.secondaryChannel = 1;
    ap.channelSegment1 = segment1;
    ap.channelSegment2 = segment2;
    ap.security = 4;
    ap.cipher = 2;
    ap.rssi = -61;
    ap.networkType = 1;
    return ap;
}

// The running flag starts as true, so the check that it is false proves that the parser writes it.
// The protocol is new on each call, so nothing carries over from one packet to the next.
AccessPointList decodeRecords(const std::vector<Record>& records, bool* complete = nullptr) {
    AccessoryProtocolTavik25 p;
    const Packet packet = encodeTavik25SsidRecords(records, false);
    bool running = true, done = false;
    AccessPointList list;
    EXPECT_EQ(p.parseSsidRecords(packet.data(), static_cast<uint32_t>(packet.size()), &running, &done, &list),
              0);
    EXPECT_FALSE(running);
    if (complete)
        *complete = done;
    return list;
}

TEST(Tavik25Protocol, DeviceInformationOfBothBands) {
    AccessoryProtocolTavik25 p;
    HardwareInfo info;
    ASSERT_EQ(p.parseDeviceInfo(encodeTavik25DeviceInfo(dualBand()).data(), 56, &info), 0);
    EXPECT_TRUE(p.supportsSsidScan());
    EXPECT_TRUE(p.supportsSpectrum());
    EXPECT_FALSE(p.supportsPower());
    EXPECT_EQ(info.product, productCodeOf(ModelCode::TavikJ4x));
    EXPECT_EQ(info.siliconId, "a0a1a2a3a4a5a6a7a8a9aaab");
    EXPECT_EQ(info.supports2p4GHz, 1);
    EXPECT_EQ(info.supports5GHz, 1);
    EXPECT_EQ(info.supportsSsidScan[0], 0);
    EXPECT_EQ(info.supportsSsidScan[1], 1);
    EXPECT_EQ(info.supportsSsidScan[2], 1);
    EXPECT_EQ(info.scanAlongsideSpectrum, 0);
    EXPECT_EQ(info.requiresAuthentication, 0);
    EXPECT_EQ(info.sweepPoints[HardwareInfo::SubGHz], 0);
    EXPECT_EQ(info.sweepPoints[HardwareInfo::Band5GHz], 512);
    EXPECT_EQ(info.waterfallBins[HardwareInfo::Band2p4GHz], 245);
    // The count covers the raw values from the noise byte up to 255: 256 - 30 = 226 and 256 - 40 =
    // 216. Raw 255 also sets the top of the range, 0.5 * 255 - 120 = 7.5.
    EXPECT_EQ(info.levelCounts[HardwareInfo::Band2p4GHz], 226);
    EXPECT_EQ(info.levelCounts[HardwareInfo::Band5GHz], 216);
    EXPECT_FLOAT_EQ(info.sweepSeconds[HardwareInfo::Band5GHz], 1.25f);
    EXPECT_FLOAT_EQ(info.ssidIntervalSeconds, 4.0f);
    EXPECT_TRUE(info.timeScales.empty());
    EXPECT_EQ(info.rollingScaleIndex, -1);
    EXPECT_FLOAT_EQ(info.range2p4GHz.minimum, -105.0f);
    EXPECT_FLOAT_EQ(info.range2p4GHz.maximum, 7.5f);
    EXPECT_FLOAT_EQ(info.range5GHz.minimum, -100.0f);
    EXPECT_FLOAT_EQ(info.calib5GHz.multiplier, 0.25f);
    EXPECT_EQ(info.noiseFloor5GHz, 40);
    EXPECT_TRUE(std::isnan(info.powerRangeLow));
    EXPECT_TRUE(std::isnan(info.calibPower.multiplier));
    EXPECT_EQ(p.description(),
              "Product Name: Tavik J4x\nProduct Id: 7\nVersion No: 2\nCandidate: 3\n"
              "spectrum (2.4GHz): Enabled\nspectrum (5GHz): Enabled\nSSID: Enabled\n"
              "Spectrum 2.4 Ghz (M,b): (0.50000,-120.00000)\nNoise: 2.4GHz:-105.00000dBm (30)\n"
              "Spectrum 5 Ghz (M,b): (0.25000,-110.00000)\nNoise: 5 GHz:-100.00000dBm (40)\n");
}

TEST(Tavik25Protocol, OnlyAnUpperCaseSMarksABand) {
    Packet packet = encodeTavik25DeviceInfo(dualBand());
    // Byte 10 marks the 5 GHz band. Without the upper-case mark its range and calibration stay NaN
    // and its noise 0, although the packet still holds the numbers.
    packet[10] = 's';
    AccessoryProtocolTavik25 p;
    HardwareInfo info;
    ASSERT_EQ(p.parseDeviceInfo(packet.data(), 56, &info), 0);
    EXPECT_EQ(info.supports2p4GHz, 1);
    EXPECT_EQ(info.supports5GHz, 0);
    EXPECT_EQ(info.supportsSsidScan[2], 0);
    EXPECT_TRUE(std::isnan(info.range5GHz.minimum));
    EXPECT_TRUE(std::isnan(info.calib5GHz.offset));
    EXPECT_EQ(info.noiseFloor5GHz, 0);
}

TEST(Tavik25Protocol, SpectrumOfEitherBandAndTheStatusPacket) {
    AccessoryProtocolTavik25 p;
    ASSERT_EQ(p.parseDeviceInfo(encodeTavik25DeviceInfo(dualBand()).data(), 56, nullptr), 0);
    std::vector<float> points(512, 1.0f);
    int32_t count = 9, band = 9;
    uint8_t segment = 9;
    struct Case {
        const char* name;
        Packet packet;
        uint32_t capacity;
        int32_t result, count, band;
        float first, last;
    };
    // Raw 200 becomes 0.25 * 200 - 110 = -60, while raw 0 would be -110 and is lifted to the floor
    // of -100.
    Bytes raw5 = repeated(512, 200);
    raw5[0] = 0;
    const Case cases[] = {
        {"2.4 GHz", encodeDualBandSpectrum(0, 0, repeated(256, 100)), 512, 0, 256, 1, -70.0f, -70.0f},
        {"5 GHz", encodeDualBandSpectrum(1, 0, raw5), 512, 0, 512, 2, -100.0f, -60.0f},
        {"5 GHz into 511 points", encodeDualBandSpectrum(1, 0, raw5), 511, -2, 0, 9, 0, 0},
        {"status packet", encodeSpectrumStatus(), 512, 0, 0, 9, 0, 0},
        {"4 bytes without the status bits", Bytes{0xAA, 0xA2, 0x00, 0x00}, 512, -2, 0, 9, 0, 0},
        {"unknown band byte", Bytes{0xAA, 0xA0, 0x02, 0x00}, 512, -99, 0, 9, 0, 0},
        {"another type", Bytes{0xAA, 0xC0, 0x00, 0x00}, 512, -4, 9, 9, 0, 0},
        {"two bytes", Bytes{0xAA, 0xA0}, 512, -2, 9, 9, 0, 0},
        {"no sync", Bytes{0x55, 0xA0, 0x00}, 512, -1, 9, 9, 0, 0},
    };
    for (const Case& c : cases) {
        // No case produces a nine, so it shows which outputs a call left alone. The band is
        // written only with an accepted sweep. The count is already zeroed when the sweep size,
        // the status bits or the band byte are refused, but not when the sync, the type or the
        // minimum length fails.
        count = 9, band = 9;
        const int32_t result = p.parseSpectrum(c.packet.data(), static_cast<uint32_t>(c.packet.size()),
                                               points.data(), c.capacity, &count, &band, &segment);
        EXPECT_EQ(result, c.result) << c.name;
        EXPECT_EQ(count, c.count) << c.name;
        EXPECT_EQ(band, c.band) << c.name;
        if (c.result == 0 && c.count > 0) {
            EXPECT_FLOAT_EQ(points[0], c.first) << c.name;
            EXPECT_FLOAT_EQ(points[static_cast<size_t>(c.count) - 1], c.last) << c.name;
        }
    }
    EXPECT_EQ(
        p.parseSpectrum(encodeDualBandSpectrum(0, 0, {}).data(), 260, nullptr, 512, &count, &band, &segment),
        -3);
}

TEST(Tavik25Protocol, TwentyRecordsMeanMoreFollow) {
    // Twenty copies of one record give twenty entries, so records with the same BSSID are not
    // merged here. A packet of twenty leaves the list open, and one of nineteen closes it.
    const Record r = encodeSsidRecord(vhtAccessPoint(42, 0), SsidRecordFlavour::DualBand);
    bool complete = true;
    EXPECT_EQ(decodeRecords(std::vector<Record>(20, r), &complete).size(), 20u);
    EXPECT_FALSE(complete);
    EXPECT_EQ(decodeRecords(std::vector<Record>(19, r), &complete).size(), 19u);
    EXPECT_TRUE(complete);
}

TEST(Tavik25Protocol, RecordsCarryModeBitsAndVhtWidths) {
    struct Case {
        uint32_t segment1, segment2;
        int32_t width;
    };
    // Segment 2 counts as unused at 0 or 255; then segment 1 decides, 42 being the centre of an 80
    // MHz block and 50 or 114 that of a 160 MHz one. With both in use, 42 with 50 or 155 gives
    // 160, but 42 and 44 lie too close together and keep the record's own 40. So does a segment 1
    // that is no such centre, for instance 36.
    const Case cases[] = {{42, 0, 80},    {42, 255, 80}, {50, 0, 160}, {114, 255, 160}, {42, 50, 160},
                          {42, 155, 160}, {42, 44, 40},  {36, 0, 40},  {0, 42, 40},     {255, 0, 40}};
    for (const Case& c : cases) {
        const AccessPointList list = decodeRecords(
            {encodeSsidRecord(vhtAccessPoint(c.segment1, c.segment2), SsidRecordFlavour::DualBand)});
        ASSERT_EQ(list.size(), 1u);
        EXPECT_EQ(list[0]->channelWidth, c.width) << c.segment1 << "/" << c.segment2;
        EXPECT_EQ(list[0]->channelSegment1, c.segment1);
        EXPECT_EQ(list[0]->channelSegment2, c.segment2);
        EXPECT_EQ(list[0]->protocols, vhtAccessPoint(0, 0).protocols);
    }
    // The segments count only for an 802.11ac network in the 5 GHz band; if either condition
    // fails, the recorded 40 MHz stays.
    AccessPoint noAc = vhtAccessPoint(42, 0);
    noAc.protocols = AccessPoint::Protocol80211n;
    EXPECT_EQ(decodeRecords({encodeSsidRecord(noAc, SsidRecordFlavour::DualBand)})[0]->channelWidth, 40);
    AccessPoint in2p4 = vhtAccessPoint(42, 0);
    in2p4.band = 0;
    EXPECT_EQ(decodeRecords({encodeSsidRecord(in2p4, SsidRecordFlavour::DualBand)})[0]->channelWidth, 40);
    Record highBits = encodeSsidRecord(vhtAccessPoint(0, 0), SsidRecordFlavour::DualBand);
    highBits[45] = static_cast<uint8_t>(highBits[45] | 0xE0);
    // The last byte gives back what byte 45 gained, so the byte sum of the record is unchanged and
    // only the three extra bits are under test.
    highBits[63] = static_cast<uint8_t>(highBits[63] - 0xE0);
    EXPECT_EQ(decodeRecords({highBits})[0]->protocols, vhtAccessPoint(0, 0).protocols) << "bits 7-5 ignored";
}

TEST(Tavik25Protocol, EmptyRecordsAreSkippedSilently) {
    AccessPoint zeroBssid = vhtAccessPoint(0, 0);
    zeroBssid.bssid = {};
    AccessPoint channel0 = vhtAccessPoint(0, 0);
    channel0.channel = 0;
    AccessPoint channel255 = vhtAccessPoint(0, 0);
    channel255.channel = 255;
    testing::internal::CaptureStdout();
    const AccessPointList list =
        decodeRecords({encodeSsidRecord(zeroBssid, SsidRecordFlavour::DualBand),
                       encodeSsidRecord(channel0, SsidRecordFlavour::DualBand),
                       encodeSsidRecord(channel255, SsidRecordFlavour::DualBand),
                       encodeSsidRecord(vhtAccessPoint(0, 0), SsidRecordFlavour::DualBand)});
    // Reading the capture also ends it, so it comes before the ASSERT, whose early return would
    // leave standard output redirected. The skipped records do not fail the packet either, since
    // decodeRecords expects the result 0.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]->channel, 36);
}

TEST(Tavik25Protocol, DemoNetworkIsNamedOnlyWithoutAnAccessory) {
    AppState& state = freshAppState();
    AccessPoint demo = vhtAccessPoint(0, 0);
    demo.bssid = {0xE0, 0x91, 0xF5, 0x76, 0x83, 0x23};
    const Record r = encodeSsidRecord(demo, SsidRecordFlavour::DualBand);
    const auto name = [](const AccessPoint& ap) {
        return std::string(ap.ssid.begin(), ap.ssid.begin() + ap.ssidLength);
    };
    const AccessPointList demoList = decodeRecords({r});
    EXPECT_EQ(name(*demoList[0]), "Free WiFi");
    EXPECT_EQ(demoList[0]->ssid[9], 0);
    // The parser looks at the connection flag in the shared state on each call, so the same record
    // now keeps its own SSID.
    state.accessoryConnected = true;
    EXPECT_EQ(name(*decodeRecords({r})[0]), "Lab");
    state.accessoryConnected = false;
    demo.bssid[5] = 0x24;
    EXPECT_EQ(name(*decodeRecords({encodeSsidRecord(demo, SsidRecordFlavour::DualBand)})[0]), "Lab");
}

TEST(Tavik25Protocol, SettingsCommandNamesTheBand) {
    AppState& state = freshAppState();
    AccessoryProtocolTavik25 p;
    // The 0xEE filling shows that the unused tail is written as zero. Byte 4 counts the commands
    // of this protocol object, 1 and then 2. Byte 5 is 1 for band 1 but 0 for band 2, so the
    // setting is not simply copied.
    Bytes command(8, 0xEE);
    state.spectrumSettings.band = 1;
    ASSERT_EQ(p.buildSettingsCommand(command.data(), 8, settingsCommandValues(state)), 8);
    EXPECT_EQ(command, (Bytes{0xAA, 0x08, 0x02, 0x53, 1, 1, 0, 0}));
    state.spectrumSettings.band = 2;
    ASSERT_EQ(p.buildSettingsCommand(command.data(), 8, settingsCommandValues(state)), 8);
    EXPECT_EQ(command, (Bytes{0xAA, 0x08, 0x02, 0x53, 2, 0, 0, 0}));
}

}  // namespace
