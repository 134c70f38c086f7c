#include "core/DataFolderNames.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct NameCase {
    const char* what;
    std::string name;
    bool plain;
};

TEST(DataFolderNames, OnlyPlainVisibleNamesInsideTheFolderPass) {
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

}  // namespace
