/*
 * Lays a message over the window in one of two manners: a modal one with a dark veil that swallows
 * all input, and a smaller note that leaves input alone. showConnecting and showProblem both end
 * in setMessage, which stores the state and restyles the label. Box placement and listeners need a
 * running node, so setMessage touches them only then, and onEnter catches up with whatever was set
 * before. Veil, label and background may each be null when their creation failed, and the code
 * then goes on without them.
 */
#include "scene/ConnectionPopoverLayer.h"

#include "2d/Label.h"
#include "2d/LayerColor.h"
#include "base/Director.h"
#include "base/EventDispatcher.h"
#include "base/EventKeyboard.h"
#include "base/EventListenerKeyboard.h"
#include "base/EventListenerMouse.h"
#include "base/EventListenerTouchOneByOne.h"
#include "base/RefPtr.h"
#include "core/AppState.h"
#include "core/Localization.h"
#include "core/PerSize.h"
#include "renderer/Renderer.h"
#include "ui/ImageView.h"

namespace {

const char* const kBackgroundImage = "ConnectionPopoverBackground.png";
const cocos2d::Color4B kDimColour(25, 25, 25, 217);
// A problem's message in a smaller font than the connecting one, wrapped to this share of the
// window's width.
constexpr float kProblemFontScale = 0.75f;
constexpr float kWidestMessage = 0.8f;

}  // namespace

ConnectionPopoverLayer* ConnectionPopoverLayer::create() {
    return cocos2d::create<ConnectionPopoverLayer>();
}

ConnectionPopoverLayer::~ConnectionPopoverLayer() = default;

// Start-up sets class 3 for the desktop, which gives 24. The result is also the unit for the box's
// padding and its margin to the top edge.
float ConnectionPopoverLayer::fontSizeFor(int deviceClass) {
    // An unknown class gets 10, the size the popover is constructed with.
    static constexpr PerSize<float> kSizes = {.byClass = {20.0f, 24.0f, 24.0f, 24.0f}, .other = 10.0f};
    return kSizes.at(deviceClass);
}

bool ConnectionPopoverLayer::init() {
    if (!cocos2d::Layer::init()) {
        return false;
    }
    setCascadeOpacityEnabled(true);  // the children fade with the popover
    fontSize_ = fontSizeFor(AppState::getInstance()->deviceClass);
    cocos2d::Director* director = cocos2d::Director::getInstance();
    const cocos2d::Vec2 centre =
        director->getVisibleOrigin() + cocos2d::Vec2(director->getVisibleSize() / 2.0f);

    dimLayer_ = cocos2d::LayerColor::create(kDimColour);
    if (dimLayer_ != nullptr) {
        dimLayer_->setCascadeOpacityEnabled(true);
        addChild(dimLayer_.get(), kDimZOrder);
    }
    message_ = localizedString("CONNECTING_TO_ACCESSORY_MSG");
    label_ = cocos2d::Label::createWithTTF(message_, AppState::kRegularFontPath, fontSize_,
                                           cocos2d::Size::ZERO, cocos2d::TextHAlignment::CENTER);
    if (label_ != nullptr) {
        label_->setPosition(centre);
        label_->setCascadeOpacityEnabled(true);
        addChild(label_.get(), kMessageZOrder);
    }
    background_ = cocos2d::ui::ImageView::create(kBackgroundImage);
    if (background_ != nullptr) {
        // Scale-9 lets placeBox stretch the image to the size of the text.
        background_->setScale9Enabled(true);
        background_->setAnchorPoint(cocos2d::Vec2(0.5f, 0.5f));
        background_->setPosition(centre);
        background_->setCascadeOpacityEnabled(true);
        addChild(background_.get(), kBackgroundZOrder);
    }
    return true;
}

void ConnectionPopoverLayer::setContentSize(const cocos2d::Size& size) {
    // The veil does not exist until init has got past Layer::init, so a size set during that call
    // reaches only the layer; onEnter evens out the difference.
    if (dimLayer_ != nullptr) {
        dimLayer_->setContentSize(size);
    }
    cocos2d::Layer::setContentSize(size);
}

void ConnectionPopoverLayer::onEnter() {
    cocos2d::Layer::onEnter();
    if (dimLayer_ != nullptr && !(dimLayer_->getContentSize() == getContentSize())) {
        dimLayer_->setContentSize(getContentSize());
    }
    placeBox();
    if (modal_) {
        startListening();
    }
}

// Fits the background around the label's present size and moves both. It has to run again after
// each change of text or font, since nothing else resizes the box.
void ConnectionPopoverLayer::placeBox() {
    cocos2d::Director* director = cocos2d::Director::getInstance();
    const cocos2d::Vec2 origin = director->getVisibleOrigin();
    const cocos2d::Size visible = director->getVisibleSize();
    if (label_ == nullptr) {
        return;
    }
    const cocos2d::Size text = label_->getContentSize();
    // Half a font size of padding on each side: at font size 24, a text of 300 by 60 gets a box of
    // 324 by 84.
    const cocos2d::Size box(text.width + fontSize_, text.height + fontSize_);
    cocos2d::Vec2 centre = origin + cocos2d::Vec2(visible / 2.0f);
    if (!centred_) {
        // Below the top edge by a margin: the top of a plot is where a trace rarely reaches.
        centre.y = origin.y + visible.height - fontSize_ - box.height / 2.0f;
    }
    label_->setPosition(centre);
    if (background_ != nullptr) {
        background_->setContentSize(box);
        background_->setPosition(centre);
    }
}

// Registers the three listeners once; listening_ keeps a repeated modal message or a re-entry from
// adding a second set.
void ConnectionPopoverLayer::startListening() {
    if (listening_) {
        return;
    }
    listening_ = true;
    // Everything the user does goes to the popover and stops there.
    cocos2d::EventDispatcher* dispatcher = getEventDispatcher();
    auto* touches = cocos2d::EventListenerTouchOneByOne::create();
    touches->setSwallowTouches(true);
    // Returning true claims the touch; swallowing applies only to claimed touches, so false would
    // let it through to the nodes behind.
    touches->onTouchBegan = [](cocos2d::Touch*, cocos2d::Event*) { return true; };
    touches->onTouchMoved = [](cocos2d::Touch*, cocos2d::Event*) {};
    touches->onTouchEnded = [](cocos2d::Touch*, cocos2d::Event*) {};
    touches->onTouchCancelled = [](cocos2d::Touch*, cocos2d::Event*) {};
    // Scene-graph priority puts the popover ahead of what is drawn beneath it, while listeners
    // with a negative fixed priority, such as a running job's Escape, still come first.
    dispatcher->addEventListenerWithSceneGraphPriority(touches, this);
    auto* keys = cocos2d::EventListenerKeyboard::create();
    keys->onKeyPressed = [](cocos2d::EventKeyboard::KeyCode, cocos2d::Event* event) {
        event->stopPropagation();
    };
    keys->onKeyReleased = [](cocos2d::EventKeyboard::KeyCode, cocos2d::Event* event) {
        event->stopPropagation();
    };
    dispatcher->addEventListenerWithSceneGraphPriority(keys, this);
    auto* mouse = cocos2d::EventListenerMouse::create();
    auto stop = [](cocos2d::EventMouse* event) { event->stopPropagation(); };
    mouse->onMouseDown = stop;
    mouse->onMouseUp = stop;
    mouse->onMouseMove = stop;
    mouse->onMouseScroll = stop;
    dispatcher->addEventListenerWithSceneGraphPriority(mouse, this);
}

void ConnectionPopoverLayer::stopListening() {
    if (!listening_) {
        return;
    }
    listening_ = false;
    // The listeners are not kept individually, so they are removed by their node; this takes away
    // every listener registered for the popover.
    getEventDispatcher()->removeEventListenersForTarget(this);
}

void ConnectionPopoverLayer::onExit() {
    // Also clears listening_, so that a modal popover entering a scene again registers its
    // listeners anew.
    stopListening();
    cocos2d::Layer::onExit();
}

void ConnectionPopoverLayer::showConnecting(const std::string& device) {
    std::string text = localizedString("CONNECTING_TO_ACCESSORY_MSG");
    // The device goes on a second line; with an empty name the message stays a single line.
    if (!device.empty()) {
        text += "\n" + device;
    }
    setMessage(text, true, true);
}

void ConnectionPopoverLayer::showProblem(const std::string& text, bool centred) {
    setMessage(text, false, centred);
}

void ConnectionPopoverLayer::setMessage(const std::string& text, bool modal, bool centred) {
    // Repeating the same message costs no new layout. All three values are compared because the
    // same text may need another font, place or input handling.
    if (text == message_ && modal == modal_ && centred == centred_) {
        return;
    }
    message_ = text;
    modal_ = modal;
    centred_ = centred;
    if (label_ != nullptr) {
        // The problem's box is smaller, so that the demo it stands over stays in view.
        label_->setTTF(AppState::kRegularFontPath, modal ? fontSize_ : fontSize_ * kProblemFontScale);
        // Lifts the wrapping width of the previous message. Otherwise a short text after a wrapped
        // one would be measured at the old width and get a box far too wide.
        label_->setDimensions(0.0f, 0.0f);
        label_->setString(text);
        // In a window 960 wide the limit is 768: a text measuring 900 is wrapped to 768, one
        // measuring 500 keeps its own width and a box that fits it.
        const float widest = cocos2d::Director::getInstance()->getVisibleSize().width * kWidestMessage;
        if (label_->getContentSize().width > widest) {
            label_->setDimensions(widest, 0.0f);  // wraps; the height is what the lines need
        }
    }
    if (dimLayer_ != nullptr) {
        dimLayer_->setVisible(modal);
    }
    // Before the popover is on a running scene this is left to onEnter, which reads modal_ and
    // centred_ as stored here.
    if (isRunning()) {
        placeBox();
        if (modal) {
            startListening();
        } else {
            stopListening();
        }
    }
}

void ConnectionPopoverLayer::visit(cocos2d::Renderer* renderer, const cocos2d::Mat4& parentTransform,
                                   uint32_t parentFlags) {
    // The layers' clipping frame, opened by nothing: the popover covers the whole window.
    beforeChildren_.init(getGlobalZOrder());
    beforeChildren_.func = [] {};
    // The renderer keeps a pointer to the command and executes it after the visit, so both
    // commands are members and not locals. Queued with the same global order, they enclose the
    // children's commands.
    renderer->addCommand(&beforeChildren_);
    cocos2d::Layer::visit(renderer, parentTransform, parentFlags);
    afterChildren_.init(getGlobalZOrder());
    // Runs when the queue is drawn, not during this visit: the scissor test is off for whatever is
    // drawn after the popover.
    afterChildren_.func = [] { cocos2d::Director::getInstance()->getRenderer()->setScissorTest(false); };
    renderer->addCommand(&afterChildren_);
}
