// The one rule for names the user types for files of the data folder (capture names, new
// names of data logs and screenshots): such a name must stay a plain, visible file directly
// inside the folder. No state; any thread.
#pragma once

#include <cstddef>
#include <string>

// The longest file name, in bytes, on the file systems the data folder lives on.
constexpr std::size_t kLongestDataFileNameBytes = 255;

// True when `name` is non-empty, at most kLongestDataFileNameBytes bytes, holds no "/", "\",
// NUL or other control character (below 0x20, and 0x7F), and does not start with "." (which
// also refuses "." and ".."). Blanks are ordinary characters here: trimming them, if wanted, is
// the caller's business. Bytes that are not UTF-8 are accepted, as the file system accepts them.
bool isPlainDataFileName(const std::string& name);
