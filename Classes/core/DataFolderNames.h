// The one rule for names the user types for files of the data folder (capture names, new
// names of data logs and screenshots): such a name must stay a plain, visible file directly
// inside the folder. No state; any thread.
#pragma once

#include <cstddef>
#include <string>

// The longest file name, in bytes, on the file systems the data folder lives on.
constexpr std::size_t kLongestDataFileNameBytes = 255;

// What is wrong with a name, told to the user as its reason.
enum class DataFileNameFault : unsigned char {
    None = 0,
    Empty,
    TooLong,     // more than kLongestDataFileNameBytes bytes (a CJK character or an emoji is 3 or 4)
    NotAllowed,  // a "/", "\", NUL or other control character (below 0x20, and 0x7F), or a leading "."
};

// The first fault of `name`, in the order above: a name both too long and holding a slash is too
// long. A leading "." also refuses "." and "..". Blanks are ordinary characters here: trimming
// them, if wanted, is the caller's business. Bytes that are not UTF-8 are accepted, as the file
// system accepts them.
DataFileNameFault dataFileNameFault(const std::string& name);

// True when dataFileNameFault finds nothing.
bool isPlainDataFileName(const std::string& name);
