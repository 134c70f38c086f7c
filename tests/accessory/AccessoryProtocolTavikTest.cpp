/*
 * Checks how the Tavik protocol class turns device packets into calibrated values, and an
 * application state into its 32-byte settings command. Packets come from the test encoders and go
 * through the parse methods, which return 0 on success and a negative code for each kind of fault.
 * Where power samples or trigger levels are expected, device information has to be parsed first,
 * because it hands the object the power multiplier and offset; the spectrum pair is a class
 * constant. The object also counts the commands it has built, so the settings cases start from a
 * fresh one.
 */
#include "accessory/AccessoryProtocolTavik.h"
#include "accessory/SettingsCommandValues.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <vector>

#include "ProtocolTestSupport.h"
#include "encoders/PacketEncoders.h"

namespace {

using Bytes = std::vector<uint8_t>;
// The fixed pair is about 0.3629 dB per step from -100 dBm, so raw 20 is -92.74 dBm and raw 255 is
// -7.46 dBm.
constexpr float kM = AccessoryProtocolTavik::kSpectrumMultiplier;
constexpr float kB = AccessoryProtocolTavik::kSpectrumOffset;

// The small numbers all differ, so a field read from a neighbouring byte shows up as a wrong
// value. The power pair is exact in binary: raw 100 gives 100 * 0.25 - 60 = -35 dBm.
TavikDeviceInfoFields sampleDevice() {
    TavikDeviceInfoFields f;
    f.version = 3;
    f.candidate = 4;
    f.triggerCount = 5;
    f.sampleRateMsps = 6;
    f.fpgaProtocol = 7;
    f.fpgaVersion = 8;
    f.attenuation = {0.0f, 5.5f, 10.0f, 15.0f, 20.0f, 25.0f, 30.0f, 31.5f};
    f.powerMultiplier = 0.25f;
    f.powerOffset = -60.0f;
    f.spectrumMultiplier = 9.0f;  // must not be used
    f.spectrumOffset = 9.0f;
    f.deviceInfoWord = 0x01020304;
    f.rawNoise = 20;
    return f;
}

TEST(TavikProtocol, DeviceInformationFillsTheRecordWithTheFixedSpectrumPair) {
    AccessoryProtocolTavik p;
    const Packet packet = encodeTavikDeviceInfo(sampleDevice());
    HardwareInfo info;
    ASSERT_EQ(p.parseDeviceInfo(packet.data(), 68, &info), 0);
    EXPECT_TRUE(p.supportsSpectrum());
    EXPECT_TRUE(p.supportsPower());
    EXPECT_FALSE(p.supportsSsidScan());
    EXPECT_EQ(info.product, productCodeOf(ModelCode::Tavik));
    EXPECT_EQ(info.version, 3);
    EXPECT_EQ(info.candidate, 4);
    EXPECT_EQ(info.triggerCount, 5);
    EXPECT_EQ(info.sampleRateMsps, 6);
    EXPECT_EQ(info.fpgaProtocol, 8) << "both come from byte 11";
    EXPECT_EQ(info.fpgaVersion, 8);
    EXPECT_EQ(info.supports2p4GHz, 1);
    EXPECT_EQ(info.supportsPower, 1);
    EXPECT_EQ(info.supportsAttenuation, 1);
    EXPECT_EQ(info.keepsDiscoveryState, 1);
    EXPECT_EQ(info.supports5GHz, 0);
    EXPECT_EQ(info.supportsSsidScan[1], 0);
    EXPECT_EQ(info.siliconId, "0");
    EXPECT_EQ(info.calibAttenuationCount, 8u);
    EXPECT_FLOAT_EQ(info.calibAttenuation[7], 31.5f);
    EXPECT_EQ(info.deviceInfoWord, 0x01020304u);
    // The sizes below follow from the segments: 2 segments of 50 points make the 100 sweep points,
    // and 6 segments of 40 samples make the 240 trace points.
    EXPECT_EQ(info.segmentCounts[0], 6);
    EXPECT_EQ(info.segmentCounts[2], 2);
    EXPECT_EQ(info.sweepPoints[HardwareInfo::Band2p4GHz], 100);
    EXPECT_EQ(info.powerTracePoints, 240);
    EXPECT_EQ(info.waterfallBins[HardwareInfo::Band2p4GHz], 96);
    EXPECT_EQ(info.levelCounts[HardwareInfo::Band2p4GHz], 236);
    EXPECT_EQ(info.levelCounts[HardwareInfo::SubGHz], 256);
    ASSERT_EQ(info.timeScales.size(), 17u);
    EXPECT_FLOAT_EQ(info.timeScales.front(), 1.0f);
    EXPECT_FLOAT_EQ(info.timeScales.back(), 0.000004f);
    EXPECT_EQ(info.rollingScaleIndex, 4);
    EXPECT_EQ(info.amplitudeScales, std::vector<float>{1.0f});
    EXPECT_FLOAT_EQ(info.calib2p4GHz.multiplier, kM);
    EXPECT_FLOAT_EQ(info.calib2p4GHz.offset, kB);
    EXPECT_EQ(info.noiseFloor2p4GHz, 20);
    // The device's raw noise value sets the low end of the range, and raw 255 sets the high end.
    const float floor = 20 * kM + kB;
    EXPECT_FLOAT_EQ(info.range2p4GHz.minimum, floor);
    EXPECT_NEAR(info.range2p4GHz.maximum, -7.46f, 0.01f);
    EXPECT_FLOAT_EQ(info.calibPower.multiplier, 0.25f);
    EXPECT_FLOAT_EQ(info.calibPower.offset, -60.0f);
    // Raw 0 lies at the offset, -60 dBm. Raw 255 would lie at 255 * 0.25 - 60 = 3.75 dBm, which is
    // cut to 0.
    EXPECT_FLOAT_EQ(info.powerRangeLow, -60.0f);
    EXPECT_FLOAT_EQ(info.powerRangeHigh, 0.0f) << "a range spanning 0 dBm tops at 0";
    // Ranges and calibrations of bands the device lacks are NaN. Comparisons with NaN are false,
    // so a reader has to test with isnan first.
    EXPECT_TRUE(std::isnan(info.range5GHz.minimum));
    EXPECT_TRUE(std::isnan(info.subGHzRange.maximum));
    EXPECT_TRUE(std::isnan(info.calib5GHz.offset));
}

// Without the capability flags the record holds zeros and NaN, but the decoder does not depend on
// them: raw 255 still becomes -7.46 dBm, because the spectrum pair is not taken from the packet.
TEST(TavikProtocol, DeviceWithoutSpectrumStillDecodesSpectrumPackets) {
    TavikDeviceInfoFields fields = sampleDevice();
    fields.spectrum = false;
    fields.power = false;
    AccessoryProtocolTavik p;
    HardwareInfo info;
    // The encoded packet is a temporary that lives until the end of this expression, so its data
    // pointer is good for this one call.
    ASSERT_EQ(p.parseDeviceInfo(encodeTavikDeviceInfo(fields).data(), 68, &info), 0);
    EXPECT_EQ(info.supports2p4GHz, 0);
    EXPECT_TRUE(std::isnan(info.range2p4GHz.minimum));
    EXPECT_TRUE(std::isnan(info.calib2p4GHz.multiplier));
    EXPECT_EQ(info.noiseFloor2p4GHz, 0);
    EXPECT_TRUE(std::isnan(info.powerRangeLow));
    EXPECT_TRUE(std::isnan(info.calibPower.offset));
    float points[50];
    int32_t count = 0;
    const Packet spectrum = encodeTavikSpectrum(0, repeated(50, 255));
    // Band and segment are optional outputs and may be null.
    EXPECT_EQ(p.parseSpectrum(spectrum.data(), 52, points, 50, &count, nullptr, nullptr), 0);
    EXPECT_NEAR(points[0], -7.46f, 0.01f);
}

// The faults are stacked to pin the order of the checks. Byte 1 is still wrong when byte 0 is
// broken, yet the result changes from -4 to -1, so the start byte is tested before the packet
// type.
TEST(TavikProtocol, DeviceInformationResultCodesLeaveTheStateAlone) {
    AccessoryProtocolTavik p;
    Packet packet = encodeTavikDeviceInfo(sampleDevice());
    EXPECT_EQ(p.parseDeviceInfo(nullptr, 68, nullptr), -3);
    EXPECT_EQ(p.parseDeviceInfo(packet.data(), 67, nullptr), -2);
    packet[2] = 6;
    EXPECT_EQ(p.parseDeviceInfo(packet.data(), 68, nullptr), -99);
    // The product code goes back to 2 first, so that the wrong type in byte 1 is the one fault
    // left.
    packet[2] = 2;
    packet[1] = 0xA0;
    EXPECT_EQ(p.parseDeviceInfo(packet.data(), 68, nullptr), -4);
    packet[0] = 0;
    EXPECT_EQ(p.parseDeviceInfo(packet.data(), 68, nullptr), -1);
    // After the refused packets the object must look as it did before its first parse: no spectrum
    // support and product id 0.
    EXPECT_FALSE(p.supportsSpectrum());
    EXPECT_EQ(p.description().find("Product Id: 0\n") != std::string::npos, true);
}

TEST(TavikProtocol, SpectrumAndPowerPacketsDecodeWithTheirCalibration) {
    AccessoryProtocolTavik p;
    ASSERT_EQ(p.parseDeviceInfo(encodeTavikDeviceInfo(sampleDevice()).data(), 68, nullptr), 0);
    const float floor = 20 * kM + kB;

    Bytes raw = ramp(50);
    // With the last value raised to 255, one packet covers a point below the noise floor (raw 0),
    // one on the straight line (raw 30) and the highest one.
    raw[49] = 255;
    const Packet spectrum = encodeTavikSpectrum(1, raw);
    float points[50];
    int32_t count = 0, band = 0;
    uint8_t segment = 0;
    ASSERT_EQ(p.parseSpectrum(spectrum.data(), 52, points, 50, &count, &band, &segment), 0);
    EXPECT_EQ(count, 50);
    EXPECT_EQ(band, 1);
    EXPECT_EQ(segment, 1);
    EXPECT_FLOAT_EQ(points[0], floor) << "below the noise floor";
    EXPECT_FLOAT_EQ(points[30], 30 * kM + kB);
    EXPECT_NEAR(points[49], -7.46f, 0.01f);

    // One byte short. A refused packet still writes its outputs, count 0 and segment 0xFF, so
    // results of the earlier successful call cannot be taken for new ones.
    EXPECT_EQ(p.parseSpectrum(spectrum.data(), 51, points, 50, &count, &band, &segment), -2);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(segment, 0xFF);

    const Packet power = encodeTavikPowerTrace(5, true, repeated(40, 100));
    float samples[40];
    uint8_t triggered = 0;
    ASSERT_EQ(p.parsePowerTrace(power.data(), 62, samples, 40, &count, &segment, &triggered), 0);
    EXPECT_EQ(count, 40);
    EXPECT_EQ(segment, 5);
    EXPECT_EQ(triggered, 1);
    EXPECT_FLOAT_EQ(samples[39], -35.0f);

    // This time the packet is whole, but room for 39 samples cannot take its 40. The result is the
    // same -2 as for a short packet, and the outputs are reset in the same way.
    EXPECT_EQ(p.parsePowerTrace(power.data(), 62, samples, 39, &count, &segment, &triggered), -2);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(segment, 0xFF);
    EXPECT_EQ(p.parsePowerTrace(power.data(), 62, nullptr, 40, &count, &segment, &triggered), -3);
    EXPECT_EQ(p.parsePowerTrace(spectrum.data(), 62, samples, 40, &count, &segment, &triggered), -4);
}

TEST(TavikProtocol, Description) {
    AccessoryProtocolTavik p;
    ASSERT_EQ(p.parseDeviceInfo(encodeTavikDeviceInfo(sampleDevice()).data(), 68, nullptr), 0);
    const std::string text = p.description();
    // Everything before the first RSSI line is compared as one string, so a changed label, order
    // or line break there fails the test.
    EXPECT_EQ(text.substr(0, text.find("RSSI")),
              "Product Name: Tavik\nProduct Id: 2\nVersion No: 3\nCandidate: 4\nNum of Trigger: 5\nmsps: 6\n"
              "spectrum: Enabled\npower: Enabled\nFPGA Protocol: 7\nFPGA Protocol: 8\n");
    // Numbers are printed with five decimals. The noise line gives the calibrated level followed
    // by the raw value 20 in brackets.
    EXPECT_NE(text.find("RSSI (M,b): (0.36290,-100.00000)\nRSSI Noise: -92.74194dBm (20)\n"
                        "Power (M,b): (0.25000,-60.00000)\nAttenuation:\n 0.00000\n 5.50000\n"),
              std::string::npos)
        << text;
    // Ten characters are a space, 31.50000 and the newline; they pin the eighth attenuation as the
    // end of the text.
    EXPECT_EQ(text.substr(text.size() - 10), " 31.50000\n");
}

// The settings command from a configuration: a base of bytes and the ones a case changes.
struct SettingsCase {
    const char* name;
    // Runs on a state that has just been reset, so a case sets no more than the fields it is
    // about.
    std::function<void(AppState&)> configure;
    std::map<size_t, uint8_t> bytes;  // positions that differ from the spectrum-mode base
};

TEST(TavikProtocol, SettingsCommandFromTheConfiguration) {
    // Common start of the power-mode cases: they call this first and then change the field under
    // test, so their expected bytes can be written as differences from powerBase.
    const auto powerMode = [](AppState& s) {
        s.commonSettings.spectrumMode = 0;
        s.powerSettings.timeScaleIndex = 3;  // 0.1 s per division: 240 samples a second
        s.powerSettings.triggerPosition = 0.0f;
        s.powerSettings.triggerHoldoff = 0.0f;
        s.powerSettings.triggerOnPower = 1;
        s.powerSettings.triggerAuto = 1;
        s.powerSettings.analogSlope = 1;
        s.powerSettings.analogLevel = -35.0f;  // (-35 + 60) / 0.25 = raw 100
    };
    // Position 120 samples (half the trace), hold-off 0 raised to the position.
    const std::map<size_t, uint8_t> powerBase = {{4, 0},  {5, 100}, {6, 3},  {9, 1},   {10, 1},
                                                 {23, 1}, {24, 0},  {25, 0}, {26, 0},  {27, 120},
                                                 {28, 0}, {29, 0},  {30, 0}, {31, 120}};
    // Takes base by value, so powerBase stays intact for the next case. An entry in more replaces
    // the one at the same position.
    const auto with = [](std::map<size_t, uint8_t> base, std::map<size_t, uint8_t> more) {
        for (auto& [k, v] : more)
            base[k] = v;
        return base;
    };
    // Bytes 24 to 27 carry the hold-off field, high byte first. A hold-off of 480 samples less the
    // position of 120 is 360, or 0x0168, hence 1 in byte 26 and 0x68 in byte 27. At 1e30 the
    // sample count stops at 0xFFFFFFFF, and taking off 120 leaves 0xFFFFFF87. Bytes 28 to 31 stay
    // at 120 in both cases.
    const SettingsCase cases[] = {
        {"spectrum mode", [](AppState&) {}, {}},
        {"attenuator step 3", [](AppState& s) { s.commonSettings.internalAttenIndex = 3; }, {{11, 3}}},
        {"attenuator step 7 is sent as 0", [](AppState& s) { s.commonSettings.internalAttenIndex = 7; }, {}},
        {"time index 20 is sent as 17", [](AppState& s) { s.powerSettings.timeScaleIndex = 20; }, {{6, 17}}},
        {"time index -3 is sent as 0", [](AppState& s) { s.powerSettings.timeScaleIndex = -3; }, {{6, 0}}},
        {"analog trigger", powerMode, powerBase},
        {"analog level rounds up on the falling slope",
         [&](AppState& s) {
             powerMode(s);
             s.powerSettings.analogSlope = 0;
             // (-34.9 + 60) / 0.25 is 100.4, which goes out as 101 on this slope; the level was
             // chosen so that rounding to the nearest value would give 100 and fail.
             s.powerSettings.analogLevel = -34.9f;
         },
         with(powerBase, {{5, 101}, {9, 0}})},
        {"analog level below the offset",
         [&](AppState& s) {
             powerMode(s);
             // (-90 + 60) / 0.25 is -120, which does not fit a byte and is held at 0.
             s.powerSettings.analogLevel = -90.0f;
         },
         with(powerBase, {{5, 0}})},
        {"analog level above the top",
         [&](AppState& s) {
             powerMode(s);
             // (20 + 60) / 0.25 is 320, held at 255.
             s.powerSettings.analogLevel = 20.0f;
         },
         with(powerBase, {{5, 255}})},
        {"hold-off longer than the position",
         [&](AppState& s) {
             powerMode(s);
             s.powerSettings.triggerHoldoff = 2.0f;  // 480 samples: field 480 - 120
         },
         with(powerBase, {{26, 0x01}, {27, 0x68}})},
        {"hold-off beyond 32 bits",
         [&](AppState& s) {
             powerMode(s);
             s.powerSettings.triggerHoldoff = 1e30f;  // 2^32 - 1 less the position
         },
         with(powerBase, {{24, 0xFF}, {25, 0xFF}, {26, 0xFF}, {27, 0x87}})},
        {"digital trigger",
         [&](AppState& s) {
             powerMode(s);
             s.powerSettings.triggerOnPower = 0;
             s.powerSettings.triggerAuto = 0;
             s.powerSettings.digitalType = 2;
             s.powerSettings.digitalSource1 = 1;
             s.powerSettings.digitalSource2 = 2;
             s.powerSettings.digitalSlope2 = 1;
         },
         with(powerBase, {{5, 0}, {9, 3}, {10, 0}, {20, 3}, {21, 0x21}})},
        {"rolling mode",
         [&](AppState& s) {
             // Although powerMode sets an analog trigger, the expected bytes build on the spectrum
             // base: bytes 5, 9 and 31 are 0 again, so neither the level nor the position of 120
             // is sent while rolling.
             powerMode(s);
             s.hardwareInfo.timeScales.assign(17, 1.0f);
             s.hardwareInfo.rollingScaleIndex = 4;  // index 3 rolls and is sent as 5
         },
         {{6, 5}, {10, 2}, {23, 1}, {27, 1}}},
    };
    for (const SettingsCase& c : cases) {
        AppState& state = freshAppState();
        // The base expects 0 in bytes 6 and 11, so both indices are zeroed before the case makes
        // its own changes.
        state.commonSettings.internalAttenIndex = 0;
        state.powerSettings.timeScaleIndex = 0;
        c.configure(state);
        // A new object for each case keeps sequence byte 22 at 1. Its device information supplies
        // the 0.25 and -60 by which trigger levels become raw values.
        AccessoryProtocolTavik p;
        ASSERT_EQ(p.parseDeviceInfo(encodeTavikDeviceInfo(sampleDevice()).data(), 68, nullptr), 0);
        Bytes expected(32, 0);
        expected[0] = 0xAA;
        // Byte 1 repeats the command length, 32.
        expected[1] = 0x20;
        expected[2] = 0x02;
        expected[3] = 0x53;
        expected[14] = 0xFF;
        expected[22] = 1;
        for (auto& [at, value] : c.bytes)
            expected[at] = value;
        // Prefilled with 0xEE, so a byte the builder leaves unwritten cannot pass for an expected
        // 0.
        Bytes command(32, 0xEE);
        ASSERT_EQ(p.buildSettingsCommand(command.data(), 32, settingsCommandValues(state)), 32) << c.name;
        EXPECT_EQ(command, expected) << c.name;
    }
}

// The sequence number is one byte and is raised before it is written: the first command carries 1,
// the 255th carries 255 and the 256th carries 0. The loop runs before any device information is
// parsed, so building must work without it.
TEST(TavikProtocol, SettingsSequenceWrapsFrom255To0) {
    AppState& state = freshAppState();
    AccessoryProtocolTavik p;
    Bytes command(32);
    for (int i = 1; i <= 256; ++i) {
        ASSERT_EQ(p.buildSettingsCommand(command.data(), 32, settingsCommandValues(state)), 32);
        ASSERT_EQ(command[22], static_cast<uint8_t>(i));
    }
    EXPECT_EQ(command[22], 0);
    ASSERT_EQ(p.parseDeviceInfo(encodeTavikDeviceInfo(sampleDevice()).data(), 68, nullptr), 0);
    p.buildSettingsCommand(command.data(), 32, settingsCommandValues(state));
    EXPECT_EQ(command[22], 1) << "device information does not reset the counter";
}

}  // namespace
