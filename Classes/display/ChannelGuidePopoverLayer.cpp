#include "display/ChannelGuidePopoverLayer.h"

#include <algorithm>

#include "2d/Label.h"
#include "base/EventDispatcher.h"
#include "base/EventListenerTouchOneByOne.h"
#include "base/RefPtr.h"
#include "base/Touch.h"
#include "core/AppState.h"
#include "core/PerSize.h"
#include "display/ChannelGuide.h"
#include "display/OverlayInput.h"
#include "ui/Button.h"
#include "ui/ImageView.h"

using namespace cocos2d;

namespace {

// Measured texts that fix the popover's size, as wide as the widest real ones.
const char* const kTitlePlaceholder = "XXXXXXXXXXXXXXX";
const char* const kSpanPlaceholder = "XXXX MHZ – XXXX MHZ";
constexpr uint16_t kWidestChannel = 165;

struct PopoverMetrics {
    float fontSize;
    float closeInset;  // the close button from the top-right corner, both ways
    float lineGap;
    float marginX, marginY;  // the texts from the left and right, and the top and bottom, edges
};
// An unknown class gets all zeros, the values the popover is constructed with.
constexpr PerSize<PopoverMetrics> kChannelPopoverMetrics = {
    .byClass = {{.fontSize = 16.0f, .closeInset = 5.0f, .lineGap = 5.0f, .marginX = 10.0f, .marginY = 14.0f},
                {.fontSize = 14.0f, .closeInset = 5.0f, .lineGap = 5.0f, .marginX = 10.0f, .marginY = 14.0f},
                {.fontSize = 18.0f, .closeInset = 2.0f, .lineGap = 5.0f, .marginX = 10.0f, .marginY = 14.0f},
                {.fontSize = 18.0f, .closeInset = 2.0f, .lineGap = 5.0f, .marginX = 10.0f, .marginY = 14.0f}},
    .other = {},
};

}  // namespace

ChannelGuidePopoverLayer* ChannelGuidePopoverLayer::create() {
    return cocos2d::create<ChannelGuidePopoverLayer>();
}

ChannelGuidePopoverLayer::ChannelGuidePopoverLayer() = default;

ChannelGuidePopoverLayer::~ChannelGuidePopoverLayer() = default;

bool ChannelGuidePopoverLayer::init() {
    if (!Layer::init())
        return false;
    delegate_ = nullptr;
    fontFile_ = AppState::kBoldFontPath;
    const PopoverMetrics& m = kChannelPopoverMetrics.at(AppState::getInstance()->deviceClass);
    fontSize_ = m.fontSize;
    closeInsetX_ = closeInsetY_ = m.closeInset;
    lineGap_ = m.lineGap;
    marginLeft_ = marginRight_ = m.marginX;
    marginTop_ = marginBottom_ = m.marginY;

    // The ground may be missing; the popover still works on a bare layer.
    background_ = ui::ImageView::create("MenuBackground.png");
    closeButton_ = ui::Button::create("close_icon.png");
    titleLabel_ = Label::createWithTTF(kTitlePlaceholder, fontFile_, fontSize_);
    spanLabel_ = Label::createWithTTF(kSpanPlaceholder, fontFile_, fontSize_);
    if (!background_ || !closeButton_ || !titleLabel_ || !spanLabel_)
        return false;
    for (Node* child : std::initializer_list<Node*>{background_.get(), closeButton_.get(), titleLabel_.get(),
                                                    spanLabel_.get()})
        addChild(child);
    background_->setScale9Enabled(true);
    background_->setAnchorPoint(Vec2(0.0f, 0.0f));
    background_->setPosition(Vec2(0.0f, 0.0f));
    closeButton_->setAnchorPoint(Vec2(1.0f, 1.0f));
    closeButton_->setZoomScale(0.0f);
    closeButton_->addClickEventListener([this](Ref*) { close(); });
    titleLabel_->setAnchorPoint(Vec2(0.5f, 0.0f));
    spanLabel_->setAnchorPoint(Vec2(0.0f, 0.0f));

    // The placeholder holds every English title; a language whose titles run longer widens the
    // popover to its widest, each measured with the widest channel number.
    float titleWidth = titleLabel_->getContentSize().width;
    for (int plan = static_cast<int>(ChannelPlan::B); plan <= static_cast<int>(ChannelPlan::Wifi5GHz160MHz);
         ++plan) {
        titleLabel_->setString(ChannelGuide::popoverTitle(static_cast<ChannelPlan>(plan), kWidestChannel));
        titleWidth = std::max(titleWidth, titleLabel_->getContentSize().width);
    }
    titleLabel_->setString(kTitlePlaceholder);
    const Size title(titleWidth, titleLabel_->getContentSize().height);
    const Size span = spanLabel_->getContentSize();
    const Size size(marginLeft_ + std::max(title.width, span.width) + marginRight_,
                    marginTop_ + lineGap_ + title.height + span.height + marginBottom_);
    setContentSize(size);
    background_->setContentSize(size);
    closeButton_->setPosition(Vec2(size.width - closeInsetX_, size.height - closeInsetY_));
    spanLabel_->setPosition(Vec2(marginLeft_, marginBottom_));
    titleLabel_->setPosition(Vec2(size.width / 2.0f, marginBottom_ + span.height + lineGap_));

    auto* listener = EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [this](Touch* touch, Event* event) { return onTouchBegan(touch, event); };
    listener->onTouchEnded = [](Touch*, Event*) {};
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
    overlay_input::closeOnEscape(this, [this] { close(); });  // as the close icon does
    return true;
}

void ChannelGuidePopoverLayer::setChannel(ChannelPlan plan, uint16_t channel, float lowMHz, float highMHz) {
    titleLabel_->setString(ChannelGuide::popoverTitle(plan, channel));
    spanLabel_->setString(ChannelGuide::popoverSpanText(lowMHz, highMHz));
}

void ChannelGuidePopoverLayer::close() {
    // The delegate usually drops its reference, and leaving the parent may drop the
    // last one: stay alive until the frame's pool drains.
    retain();
    if (delegate_)
        delegate_->channelGuidePopoverDidClose(this);
    // Without clean-up: this runs inside the popover's own touch handlers, and a
    // listener dropped there would let the closing touch fall through to the plot
    // below. The listeners go when the popover is destroyed.
    removeFromParentAndCleanup(false);
    autorelease();
}

bool ChannelGuidePopoverLayer::onTouchBegan(Touch* touch, Event* /*event*/) {
    if (getNumberOfRunningActions() > 0)
        return false;
    const Vec2 p = convertTouchToNodeSpace(touch);
    const Size& size = getContentSize();
    if (!Rect(0.0f, 0.0f, size.width, size.height).containsPoint(p))
        return false;
    // Twice the icon's size around its centre: a near miss still closes.
    const Rect icon = closeButton_->getBoundingBox();
    const Rect grown(icon.origin.x - icon.size.width / 2.0f, icon.origin.y - icon.size.height / 2.0f,
                     icon.size.width * 2.0f, icon.size.height * 2.0f);
    if (grown.containsPoint(p))
        close();
    return true;
}
