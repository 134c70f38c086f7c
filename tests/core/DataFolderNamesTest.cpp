/*
 * Checks which names may be used for a file directly inside the data folder. One test covers the
 * yes-or-no answer and the other the reason for a refusal, where length is judged before content.
 * Length is counted in bytes, not characters, which matters for names outside ASCII.
 */
#include "core/DataFolderNames.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The name is a std::string so that a case can hold a NUL byte; the text in what appears in the
// failure message.
struct NameCase {
    const char* what;
    std::string name;
    bool plain;
};

TEST(DataFolderNames, OnlyPlainVisibleNamesInsideTheFolderPass) {
    // The NUL case passes its length of 3, as the literal alone would end at the NUL and become
    // the acceptable name "a".
    const NameCase cases[] = {
        {"an ordinary log name", "Tavik_20240305_070809.csv", true},
        {"blanks only are a name", "   ", true},
        {"Japanese", "\xe6\x9d\xb1\xe4\xba\xac.csv", true},
        {"bytes that are not UTF-8", "\xff\xfe.csv", true},
        {"a dot inside", "a.b.c", true},
        {"the longest name", std::string(kLongestDataFileNameBytes, 'a'), true},
        {"empty", "", false},
        {"one byte too long", std::string(kLongestDataFileNameBytes + 1, 'a'), false},
        {"a slash leaves the folder", "../x.csv", false},
        {"a slash inside", "sub/x.csv", false},
        {"a backslash", "a\\b", false},
        {"the folder itself", ".", false},
        {"its parent", "..", false},
        {"a hidden file", ".x.csv", false},
        {"NUL", std::string("a\0b", 3), false},
        {"a line break", "a\nb", false},
        {"a tab", "a\tb", false},
        {"DEL", "a\x7f", false},
    };
    for (const NameCase& c : cases) {
        EXPECT_EQ(isPlainDataFileName(c.name), c.plain) << c.what;
    }
}

// The reason a refused name is told by: a long name is too long whatever else it holds.
TEST(DataFolderNames, EachRefusalHasItsReason) {
    const std::string emoji = "\xf0\x9f\x93\xa1";  // 4 bytes, one character
    const std::string kanji = "\xe6\x9d\xb1";      // 3 bytes, one character
    std::string sixtyFourEmoji;
    // 64 times 4 bytes is 256, one more than the limit of 255, while 85 kanji of 3 bytes reach
    // exactly 255 and still pass.
    for (int i = 0; i < 64; ++i) {
        sixtyFourEmoji += emoji;
    }
    std::string eightyFiveKanji;
    for (int i = 0; i < 85; ++i) {
        eightyFiveKanji += kanji;
    }
    struct Case {
        const char* what;
        std::string name;
        DataFileNameFault fault;
    };
    // The 300 letters with a slash break two rules and must be reported as TooLong, which fixes
    // the order of the checks.
    const Case cases[] = {
        {"fine", "site A.db", DataFileNameFault::None},
        {"85 kanji: 255 bytes", eightyFiveKanji, DataFileNameFault::None},
        {"85 kanji and .db: 258 bytes", eightyFiveKanji + ".db", DataFileNameFault::TooLong},
        {"64 emoji: 256 bytes in 64 characters", sixtyFourEmoji, DataFileNameFault::TooLong},
        {"too long and a slash", std::string(300, 'a') + "/", DataFileNameFault::TooLong},
        {"a control character", "a\x01b", DataFileNameFault::NotAllowed},
        {"a slash", "a/b", DataFileNameFault::NotAllowed},
        {"a leading dot", ".db", DataFileNameFault::NotAllowed},
        {"empty", "", DataFileNameFault::Empty},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(dataFileNameFault(c.name), c.fault) << c.what;
    }
}

}  // namespace
