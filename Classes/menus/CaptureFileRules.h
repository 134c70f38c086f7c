// The capture menu's decisions without any widget: which files of the data folder are captures
// and in what order the list shows them, what a typed name becomes, how a long file name is cut
// for a picker row, and which alert texts report each outcome. No state; any thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/HistoryDatabase.h"

// The names (without the folder) of the regular files of `folder` whose extension is "db" in any
// letter case, newest modification first (names in byte order among equal times). Links, folders
// and everything else are left out; a folder that cannot be read gives an empty list.
std::vector<std::string> listCaptureFiles(const std::string& folder);

// True for a name whose text after its last '.' is "db" in any letter case.
bool hasCaptureExtension(const std::string& name);

enum class CaptureNameVerdict : uint8_t {
    Ok = 0,
    Empty,    // nothing left after the blanks are dropped
    Invalid,  // would leave the data folder or make an unusual file: refused as typed
    TooLong,  // more bytes, with the suffix, than a file name may hold
};

struct CaptureName {
    CaptureNameVerdict verdict = CaptureNameVerdict::Empty;
    // The cleaned name plus ".db" unless it already ends in a "db" extension; empty unless Ok.
    std::string fileName;
};

// What a typed capture name gives. Leading and trailing blanks (space, tab, line feed, carriage
// return) are dropped and tabs and line breaks inside are deleted; then a name holding a slash, a
// backslash, NUL or any other control character, or starting with '.', or too long for one file
// name, is Invalid, so that every saved capture is a plain visible file inside the data folder.
CaptureName cleanCaptureName(const std::string& typed);

// A file name as a picker row shows it: names longer than the class's limit (37 characters in
// interface-metrics class 0, 42 in the others) keep their head and tail around "...".
std::string captureFileTitle(const std::string& name, int deviceClass);

// The localisation keys of an alert: title and message.
struct AlertKeys {
    const char* title;
    const char* message;
};

// Empty or Invalid (TooLong's message is a format: the menu fills in the limit).
AlertKeys captureNameAlert(CaptureNameVerdict verdict);
AlertKeys saveResultAlert(bool saved);
// Why an open failed, told in words a user can act on; None (a failure without a reason, such as
// no capture manager) gives the general open-failure message.
AlertKeys openRefusalAlert(CaptureRefusal why);
