// Report file names from hostile SSIDs and account names: whatever comes over the air or is
// typed, the name stays one plain file directly inside the data folder.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/DataFolderNames.h"
#include "scene/ReportFileName.h"

namespace {

// std::tm counts years from 1900 and months from zero. The weekday, the day of the year and the
// daylight saving flag stay zero, since nothing normalises the value.
std::tm at(int year, int month, int day, int hour, int minute, int second) {
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    return t;
}

// An afternoon time whose month, day, hour on a 12-hour clock, minute and second have one digit,
// so that missing zero padding would show.
const std::tm kNoon = at(2026, 3, 7, 14, 5, 9);
const std::string kTail = "_2p4GHz_20260307_140509.pdf";

// Only the SSID's part of the name differs from row to row; the account, band and time are the
// same in all of them.
struct NameCase {
    const char* name;
    std::string ssid;
    std::string expectedSsidPart;
};

class HostileSsid : public ::testing::TestWithParam<NameCase> {};

// The exact text pins down the replacement, and the separate check confirms that the data folder's
// own rule accepts the result.
TEST_P(HostileSsid, StaysAPlainFileOfTheFolder) {
    const NameCase& c = GetParam();
    const std::string name = reportFileName("Acme", c.ssid, 0, kNoon);
    EXPECT_EQ(name, "Acme_" + c.expectedSsidPart + kTail);
    EXPECT_TRUE(isPlainDataFileName(name)) << name;
}

// 32 bytes is the longest SSID there can be. It must be defined before the table below, which
// copies it during start-up.
const std::string k32 = "abcdefghijklmnopqrstuvwxyz012345";
// Ten three-byte characters and two letters: 32 bytes.
const std::string kJapanese32 =
    "\xe7\x84\xa1\xe7\xb7\x9a\xe3\x81\xae\xe9\x83\xa8\xe5\xb1\x8b\xe4\xba\x8c\xe9\x9a\x8e\xe6\x9d\xb1"
    "\xe5\x81\xb4\xe5\xae\xa4"
    "ab";

// Separators, control bytes and each byte of a malformed UTF-8 sequence become one underscore
// apiece, so the length in bytes is kept: the three bytes of a surrogate give three. A dot is
// replaced at the start only: in "../x" the first dot and the slash change and the second dot
// stays, giving "_._x". An empty SSID gets a word of its own.
const NameCase kSsids[] = {
    {"plain", "Office", "Office"},
    {"hidden", "", "[HIDDEN]"},
    {"parent_folder", "../x", "_._x"},
    {"only_dots", "..", "_."},
    {"slash", "a/b", "a_b"},
    {"backslash", "a\\b", "a_b"},
    {"absolute", "/etc/passwd", "_etc_passwd"},
    {"nul", std::string("a\0b", 3), "a_b"},
    {"control_bytes",
     "a\x01\x1f\x7f"
     "b\n",
     "a___b_"},
    {"invalid_lead",
     "a\xff\xfe"
     "b",
     "a__b"},
    {"cut_sequence", "a\xe3\x81", "a__"},
    {"overlong_slash",
     "\xc0\xaf"
     "x",
     "__x"},
    {"surrogate", "\xed\xa0\x80", "___"},
    {"above_unicode", "\xf4\x90\x80\x80", "____"},
    {"valid_japanese", "\xe4\xba\x8c\xe9\x9a\x8e", "\xe4\xba\x8c\xe9\x9a\x8e"},
    {"thirty_two_bytes", k32, k32},
    {"thirty_two_bytes_japanese", kJapanese32, kJapanese32},
    {"thirty_two_slashes", std::string(32, '/'), std::string(32, '_')},
};

INSTANTIATE_TEST_SUITE_P(Ssids, HostileSsid, ::testing::ValuesIn(kSsids),
                         [](const ::testing::TestParamInfo<NameCase>& info) { return info.param.name; });

TEST(ReportFileName, AccountNameIsMadeSafeAndCutToFitOnACharacterBoundary) {
    EXPECT_EQ(reportFileName("", "Office", 0, kNoon), "Name_Office" + kTail);
    // Only the very first dot is replaced. The later ones are harmless once the slashes between
    // them are gone.
    EXPECT_EQ(reportFileName("../../tmp/evil", "Office", 0, kNoon), "_._.._tmp_evil_Office" + kTail);
    EXPECT_EQ(reportFileName(".hidden", "", 1, kNoon), "_hidden_[HIDDEN]_5GHz_20260307_140509.pdf");
    // No account name: the language's word for it, made safe as a typed name is; "Name" when
    // nothing of the word is left.
    EXPECT_EQ(reportFileName("", "Office", 0, kNoon, "\xe9\xa1\xa7\xe5\xae\xa2"),
              "\xe9\xa1\xa7\xe5\xae\xa2_Office" + kTail);
    EXPECT_EQ(reportFileName("", "Office", 0, kNoon, "../a"), "_._a_Office" + kTail);
    EXPECT_EQ(reportFileName("", "Office", 0, kNoon, ""), "Name_Office" + kTail);
    // The language's word is used for an empty account name alone; a typed name wins over it.
    EXPECT_EQ(reportFileName("Acme", "Office", 0, kNoon, "\xe9\xa1\xa7\xe5\xae\xa2"), "Acme_Office" + kTail);

    // A hundred typed three-byte characters are 300 bytes: too long for one file name.
    std::string longAccount;
    // The SSID below is also at its full 32 bytes, so the account name is the part that has to
    // give way.
    for (int i = 0; i < 100; ++i) {
        longAccount += "\xe5\xb1\x8b";
    }
    const std::string name = reportFileName(longAccount, kJapanese32, 0, kNoon);
    // With the number a second report of the minute gets, and the temporary file's ".part".
    EXPECT_TRUE(isPlainDataFileName(name + "_99.part")) << name.size();
    EXPECT_EQ(name.substr(name.size() - kTail.size()), kTail);
    // Neither the repeated character nor the cut adds an underscore, so the first one marks the
    // end of the account part.
    const std::string accountPart = name.substr(0, name.find('_'));
    // The characters have three bytes each, so a remainder would mean that one was cut in two.
    EXPECT_EQ(accountPart.size() % 3, 0u);
    // Guards against cutting far more than needed.
    EXPECT_GT(accountPart.size(), 150u);
}

TEST(ReportFileName, TimeTextsAtMidnightAndNoon) {
    // Midnight is hour 00 in the stamp but 12 AM in the date text, and noon is 12 PM; a plain
    // remainder by 12 would print 0 for both.
    EXPECT_EQ(reportTimeStamp(at(2026, 1, 2, 0, 3, 4)), "20260102_000304");
    EXPECT_EQ(reportDateText(at(2026, 1, 2, 0, 3, 4)), "1/2/2026 12:03:04 AM");
    EXPECT_EQ(reportDateText(at(2026, 12, 31, 12, 0, 0)), "12/31/2026 12:00:00 PM");
    EXPECT_EQ(reportDateText(kNoon), "3/7/2026 2:05:09 PM");
    // Year first for Japanese, on the 24-hour clock.
    EXPECT_EQ(reportDateText(at(2026, 12, 16, 7, 16, 8), true), "2026/12/16 7:16:08");
    // This form pads the month and day with zeros, unlike the other one. The hour is not padded,
    // as the 7 above shows.
    EXPECT_EQ(reportDateText(kNoon, true), "2026/03/07 14:05:09");
}

TEST(ReportFileName, ASecondReportInTheSameSecondGetsItsOwnFile) {
    // mkdtemp() writes the chosen name over the X characters, so this must be a writable array and
    // not a pointer to a literal.
    char folderTemplate[] = "/tmp/tavik-report-XXXXXX";
    ASSERT_NE(mkdtemp(folderTemplate), nullptr);
    const std::string folder = std::string(folderTemplate) + "/";
    const std::string name = "Acme_Office" + kTail;
    // An empty file is enough, since what matters is that the name is taken. The lambda returns
    // nothing, as ASSERT_NE requires.
    auto touch = [](const std::string& path) {
        std::FILE* f = std::fopen(path.c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fclose(f);
    };

    EXPECT_EQ(unusedReportPath(folder, name), folder + name);
    touch(folder + name);
    // The number goes before the extension and starts at 2, and the search goes on past every name
    // already taken.
    const std::string second = unusedReportPath(folder, name);
    EXPECT_EQ(second, folder + "Acme_Office_2p4GHz_20260307_140509_2.pdf");
    touch(second);
    EXPECT_EQ(unusedReportPath(folder, name), folder + "Acme_Office_2p4GHz_20260307_140509_3.pdf");

    // rmdir() removes empty folders only, so the files go first.
    std::remove(second.c_str());
    std::remove((folder + name).c_str());
    rmdir(folderTemplate);
}

}  // namespace
