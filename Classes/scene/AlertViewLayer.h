#pragma once

#include <string>
#include <vector>

#include "2d/LayerColor.h"

namespace cocos2d {
class Event;
class Touch;
}  // namespace cocos2d

class AlertViewLayer;

// Told which button took an alert down.
class AlertViewDelegate {
  public:
    // -1 for the cancel button and for an alert the program takes down; 0 to n - 1 for the
    // further buttons in the order given to create. A delegate that raises several alerts
    // tells them apart by the pointers it kept.
    virtual void alertViewDidDismissWithButtonIndex(AlertViewLayer* alert, int buttonIndex) = 0;

  protected:
    ~AlertViewDelegate() = default;
};

// The modal alert: a title, a message and buttons on a panel in the middle of the window,
// over a half-transparent black veil that takes every touch its buttons do not take, from
// show until it has faded out after dismiss. Texts come localised from the caller. The wheel
// stops at the veil too. Escape answers as the cancel button where there is one, as the only
// button of a notice that has just one, and otherwise does nothing; it never goes further.
//
// Node tags of a shown alert: 10 the content container, 11 the glow, 12 the panel; buttons
// carry their index (-1 the cancel button).
//
// Main thread only.
class AlertViewLayer : public cocos2d::LayerColor {
  public:
    static constexpr int kContainerTag = 10;
    static constexpr int kSpotlightTag = 11;
    static constexpr int kBackgroundTag = 12;
    static constexpr int kZOrder = 100;

    // A new, initialised, autoreleased alert, or null. An empty title, message or cancel
    // title leaves that part out.
    static AlertViewLayer* create(const std::string& title, const std::string& message,
                                  const std::string& cancelButtonTitle,
                                  const std::vector<std::string>& otherButtonTitles);
    using cocos2d::LayerColor::init;
    bool init(const std::string& title, const std::string& message, const std::string& cancelButtonTitle,
              const std::vector<std::string>& otherButtonTitles);

    void setDelegate(AlertViewDelegate* delegate) { delegate_ = delegate; }
    // Builds the content and puts the alert on the running scene; once only, and nothing
    // without a running scene or after dismiss.
    void show();
    // Tells the delegate and fades the alert away. Only the first call acts: a second button
    // press during the fade-out, or the program taking down an alert already going, does
    // nothing.
    void dismiss(int buttonIndex);
    bool isDismissed() const { return dismissed_; }
    // The button Escape presses: -1 the cancel button, 0 the single button of a notice, or
    // kNoEscapeButton.
    static constexpr int kNoEscapeButton = -2;
    int escapeButtonIndex() const;

    // Claims every touch.
    bool onTouchBegan(cocos2d::Touch* touch, cocos2d::Event* event);

  protected:
    friend class cocos2d::CreateAccess;
    AlertViewLayer() = default;
    ~AlertViewLayer() override = default;

  private:
    std::string title_;
    std::string message_;
    std::string cancelButtonTitle_;
    std::vector<std::string> otherButtonTitles_;
    AlertViewDelegate* delegate_ = nullptr;  // not owned
    bool dismissed_ = false;
};
