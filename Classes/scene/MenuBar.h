#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>

#include "2d/Layer.h"
#include "base/Color.h"
#include "base/RefPtr.h"
#include "math/Rect.h"
#include "scene/MenuFactory.h"

namespace cocos2d {
class Event;
class LayerColor;
class Sprite;
class Touch;
namespace ui {
class Button;
class Layout;
class Text;
class Widget;
}  // namespace ui
}  // namespace cocos2d

class AppState;
class PlayMenuBar;
class SceneServices;

// The tool bar along the bottom of the window. From the left: the handle that
// slides the whole bar sideways out of the window; the left group (mode, cursors,
// measure and trigger buttons, and the demo and settings buttons, combined into
// one in the narrow layout); the middle group (the run button and the play-back
// bar, which the run button slides over the left group in spectrum mode); the
// right group (the mode switch and the status button with the connection icon,
// the busy wheels and the live label).
//
// Every handler writes AppState directly and counts the user's action. The
// acquisition commands and history reloads go to the scene it is handed.
//
// Threads: everything runs on the main thread except showBusyIndicator and
// hideBusyIndicator, which only store the wish in busyIndicatorRequested; each
// frame the tool bar applies the latest wish to its wheels.
class MenuBar : public cocos2d::Layer {
  public:
    // The busy indicator wished for; shared by every tool bar, so a tool bar made
    // anew shows the current wish from its first frame.
    static std::atomic<bool> busyIndicatorRequested;

    // Seconds of the slides and of each half of a bounce.
    static constexpr float kSlideSeconds = 0.2f;
    static constexpr float kBounceSeconds = 0.4f;
    static constexpr float kBounceWaitSeconds = 0.1f;
    // A press held this long turns a tap into a hold (run button, combined button),
    // and a handle or run-button drag ending later slides by its position.
    static constexpr float kHoldSeconds = 1.0f;
    static constexpr int64_t kLongPressMs = 999;

    // A tool bar for an interface-metrics class (0 to 3), autoreleased. The caller
    // sets the content size and runs recreateMenuBar again.
    static MenuBar* create(int deviceClass);

    // Where acquisition commands and history reloads go (not owned; null: nowhere).
    void setSceneServices(SceneServices* services);
    // Opens or closes the menu of a type for a button whose box (in world points) it hangs
    // from. Handed in by the menu stack that holds the bar; without one a button opens nothing.
    using MenuToggle = std::function<void(MenuType, const cocos2d::Rect& anchor)>;
    void setMenuToggle(MenuToggle toggle) { menuToggle_ = std::move(toggle); }

    // Rebuilds every member for the current content size, then relabels.
    void recreateMenuBar();
    // Images, titles and enabled states for the mode, the run state, the connection
    // and where the play-back bar stands. Nothing before the first build.
    void updateMenuBar();
    void deselectAllButtons();

    // Status indicators.
    void setConnected(bool connected);
    void setBatteryLevel(int level);
    void updateConnectionIcon();
    void showLiveLabel();
    void hideLiveLabel();
    // Any thread.
    static void showBusyIndicator();
    static void hideBusyIndicator();
    // Main thread: each existing wheel's opacity to 255 while the indicator is
    // wished for, else 0, only when it is not so already.
    void applyBusyIndicator();

    // The whole bar slid out of the window (only the handle stays) and back.
    void hide(bool animated);
    void show(bool animated);
    void bounceShown();
    void bounceHidden();
    // 100 shown, 0 slid away; not clamped while dragged.
    float visiblePercent() const;
    float handleWidth() const;

    // The play-back bar slid over the left group (spectrum mode) and back.
    void showPlayBar(bool animated);
    void hidePlayBar(bool animated);
    void bouncePlayBarShown();
    void bouncePlayBarHidden();
    // The middle group stands nearer the play-back bar's shown place.
    bool isPlayBarShown() const;

    void update(float dt) override;

    // ---- What it holds (tests) ------------------------------------------------
    int getDeviceClass() const { return deviceClass_; }
    bool isWideLayout() const { return wideLayout_; }
    bool isConnected() const { return connected_; }
    int getBatteryLevel() const { return batteryLevel_; }
    bool getShowSettings() const { return showSettings_; }
    cocos2d::ui::Layout* getLeftGroup() const { return parts_.leftGroup.get(); }
    cocos2d::ui::Layout* getMiddleGroup() const { return parts_.middleGroup.get(); }
    cocos2d::ui::Layout* getRightGroup() const { return parts_.rightGroup.get(); }
    cocos2d::ui::Button* getHandleButton() const { return parts_.handleButton.get(); }
    cocos2d::ui::Button* getModeButton() const { return parts_.modeButton.get(); }
    cocos2d::ui::Button* getCursorsButton() const { return parts_.cursorsButton.get(); }
    cocos2d::ui::Button* getMeasureButton() const { return parts_.measureButton.get(); }
    cocos2d::ui::Button* getTriggerButton() const { return parts_.triggerButton.get(); }
    cocos2d::ui::Button* getSpacerButton() const { return parts_.spacerButton.get(); }
    cocos2d::ui::Button* getDemoButton() const { return parts_.demoButton.get(); }
    cocos2d::ui::Button* getSettingsButton() const { return parts_.settingsButton.get(); }
    cocos2d::ui::Button* getRunButton() const { return parts_.runButton.get(); }
    cocos2d::ui::Button* getSwitchButton() const { return parts_.switchButton.get(); }
    cocos2d::ui::Button* getStatusButton() const { return parts_.statusButton.get(); }
    cocos2d::Sprite* getOuterWheel() const { return parts_.outerWheel.get(); }
    cocos2d::Sprite* getInnerWheel() const { return parts_.innerWheel.get(); }
    cocos2d::Sprite* getConnectionIcon() const { return parts_.connectionIcon.get(); }
    cocos2d::ui::Text* getLiveLabel() const { return parts_.liveLabel.get(); }
    cocos2d::ui::Widget* getPlayBarHolder() const { return parts_.playBarHolder.get(); }
    PlayMenuBar* getPlayMenuBar() const { return parts_.playMenuBar.get(); }

  protected:
    friend class cocos2d::CreateAccess;
    MenuBar();
    ~MenuBar() override;

  private:
    cocos2d::ui::Button* makeButton(const std::string& normal, const std::string& pressed, float scale);
    void setButtonTitle(cocos2d::ui::Button* button, const std::string& text, const std::string& fontPath,
                        const cocos2d::Color4B& colour, float fontSize);
    void setButtonImages(cocos2d::ui::Button* button, const std::string& normal, const std::string& pressed,
                         const std::string& titleKey);
    // The title under the button's image, at half its drawn size or smaller to fit the button.
    static void placeTitle(cocos2d::ui::Button* button);
    // The pressed button's box in world points, through its group.
    static cocos2d::Rect anchorOf(cocos2d::ui::Widget* button);
    void openMenu(MenuType menuType, cocos2d::ui::Button* button);
    void showAlert(const std::string& title, const std::string& message, const std::string& buttonTitle);
    void countAction();

    // Handlers.
    void onMenuButtonTouched(cocos2d::ui::Button* button);
    void onDemoSettingsTouched(cocos2d::Ref* sender, int type);
    void onDemoSettingsHold(float dt);
    void onSwitchTouched();
    void onStatusTouched();
    bool onTouchBegan(cocos2d::Touch* touch, cocos2d::Event* event);
    void onTouchMoved(cocos2d::Touch* touch, cocos2d::Event* event);
    void onTouchEnded(cocos2d::Touch* touch, cocos2d::Event* event);
    void onTouchCancelled(cocos2d::Touch* touch, cocos2d::Event* event);
    bool onRunTouchBegan(cocos2d::Touch* touch, cocos2d::Event* event);
    void onRunTouchMoved(cocos2d::Touch* touch, cocos2d::Event* event);
    void onRunTouchEnded(cocos2d::Touch* touch, cocos2d::Event* event);
    void onRunTouchCancelled(cocos2d::Touch* touch, cocos2d::Event* event);
    void onRunHold(float dt);
    void _updateMenuBar(float dt);

    void slideTo(float x, float seconds);
    void slidePlayBar(float leftX, float middleX, uint8_t leftOpacity, uint8_t holderOpacity, float seconds);
    // The handle's bounding-box right and left edges, in the bar's coordinates.
    float handleRight() const;
    float handleLeft() const;
    float runButtonWidth() const;
    // Dots per inch x 0.02: how far a tap may wander.
    static float tapTolerance();

    int deviceClass_ = 0;
    bool wideLayout_ = false;
    bool connected_ = false;
    bool showSettings_ = false;
    bool runHoldFired_ = false;
    int64_t touchStartMs_ = 0;
    int batteryLevel_ = 0;

    // What one build made, each a child of the bar or of one of its groups while held. A
    // rebuild takes the old nodes off the bar and starts from an empty set.
    struct Parts {
        cocos2d::RefPtr<cocos2d::ui::Layout> leftGroup;
        cocos2d::RefPtr<cocos2d::ui::Layout> middleGroup;
        cocos2d::RefPtr<cocos2d::ui::Layout> rightGroup;
        cocos2d::RefPtr<cocos2d::ui::Button> handleButton;
        cocos2d::RefPtr<cocos2d::ui::Button> modeButton;
        cocos2d::RefPtr<cocos2d::ui::Button> cursorsButton;
        cocos2d::RefPtr<cocos2d::ui::Button> measureButton;
        cocos2d::RefPtr<cocos2d::ui::Button> triggerButton;
        cocos2d::RefPtr<cocos2d::ui::Button> spacerButton;
        cocos2d::RefPtr<cocos2d::ui::Button> demoButton;
        cocos2d::RefPtr<cocos2d::ui::Button> settingsButton;
        cocos2d::RefPtr<cocos2d::ui::Button> runButton;
        cocos2d::RefPtr<cocos2d::ui::Button> switchButton;
        cocos2d::RefPtr<cocos2d::ui::Button> statusButton;
        cocos2d::RefPtr<cocos2d::Sprite> outerWheel;
        cocos2d::RefPtr<cocos2d::Sprite> innerWheel;
        cocos2d::RefPtr<cocos2d::Sprite> connectionIcon;
        cocos2d::RefPtr<cocos2d::ui::Text> liveLabel;
        cocos2d::RefPtr<cocos2d::ui::Widget> playBarHolder;
        cocos2d::RefPtr<PlayMenuBar> playMenuBar;
        cocos2d::RefPtr<cocos2d::LayerColor> rightBackground;
    };
    Parts parts_;

    SceneServices* services_ = nullptr;
    MenuToggle menuToggle_;
};
