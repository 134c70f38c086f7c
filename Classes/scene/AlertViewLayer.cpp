/*
 * Puts a modal alert over the running scene: a dark veil, a panel with an optional title and
 * message, and a row or stack of buttons. init stores the texts and blocks touches, wheel and
 * Escape from what lies below; show measures the texts, derives the panel height from them, builds
 * the nodes and fades them in. Button presses and Escape both end in dismiss, which tells the
 * delegate the button's index, fades everything out and removes the layer. The dismissed_ flag
 * ties these together: once it is set, show and dismiss return without doing anything.
 */
#include "scene/AlertViewLayer.h"

#include <algorithm>
#include <cmath>

#include "2d/CallFunc.h"
#include "2d/FadeTo.h"
#include "2d/Label.h"
#include "2d/Layer.h"
#include "2d/Scene.h"
#include "2d/Sequence.h"
#include "base/Director.h"
#include "base/EventDispatcher.h"
#include "base/EventListenerTouchOneByOne.h"
#include "base/RefPtr.h"
#include "core/AppState.h"
#include "core/PerSize.h"
#include "display/OverlayInput.h"
#include "scene/PanelWidth.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/ScrollView.h"

namespace {

using cocos2d::Size;
using cocos2d::Vec2;

// 127 of 255, so the scene stays about half visible through the veil. init creates the layer with
// this opacity and show fades back up to it from 0.
constexpr uint8_t kVeilOpacity = 127;
constexpr float kVeilFadeIn = 0.125f;
// Also times the whole fade-out in dismiss, the veil's included, so the layer is removed when its
// parts have reached 0.
constexpr float kContentFade = 0.35f;

// The alert's measures for one interface-metrics class.
struct AlertMetrics {
    // Each table entry sets either points or share here, and show turns it into a width with the
    // visible width. Designated initialisers must follow the order of these fields.
    PanelWidth width;
    float left, top, right, bottom;
    float titleSize, messageSize, buttonSize;
    // belowTitle separates the title from whatever follows it, message or buttons. belowMessage
    // counts towards the height only when there are buttons.
    float belowTitle, belowMessage, betweenButtons, buttonHeight;
};

constexpr AlertMetrics kLargeAlert = {.width = {.points = 384.0f},
                                      .left = 15.0f,
                                      .top = 10.0f,
                                      .right = 15.0f,
                                      .bottom = 15.0f,
                                      .titleSize = 18.0f,
                                      .messageSize = 16.0f,
                                      .buttonSize = 16.0f,
                                      .belowTitle = 8.0f,
                                      .belowMessage = 8.0f,
                                      .betweenButtons = 4.0f,
                                      .buttonHeight = 32.0f};

// The last byClass entry and `other` share kLargeAlert, so a change there moves both. The third
// entry repeats its measures with a share for the width, and has to be edited separately.
constexpr PerSize<AlertMetrics> kAlertMetrics = {
    .byClass = {{.width = {.share = 0.5f},
                 .left = 15.0f,
                 .top = 10.0f,
                 .right = 15.0f,
                 .bottom = 10.0f,
                 .titleSize = 16.0f,
                 .messageSize = 16.0f,
                 .buttonSize = 14.0f,
                 .belowTitle = 5.0f,
                 .belowMessage = 10.0f,
                 .betweenButtons = 8.0f,
                 .buttonHeight = 30.0f},
                {.width = {.share = 0.4f},
                 .left = 15.0f,
                 .top = 10.0f,
                 .right = 15.0f,
                 .bottom = 10.0f,
                 .titleSize = 14.0f,
                 .messageSize = 14.0f,
                 .buttonSize = 11.0f,
                 .belowTitle = 10.0f,
                 .belowMessage = 10.0f,
                 .betweenButtons = 5.0f,
                 .buttonHeight = 32.0f},
                {.width = {.share = 0.3f},
                 .left = 15.0f,
                 .top = 10.0f,
                 .right = 15.0f,
                 .bottom = 15.0f,
                 .titleSize = 18.0f,
                 .messageSize = 16.0f,
                 .buttonSize = 16.0f,
                 .belowTitle = 8.0f,
                 .belowMessage = 8.0f,
                 .betweenButtons = 4.0f,
                 .buttonHeight = 32.0f},
                kLargeAlert},
    .other = kLargeAlert,
};

// The fixed width with height 0 makes the text wrap and the label grow downwards, so its content
// height can be read straight after creation. show relies on that to size the panel. Cascading
// opacity lets the label fade with its container.
cocos2d::Label* wrappedLabel(const std::string& text, const char* font, float size, float width) {
    cocos2d::Label* label = cocos2d::Label::createWithTTF(text, font, size);
    label->setDimensions(width, 0.0f);
    label->setOverflow(cocos2d::Label::Overflow::RESIZE_HEIGHT);
    label->setAlignment(cocos2d::TextHAlignment::CENTER);
    label->setCascadeOpacityEnabled(true);
    return label;
}

}  // namespace

AlertViewLayer* AlertViewLayer::create(const std::string& title, const std::string& message,
                                       const std::string& cancelButtonTitle,
                                       const std::vector<std::string>& otherButtonTitles) {
    return cocos2d::create<AlertViewLayer>(title, message, cancelButtonTitle, otherButtonTitles);
}

bool AlertViewLayer::init(const std::string& title, const std::string& message,
                          const std::string& cancelButtonTitle,
                          const std::vector<std::string>& otherButtonTitles) {
    // The colour's alpha is the veil; the panel is added later by show, so an alert that was only
    // initialised has no children of its own to fade.
    if (!initWithColor(cocos2d::Color4B(0, 0, 0, kVeilOpacity))) {
        return false;
    }
    // The veil and the panel fade separately.
    setCascadeOpacityEnabled(false);
    title_ = title;
    message_ = message;
    cancelButtonTitle_ = cancelButtonTitle;
    otherButtonTitles_ = otherButtonTitles;
    // The alert lies above everything: every touch its own buttons do not take ends here.
    cocos2d::EventListenerTouchOneByOne* listener = cocos2d::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [this](cocos2d::Touch* touch, cocos2d::Event* event) {
        return onTouchBegan(touch, event);
    };
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
    // Nor does the wheel reach what lies below (the message's own scroll view takes it first).
    overlay_input::keepWheelFromBelow(this);
    overlay_input::closeOnEscape(this, [this] {
        // Escape takes the same path as a press on the button with this index. With
        // kNoEscapeButton the key leaves the alert standing.
        const int index = escapeButtonIndex();
        if (index != kNoEscapeButton && !dismissed_) {
            dismiss(index);
        }
    });
    return true;
}

// The cancel button wins however many others there are, and reports -1 as a press on it does.
// Without one, a lone "OK" gives 0, while two buttons or none at all give kNoEscapeButton.
int AlertViewLayer::escapeButtonIndex() const {
    if (!cancelButtonTitle_.empty()) {
        return -1;
    }
    // A notice with one button has one answer; among several, Escape cannot choose.
    return otherButtonTitles_.size() == 1 ? 0 : kNoEscapeButton;
}

// Returning true claims the touch, and the listener's swallowing then stops it. Returning false
// would let it through to the scene below. This holds during the fade-out too, until the layer is
// removed.
bool AlertViewLayer::onTouchBegan(cocos2d::Touch* /*touch*/, cocos2d::Event* /*event*/) {
    return true;
}

void AlertViewLayer::show() {
    // A node may have one parent, so a second call while the alert is up must stop here. An alert
    // already dismissed cannot be shown again.
    if (getParent() != nullptr || dismissed_) {
        return;
    }
    cocos2d::Director* director = cocos2d::Director::getInstance();
    const Vec2 origin = director->getVisibleOrigin();
    const Size visible = director->getVisibleSize();
    const AlertMetrics& m = kAlertMetrics.at(AppState::getInstance()->deviceClass);
    cocos2d::Scene* scene = director->getRunningScene();
    // Nothing has been built or changed yet, so show can be called again once a scene is running.
    if (scene == nullptr) {
        return;
    }
    const float width = m.width.in(visible.width);
    const float inner = width - m.left - m.right;

    // An empty text gives no label, and the null pointer then stands for "takes no height and no
    // gap" in the measuring and placing below.
    cocos2d::Label* title =
        title_.empty() ? nullptr : wrappedLabel(title_, AppState::kBoldFontPath, m.titleSize, inner);
    cocos2d::Label* message =
        message_.empty() ? nullptr : wrappedLabel(message_, AppState::kRegularFontPath, m.messageSize, inner);

    // The order of this list decides the places: the cancel button, if there is one, comes first
    // and so sits on the left of a pair.
    std::vector<cocos2d::ui::Button*> buttons;
    auto addButton = [&](const std::string& text, const char* normal, const char* pressed, int index) {
        cocos2d::ui::Button* button = cocos2d::ui::Button::create(normal, pressed);
        button->setScale9Enabled(true);
        button->setTitleFontName(AppState::kRegularFontPath);
        button->setTitleFontSize(m.buttonSize);
        button->setTitleText(text);
        button->setTitleColor(cocos2d::Color3B(255, 255, 255));
        button->setCascadeOpacityEnabled(true);
        // The tag carries the index to report: -1 for cancel, else the place in
        // otherButtonTitles_. It is not the place in `buttons`, which is shifted by one when there
        // is a cancel button.
        button->setTag(index);
        button->addTouchEventListener([this](cocos2d::Ref* sender, cocos2d::ui::Widget::TouchEventType type) {
            // ENDED comes when the finger lifts over the button; sliding off before lifting gives
            // CANCELED, and the alert stays.
            if (type == cocos2d::ui::Widget::TouchEventType::ENDED) {
                dismiss(static_cast<cocos2d::Node*>(sender)->getTag());
            }
        });
        buttons.push_back(button);
    };
    if (!cancelButtonTitle_.empty()) {
        addButton(cancelButtonTitle_, "ButtonUnselected.png", "ButtonSelected.png", -1);
    }
    for (std::size_t i = 0; i < otherButtonTitles_.size(); ++i) {
        addButton(otherButtonTitles_[i], "AlertButtonUnselected.png", "AlertButtonSelected.png",
                  static_cast<int>(i));
    }

    const float titleHeight = title != nullptr ? title->getContentSize().height : 0.0f;
    const float messageHeight = message != nullptr ? message->getContentSize().height : 0.0f;
    const std::size_t n = buttons.size();
    float height = titleHeight + messageHeight;
    if (n == 0) {
        if (title != nullptr && message != nullptr) {
            height += m.belowTitle;
        }
    } else {
        // One or two buttons share a row, and each further one has a row to itself. Three buttons
        // make 2 rows: with a height of 32 and a gap of 4 that is 2 * 32 + 4 = 68. The placing
        // loop at the end must keep to the same count.
        const float rows = n <= 2 ? 1.0f : static_cast<float>(n - 1);
        height += rows * m.buttonHeight + (rows - 1.0f) * m.betweenButtons;
        if (title != nullptr) {
            height += m.belowTitle;
        }
        if (message != nullptr) {
            height += m.belowMessage;
        }
    }
    // A message too long for the window scrolls in a shortened area.
    float visibleMessageHeight = messageHeight;
    // The message alone gives up the excess. With a limit of 295, a title of 22, a message of 400,
    // one button of 32 and two gaps of 8, the height is 470; the excess of 175 leaves 225 of the
    // message visible, and the sum is 295 again.
    const float limit = visible.height - m.top - m.bottom;
    if (message != nullptr && height > limit) {
        const float excess = height - limit;
        visibleMessageHeight = std::max(0.0f, messageHeight - excess);
        height = limit;
    }

    const Vec2 centre(origin.x + visible.width / 2.0f, origin.y + visible.height / 2.0f);
    const float panelHeight = m.top + height + m.bottom;

    // Spotlight, background and container have equal z-order, so the order of the addChild calls
    // is the drawing order: the glow lies behind the panel, and the texts and buttons on top.
    auto* spotlight = cocos2d::ui::ImageView::create("AlertViewSpotlight.png");
    // Without this the image would keep its texture's size and setContentSize would have no
    // effect.
    spotlight->ignoreContentAdaptWithSize(false);
    spotlight->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    // A square a quarter longer than the panel's diagonal, so it reaches past the corners. A panel
    // of 384 by 288 has a diagonal of 480, giving a side of 600.
    const float side = 1.25f * std::sqrt(width * width + panelHeight * panelHeight);
    spotlight->setContentSize(Size(side, side));
    spotlight->setPosition(centre);
    spotlight->setOpacity(0);
    spotlight->setCascadeOpacityEnabled(true);
    addChild(spotlight);

    auto* background = cocos2d::ui::ImageView::create("AlertViewBackground.png");
    background->setScale9Enabled(true);
    background->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    background->setContentSize(Size(width, panelHeight));
    background->setPosition(centre);
    background->setOpacity(0);
    background->setCascadeOpacityEnabled(true);
    addChild(background);

    cocos2d::Layer* container = cocos2d::Layer::create();
    container->setContentSize(Size(inner, height));
    // A Layer ignores its anchor point by default, and the container would then have its bottom
    // left corner, not its middle, at the centre.
    container->setIgnoreAnchorPointForPosition(false);
    container->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    container->setPosition(centre);
    container->setCascadeOpacityEnabled(true);
    addChild(container);

    // y is the top edge of the free space and moves down from the container's top, since y grows
    // upwards. Each part is placed at y and then takes off its own height and the gap below it.
    float y = height;
    if (title != nullptr) {
        title->setAnchorPoint(Vec2::ANCHOR_MIDDLE_TOP);
        title->setPosition(Vec2(inner / 2.0f, y));
        container->addChild(title);
        y -= titleHeight + m.belowTitle;
    }
    if (message != nullptr) {
        auto* scroll = cocos2d::ui::ScrollView::create();
        scroll->setDirection(cocos2d::ui::ScrollView::Direction::VERTICAL);
        scroll->setCascadeOpacityEnabled(true);
        scroll->setContentSize(Size(inner, visibleMessageHeight));
        scroll->setPosition(Vec2(0.0f, y - visibleMessageHeight));
        scroll->setClippingEnabled(true);
        scroll->setClippingType(cocos2d::ui::Layout::ClippingType::SCISSOR);
        scroll->setInnerContainerSize(Size(inner, messageHeight));
        // A message that fits has an inner container as large as the view, so bar and bounce are
        // switched off and it behaves like plain text.
        const bool scrolls = visibleMessageHeight < messageHeight;
        scroll->setScrollBarEnabled(scrolls);
        scroll->setBounceEnabled(scrolls);
        if (scrolls) {
            scroll->setScrollBarWidth(2.0f);
            scroll->setScrollBarPositionFromCornerForVertical(Vec2(2.0f, 8.0f));
            scroll->setScrollBarColor(cocos2d::Color3B(192, 192, 192));
        }
        // The inner container is exactly as high as the message, so a label at its bottom left
        // corner fills it. jumpToTop then brings the first line into view.
        message->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
        message->setPosition(Vec2::ZERO);
        scroll->addChild(message);
        scroll->jumpToTop();
        container->addChild(scroll);
        y -= m.belowMessage + visibleMessageHeight;
    }
    for (std::size_t place = 0; place < n; ++place) {
        cocos2d::ui::Button* button = buttons[place];
        if (n == 1) {
            button->setContentSize(Size(inner, m.buttonHeight));
            button->setAnchorPoint(Vec2::ANCHOR_TOP_LEFT);
            button->setPosition(Vec2(0.0f, y));
        } else if (place < 2) {
            // Two halves and one gap fill the row. With an inner width of 354 and a gap of 4, each
            // half is 175 and the second starts at 179, ending at 354.
            const float half = (inner - m.betweenButtons) / 2.0f;
            button->setContentSize(Size(half, m.buttonHeight));
            button->setAnchorPoint(Vec2::ANCHOR_TOP_LEFT);
            button->setPosition(Vec2(place == 0 ? 0.0f : (inner + m.betweenButtons) / 2.0f, y));
            // y stays put after the first of the pair so that the second lands in the same row;
            // the third button then begins below both.
            if (place == 1) {
                y -= m.buttonHeight + m.betweenButtons;
            }
        } else {
            button->setContentSize(Size(inner, m.buttonHeight));
            button->setAnchorPoint(Vec2::ANCHOR_MIDDLE_TOP);
            button->setPosition(Vec2(inner / 2.0f, y));
            y -= m.buttonHeight + m.betweenButtons;
        }
        container->addChild(button);
    }

    setLocalZOrder(kZOrder);
    // Veil and container start clear, as the two images already do, so that the fades below have
    // something to run up from. The container passes its opacity on to the texts and buttons.
    setOpacity(0);
    container->setOpacity(0);
    scene->addChild(this, kZOrder);
    // dismiss finds the three parts by these tags. The buttons' tags cannot clash with them,
    // because the buttons are children of the container and getChildByTag looks at direct
    // children.
    container->setTag(kContainerTag);
    spotlight->setTag(kSpotlightTag);
    background->setTag(kBackgroundTag);

    runAction(cocos2d::FadeTo::create(kVeilFadeIn, kVeilOpacity));
    for (cocos2d::Node* part :
         {static_cast<cocos2d::Node*>(container), static_cast<cocos2d::Node*>(spotlight),
          static_cast<cocos2d::Node*>(background)}) {
        part->runAction(cocos2d::FadeTo::create(kContentFade, 255));
    }
}

void AlertViewLayer::dismiss(int buttonIndex) {
    // The first dismissal wins: a second press during the fade-out, or the program taking
    // the alert down as it goes, must not answer twice.
    if (dismissed_) {
        return;
    }
    // Set before the delegate is called, so a delegate that calls dismiss or show on this alert
    // from its handler returns at once.
    dismissed_ = true;
    if (delegate_ != nullptr) {
        // The delegate is told straight away, while the alert is still in the scene and fully
        // drawn; the fade-out follows its return.
        delegate_->alertViewDidDismissWithButtonIndex(this, buttonIndex);
    }
    for (int tag : {kContainerTag, kSpotlightTag, kBackgroundTag}) {
        if (cocos2d::Node* part = getChildByTag(tag)) {
            // A press during the fade-in would otherwise leave two fades pulling the opacity in
            // opposite directions.
            part->stopAllActions();
            part->runAction(cocos2d::FadeTo::create(kContentFade, 0));
        }
    }
    // Must come before runAction, or it would cancel the sequence that removes the layer. Removal
    // with cleanup also ends the touch listener tied to this node, and touches reach the scene
    // again.
    stopAllActions();
    runAction(cocos2d::Sequence::createWithTwoActions(
        cocos2d::FadeTo::create(kContentFade, 0),
        cocos2d::CallFunc::create([this]() { removeFromParentAndCleanup(true); })));
}
