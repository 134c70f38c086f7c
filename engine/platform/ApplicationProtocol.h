// The engine's application interface: what the application loop calls on the
// program (start-up, background, foreground, context attributes) and what the
// program may ask of its application object (language, version, web page),
// followed by three services the program adds: e-mail with an attachment, the
// operating system's version text and the locale's country code.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace cocos2d {

// The user's interface language. Languages without an entry report ENGLISH.
enum class LanguageType {
    ENGLISH,
    CHINESE,
    FRENCH,
    GERMAN,
    ITALIAN,
    JAPANESE,
    KOREAN,
    SPANISH,
};

class ApplicationProtocol {
  public:
    virtual ~ApplicationProtocol() = default;

    // Called once the loop has a context; false ends the loop.
    virtual bool applicationDidFinishLaunching() = 0;
    // The window was minimised / restored.
    virtual void applicationDidEnterBackground() = 0;
    virtual void applicationWillEnterForeground() = 0;
    // Asked before the window is created, to choose the context's attributes.
    virtual void initGLContextAttrs() {}

    virtual LanguageType getCurrentLanguage() = 0;
    // The two-letter ISO 639 code of the interface language ("en", "ja").
    virtual std::string getCurrentLanguageCode() = 0;
    virtual std::string getVersion() = 0;
    // Hands the URL to the desktop's opener; true when the opener was started.
    virtual bool openURL(const std::string& url) = 0;

    // True when the message was handed to a mail service. The desktop has none.
    virtual bool sendEmailWithAttachment(const std::vector<std::string>& recipients,
                                         const std::string& subject, const std::string& body,
                                         const unsigned char* attachment, std::size_t attachmentSize,
                                         const std::string& mimeType,
                                         const std::string& attachmentFileName) = 0;
    // "major.minor.patch" of the running kernel; "--" when no text can be made.
    virtual std::string getOSVersionString() = 0;
    // The region of the user's locale ("JP", "US"); "--" when there is none.
    virtual std::string getCountryCode() = 0;
};

}  // namespace cocos2d
