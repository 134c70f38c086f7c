/*
 * Turns raw network-name bytes into well-formed UTF-8 one character at a time, so that the
 * shortening function can count and cut by code points.
 */
#include "wifi/SsidText.h"

#include "base/Utf8.h"
#include "core/Formatting.h"

std::string ssidDisplayText(const uint8_t* bytes, std::size_t length) {
    const std::string raw(reinterpret_cast<const char*>(bytes), length);
    std::string text;
    text.reserve(length);
    for (std::size_t at = 0; at < raw.size();) {
        const cocos2d::utf8::Character ch = cocos2d::utf8::characterAt(raw, at);
        // A NUL is well-formed, but it would end the text for everything that takes it as a
        // C string.
        if (ch.wellFormed && ch.codepoint != 0) {
            text.append(raw, at, ch.length);
        } else {
            cocos2d::utf8::append(cocos2d::utf8::kReplacementCharacter, &text);
        }
        // Steps over everything just decoded, well-formed or not: bytes 41 FF 42 give A, one
        // U+FFFD, B.
        at += ch.length;
    }
    return text;
}

std::string ssidDisplayText(const std::string& bytes) {
    return ssidDisplayText(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

std::string shortenedInTheMiddle(const std::string& text, std::size_t limit, std::size_t keep) {
    const uint64_t length = utf8Length(text);
    if (length <= limit) {
        return text;
    }
    // With limit 10 and keep 3, "abcdefghijkl" becomes "abc...jkl". A keep no larger than limit
    // stops the unsigned length - keep from wrapping.
    return utf8Substring(text, 0, keep) + "..." + utf8Substring(text, length - keep, keep);
}
