#include "platform/Application.h"

#include <chrono>
#include <thread>

#include "base/AutoreleasePool.h"
#include "base/Director.h"
#include "platform/GLView.h"
#include "platform/PlatformServices.h"

namespace cocos2d {

namespace {
Application* g_application = nullptr;
}

Application::Application() {
    g_application = this;
}

Application::~Application() {
    if (g_application == this) {
        g_application = nullptr;
    }
}

Application* Application::getInstance() {
    return g_application;
}

int Application::run() {
    initGLContextAttrs();
    Director* director = Director::getInstance();
    if (!applicationDidFinishLaunching()) {
        director->shutdown();
        return 1;
    }
    GLView* view = director->getOpenGLView();
    if (!view) {
        director->shutdown();
        return 1;
    }
    view->retain();  // the loop's own hold, whatever the program does with the director's
    using clock = std::chrono::steady_clock;
    clock::time_point last = clock::now() - std::chrono::hours(1);
    while (!view->windowShouldClose()) {
        const auto interval = std::chrono::duration<double>(director->getAnimationInterval());
        clock::time_point now = clock::now();
        if (director->isAnimationStopped()) {
            // Minimised: nothing to draw; wake for events only.
            AutoreleasePool::getInstance()->clear();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        } else if (now - last >= interval) {
            last = now;
            director->mainLoop();
        } else {
            auto rest = interval - (now - last);
            // Leave a millisecond for the sleep's own lateness.
            if (rest > std::chrono::milliseconds(2)) {
                std::this_thread::sleep_for(rest - std::chrono::milliseconds(1));
            } else {
                std::this_thread::yield();
            }
        }
        view->pollEvents();
    }
    // The window goes the moment the close is seen; the shutdown that follows (the scene's
    // exit, the threads stopped, the history written out) may take a while on a busy machine.
    view->hide();
    director->shutdown();
    view->release();
    return 0;
}

LanguageType Application::getCurrentLanguage() {
    return platform::currentLanguage();
}

std::string Application::getCurrentLanguageCode() {
    return platform::currentLanguageCode();
}

std::string Application::getVersion() {
    return platform::applicationVersion();
}

bool Application::openURL(const std::string& url) {
    return platform::openURL(url);
}

bool Application::sendEmailWithAttachment(const std::vector<std::string>& recipients,
                                          const std::string& subject, const std::string& body,
                                          const unsigned char* attachment, std::size_t attachmentSize,
                                          const std::string& mimeType,
                                          const std::string& attachmentFileName) {
    return platform::sendEmailWithAttachment(recipients, subject, body, attachment, attachmentSize, mimeType,
                                             attachmentFileName);
}

std::string Application::getOSVersionString() {
    return platform::osVersionString();
}

std::string Application::getCountryCode() {
    return platform::countryCode();
}

}  // namespace cocos2d
