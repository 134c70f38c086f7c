/*
 * Checks AccessoryProtocolTavikS1G with encoder-built packets: how two variant flags decide the
 * reported bands, how sweeps convert to levels, and how the region setting becomes a command byte.
 * parseDeviceInfo has to come before a sweep, because the object keeps the calibration and noise
 * floor from it. The settings command needs no device info, but its sequence number lives in the
 * object and grows from call to call.
 */
#include "accessory/AccessoryProtocolTavikS1G.h"
#include "accessory/SettingsCommandValues.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ProtocolTestSupport.h"
#include "encoders/PacketEncoders.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Noise floor for these values: 50 * 0.5 - 130 = -105, the figure that the range, the sweep and
// the description are all checked against.
S1GDeviceInfoFields device(bool m6x, bool m3x) {
    S1GDeviceInfoFields f;
    f.version = 4;
    f.candidate = 2;
    f.m6x = m6x;
    f.m3x = m3x;
    f.siliconId = {0xDE, 0xAD, 0xBE, 0xEF, 0, 0, 0, 0, 0, 0, 0, 1};
    f.multiplier = 0.5f;
    f.offset = -130.0f;
    f.rawNoise = 50;
    return f;
}

TEST(TavikS1GProtocol, VariantsDecideTheBands) {
    struct Case {
        bool m6x, m3x;
        uint8_t subGHz, band900, band433;
        const char* productLine;
        const char* band;
    };
    // With both flags set, both bands are reported as supported, but the product name and the band
    // text follow m6x. With neither, the name line is missing and the band text is empty.
    const Case cases[] = {
        {true, false, 1, 1, 0, "Product Name: Tavik M6x\n", "Supported Band: 779 - 928 MHz\n"},
        {false, true, 1, 0, 1, "Product Name: Tavik M3x\n", "Supported Band: 300 ~ 460 MHz\n"},
        {true, true, 1, 1, 1, "Product Name: Tavik M6x\n", "Supported Band: 779 - 928 MHz\n"},
        {false, false, 0, 0, 0, "", "Supported Band: \n"},
    };
    for (const Case& c : cases) {
        AccessoryProtocolTavikS1G p;
        // The answer changes with device info: true before it is parsed, false afterwards, so
        // callers should not keep the early value.
        EXPECT_TRUE(p.supportsSsidScan()) << "until the device has told";
        HardwareInfo info;
        ASSERT_EQ(p.parseDeviceInfo(encodeTavikS1GDeviceInfo(device(c.m6x, c.m3x)).data(), 40, &info), 0);
        SCOPED_TRACE(c.productLine);
        EXPECT_FALSE(p.supportsSsidScan());
        EXPECT_FALSE(p.supportsPower());
        EXPECT_EQ(p.supportsSpectrum(), c.m6x || c.m3x);
        EXPECT_EQ(info.product, productCodeOf(ModelCode::TavikS1G));
        EXPECT_EQ(info.supportsSubGHz, c.subGHz);
        EXPECT_EQ(info.supports900MHz, c.band900);
        EXPECT_EQ(info.supports433MHz, c.band433);
        // 315 MHz has no flag of its own and follows the 433 MHz one.
        EXPECT_EQ(info.supports315MHz, c.band433);
        EXPECT_EQ(info.supports2p4GHz, 0);
        EXPECT_EQ(info.siliconId, "deadbeef0000000000000001");
        EXPECT_EQ(info.segmentCounts[1], 1);
        EXPECT_EQ(info.segmentCounts[2], 0);
        // Sweep size and level count (255 - 50 + 1 = 206) are filled in even when neither variant
        // is set, so they do not tell whether the band is supported.
        EXPECT_EQ(info.sweepPoints[HardwareInfo::SubGHz], 256);
        EXPECT_EQ(info.sweepPoints[HardwareInfo::Band2p4GHz], 0);
        EXPECT_EQ(info.levelCounts[HardwareInfo::SubGHz], 206);
        EXPECT_TRUE(std::isnan(info.range2p4GHz.minimum));
        // Range and calibration reach the caller for a supported band; otherwise they stay NaN and
        // the noise floor 0. Top of the range: 255 * 0.5 - 130 = -2.5.
        if (c.subGHz) {
            EXPECT_FLOAT_EQ(info.subGHzRange.minimum, -105.0f);
            EXPECT_FLOAT_EQ(info.subGHzRange.maximum, -2.5f);
            EXPECT_FLOAT_EQ(info.calibSubGHz.offset, -130.0f);
            EXPECT_EQ(info.noiseFloorSubGHz, 50);
        } else {
            EXPECT_TRUE(std::isnan(info.subGHzRange.minimum));
            EXPECT_TRUE(std::isnan(info.calibSubGHz.multiplier));
            EXPECT_EQ(info.noiseFloorSubGHz, 0);
        }
        // The conversion and noise lines are printed for all four cases, including the one whose
        // calibration was reported as NaN above.
        EXPECT_EQ(p.description(),
                  std::string(c.productLine) + "Product Id: 11\nVersion No: 4\nCandidate: 2\n" + c.band +
                      "Conversion MHz (M,b): (0.50000,-130.00000)\nNoise:-105.00000dBm (50)\n");
    }
}

TEST(TavikS1GProtocol, SpectrumStillConvertsWithoutAVariant) {
    AccessoryProtocolTavikS1G p;
    ASSERT_EQ(p.parseDeviceInfo(encodeTavikS1GDeviceInfo(device(false, false)).data(), 40, nullptr), 0);
    Bytes raw = repeated(256, 100);
    // 10 * 0.5 - 130 = -125 lies under the floor and must be raised to -105, while the other
    // points give 100 * 0.5 - 130 = -80.
    raw[7] = 10;
    const Packet sweep = encodeTavikS1GSpectrum(2, raw);
    std::vector<float> points(256);
    int32_t count = 0, band = 0;
    uint8_t segment = 0;
    ASSERT_EQ(p.parseSpectrum(sweep.data(), 260, points.data(), 256, &count, &band, &segment), 0);
    EXPECT_EQ(count, 256);
    EXPECT_EQ(band, 3);
    EXPECT_EQ(segment, 2);
    EXPECT_FLOAT_EQ(points[0], -80.0f);
    EXPECT_FLOAT_EQ(points[7], -105.0f) << "exactly the floor";
    // 260 bytes are a 4-byte header and 256 points; one less is refused, and count goes back to 0
    // so that old points are not read as new.
    EXPECT_EQ(p.parseSpectrum(sweep.data(), 259, points.data(), 256, &count, &band, &segment), -2);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(p.parseSpectrum(sweep.data(), 260, points.data(), 255, &count, &band, &segment), -2);
    EXPECT_EQ(p.parseSpectrum(sweep.data(), 260, nullptr, 256, &count, &band, &segment), -3);
    // A status packet is valid but carries no points: the result is 0 with a count of 0, and band
    // keeps the 9 set here. Callers must look at count before using band.
    const Packet status = encodeSpectrumStatus();
    band = 9;
    EXPECT_EQ(p.parseSpectrum(status.data(), 4, points.data(), 256, &count, &band, &segment), 0);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(band, 9);
}

TEST(TavikS1GProtocol, SettingsCommandCarriesTheRegionCode) {
    // Regions 0 to 5 are sent unchanged and 7 becomes 1. The others tried, 6, 8 and 255, fall back
    // to 0.
    const std::pair<int, uint8_t> regions[] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4},
                                               {5, 5}, {6, 0}, {7, 1}, {8, 0}, {255, 0}};
    // Declared outside the loop on purpose: the sequence byte must climb from 1 to 10 over the ten
    // commands.
    AccessoryProtocolTavikS1G p;
    uint8_t sequence = 0;
    for (const auto& [region, code] : regions) {
        AppState& state = freshAppState();
        state.spectrumSettings.subGHzRegion = static_cast<uint8_t>(region);
        Bytes command(72, 0xEE);
        ASSERT_EQ(p.buildSettingsCommand(command.data(), 72, settingsCommandValues(state)), 72);
        // 0x48 is the command length, 72. Everything after the region byte must be zero, which the
        // 0xEE filler above makes visible.
        Bytes expected(72, 0);
        expected[0] = 0xAA, expected[1] = 0x48, expected[2] = 0x02, expected[3] = 0x53;
        expected[4] = ++sequence;
        expected[5] = code;
        EXPECT_EQ(command, expected) << region;
    }
}

}  // namespace
