#include "scene/ReportFileName.h"

#include <sys/stat.h>

#include <cstdio>

#include "base/Utf8.h"
#include "core/DataFolderNames.h"

namespace {

// Room kept in a name for the "_99" that unusedReportPath may add, and for the ".part" of the
// temporary file the report is written to first (a name that fits only without it fails to save).
constexpr std::size_t kSuffixRoom = 3 + 5;
constexpr int kHighestSuffix = 99;
const char* const kExtension = ".pdf";

bool exists(const std::string& path) {
    struct stat info {};
    return lstat(path.c_str(), &info) == 0;
}

}  // namespace

std::string safeReportNamePart(const std::string& part, std::size_t maxBytes) {
    std::string safe;
    std::size_t i = 0;
    while (i < part.size()) {
        const cocos2d::utf8::Character ch = cocos2d::utf8::characterAt(part, i);
        std::string piece;
        if (!ch.wellFormed) {
            // One "_" a byte: the bytes after the first are judged again, each on its own.
            piece = "_";
            i += 1;
        } else {
            piece = part.substr(i, ch.length);
            i += ch.length;
            if (ch.codepoint == '/' || ch.codepoint == '\\' || ch.codepoint < 0x20 || ch.codepoint == 0x7F) {
                piece = "_";
            }
        }
        if (safe.size() + piece.size() > maxBytes) {
            break;
        }
        safe += piece;
    }
    if (!safe.empty() && safe[0] == '.') {
        safe[0] = '_';
    }
    return safe;
}

std::string reportTimeStamp(const std::tm& local) {
    char text[64];
    std::snprintf(text, sizeof text, "%d%.2d%.2d_%.2d%.2d%.2d", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    return text;
}

std::string reportDateText(const std::tm& local, bool yearFirst) {
    if (yearFirst) {
        char text[64];
        std::snprintf(text, sizeof text, "%d/%.2d/%.2d %d:%.2d:%.2d", local.tm_year + 1900, local.tm_mon + 1,
                      local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
        return text;
    }
    const int hour = local.tm_hour % 12 == 0 ? 12 : local.tm_hour % 12;
    char text[64];
    std::snprintf(text, sizeof text, "%d/%d/%d %d:%.2d:%.2d %s", local.tm_mon + 1, local.tm_mday,
                  local.tm_year + 1900, hour, local.tm_min, local.tm_sec, local.tm_hour < 12 ? "AM" : "PM");
    return text;
}

std::string reportFileName(const std::string& account, const std::string& ssid, int band,
                           const std::tm& local, const std::string& emptyAccount) {
    const std::string tail =
        std::string(band == 1 ? "_5GHz" : "_2p4GHz") + "_" + reportTimeStamp(local) + kExtension;
    // The SSID is at most 32 bytes over the air; the typed account name gets what is left.
    std::string ssidPart = safeReportNamePart(ssid, 32 * 3);
    if (ssidPart.empty()) {
        ssidPart = "[HIDDEN]";
    }
    const std::size_t fixed = 1 + ssidPart.size() + tail.size() + kSuffixRoom;
    const std::size_t room = fixed < kLongestDataFileNameBytes ? kLongestDataFileNameBytes - fixed : 0;
    std::string accountPart = safeReportNamePart(account, room);
    if (accountPart.empty()) {
        accountPart = safeReportNamePart(emptyAccount, room);
    }
    if (accountPart.empty()) {
        accountPart = "Name";
    }
    const std::string name = accountPart + "_" + ssidPart + tail;
    // The parts are plain by construction; should that ever fail, a name of fixed parts only.
    return isPlainDataFileName(name) ? name : "Name_[HIDDEN]" + tail;
}

std::string unusedReportPath(const std::string& folder, const std::string& fileName) {
    std::string path = folder + fileName;
    if (!exists(path)) {
        return path;
    }
    const std::size_t dot = fileName.rfind('.');
    const std::string stem = dot == std::string::npos ? fileName : fileName.substr(0, dot);
    const std::string extension = dot == std::string::npos ? "" : fileName.substr(dot);
    for (int n = 2; n <= kHighestSuffix; ++n) {
        path = folder + stem + "_" + std::to_string(n) + extension;
        if (!exists(path)) {
            break;
        }
    }
    return path;
}
