/*
 * Draws the trigger handles, measurement read-outs, ground labels and demo notice over the power
 * plot, and turns touches, wheel and arrow keys into setting changes. init builds most of the
 * nodes once, and draw then places them anew from AppState in each frame. A level or position drag
 * works on a private value that is stored when the finger lifts, whereas trace offsets and scale
 * steps go into AppState at once. Changes that concern the acquisition end in restartAcquisition,
 * once per gesture rather than per step. touchMode_ and touches_ tie the touch handlers together
 * and tell the drawing code which ghost to show. Scale tables and the rolling mode are read or
 * stepped under measurementDataLock.
 */
#include "display/PowerUIAndTouchLayer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "2d/DrawNode.h"
#include "2d/HeldChild.h"
#include "2d/Label.h"
#include "2d/LayerColor.h"
#include "2d/MoveTo.h"
#include "2d/Scene.h"
#include "2d/Sprite.h"
#include "accessory/AccessoryCommunicationDelegate.h"
#include "base/Director.h"
#include "base/EventDispatcher.h"
#include "base/EventListenerKeyboard.h"
#include "base/EventListenerMouse.h"
#include "base/EventListenerTouchOneByOne.h"
#include "base/EventMouse.h"
#include "base/RefPtr.h"
#include "base/Touch.h"
#include "core/AppState.h"
#include "core/Localization.h"
#include "core/PerSize.h"
#include "core/SpinLockGuard.h"
#include "display/CursorsLayer.h"
#include "display/PowerOverlay.h"
#include "display/ScalingPopoverLayer.h"
#include "display/SceneServices.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"
#include "ui/Scale9Sprite.h"

using namespace cocos2d;
namespace po = power_overlay;

namespace {

// The read-outs' font size; an unknown class gets 10, the size the layer is constructed with.
constexpr PerSize<float> kPowerReadoutFontSizes = {.byClass = {14.0f, 12.0f, 16.0f, 16.0f}, .other = 10.0f};

const Color3B kCyan(0, 255, 255);
const Color3B kWhite(255, 255, 255);
const Color3B kUnselectedText(192, 192, 192);
constexpr int kDelayBackgroundTag = 123;
// Above the plain orders 0 and 1, so the selected label covers the other where they overlap.
constexpr int kSelectedGroundLabelZ = 3;
constexpr float kGroundLeftInset = 0.1857f;  // of the ground label image's width
constexpr float kGroundRightInset = 0.0571f;
constexpr float kGroundTextCentre = 1.21f / 2.0f;  // of the label's height: the text sits above its point

Color3B channelColour(const TraceChannel& channel) {
    return Color3B(channel.color.r, channel.color.g, channel.color.b);
}

// Gives the size of the whole texture, not of the rectangle a sprite currently shows, since the
// sub-rectangles are cut from the full image. A missing sprite or texture gives zero.
Size textureSize(const Sprite* sprite) {
    return sprite && sprite->getTexture() ? sprite->getTexture()->getContentSize() : Size::ZERO;
}

// Both values mean that the trace stands still. State 3 is the captured single acquisition, which
// onTouchEnded turns into 2 when a new trigger level is set.
bool isPaused(const AppState& state) {
    return state.runState == 1 || state.runState == 3;
}

// The quadrant of a 2 x 2 texture map, in texture points.
Rect quadrant(const Size& t, float column, float row) {
    // For a 64 x 64 texture, column 1 and row 0 give the rectangle at (32, 0) with sides of 32.
    return Rect(column * t.width / 2.0f, row * t.height / 2.0f, t.width / 2.0f, t.height / 2.0f);
}

// Returns null when the image cannot be loaded, so callers test the result. Siblings of equal z
// order draw in the order they were added, which makes the order of these calls matter.
Sprite* addSprite(Node* parent, const std::string& file) {
    Sprite* sprite = Sprite::create(file);
    if (sprite) {
        sprite->setBlendFunc(BlendFunc::ALPHA_NON_PREMULTIPLIED);
        parent->addChild(sprite);
    }
    return sprite;
}

SceneServices* sceneServices() {
    // Null when no scene runs or the running one does not offer these services; each caller tests
    // for it.
    return dynamic_cast<SceneServices*>(Director::getInstance()->getRunningScene());
}

}  // namespace

PowerUIAndTouchLayer::PowerUIAndTouchLayer() = default;

PowerUIAndTouchLayer::~PowerUIAndTouchLayer() = default;

// Uses fontSize_ as it stands at the call, so init must set that first. The label is not yet in
// the tree: the caller adds it or lets it go.
Label* PowerUIAndTouchLayer::makeLabel(const std::string& text) {
    return Label::createWithTTF(text, AppState::kRegularFontPath, fontSize_);
}

// Builds the nodes and registers the input listeners. An image or font that fails to load leaves
// its member null and does not fail init, which is why the drawing code tests the nodes it uses.
bool PowerUIAndTouchLayer::init() {
    if (!Layer::init())
        return false;
    AppState& state = *AppState::getInstance();
    fontSize_ = kPowerReadoutFontSizes.at(state.deviceClass);
    createGroundLabel(0, "POWER_UI_GROUND_LABEL_RF");
    createGroundLabel(1, "POWER_UI_GROUND_LABEL_REF");

    levelGhostFade_ = positionGhostFade_ = delayLabelFade_ = 0.0f;
    // The box takes its size from a long sample text, widened by a quarter, so it does not change
    // width as the value changes during a drag. The probe label is measured and not added to the
    // layer.
    if (Label* probe = Label::createWithTTF("-00000.00dBm", AppState::kRegularFontPath, fontSize_)) {
        readoutBoxSize_ = probe->getContentSize();
        readoutBoxSize_.width *= 1.25f;
    }
    if (Label* probe = Label::createWithTTF("-00.00mdBm", AppState::kRegularFontPath, fontSize_))
        levelLabelSize_ = probe->getContentSize();

    // The ghost is added first, so the real handle draws over it where the two meet.
    ghostLevelHandle_ = addSprite(this, "WhiteBubbleTextureMap.png");
    levelHandle_ = addSprite(this, "WhiteBubbleTextureMap.png");
    for (Sprite* handle : {ghostLevelHandle_.get(), levelHandle_.get()})
        if (handle)
            handle->setTextureRect(quadrant(textureSize(handle), 1, 1));

    // One image serves all three sprites: its upper half is the fixed icon at the top centre, its
    // lower half the marker and its ghost. Until the rectangles are set, a sprite would show both
    // halves.
    positionIcon_ = addSprite(this, "PositionAndDelayIcon.png");
    positionMarker_ = addSprite(this, "PositionAndDelayIcon.png");
    ghostPositionMarker_ = addSprite(this, "PositionAndDelayIcon.png");
    if (positionIcon_) {
        const Size t = textureSize(positionIcon_.get());
        positionIcon_->setTextureRect(Rect(0, 0, t.width, t.height / 2.0f));
        positionIcon_->setAnchorPoint(Vec2(0.5f, 1.0f));
    }
    for (Sprite* marker : {positionMarker_.get(), ghostPositionMarker_.get()}) {
        if (marker) {
            const Size t = textureSize(marker);
            marker->setTextureRect(Rect(0, t.height / 2.0f, t.width, t.height / 2.0f));
        }
    }
    for (Sprite* sprite : {positionIcon_.get(), positionMarker_.get(), ghostPositionMarker_.get()})
        if (sprite)
            sprite->setColor(kCyan);

    const float width = getContentSize().width;
    const float height = getContentSize().height;
    delayLabel_ = makeLabel("0.00s");
    if (delayLabel_) {
        delayLabel_->setAnchorPoint(Vec2(0.5f, 1.0f));
        delayLabel_->setPosition(width / 2.0f + readoutBoxSize_.width / 2.0f, height);
        // Lets the label's opacity reach the background child too, so that text and box fade as
        // one.
        delayLabel_->setCascadeOpacityEnabled(true);
        if (LayerColor* background =
                LayerColor::create(Color4B(26, 26, 26, 140), readoutBoxSize_.width, readoutBoxSize_.height)) {
            // A layer ignores its anchor point by default, and the box would then be placed by its
            // lower left corner instead of being centred on the text.
            background->setIgnoreAnchorPointForPosition(false);
            background->setAnchorPoint(Vec2(0.5f, 0.5f));
            background->setPosition(delayLabel_->getContentSize().width / 2.0f,
                                    delayLabel_->getContentSize().height / 2.0f);
            delayLabel_->addChild(background, -1, kDelayBackgroundTag);
        }
        delayLabel_->setOpacity(0);
        addChild(delayLabel_.get());
    }

    levelLines_ = DrawNode::create(2.0f);
    if (levelLines_)
        addChild(levelLines_.get());
    levelValueLabel_ = makeLabel("-00.00 dBm");
    if (levelValueLabel_) {
        levelValueLabel_->setTextColor(Color4B(255, 255, 255, 255));
        levelValueLabel_->setOpacity(0);
        addChild(levelValueLabel_.get());
    }

    auto* listener = EventListenerTouchOneByOne::create();
    // Touches stay available to other listeners, which the cursors layer needs: onTouchBegan
    // accepts a touch on a cursor but leaves the dragging to that layer.
    listener->setSwallowTouches(false);
    listener->onTouchBegan = [this](Touch* t, Event* e) { return onTouchBegan(t, e); };
    listener->onTouchMoved = [this](Touch* t, Event* e) { onTouchMoved(t, e); };
    listener->onTouchEnded = [this](Touch* t, Event* e) { onTouchEnded(t, e); };
    listener->onTouchCancelled = [this](Touch* t, Event* e) { onTouchCancelled(t, e); };
    // The listeners are bound to this node and the dispatcher drops them together with it, so the
    // captured pointer does not outlive the layer.
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
    EventListenerMouse* wheel = EventListenerMouse::create();
    wheel->onMouseScroll = [this](EventMouse* e) { onMouseScroll(e); };
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(wheel, this);
    EventListenerKeyboard* keys = EventListenerKeyboard::create();
    keys->onKeyPressed = [this](EventKeyboard::KeyCode k, Event* e) { onKeyPressed(k, e); };
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys, this);
    return true;
}

// entry is the index into the label arrays as well as the z order: 0 for the power trace, 1 for
// the reference. Sprite and text are siblings, not parent and child, so drawGroundLabels has to
// place and fade both.
void PowerUIAndTouchLayer::createGroundLabel(int entry, const char* key) {
    ui::Scale9Sprite* sprite = ui::Scale9Sprite::create("groundLabel.png");
    if (sprite) {
        const float width = sprite->getOriginalSize().width;
        // The insets keep the image's two ends at their own width when the label is stretched to
        // fit its text.
        sprite->setInsetLeft(kGroundLeftInset * width);
        sprite->setInsetRight(kGroundRightInset * width);
        sprite->setBlendFunc(BlendFunc::ALPHA_NON_PREMULTIPLIED);
        sprite->setAnchorPoint(Vec2::ZERO);
        sprite->setOpacity(0);
        addChild(sprite, entry);
        groundLabels_[entry] = sprite;
    }
    const float height = sprite ? sprite->getContentSize().height : fontSize_;
    groundLabelStrings_[entry] = localizedString(key);
    // The font shrinks to fit a low label image. At a height of 20 the limit is 20 x 0.79 x 0.95,
    // about 15, so a size of 16 is reduced and 14 is kept.
    Label* text = Label::createWithTTF(groundLabelStrings_[entry], AppState::kRegularFontPath,
                                       std::min(fontSize_, height * 0.79f * 0.95f));
    if (text) {
        text->setOpacity(0);
        addChild(text, entry);
        groundLabelTexts_[entry] = text;
    }
}

void PowerUIAndTouchLayer::onEnter() {
    Layer::onEnter();
    scheduleUpdate();
}

void PowerUIAndTouchLayer::onExit() {
    // Scales stepped by the wheel reach the accessory even when the view goes away first.
    if (wheelStepping_)
        endWheelStepping();
    Layer::onExit();
    // The ends of these touches may not reach a layer that has left the scene, and an entry left
    // behind would make the next first finger count as a second one.
    touches_.clear();
    unscheduleUpdate();
}

// Stores the frame time that the fades in the draw methods use. It also ends a run of wheel or key
// steps after a pause of kWheelGestureEndMs, because no event marks the end of a wheel gesture.
void PowerUIAndTouchLayer::update(float dt) {
    Layer::update(dt);
    lastFrameInterval_ = dt;
    if (wheelStepping_ && AppState::currentTimeMs() >= lastWheelStepMs_ + kWheelGestureEndMs)
        endWheelStepping();
}

// ---- Drawing ----------------------------------------------------------------

void PowerUIAndTouchLayer::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
    Layer::draw(renderer, transform, flags);
    AppState& state = *AppState::getInstance();
    {
        // Held for both trigger methods because they depend on the rolling mode and, through
        // placePositionMarker, on the current time scale. It is released before drawReadouts takes
        // powerDataLock, so the two locks are not nested here.
        SpinLockGuard measurement(state.measurementDataLock);
        const bool rolling = state.isRollingMode();
        drawTriggerLevel(rolling);
        drawTriggerPosition(rolling);
    }
    drawReadouts();
    drawGroundLabels();
    drawDemoNotice();
}

// The label is created when there is first something to say. Later it is hidden by opacity and not
// removed, so it can return without being built again.
void PowerUIAndTouchLayer::drawDemoNotice() {
    const AppState& state = *AppState::getInstance();
    const std::string text =
        po::demoNoPowerMeterText(state.accessoryConnected, state.replayActive, state.hardwareInfo.product,
                                 state.hardwareInfo.supportsPower);
    if (text.empty()) {
        if (demoNoticeLabel_)
            demoNoticeLabel_->setOpacity(0);
        return;
    }
    if (!demoNoticeLabel_) {
        demoNoticeLabel_ = makeLabel(text);
        if (!demoNoticeLabel_)
            return;
        demoNoticeLabel_->setAlignment(TextHAlignment::CENTER, TextVAlignment::CENTER);
        demoNoticeLabel_->setAnchorPoint(Vec2(0.5f, 0.5f));
        demoNoticeLabel_->setTextColor(Color4B(kUnselectedText.r, kUnselectedText.g, kUnselectedText.b, 255));
        addChild(demoNoticeLabel_.get());
    }
    const Size size = getContentSize();
    // Set in each frame so that the text wraps to 80 percent of the plot even after the layer is
    // resized.
    demoNoticeLabel_->setWidth(0.8f * size.width);
    // A new string makes the label lay out its text again, so it is set only when the text
    // differs. The other labels updated while drawing follow the same pattern.
    if (demoNoticeLabel_->getString() != text)
        demoNoticeLabel_->setString(text);
    demoNoticeLabel_->setPosition(size.width / 2.0f, size.height / 2.0f);
    demoNoticeLabel_->setOpacity(255);
}

void PowerUIAndTouchLayer::hideLevelItems() {
    for (Node* node : {static_cast<Node*>(levelHandle_.get()), static_cast<Node*>(ghostLevelHandle_.get()),
                       static_cast<Node*>(levelValueLabel_.get())})
        if (node)
            node->setOpacity(0);
    // The lines are recorded geometry, so they are cleared here while the other nodes are hidden
    // by opacity.
    if (levelLines_)
        levelLines_->clear();
}

// The real handle stays at the stored level during a drag while a white ghost follows
// draggedLevel_. Once the drag is over, the ghost, its lines and the value box fade out over one
// second from the place where they were left.
void PowerUIAndTouchLayer::drawTriggerLevel(bool rolling) {
    const AppState& state = *AppState::getInstance();
    if (rolling || !state.powerSettings.triggerOnPower) {
        hideLevelItems();
        return;
    }
    const Color3B handleColour = state.accessoryConnected ? channelColour(state.powerChannel) : kWhite;
    placeLevelHandle(handleColour, 0, state.powerSettings.analogLevel, 1.0f);
    if (levelHandle_)
        levelHandle_->setOpacity(255);
    if (touchMode_ == TriggerLevel) {
        // Kept at full strength during the drag so that the fade starts from 1 whenever the finger
        // lifts.
        levelGhostFade_ = 1.0f;
        placeLevelHandle(kWhite, 1, draggedLevel_, 1.0f);
    } else if (levelGhostFade_ > 0.0f) {
        levelGhostFade_ = std::max(levelGhostFade_ - lastFrameInterval_, 0.0f);
        placeLevelHandle(kWhite, 1, draggedLevel_, levelGhostFade_);
    }
    // Runs in the same frame in which the fade reaches zero, after the ghost was placed, and so
    // clears what that last placement drew.
    if (touchMode_ != TriggerLevel && levelGhostFade_ <= 0.0f) {
        if (ghostLevelHandle_)
            ghostLevelHandle_->setOpacity(0);
        if (levelValueLabel_)
            levelValueLabel_->setOpacity(0);
        if (levelLines_)
            levelLines_->clear();
    }
}

// With which at 0 it places just the handle, and the caller sets its opacity. Any other value
// means the ghost, which also gets the level line and the value box, faded by opacity.
void PowerUIAndTouchLayer::placeLevelHandle(const Color3B& colour, int which, float level, float opacity) {
    const AppState& state = *AppState::getInstance();
    const HardwareInfo& info = state.hardwareInfo;
    const float width = getContentSize().width;
    const float height = getContentSize().height;
    // Passing the live trace's offset lets the handle move along when the trace is dragged up or
    // down.
    const po::LevelHandle h =
        po::placeLevelHandle(level, info.powerRangeLow, info.powerRangeHigh, state.attenuationOffset(),
                             state.powerChannel.offset, height);
    Sprite* sprite = which == 0 ? levelHandle_.get() : ghostLevelHandle_.get();
    const Size t = textureSize(sprite);
    if (sprite) {
        sprite->setColor(colour);
        switch (h.quadrant) {
            case po::HandleQuadrant::Below:
                sprite->setTextureRect(quadrant(t, 1, 0));
                break;
            case po::HandleQuadrant::Above:
                sprite->setTextureRect(quadrant(t, 0, 0));
                break;
            case po::HandleQuadrant::OnScale:
                sprite->setTextureRect(quadrant(t, 1, 1));
                break;
        }
        // Anchored by its right edge to the plot's right edge. The vertical anchor comes with the
        // quadrant, since a handle pinned below or above stands differently from one on the scale.
        sprite->setAnchorPoint(Vec2(1.0f, h.anchorY));
        sprite->setPosition(width, h.spriteY);
    }
    if (which == 0)
        return;

    if (sprite)
        sprite->setOpacity(static_cast<uint8_t>(opacity * 255.0f));
    if (levelLines_)
        levelLines_->clear();
    const std::string text = po::levelText(level, state.commonSettings.powerUnits);
    // Takes the level's own height h.y, not the sprite's, because the line marks the level while
    // the handle may be pinned at an edge.
    const po::ValueBox box =
        po::placeValueBox(h.y, width, height, readoutBoxSize_.width, readoutBoxSize_.height, t.height);
    if (levelLines_) {
        const float bw = readoutBoxSize_.width, bh = readoutBoxSize_.height;
        const float right = box.left + bw, top = box.bottom + bh;
        levelLines_->drawSolidRect(Vec2(box.left, box.bottom), Vec2(right, top),
                                   Color4F(0.1f, 0.1f, 0.1f, 0.55f * opacity));
        const Color4F c(colour, opacity);
        const float d = width / 100.0f;
        // The level line is drawn in two parts, from the left edge to the box and from the box to
        // the handle, so that it does not run through the text.
        levelLines_->drawLine(Vec2(0.0f, box.lineY), Vec2(box.left, box.lineY), c);
        // Corner brackets at both ends of the box.
        levelLines_->drawLine(Vec2(box.left, box.bottom), Vec2(box.left + d, box.bottom), c);
        levelLines_->drawLine(Vec2(box.left, top), Vec2(box.left + d, top), c);
        levelLines_->drawLine(Vec2(box.left, box.bottom), Vec2(box.left, top), c);
        levelLines_->drawLine(Vec2(right - d, box.bottom), Vec2(right, box.bottom), c);
        levelLines_->drawLine(Vec2(right - d, top), Vec2(right, top), c);
        levelLines_->drawLine(Vec2(right, box.bottom), Vec2(right, top), c);
        const float spriteWidth = sprite ? sprite->getContentSize().width : 0.0f;
        levelLines_->drawLine(Vec2(right, box.lineY), Vec2(width - spriteWidth, box.lineY), c);
    }
    if (levelValueLabel_) {
        if (levelValueLabel_->getString() != text)
            levelValueLabel_->setString(text);
        // The fade goes into the alpha of the text colour. The label's own opacity must therefore
        // return to 255, since hiding the label set it to 0 and the text would stay invisible.
        levelValueLabel_->setOpacity(255);
        levelValueLabel_->setTextColor(Color4B(255, 255, 255, static_cast<uint8_t>(opacity * 255.0f)));
        levelValueLabel_->setPosition(box.left + readoutBoxSize_.width / 2.0f,
                                      box.bottom + readoutBoxSize_.height / 2.0f);
    }
}

void PowerUIAndTouchLayer::drawTriggerPosition(bool rolling) {
    const AppState& state = *AppState::getInstance();
    // A running rolling trace has no trigger point to mark. Once it is paused the items come back,
    // in line with onTouchBegan, which then allows the position to be dragged.
    if (!isPaused(state) && rolling) {
        for (Node* node :
             {static_cast<Node*>(positionIcon_.get()), static_cast<Node*>(positionMarker_.get()),
              static_cast<Node*>(ghostPositionMarker_.get()), static_cast<Node*>(delayLabel_.get())})
            if (node)
                node->setOpacity(0);
        return;
    }
    const float width = getContentSize().width;
    const float height = getContentSize().height;
    const float dt = lastFrameInterval_;
    const Color3B colour = state.accessoryConnected ? kCyan : kWhite;
    if (positionIcon_) {
        positionIcon_->setOpacity(255);
        positionIcon_->setAnchorPoint(Vec2(0.5f, 1.0f));
        positionIcon_->setPosition(width / 2.0f, height);
        positionIcon_->setColor(colour);
    }
    // The marker shows the stored position until the finger lifts; the ghost placed further down
    // follows the dragged one.
    placePositionMarker(colour, 0, state.powerSettings.triggerPosition);
    if (positionMarker_)
        positionMarker_->setOpacity(255);

    if (touchMode_ == TriggerPosition)
        positionGhostFade_ = 1.0f;
    else
        positionGhostFade_ = std::max(positionGhostFade_ - 2.0f * dt, 0.0f);
    if (ghostPositionMarker_) {
        if (positionGhostFade_ > 0.0f || touchMode_ == TriggerPosition) {
            ghostPositionMarker_->setOpacity(static_cast<uint8_t>(positionGhostFade_ * 255.0f));
            placePositionMarker(kWhite, 1, draggedPosition_);
        } else {
            ghostPositionMarker_->setOpacity(0);
        }
    }

    if (!delayLabel_)
        return;
    if (touchMode_ != TriggerPosition && delayLabelFade_ <= 0.0f) {
        delayLabel_->setOpacity(0);
        return;
    }
    const std::string text = po::delayText(draggedPosition_);
    if (delayLabel_->getString() != text)
        delayLabel_->setString(text);
    // The background is a child placed in the label's own coordinates, so it has to be centred
    // again when a new text changes the label's size.
    if (Node* background = delayLabel_->getChildByTag(kDelayBackgroundTag))
        background->setPosition(delayLabel_->getContentSize().width / 2.0f,
                                delayLabel_->getContentSize().height / 2.0f);
    if (touchMode_ == TriggerPosition) {
        // The label fades in and out over half a second, cyan while dragging and white afterwards.
        // The early return above ends the work once the fade has reached zero.
        delayLabelFade_ = std::min(delayLabelFade_ + 2.0f * dt, 1.0f);
        delayLabel_->setColor(kCyan);
    } else {
        delayLabelFade_ = std::max(delayLabelFade_ - 2.0f * dt, 0.0f);
        delayLabel_->setColor(kWhite);
    }
    delayLabel_->setOpacity(static_cast<uint8_t>(delayLabelFade_ * 255.0f));
    const float iconWidth = positionIcon_ ? positionIcon_->getContentSize().width : 0.0f;
    // Half the box plus half the icon puts the label right beside the icon. A positive delay puts
    // it to the right and a negative one to the left, opposite to the marker, which lies left of
    // the centre for a delay.
    float d = readoutBoxSize_.width / 2.0f + iconWidth / 2.0f;
    if (draggedPosition_ < 0.0f)
        d = -d;
    const Vec2 target(width / 2.0f + d, height);
    delayLabel_->setPositionY(height);
    // A slide starts when none is running; without that test each frame would add another action.
    // If the sign changes during a slide, the label finishes it first and then moves across.
    if (delayLabel_->getPositionX() != target.x && delayLabel_->getNumberOfRunningActions() == 0)
        delayLabel_->runAction(MoveTo::create(0.5f, target));
}

// Places the marker (which 0) or its ghost just below the icon. A position off the plot is pinned
// to the nearer edge, with a sideways image at the left one.
void PowerUIAndTouchLayer::placePositionMarker(const Color3B& colour, int which, float position) {
    Sprite* sprite = which == 0 ? positionMarker_.get() : ghostPositionMarker_.get();
    if (!sprite)
        return;
    const AppState& state = *AppState::getInstance();
    const float width = getContentSize().width;
    const float height = getContentSize().height;
    const po::PositionMarker m = po::placePositionMarker(position, state.currentTimeScale(), width);
    const float iconHeight = positionIcon_ ? positionIcon_->getBoundingBox().size.height : 0.0f;
    const char* file = m.side == po::MarkerSide::LeftOfPlot ? "PositionAndDelayIconSideways.png"
                                                            : "PositionAndDelayIcon.png";
    // The texture cache returns an image it has already loaded, so asking in each frame does not
    // read the file again. The swap has to come before the size is taken, because the rectangles
    // below are cut from the new texture.
    Texture2D* wanted = Director::getInstance()->getTextureCache()->addImage(file);
    if (wanted && sprite->getTexture() != wanted)
        sprite->setTexture(wanted);
    const Size t = textureSize(sprite);
    switch (m.side) {
        case po::MarkerSide::LeftOfPlot:
            sprite->setTextureRect(Rect(0, 0, t.width / 2.0f, t.height));
            sprite->setAnchorPoint(Vec2(0.0f, 0.5f));
            sprite->setPosition(0.0f, height - iconHeight);
            break;
        case po::MarkerSide::RightOfPlot:
            sprite->setTextureRect(Rect(0, t.height / 2.0f, t.width, t.height / 2.0f));
            sprite->setAnchorPoint(Vec2(0.5f, 1.0f));
            sprite->setPosition(width, height - iconHeight);
            break;
        case po::MarkerSide::OnPlot:
            sprite->setTextureRect(Rect(0, t.height / 2.0f, t.width, t.height / 2.0f));
            sprite->setAnchorPoint(Vec2(0.5f, 1.0f));
            sprite->setPosition(m.x, height - iconHeight);
            break;
    }
    sprite->setColor(colour);
}

void PowerUIAndTouchLayer::drawReadouts() {
    AppState& state = *AppState::getInstance();
    std::array<float, 23> values{};
    {
        // The lock covers just the copy; formatting and label work run on the local array after it
        // is released.
        SpinLockGuard power(state.powerDataLock);
        for (std::size_t i = 0; i < values.size(); ++i)
            values[i] = state.powerMeasurements[i];
    }
    std::array<int8_t, 6> slots{};
    for (std::size_t i = 0; i < slots.size(); ++i)
        slots[i] = state.powerSettings.measurementSlots[i];
    const std::vector<po::Readout> readouts =
        po::measurementReadouts(slots, values, state.commonSettings.powerUnits, state.attenuationOffset(),
                                [](const char* key) { return localizedString(key); });

    // Removes labels from the back, so the label at index i still belongs to read-out i. Titles
    // and values are kept at equal length.
    auto trim = [this](std::size_t count) {
        for (std::vector<RefPtr<Label>>* labels : {&readoutTitles_, &readoutValues_}) {
            while (labels->size() > count) {
                labels->back()->removeFromParentAndCleanup(true);
                labels->pop_back();
            }
        }
    };
    if (readouts.empty()) {
        dropChild(readoutBox_);
        trim(0);
        return;
    }

    const float width = getContentSize().width;
    const float height = getContentSize().height;
    const float f = fontSize_ / 3.0f;
    const float handleWidth = levelHandle_ ? levelHandle_->getContentSize().width : 0.0f;
    const float iconHeight = positionIcon_ ? positionIcon_->getContentSize().height : 0.0f;
    // Titles end at this x and values begin at it, so the two columns meet here whatever their
    // widths. The room to the right fits a level text and the trigger handle.
    const float x0 = width - (levelLabelSize_.width + handleWidth);
    float y = height - iconHeight;
    if (!readoutBox_) {
        readoutBox_ = LayerColor::create(Color4B(26, 26, 26, 166));
        if (readoutBox_) {
            readoutBox_->setIgnoreAnchorPointForPosition(false);
            readoutBox_->setAnchorPoint(Vec2(0.0f, 1.0f));
            addChild(readoutBox_.get(), -1);
        }
    }
    const Color4B textColour(channelColour(state.powerChannel), 255);
    float widestTitle = 0.0f, widestValue = 0.0f, lines = 0.0f;
    for (std::size_t i = 0; i < readouts.size(); ++i) {
        // Labels are reused from frame to frame, and a new pair is made when the read-outs
        // outnumber them. If either label cannot be created, neither is stored and the rest of the
        // list is left out.
        if (i == readoutTitles_.size()) {
            Label* title = makeLabel(readouts[i].title);
            Label* value = makeLabel(readouts[i].value);
            if (!title || !value)
                break;
            title->setAnchorPoint(Vec2(1.0f, 1.0f));
            value->setAnchorPoint(Vec2(0.0f, 1.0f));
            addChild(title);
            addChild(value);
            readoutTitles_.push_back(title);
            readoutValues_.push_back(value);
        }
        Label* title = readoutTitles_[i].get();
        Label* value = readoutValues_[i].get();
        if (title->getString() != readouts[i].title)
            title->setString(readouts[i].title);
        if (value->getString() != readouts[i].value)
            value->setString(readouts[i].value);
        title->setPosition(x0, y);
        value->setPosition(x0, y);
        title->setTextColor(textColour);
        value->setTextColor(textColour);
        // A gap of a third of the font size follows each line. With size 12 and labels 14 high, a
        // line takes 18, and three lines give a box of 3 x 18 + 4 = 58.
        const float line = std::max(title->getContentSize().height, value->getContentSize().height) + f;
        y -= line;
        lines += line;
        widestTitle = std::max(widestTitle, title->getContentSize().width);
        widestValue = std::max(widestValue, value->getContentSize().width);
    }
    trim(readouts.size());
    if (readoutBox_) {
        // The top is raised by the same gap, which leaves an equal margin above the first line and
        // below the last.
        readoutBox_->setPosition(x0 - widestTitle - f, height - iconHeight + f);
        readoutBox_->setContentSize(Size(widestTitle + widestValue + 2.0f * f, lines + f));
    }
}

void PowerUIAndTouchLayer::drawGroundLabels() {
    const AppState& state = *AppState::getInstance();
    const TraceChannel* channels[2] = {&state.powerChannel, &state.referenceChannel};
    static const char* const kKeys[2] = {"POWER_UI_GROUND_LABEL_RF", "POWER_UI_GROUND_LABEL_REF"};
    for (int entry = 0; entry < 2; ++entry) {
        ui::Scale9Sprite* sprite = groundLabels_[entry].get();
        Label* text = groundLabelTexts_[entry].get();
        const TraceChannel& channel = *channels[entry];
        const uint8_t opacity = channel.visible ? 255 : 0;
        const float offset = channel.offset;
        const bool selected = state.powerSettings.cursorTrace == entry;
        if (text) {
            // Looked up in each frame so that a change of language shows without rebuilding the
            // layer; groundLabelStrings_ remembers what the label currently holds.
            const std::string localized = localizedString(kKeys[entry]);
            if (localized != groundLabelStrings_[entry]) {
                groundLabelStrings_[entry] = localized;
                text->setString(localized);
            }
            text->setOpacity(opacity);
            text->setTextColor(selected ? Color4B(255, 255, 255, 255) : Color4B(kUnselectedText, 255));
            text->setLocalZOrder(selected ? kSelectedGroundLabelZ : entry);
        }
        if (!sprite)
            continue;
        const float textWidth = text ? text->getContentSize().width : 0.0f;
        sprite->setOpacity(opacity);
        sprite->setColor(channelColour(channel));
        sprite->setAnchorPoint(Vec2::ZERO);
        // The label's lower edge sits at the trace's offset, the height that onTouchMoved changes
        // in TraceOffset mode.
        sprite->setPosition(0.0f, offset);
        const float height = sprite->getContentSize().height;
        // Fits the label to its text, with the middle part stretching. An image 70 wide has insets
        // of about 13 and 4, so a text of 30 gives a label about 47 wide.
        sprite->setContentSize(Size(sprite->getInsetLeft() + sprite->getInsetRight() + textWidth, height));
        sprite->setLocalZOrder(selected ? kSelectedGroundLabelZ : entry);
        if (text)
            text->setPosition(sprite->getInsetLeft() + textWidth / 2.0f, offset + height * kGroundTextCentre);
    }
}

void PowerUIAndTouchLayer::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    // The base visit, which draws this layer and its children, is passed as a callback for clip_
    // to run.
    clip_.visit(this, renderer, 0.0f, [&] { Layer::visit(renderer, parentTransform, parentFlags); });
}

// ---- Touches ----------------------------------------------------------------

void PowerUIAndTouchLayer::removeTouch(Touch* touch) {
    // A touch that is not in the list is ignored, which matters for onTouchCancelled because it
    // calls this without checking.
    auto it = std::find(touches_.begin(), touches_.end(), touch);
    if (it != touches_.end())
        touches_.erase(it);
}

// Returns the entry of the ground label under the point, or -1 for none. The selected label is
// tested first because it is drawn on top, so where two labels overlap the touch goes to the one
// the user sees.
int PowerUIAndTouchLayer::groundLabelAt(const Vec2& point) const {
    const AppState& state = *AppState::getInstance();
    const int selected = state.powerSettings.cursorTrace;
    if ((selected == 0 || selected == 1) && groundLabels_[selected] &&
        groundLabels_[selected]->getBoundingBox().containsPoint(point))
        return selected;
    int hit = -1;
    const TraceChannel* channels[2] = {&state.powerChannel, &state.referenceChannel};
    for (int entry = 0; entry < 2; ++entry) {
        if (channels[entry]->visible && groundLabels_[entry] &&
            groundLabels_[entry]->getBoundingBox().containsPoint(point))
            hit = entry;  // the reference, tested last, wins
    }
    return hit;
}

bool PowerUIAndTouchLayer::isOnSceneCursor(Touch* touch) const {
    Scene* scene = Director::getInstance()->getRunningScene();
    if (!scene || !dynamic_cast<SceneServices*>(scene))
        return false;
    // The first cursors layer among the scene's children decides; with none, the touch counts as
    // not on a cursor.
    for (Node* child : scene->getChildren()) {
        if (auto* cursors = dynamic_cast<CursorsLayer*>(child))
            return cursors->isTouchOnCursor(cursors->convertTouchToNodeSpace(touch));
    }
    return false;
}

// Records the settings the standing trace was taken with before a gesture changes them.
// powerTriggered makes this happen once: later calls leave the frozen values alone, or a trace
// would lose the scale it belongs to. With atBegin the view starts from the same values; otherwise
// the caller sets the view values it changes.
void PowerUIAndTouchLayer::setUpPreview(bool atBegin) {
    AppState& state = *AppState::getInstance();
    const PowerSettings& settings = state.powerSettings;
    if (!state.powerTriggered) {
        state.powerTriggered = true;
        state.frozenTriggerPosition = settings.triggerPosition;
        state.frozenAmplitudeScaleIndex = settings.amplitudeScaleIndex;
        state.frozenTimeScaleIndex = settings.timeScaleIndex;
        if (atBegin) {
            state.viewTriggerPosition = settings.triggerPosition;
            state.viewAmplitudeScaleIndex = settings.amplitudeScaleIndex;
            state.viewTimeScaleIndex = settings.timeScaleIndex;
        }
    }
}

bool PowerUIAndTouchLayer::onTouchBegan(Touch* touch, Event*) {
    // No gesture starts while the layer itself is being animated.
    if (getNumberOfRunningActions() > 0)
        return false;
    const Vec2 p = convertTouchToNodeSpace(touch);
    if (!Rect(0, 0, getContentSize().width, getContentSize().height).containsPoint(p))
        return false;
    // Fingers take over from a wheel stepping: it ends here, with its restart.
    if (wheelStepping_)
        endWheelStepping();
    AppState& state = *AppState::getInstance();
    // Added before counting, so n includes this finger. Returning true from here on is what brings
    // the touch's later moves and its end to this layer.
    touches_.push_back(touch);
    const std::size_t n = touches_.size();
    const bool connected = state.accessoryConnected;
    bool rolling;
    {
        SpinLockGuard measurement(state.measurementDataLock);
        rolling = state.isRollingMode();
    }
    const bool paused = isPaused(state);

    if (n == 2) {
        if (connected) {
            // A second finger turns whatever the first was doing into scaling. A level or position
            // drag in progress is thereby dropped, since onTouchEnded stores the value by mode.
            touchMode_ = Scaling;
            horizontalTravel_ = verticalTravel_ = 0.0f;
            state.touchActive = true;
        }
    } else if (n == 1) {
        // Touching a ground label selects its trace for the cursors even when the level handle at
        // the same spot then takes the drag. The order of the tests below sets the priority: level
        // handle, ground label, scene cursor, and last the trigger position from anywhere else on
        // the plot.
        const int ground = groundLabelAt(p);
        if (ground >= 0)
            state.powerSettings.cursorTrace = ground;
        if (connected && !rolling && state.powerSettings.triggerOnPower && levelHandle_ &&
            levelHandle_->getBoundingBox().containsPoint(p)) {
            // The drag starts from the stored level and adds up movements, so the handle does not
            // jump to the finger.
            draggedLevel_ = state.powerSettings.analogLevel;
            touchMode_ = TriggerLevel;
            state.touchActive = true;
        } else if (ground >= 0) {
            touchMode_ = TraceOffset;
            state.touchActive = true;
        } else if (isOnSceneCursor(touch)) {
            state.touchActive = touchMode_ != None;  // the cursors layer takes the touch
        } else if ((paused || !rolling) && connected) {
            draggedPosition_ = state.powerSettings.triggerPosition;
            touchMode_ = TriggerPosition;
            state.touchActive = true;
        } else {
            touchMode_ = None;
            state.touchActive = false;
        }
    }
    // A third finger starts no preview, and neither does a touch without a mode.
    if (n <= 2 && paused && touchMode_ != None) {
        setUpPreview(true);
        // Without an accessory no new trace will end the preview: it is not kept.
        if (!connected)
            state.powerTriggered = false;
    }
    return true;
}

void PowerUIAndTouchLayer::onTouchMoved(Touch* touch, Event*) {
    // Ignores touches this layer does not hold, such as those cleared in onExit.
    if (std::find(touches_.begin(), touches_.end(), touch) == touches_.end())
        return;
    AppState& state = *AppState::getInstance();
    PowerSettings& settings = state.powerSettings;
    const float width = getContentSize().width;
    const float height = getContentSize().height;

    if (touches_.size() == 2 && touchMode_ == Scaling) {
        // Each finger reports its own moves, so the travel sums both fingers'
        // moves without counting one twice or a resting finger's last move again.
        Touch* other = touches_[0] == touch ? touches_[1].get() : touches_[0].get();
        // Both distances use the other finger's present place, so this finger's move alone decides
        // whether the two spread or close. Comparing squares gives the same answer as comparing
        // distances.
        const float dNow = touch->getLocation().distanceSquared(other->getLocation());
        const float dPrev = touch->getPreviousLocation().distanceSquared(other->getLocation());
        horizontalTravel_ += std::fabs(touch->getDelta().x);
        verticalTravel_ += std::fabs(touch->getDelta().y);
        const int timeBefore = settings.timeScaleIndex;
        const int amplitudeBefore = settings.amplitudeScaleIndex;
        bool changed = false;
        {
            SpinLockGuard measurement(state.measurementDataLock);
            // A step is due for each 100 points of sideways travel in either direction. Moves of
            // 60 and 50 make 110 and give one step, and the surplus of 10 is dropped. Spreading
            // fingers go to the next entry, closing ones to the previous.
            if (horizontalTravel_ >= 100.0f) {
                changed |= dNow > dPrev ? state.nextTimeScale() : state.previousTimeScale();
                horizontalTravel_ = 0.0f;
            }
            if (verticalTravel_ >= 100.0f) {
                changed |= dNow > dPrev ? state.nextAmplitudeScale() : state.previousAmplitudeScale();
                verticalTravel_ = 0.0f;
            }
        }
        if (changed)
            refreshScalingPopover(timeBefore, amplitudeBefore);
    } else if (touches_.size() == 1) {
        const Vec2 delta = touch->getDelta();
        switch (touchMode_) {
            case TraceOffset: {
                const int entry = settings.cursorTrace == 1 ? 1 : 0;
                TraceChannel& channel = entry == 0 ? state.powerChannel : state.referenceChannel;
                const float labelHeight =
                    groundLabels_[entry] ? groundLabels_[entry]->getContentSize().height : 0.0f;
                // Written straight to the channel, so the trace moves under the finger; unlike the
                // other two drags, nothing is stored at the end.
                channel.offset = po::dragOffset(channel.offset, delta.y, height, labelHeight);
                break;
            }
            case TriggerLevel:
                draggedLevel_ = po::dragLevel(draggedLevel_, delta.y, state.hardwareInfo.powerRangeLow,
                                              state.hardwareInfo.powerRangeHigh, height);
                break;
            case TriggerPosition: {
                SpinLockGuard measurement(state.measurementDataLock);
                draggedPosition_ =
                    po::dragPosition(draggedPosition_, delta.x, state.currentTimeScale(), width);
                break;
            }
            // After a pinch, the finger that remains is still in Scaling mode and moves nothing,
            // so lifting one finger does not turn the gesture into a drag.
            default:
                break;
        }
    }

    if (touches_.size() <= 2 && isPaused(state) && touchMode_ != None) {
        // Has to come before the view values are written: if this call is the one that freezes the
        // trace, the view entries not touched below keep what they had.
        setUpPreview(false);
        if (touchMode_ == Scaling) {
            state.viewAmplitudeScaleIndex = settings.amplitudeScaleIndex;
            state.viewTimeScaleIndex = settings.timeScaleIndex;
        } else if (touchMode_ == TriggerPosition) {
            state.viewTriggerPosition = draggedPosition_;
        }
    }
}

// Brings the popover up to date after a scale step. It takes measurementDataLock itself, so
// callers must have released that lock, as both do. The indices from before the step serve when
// the popover is about to appear.
void PowerUIAndTouchLayer::refreshScalingPopover(int timeIndexBefore, int amplitudeIndexBefore) {
    SceneServices* services = sceneServices();
    ScalingPopoverLayer* popover = services ? services->scalingPopover() : nullptr;
    if (!popover)
        return;
    AppState& state = *AppState::getInstance();
    const PowerSettings& settings = state.powerSettings;
    popover->setTimeStepped(true);
    popover->setAmplitudeStepped(true);
    {
        SpinLockGuard measurement(state.measurementDataLock);
        const HardwareInfo& info = state.hardwareInfo;
        // A table of fewer than two entries has nothing to step through.
        if (info.amplitudeScales.size() < 2) {
            popover->setAmplitudeStepCount(0);
            popover->setAmplitudeText("");
        } else {
            popover->setAmplitudeStepCount(static_cast<uint32_t>(info.amplitudeScales.size()));
            popover->setAmplitudeStep(static_cast<uint32_t>(settings.amplitudeScaleIndex));
            popover->setAmplitudeText(po::amplitudeScaleText(state.currentAmplitudeScale()));
        }
        if (info.timeScales.size() < 2) {
            popover->setTimeStepCount(0);
            popover->setTimeText("");
        } else {
            popover->setTimeStepCount(static_cast<uint32_t>(info.timeScales.size()));
            popover->setTimeStep(static_cast<uint32_t>(settings.timeScaleIndex));
            popover->setTimeText(po::timeScaleText(state.currentTimeScale()));
        }
    }
    // The start steps keep where the gesture began.
    if (!popover->isShowing()) {
        // Set just before the popover is shown. Going from 4 to 5 and on to 6 in one gesture keeps
        // 4 as the start, because the popover is already showing at the second step.
        popover->setTimeStartStep(static_cast<uint32_t>(timeIndexBefore));
        popover->setAmplitudeStartStep(static_cast<uint32_t>(amplitudeIndexBefore));
    }
    popover->show();
}

void PowerUIAndTouchLayer::hideScalingPopover() {
    SceneServices* services = sceneServices();
    if (ScalingPopoverLayer* popover = services ? services->scalingPopover() : nullptr)
        popover->hide();
}

void PowerUIAndTouchLayer::restartAcquisition(const AcquisitionSteps& steps) {
    SceneServices* services = sceneServices();
    // Without a session the request is dropped, while the changed settings stay in AppState.
    AccessoryCommunicationDelegate* session = services ? services->deviceSession() : nullptr;
    if (session)
        session->restartAcquisition(steps);
}

// Wheel and keys may step the scales when no finger is down and an accessory is connected. A scene
// that reports the keyboard as claimed blocks both; a scene without these services does not.
bool PowerUIAndTouchLayer::mayStepWithoutTouch() const {
    if (!touches_.empty() || !AppState::getInstance()->accessoryConnected)
        return false;
    const SceneServices* services = sceneServices();
    return services == nullptr || !services->isKeyboardClaimed();
}

void PowerUIAndTouchLayer::onMouseScroll(EventMouse* event) {
    const Vec2 p = convertToNodeSpace(event->getLocation());
    if (!Rect(0, 0, getContentSize().width, getContentSize().height).containsPoint(p) ||
        !mayStepWithoutTouch())
        return;
    // Stopped even when the movement is too small for a step, so that nothing else reacts to a
    // scroll over the plot.
    event->stopPropagation();
    // Shift turns a plain wheel into the sideways one, as desktop programs do.
    const bool sideways = event->isModifierDown(KeyModifier::SHIFT);
    const float timeDelta = event->getScrollX() + (sideways ? event->getScrollY() : 0.0f);
    const float amplitudeDelta = sideways ? 0.0f : event->getScrollY();
    // The wheel objects turn scroll amounts into step counts, one for each axis, so sideways and
    // vertical movement do not mix. A zero amount is not passed on.
    const int timeSteps = timeDelta != 0.0f ? timeWheel_.add(timeDelta) : 0;
    const int amplitudeSteps = amplitudeDelta != 0.0f ? amplitudeWheel_.add(amplitudeDelta) : 0;
    if (timeSteps != 0 || amplitudeSteps != 0)
        stepScales(timeSteps, amplitudeSteps);
}

void PowerUIAndTouchLayer::onKeyPressed(EventKeyboard::KeyCode key, Event* event) {
    int timeSteps = 0, amplitudeSteps = 0;
    switch (key) {
        case EventKeyboard::KeyCode::KEY_UP_ARROW:
            amplitudeSteps = 1;
            break;
        case EventKeyboard::KeyCode::KEY_DOWN_ARROW:
            amplitudeSteps = -1;
            break;
        case EventKeyboard::KeyCode::KEY_RIGHT_ARROW:
            timeSteps = 1;
            break;
        case EventKeyboard::KeyCode::KEY_LEFT_ARROW:
            timeSteps = -1;
            break;
        default:
            // Other keys leave before the event is stopped and stay available to other listeners.
            return;
    }
    if (!isRunning() || !mayStepWithoutTouch())
        return;
    event->stopPropagation();
    stepScales(timeSteps, amplitudeSteps);
}

// Shared by wheel and keys. Positive counts go to the next table entry and negative ones to the
// previous, so -2 time steps call previousTimeScale twice.
void PowerUIAndTouchLayer::stepScales(int timeSteps, int amplitudeSteps) {
    AppState& state = *AppState::getInstance();
    PowerSettings& settings = state.powerSettings;
    const bool paused = isPaused(state);
    // The trace must be frozen before the indices change, or it would be recorded with the new
    // scale. The view values are set afresh only by the first step of a run.
    if (paused)
        setUpPreview(!wheelStepping_);
    const int timeBefore = settings.timeScaleIndex;
    const int amplitudeBefore = settings.amplitudeScaleIndex;
    bool changed = false;
    {
        SpinLockGuard measurement(state.measurementDataLock);
        for (int i = 0; i < std::abs(timeSteps); ++i)
            changed |= timeSteps > 0 ? state.nextTimeScale() : state.previousTimeScale();
        for (int i = 0; i < std::abs(amplitudeSteps); ++i)
            changed |= amplitudeSteps > 0 ? state.nextAmplitudeScale() : state.previousAmplitudeScale();
    }
    // A step against the end of a table still holds the stepping open, as a pinch
    // that pushes past the end does.
    wheelStepping_ = true;
    // Each step restarts the waiting time, so a steady run of steps stays one gesture with one
    // restart at its end.
    lastWheelStepMs_ = AppState::currentTimeMs();
    if (paused) {
        state.viewAmplitudeScaleIndex = settings.amplitudeScaleIndex;
        state.viewTimeScaleIndex = settings.timeScaleIndex;
    }
    if (changed)
        refreshScalingPopover(timeBefore, amplitudeBefore);
}

// Ends a run of steps after the pause in update, when a finger comes down, or when the layer
// leaves the scene. Resetting both wheels keeps a part step from carrying over into the next run.
// The accessory gets the settings once here, however many steps were made.
void PowerUIAndTouchLayer::endWheelStepping() {
    wheelStepping_ = false;
    timeWheel_.reset();
    amplitudeWheel_.reset();
    hideScalingPopover();
    restartAcquisition(acquisition::kApplySettings);
}

void PowerUIAndTouchLayer::onTouchEnded(Touch* touch, Event*) {
    if (std::find(touches_.begin(), touches_.end(), touch) == touches_.end())
        return;
    AppState& state = *AppState::getInstance();
    bool restartDue = false;
    AcquisitionSteps steps = acquisition::kApplySettings;
    // The dragged value becomes the setting here, according to the mode at the time of lifting. A
    // new level also asks for a reset along with the settings; a new position just applies them.
    if (touchMode_ == TriggerLevel) {
        state.powerSettings.analogLevel = draggedLevel_;
        if (state.runState == 3)
            state.runState = 2;  // a captured single acquisition waits for the new level
        restartDue = true;
        steps = acquisition::kApplySettingsAndReset;
    } else if (touchMode_ == TriggerPosition) {
        state.powerSettings.triggerPosition = draggedPosition_;
        restartDue = true;
    }
    // Removed before the counts below are tested, so they speak of the fingers that are still
    // down.
    removeTouch(touch);
    if (touches_.size() <= 1)
        hideScalingPopover();  // a scaling gesture ends with its second finger
    if (touches_.empty()) {
        // Scaling keeps its mode until the last finger lifts, so a pinch leads to one restart and
        // not one per finger.
        if (touchMode_ == Scaling)
            restartDue = true;
        touchMode_ = None;
        state.touchActive = false;
    }
    // Comes last, so the new settings are stored and, with no finger left, touchActive is already
    // cleared when the acquisition restarts.
    if (restartDue)
        restartAcquisition(steps);
}

// A cancelled level or position drag is dropped: the stored setting stays as it was and no restart
// is requested. The ghost then fades at the place the drag had reached.
void PowerUIAndTouchLayer::onTouchCancelled(Touch* touch, Event*) {
    removeTouch(touch);
    if (touches_.empty()) {
        touchMode_ = None;
        AppState::getInstance()->touchActive = false;
    }
}
