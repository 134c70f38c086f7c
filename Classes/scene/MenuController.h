#pragma once

#include <atomic>

namespace cocos2d {
class Node;
}

class MenuBar;

// The single owner of what floats over the plots. So far that is the tool bar,
// which it makes on the scene it is attached to.
//
// Threads: the controller is created and changed on the main thread only. Other
// threads may ask whether it exists (getInstanceIfCreated) and whether it holds
// a tool bar (getMenuBar), and must never create it or touch the tool bar's nodes.
class MenuController {
  public:
    static constexpr int kMenuBarZOrder = 70;

    // Main thread: the controller, created on first use and never destroyed.
    static MenuController* getInstance();
    // Any thread: the controller, or null while the main thread has not made it.
    static MenuController* getInstanceIfCreated();

    // The tool bar's height for an interface-metrics class (0 to 3).
    static float getMenuBarHeight(int deviceClass);

    // Main thread: moves the tool bar to another scene, or detaches it for null.
    void setParentNode(cocos2d::Node* scene);
    cocos2d::Node* getParentNode() const { return parentNode_; }

    // Any thread may test the pointer; only the main thread sets it and uses the bar.
    MenuBar* getMenuBar() const { return menuBar_.load(); }

    MenuController(const MenuController&) = delete;
    MenuController& operator=(const MenuController&) = delete;

  private:
    MenuController() = default;
    void createMenuBar();

    cocos2d::Node* parentNode_ = nullptr;     // retained
    std::atomic<MenuBar*> menuBar_{nullptr};  // retained
};
