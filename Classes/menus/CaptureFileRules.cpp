/*
 * Decides which files count as captures and what the menu says about them, from plain strings and
 * one folder scan. The same extension test serves the listing and the cleaning of typed names, so
 * a name that cleaning accepts also passes the listing's name test. Cleaning yields a verdict that
 * captureNameAlert turns into localisation keys; the other alert functions do the same for save
 * and open results. Nothing is kept between calls.
 */
#include "menus/CaptureFileRules.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>

#include "core/DataFolderNames.h"
#include "core/Formatting.h"
#include "core/PerSize.h"

namespace {

// Folds only A to Z by hand, so the result does not depend on the locale and the bytes of UTF-8
// sequences pass unchanged.
char lowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

}  // namespace

bool hasCaptureExtension(const std::string& name) {
    const std::size_t dot = name.rfind('.');
    // The dot and two letters make 3: in "a.b.db" the last dot is at index 3 of 6 bytes, so the
    // letters are tested next, while "a.dbx" leaves 4 and fails.
    if (dot == std::string::npos || name.size() - dot != 3) {
        return false;
    }
    return lowerAscii(name[dot + 1]) == 'd' && lowerAscii(name[dot + 2]) == 'b';
}

std::vector<std::string> listCaptureFiles(const std::string& folder) {
    struct Entry {
        std::string name;
        struct timespec modified;
    };
    std::vector<Entry> entries;
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr) {
        return {};
    }
    std::string base = folder;
    if (!base.empty() && base.back() != '/') {
        base += '/';
    }
    while (struct dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (!hasCaptureExtension(name)) {
            continue;
        }
        // lstat rather than the listing's entry type: some file systems give no type, and a link
        // must not lead the list out of the data folder.
        struct stat info {};
        // A file that vanished after readdir returned it fails lstat and is skipped; the listing
        // goes on.
        if (lstat((base + name).c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
            continue;
        }
        entries.push_back({name, info.st_mtim});
    }
    closedir(dir);
    // Seconds are compared first, then nanoseconds; the name settles ties, so the result does not
    // depend on the order readdir used.
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        if (a.modified.tv_sec != b.modified.tv_sec) {
            return a.modified.tv_sec > b.modified.tv_sec;
        }
        if (a.modified.tv_nsec != b.modified.tv_nsec) {
            return a.modified.tv_nsec > b.modified.tv_nsec;
        }
        return a.name < b.name;
    });
    std::vector<std::string> names;
    names.reserve(entries.size());
    for (Entry& e : entries) {
        names.push_back(std::move(e.name));
    }
    return names;
}

CaptureName cleanCaptureName(const std::string& typed) {
    std::size_t first = 0;
    std::size_t last = typed.size();
    while (first < last && isBlank(typed[first])) {
        ++first;
    }
    while (last > first && isBlank(typed[last - 1])) {
        --last;
    }
    std::string name;
    // The ends are already trimmed, so blanks met here are inside the name: tabs and line breaks
    // go, spaces stay.
    for (std::size_t i = first; i < last; ++i) {
        const char c = typed[i];
        if (c != '\t' && c != '\n' && c != '\r') {
            name += c;
        }
    }
    CaptureName result;
    if (name.empty()) {
        result.verdict = CaptureNameVerdict::Empty;
        return result;
    }
    const std::string fileName = hasCaptureExtension(name) ? name : name + ".db";
    // The suffix counts in the length: the typed name may fit where the file name does not.
    DataFileNameFault fault = dataFileNameFault(name);
    // The typed name is checked first, so its own fault sets the verdict; the name with the suffix
    // is checked only when that passes.
    if (fault == DataFileNameFault::None) {
        fault = dataFileNameFault(fileName);
    }
    if (fault != DataFileNameFault::None) {
        result.verdict =
            fault == DataFileNameFault::TooLong ? CaptureNameVerdict::TooLong : CaptureNameVerdict::Invalid;
        return result;
    }
    result.verdict = CaptureNameVerdict::Ok;
    result.fileName = fileName;
    return result;
}

std::string captureFileTitle(const std::string& name, int deviceClass) {
    // A longer name shows as its first `head` characters, "..." and its last `tail`.
    struct TitleCut {
        uint64_t longest, head, tail;
    };
    // A cut title is exactly as long as its limit: 17 + 3 + 17 = 37 and 19 + 3 + 20 = 42.
    static constexpr PerSize<TitleCut> kCuts = {
        .byClass = {{.longest = 37, .head = 17, .tail = 17},
                    {.longest = 42, .head = 19, .tail = 20},
                    {.longest = 42, .head = 19, .tail = 20},
                    {.longest = 42, .head = 19, .tail = 20}},
        .other = {.longest = 42, .head = 19, .tail = 20},
    };
    const TitleCut& cut = kCuts.at(deviceClass);
    const uint64_t length = utf8Length(name);
    // Past this return the name is longer than the tail, so the unsigned subtraction below cannot
    // wrap.
    if (length <= cut.longest) {
        return name;
    }
    return utf8Substring(name, 0, cut.head) + "..." + utf8Substring(name, length - cut.tail, cut.tail);
}

// Any verdict but Empty gets the invalid-name texts, Ok included, so call it only for a refused
// name.
AlertKeys captureNameAlert(CaptureNameVerdict verdict) {
    if (verdict == CaptureNameVerdict::Empty) {
        return {"CAPTURE_MENU_EMPTY_FILENAME_ALERT_TITLE", "CAPTURE_MENU_EMPTY_FILENAME_ALERT_MSG"};
    }
    return {"CAPTURE_MENU_INVALID_FILENAME_ALERT_TITLE", "CAPTURE_MENU_INVALID_FILENAME_ALERT_MSG"};
}

AlertKeys saveResultAlert(bool saved) {
    if (saved) {
        return {"CAPTURE_MENU_SAVE_SUCCESS_ALERT_TITLE", "CAPTURE_MENU_SAVE_SUCCESS_ALERT_MSG"};
    }
    return {"CAPTURE_MENU_SAVE_FAILED_ALERT_TITLE", "CAPTURE_MENU_SAVE_FAILED_ALERT_MSG"};
}

// The title is the same for every reason; only the message varies. A value without its own message
// leaves the switch and gets the general one.
AlertKeys openRefusalAlert(CaptureRefusal why) {
    const char* title = "CAPTURE_MENU_OPEN_FAILED_ALERT_TITLE";
    switch (why) {
        case CaptureRefusal::NotACapture:
            return {title, "CAPTURE_MENU_OPEN_NOT_A_CAPTURE_ALERT_MSG"};
        case CaptureRefusal::Damaged:
            return {title, "CAPTURE_MENU_OPEN_DAMAGED_ALERT_MSG"};
        case CaptureRefusal::Unreadable:
            return {title, "CAPTURE_MENU_OPEN_UNREADABLE_ALERT_MSG"};
        case CaptureRefusal::NewerVersion:
            return {title, "CAPTURE_MENU_OPEN_NEWER_VERSION_ALERT_MSG"};
        case CaptureRefusal::NoRoom:
            return {title, "CAPTURE_MENU_OPEN_NO_ROOM_ALERT_MSG"};
        case CaptureRefusal::Cancelled:  // nobody waits for a word
        case CaptureRefusal::None:
            break;
    }
    return {title, "CAPTURE_MENU_OPEN_FAILED_ALERT_MSG"};
}
