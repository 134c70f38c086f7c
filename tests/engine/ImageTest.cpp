/*
 * Exercises Image's PNG loading, saving and raw-pixel input by round trips through real files.
 * Loader inputs come either from libpng, for colour types and bit depths beyond what Image itself
 * is asked to save here, or from damaged copies of a file that Image saved. A fixture gives each
 * test its own temporary folder, created beforehand and deleted afterwards, so file names may
 * repeat between tests. Expected pixels are compared as packed RGBA bytes, top row first.
 */
#include "platform/Image.h"

#include "platform/FileUtils.h"

#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

using cocos2d::Image;

namespace {

// Writes a PNG through libpng's classic API, which (unlike the simplified one)
// can produce every colour type and bit depth the loader has to expand.
// Rows are given packed as the file stores them.
struct PngSpec {
    int colorType;
    int bitDepth;
    int width;
    int height;
    std::vector<unsigned char> rows;  // height rows of packed samples, big-endian for 16 bits
    std::vector<png_color> palette;
    std::vector<png_byte> paletteAlpha;  // tRNS for palette images
};

// Needs a height above zero and rows whose size is a multiple of it, because the row stride is
// computed by division. Returns false if the file can't be opened, if libpng reports an error, or
// if the final close fails.
bool writePngFile(const std::string& path, const PngSpec& spec) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // setjmp gives 0 on the first pass. When a later libpng call fails it jumps back here with a
    // nonzero value, so one branch does the cleanup for all the calls below.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, spec.width, spec.height, spec.bitDepth, spec.colorType, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // Palette and transparency must be set before png_write_info, which writes them ahead of the
    // pixel rows.
    if (!spec.palette.empty()) {
        png_set_PLTE(png, info, spec.palette.data(), static_cast<int>(spec.palette.size()));
    }
    // The alpha list may be shorter than the palette; PNG treats the remaining entries as opaque.
    // One alpha of 60 for two colours therefore leaves index 1 at 255.
    if (!spec.paletteAlpha.empty()) {
        png_set_tRNS(png, info, spec.paletteAlpha.data(), static_cast<int>(spec.paletteAlpha.size()),
                     nullptr);
    }
    png_write_info(png, info);
    // Bytes per packed row, derived from the data instead of the format: the 1 x 2 "rgb8" case has
    // 6 bytes over 2 rows, so 3; four 2-bit pixels in one row give 1.
    const std::size_t stride = spec.rows.size() / static_cast<std::size_t>(spec.height);
    for (int y = 0; y < spec.height; ++y) {
        png_write_row(png, spec.rows.data() + stride * static_cast<std::size_t>(y));
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    // Closing flushes the buffered bytes, so a write error may only show up here.
    return std::fclose(file) == 0;
}

// The PNG chunk CRC (ISO 3309), bit by bit: fixtures only need a few bytes.
unsigned long crc32Of(const unsigned char* data, std::size_t len) {
    // unsigned long may be wider than 32 bits, but the start value and the constant fit in 32 and
    // the loop shifts only to the right, so no higher bits ever appear.
    unsigned long crc = 0xFFFFFFFFul;
    for (std::size_t i = 0; i < len; ++i) {
        crc ^= data[i];
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc & 1) ? (crc >> 1) ^ 0xEDB88320ul : crc >> 1;
        }
    }
    return crc ^ 0xFFFFFFFFul;
}

// A file that can't be opened gives an empty vector, not an error, so callers must check the size
// before indexing.
std::vector<unsigned char> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
}

// An empty vector still creates a zero-length file, which the "empty" case relies on. The stream
// closes on return, so the file can be loaded straight afterwards.
void writeFile(const std::string& path, const std::vector<unsigned char>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

class ImageTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp replaces the X characters in place, so this has to be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/tavik-image-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { std::system(("rm -rf '" + dir_ + "'").c_str()); }
    std::string path(const std::string& name) const { return dir_ + "/" + name; }

    std::string dir_;
};

// One row of the expansion table: the PNG to write and what the loader must make of it.
struct ExpandCase {
    const char* name;
    PngSpec spec;
    std::vector<unsigned char> expectedRgba;  // all pixels, row 0 first
    // Follows the file's format, not the alpha values: "rgba16" expects true although its only
    // pixel has alpha 255.
    bool expectedAlpha;
};

// Writes each format with libpng, loads it through Image and compares all the pixels.
TEST_F(ImageTest, Load_ExpandsEveryColourTypeToRgba8888) {
    // Packed samples start at the high bits. The byte 0x1B is 00 01 10 11, so the 2-bit grey
    // levels are 0, 1, 2, 3, each times 85. In the 4-bit palette case 0x01 holds index 0, then
    // index 1. The 8-bit palette row {1, 0} picks the second colour first, so ignoring the indices
    // would show.
    const std::vector<ExpandCase> cases = {
        {"rgba8",
         {PNG_COLOR_TYPE_RGBA, 8, 2, 1, {10, 20, 30, 40, 250, 251, 252, 253}, {}, {}},
         {10, 20, 30, 40, 250, 251, 252, 253},
         true},
        {"rgb8",
         {PNG_COLOR_TYPE_RGB, 8, 1, 2, {1, 2, 3, 200, 100, 50}, {}, {}},
         {1, 2, 3, 255, 200, 100, 50, 255},
         false},
        {"grey8", {PNG_COLOR_TYPE_GRAY, 8, 2, 1, {0, 77}, {}, {}}, {0, 0, 0, 255, 77, 77, 77, 255}, false},
        // Two-bit grey: levels 0..3 scale to 0, 85, 170, 255.
        {"grey2",
         {PNG_COLOR_TYPE_GRAY, 2, 4, 1, {0x1B}, {}, {}},
         {0, 0, 0, 255, 85, 85, 85, 255, 170, 170, 170, 255, 255, 255, 255, 255},
         false},
        {"grey-alpha8", {PNG_COLOR_TYPE_GRAY_ALPHA, 8, 1, 1, {90, 128}, {}, {}}, {90, 90, 90, 128}, true},
        // Sixteen bits narrow to the high byte's value (v / 257 for exact multiples).
        {"grey16",
         {PNG_COLOR_TYPE_GRAY, 16, 2, 1, {0x12, 0x12, 0xFF, 0xFF}, {}, {}},
         {0x12, 0x12, 0x12, 255, 255, 255, 255, 255},
         false},
        {"rgba16",
         {PNG_COLOR_TYPE_RGBA, 16, 1, 1, {0x40, 0x40, 0x80, 0x80, 0xC0, 0xC0, 0xFF, 0xFF}, {}, {}},
         {0x40, 0x80, 0xC0, 255},
         true},
        {"palette-opaque",
         {PNG_COLOR_TYPE_PALETTE, 8, 2, 1, {1, 0}, {{9, 8, 7}, {100, 110, 120}}, {}},
         {100, 110, 120, 255, 9, 8, 7, 255},
         false},
        // Four-bit palette with a tRNS entry for index 0 only.
        {"palette4-trns",
         {PNG_COLOR_TYPE_PALETTE, 4, 2, 1, {0x01}, {{255, 0, 0}, {0, 255, 0}}, {60}},
         {255, 0, 0, 60, 0, 255, 0, 255},
         true},
    };
    for (const ExpandCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = path(std::string(c.name) + ".png");
        ASSERT_TRUE(writePngFile(file, c.spec));
        Image image;
        ASSERT_TRUE(image.initWithImageFile(file));
        EXPECT_EQ(image.getWidth(), c.spec.width);
        EXPECT_EQ(image.getHeight(), c.spec.height);
        ASSERT_EQ(image.getDataLen(), c.expectedRgba.size());
        EXPECT_EQ(std::vector<unsigned char>(image.getData(), image.getData() + image.getDataLen()),
                  c.expectedRgba);
        EXPECT_EQ(image.hasAlpha(), c.expectedAlpha);
        // An absolute path is reported back unchanged.
        EXPECT_EQ(image.getFilePath(), file);
    }
}

// Saves the same pixels with and without alpha and reloads both files.
TEST_F(ImageTest, SaveAndReload_KeepsPixelsAndRowOrder) {
    // 3 x 2 with distinct rows so that a flipped or shifted image shows.
    const std::vector<unsigned char> rgba = {
        255, 0, 0, 10, 0, 255, 0, 20, 0, 0, 255, 30,   // top row
        1,   2, 3, 40, 4, 5,   6, 50, 7, 8, 9,   255,  // bottom row
    };
    Image source;
    ASSERT_TRUE(source.initWithRawData(rgba.data(), rgba.size(), 3, 2));

    // With false the alpha bytes survive, and colours under low alpha come back unscaled: red at
    // alpha 10 is still 255. The later call without this argument drops alpha.
    ASSERT_TRUE(source.saveToFile(path("rgba.png"), false));
    Image withAlpha;
    ASSERT_TRUE(withAlpha.initWithImageFile(path("rgba.png")));
    EXPECT_EQ(std::vector<unsigned char>(withAlpha.getData(), withAlpha.getData() + withAlpha.getDataLen()),
              rgba);

    ASSERT_TRUE(source.saveToFile(path("rgb.png")));
    Image opaque;
    ASSERT_TRUE(opaque.initWithImageFile(path("rgb.png")));
    EXPECT_FALSE(opaque.hasAlpha());
    std::vector<unsigned char> expected = rgba;
    // Alpha is every fourth byte, at 3, 7 and so on up to 23. Only those change to 255; the
    // colours must stay as they were.
    for (std::size_t i = 3; i < expected.size(); i += 4) {
        expected[i] = 255;
    }
    EXPECT_EQ(std::vector<unsigned char>(opaque.getData(), opaque.getData() + opaque.getDataLen()), expected);
    // access returns nonzero when the path is absent, so this checks that no ".part" file is left
    // next to the finished one.
    EXPECT_NE(access(path("rgb.png.part").c_str(), F_OK), 0);
}

TEST_F(ImageTest, Load_FindsRelativeNamesThroughSearchPaths) {
    const std::vector<unsigned char> rgba = {1, 2, 3, 4};
    Image source;
    ASSERT_TRUE(source.initWithRawData(rgba.data(), rgba.size(), 1, 1));
    ASSERT_EQ(std::system(("mkdir -p '" + path("res") + "'").c_str()), 0);
    ASSERT_TRUE(source.saveToFile(path("res/Icon.png"), false));

    cocos2d::FileUtils* files = cocos2d::FileUtils::getInstance();
    // The search paths live in a shared FileUtils instance, so the old list is put back at the
    // end. Only EXPECT is used in between: a failing ASSERT would return early and leave this
    // test's folder in place for later tests.
    const std::vector<std::string> saved = files->getSearchPaths();
    files->setSearchPaths({path("res")});
    Image image;
    EXPECT_TRUE(image.initWithImageFile("Icon.png"));
    // The resolved location is reported, not the short name that was passed in.
    EXPECT_EQ(image.getFilePath(), path("res/Icon.png"));
    EXPECT_FALSE(image.initWithImageFile("Missing.png"));
    files->setSearchPaths(saved);
}

// Derives several damaged files from one good PNG and checks that each load fails and leaves the
// image empty.
TEST_F(ImageTest, Load_FailsCleanlyOnBadFiles) {
    const std::vector<unsigned char> rgba(4 * 4 * 4, 0x5A);
    Image good;
    ASSERT_TRUE(good.initWithRawData(rgba.data(), rgba.size(), 4, 4));
    ASSERT_TRUE(good.saveToFile(path("good.png"), false));
    const std::vector<unsigned char> bytes = readFile(path("good.png"));
    // Guards the fixed offsets used below: the first 8 bytes, bytes 16 to 32, and the one 20 from
    // the end.
    ASSERT_GT(bytes.size(), 60u);

    std::vector<unsigned char> truncated(bytes.begin(), bytes.begin() + static_cast<long>(bytes.size() / 2));
    std::vector<unsigned char> badCrc = bytes;
    // The closing IEND chunk takes the last 12 bytes and the previous chunk's CRC the 4 before it,
    // so this index is in that chunk's data, 4 bytes ahead of its CRC.
    badCrc[bytes.size() - 20] ^= 0xFF;  // inside IDAT: a critical chunk's CRC no longer matches
    std::vector<unsigned char> hugeHeader = bytes;
    // IHDR width at bytes 16-19: 100,000 pixels, with a consistent CRC so the
    // size check itself is what refuses it.
    hugeHeader[16] = 0x00;
    // PNG integers are big-endian: 0x000186A0 is 65536 + 34304 + 160 = 100,000.
    hugeHeader[17] = 0x01;
    hugeHeader[18] = 0x86;
    hugeHeader[19] = 0xA0;
    // A chunk's CRC covers its type and data but not its length field: 4 + 13 bytes from offset
    // 12, ending at 28. The result goes big-endian into bytes 29 to 32.
    const unsigned long crc = crc32Of(hugeHeader.data() + 12, 17);
    hugeHeader[29] = static_cast<unsigned char>(crc >> 24);
    hugeHeader[30] = static_cast<unsigned char>(crc >> 16);
    hugeHeader[31] = static_cast<unsigned char>(crc >> 8);
    hugeHeader[32] = static_cast<unsigned char>(crc);

    const std::vector<std::pair<const char*, std::vector<unsigned char>>> cases = {
        {"empty", {}},
        {"not-png", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'}},
        {"signature-only", std::vector<unsigned char>(bytes.begin(), bytes.begin() + 8)},
        {"truncated", truncated},
        {"bad-crc", badCrc},
        {"huge-header", hugeHeader},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        writeFile(path(c.first), c.second);
        Image image;
        EXPECT_FALSE(image.initWithImageFile(path(c.first)));
        EXPECT_EQ(image.getData(), nullptr);
        EXPECT_EQ(image.getWidth(), 0);
        EXPECT_EQ(image.getHeight(), 0);
    }
    Image missing;
    EXPECT_FALSE(missing.initWithImageFile(path("no-such.png")));

    // A failed load also empties an image that held pixels before.
    Image reused;
    ASSERT_TRUE(reused.initWithImageFile(path("good.png")));
    // The loop above wrote "truncated", so this load fails on the content and not on a missing
    // file.
    EXPECT_FALSE(reused.initWithImageFile(path("truncated")));
    EXPECT_EQ(reused.getDataLen(), 0u);
}

// Each refused call breaks one condition, while the accepted call further down shows that the same
// buffer is otherwise valid.
TEST_F(ImageTest, RawDataAndSave_RejectBadArguments) {
    const std::vector<unsigned char> rgba(2 * 2 * 4, 1);
    Image image;
    EXPECT_FALSE(image.initWithRawData(nullptr, 16, 2, 2));
    // A 2 x 2 image needs 16 bytes, so 15 is one too few.
    EXPECT_FALSE(image.initWithRawData(rgba.data(), rgba.size() - 1, 2, 2));
    EXPECT_FALSE(image.initWithRawData(rgba.data(), rgba.size(), 0, 2));
    EXPECT_FALSE(image.initWithRawData(rgba.data(), rgba.size(), 2, -1));
    EXPECT_FALSE(image.initWithRawData(rgba.data(), rgba.size(), 2, 2, 16));
    // None of the calls above succeeded, so there are no pixels to save.
    EXPECT_FALSE(image.saveToFile(path("empty.png")));

    ASSERT_TRUE(image.initWithRawData(rgba.data(), rgba.size(), 2, 2));
    // Saving must fail without creating the missing folder, which the next check confirms.
    EXPECT_FALSE(image.saveToFile(path("missing-folder/x.png")));
    EXPECT_NE(access(path("missing-folder").c_str(), F_OK), 0);
}

}  // namespace
