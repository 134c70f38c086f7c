// Where text breaks into lines: between words, between Japanese characters, at the ideographic
// space, and never before a closing mark or after an opening one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/LineBreak.h"
#include "base/Utf8.h"

using namespace cocos2d;

namespace {

// Every character one unit wide but those listed in `wide`, ten units wide.
std::vector<std::string> linesOf(const std::string& utf8Text, float width, const std::u32string& wide = U"") {
    // Decoded first, because breakTextLines works with character indices: it asks for the width of
    // character i and answers with a first index and a count. Each line is encoded again so that
    // the table can hold plain UTF-8.
    const std::u32string text = utf8::decode(utf8Text);
    std::vector<std::string> lines;
    for (const TextLine& line : breakTextLines(
             text, [&](std::size_t i) { return wide.find(text[i]) != std::u32string::npos ? 10.0f : 1.0f; },
             width)) {
        std::string out;
        for (std::size_t i = line.first; i < line.first + line.count; ++i) {
            utf8::append(text[i], &out);
        }
        lines.push_back(out);
    }
    return lines;
}

TEST(LineBreak, BreaksWhereJapaneseAndEnglishTextMay) {
    struct Case {
        const char* what;
        std::string text;
        // Zero means no limit, so only newlines break the text.
        float width;
        std::vector<std::string> lines;
    };
    // Spaces at a line's end may hang past the width: "ab   " is 5 wide on a line of 3. A mark
    // that may not start a line takes its neighbour along: four kana fill a line of 4, but 。
    // follows, so え moves down with it and leaves three.
    const std::vector<Case> cases = {
        {"empty", "", 5, {}},
        {"fits", "short", 10, {"short"}},
        {"between words, the space hanging", "alpha beta gamma", 11, {"alpha beta ", "gamma"}},
        {"a wrapped line starts at its word", "ab   cd", 3, {"ab   ", "cd"}},
        {"after a newline the spaces stay", "ab\n  cd", 10, {"ab", "  cd"}},
        {"no width: newlines only", "alpha beta\ngamma", 0, {"alpha beta", "gamma"}},
        {"a word longer than the line", "abcdefghij kl", 4, {"abcd", "efgh", "ij ", "kl"}},
        {"between any two kana", "あいうえおかき", 4, {"あいうえ", "おかき"}},
        {"never 。 at a line's start", "あいうえ。かき", 4, {"あいう", "え。かき"}},
        {"never 、 or ） at a line's start", "あいう（えお）、かき", 6, {"あいう（え", "お）、かき"}},
        {"never 「 at a line's end", "あいう「えお」", 4, {"あいう", "「えお」"}},
        {"never a small kana or ー at a line's start", "スペクトラムッー", 6, {"スペクトラ", "ムッー"}},
        {"the ideographic space is a break",
         "SSID:Cafe\u3000BSSID:[00:1a]",
         16,
         {"SSID:Cafe\u3000", "BSSID:[00:1a]"}},
        {"the no-break space is none", "ab\u00A0cd ef", 4, {"ab\u00A0c", "d ef"}},
        {"a cut inside a word keeps a closing mark company", "abcdef)", 6, {"abcde", "f)"}},
        {"a colon stays with its word", "受信強度:-55", 5, {"受信強", "度:-55"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(linesOf(c.text, c.width), c.lines) << c.what;
    }
}

TEST(LineBreak, AWiderGlyphTakesALineOfItsOwnAndWidthsLeaveTrailingSpacesOut) {
    // The block is 10 wide on a line of 3. It still gets a line, alone, so every line takes at
    // least one character.
    EXPECT_EQ(linesOf("ab\u2588cd", 3, U"\u2588"), (std::vector<std::string>{"ab", "\u2588", "cd"}));
    const std::u32string text = U"ab  cd";
    // Each character is 2 wide: "ab" and two spaces make 8, and c would make 10, more than 9. The
    // reported width of 4 covers "ab" only.
    const std::vector<TextLine> lines = breakTextLines(
        text, [](std::size_t) { return 2.0f; }, 9);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_FLOAT_EQ(lines[0].width, 4.0f);
    EXPECT_FLOAT_EQ(lines[1].width, 4.0f);
    // The spaces at 2 and 3 belong to the first line, so the second starts at c.
    EXPECT_EQ(lines[1].first, 4u);
}

}  // namespace
