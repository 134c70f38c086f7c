/*
 * Converts between UTF-8 bytes and code points. characterAt alone judges what is well formed; the
 * functions that decode, count, check or clean a text walk it by the length characterAt returns,
 * so they agree on where characters begin. Those walks end because the length is at least 1 inside
 * the text. append does the encoding, and announcedLength stands apart, looking at a single byte.
 */
#include "base/Utf8.h"

namespace cocos2d {
namespace utf8 {

namespace {

bool inRange(unsigned char b, unsigned char lo, unsigned char hi) {
    return b >= lo && b <= hi;
}

}  // namespace

Character characterAt(const std::string& text, std::size_t offset) {
    if (offset >= text.size()) {
        // Length 0 cannot advance a walk, so loops must test the offset themselves.
        return Character{kReplacementCharacter, 0, false};
    }
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    const unsigned char c = s[offset];
    if (c < 0x80) {
        return Character{c, 1, true};
    }
    std::size_t length = 0;
    char32_t cp = 0;
    // The second byte's allowed range excludes overlong forms (E0, F0), surrogates (ED) and
    // values beyond U+10FFFF (F4); later bytes are plain continuation bytes.
    unsigned char lo = 0x80, hi = 0xBF;
    // Starts at C2 because C0 and C1 could spell nothing but values below 0x80, which have a
    // one-byte form.
    if (inRange(c, 0xC2, 0xDF)) {
        length = 2;
        cp = c & 0x1F;
    } else if (inRange(c, 0xE0, 0xEF)) {
        length = 3;
        cp = c & 0x0F;
        if (c == 0xE0) {
            lo = 0xA0;
        } else if (c == 0xED) {
            hi = 0x9F;
        }
    } else if (inRange(c, 0xF0, 0xF4)) {
        length = 4;
        cp = c & 0x07;
        if (c == 0xF0) {
            lo = 0x90;
        } else if (c == 0xF4) {
            hi = 0x8F;
        }
    } else {
        return Character{kReplacementCharacter, 1, false};
    }
    for (std::size_t j = 1; j < length; ++j) {
        if (offset + j >= n) {
            // The text ended early, and the j bytes that fitted form one character: a final "E2
            // 82" gives length 2.
            return Character{kReplacementCharacter, j, false};
        }
        const unsigned char b = s[offset + j];
        // The narrowed range applies to the second byte alone. For "ED A0 80", A0 exceeds 9F at j
        // = 1, so ED stands alone with length 1.
        if (!inRange(b, j == 1 ? lo : 0x80, j == 1 ? hi : 0xBF)) {
            // The byte that failed is not consumed and may start the next character: "E2 41" gives
            // U+FFFD, then 'A'.
            return Character{kReplacementCharacter, j, false};  // the prefix that fitted
        }
        // Each continuation byte adds six payload bits. "E2 82 AC" goes 0x2, 0x82, 0x20AC.
        cp = (cp << 6) | (b & 0x3F);
    }
    return Character{cp, length, true};
}

std::u32string decode(const std::string& text) {
    std::u32string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const Character ch = characterAt(text, i);
        out.push_back(ch.codepoint);
        i += ch.length;
    }
    return out;
}

std::vector<std::size_t> characterBoundaries(const std::string& text) {
    std::vector<std::size_t> boundaries;
    for (std::size_t i = 0; i < text.size();) {
        boundaries.push_back(i);
        i += characterAt(text, i).length;
    }
    // With the end appended, character k spans boundaries[k] to boundaries[k + 1]. An empty text
    // gives {0}.
    boundaries.push_back(text.size());
    return boundaries;
}

std::size_t characterCount(const std::string& text) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < text.size(); ++count) {
        i += characterAt(text, i).length;
    }
    return count;
}

bool isWellFormed(const std::string& text) {
    for (std::size_t i = 0; i < text.size();) {
        const Character ch = characterAt(text, i);
        if (!ch.wellFormed) {
            return false;
        }
        i += ch.length;
    }
    return true;
}

std::string sanitized(const std::string& text) {
    std::string out;
    // A starting size, not a bound: one ill-formed byte grows to three.
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const Character ch = characterAt(text, i);
        if (ch.wellFormed) {
            out.append(text, i, ch.length);
        } else {
            append(kReplacementCharacter, &out);
        }
        i += ch.length;
    }
    return out;
}

bool isScalarValue(char32_t codepoint) {
    return codepoint <= 0x10FFFF && !(codepoint >= 0xD800 && codepoint <= 0xDFFF);
}

void append(char32_t codepoint, std::string* out) {
    // Replaced before the size is chosen, so surrogates and oversized values take the three-byte
    // branch as U+FFFD.
    if (!isScalarValue(codepoint)) {
        codepoint = kReplacementCharacter;
    }
    if (codepoint < 0x80) {
        out->push_back(static_cast<char>(codepoint));
    } else if (codepoint < 0x800) {
        // U+00E9 becomes C3 A9: 0xC0 | 3, then 0x80 | 0x29.
        out->push_back(static_cast<char>(0xC0 | (codepoint >> 6)));
        out->push_back(static_cast<char>(0x80 | (codepoint & 0x3F)));
    } else if (codepoint < 0x10000) {
        out->push_back(static_cast<char>(0xE0 | (codepoint >> 12)));
        out->push_back(static_cast<char>(0x80 | ((codepoint >> 6) & 0x3F)));
        out->push_back(static_cast<char>(0x80 | (codepoint & 0x3F)));
    } else {
        out->push_back(static_cast<char>(0xF0 | (codepoint >> 18)));
        out->push_back(static_cast<char>(0x80 | ((codepoint >> 12) & 0x3F)));
        out->push_back(static_cast<char>(0x80 | ((codepoint >> 6) & 0x3F)));
        out->push_back(static_cast<char>(0x80 | (codepoint & 0x3F)));
    }
}

std::string encode(char32_t codepoint) {
    std::string out;
    append(codepoint, &out);
    return out;
}

unsigned announcedLength(unsigned char lead) {
    if (lead < 0x80) {
        return 1;
    }
    // Looser than characterAt: C0 announces 2 here and F5 announces 4, though neither can start a
    // well-formed sequence.
    if ((lead & 0xE0) == 0xC0) {
        return 2;
    }
    if ((lead & 0xF0) == 0xE0) {
        return 3;
    }
    if ((lead & 0xF8) == 0xF0) {
        return 4;
    }
    return 0;
}

}  // namespace utf8
}  // namespace cocos2d
