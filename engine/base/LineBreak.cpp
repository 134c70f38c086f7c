#include "base/LineBreak.h"

namespace cocos2d {

namespace {

bool isCJK(char32_t c) {
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x20000 && c <= 0x2FFFF);
}

// Marks that close or trail what comes before them: a line never starts with one.
bool isClosing(char32_t c) {
    static const std::u32string marks =
        U"\u3001\u3002\uFF0C\uFF0E\uFF09\u300D\u300F\u3011\u3015\u3009\u300B\u3019\u301B\uFF3D\uFF5D"
        U"\u30FB\uFF1A\uFF1B\uFF01\uFF1F\u30FC\u2026\u2025\u3005\u309D\u309E\u30FD\u30FE\u301C"
        U"\u3041\u3043\u3045\u3047\u3049\u3063\u3083\u3085\u3087\u308E\u3095\u3096"
        U"\u30A1\u30A3\u30A5\u30A7\u30A9\u30C3\u30E3\u30E5\u30E7\u30EE\u30F5\u30F6"
        U"\uFF61\uFF64\uFF63\uFF67\uFF68\uFF69\uFF6A\uFF6B\uFF6C\uFF6D\uFF6E\uFF6F\uFF70"
        U"\u2019\u201D.,:;!?)]}%";
    return marks.find(c) != std::u32string::npos;
}

// Marks that open what follows them: a line never ends with one.
bool isOpening(char32_t c) {
    static const std::u32string marks =
        U"\uFF08\u300C\u300E\u3010\u3014\u3008\u300A\u3018\u301A\uFF3B\uFF5B"
        U"\uFF62\u2018\u201C([{";
    return marks.find(c) != std::u32string::npos;
}

}  // namespace

bool isBreakingSpace(char32_t c) {
    return c == U' ' || c == U'\t' || c == 0x3000;
}

bool mayBreakBetween(char32_t before, char32_t after) {
    if (isBreakingSpace(after) || isClosing(after) || isOpening(before)) {
        return false;
    }
    return isBreakingSpace(before) || isCJK(before) || isCJK(after);
}

std::vector<TextLine> breakTextLines(const std::u32string& text,
                                     const std::function<float(std::size_t)>& advance, float maxWidth) {
    std::vector<TextLine> lines;
    if (text.empty()) {
        return lines;
    }
    std::size_t lineStart = 0;
    bool wrapped = false;       // the line began at a break, not at the text's start or a "\n"
    std::size_t lastBreak = 0;  // the last place after lineStart the line may break before; 0: none
    float pen = 0.0f;
    auto finishLine = [&](std::size_t end) {
        float width = 0.0f;
        float run = 0.0f;
        for (std::size_t k = lineStart; k < end; ++k) {
            run += advance(k);
            if (!isBreakingSpace(text[k])) {
                width = run;
            }
        }
        lines.push_back(TextLine{lineStart, end - lineStart, width});
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char32_t c = text[i];
        if (c == U'\n') {
            finishLine(i);
            lineStart = i + 1;
            wrapped = false;
            lastBreak = 0;
            pen = 0.0f;
            continue;
        }
        if (wrapped && i == lineStart && isBreakingSpace(c)) {
            ++lineStart;
            continue;
        }
        if (i > lineStart && mayBreakBetween(text[i - 1], c)) {
            lastBreak = i;
        }
        const float width = advance(i);
        if (maxWidth > 0.0f && i > lineStart && !isBreakingSpace(c) && pen + width > maxWidth + 0.01f) {
            std::size_t cut = lastBreak > lineStart ? lastBreak : 0;
            if (cut == 0) {
                // A word longer than the line: cut where it overflows, or one character earlier
                // when that leaves a closing mark at the start or an opening one at the end.
                cut = i;
                if (i - 1 > lineStart && (isClosing(text[i]) || isOpening(text[i - 1]))) {
                    cut = i - 1;
                }
            }
            finishLine(cut);
            lineStart = cut;
            wrapped = true;
            while (lineStart < i && isBreakingSpace(text[lineStart])) {
                ++lineStart;
            }
            lastBreak = 0;
            pen = 0.0f;
            for (std::size_t k = lineStart; k < i; ++k) {
                if (k > lineStart && mayBreakBetween(text[k - 1], text[k])) {
                    lastBreak = k;
                }
                pen += advance(k);
            }
            if (i > lineStart && mayBreakBetween(text[i - 1], c)) {
                lastBreak = i;
            }
        }
        pen += width;
    }
    finishLine(text.size());
    return lines;
}

}  // namespace cocos2d
