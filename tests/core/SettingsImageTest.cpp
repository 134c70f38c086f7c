/*
 * Pins down the byte images that the settings records are written to and read from. The default
 * images are compared with bytes laid out by hand, so a field that moves, changes width or gets
 * another default shows up. A patterned image is then sent through setImage() and image() to prove
 * that no owned byte is lost, and the last tests cover buffers of the wrong length and the byte
 * order of numbers. The tests share only the small helpers at the top, no state.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "core/AppState.h"
#include "core/ByteOrder.h"

namespace {

// Image sizes differ by record and are part of the array type; as vectors they can be compared
// with expected bytes built up piece by piece.
template <std::size_t N>
std::vector<uint8_t> bytes(const std::array<uint8_t, N>& image) {
    return std::vector<uint8_t>(image.begin(), image.end());
}

std::vector<uint8_t> floatsLE(std::initializer_list<float> values) {
    std::vector<uint8_t> out;
    for (float v : values) {
        uint8_t b[4];
        putF32LE(b, v);
        out.insert(out.end(), b, b + 4);
    }
    return out;
}

std::vector<uint8_t> concat(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(SettingsImage_Defaults, CursorImageIsTheDocumentedBytes) {
    std::vector<uint8_t> expected = {0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xFF, 0x00, 0x00};
    expected =
        concat(expected, floatsLE({0.25f, 0.75f, 0.25f, 0.75f, 0.25f, 0.75f, 0.25f, 0.75f, 0.25f, 0.75f}));
    // 12 leading bytes and ten floats of 4 bytes make 52. Checking the size first tells a
    // miscounted expectation from a wrong field.
    ASSERT_EQ(expected.size(), CursorSettings::kImageSize);
    EXPECT_EQ(bytes(CursorSettings().image()), expected);
}

TEST(SettingsImage_Defaults, CommonImageIsTheDocumentedBytes) {
    EXPECT_EQ(bytes(CommonSettings().image()),
              (std::vector<uint8_t>{0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00}));
}

TEST(SettingsImage_Defaults, DemoImageIsTheDocumentedBytes) {
    EXPECT_EQ(bytes(DemoSettings().image()), (std::vector<uint8_t>{0x05, 0x01, 0x01, 0x00}));
}

TEST(SettingsImage_Defaults, SpectrumImageHasEveryFieldAtItsByte) {
    // Bytes not set below must be zero in the image too, whether they are reserved or fields that
    // default to zero.
    std::vector<uint8_t> expected(96, 0);
    expected[0] = 2;   // both views
    expected[9] = 1;   // scanning on
    expected[11] = 6;  // density heat map in slot 1
    auto put = [&](std::size_t at, float v) { putF32LE(&expected[at], v); };
    put(16, 1.0f);
    put(20, 2.0f);
    put(24, 1.0f);
    put(40, -37.0f);
    put(44, -85.0f);
    const uint8_t colors[15] = {63, 63, 213, 255, 0, 0, 0, 255, 255, 0, 255, 0, 255, 0, 255};
    // The 15 bytes fill 48 to 62; byte 63 stays zero.
    std::memcpy(&expected[48], colors, sizeof colors);
    for (int i = 64; i <= 70; ++i)
        expected[i] = 5;
    putI32LE(&expected[72], 3);
    put(84, 30.0f);
    expected[88] = 3;
    expected[89] = 1;
    expected[90] = 11;
    expected[91] = 1;
    expected[92] = 1;
    EXPECT_EQ(bytes(SpectrumSettings().image()), expected);
}

TEST(SettingsImage_Defaults, PowerImageHasEveryFieldAtItsByte) {
    std::vector<uint8_t> expected(44, 0);
    putF32LE(&expected[4], 2.0f);
    putI32LE(&expected[8], 15);
    expected[24] = 1;
    expected[25] = 1;
    putF32LE(&expected[28], -30.56f);
    expected[32] = 1;
    expected[35] = 1;
    expected[36] = 1;
    // Byte 40 among these is measurementSlots[2], a signed value, so its default of 0xFF reads as
    // -1.
    for (int i = 38; i < 44; ++i)
        expected[i] = 0xFF;
    EXPECT_EQ(bytes(PowerSettings().image()), expected);
}

TEST(SettingsImage_Defaults, TraceChannelImagesOfBothChannels) {
    std::vector<uint8_t> power(12, 0), reference(12, 0);
    power[0] = 1;
    power[9] = 255;
    reference[8] = reference[9] = reference[10] = 255;
    EXPECT_EQ(bytes(TraceChannel::powerDefaults().image()), power);
    EXPECT_EQ(bytes(TraceChannel::referenceDefaults().image()), reference);
}

// Every byte a record owns must come back from its image unchanged; reserved bytes
// come back as zero (the cursor record carries its reserved bytes through).
template <typename Record>
void expectRoundTrip(Record record, const std::vector<std::size_t>& reservedBytes) {
    typename Record::Image image;
    // Byte values below 0x7F keep every float finite, so the bits survive as floats.
    for (std::size_t i = 0; i < image.size(); ++i)
        image[i] = static_cast<uint8_t>(1 + (i * 37) % 0x7E);
    // The pattern runs 1, 38, 75, 112, 23 and so on, never zero, so an owned byte that gets lost
    // shows up. Reserved bytes are cleared because image() writes them as zero and the whole
    // arrays are compared.
    for (std::size_t i : reservedBytes)
        image[i] = 0;
    record.setImage(image);
    EXPECT_EQ(record.image(), image);

    // The second pass puts 0x55 in the reserved bytes and still expects the image with zeros
    // there.
    typename Record::Image withReserved = image;
    for (std::size_t i : reservedBytes)
        withReserved[i] = 0x55;
    record.setImage(withReserved);
    EXPECT_EQ(record.image(), image) << "reserved bytes are written as zero";
}

// The lists hold the offsets of each record's reserved bytes. A byte that is given a field must
// leave its list, or the second pass will expect zero where the field returns 0x55.
TEST(SettingsImage_RoundTrip, EveryFieldSurvivesItsImage) {
    expectRoundTrip(CursorSettings(), {});
    expectRoundTrip(CommonSettings(), {5, 6, 11});
    expectRoundTrip(SpectrumSettings(), {1, 2, 3, 14, 15, 36, 37, 38, 39, 71, 82, 83, 93, 94, 95});
    expectRoundTrip(PowerSettings(), {26, 27});
    expectRoundTrip(TraceChannel::powerDefaults(), {1, 2, 3, 11});
    expectRoundTrip(DemoSettings(), {});
}

TEST(SettingsImage_Apply, ShortImageChangesNothingLongerImageApplies) {
    DemoSettings demo;
    // Four bytes make a whole image; the fifth, 0xEE, is extra and must be ignored.
    const uint8_t stored[] = {2, 3, 0, 1, 0xEE};
    EXPECT_FALSE(demo.applyImage(stored, 3));
    EXPECT_FALSE(demo.applyImage(nullptr, 0));
    EXPECT_EQ(bytes(demo.image()), (std::vector<uint8_t>{5, 1, 1, 0}));
    EXPECT_TRUE(demo.applyImage(stored, sizeof stored));
    EXPECT_EQ(bytes(demo.image()), (std::vector<uint8_t>{2, 3, 0, 1}));
}

TEST(SettingsImage_Apply, SignedAndMultiByteFieldsReadLittleEndian) {
    PowerSettings power;
    PowerSettings::Image image = power.image();
    // Stored as FE FF FF FF, low byte first.
    putI32LE(&image[8], -2);
    image[40] = 0x80;
    power.setImage(image);
    EXPECT_EQ(power.timeScaleIndex, -2);
    EXPECT_EQ(power.measurementSlots[2], -128);

    SpectrumSettings spectrum;
    SpectrumSettings::Image s = spectrum.image();
    s[4] = 0x02;  // band 2 in the low byte
    spectrum.setImage(s);
    EXPECT_EQ(spectrum.band, 2);
}

}  // namespace
