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
            // Frames keep their cadence through a wake-up that came a little late; after a
            // longer stall the next frames are spaced from now rather than hurried.
            last = now - last < 2 * interval ? last + std::chrono::duration_cast<clock::duration>(interval)
                                             : now;
            director->mainLoop();
        } else {
            // Until the next frame is due the loop waits for events, handling each as it
            // arrives, instead of spinning through the last millisecond for the frame's start:
            // on an idle screen that spin was a good part of the program's processor time.
            view->waitEvents(std::chrono::duration<double>(interval - (now - last)).count());
            continue;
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
