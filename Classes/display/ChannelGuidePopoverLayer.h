#pragma once

#include <cstdint>
#include <string>

#include "2d/Layer.h"
#include "base/RefPtr.h"
#include "core/ChannelPlan.h"

namespace cocos2d {
class Event;
class Label;
class Touch;
namespace ui {
class Button;
class ImageView;
}  // namespace ui
}  // namespace cocos2d

class ChannelGuidePopoverLayer;

// Told when the user closes the popover; the popover then leaves the scene.
class ChannelGuidePopoverLayerDelegate {
  public:
    virtual ~ChannelGuidePopoverLayerDelegate() = default;
    virtual void channelGuidePopoverDidClose(ChannelGuidePopoverLayer* popover) = 0;
};

// The small panel the channel guide opens beside the selected channel: the plan
// and channel number, the channel's span in MHz, and a close icon. Its size is
// fixed at creation from placeholder texts, so it never jumps while the selection
// moves. Every touch inside it is claimed (none reaches the guide or the plot); a
// touch on the close icon, or beginning near it (within half the icon's size
// around it), closes it, and so does Escape. Main thread only.
class ChannelGuidePopoverLayer : public cocos2d::Layer {
  public:
    // Constructed, initialised and autoreleased, or null.
    static ChannelGuidePopoverLayer* create();

    bool init() override;

    // Not owned; may be null.
    void setDelegate(ChannelGuidePopoverLayerDelegate* delegate) { delegate_ = delegate; }
    // Writes the title and the span; the size stays as it is.
    void setChannel(ChannelPlan plan, uint16_t channel, float lowMHz, float highMHz);

    // Tells the delegate, then leaves the scene.
    void close();

    cocos2d::Label* titleLabel() const { return titleLabel_.get(); }
    cocos2d::Label* spanLabel() const { return spanLabel_.get(); }
    cocos2d::ui::Button* closeButton() const { return closeButton_.get(); }
    cocos2d::ui::ImageView* background() const { return background_.get(); }

  protected:
    friend class cocos2d::CreateAccess;
    ChannelGuidePopoverLayer();
    ~ChannelGuidePopoverLayer() override;

  private:
    bool onTouchBegan(cocos2d::Touch* touch, cocos2d::Event* event);

    std::string fontFile_;
    float fontSize_ = 0.0f;
    float lineGap_ = 0.0f;
    float closeInsetX_ = 0.0f, closeInsetY_ = 0.0f;
    float marginLeft_ = 0.0f, marginTop_ = 0.0f, marginRight_ = 0.0f, marginBottom_ = 0.0f;
    ChannelGuidePopoverLayerDelegate* delegate_ = nullptr;
    cocos2d::RefPtr<cocos2d::Label> titleLabel_;
    cocos2d::RefPtr<cocos2d::Label> spanLabel_;
    cocos2d::RefPtr<cocos2d::ui::Button> closeButton_;
    cocos2d::RefPtr<cocos2d::ui::ImageView> background_;
};
