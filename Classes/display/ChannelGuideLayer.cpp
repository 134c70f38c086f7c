/*
 * Shows the channel guide either as channel buttons or as one clear channel with the rest dimmed
 * and a popover beside it. Touch and click handlers change just the selection, the expanded
 * setting and a few flags; draw compares the selection and settings with what it recorded last
 * and, on a difference or a requested refresh, updates the child nodes. The same pass publishes
 * the focus to AppState and may restart the accessory's acquisition. A selectedChannel_ of -1
 * means that nothing is selected.
 */
#include "display/ChannelGuideLayer.h"

#include <algorithm>
#include <string>

#include "2d/DrawNode.h"
#include "2d/HeldChild.h"
#include "2d/Sprite.h"
#include "accessory/AccessoryCommunicationDelegate.h"
#include "base/EventDispatcher.h"
#include "base/EventListenerTouchOneByOne.h"
#include "base/RefPtr.h"
#include "base/Touch.h"
#include "core/AppState.h"
#include "display/ChannelGuide.h"
#include "display/SceneServices.h"
#include "renderer/Texture2D.h"
#include "ui/Button.h"

using namespace cocos2d;

namespace {

const Color4F kDimColour(0.1f, 0.1f, 0.1f, 0.65f);
const Color4F kOutline(1.0f, 1.0f, 1.0f, 1.0f);
// The dimmed areas reach past the guide's sides so that their outlines stay outside it.
constexpr float kDimOverhang = 10.0f;

}  // namespace

ChannelGuideLayer::ChannelGuideLayer() = default;

ChannelGuideLayer::~ChannelGuideLayer() = default;

bool ChannelGuideLayer::init() {
    if (!Layer::init())
        return false;
    selectedChannel_ = -1;
    dragging_ = false;
    icon_ = Sprite::create("ExpandShrinkIcon.png");
    drawNode_ = DrawNode::create();
    if (!icon_ || !drawNode_)
        return false;
    icon_->setAnchorPoint(Vec2(0.0f, 1.0f));
    // The drawing order matters: the dimming at 2 covers the buttons at 1, the icon at 10 stays
    // above the dimming, and the popover at 100 goes on top.
    addChild(icon_.get(), 10);
    addChild(drawNode_.get(), 2);

    auto* listener = EventListenerTouchOneByOne::create();
    // A touch that onTouchBegan accepts goes no further; one it declines carries on to the nodes
    // below.
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [this](Touch* t, Event* e) { return onTouchBegan(t, e); };
    listener->onTouchMoved = [this](Touch* t, Event* e) { onTouchMoved(t, e); };
    listener->onTouchEnded = [this](Touch* t, Event* e) { onTouchEnded(t, e); };
    listener->onTouchCancelled = [this](Touch* t, Event* e) { onTouchCancelled(t, e); };
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);

    auto* iconListener = EventListenerTouchOneByOne::create();
    iconListener->setSwallowTouches(true);
    iconListener->onTouchBegan = [this](Touch* t, Event* e) { return onIconTouchBegan(t, e); };
    iconListener->onTouchEnded = [this](Touch* t, Event* e) { onIconTouchEnded(t, e); };
    // The icon is drawn above the layer, so this listener is asked before the layer's own, and a
    // tap accepted here does not move the selection.
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(iconListener, icon_.get());
    return true;
}

ChannelPlan ChannelGuideLayer::currentPlan() const {
    const SpectrumSettings& s = AppState::getInstance()->spectrumSettings;
    return ChannelGuide::planForBand(s.band, s.channelPlan2p4GHz, s.channelPlan5GHz);
}

void ChannelGuideLayer::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
    Layer::draw(renderer, transform, flags);
    AppState* state = AppState::getInstance();
    const SpectrumSettings& settings = state->spectrumSettings;
    const float H = getContentSize().height;
    icon_->setPosition(Vec2(0.0f, H));
    // The texture holds two pictures side by side: the left half is shown while the guide is
    // collapsed, the right half while it is expanded.
    const Size T = icon_->getTexture() ? icon_->getTexture()->getContentSize() : Size::ZERO;

    const ChannelPlan plan2p4GHz = settings.channelPlan2p4GHz;
    const ChannelPlan plan5GHz = settings.channelPlan5GHz;
    const bool expanded = settings.channelGuideExpanded != 0;
    // Without this early return each frame would rebuild the popover and could restart the
    // accessory. The band and the layer's size are not compared, so a change in them shows only
    // once refreshRequested_ is set or a compared value differs.
    if (!refreshRequested_ && plan2p4GHz == recordedPlan2p4GHz_ && plan5GHz == recordedPlan5GHz_ &&
        expanded == recordedExpanded_ && selectedChannel_ == recordedSelection_)
        return;
    // Another plan, even the one of the band not shown, forgets the selection.
    if (plan2p4GHz != recordedPlan2p4GHz_ || plan5GHz != recordedPlan5GHz_)
        selectedChannel_ = -1;

    const ChannelPlan plan = currentPlan();
    const std::vector<uint16_t> channels = channelsOfPlan(plan);
    // A selected number that the current plan lacks counts as no selection, and the buttons are
    // shown instead.
    const bool selected = selectedChannel_ >= 0 &&
                          std::find(channels.begin(), channels.end(), selectedChannel_) != channels.end();
    // The number of buttons that survive the trimming below. It stays 0 for an empty plan, a
    // collapsed guide and a shown selection, which removes them all.
    std::size_t keep = 0;
    bool selectionShown = false;
    if (channels.empty()) {
        icon_->setOpacity(0);
    } else if (!expanded) {
        icon_->setOpacity(255);
        icon_->setTextureRect(Rect(0.0f, 0.0f, T.width / 2.0f, T.height));
    } else {
        icon_->setOpacity(255);
        icon_->setTextureRect(Rect(T.width / 2.0f, 0.0f, T.width / 2.0f, T.height));
        if (selected) {
            showSelectedChannel();
            selectionShown = true;
        } else {
            keep = static_cast<std::size_t>(showChannelButtons());
        }
    }
    // Trimmed from the back because showChannelButtons fills from the front: going from 13
    // channels to 4 removes the last nine. Each is detached before popBack, while back() still
    // reaches it.
    while (buttons_.size() > keep) {
        buttons_.back()->removeFromParentAndCleanup(true);
        buttons_.popBack();
    }
    if (!selectionShown) {
        drawNode_->clear();
        dropChild(popover_);
    }
    state->channelFocusShown = selectionShown;
    // Not while a finger moves the selection: the accessory would restart on every channel it passes.
    if (!dragging_ && state->accessoryConnected && state->hardwareInfo.supportsRssiZoom)
        applyChannelZoom(plan, selectionShown);

    // Reached only after a full pass. The selection is recorded after any reset above, so that the
    // reset does not cause a second rebuild.
    refreshRequested_ = false;
    recordedPlan2p4GHz_ = plan2p4GHz;
    recordedPlan5GHz_ = plan5GHz;
    recordedExpanded_ = expanded;
    recordedSelection_ = selectedChannel_;
}

void ChannelGuideLayer::applyChannelZoom(ChannelPlan plan, bool selectionShown) {
    AppState* state = AppState::getInstance();
    // Read before channelFocusActive is overwritten. It tells a focus that has just ended, which
    // still needs a restart, from one that was not on, which needs none.
    const bool wasActive = state->channelFocusActive;
    float lowKHz = 0.0f, highKHz = 0.0f;
    std::vector<uint16_t> occupied;
    if (selectionShown) {
        const uint16_t channel = static_cast<uint16_t>(selectedChannel_);
        channelFrequencyRange(plan, channel, &lowKHz, &highKHz);
        // Built before the lock is taken, so that the lock covers just the hand-over of the list.
        occupied = occupiedChannels(plan, channel);
    }
    {
        // The session thread reads the list under the same lock when it applies the restart.
        SpinLockGuard lock(state->measurementDataLock);
        state->channelFocusChannels = std::move(occupied);
    }
    // From kHz to MHz: 2401000 becomes 2401. Both bounds are 0 when no selection is shown.
    state->channelFocusLowMHz = lowKHz * 0.001f;
    state->channelFocusHighMHz = highKHz * 0.001f;
    state->channelFocusActive = selectionShown;
    if (!selectionShown && !wasActive)
        return;
    // The restart comes after the writes above because the session reads the channel list when it
    // applies it. Without services or a session the state is still updated.
    AccessoryCommunicationDelegate* session = services_ ? services_->deviceSession() : nullptr;
    if (session)
        session->restartAcquisition(acquisition::kApplySettings);
}

// Reuses the buttons at hand from the front, creates those still lacking, and returns how many are
// in use so that draw can remove the rest.
int ChannelGuideLayer::showChannelButtons() {
    const ChannelPlan plan = currentPlan();
    if (plan == ChannelPlan::None || !AppState::getInstance()->spectrumSettings.channelGuideExpanded)
        return 0;
    const Size& size = getContentSize();
    const std::vector<ChannelGuide::Button> places = ChannelGuide::buttons(
        plan, size.width, size.height, ChannelGuide::metricsForClass(AppState::getInstance()->deviceClass));
    for (std::size_t i = 0; i < places.size(); ++i) {
        // Equality is enough: i rises by one, and each time it reaches the end a button is
        // appended.
        if (i == buttons_.size()) {
            ui::Button* button = ui::Button::create("ChannelGuideButton.png");
            // On failure the count so far is returned, so the buttons already placed stay.
            if (!button)
                return static_cast<int>(i);
            button->setScale9Enabled(true);
            button->setTitleFontName(AppState::kRegularFontPath);
            // ChannelGuide gives each button's top-left corner, so the anchor has to be there too.
            button->setAnchorPoint(Vec2(0.0f, 1.0f));
            button->setZoomScale(0.0f);
            button->setPressedActionEnabled(false);
            // The channel is read from the sender's tag, not captured, because a button is reused
            // for other channels and its tag rewritten. The handler just stores the number; the
            // next draw sees the difference and swaps the buttons for the clear channel.
            button->addClickEventListener([this](Ref* sender) {
                if (AppState::getInstance()->spectrumSettings.channelGuideExpanded)
                    selectedChannel_ = static_cast<ui::Button*>(sender)->getTag();
            });
            addChild(button, 1);
            buttons_.pushBack(button);
        }
        const ChannelGuide::Button& place = places[i];
        ui::Button* button = buttons_.at(i);
        button->setTitleFontSize(place.titleSize);
        button->setTag(place.channel);
        button->setContentSize(Size(place.width, place.height));
        button->setPosition(Vec2(place.x, place.y));
        button->setTitleText(std::to_string(place.channel));
    }
    return static_cast<int>(places.size());
}

void ChannelGuideLayer::showSelectedChannel() {
    // Both are made anew for each channel shown, including those a drag passes over.
    drawNode_->clear();
    dropChild(popover_);
    const ChannelPlan plan = currentPlan();
    const Size& size = getContentSize();
    float xLow = 0.0f, xHigh = 0.0f;
    if (!ChannelGuide::channelSpan(plan, selectedChannel_, size.width, &xLow, &xHigh))
        return;
    const float W = size.width, H = size.height;
    // Two rectangles leave the channel's own span clear: for a channel at 100 to 150 in a
    // 480-point guide they cover -10 to 100 and 150 to 490.
    const Vec2 left[4] = {{-kDimOverhang, 0.0f}, {xLow, 0.0f}, {xLow, H}, {-kDimOverhang, H}};
    const Vec2 right[4] = {{xHigh, 0.0f}, {W + kDimOverhang, 0.0f}, {W + kDimOverhang, H}, {xHigh, H}};
    drawNode_->drawPolygon(left, 4, kDimColour, 1.0f, kOutline);
    drawNode_->drawPolygon(right, 4, kDimColour, 1.0f, kOutline);

    popover_ = ChannelGuidePopoverLayer::create();
    if (!popover_)
        return;
    popover_->setDelegate(this);
    // A Layer ignores its anchor point by default, and the placement below depends on it.
    popover_->setIgnoreAnchorPointForPosition(false);
    addChild(popover_.get(), 100);
    const uint16_t channel = static_cast<uint16_t>(selectedChannel_);
    const auto [lowKHz, highKHz] = channelFrequencyRange(plan, channel);
    popover_->setChannel(plan, channel, lowKHz / 1000.0f, highKHz / 1000.0f);
    // The width is read after setChannel, so a size that the popover takes from its texts is the
    // one used.
    const ChannelGuide::Placement placement =
        ChannelGuide::popoverPlacement(xLow, xHigh, W, H, popover_->getContentSize().width);
    popover_->setAnchorPoint(placement.anchor);
    popover_->setPosition(placement.position);
}

// Resets the number and leaves the popover alone, so it is not dropped inside its own callback;
// the next draw removes it and brings the buttons back.
void ChannelGuideLayer::channelGuidePopoverDidClose(ChannelGuidePopoverLayer* /*popover*/) {
    selectedChannel_ = -1;
}

bool ChannelGuideLayer::onTouchBegan(Touch* touch, Event* /*event*/) {
    // No touch is taken while an action is running on the layer.
    if (getNumberOfRunningActions() > 0)
        return false;
    const Vec2 p = convertTouchToNodeSpace(touch);
    const Size& size = getContentSize();
    if (!Rect(0.0f, 0.0f, size.width, size.height).containsPoint(p))
        return false;
    const ChannelPlan plan = currentPlan();
    // Without a selection the plot below takes the touch.
    if (!AppState::getInstance()->spectrumSettings.channelGuideExpanded || selectedChannel_ == -1 ||
        channelsOfPlan(plan).empty())
        return false;
    selectedChannel_ = ChannelGuide::nearestChannel(plan, p.x, size.width);
    // Holds back the accessory restart in draw until the touch is over.
    dragging_ = true;
    return true;
}

void ChannelGuideLayer::onTouchMoved(Touch* touch, Event* /*event*/) {
    dragging_ = true;
    const ChannelPlan plan = currentPlan();
    // Checked again on each move, since the guide may have been collapsed or the selection closed
    // after the touch began.
    if (AppState::getInstance()->spectrumSettings.channelGuideExpanded && selectedChannel_ != -1 &&
        !channelsOfPlan(plan).empty())
        selectedChannel_ =
            ChannelGuide::nearestChannel(plan, convertTouchToNodeSpace(touch).x, getContentSize().width);
}

void ChannelGuideLayer::onTouchEnded(Touch* /*touch*/, Event* /*event*/) {
    dragging_ = false;
    // Draw has already recorded the last channel of the drag, so nothing would differ any more.
    // The flag forces one more pass, now with dragging_ false, which passes the final channel to
    // the accessory.
    refreshRequested_ = true;
}

void ChannelGuideLayer::onTouchCancelled(Touch* /*touch*/, Event* /*event*/) {
    dragging_ = false;
}

bool ChannelGuideLayer::onIconTouchBegan(Touch* touch, Event* /*event*/) {
    if (getNumberOfRunningActions() > 0)
        return false;
    const Vec2 p = icon_->convertTouchToNodeSpace(touch);
    // setTextureRect sizes the sprite to half the texture, so this is the area of the picture
    // showing.
    const Size& size = icon_->getContentSize();
    // For a plan without channels the icon is fully transparent, and it must not take touches
    // then.
    return Rect(0.0f, 0.0f, size.width, size.height).containsPoint(p) &&
           !channelsOfPlan(currentPlan()).empty();
}

void ChannelGuideLayer::onIconTouchEnded(Touch* /*touch*/, Event* /*event*/) {
    SpectrumSettings& settings = AppState::getInstance()->spectrumSettings;
    const bool expand = !settings.channelGuideExpanded;
    settings.channelGuideExpanded = expand ? 1 : 0;
    // Expanding starts with the buttons, not with a channel selected earlier. Draw picks up the
    // changed setting by itself.
    if (expand)
        selectedChannel_ = -1;
}

// The normal visit of the layer and its children runs inside clip_, so the buttons, the dimming
// and the popover all pass through it.
void ChannelGuideLayer::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    // One point taller than the layer: the top row's outline stays in.
    clip_.visit(this, renderer, 1.0f, [&] { Layer::visit(renderer, parentTransform, parentFlags); });
}
