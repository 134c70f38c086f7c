/*
 * Checks the text helpers behind labels and read-outs: numbers with SI prefixes, durations,
 * printf-style strings, decibel conversion, UTF-8 counting and cutting, and the data folders. Most
 * tests compare exact strings, so blanks, rounding and the bytes of the micro sign are part of
 * what is fixed here. The folder tests redirect the home or documents folder for their own
 * duration and touch the real file system.
 */
#include "core/Formatting.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "platform/FileUtils.h"
#include "support/TempFolder.h"

using tavik_test::ScopedEnv;
using tavik_test::TempHome;

namespace {

const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

TEST(Formatting, WithPrefix) {
    struct Case {
        uint32_t precision;
        float value;
        const char* expected;
    };
    // The blank after the number stays even without a prefix, so a unit can be appended directly.
    // The micro sign here is U+00B5, while formatWithPrefixDigits uses the Greek letter U+03BC, so
    // the two outputs differ in bytes. The step to k comes at 1000: 999.99 keeps no prefix.
    const Case cases[] = {
        {2, 0.0005f, "500.00 \xC2\xB5"},
        {2, 1500.0f, "1.50 k"},
        {2, 0.0f, "0.00 "},
        {2, -0.25f, "-250.00 m"},
        {2, 2.5e9f, "2.50 G"},
        {2, 2.5e6f, "2.50 M"},
        {2, -1500.0f, "-1.50 k"},
        {2, 5e-9f, "5.00 n"},
        {2, 1e-6f, "1.00 \xC2\xB5"},  // the float lies just above the n threshold
        {2, 999.99f, "999.99 "},
        {2, 1000.0f, "1.00 k"},
        {0, 5.0f, "5 "},
        {3, 12.3456f, "12.346 "},
        {2, kNaN, "nan G"},
        {1, kInf, "inf G"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(formatWithPrefix(c.precision, c.value), c.expected) << c.value;
    }
}

TEST(Formatting, WithPrefixDigitsKeepsThreeSignificantDigits) {
    struct Case {
        float value;
        const char* expected;
    };
    const char* mu = "\xCE\xBC";
    // The number of decimals follows the digits before the point: 123 k, 12.3 and 1.23 m each show
    // three digits. Zero and values too small for the f prefix, such as 5e-16, become a bare 0.
    const Case cases[] = {
        {123456.0f, "123 k"},     {12.3f, "12.3 "},         {0.00123f, "1.23 m"},
        {4.5e-12f, "4.50 p"},     {-4.5e-12f, "-4.50 p"},   {0.0f, "0 "},
        {1e8f, "100 M"},          {1.5e7f, "15.0 M"},       {2.5e6f, "2.50 M"},
        {-123456.0f, "-123 k"},   {12345.0f, "12.3 k"},     {1234.0f, "1.23 k"},
        {100.0f, "100 "},         {5.0f, "5.00 "},          {0.5f, "500 m"},
        {0.05f, "50.0 m"},        {0.001f, "1.00 m"},       {1e-4f, "100 \xCE\xBC"},
        {2e-5f, "20.0 \xCE\xBC"}, {3e-6f, "3.00 \xCE\xBC"}, {5e-7f, "500 n"},
        {5e-8f, "50.0 n"},        {5e-9f, "5.00 n"},        {kNaN, "nan "},
        {5e-16f, "0 "},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(formatWithPrefixDigits(false, c.value), c.expected) << c.value;
    }
    EXPECT_EQ(std::string("1.00 ") + mu, formatWithPrefixDigits(false, 1e-6f));
    EXPECT_EQ(formatWithPrefixDigits(false, 12.39f), "12.4 ");
    // With true the scaled number loses its fraction but keeps its decimals: 12.39 gives 12.0
    // instead of 12.4, and -1999 is -1.999 k, cut towards zero to -1.00 k.
    EXPECT_EQ(formatWithPrefixDigits(true, 12.39f), "12.0 ");
    EXPECT_EQ(formatWithPrefixDigits(true, -1999.0f), "-1.00 k");
}

// A power meter's signals sit between -60 and -120 dBm, 1 nW down to 1 fW: every watt on the
// screen's axis labels and read-outs from 1 fW to 1 W keeps its digits and its prefix.
TEST(Formatting, WattsFromOneFemtowattToOneWattKeepTheirDigits) {
    struct Case {
        float watts;
        const char* withPrefix;  // axis labels and most read-outs, two decimals
        const char* digits;      // cursor and handle read-outs, three significant digits
    };
    const Case cases[] = {
        {1.0f, "1.00 ", "1.00 "},      {0.1f, "100.00 m", "100 m"},
        {1e-3f, "1.00 m", "1.00 m"},   {1e-6f, "1.00 \xC2\xB5", "1.00 \xCE\xBC"},
        {1e-9f, "1.00 n", "1.00 n"},   {3.16e-10f, "316.00 p", "316 p"},
        {1e-10f, "100.00 p", "100 p"}, {1e-11f, "10.00 p", "10.0 p"},
        {1e-12f, "1.00 p", "1.00 p"},  {4.5e-12f, "4.50 p", "4.50 p"},
        {1e-13f, "100.00 f", "100 f"}, {2.5e-14f, "25.00 f", "25.0 f"},
        {1e-15f, "1.00 f", "1.00 f"},  {-2e-12f, "-2.00 p", "-2.00 p"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(formatWithPrefix(2, c.watts), c.withPrefix) << c.watts;
        EXPECT_EQ(formatWithPrefixDigits(false, c.watts), c.digits) << c.watts;
    }
    // Watts come from dBm: -90 dBm is 1 pW, -120 dBm 1 fW.
    EXPECT_EQ(formatWithPrefix(2, dbToLinear(-90.0f) * 0.001f), "1.00 p");
    // The conversion gives milliwatts, and 0.001 turns them into watts: -120 dBm is 1e-12 mW, so
    // 1e-15 W.
    EXPECT_EQ(formatWithPrefixDigits(false, dbToLinear(-120.0f) * 0.001f), "1.00 f");
}

TEST(Formatting, Fixed) {
    EXPECT_EQ(formatFixed(2, 3.14159f), "3.14");
    // A tie goes to the even digit, as printf rounds it, so -2.5 becomes -2 and not -3.
    EXPECT_EQ(formatFixed(0, -2.5f), "-2");
    EXPECT_EQ(formatFixed(1, -100.04f), "-100.0");
    // The largest float needs 39 digits, so a short fixed buffer would cut it off.
    EXPECT_EQ(formatFixed(0, 3.4028235e38f), "340282346638528859811704183484516925440");
    EXPECT_EQ(formatFixed(3, kNaN), "nan");
}

TEST(Formatting, Duration) {
    struct Case {
        int64_t seconds;
        const char* expected;
    };
    // Parts that are zero are dropped, so 3605 seconds read 1hr 5s without minutes. Hours are not
    // gathered into days: 86400 is 24hr. A negative time gives the placeholder.
    const Case cases[] = {
        {-1, "--:--"},    {0, "0s"},           {59, "59s"},     {60, "1m"},
        {61, "1m 1s"},    {3599, "59m 59s"},   {3600, "1hr"},   {3605, "1hr 5s"},
        {3660, "1hr 1m"}, {3661, "1hr 1m 1s"}, {86400, "24hr"}, {7322, "2hr 2m 2s"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(formatDuration(c.seconds), c.expected) << c.seconds;
    }
}

TEST(Formatting, StringGrowsToFitAndStopsAtNul) {
    std::string longText(5000, 'x');
    EXPECT_EQ(formatString("%s", longText.c_str()), longText);
    EXPECT_EQ(formatString("%d dBm", -42), "-42 dBm");
    EXPECT_EQ(formatString("%s", ""), "");
    // The %c puts a NUL in the middle of three formatted characters, and the result ends before
    // it.
    EXPECT_EQ(formatString("a%cb", 0), "a");
    EXPECT_EQ(formatString(nullptr), "");
}

TEST(Formatting, StringWithEncodingErrorGivesEmptyText) {
    // Not representable in the C locale: vsnprintf fails however large the buffer.
    EXPECT_EQ(formatString("%ls", L"\x263A"), "");
}

TEST(Formatting, DecibelConversions) {
    // These are power ratios, 10 to the power of dB / 10, so 20 dB is 100 and not 10.
    EXPECT_FLOAT_EQ(dbToLinear(-30.0f), 0.001f);
    EXPECT_FLOAT_EQ(dbToLinear(0.0f), 1.0f);
    EXPECT_FLOAT_EQ(dbToLinear(20.0f), 100.0f);
    EXPECT_FLOAT_EQ(linearToDb(1.0f), 0.0f);
    EXPECT_NEAR(linearToDb(0.001f), -30.0f, 1e-4f);
    EXPECT_NEAR(linearToDb(100.0f), 20.0f, 1e-4f);
    // Zero power gives minus infinity and a negative one NaN, so a caller has to expect results
    // that are not finite.
    EXPECT_EQ(linearToDb(0.0f), -kInf);
    EXPECT_TRUE(std::isnan(linearToDb(-1.0f)));
    EXPECT_TRUE(std::isnan(linearToDb(kNaN)));
    EXPECT_TRUE(std::isnan(dbToLinear(kNaN)));
}

TEST(Formatting, Utf8Length) {
    struct Case {
        std::string text;
        uint64_t expected;
    };
    // Some literals are split because a hex escape takes in the hex digits that follow: \x80
    // written together with a would be read as one number. The count goes by bytes that begin a
    // character, so the six bytes of the second case give 3.
    const Case cases[] = {
        {"", 0},
        {"a\xC3\xA9\xE2\x82\xAC", 3},   // aé€
        {"\xF0\x9F\x93\xB6 dBm", 5},    // a 4-byte character
        {std::string("ab\0cd", 5), 2},  // stops at NUL
        {"\x80\x80"
         "a",
         1},  // stray continuation bytes
        {"\xFF\xF8"
         "a",
         1},              // never a lead byte
        {"\xE2\x82", 1},  // cut sequence still starts a character
    };
    for (const Case& c : cases) {
        EXPECT_EQ(utf8Length(c.text), c.expected) << c.text;
    }
}

TEST(Formatting, Utf8Substring) {
    const std::string aeb =
        "a\xC3\xA9\xE2\x82\xAC"
        "b";  // aé€b
    struct Case {
        std::string text;
        uint64_t start, count;
        std::string expected;
    };
    // Start and count are in characters, not bytes. A count of UINT64_MAX means up to the end, and
    // start plus count may exceed 64 bits, as UINT64_MAX with 1 does, so a plain sum would wrap to
    // 0 and give a wrong range.
    const Case cases[] = {
        {aeb, 1, 2, "\xC3\xA9\xE2\x82\xAC"},
        {aeb, 4, 1, ""},
        {aeb, 3, 1, "b"},  // the last character
        {aeb, 3, 5, "b"},
        {aeb, 0, 4, aeb},
        {aeb, 0, UINT64_MAX, aeb},
        {aeb, 2, 0, ""},
        {aeb, UINT64_MAX, 1, ""},
        {"", 0, 1, ""},
        {std::string("ab\0cd", 5), 1, 5, "b"},
        {"\x80"
         "ab",
         0, 1, "a"},  // a stray byte before is not taken
        {"a\x80"
         "b",
         0, 2,
         "a\x80"
         "b"},  // ... but kept inside the range
        {"\xE2\x82"
         "a",
         0, 1, "\xE2\x82"},  // a cut sequence does not swallow 'a'
        {"\xE2\x82"
         "a",
         1, 1, "a"},
        {"x\xE2\x82", 1, 1, "\xE2\x82"},                                 // capped at the end of the text
        {"\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E", 1, 1, "\xE6\x9C\xAC"},  // 日本語
    };
    for (const Case& c : cases) {
        EXPECT_EQ(utf8Substring(c.text, c.start, c.count), c.expected)
            << c.text << " " << c.start << " " << c.count;
    }
}

TEST(Formatting, DataAndTempFoldersCreatedInDocuments) {
    TempHome home;
    const std::string expected = home.path() + "/Documents/Tavik/";
    EXPECT_EQ(getAppDirectory(), expected);
    EXPECT_TRUE(cocos2d::FileUtils::getInstance()->isDirectoryExist(expected));
    EXPECT_EQ(getTempDirectory(), expected + "TEMP/");
    EXPECT_TRUE(cocos2d::FileUtils::getInstance()->isDirectoryExist(expected + "TEMP"));

    // The variable takes precedence over the Documents folder in the home. It is changed after the
    // first calls, so the new path also shows that the folder is worked out again on each call.
    ScopedEnv documents("XDG_DOCUMENTS_DIR", home.path() + "/Docs");
    EXPECT_EQ(getTempDirectory(), home.path() + "/Docs/Tavik/TEMP/");
    EXPECT_TRUE(cocos2d::FileUtils::getInstance()->isDirectoryExist(home.path() + "/Docs/Tavik/TEMP"));
}

TEST(Formatting, DataFolderThatCannotBeCreatedIsReportedNotFatal) {
    TempHome home;
    // A regular file stands where the documents folder should be, so no folder can be made below
    // it.
    std::string blocker = home.folder().write("NotAFolder", "file in the way");
    ScopedEnv documents("XDG_DOCUMENTS_DIR", blocker);

    testing::internal::CaptureStderr();
    // The path is returned even though creating it failed; the failure shows in the message on
    // stderr, which has to name that path.
    EXPECT_EQ(getAppDirectory(), blocker + "/Tavik/");
    std::string message = testing::internal::GetCapturedStderr();
    EXPECT_NE(message.find(blocker + "/Tavik/"), std::string::npos) << message;
    EXPECT_FALSE(cocos2d::FileUtils::getInstance()->isDirectoryExist(blocker + "/Tavik"));
}

}  // namespace
