// The Linux side of the application object's services. The application class
// forwards its ApplicationProtocol operations here, so they can be used and
// tested without a window.
//
// The locale is the first non-empty of LC_ALL, LC_MESSAGES and LANG, read as
// language[_REGION][.codeset][@modifier], e.g. "ja_JP.UTF-8".
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/ApplicationProtocol.h"

namespace cocos2d {
namespace platform {

LanguageType currentLanguage();
// "ja", "en", ...; "en" when the locale names no language (also "C" and "POSIX").
std::string currentLanguageCode();
// The locale's region in upper case, two or three letters or digits; "--" otherwise.
std::string countryCode();

// The kernel release of uname(2) as "%zd.%zd.%zd".
std::string osVersionString();
// The version text for a release string such as "6.1.0-18-amd64": the leading
// numbers, a missing one counting 0; null (no release known) gives "0.0.0".
std::string osVersionFromRelease(const char* release);

// The program's version (the build's project version).
std::string applicationVersion();

// Starts xdg-open with the URL as its single argument, without a shell, and
// reaps it in the background. False for an empty URL, one that would read as an
// option ("-..."), or when xdg-open cannot be started.
bool openURL(const std::string& url);

// The desktop has no mail service: nothing is sent and the result is false.
bool sendEmailWithAttachment(const std::vector<std::string>& recipients, const std::string& subject,
                             const std::string& body, const unsigned char* attachment,
                             std::size_t attachmentSize, const std::string& mimeType,
                             const std::string& attachmentFileName);

}  // namespace platform
}  // namespace cocos2d
