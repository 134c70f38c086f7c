#pragma once

#include <atomic>

#include "2d/Layer.h"

namespace cocos2d {
class Sprite;
}

// The tool bar along the bottom of the window. So far it carries the busy
// indicator: two wheels that turn all the time and are shown or hidden as the
// worker thread wishes.
//
// Threads: everything runs on the main thread except showBusyIndicator and
// hideBusyIndicator, which only store the wish in busyIndicatorRequested; each
// frame the tool bar applies the latest wish to its wheels.
class MenuBar : public cocos2d::Layer {
  public:
    // The busy indicator wished for; shared by every tool bar, so a tool bar made
    // anew shows the current wish from its first frame.
    static std::atomic<bool> busyIndicatorRequested;

    // A tool bar for an interface-metrics class (0 to 3), autoreleased. The caller
    // sets the content size and runs recreateMenuBar again.
    static MenuBar* create(int deviceClass);

    // Rebuilds the members for the current content size.
    void recreateMenuBar();

    // Any thread.
    static void showBusyIndicator();
    static void hideBusyIndicator();
    // Main thread: each existing wheel's opacity to 255 while the indicator is
    // wished for, else 0, only when it is not so already.
    void applyBusyIndicator();

    void update(float dt) override;

    // What the menu controller asks of the bar: no button selected once the menus close, and
    // the bar out of the way around a screen capture.
    void deselectAllButtons();
    void hide(bool animated);
    void show(bool animated);

    int getDeviceClass() const { return deviceClass_; }
    cocos2d::Sprite* getOuterWheel() const { return outerWheel_; }
    cocos2d::Sprite* getInnerWheel() const { return innerWheel_; }

  protected:
    MenuBar();
    ~MenuBar() override;

  private:
    void removeMembers();

    int deviceClass_ = 0;
    cocos2d::Sprite* outerWheel_ = nullptr;  // retained while held
    cocos2d::Sprite* innerWheel_ = nullptr;  // retained while held
};
