#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// SSIDs are the bytes a network broadcast: any bytes, not necessarily UTF-8. What the
// Wi-Fi views show of them is made well-formed first, so that a label, a picker row and a
// cut text all agree on what a character is.

// The bytes as well-formed UTF-8: each byte that starts no well-formed sequence, and each
// maximal ill-formed subsequence, becomes one U+FFFD (the label's own rule), so the text
// shows as a label would show the raw bytes; a NUL byte too, since C-string users would
// end the text there.
std::string ssidDisplayText(const uint8_t* bytes, std::size_t length);
std::string ssidDisplayText(const std::string& bytes);

// A text of more than `limit` characters (code points of well-formed UTF-8) becomes its
// first `keep` characters, "..." and its last `keep`; shorter texts stay as they are.
std::string shortenedInTheMiddle(const std::string& text, std::size_t limit, std::size_t keep);
