// The application object: one per process, made by the program (its delegate derives from
// this) and reached through getInstance. run() is the frame loop: it asks for the context
// attributes, calls applicationDidFinishLaunching (which makes the window), then draws a frame
// every animation interval and handles window events until the window closes; it ends by
// letting the director release the running scene and the window.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/ApplicationProtocol.h"

namespace cocos2d {

class Application : public ApplicationProtocol {
  public:
    Application();
    ~Application() override;

    // The one instance, null before it is constructed and after it is destroyed.
    static Application* getInstance();

    // 0 when the loop ended because the window closed; 1 when launching failed or no window
    // was made.
    int run();

    LanguageType getCurrentLanguage() override;
    std::string getCurrentLanguageCode() override;
    std::string getVersion() override;
    bool openURL(const std::string& url) override;
    bool sendEmailWithAttachment(const std::vector<std::string>& recipients, const std::string& subject,
                                 const std::string& body, const unsigned char* attachment,
                                 std::size_t attachmentSize, const std::string& mimeType,
                                 const std::string& attachmentFileName) override;
    std::string getOSVersionString() override;
    std::string getCountryCode() override;
};

}  // namespace cocos2d
