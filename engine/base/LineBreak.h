// Where a text breaks into lines of a given width: the one rule for every label that wraps and
// for the report's page, so that a text shown on screen and printed breaks at the same places.
//
// A line may break after a run of spaces (the ideographic space U+3000 among them; the
// no-break space is not one), and between two characters either of which is CJK (ideographs,
// kana, Hangul, full-width forms). It never breaks so that a line starts with a closing or
// trailing mark (。、，．）」』】〕〉》 ・ー the small kana, and ASCII ".,:;!?)]}") nor so
// that one ends with an opening mark (（「『【〔〈《 and ASCII "([{"). A word with no such
// place in it that is longer than the width is cut where it overflows, and even there a cut that
// would leave a mark alone is moved one character back when it can be. "\n" always ends a line.
// Pure functions; any thread.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace cocos2d {

struct TextLine {
    std::size_t first = 0;  // the line's first character (a wrapped line's leading spaces skipped)
    std::size_t count = 0;  // characters from `first` up to the break, trailing spaces in, "\n" out
    float width = 0.0f;     // the advances from `first` through its last character that is no space
};

// Spaces a line breaks after, which hang past its end and do not start a wrapped line.
bool isBreakingSpace(char32_t c);
// Whether a line may end between `before` and `after` (neither of them "\n").
bool mayBreakBetween(char32_t before, char32_t after);

// The lines of `text`, each no wider than `maxWidth` unless one character alone is wider;
// `advance(i)` is the pen advance of text[i]. A width of 0 or less breaks only at "\n". An
// empty text has no line.
std::vector<TextLine> breakTextLines(const std::u32string& text,
                                     const std::function<float(std::size_t)>& advance, float maxWidth);

}  // namespace cocos2d
