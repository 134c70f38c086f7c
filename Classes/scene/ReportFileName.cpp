#include "scene/ReportFileName.h"

#include <sys/stat.h>

#include <cstdio>

#include "core/DataFolderNames.h"

namespace {

// Room kept in a name for the "_99" that unusedReportPath may add.
constexpr std::size_t kSuffixRoom = 3;
constexpr int kHighestSuffix = 99;
const char* const kExtension = ".pdf";

// Length of the valid UTF-8 sequence at text[i], or 0 when none starts there.
std::size_t validSequenceLength(const std::string& text, std::size_t i) {
    const auto byte = [&text](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    if (lead < 0x80) {
        return 1;
    }
    std::size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;   // no overlong forms
        high = lead == 0xED ? 0x9F : 0xBF;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;  // nothing above U+10FFFF
    } else {
        return 0;
    }
    if (i + length > text.size()) {
        return 0;
    }
    if (byte(i + 1) < low || byte(i + 1) > high) {
        return 0;
    }
    for (std::size_t k = 2; k < length; ++k) {
        if (byte(i + k) < 0x80 || byte(i + k) > 0xBF) {
            return 0;
        }
    }
    return length;
}

bool exists(const std::string& path) {
    struct stat info {};
    return lstat(path.c_str(), &info) == 0;
}

}  // namespace

std::string safeReportNamePart(const std::string& part, std::size_t maxBytes) {
    std::string safe;
    std::size_t i = 0;
    while (i < part.size()) {
        const std::size_t length = validSequenceLength(part, i);
        std::string piece;
        if (length == 0) {
            piece = "_";
            i += 1;
        } else {
            piece = part.substr(i, length);
            i += length;
            const auto byte = static_cast<unsigned char>(piece[0]);
            if (length == 1 && (piece[0] == '/' || piece[0] == '\\' || byte < 0x20 || byte == 0x7F)) {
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

std::string reportDateText(const std::tm& local) {
    const int hour = local.tm_hour % 12 == 0 ? 12 : local.tm_hour % 12;
    char text[64];
    std::snprintf(text, sizeof text, "%d/%d/%d %d:%.2d:%.2d %s", local.tm_mon + 1, local.tm_mday,
                  local.tm_year + 1900, hour, local.tm_min, local.tm_sec, local.tm_hour < 12 ? "AM" : "PM");
    return text;
}

std::string reportFileName(const std::string& account, const std::string& ssid, int band,
                           const std::tm& local) {
    const std::string tail = std::string(band == 1 ? "_5GHz" : "_2p4GHz") + "_" + reportTimeStamp(local) + kExtension;
    // The SSID is at most 32 bytes over the air; the typed account name gets what is left.
    std::string ssidPart = safeReportNamePart(ssid, 32 * 3);
    if (ssidPart.empty()) {
        ssidPart = "[HIDDEN]";
    }
    const std::size_t fixed = 1 + ssidPart.size() + tail.size() + kSuffixRoom;
    std::string accountPart =
        fixed < kLongestDataFileNameBytes ? safeReportNamePart(account, kLongestDataFileNameBytes - fixed) : "";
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
