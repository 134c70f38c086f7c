// UTF-8 decoding and encoding for every text the program shows, edits or receives from the
// window. One rule for ill-formed input, so that a label, an edit box and a character count
// always agree on what one character is:
//   - a well-formed sequence (shortest form, no surrogate, at most U+10FFFF) is one character;
//   - otherwise the longest prefix of a sequence that could still have become well-formed (its
//     "maximal subpart": a lead byte and the continuation bytes that fit it) is one character,
//     shown as U+FFFD; a byte that starts no such prefix (a stray continuation byte, C0, C1 and
//     F5 to FF) is one U+FFFD of its own.
// So "E2 82" is one U+FFFD, "ED A0 80" (a surrogate) three, "C0 AF" (an overlong '/') two.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace cocos2d {
namespace utf8 {

constexpr char32_t kReplacementCharacter = 0xFFFD;

// The character that starts at a byte offset.
struct Character {
    char32_t codepoint;  // U+FFFD when ill-formed
    std::size_t length;  // bytes it spans, at least 1 (0 only at or past the end of the text)
    bool wellFormed;
};

// The character at byte `offset` of `text` under the rule above.
Character characterAt(const std::string& text, std::size_t offset);

// Every character of the text as code points, U+FFFD for each ill-formed one.
std::u32string decode(const std::string& text);
// The byte offsets at which the characters start, followed by the text's size.
std::vector<std::size_t> characterBoundaries(const std::string& text);
// The number of characters, as a label draws glyphs for them.
std::size_t characterCount(const std::string& text);
bool isWellFormed(const std::string& text);
// The text with each ill-formed character replaced by U+FFFD's three bytes (EF BF BD); a
// well-formed text comes back unchanged.
std::string sanitized(const std::string& text);

// Whether a code point may be encoded: at most U+10FFFF and not a surrogate.
bool isScalarValue(char32_t codepoint);
// Appends the code point's encoding; a value that is not a scalar value appends U+FFFD.
void append(char32_t codepoint, std::string* out);
std::string encode(char32_t codepoint);

// The length a byte announces as the lead of a sequence by its top bits alone: 1 for 0x00-0x7F,
// 2 for 110xxxxx, 3 for 1110xxxx, 4 for 11110xxx, 0 for continuation bytes and F8-FF. This is
// the counting rule of the formatting helpers (utf8Length, utf8Substring), whose cuts follow
// the lead bytes without judging what follows them.
unsigned announcedLength(unsigned char lead);
// 10xxxxxx.
inline bool isContinuationByte(unsigned char b) {
    return (b & 0xC0) == 0x80;
}

}  // namespace utf8
}  // namespace cocos2d
