// The PDF report embeds the interface fonts, and the PDF library reads only
// TrueType outlines: the faces that setup converts must be real TrueType.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace {

// Reads each of the two font files whole and judges its outline format from the header alone: the
// leading version number, then the tags in the table directory. No glyph is decoded.
uint32_t readBigEndian32(const std::vector<unsigned char>& bytes, size_t at) {
    return (uint32_t(bytes[at]) << 24) | (uint32_t(bytes[at + 1]) << 16) | (uint32_t(bytes[at + 2]) << 8) |
           uint32_t(bytes[at + 3]);
}

std::set<std::string> tableTags(const std::vector<unsigned char>& bytes) {
    std::set<std::string> tags;
    const size_t count = (size_t(bytes[4]) << 8) | bytes[5];
    // The directory starts at byte 12 with 16 bytes a table, so record 0 needs 28 bytes. A count
    // larger than the file holds ends the loop early instead of reading past the end.
    for (size_t i = 0; i < count && 12 + 16 * (i + 1) <= bytes.size(); ++i) {
        tags.insert(std::string(reinterpret_cast<const char*>(&bytes[12 + 16 * i]), 4));
    }
    return tags;
}

}  // namespace

TEST(FontConversion, BothFacesAreTrueType) {
    for (const char* face : {"mplus-1c-regular.ttf", "mplus-1c-bold.ttf"}) {
        SCOPED_TRACE(face);
        const std::string path = std::string(TAVIK_RESOURCE_ROOT) + "/fonts/mplus-TESTFLIGHT-063/" + face;
        std::ifstream in(path, std::ios::binary);
        ASSERT_TRUE(in) << "missing " << path << ": run scripts/setup";
        const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)),
                                               std::istreambuf_iterator<char>());
        // Must stop the test, not just record a failure: the header reads below index the bytes
        // unchecked.
        ASSERT_GT(bytes.size(), 100000u);
        // Fonts with CFF outlines start with "OTTO" instead.
        EXPECT_EQ(readBigEndian32(bytes, 0), 0x00010000u);
        const std::set<std::string> tags = tableTags(bytes);
        EXPECT_TRUE(tags.count("glyf"));
        EXPECT_TRUE(tags.count("loca"));
        EXPECT_TRUE(tags.count("cmap"));
        // Tags are padded to four characters, so without the trailing space this would never
        // match.
        EXPECT_FALSE(tags.count("CFF "));
    }
}
