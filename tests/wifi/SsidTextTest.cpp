// SSID bytes made showable: ill-formed UTF-8 as U+FFFD by the label's rule, and
// middle cuts that count characters, never bytes.
#include <gtest/gtest.h>

#include <string>

#include "core/Formatting.h"
#include "wifi/SsidText.h"

namespace {

const std::string kFffd = "\xEF\xBF\xBD";

TEST(SsidText, IllFormedSequencesBecomeOneReplacementEach) {
    struct Case {
        const char* what;
        std::string bytes;
        std::string shown;
    };
    const Case cases[] = {
        {"plain", "Kestrel-Home", "Kestrel-Home"},
        {"well-formed Japanese", "\xE5\xAE\xB6\xE3\x81\xAE", "\xE5\xAE\xB6\xE3\x81\xAE"},
        {"four-byte character", "\xF0\x9F\x93\xB6", "\xF0\x9F\x93\xB6"},
        {"lone continuation byte", "a\x80z", "a" + kFffd + "z"},
        {"cut three-byte sequence before ASCII",
         "\xE5\xAE"
         "A",
         kFffd + "A"},
        {"cut sequence at the end", "AB\xE5\xAE", "AB" + kFffd},
        {"overlong form", "\xC0\x80", kFffd + kFffd},
        {"surrogate", "\xED\xA0\x80", kFffd + kFffd + kFffd},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", kFffd + kFffd + kFffd + kFffd},
        {"byte no sequence starts with", "\xFF\xFE", kFffd + kFffd},
        {"NUL inside", std::string("ab\0cd", 5), "ab" + kFffd + "cd"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ssidDisplayText(c.bytes), c.shown) << c.what;
    }
}

TEST(SsidText, MiddleCutKeepsWholeCharacters) {
    EXPECT_EQ(shortenedInTheMiddle("0123456789012345678901234", 25, 11), "0123456789012345678901234");
    EXPECT_EQ(shortenedInTheMiddle("ABCDEFGHIJKLMNOPQRSTUVWXYZ", 25, 11), "ABCDEFGHIJK...PQRSTUVWXYZ");

    // 26 three-byte characters: cut by characters, each kept whole.
    std::string wide;
    for (int i = 0; i < 26; ++i) {
        wide += "\xE3\x81\x82";
    }
    const std::string cut = shortenedInTheMiddle(wide, 25, 11);
    EXPECT_EQ(cut.size(), 22u * 3u + 3u);
    EXPECT_EQ(ssidDisplayText(cut), cut);  // still well-formed

    // Replacements of ill-formed bytes count as one character each, as the label shows them.
    const std::string raw(26, '\xFF');
    const std::string shown = shortenedInTheMiddle(ssidDisplayText(raw), 25, 11);
    EXPECT_EQ(utf8Length(shown), 25u);
    EXPECT_EQ(ssidDisplayText(shown), shown);
}

}  // namespace
