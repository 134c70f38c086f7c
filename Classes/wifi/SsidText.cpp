#include "wifi/SsidText.h"

#include "core/Formatting.h"

namespace {

// The length of the well-formed sequence at bytes[0..n), or 0 with *consumed set to the
// bytes of the ill-formed subsequence that one U+FFFD stands for.
std::size_t wellFormedLength(const uint8_t* bytes, std::size_t n, std::size_t* consumed) {
    const uint8_t lead = bytes[0];
    if (lead == 0) {
        // Well-formed, but it would end the text for everything that takes it as a C string.
        *consumed = 1;
        return 0;
    }
    if (lead < 0x80) {
        return 1;
    }
    std::size_t length = 0;
    uint8_t low = 0x80;
    uint8_t high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;   // no overlong forms
        high = lead == 0xED ? 0x9F : 0xBF;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;  // nothing above U+10FFFF
    } else {
        *consumed = 1;
        return 0;
    }
    for (std::size_t i = 1; i < length; ++i) {
        const uint8_t lo = i == 1 ? low : 0x80;
        const uint8_t hi = i == 1 ? high : 0xBF;
        if (i >= n || bytes[i] < lo || bytes[i] > hi) {
            *consumed = i;
            return 0;
        }
    }
    return length;
}

}  // namespace

std::string ssidDisplayText(const uint8_t* bytes, std::size_t length) {
    static const char kReplacement[] = "\xEF\xBF\xBD";
    std::string text;
    text.reserve(length);
    std::size_t at = 0;
    while (at < length) {
        std::size_t consumed = 0;
        const std::size_t sequence = wellFormedLength(bytes + at, length - at, &consumed);
        if (sequence > 0) {
            text.append(reinterpret_cast<const char*>(bytes + at), sequence);
            at += sequence;
        } else {
            text += kReplacement;
            at += consumed;
        }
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
    return utf8Substring(text, 0, keep) + "..." + utf8Substring(text, length - keep, keep);
}
