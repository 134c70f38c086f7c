/*
 * Answers questions about the user's language, region and system, and hands URLs to the desktop,
 * through free functions that share no state. The language and region functions read the
 * environment afresh on each call and cut the parts they need out of one locale name, falling back
 * to fixed values when a part is malformed. The system version is parsed out of the kernel's
 * release text, and opening a URL starts a child process that a detached thread waits for.
 */
#include "platform/PlatformServices.h"

#include <spawn.h>
#include <sys/types.h>
#include <sys/utsname.h>
#include <sys/wait.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <thread>

extern char** environ;

namespace cocos2d {
namespace platform {

namespace {

std::string localeName() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && value[0] != '\0') {
            return value;
        }
    }
    return "";
}

// The unsigned char loop variable keeps bytes above 127 from reaching the predicate as negative
// values, which is undefined for the cctype functions. An empty string passes, so callers check
// the length first.
bool allOf(const std::string& s, int (*predicate)(int)) {
    for (unsigned char c : s) {
        if (!predicate(c)) {
            return false;
        }
    }
    return true;
}

// The language part of the locale in lower case, or empty when it is not two or
// three letters ("C", "POSIX" and garbage have none).
std::string localeLanguage() {
    std::string name = localeName();
    // With no separator the search gives npos and substr keeps the whole name; "ja_JP.UTF-8" gives
    // "ja".
    std::string language = name.substr(0, name.find_first_of("_.@"));
    if (language.size() < 2 || language.size() > 3 || !allOf(language, std::isalpha)) {
        return "";
    }
    for (char& c : language) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return language;
}

}  // namespace

std::string currentLanguageCode() {
    std::string language = localeLanguage();
    return language.empty() ? "en" : language;
}

// A language outside the table, such as "pt", gives ENGLISH here although currentLanguageCode
// still answers "pt".
LanguageType currentLanguage() {
    struct Entry {
        const char* code;
        LanguageType type;
    };
    static const Entry kLanguages[] = {
        {"zh", LanguageType::CHINESE}, {"fr", LanguageType::FRENCH},   {"de", LanguageType::GERMAN},
        {"it", LanguageType::ITALIAN}, {"ja", LanguageType::JAPANESE}, {"ko", LanguageType::KOREAN},
        {"es", LanguageType::SPANISH},
    };
    std::string language = localeLanguage();
    for (const Entry& entry : kLanguages) {
        if (language == entry.code) {
            return entry.type;
        }
    }
    return LanguageType::ENGLISH;
}

std::string countryCode() {
    std::string name = localeName();
    std::size_t underscore = name.find('_');
    // An underscore after the codeset or modifier mark starts no region: in "de@a_b" it sits at 4,
    // past the "@" at 2. Without such a mark the search gives npos, the largest value, so "ja_JP"
    // passes.
    if (underscore == std::string::npos || underscore > name.find_first_of(".@")) {
        return "--";
    }
    std::string region = name.substr(underscore + 1);
    region = region.substr(0, region.find_first_of(".@"));
    if (region.size() < 2 || region.size() > 3 || !allOf(region, std::isalnum)) {
        return "--";
    }
    for (char& c : region) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return region;
}

std::string osVersionFromRelease(const char* release) {
    ssize_t parts[3] = {0, 0, 0};
    if (release != nullptr) {
        const char* p = release;
        for (ssize_t& part : parts) {
            // strtoll would also accept leading blanks or a sign, so a part must begin with a
            // digit.
            if (!std::isdigit(static_cast<unsigned char>(*p))) {
                break;
            }
            char* end = nullptr;
            errno = 0;
            long long value = std::strtoll(p, &end, 10);
            // A number too large for long long counts as 0, yet parsing continues behind its
            // digits.
            part = errno == ERANGE ? 0 : static_cast<ssize_t>(value);
            p = end;
            if (*p != '.') {
                break;
            }
            ++p;
        }
    }
    char text[80];
    int n = std::snprintf(text, sizeof text, "%zd.%zd.%zd", parts[0], parts[1], parts[2]);
    if (n < 0 || static_cast<std::size_t>(n) >= sizeof text) {
        return "--";
    }
    return text;
}

std::string osVersionString() {
    struct utsname info;
    if (uname(&info) != 0) {
        return osVersionFromRelease(nullptr);
    }
    return osVersionFromRelease(info.release);
}

std::string applicationVersion() {
    return TAVIK_VERSION;
}

bool openURL(const std::string& url) {
    if (url.empty() || url[0] == '-') {
        return false;
    }
    // posix_spawnp takes non-const argument strings; they are not modified.
    std::string program = "xdg-open";
    std::string argument = url;
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ) != 0) {
        return false;
    }
    // xdg-open may stay until the browser exits; reap it off the caller's thread
    // so no zombie is left behind.
    std::thread([pid] {
        // The loop repeats only when a signal interrupts the wait; the exit status is discarded.
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    // True means only that the process was started, not that the URL was opened.
    return true;
}

bool sendEmailWithAttachment(const std::vector<std::string>& /*recipients*/, const std::string& /*subject*/,
                             const std::string& /*body*/, const unsigned char* /*attachment*/,
                             std::size_t /*attachmentSize*/, const std::string& /*mimeType*/,
                             const std::string& /*attachmentFileName*/) {
    return false;
}

}  // namespace platform
}  // namespace cocos2d
