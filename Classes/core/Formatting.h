// Number and text formatting shared by every view, table, report and data log:
// SI-prefixed values, durations, printf-style texts, dB conversions, the two
// folders the application writes into, and UTF-8 character counting.
// No state; every function may be called from any thread.
#pragma once

#include <cstdint>
#include <string>

// The system clock's current time point as a raw tick count.
int64_t currentClockTicks();

// 10^(x/10): dB to a ratio, dBm to mW. NaN stays NaN.
float dbToLinear(float x);
// 10 log10(x): a ratio to dB, mW to dBm. 0 gives minus infinity, NaN stays NaN.
float linearToDb(float x);

// The value with precision decimals ("%.*f").
std::string formatFixed(uint32_t precision, float value);
// The value scaled to an SI prefix (f, p, n, µ, m, none, k, M, G) and printed as
// "%.*f %s", so an unprefixed value ends in a blank: 1500 with precision 2 is "1.50 k".
// Below 1 f the value still takes f ("0.50 f"), so no reading is shown as a bare zero.
std::string formatWithPrefix(uint32_t precision, float value);
// The value scaled to an SI prefix (f, p, n, μ, m, none, k, M) with three significant
// digits: 123456 is "123 k", 0.00123 is "1.23 m", 4.5e-12 is "4.50 p"; below 1e-15 "0 ". Truncate cuts the
// scaled value towards zero before printing.
std::string formatWithPrefixDigits(bool truncate, float value);
// "59s", "1m 1s", "1hr 1m 1s"; "--:--" for a negative duration.
std::string formatDuration(int64_t seconds);
// printf into a new string.
std::string formatString(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The data folder "Tavik/" in the user's documents folder, ending in "/". It is
// created when missing; when that fails the reason goes to standard error and
// the path is returned all the same (every write into it then fails on its own).
std::string getAppDirectory();
// The data folder's "TEMP/", created likewise.
std::string getTempDirectory();

// The number of characters: bytes that start a UTF-8 sequence (below 0x80, or
// 0xC0 to 0xF7, cocos2d::utf8::announcedLength), up to the end or the first NUL.
// For well-formed text this is the number of glyphs a label draws.
uint64_t utf8Length(const std::string& text);
// The characters start to start + count - 1, as utf8Length counts them; empty
// when count is 0 or start is at or past the character count. A character spans
// its lead byte and the continuation bytes that follow it, at most as many as
// the lead byte announces, so a cut never takes in part of the next character.
std::string utf8Substring(const std::string& text, uint64_t start, uint64_t count);
