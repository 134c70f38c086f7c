#pragma once

#include <atomic>
#include <vector>

#include "2d/HeldChild.h"
#include "base/RefPtr.h"
#include "math/Rect.h"
#include "math/Vec2.h"
#include "scene/MenuFactory.h"

namespace cocos2d {
class Event;
class LayerColor;
class Node;
class Touch;
}  // namespace cocos2d

class MenuBar;
class MenuLayer;

// The single owner of what floats over the plots: the stack of open menu panels, the dim
// layer behind them and the tool bar. Only the top panel is on screen; closing it brings the
// one below back. A click beside the panels (on the dim layer) closes the top one.
//
// Panels are children of the dim layer, so the dim layer's fades reach them through the
// cascade. The controller holds every panel on the stack, also while it is off the dim layer
// under another panel.
//
// Threads: the controller is created and changed on the main thread only. Other threads may
// ask whether it exists (getInstanceIfCreated) and whether it holds a tool bar (getMenuBar),
// and must never create it or touch the tool bar's nodes.
class MenuController {
  public:
    static constexpr int kMenuBarZOrder = 70;
    static constexpr int kDimLayerZOrder = 75;
    static constexpr int kPanelZOrder = 80;
    static constexpr uint8_t kDimOpacity = 217;

    // Main thread: the controller, created on first use and never destroyed.
    static MenuController* getInstance();
    // Any thread: the controller, or null while the main thread has not made it.
    static MenuController* getInstanceIfCreated();

    // The tool bar's height for an interface-metrics class (0 to 3).
    static float getMenuBarHeight(int deviceClass);

    // Main thread: moves the tool bar to another scene, or detaches it for null. Open panels
    // are closed at once: the scene they stood on is going away or changing size.
    void setParentNode(cocos2d::Node* scene);
    cocos2d::Node* getParentNode() const { return parentNode_.get(); }

    // Any thread may test the pointer; only the main thread sets it and uses the bar.
    MenuBar* getMenuBar() const { return sharedMenuBar_.load(); }

    // Opens the menu of a type over a tool-bar button (anchor in world points), or, while a
    // menu opened this way is open, closes every panel whatever type is asked for. While the
    // menu it opened still fades in, a toggle does nothing: that is the second click of a
    // double-click, which leaves the menu open. A type without a registered creator opens nothing.
    void toggleMenu(MenuType type, const cocos2d::Rect& anchor);
    // Pushes a ready (initialised, autoreleased) panel standing on the anchor rectangle,
    // centred on it and kept 2 points inside the visible area. A zero rectangle means the
    // anchor of the previous addMenu, so a sub-panel opens where its parent stands.
    void addMenu(MenuLayer* panel, cocos2d::Rect anchor);
    // As addMenu, with the panel's lower-left corner at a point and no correction.
    void addMenuAtPoint(MenuLayer* panel, cocos2d::Vec2 point);
    // Closes the top panel (a fade, or at the next scheduler pass); with one panel, all. While
    // the top panel already fades out, a second call is meant for the panel below it: that one
    // goes with it (the whole stack when it is the last), so that Escape pressed twice quickly
    // closes two panels, as it does slowly.
    void hideTopMenu(bool animated);
    // Fades the dim layer out and then removes every panel, top first, and the dim layer.
    void hideAllMenus(bool animated);
    // Hide the panels, the dim layer and the tool bar around a screen capture, and back.
    void hideMenusForScreenshot();
    void showMenusAfterScreenshot();

    bool onDimLayerTouchBegan(cocos2d::Touch* touch, cocos2d::Event* event);
    void onDimLayerTouchEnded(cocos2d::Touch* touch, cocos2d::Event* event);

    MenuType getCurrentMenuType() const { return currentMenuType_; }
    std::vector<MenuLayer*> getMenus() const { return cocos2d::heldChildren(menus_); }
    MenuLayer* getTopMenu() const { return menus_.empty() ? nullptr : menus_.back().get(); }
    cocos2d::LayerColor* getDimLayer() const { return dimLayer_.get(); }
    const cocos2d::Rect& getAnchorRect() const { return anchorRect_; }
    float getFadeDuration() const { return fadeDuration_; }

    MenuController(const MenuController&) = delete;
    MenuController& operator=(const MenuController&) = delete;

  private:
    MenuController() = default;
    void createMenuBar();
    void createDimLayer();
    // Pushes a panel placed at `origin` with width w, and runs the fades.
    void pushPanel(MenuLayer* panel, float width, cocos2d::Vec2 origin);
    // Removes every panel top-down before any is released (a panel leaving the screen tells
    // its delegate, which is the panel below it), then the dim layer; back to idle.
    void removeAllPanelsNow();
    // The end of hideTopMenu's fade: pops the top panel and brings the one below back.
    void popTopPanel(float fadeIn);

    std::vector<cocos2d::RefPtr<MenuLayer>> menus_;  // bottom first
    cocos2d::RefPtr<cocos2d::Node> parentNode_;
    cocos2d::RefPtr<cocos2d::LayerColor> dimLayer_;  // exists while a panel is open
    cocos2d::RefPtr<MenuBar> menuBar_;               // main thread
    std::atomic<MenuBar*> sharedMenuBar_{nullptr};   // menuBar_, for other threads to test
    MenuType currentMenuType_ = MenuType::None;
    bool closingAll_ = false;  // hideAllMenus's fade-out runs
    bool topClosing_ = false;  // hideTopMenu's fade-out of the top panel runs
    int closesAfterPop_ = 0;   // panels below it to close once it has gone
    cocos2d::Rect anchorRect_;
    float fadeDuration_ = 0.5f;
};
