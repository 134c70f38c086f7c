#pragma once

#include <string>

#include "2d/Layer.h"
#include "base/RefPtr.h"
#include "renderer/CallbackCommand.h"

namespace cocos2d {
class Label;
class LayerColor;
namespace ui {
class ImageView;
}
}  // namespace cocos2d

// What covers the window while an accessory is being connected: a dim layer over
// everything and, in the middle, a box saying that the accessory is connecting and which
// device it is. While it connects it takes every touch, key and mouse event, so nothing
// beneath it (plots, tool bar, open menus) can be worked. The scene makes it once and adds
// it for each showing (its listeners are installed on entering and removed on leaving).
//
// While a plugged-in accessory cannot be used the same box names the device and why, without
// the dim layer and letting every event through: the instrument stays usable beneath it. The
// box stands over the middle of an empty plot, or near the top over a demo that plays on.
//
// Main thread only.
class ConnectionPopoverLayer : public cocos2d::Layer {
  public:
    static constexpr int kDimZOrder = -1;
    static constexpr int kBackgroundZOrder = 1;
    static constexpr int kMessageZOrder = 10;

    // A new, initialised, autoreleased popover, or null.
    static ConnectionPopoverLayer* create();
    bool init() override;

    // The dim layer follows the popover's size.
    void setContentSize(const cocos2d::Size& size) override;
    void onEnter() override;
    void onExit() override;
    void visit(cocos2d::Renderer* renderer, const cocos2d::Mat4& parentTransform,
               uint32_t parentFlags) override;

    // The connecting message over the whole window, taking every event; `device` is the
    // second line (none when empty).
    void showConnecting(const std::string& device);
    // A box that says `text` and lets every event through; in the middle when `centred`,
    // else near the top of the window.
    void showProblem(const std::string& text, bool centred);
    bool isModal() const { return modal_; }
    const std::string& getMessage() const { return message_; }

    cocos2d::Label* getLabel() const { return label_.get(); }
    cocos2d::ui::ImageView* getBackground() const { return background_.get(); }
    cocos2d::LayerColor* getDimLayer() const { return dimLayer_.get(); }
    float getFontSize() const { return fontSize_; }

    // The message's font size (also the box's margin around it) for an interface-metrics
    // class; 10 outside 0 to 3.
    static float fontSizeFor(int deviceClass);

  protected:
    friend class cocos2d::CreateAccess;
    ConnectionPopoverLayer() = default;
    ~ConnectionPopoverLayer() override;

  private:
    cocos2d::RefPtr<cocos2d::Label> label_;
    cocos2d::RefPtr<cocos2d::ui::ImageView> background_;
    cocos2d::RefPtr<cocos2d::LayerColor> dimLayer_;
    float fontSize_ = 10.0f;
    cocos2d::CallbackCommand beforeChildren_;
    cocos2d::CallbackCommand afterChildren_;
    bool modal_ = true;
    bool centred_ = true;
    bool listening_ = false;
    std::string message_;

    void setMessage(const std::string& text, bool modal, bool centred);
    // Puts the message and its box where the mode wants them.
    void placeBox();
    void startListening();
    void stopListening();
};
