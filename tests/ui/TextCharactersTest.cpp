// What one character is, for every text the program shows or edits: the label's glyphs, the
// edit box's caret steps and the character count agree, also on bytes that are not UTF-8.
#include <string>

#include "WidgetFixture.h"
#include "base/Utf8.h"
#include "ui/EditBox.h"
#include "ui/Scale9Sprite.h"

using namespace cocos2d;

namespace {

// An ill-formed stretch counts towards `characters` as well, so `illFormed` is never the larger of
// the two.
struct Case {
    const char* name;
    std::string bytes;
    std::size_t characters;
    std::size_t illFormed;  // how many of them show as U+FFFD for bytes that are not UTF-8
};

// A sequence cut short counts as one character for all its bytes: E2 82 gives 1. Where the second
// byte cannot follow the first, each byte stands alone: E0 80 AF gives 3. Literals are split
// before a letter such as `a`, which the hex escape would otherwise take in as another digit. Each
// case needs at least one character, as the backspace test stops at the last one.
const Case kCases[] = {
    {"ascii", "dBm", 3, 0},
    {"two, three and four bytes", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x93\xB6", 3, 0},  // é€ and an antenna
    {"japanese", "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E", 3, 0},
    {"U+FFFD itself", "\xEF\xBF\xBD", 1, 0},
    {"truncated three bytes", "\xE2\x82", 1, 1},
    {"truncated, then text",
     "\xE2\x82"
     "a",
     2, 1},
    {"truncated four bytes at the end", "ab\xF0\x9F\x93", 3, 1},
    {"lead byte before another lead byte", "\xC3\xC3\xA9", 2, 1},
    {"overlong slash", "\xC0\xAF", 2, 2},
    {"overlong three bytes", "\xE0\x80\xAF", 3, 3},
    {"overlong four bytes", "\xF0\x80\x80\xAF", 4, 4},
    {"high surrogate", "\xED\xA0\x80", 3, 3},
    {"low surrogate after text", "x\xED\xBF\xBF", 4, 3},
    {"stray continuation byte", "\x80", 1, 1},
    {"stray continuation bytes inside text",
     "a\x80\xBF"
     "z",
     4, 2},
    {"beyond U+10FFFF", "\xF4\x90\x80\x80", 4, 4},
    {"five-byte form", "\xF8\x88\x80\x80\x80", 5, 5},
    {"never a lead byte", "\xFE\xFF", 2, 2},
};

class TextCharactersTest : public tavik_test::WidgetFixture {};

TEST_F(TextCharactersTest, LabelGlyphsAndEditBoxCharactersAgree) {
    // One box serves all cases; each replaces the text and ends with the box empty.
    ui::EditBox* box = ui::EditBox::create(Size(300, 31), ui::Scale9Sprite::create("sliderwhite.png"));
    box->setFont(tavik_test::kFont, 16);
    scene->addChild(box);
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(utf8::decode(c.bytes).size(), c.characters);
        EXPECT_EQ(utf8::characterCount(c.bytes), c.characters);
        std::size_t illFormed = 0;
        // Moves on by the length of the character found, which has to be at least 1 for the loop
        // to end. For E2 82 61 it sees an ill-formed character of 2 bytes at 0, then `a` at 2.
        for (std::size_t i = 0; i < c.bytes.size();) {
            const utf8::Character ch = utf8::characterAt(c.bytes, i);
            illFormed += ch.wellFormed ? 0 : 1;
            // The rule runs one way only: a well-formed character can be U+FFFD too, as one of the
            // cases shows.
            EXPECT_TRUE(ch.wellFormed || ch.codepoint == utf8::kReplacementCharacter);
            i += ch.length;
        }
        EXPECT_EQ(illFormed, c.illFormed);
        EXPECT_EQ(utf8::isWellFormed(c.bytes), c.illFormed == 0);

        Label* label = Label::createWithTTF(c.bytes, tavik_test::kFont, 16);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(static_cast<std::size_t>(label->getStringLength()), c.characters);

        box->setText(c.bytes);
        box->openKeyboard();
        // Opening the keyboard puts the caret behind the text, and its position counts characters:
        // 3 for the 9 bytes of the second case.
        EXPECT_EQ(box->getCursorPosition(), c.characters);
        // Backspace takes one whole character, as the label shows it, each time.
        for (std::size_t i = 1; i < c.characters; ++i) {
            // One press fewer than there are characters, so that exactly one is left for the
            // checks below.
            harness->keyPress(EventKeyboard::KeyCode::KEY_BACKSPACE);
            harness->keyRelease(EventKeyboard::KeyCode::KEY_BACKSPACE);
        }
        EXPECT_EQ(box->getCursorPosition(), 1u);
        EXPECT_EQ(utf8::characterCount(box->getText()), 1u) << "left: " << box->getText().size() << " bytes";
        // The last character may be several bytes long, such as the cut-off E2 82, and still has
        // to go in one press.
        harness->keyPress(EventKeyboard::KeyCode::KEY_BACKSPACE);
        harness->keyRelease(EventKeyboard::KeyCode::KEY_BACKSPACE);
        EXPECT_EQ(box->getText(), "");
    }
}

TEST(Utf8, SanitizedReplacesEachIllFormedCharacterAndKeepsTheRest) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const std::string clean = utf8::sanitized(c.bytes);
        EXPECT_TRUE(utf8::isWellFormed(clean));
        // Ill-formed bytes already decode to U+FFFD, so replacing them must leave the decoded text
        // as it was.
        EXPECT_EQ(utf8::decode(clean), utf8::decode(c.bytes));
    }
    // E2 82 becomes one replacement and the lone 80 another, so 5 bytes grow to 8.
    EXPECT_EQ(utf8::sanitized("a\xE2\x82"
                              "b\x80"),
              "a\xEF\xBF\xBD"
              "b\xEF\xBF\xBD");
}

TEST(Utf8, EncodesEveryLengthAndRefusesWhatIsNoScalarValue) {
    // Pairs of values on either side of each change in length, of the surrogate range and of the
    // upper limit. The zero character is built with a count, since a plain literal would give an
    // empty string.
    const struct {
        char32_t codepoint;
        std::string bytes;
    } cases[] = {
        {0x00, std::string(1, '\0')},
        {0x7F, "\x7F"},
        {0x80, "\xC2\x80"},
        {0x7FF, "\xDF\xBF"},
        {0x800, "\xE0\xA0\x80"},
        {0xD7FF, "\xED\x9F\xBF"},
        {0xD800, "\xEF\xBF\xBD"},  // surrogates are not characters
        {0xDFFF, "\xEF\xBF\xBD"},
        {0xFFFF, "\xEF\xBF\xBF"},
        {0x10000, "\xF0\x90\x80\x80"},
        {0x10FFFF, "\xF4\x8F\xBF\xBF"},
        {0x110000, "\xEF\xBF\xBD"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<unsigned>(c.codepoint));
        EXPECT_EQ(utf8::encode(c.codepoint), c.bytes);
        const utf8::Character back = utf8::characterAt(c.bytes, 0);
        // Holds for refused values too, because what was encoded for them is U+FFFD, itself
        // well-formed.
        EXPECT_TRUE(back.wellFormed);
        EXPECT_EQ(back.length, c.bytes.size());
        // Only scalar values come back unchanged; D800, for one, returns as U+FFFD.
        if (utf8::isScalarValue(c.codepoint)) {
            EXPECT_EQ(back.codepoint, c.codepoint);
        }
    }
}

}  // namespace
