/*
 * Draws and runs the app's sliding tool bar: a handle at its left end, menu buttons, a run button
 * with a play-back bar attached, and a switch and status area. recreateMenuBar builds and places
 * the parts once; updateMenuBar then re-reads AppState and the groups' positions and swaps images,
 * titles and opacities without rebuilding. Touch handlers change AppState, send commands to the
 * device session when there is one, open menus through a callback, and refresh the bar. Slides of
 * the whole bar or of its inner groups schedule that refresh for their end, because several images
 * depend on where things stand. The busy wheels follow an atomic flag polled on each update.
 */
#include "scene/MenuBar.h"

#include <algorithm>
#include <cmath>

#include "2d/DelayTime.h"
#include "2d/FadeTo.h"
#include "2d/Label.h"
#include "2d/LayerColor.h"
#include "2d/MoveTo.h"
#include "2d/RepeatForever.h"
#include "2d/RotateBy.h"
#include "2d/Sequence.h"
#include "2d/Spawn.h"
#include "2d/Sprite.h"
#include "accessory/AccessoryCommunicationDelegate.h"
#include "base/Director.h"
#include "base/EventDispatcher.h"
#include "base/EventListenerTouchOneByOne.h"
#include "base/RefPtr.h"
#include "base/Touch.h"
#include "core/AppState.h"
#include "core/Localization.h"
#include "core/PlaybackClock.h"
#include "display/SceneServices.h"
#include "platform/Application.h"
#include "platform/Device.h"
#include "scene/AlertViewLayer.h"
#include "scene/BusyJob.h"
#include "scene/PlayMenuBar.h"
#include "scene/ToolBarGeometry.h"
#include "ui/Button.h"
#include "ui/Layout.h"
#include "ui/Text.h"

namespace {

constexpr float kOuterWheelSecondsPerTurn = 1.5f;
constexpr float kInnerWheelSecondsPerTurn = 2.0f;
const cocos2d::Color4B kTitleColour(127, 127, 127, 255);

// A wheel H / 5 high (H the bar's height), turning for the bar's lifetime, hidden
// until the indicator is wished for.
cocos2d::Sprite* makeWheel(const char* file, float barHeight, float secondsPerTurn, float degrees) {
    cocos2d::Sprite* wheel = cocos2d::Sprite::create(file);
    if (wheel == nullptr) {
        return nullptr;
    }
    const float textureHeight = wheel->getContentSize().height;
    // A texture without height keeps scale 1 instead of dividing by zero. For a bar 100 high and a
    // texture 64 high the scale is 20 / 64 = 0.3125.
    if (textureHeight > 0.0f) {
        wheel->setScale((barHeight / 5.0f) / textureHeight);
    }
    wheel->setOpacity(0);
    wheel->runAction(cocos2d::RepeatForever::create(cocos2d::RotateBy::create(secondsPerTurn, degrees)));
    return wheel;
}

// Read afresh from the settings on each call, so a handler that has just changed the mode sees the
// new value in the calls that follow.
bool spectrumMode() {
    return AppState::getInstance()->commonSettings.spectrumMode != 0;
}

// The visible area need not start at 0 on screens where the design resolution is cropped, so the
// callers add getMinX() to their x positions rather than assume a left edge of 0.
cocos2d::Rect visibleRect() {
    cocos2d::Director* director = cocos2d::Director::getInstance();
    return cocos2d::Rect(director->getVisibleOrigin(), director->getVisibleSize());
}

}  // namespace

// Static, so the wish can be made without having a bar at hand and outlives a rebuild of the
// parts. It is atomic because it may be written from another thread than the one that draws.
std::atomic<bool> MenuBar::busyIndicatorRequested{false};

MenuBar::MenuBar() = default;

MenuBar::~MenuBar() {
    // The wheels' turning holds them: it stops with the build, which a bar that never stood
    // on a scene still carries.
    removeAllChildrenWithCleanup(true);
}

MenuBar* MenuBar::create(int deviceClass) {
    MenuBar* bar = cocos2d::create<MenuBar>();
    if (bar == nullptr) {
        return nullptr;
    }
    bar->deviceClass_ = deviceClass;
    bar->recreateMenuBar();
    // Paused off the stage like every node update; the bar lives on the scene.
    bar->scheduleUpdate();
    return bar;
}

// The pointer is kept as well as passed on, because a rebuild makes a new play-back bar and must
// hand it the same services. It may be null; the handlers here test it before asking for the
// session.
void MenuBar::setSceneServices(SceneServices* services) {
    services_ = services;
    if (parts_.playMenuBar != nullptr) {
        parts_.playMenuBar->setSceneServices(services);
    }
}

// Makes a button whose size is its texture's size times the scale, so a 96 x 96 image at 0.5 gives
// 48 x 48. Returns null when the button cannot be made, and the callers carry on without it.
cocos2d::ui::Button* MenuBar::makeButton(const std::string& normal, const std::string& pressed, float scale) {
    cocos2d::ui::Button* button = cocos2d::ui::Button::create(normal, pressed);
    if (button == nullptr) {
        return nullptr;
    }
    const cocos2d::Size texture = button->getNormalTextureSize();
    // Must be switched off before the size is set: while it is on, the widget takes the size of
    // its texture and the scaled size would be lost. It also keeps the size when updateMenuBar
    // loads other images later.
    button->ignoreContentAdaptWithSize(false);
    button->setContentSize(cocos2d::Size(texture.width * scale, texture.height * scale));
    return button;
}

// Sets font, colour and text and then places the title. The font is asked for at twice the wanted
// size because placeTitle halves it again. The colour's alpha is dropped, since a button title
// takes only red, green and blue.
void MenuBar::setButtonTitle(cocos2d::ui::Button* button, const std::string& text,
                             const std::string& fontPath, const cocos2d::Color4B& colour, float fontSize) {
    if (button == nullptr) {
        return;
    }
    button->setTitleFontName(fontPath);
    button->setTitleFontSize(2.0f * fontSize);
    button->setTitleColor(cocos2d::Color3B(colour.r, colour.g, colour.b));
    button->setTitleText(text);
    placeTitle(button);
}

void MenuBar::placeTitle(cocos2d::ui::Button* button) {
    // Drawn at twice the size and halved, so the small title stays sharp; a title longer than
    // its button (a long word of another language) is drawn smaller, to fit.
    cocos2d::Label* title = button->getTitleRenderer();
    const cocos2d::Size size = button->getContentSize();
    // Centred across the button and a quarter of the way up, which leaves the upper part to the
    // icon.
    title->setPosition(cocos2d::Vec2(size.width / 2.0f, size.height / 4.0f));
    const float width = title->getContentSize().width;
    // On a button 60 wide, a title 100 wide gets scale 0.5 and covers 50, while one 145 wide gets
    // 58 / 145 = 0.4 and leaves a margin of 1 on each side. An empty title has no width, so it
    // takes 0.5 without a division.
    title->setScale(width > 0.0f ? std::min(0.5f, (size.width - 2.0f) / width) : 0.5f);
}

// Changes the look of a button already built; its touch callback and size stay. An empty titleKey
// clears the title. The title is placed again because the new text has another width. A null
// button is accepted, so callers can pass parts that this layout does not have.
void MenuBar::setButtonImages(cocos2d::ui::Button* button, const std::string& normal,
                              const std::string& pressed, const std::string& titleKey) {
    if (button == nullptr) {
        return;
    }
    button->loadTextureNormal(normal);
    button->loadTexturePressed(pressed);
    button->setTitleText(titleKey.empty() ? std::string() : localizedString(titleKey));
    placeTitle(button);
}

// Builds the bar from nothing and may be called again at any time to start over. If the handle
// cannot be made it stops with the groups still null, which the other methods take as the sign
// that there is no bar to work on.
void MenuBar::recreateMenuBar() {
    // Every child is a part of the last build.
    removeAllChildrenWithCleanup(true);
    // Drops the references to the old parts, so that a part this build does not make, such as the
    // spacer in the narrow layout, is null rather than a leftover.
    parts_ = Parts();
    const cocos2d::Size size = getContentSize();
    const float height = size.height;
    const float fontSize = height / 5.0f;
    const std::string bold = AppState::kBoldFontPath;
    // The items are made first and measured; then everything is sized and placed as the
    // geometry says.
    ToolBarGeometry::Measures measures;
    measures.width = size.width;
    measures.height = height;
    // A part that could not be made, or that this layout leaves out, is reported to the geometry
    // as absent rather than as an image of size zero.
    auto imageOf = [](cocos2d::ui::Button* button) {
        return button != nullptr ? ToolBarGeometry::Image(button->getNormalTextureSize()) : std::nullopt;
    };

    parts_.handleButton = cocos2d::ui::Button::create("FlyinUnselected.png");
    if (parts_.handleButton == nullptr) {
        return;
    }
    measures.handle = parts_.handleButton->getNormalTextureSize();
    // Works from the measures filled so far: the bar's width and height and the handle's image.
    // They have to be set before this line.
    const float f = ToolBarGeometry::buttonScale(measures);
    parts_.handleButton->ignoreContentAdaptWithSize(false);
    parts_.handleButton->setAnchorPoint(cocos2d::Vec2::ZERO);
    parts_.handleButton->setPosition(cocos2d::Vec2::ZERO);
    // The button's own touch handling is switched off so that the listener below gets the touch.
    // The handle is dragged, which needs every move of the finger and not just a click.
    parts_.handleButton->setTouchEnabled(false);
    addChild(parts_.handleButton.get(), 1);
    auto* handleListener = cocos2d::EventListenerTouchOneByOne::create();
    handleListener->setSwallowTouches(true);
    handleListener->onTouchBegan = [this](cocos2d::Touch* t, cocos2d::Event* e) {
        return onTouchBegan(t, e);
    };
    handleListener->onTouchMoved = [this](cocos2d::Touch* t, cocos2d::Event* e) { onTouchMoved(t, e); };
    handleListener->onTouchEnded = [this](cocos2d::Touch* t, cocos2d::Event* e) { onTouchEnded(t, e); };
    handleListener->onTouchCancelled = [this](cocos2d::Touch* t, cocos2d::Event* e) {
        onTouchCancelled(t, e);
    };
    // Bound to the handle node, so the listener takes its priority from the handle's place in the
    // scene graph and goes away with it on a rebuild.
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(handleListener, parts_.handleButton.get());

    // A horizontal layout sets its children side by side in the order they are added, so the order
    // of the addChild calls below is the order on screen. The groups go in at z order 0, under the
    // handle at 1, so the left group passes beneath the handle when it slides away.
    for (cocos2d::RefPtr<cocos2d::ui::Layout>* group :
         {&parts_.leftGroup, &parts_.middleGroup, &parts_.rightGroup}) {
        *group = cocos2d::ui::Layout::create();
        (*group)->setLayoutType(cocos2d::ui::Layout::Type::HORIZONTAL);
        addChild(group->get());
    }

    // Makes a button of the left group that reports a completed click to onMenuButtonTouched. The
    // outer lambda may capture by reference as it runs only during the build; the touch callback
    // outlives the build and therefore copies this and the button pointer.
    auto menuButton = [&](const std::string& normal, const std::string& pressed, const char* titleKey) {
        cocos2d::ui::Button* button = makeButton(normal, pressed, f);
        if (button == nullptr) {
            return button;
        }
        parts_.leftGroup->addChild(button);
        setButtonTitle(button, titleKey != nullptr ? localizedString(titleKey) : std::string(), bold,
                       kTitleColour, fontSize);
        button->addTouchEventListener(
            [this, button](cocos2d::Ref*, cocos2d::ui::Widget::TouchEventType type) {
                if (type == cocos2d::ui::Widget::TouchEventType::ENDED) {
                    onMenuButtonTouched(button);
                }
            });
        return button;
    };

    parts_.modeButton =
        menuButton("SpectrumIconUnselected.png", "SpectrumIconSelected.png", "MENU_BAR_SPECTRUM_BUTTON");
    // The mode button, connection icon and live text are measured before the other buttons are
    // made, because the choice between the wide and the narrow layout below is based on them.
    measures.mode = imageOf(parts_.modeButton.get());

    // The status items, placed on the status button below.
    parts_.connectionIcon = cocos2d::Sprite::create("connectedIcon.png");
    if (parts_.connectionIcon != nullptr) {
        measures.connectionIcon = parts_.connectionIcon->getContentSize();
    }
    parts_.liveLabel = cocos2d::ui::Text::create(localizedString("MENU_BAR_LIVE_TEXT"), bold, fontSize);
    if (parts_.liveLabel != nullptr) {
        parts_.liveLabel->setTextColor(kTitleColour);
        measures.liveTextWidth = parts_.liveLabel->getContentSize().width;
    }
    // The two wheels turn in opposite directions and at different speeds, as the signs of the
    // angles and the seconds per turn say.
    parts_.outerWheel = makeWheel("OuterWheel.png", height, kOuterWheelSecondsPerTurn, 360.0f);
    parts_.innerWheel = makeWheel("InnerWheel.png", height, kInnerWheelSecondsPerTurn, -360.0f);

    // Decides which parts exist: the wide layout has a spacer and separate demo and settings
    // buttons, the narrow one a single demo button that also serves as settings. The flag is kept
    // because updateMenuBar and the touch handlers have to tell the two apart later.
    wideLayout_ = ToolBarGeometry::fitsWideLayout(measures);
    parts_.cursorsButton =
        menuButton("CursorIconUnselected.png", "CursorIconSelected.png", "MENU_BAR_CURSORS_BUTTON");
    parts_.measureButton =
        menuButton("MeasureIconUnselected.png", "MeasureIconSelected.png", "MENU_BAR_MEASURE_BUTTON");
    parts_.triggerButton =
        menuButton("TriggerIconUnselected.png", "TriggerIconSelected.png", "MENU_BAR_TRIGGER_BUTTON");
    if (wideLayout_) {
        // An empty image that holds room between the trigger and demo buttons. It is not scaled
        // like the others; its size comes from the geometry further down.
        parts_.spacerButton = cocos2d::ui::Button::create("BlankIcon.png", "BlankIcon.png");
        if (parts_.spacerButton != nullptr) {
            parts_.spacerButton->ignoreContentAdaptWithSize(false);
            parts_.spacerButton->setEnabled(false);
            parts_.leftGroup->addChild(parts_.spacerButton.get());
        }
    }
    if (wideLayout_) {
        parts_.demoButton =
            menuButton("DemoIconUnselected.png", "DemoIconSelected.png", "MENU_BAR_DEMO_BUTTON");
        parts_.settingsButton =
            menuButton("SettingsIconUnselected.png", "SettingsIconSelected.png", "MENU_BAR_SETTINGS_BUTTON");
    } else {
        // Not made with menuButton, which passes on only the end of a touch. This button also
        // needs the beginning and the cancelling, to time a long hold.
        parts_.demoButton = makeButton("DemoIconUnselected.png", "DemoIconSelected.png", f);
        if (parts_.demoButton != nullptr) {
            parts_.leftGroup->addChild(parts_.demoButton.get());
            setButtonTitle(parts_.demoButton.get(), localizedString("MENU_BAR_DEMO_BUTTON"), bold,
                           kTitleColour, fontSize);
            parts_.demoButton->addTouchEventListener(
                [this](cocos2d::Ref* sender, cocos2d::ui::Widget::TouchEventType type) {
                    onDemoSettingsTouched(sender, static_cast<int>(type));
                });
        }
    }
    // In the narrow layout the spacer and settings buttons were never made, so their entries stay
    // empty here.
    measures.cursors = imageOf(parts_.cursorsButton.get());
    measures.measure = imageOf(parts_.measureButton.get());
    measures.trigger = imageOf(parts_.triggerButton.get());
    measures.spacer = imageOf(parts_.spacerButton.get());
    measures.demo = imageOf(parts_.demoButton.get());
    measures.settings = imageOf(parts_.settingsButton.get());

    // The pause image is only a start value that gives the button its measured size; updateMenuBar
    // picks the one that fits the run state.
    parts_.runButton = makeButton("PauseIconUnselected.png", "PauseIconSelected.png", f);
    if (parts_.runButton != nullptr) {
        parts_.middleGroup->addChild(parts_.runButton.get());
        setButtonTitle(parts_.runButton.get(), localizedString("MENU_BAR_PAUSE_BUTTON"), bold, kTitleColour,
                       fontSize);
        // As with the handle, the widget's own touch handling would get in the way of holding and
        // dragging, so a separate listener takes the touches.
        parts_.runButton->setTouchEnabled(false);
        auto* runListener = cocos2d::EventListenerTouchOneByOne::create();
        runListener->setSwallowTouches(true);
        runListener->onTouchBegan = [this](cocos2d::Touch* t, cocos2d::Event* e) {
            return onRunTouchBegan(t, e);
        };
        runListener->onTouchMoved = [this](cocos2d::Touch* t, cocos2d::Event* e) { onRunTouchMoved(t, e); };
        runListener->onTouchEnded = [this](cocos2d::Touch* t, cocos2d::Event* e) { onRunTouchEnded(t, e); };
        runListener->onTouchCancelled = [this](cocos2d::Touch* t, cocos2d::Event* e) {
            onRunTouchCancelled(t, e);
        };
        getEventDispatcher()->addEventListenerWithSceneGraphPriority(runListener, parts_.runButton.get());
    }
    measures.run = imageOf(parts_.runButton.get());
    // A plain widget around the play-back bar whose opacity passes down to its children, so the
    // whole bar can be faded by setting one value.
    parts_.playBarHolder = cocos2d::ui::Widget::create();
    parts_.playBarHolder->ignoreContentAdaptWithSize(false);
    parts_.playBarHolder->setCascadeOpacityEnabled(true);
    parts_.playMenuBar = PlayMenuBar::create();
    if (parts_.playMenuBar != nullptr) {
        parts_.playMenuBar->setSceneServices(services_);
        parts_.playMenuBar->setPosition(cocos2d::Vec2::ZERO);
        parts_.playBarHolder->addChild(parts_.playMenuBar.get());
    }
    // Added after the run button, so it lies to its right and travels with it whenever the middle
    // group moves.
    parts_.middleGroup->addChild(parts_.playBarHolder.get());

    parts_.switchButton = makeButton("SendrixIconUnselected.png", "SendrixIconSelected.png", f);
    if (parts_.switchButton != nullptr) {
        parts_.rightGroup->addChild(parts_.switchButton.get());
        setButtonTitle(parts_.switchButton.get(), localizedString("MENU_BAR_SWITCH_BUTTON"), bold,
                       kTitleColour, fontSize);
        parts_.switchButton->addTouchEventListener(
            [this](cocos2d::Ref*, cocos2d::ui::Widget::TouchEventType type) {
                if (type == cocos2d::ui::Widget::TouchEventType::ENDED) {
                    onSwitchTouched();
                }
            });
    }
    measures.switchButton = imageOf(parts_.switchButton.get());
    // A blank button that serves as the touch area; the icon, wheels and live label are laid on it
    // as children and so move with it.
    parts_.statusButton = cocos2d::ui::Button::create("BlankIcon.png", "BlankIcon.png");
    if (parts_.statusButton != nullptr) {
        parts_.statusButton->ignoreContentAdaptWithSize(false);
    }
    measures.status = imageOf(parts_.statusButton.get());

    // From here on nothing new is measured. The geometry needs the sizes of the parts made above,
    // which is why the handle, spacer, icon and status button receive their sizes and positions
    // only now.
    const ToolBarGeometry geometry = ToolBarGeometry::compute(measures);
    parts_.handleButton->setContentSize(geometry.handleSize);
    if (parts_.spacerButton != nullptr) {
        parts_.spacerButton->setContentSize(geometry.spacerSize);
    }
    if (parts_.connectionIcon != nullptr) {
        parts_.connectionIcon->setScale(geometry.connectionIconScale);
    }
    if (parts_.statusButton != nullptr) {
        parts_.statusButton->setContentSize(geometry.statusSize);
        if (parts_.connectionIcon != nullptr) {
            parts_.connectionIcon->setPosition(geometry.connectionIconCentre);
            parts_.statusButton->addChild(parts_.connectionIcon.get());
        }
        for (cocos2d::Sprite* wheel : {parts_.outerWheel.get(), parts_.innerWheel.get()}) {
            if (wheel != nullptr) {
                wheel->setPosition(geometry.wheelCentre);
                parts_.statusButton->addChild(wheel);
            }
        }
        if (parts_.liveLabel != nullptr) {
            parts_.liveLabel->setPosition(geometry.liveLabelCentre);
            parts_.liveLabel->setScale(geometry.liveLabelScale);
            parts_.statusButton->addChild(parts_.liveLabel.get());
        }
        parts_.statusButton->addTouchEventListener(
            [this](cocos2d::Ref*, cocos2d::ui::Widget::TouchEventType type) {
                if (type == cocos2d::ui::Widget::TouchEventType::ENDED) {
                    onStatusTouched();
                }
            });
        parts_.rightGroup->addChild(parts_.statusButton.get());
    }

    updateMenuBar();

    const float leftWidth = geometry.leftWidth;
    if (parts_.playMenuBar != nullptr) {
        parts_.playMenuBar->setContentSize(cocos2d::Size(leftWidth, height));
        parts_.playMenuBar->setNeedsLayout();
    }
    parts_.playBarHolder->setContentSize(cocos2d::Size(leftWidth, height));
    parts_.leftGroup->setContentSize(cocos2d::Size(leftWidth, height));
    parts_.leftGroup->setIgnoreAnchorPointForPosition(false);
    parts_.leftGroup->setAnchorPoint(cocos2d::Vec2::ZERO);
    // The groups are placed after updateMenuBar has run, since in power mode that call moves the
    // left and middle groups using a width the left group has only just been given. The geometry's
    // values are the ones that remain.
    parts_.leftGroup->setPosition(cocos2d::Vec2(geometry.leftX, 0.0f));
    parts_.leftGroup->setCascadeOpacityEnabled(true);
    parts_.middleGroup->setContentSize(cocos2d::Size(geometry.runWidth, height));
    parts_.middleGroup->setPosition(cocos2d::Vec2(geometry.middleX, 0.0f));
    parts_.middleGroup->setCascadeOpacityEnabled(true);
    parts_.rightGroup->setContentSize(cocos2d::Size(geometry.rightWidth, height));
    parts_.rightGroup->setPosition(cocos2d::Vec2(geometry.rightX, 0.0f));
    // Above the black background, which has z order 2, so the switch and status buttons stay
    // visible while the middle group slides underneath.
    parts_.rightGroup->setLocalZOrder(3);
    parts_.rightGroup->setCascadeOpacityEnabled(true);
    // The play-back bar lies right of the run button, under this and the right
    // group, until it is slid in.
    parts_.rightBackground =
        cocos2d::LayerColor::create(cocos2d::Color4B(0, 0, 0, 255), geometry.rightWidth, height);
    if (parts_.rightBackground != nullptr) {
        parts_.rightBackground->setPosition(cocos2d::Vec2(geometry.rightX, 0.0f));
        addChild(parts_.rightBackground.get(), 2);
    }
    // The new wheels start transparent. Applying the wish now shows them at once if work is
    // already going on.
    applyBusyIndicator();
}

// Given in the bar's own coordinates, the same ones the groups are placed in, so sliding the whole
// bar does not change it. Without a handle it is 0.
float MenuBar::handleRight() const {
    return parts_.handleButton != nullptr ? parts_.handleButton->getBoundingBox().getMaxX() : 0.0f;
}

float MenuBar::handleLeft() const {
    return parts_.handleButton != nullptr ? parts_.handleButton->getBoundingBox().getMinX() : 0.0f;
}

float MenuBar::runButtonWidth() const {
    return parts_.runButton != nullptr ? parts_.runButton->getBoundingBox().size.width : 0.0f;
}

// Decides by position, not by a stored flag: the middle group counts as shown when it is in the
// left half of its drag range. With the handle's right edge at 40, the right group at 500 and a
// run button 60 wide, the range is 40 to 440 and the limit (500 + 40 - 60) / 2 = 240.
bool MenuBar::isPlayBarShown() const {
    if (parts_.middleGroup == nullptr || parts_.rightGroup == nullptr) {
        return false;
    }
    return parts_.middleGroup->getPositionX() <=
           (parts_.rightGroup->getPositionX() + handleRight() - runButtonWidth()) / 2.0f;
}

// Brings the bar's look in line with the mode, run state, connection and positions. It sends no
// commands and is cheap to reason about as a plain refresh: call it after changing any of these,
// and after a slide has ended.
void MenuBar::updateMenuBar() {
    if (parts_.leftGroup == nullptr) {
        return;
    }
    AppState* state = AppState::getInstance();
    const cocos2d::Rect visible = visibleRect();
    if (parts_.handleButton != nullptr) {
        // The image tells which way the handle will take the bar, judged by the screen half in
        // which the bar's left edge lies. That is why the slides refresh the bar once they have
        // arrived.
        const char* image = getPositionX() < visible.getMinX() + visible.size.width / 2.0f
                                ? "FlyinUnselected.png"
                                : "FlyoutUnselected.png";
        parts_.handleButton->loadTextures(image, image, image);
    }
    const bool spectrum = spectrumMode();
    if (!spectrum) {
        // The play-back bar belongs to the analyser: put it away at once.
        parts_.leftGroup->setPositionX(handleRight());
        // The middle group starts where the left group ends: with the handle's right edge at 40
        // and a left group 400 wide, at 440.
        parts_.middleGroup->setPositionX(handleRight() + parts_.leftGroup->getContentSize().width);
    }
    updateConnectionIcon();

    if (spectrum) {
        setButtonImages(parts_.modeButton.get(), "SpectrumIconUnselected.png", "SpectrumIconSelected.png",
                        "MENU_BAR_SPECTRUM_BUTTON");
        // The trigger button has no job in spectrum mode. It is blanked rather than removed so its
        // neighbours keep their places, and onMenuButtonTouched ignores a touch on it.
        setButtonImages(parts_.triggerButton.get(), "BlankIcon.png", "BlankIcon.png", "");
    } else {
        setButtonImages(parts_.modeButton.get(), "SendrixIconUnselected.png", "SendrixIconSelected.png",
                        "MENU_BAR_POWER_BUTTON");
        setButtonImages(parts_.triggerButton.get(), "TriggerIconUnselected.png", "TriggerIconSelected.png",
                        "MENU_BAR_TRIGGER_BUTTON");
    }

    // Must come after the repositioning above, because isPlayBarShown reads the middle group's
    // position.
    const bool playBarShown = spectrum && isPlayBarShown();
    if (!spectrum) {
        // The button names what a press will do: state 0, running, offers pause, and state 1,
        // stopped, offers play. States 2 and 3 both look like single acquisition. For another
        // value the images stay as they were.
        switch (state->runState) {
            case 0:
                setButtonImages(parts_.runButton.get(), "PauseIconUnselected.png", "PauseIconSelected.png",
                                "MENU_BAR_PAUSE_BUTTON");
                break;
            case 1:
                setButtonImages(parts_.runButton.get(), "PlayIconUnselected.png", "PlayIconSelected.png",
                                "MENU_BAR_PLAY_BUTTON");
                break;
            case 2:
            case 3:
                setButtonImages(parts_.runButton.get(), "SingleShotIconUnselected.png",
                                "SingleShotIconSelected.png", "MENU_BAR_SINGLE_BUTTON");
                break;
            default:
                break;
        }
    } else if (playBarShown) {
        // In spectrum mode the run button is the grip of the play-back bar, so it shows an arrow
        // for in or out and no title.
        setButtonImages(parts_.runButton.get(), "CaptureFlyInUnselected.png", "CaptureFlyInSelected.png", "");
    } else {
        setButtonImages(parts_.runButton.get(), "CaptureFlyOutUnselected.png", "CaptureFlyOutSelected.png",
                        "");
    }

    // Applies to the narrow layout's shared button: a connected accessory forces it to settings,
    // otherwise the user's last long hold decides. In the wide layout settings has its own button,
    // and the demo button merely goes blank while connected.
    const bool settingsRole = wideLayout_ ? false : (showSettings_ || connected_);
    if (wideLayout_ && connected_) {
        setButtonImages(parts_.demoButton.get(), "BlankIcon.png", "BlankIcon.png", "");
    } else if (settingsRole) {
        setButtonImages(parts_.demoButton.get(), "SettingsIconUnselected.png", "SettingsIconSelected.png",
                        "MENU_BAR_SETTINGS_BUTTON");
    } else {
        setButtonImages(parts_.demoButton.get(), "DemoIconUnselected.png", "DemoIconSelected.png",
                        "MENU_BAR_DEMO_BUTTON");
    }

    // These three looks must match the branches of onSwitchTouched: change to spectrum, open the
    // capture menu, or change to power.
    if (!spectrum) {
        setButtonImages(parts_.switchButton.get(), "SpectrumIconUnselected.png", "SpectrumIconSelected.png",
                        "MENU_BAR_SWITCH_BUTTON");
    } else if (playBarShown) {
        setButtonImages(parts_.switchButton.get(), "CaptureUnselected.png", "CaptureSelected.png",
                        "MENU_BAR_CAPTURE_BUTTON");
    } else {
        setButtonImages(parts_.switchButton.get(), "SendrixIconUnselected.png", "SendrixIconSelected.png",
                        "MENU_BAR_SWITCH_BUTTON");
    }

    if (parts_.playMenuBar != nullptr) {
        // Sets the final opacities outright, so whatever half-faded values a drag or slide left
        // behind are put right. A transparent button would still take touches, hence the left
        // group's buttons are disabled while the play-back bar covers their place.
        parts_.playBarHolder->setOpacity(playBarShown ? 255 : 0);
        parts_.leftGroup->setOpacity(playBarShown ? 0 : 255);
        for (cocos2d::ui::Button* button :
             {parts_.modeButton.get(), parts_.cursorsButton.get(), parts_.measureButton.get(),
              parts_.triggerButton.get(), parts_.spacerButton.get(), parts_.demoButton.get(),
              parts_.settingsButton.get()}) {
            if (button != nullptr) {
                button->setEnabled(!playBarShown);
            }
        }
    }
}

// The same refresh with the signature the scheduler demands, so that slideTo and slidePlayBar can
// call for it after a delay.
void MenuBar::_updateMenuBar(float /*dt*/) {
    updateMenuBar();
}

// Puts out the highlight that opening a menu leaves on. The run button is not in the list because
// its own touch handlers switch its highlight.
void MenuBar::deselectAllButtons() {
    for (cocos2d::ui::Button* button :
         {parts_.modeButton.get(), parts_.cursorsButton.get(), parts_.measureButton.get(),
          parts_.triggerButton.get(), parts_.demoButton.get(), parts_.settingsButton.get(),
          parts_.switchButton.get()}) {
        if (button != nullptr) {
            button->setHighlighted(false);
        }
    }
}

void MenuBar::countAction() {
    AppState::getInstance()->usageCounters.add(UsageCounters::Action);
}

// Returns the button's box in world coordinates, for placing a menu beside it. The bounding box is
// relative to the parent group, so its origin is converted. The size is passed on as it is, which
// holds as long as neither the group nor the bar is scaled.
cocos2d::Rect MenuBar::anchorOf(cocos2d::ui::Widget* button) {
    const cocos2d::Rect box = button->getBoundingBox();
    cocos2d::Node* group = button->getParent();
    const cocos2d::Vec2 origin = group != nullptr ? group->convertToWorldSpace(box.origin) : box.origin;
    return cocos2d::Rect(origin, box.size);
}

// Without a callback nothing opens. The button must not be null, since its box is worked out
// before the call.
void MenuBar::openMenu(MenuType menuType, cocos2d::ui::Button* button) {
    if (menuToggle_) {
        menuToggle_(menuType, anchorOf(button));
    }
}

void MenuBar::showAlert(const std::string& title, const std::string& message,
                        const std::string& buttonTitle) {
    // Nobody answers the tool bar's alerts: they only tell why nothing happened.
    AlertViewLayer* alert = AlertViewLayer::create(title, message, "", {buttonTitle});
    if (alert != nullptr) {
        alert->show();
    }
}

// ---- Buttons -------------------------------------------------------------------

void MenuBar::onMenuButtonTouched(cocos2d::ui::Button* button) {
    // The button is recognised by its pointer; a part that was never made is null and so cannot
    // match. The early returns leave out the highlight and the action count too, so a trigger
    // touch in spectrum mode, or a demo touch with an accessory connected, has no effect at all.
    AppState* state = AppState::getInstance();
    const bool spectrum = spectrumMode();
    MenuType menu = MenuType::None;
    if (button == parts_.modeButton.get()) {
        menu = spectrum ? MenuType::SpectrumMenu : MenuType::PowerMenu;
    } else if (button == parts_.cursorsButton.get()) {
        menu = MenuType::SpectrumCursors;
    } else if (button == parts_.measureButton.get()) {
        menu = spectrum ? MenuType::SpectrumMeasureMenu : MenuType::PowerMeasureMenu;
    } else if (button == parts_.triggerButton.get()) {
        if (spectrum) {
            return;
        }
        menu = MenuType::TriggerMenu;
    } else if (button == parts_.demoButton.get()) {
        if (state->accessoryConnected) {
            return;
        }
        menu = MenuType::DemoMenu;
    } else if (button == parts_.settingsButton.get()) {
        menu = MenuType::SettingsMenu;
    } else {
        return;
    }
    openMenu(menu, button);
    // Set after the touch has ended so that the button stays lit while its menu is open;
    // deselectAllButtons puts it out.
    button->setHighlighted(true);
    countAction();
}

// Handles the narrow layout's shared button. The touch start arms a timer; if the hold lasts,
// onDemoSettingsHold flips the role, and the release then opens the menu of the new role. Starting
// as demo with nothing connected, a short tap opens DemoMenu, while a long hold changes the icon
// to settings and its release opens SettingsMenu.
void MenuBar::onDemoSettingsTouched(cocos2d::Ref* /*sender*/, int type) {
    if (wideLayout_ || parts_.demoButton == nullptr) {
        return;
    }
    using Type = cocos2d::ui::Widget::TouchEventType;
    switch (static_cast<Type>(type)) {
        case Type::BEGAN:
            scheduleOnce(CC_SCHEDULE_SELECTOR(MenuBar::onDemoSettingsHold), kHoldSeconds);
            break;
        case Type::CANCELED:
            unschedule(CC_SCHEDULE_SELECTOR(MenuBar::onDemoSettingsHold));
            break;
        case Type::ENDED: {
            // Stops a timer that has not fired yet, so the role cannot flip after the finger has
            // left.
            unschedule(CC_SCHEDULE_SELECTOR(MenuBar::onDemoSettingsHold));
            const bool settings = showSettings_ || AppState::getInstance()->accessoryConnected;
            openMenu(settings ? MenuType::SettingsMenu : MenuType::DemoMenu, parts_.demoButton.get());
            parts_.demoButton->setHighlighted(true);
            countAction();
            break;
        }
        default:
            break;
    }
}

void MenuBar::onDemoSettingsHold(float /*dt*/) {
    showSettings_ = !showSettings_;
    updateMenuBar();
}

// One button with several meanings, tried in order: the capture menu if the play-back bar is out,
// a refusal during a replay, and otherwise a change between spectrum and power mode. The capture
// case comes first, so it is open even while a replay is active.
void MenuBar::onSwitchTouched() {
    if (parts_.switchButton == nullptr) {
        return;
    }
    AppState* state = AppState::getInstance();
    AccessoryCommunicationDelegate* session = services_ != nullptr ? services_->deviceSession() : nullptr;
    const bool spectrum = spectrumMode();
    bool openedCaptureMenu = false;
    if (spectrum && isPlayBarShown()) {
        openMenu(MenuType::HistoryMenu, parts_.switchButton.get());
        parts_.switchButton->setHighlighted(true);
        openedCaptureMenu = true;
    } else if (state->replayActive) {
        showAlert("", localizedString("MENU_BAR_SWITCH_DURING_PLAYBACK_ALERT_MSG"),
                  localizedString("ALERTVIEW_OK"));
    } else if (spectrum) {
        // What the hardware can do matters only with an accessory connected; without one either
        // mode may be chosen. The same holds for the change to spectrum below.
        if (state->accessoryConnected && !state->hardwareInfo.supportsPower) {
            showAlert("", localizedString("MENU_BAR_NO_POWER_MODE_ALERT_MSG"),
                      localizedString("ALERTVIEW_OK"));
        } else {
            state->commonSettings.spectrumMode = 0;
            if (session != nullptr) {
                session->restartAcquisition(acquisition::kApplySettingsAndReset);
            }
        }
    } else {
        const HardwareInfo& info = state->hardwareInfo;
        // Refused only if none of the three bands is supported; a device with a single band may
        // enter spectrum mode.
        if (state->accessoryConnected && !info.supportsSubGHz && !info.supports2p4GHz && !info.supports5GHz) {
            showAlert("", localizedString("MENU_BAR_NO_SPECTRUM_MODE_ALERT_MSG"), "OK");
        } else {
            // The analyser starts live, on the newest data, following it.
            const int64_t now = AppState::currentTimeMs();
            // The mode, run state and clock are put in place before the session is asked to
            // restart, so the restart never goes out with the old mode still stored.
            state->commonSettings.spectrumMode = 1;
            state->runState = 0;
            state->playbackPaused = 0;
            restartPlaybackClock(*state, now);
            if (services_ != nullptr) {
                services_->requestHistoryReload();
            }
            if (session != nullptr) {
                // Display mode 1 restarts without a scan; the other display modes ask for the
                // restart that includes one.
                if (state->spectrumSettings.displayMode == 1) {
                    session->restartAcquisition(acquisition::kApplySettingsAndReset);
                } else {
                    session->restartAcquisitionWithScan(acquisition::kApplySettingsAndReset);
                }
            }
        }
    }
    // The capture menu is the one case in which the button stays lit, because its menu is now
    // open.
    if (!openedCaptureMenu) {
        parts_.switchButton->setHighlighted(false);
    }
    // Cleared on each path, a refused change included. The refresh after it shows the new mode
    // and, when power mode was chosen, puts the play-back bar away.
    state->powerTriggered = false;
    updateMenuBar();
    countAction();
}

void MenuBar::onStatusTouched() {
    AppState* state = AppState::getInstance();
    // With nothing connected there is no hardware to describe, so the touch is ignored and not
    // counted. Without an application object or a session the matching part of the message is
    // simply empty.
    if (!state->accessoryConnected) {
        return;
    }
    AccessoryCommunicationDelegate* session = services_ != nullptr ? services_->deviceSession() : nullptr;
    cocos2d::Application* application = cocos2d::Application::getInstance();
    std::string message = "App Version: ";
    message += application != nullptr ? application->getVersion() : std::string();
    message += "\n";
    message += session != nullptr ? session->getDeviceDescription() : std::string();
    showAlert("Hardware Info!!", message, "OK");
    countAction();
}

// ---- Run button ----------------------------------------------------------------

bool MenuBar::onRunTouchBegan(cocos2d::Touch* touch, cocos2d::Event* /*event*/) {
    // While the bar itself is sliding or bouncing the touch is declined; returning false also
    // means that no move or end event follows for it.
    if (parts_.runButton == nullptr || getNumberOfRunningActions() > 0) {
        return false;
    }
    // The touch is converted into the button's own space, so the test against 0..width and
    // 0..height holds wherever the bar and the middle group have slid to.
    const cocos2d::Vec2 p = parts_.runButton->convertTouchToNodeSpace(touch);
    const cocos2d::Size size = parts_.runButton->getContentSize();
    if (!cocos2d::Rect(0.0f, 0.0f, size.width, size.height).containsPoint(p)) {
        return false;
    }
    touchStartMs_ = AppState::currentTimeMs();
    // Only in power mode does a long hold mean something. In spectrum mode the button is dragged
    // instead, so a timer left from before is removed.
    if (!spectrumMode()) {
        runHoldFired_ = false;
        scheduleOnce(CC_SCHEDULE_SELECTOR(MenuBar::onRunHold), kHoldSeconds);
    } else {
        unschedule(CC_SCHEDULE_SELECTOR(MenuBar::onRunHold));
    }
    parts_.runButton->setHighlighted(true);
    return true;
}

// Keeps the highlight on only while the finger is over the button. In spectrum mode it also drags
// the play-back bar; in power mode moving the finger changes nothing else.
void MenuBar::onRunTouchMoved(cocos2d::Touch* touch, cocos2d::Event* /*event*/) {
    if (parts_.runButton == nullptr) {
        return;
    }
    const cocos2d::Vec2 p = parts_.runButton->convertTouchToNodeSpace(touch);
    const cocos2d::Size size = parts_.runButton->getContentSize();
    parts_.runButton->setHighlighted(cocos2d::Rect(0.0f, 0.0f, size.width, size.height).containsPoint(p));
    if (!spectrumMode() || parts_.leftGroup == nullptr) {
        return;
    }
    // The middle group follows the pointer between the play-back bar's two places,
    // the left group moving with it; the two cross-fade on the way.
    const float hx = handleRight();
    const float right = parts_.rightGroup->getPositionX() - runButtonWidth();
    // The finger's step since the last event is added, then held between the handle's right edge
    // and the place where the run button touches the right group.
    float middle = parts_.middleGroup->getPositionX() + touch->getDelta().x;
    if (middle < hx) {
        middle = hx;
    } else if (middle > right) {
        middle = right;
    }
    parts_.middleGroup->setPositionX(middle);
    // Keeps the left group's right edge against the middle group's left edge, so the two move as
    // one strip.
    parts_.leftGroup->setPositionX(middle - parts_.leftGroup->getContentSize().width);
    const float travel = right - hx;
    // 1 means the left group is fully visible, 0 that the play-back bar is. With a range from 40
    // to 440 and the middle group at 140 it is 100 / 400 = 0.25, giving opacities of 63 and 191
    // after truncation. Without room to travel the left group counts as visible.
    const float shownFraction = travel > 0.0f ? (middle - hx) / travel : 1.0f;
    parts_.leftGroup->setOpacity(static_cast<uint8_t>(shownFraction * 255.0f));
    parts_.playBarHolder->setOpacity(static_cast<uint8_t>((1.0f - shownFraction) * 255.0f));
}

void MenuBar::onRunTouchEnded(cocos2d::Touch* touch, cocos2d::Event* /*event*/) {
    // Comes first so that a hold cannot fire once the finger is up. If it has already fired,
    // runHoldFired_ tells the branches below.
    unschedule(CC_SCHEDULE_SELECTOR(MenuBar::onRunHold));
    AppState* state = AppState::getInstance();
    if (!spectrumMode()) {
        AccessoryCommunicationDelegate* session = services_ != nullptr ? services_->deviceSession() : nullptr;
        // Copied before the branches write to the state, so each one is chosen by the state the
        // release found.
        const int32_t runState = state->runState;
        if (!runHoldFired_) {
            // A short press: pause, run, or arm the next single acquisition.
            if (runState == 0) {
                state->runState = 1;
                if (session != nullptr) {
                    session->stopAcquisition();
                }
            } else if (runState == 1) {
                state->runState = 0;
                if (session != nullptr) {
                    session->resumeAcquisition(acquisition::kAsBefore);
                }
            } else if (runState == 2 || runState == 3) {
                state->runState = 2;
                if (session != nullptr) {
                    session->resumeAcquisition(acquisition::kApplySettingsAndReset);
                }
                state->usageCounters.add(UsageCounters::RunStateChange);
            }
            updateMenuBar();
        } else if (runState == 2 || runState == 3) {
            // The hold chose the mode; the release sends the command that goes with it.
            state->runState = 2;
            if (session != nullptr) {
                session->resumeAcquisition(acquisition::kApplySettingsAndReset);
            }
        } else if (runState == 1) {
            // onRunHold leaves state 0 or 2, so 1 turns up here only if something else changed the
            // run state between the hold and the release.
            if (session != nullptr) {
                session->stopAcquisition();
            }
        } else if (runState == 0) {
            if (session != nullptr) {
                session->resumeAcquisition(acquisition::kAsBefore);
            }
        }
    } else if (parts_.leftGroup != nullptr) {
        // In spectrum mode the release settles the drag. A quick tap only bounces the bar at the
        // side where it stands, a quick swipe follows the finger's direction, and a long drag goes
        // to the nearer side.
        const int64_t elapsed = AppState::currentTimeMs() - touchStartMs_;
        const cocos2d::Vec2 moved = touch->getLocation() - touch->getStartLocation();
        const float t = tapTolerance();
        // Compares start and end of the touch, not the path between them, so a quick move out and
        // back still counts as a tap.
        const bool tap = std::fabs(moved.x) <= t && std::fabs(moved.y) <= t;
        const float right = parts_.rightGroup->getPositionX();
        const float middle = parts_.middleGroup->getPositionX();
        if (elapsed <= kLongPressMs && tap) {
            // With the right group at 500 and the handle's right edge at 40 the limit is 270: a
            // middle group at 40 bounces as shown, one at 440 as hidden.
            if ((right + handleRight()) / 2.0f >= middle) {
                bouncePlayBarShown();
            } else {
                bouncePlayBarHidden();
            }
        } else if (elapsed <= kLongPressMs) {
            // To the right pushes the play-back bar away, to the left pulls it out. A quick move
            // straight up or down has no sideways part and ends in showing it.
            if (moved.x > 0.0f) {
                hidePlayBar(true);
            } else {
                showPlayBar(true);
            }
        } else if ((right + handleLeft()) / 2.0f >= middle) {
            showPlayBar(true);
        } else {
            hidePlayBar(true);
        }
    }
    if (parts_.runButton != nullptr) {
        parts_.runButton->setHighlighted(false);
    }
    countAction();
}

void MenuBar::onRunTouchCancelled(cocos2d::Touch* /*touch*/, cocos2d::Event* /*event*/) {
    // A cancelled touch takes back the pending hold and the highlight; it sends no command and is
    // not counted as an action.
    unschedule(CC_SCHEDULE_SELECTOR(MenuBar::onRunHold));
    if (parts_.runButton != nullptr) {
        parts_.runButton->setHighlighted(false);
    }
}

// Fires while the finger is still down and only switches the state: single acquisition goes back
// to running, running or stopped goes to single. The device hears of it in onRunTouchEnded. For
// any other state it returns before setting runHoldFired_, so the release counts as a short press.
void MenuBar::onRunHold(float /*dt*/) {
    AppState* state = AppState::getInstance();
    const int32_t runState = state->runState;
    if (runState == 2 || runState == 3) {
        state->runState = 0;
    } else if (runState == 0 || runState == 1) {
        state->runState = 2;
        state->usageCounters.add(UsageCounters::RunStateChange);
    } else {
        return;
    }
    runHoldFired_ = true;
    updateMenuBar();
}

// ---- Sliding ---------------------------------------------------------------------

float MenuBar::tapTolerance() {
    // A fiftieth of an inch, so the tolerance feels alike on coarse and fine screens: 3.2 at 160
    // dpi, 6.4 at 320 dpi.
    return static_cast<float>(cocos2d::Device::getDPI()) * 0.02f;
}

float MenuBar::handleWidth() const {
    return parts_.handleButton != nullptr ? parts_.handleButton->getBoundingBox().size.width : 0.0f;
}

// 100 with the bar fully out at the left edge, 0 when only the handle remains. For a visible width
// of 1000, a handle of 100 and a bar 225 from the left, it is 100 - 100 * 225 / 900 = 75. If the
// handle fills the width there is nothing to slide and the bar counts as fully shown.
float MenuBar::visiblePercent() const {
    const cocos2d::Rect visible = visibleRect();
    const float travel = visible.size.width - handleWidth();
    if (travel <= 0.0f) {
        return 100.0f;
    }
    return 100.0f - 100.0f * (getPositionX() - visible.getMinX()) / travel;
}

// Moves the bar sideways at its present height, at once if the time is zero or less. The refresh
// is scheduled for the moment of arrival, since the handle's image depends on the final position.
void MenuBar::slideTo(float x, float seconds) {
    if (seconds <= 0.0f) {
        setPositionX(x);
    } else {
        runAction(cocos2d::MoveTo::create(seconds, cocos2d::Vec2(x, getPositionY())));
    }
    scheduleOnce(CC_SCHEDULE_SELECTOR(MenuBar::_updateMenuBar), seconds);
}

// Leaves exactly the handle on screen so the bar can be pulled back: with a visible area from 0 to
// 1000 and a handle 50 wide the bar goes to x = 950.
void MenuBar::hide(bool animated) {
    const cocos2d::Rect visible = visibleRect();
    const float handle = parts_.handleButton != nullptr ? parts_.handleButton->getContentSize().width : 0.0f;
    slideTo(visible.getMinX() + visible.size.width - handle, animated ? kSlideSeconds : 0.0f);
}

void MenuBar::show(bool animated) {
    slideTo(visibleRect().getMinX(), animated ? kSlideSeconds : 0.0f);
}

// Answers a tap by moving the bar a quarter of the width out and back again, as a hint that it can
// be dragged. It ends on the side where it began, so no refresh is scheduled, and while it runs
// both touch listeners decline new touches.
void MenuBar::bounceShown() {
    const cocos2d::Rect visible = visibleRect();
    const float y = getPositionY();
    runAction(cocos2d::Sequence::create(
        cocos2d::MoveTo::create(kBounceSeconds,
                                cocos2d::Vec2(visible.getMinX() + 0.25f * visible.size.width, y)),
        cocos2d::DelayTime::create(kBounceWaitSeconds),
        cocos2d::MoveTo::create(kBounceSeconds, cocos2d::Vec2(visible.getMinX(), y)), nullptr));
}

// The mirror image: the bar peeks in to three quarters of the width, waits, and returns to the
// place hide() gives it.
void MenuBar::bounceHidden() {
    const cocos2d::Rect visible = visibleRect();
    const float y = getPositionY();
    const float handle = parts_.handleButton != nullptr ? parts_.handleButton->getContentSize().width : 0.0f;
    runAction(cocos2d::Sequence::create(
        cocos2d::MoveTo::create(kBounceSeconds,
                                cocos2d::Vec2(visible.getMinX() + 0.75f * visible.size.width, y)),
        cocos2d::DelayTime::create(kBounceWaitSeconds),
        cocos2d::MoveTo::create(kBounceSeconds,
                                cocos2d::Vec2(visible.getMinX() + visible.size.width - handle, y)),
        nullptr));
}

bool MenuBar::onTouchBegan(cocos2d::Touch* touch, cocos2d::Event* /*event*/) {
    // A touch is not taken while the bar is already moving by itself; otherwise the drag and the
    // running action would both set its position.
    if (parts_.handleButton == nullptr || getNumberOfRunningActions() > 0) {
        return false;
    }
    const cocos2d::Vec2 p = parts_.handleButton->convertTouchToNodeSpace(touch);
    const cocos2d::Size size = parts_.handleButton->getContentSize();
    if (!cocos2d::Rect(0.0f, 0.0f, size.width, size.height).containsPoint(p)) {
        return false;
    }
    touchStartMs_ = AppState::currentTimeMs();
    return true;
}

void MenuBar::onTouchMoved(cocos2d::Touch* touch, cocos2d::Event* /*event*/) {
    const cocos2d::Rect visible = visibleRect();
    const float handle = parts_.handleButton != nullptr ? parts_.handleButton->getContentSize().width : 0.0f;
    float x = getPositionX() + touch->getDelta().x;
    const float hiddenX = visible.getMinX() + visible.size.width - handle;
    // Keeps the bar between fully shown and fully hidden, so the handle can never be dragged off
    // the screen.
    if (x < visible.getMinX()) {
        x = visible.getMinX();
    } else if (x >= hiddenX) {
        x = hiddenX;
    }
    setPositionX(x);
}

// Settles the bar by the same three cases as the run button: a long drag goes to the nearer half,
// a tap bounces, and a quick swipe follows its direction. On a visible area from 0 to 1000, a long
// drag that ends at x = 480 shows the bar.
void MenuBar::onTouchEnded(cocos2d::Touch* touch, cocos2d::Event* /*event*/) {
    const cocos2d::Rect visible = visibleRect();
    const float middle = visible.getMinX() + visible.size.width / 2.0f;
    const float x = getPositionX();
    const int64_t elapsed = AppState::currentTimeMs() - touchStartMs_;
    const cocos2d::Vec2 moved = touch->getLocation() - touch->getStartLocation();
    const float t = tapTolerance();
    if (elapsed > kLongPressMs) {
        x <= middle ? show(true) : hide(true);
    } else if (std::fabs(moved.x) <= t && std::fabs(moved.y) <= t) {
        x <= middle ? bounceShown() : bounceHidden();
    } else if (moved.x > 0.0f) {
        hide(true);
    } else {
        show(true);
    }
}

void MenuBar::onTouchCancelled(cocos2d::Touch* /*touch*/, cocos2d::Event* /*event*/) {}

// Takes the strip to one of its two end places, at once or animated. The positions are in the
// bar's coordinates and must fit together, with middleX equal to leftX plus the left group's
// width, or a gap opens between the groups.
void MenuBar::slidePlayBar(float leftX, float middleX, uint8_t leftOpacity, uint8_t holderOpacity,
                           float seconds) {
    if (parts_.leftGroup == nullptr) {
        return;
    }
    if (seconds <= 0.0f) {
        parts_.leftGroup->setPositionX(leftX);
        parts_.leftGroup->setOpacity(leftOpacity);
        parts_.playBarHolder->setOpacity(holderOpacity);
        parts_.middleGroup->setPositionX(middleX);
    } else {
        parts_.leftGroup->runAction(cocos2d::Spawn::create(
            cocos2d::MoveTo::create(seconds, cocos2d::Vec2(leftX, parts_.leftGroup->getPositionY())),
            cocos2d::FadeTo::create(seconds, leftOpacity), nullptr));
        // The holder only fades: it is a child of the middle group and is carried along by that
        // group's move.
        parts_.playBarHolder->runAction(cocos2d::FadeTo::create(seconds, holderOpacity));
        parts_.middleGroup->runAction(
            cocos2d::MoveTo::create(seconds, cocos2d::Vec2(middleX, parts_.middleGroup->getPositionY())));
    }
    // Once the groups have arrived, isPlayBarShown gives the final answer, and the images and
    // enabled buttons are set from it.
    scheduleOnce(CC_SCHEDULE_SELECTOR(MenuBar::_updateMenuBar), seconds);
}

// Pushes the left group out under the handle and brings the run button up against the handle. With
// the handle's right edge at 40 and a left group 400 wide, the left group goes to -360 and the
// middle group to 40.
void MenuBar::showPlayBar(bool animated) {
    if (parts_.leftGroup == nullptr) {
        return;
    }
    const float hx = handleRight();
    slidePlayBar(hx - parts_.leftGroup->getContentSize().width, hx, 0, 255, animated ? kSlideSeconds : 0.0f);
}

// The reverse: with the same numbers the left group returns to 40 and the middle group to 440.
void MenuBar::hidePlayBar(bool animated) {
    if (parts_.leftGroup == nullptr) {
        return;
    }
    const float hx = handleRight();
    slidePlayBar(hx, hx + parts_.leftGroup->getContentSize().width, 255, 0, animated ? kSlideSeconds : 0.0f);
}

void MenuBar::bouncePlayBarShown() {
    if (parts_.leftGroup == nullptr) {
        return;
    }
    // The left group's places are the middle group's minus its own width: the middle goes to hx +
    // 0.25 l and the left to hx - 0.75 l, so they stay joined throughout the bounce. Both fade to
    // about half and end with the left group transparent and the play-back bar opaque, just as
    // they started.
    const float hx = handleRight();
    const float l = parts_.leftGroup->getContentSize().width;
    const float y = 0.0f;
    using cocos2d::DelayTime;
    using cocos2d::FadeTo;
    using cocos2d::MoveTo;
    using cocos2d::Sequence;
    using cocos2d::Spawn;
    parts_.leftGroup->runAction(
        Sequence::create(Spawn::create(FadeTo::create(kBounceSeconds, 127),
                                       MoveTo::create(kBounceSeconds, {hx - 0.75f * l, y}), nullptr),
                         DelayTime::create(kBounceWaitSeconds),
                         Spawn::create(MoveTo::create(kBounceSeconds, {hx - l, y}),
                                       FadeTo::create(kBounceSeconds, 0), nullptr),
                         nullptr));
    parts_.middleGroup->runAction(Sequence::create(MoveTo::create(kBounceSeconds, {hx + 0.25f * l, y}),
                                                   DelayTime::create(kBounceWaitSeconds),
                                                   MoveTo::create(kBounceSeconds, {hx, y}), nullptr));
    parts_.playBarHolder->runAction(Sequence::create(FadeTo::create(kBounceSeconds, 127),
                                                     DelayTime::create(kBounceWaitSeconds),
                                                     FadeTo::create(kBounceSeconds, 255), nullptr));
}

void MenuBar::bouncePlayBarHidden() {
    if (parts_.leftGroup == nullptr) {
        return;
    }
    // The same bounce from the other end: the strip moves left by a quarter of the left group's
    // width and comes back, and the left group ends opaque with the play-back bar transparent. The
    // moves, waits and fades have equal lengths in the three actions, which keeps them in step.
    const float hx = handleRight();
    const float l = parts_.leftGroup->getContentSize().width;
    const float y = 0.0f;
    using cocos2d::DelayTime;
    using cocos2d::FadeTo;
    using cocos2d::MoveTo;
    using cocos2d::Sequence;
    using cocos2d::Spawn;
    parts_.leftGroup->runAction(Sequence::create(
        Spawn::create(FadeTo::create(kBounceSeconds, 127),
                      MoveTo::create(kBounceSeconds, {hx - 0.25f * l, y}), nullptr),
        DelayTime::create(kBounceWaitSeconds),
        Spawn::create(MoveTo::create(kBounceSeconds, {hx, y}), FadeTo::create(kBounceSeconds, 255), nullptr),
        nullptr));
    parts_.middleGroup->runAction(Sequence::create(MoveTo::create(kBounceSeconds, {hx + 0.75f * l, y}),
                                                   DelayTime::create(kBounceWaitSeconds),
                                                   MoveTo::create(kBounceSeconds, {hx + l, y}), nullptr));
    parts_.playBarHolder->runAction(Sequence::create(FadeTo::create(kBounceSeconds, 127),
                                                     DelayTime::create(kBounceWaitSeconds),
                                                     FadeTo::create(kBounceSeconds, 0), nullptr));
}

// ---- Indicators ------------------------------------------------------------------

void MenuBar::setConnected(bool connected) {
    if (connected == connected_) {
        return;
    }
    connected_ = connected;
    // No left group means the last build did not get that far, so a change of connection is used
    // to try a complete build again.
    if (parts_.leftGroup != nullptr) {
        updateMenuBar();
    } else {
        recreateMenuBar();
    }
}

// The level is stored even while nothing is connected; it then shows in the icon's colour at the
// next connection.
void MenuBar::setBatteryLevel(int level) {
    if (level == batteryLevel_) {
        return;
    }
    batteryLevel_ = level;
    updateConnectionIcon();
}

void MenuBar::updateConnectionIcon() {
    if (parts_.connectionIcon == nullptr) {
        return;
    }
    if (!connected_) {
        parts_.connectionIcon->setTexture("disconnectedIcon.png");
        // The colour tints the texture and stays on the sprite when the texture changes, so it has
        // to be set back to white or the old battery colour would remain.
        parts_.connectionIcon->setColor(cocos2d::Color3B::WHITE);
        return;
    }
    parts_.connectionIcon->setTexture("connectedIcon.png");
    // Levels 1 and 2 are red, 3 yellow and 4 green; for any other level the icon keeps its own
    // colours.
    switch (batteryLevel_) {
        case 1:
        case 2:
            parts_.connectionIcon->setColor(cocos2d::Color3B(255, 0, 0));
            break;
        case 3:
            parts_.connectionIcon->setColor(cocos2d::Color3B(255, 255, 0));
            break;
        case 4:
            parts_.connectionIcon->setColor(cocos2d::Color3B(0, 255, 0));
            break;
        default:
            parts_.connectionIcon->setColor(cocos2d::Color3B::WHITE);
            break;
    }
}

// Hides and shows by opacity alone, so the label keeps its place on the status button, and writes
// only if the value really changes.
void MenuBar::showLiveLabel() {
    if (parts_.liveLabel != nullptr && parts_.liveLabel->getOpacity() != 255) {
        parts_.liveLabel->setOpacity(255);
    }
}

void MenuBar::hideLiveLabel() {
    if (parts_.liveLabel != nullptr && parts_.liveLabel->getOpacity() != 0) {
        parts_.liveLabel->setOpacity(0);
    }
}

// Touches no node, only the flag; the wheels follow on the next update. Requests are not counted:
// after two calls to show, a single call to hide withdraws the wish.
void MenuBar::showBusyIndicator() {
    busyIndicatorRequested.store(true);
}

void MenuBar::hideBusyIndicator() {
    busyIndicatorRequested.store(false);
}

void MenuBar::applyBusyIndicator() {
    // The worker's wish, or long file work under way.
    const uint8_t opacity = busyIndicatorRequested.load() || BusyJob::isRunning() ? 255 : 0;
    // The wheels go on turning while transparent, so showing them needs nothing but an opacity.
    // The comparison spares a write on frames where nothing has changed.
    for (cocos2d::Sprite* wheel : {parts_.outerWheel.get(), parts_.innerWheel.get()}) {
        if (wheel != nullptr && wheel->getOpacity() != opacity) {
            wheel->setOpacity(opacity);
        }
    }
}

// Polling here keeps the changes to the wheels on the thread that draws, whichever thread made the
// request.
void MenuBar::update(float /*dt*/) {
    applyBusyIndicator();
}
