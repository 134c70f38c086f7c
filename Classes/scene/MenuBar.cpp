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
    if (textureHeight > 0.0f) {
        wheel->setScale((barHeight / 5.0f) / textureHeight);
    }
    wheel->setOpacity(0);
    wheel->runAction(cocos2d::RepeatForever::create(cocos2d::RotateBy::create(secondsPerTurn, degrees)));
    wheel->retain();
    return wheel;
}

template <typename T>
void releaseMember(T*& node) {
    if (node != nullptr) {
        node->release();
        node = nullptr;
    }
}

bool spectrumMode() {
    return AppState::getInstance()->commonSettings.spectrumMode != 0;
}

cocos2d::Rect visibleRect() {
    cocos2d::Director* director = cocos2d::Director::getInstance();
    return cocos2d::Rect(director->getVisibleOrigin(), director->getVisibleSize());
}

}  // namespace

std::atomic<bool> MenuBar::busyIndicatorRequested{false};

MenuBar::MenuBar() = default;

MenuBar::~MenuBar() {
    removeMembers();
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

void MenuBar::setSceneServices(SceneServices* services) {
    services_ = services;
    if (playMenuBar_ != nullptr) {
        playMenuBar_->setSceneServices(services);
    }
}

void MenuBar::removeMembers() {
    if (handleButton_ != nullptr) {
        handleButton_->removeFromParentAndCleanup(true);
    }
    for (cocos2d::Node* node : std::initializer_list<cocos2d::Node*>{leftGroup_, middleGroup_, rightGroup_,
                                                                      rightBackground_}) {
        if (node != nullptr) {
            node->removeFromParentAndCleanup(true);
        }
    }
    releaseMember(leftGroup_);
    releaseMember(middleGroup_);
    releaseMember(rightGroup_);
    releaseMember(handleButton_);
    releaseMember(modeButton_);
    releaseMember(cursorsButton_);
    releaseMember(measureButton_);
    releaseMember(triggerButton_);
    releaseMember(spacerButton_);
    releaseMember(demoButton_);
    releaseMember(settingsButton_);
    releaseMember(runButton_);
    releaseMember(switchButton_);
    releaseMember(statusButton_);
    releaseMember(outerWheel_);
    releaseMember(innerWheel_);
    releaseMember(connectionIcon_);
    releaseMember(liveLabel_);
    releaseMember(playBarHolder_);
    releaseMember(playMenuBar_);
    releaseMember(rightBackground_);
}

cocos2d::ui::Button* MenuBar::makeButton(const std::string& normal, const std::string& pressed, float scale) {
    cocos2d::ui::Button* button = cocos2d::ui::Button::create(normal, pressed);
    if (button == nullptr) {
        return nullptr;
    }
    const cocos2d::Size texture = button->getNormalTextureSize();
    button->ignoreContentAdaptWithSize(false);
    button->setContentSize(cocos2d::Size(texture.width * scale, texture.height * scale));
    button->retain();
    return button;
}

void MenuBar::setButtonTitle(cocos2d::ui::Button* button, const std::string& text, const std::string& fontPath,
                             const cocos2d::Color4B& colour, float fontSize) {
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
    title->setPosition(cocos2d::Vec2(size.width / 2.0f, size.height / 4.0f));
    const float width = title->getContentSize().width;
    title->setScale(width > 0.0f ? std::min(0.5f, (size.width - 2.0f) / width) : 0.5f);
}

void MenuBar::setButtonImages(cocos2d::ui::Button* button, const std::string& normal, const std::string& pressed,
                              const std::string& titleKey) {
    if (button == nullptr) {
        return;
    }
    button->loadTextureNormal(normal);
    button->loadTexturePressed(pressed);
    button->setTitleText(titleKey.empty() ? std::string() : localizedString(titleKey));
    placeTitle(button);
}

void MenuBar::recreateMenuBar() {
    removeMembers();
    const cocos2d::Size size = getContentSize();
    const float height = size.height;
    const float fontSize = height / 5.0f;
    const std::string bold = AppState::kBoldFontPath;
    // The items are made first and measured; then everything is sized and placed as the
    // geometry says.
    ToolBarGeometry::Measures measures;
    measures.width = size.width;
    measures.height = height;
    auto imageOf = [](cocos2d::ui::Button* button) {
        return button != nullptr ? ToolBarGeometry::Image(button->getNormalTextureSize()) : std::nullopt;
    };

    handleButton_ = cocos2d::ui::Button::create("FlyinUnselected.png");
    if (handleButton_ == nullptr) {
        return;
    }
    handleButton_->retain();
    measures.handle = handleButton_->getNormalTextureSize();
    const float f = ToolBarGeometry::buttonScale(measures);
    handleButton_->ignoreContentAdaptWithSize(false);
    handleButton_->setAnchorPoint(cocos2d::Vec2::ZERO);
    handleButton_->setPosition(cocos2d::Vec2::ZERO);
    handleButton_->setTouchEnabled(false);
    addChild(handleButton_, 1);
    auto* handleListener = cocos2d::EventListenerTouchOneByOne::create();
    handleListener->setSwallowTouches(true);
    handleListener->onTouchBegan = [this](cocos2d::Touch* t, cocos2d::Event* e) { return onTouchBegan(t, e); };
    handleListener->onTouchMoved = [this](cocos2d::Touch* t, cocos2d::Event* e) { onTouchMoved(t, e); };
    handleListener->onTouchEnded = [this](cocos2d::Touch* t, cocos2d::Event* e) { onTouchEnded(t, e); };
    handleListener->onTouchCancelled = [this](cocos2d::Touch* t, cocos2d::Event* e) { onTouchCancelled(t, e); };
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(handleListener, handleButton_);

    for (cocos2d::ui::Layout** group : {&leftGroup_, &middleGroup_, &rightGroup_}) {
        *group = cocos2d::ui::Layout::create();
        (*group)->retain();
        (*group)->setLayoutType(cocos2d::ui::Layout::Type::HORIZONTAL);
        addChild(*group);
    }

    auto menuButton = [&](const std::string& normal, const std::string& pressed, const char* titleKey) {
        cocos2d::ui::Button* button = makeButton(normal, pressed, f);
        if (button == nullptr) {
            return button;
        }
        leftGroup_->addChild(button);
        setButtonTitle(button, titleKey != nullptr ? localizedString(titleKey) : std::string(), bold, kTitleColour,
                       fontSize);
        button->addTouchEventListener([this, button](cocos2d::Ref*, cocos2d::ui::Widget::TouchEventType type) {
            if (type == cocos2d::ui::Widget::TouchEventType::ENDED) {
                onMenuButtonTouched(button);
            }
        });
        return button;
    };

    modeButton_ = menuButton("SpectrumIconUnselected.png", "SpectrumIconSelected.png", "MENU_BAR_SPECTRUM_BUTTON");
    measures.mode = imageOf(modeButton_);

    // The status items, placed on the status button below.
    connectionIcon_ = cocos2d::Sprite::create("connectedIcon.png");
    if (connectionIcon_ != nullptr) {
        connectionIcon_->retain();
        measures.connectionIcon = connectionIcon_->getContentSize();
    }
    liveLabel_ = cocos2d::ui::Text::create(localizedString("MENU_BAR_LIVE_TEXT"), bold, fontSize);
    if (liveLabel_ != nullptr) {
        liveLabel_->retain();
        liveLabel_->setTextColor(kTitleColour);
        measures.liveTextWidth = liveLabel_->getContentSize().width;
    }
    outerWheel_ = makeWheel("OuterWheel.png", height, kOuterWheelSecondsPerTurn, 360.0f);
    innerWheel_ = makeWheel("InnerWheel.png", height, kInnerWheelSecondsPerTurn, -360.0f);

    wideLayout_ = ToolBarGeometry::fitsWideLayout(measures);
    cursorsButton_ = menuButton("CursorIconUnselected.png", "CursorIconSelected.png", "MENU_BAR_CURSORS_BUTTON");
    measureButton_ = menuButton("MeasureIconUnselected.png", "MeasureIconSelected.png", "MENU_BAR_MEASURE_BUTTON");
    triggerButton_ = menuButton("TriggerIconUnselected.png", "TriggerIconSelected.png", "MENU_BAR_TRIGGER_BUTTON");
    if (wideLayout_) {
        spacerButton_ = cocos2d::ui::Button::create("BlankIcon.png", "BlankIcon.png");
        if (spacerButton_ != nullptr) {
            spacerButton_->retain();
            spacerButton_->ignoreContentAdaptWithSize(false);
            spacerButton_->setEnabled(false);
            leftGroup_->addChild(spacerButton_);
        }
    }
    if (wideLayout_) {
        demoButton_ = menuButton("DemoIconUnselected.png", "DemoIconSelected.png", "MENU_BAR_DEMO_BUTTON");
        settingsButton_ =
            menuButton("SettingsIconUnselected.png", "SettingsIconSelected.png", "MENU_BAR_SETTINGS_BUTTON");
    } else {
        demoButton_ = makeButton("DemoIconUnselected.png", "DemoIconSelected.png", f);
        if (demoButton_ != nullptr) {
            leftGroup_->addChild(demoButton_);
            setButtonTitle(demoButton_, localizedString("MENU_BAR_DEMO_BUTTON"), bold, kTitleColour, fontSize);
            demoButton_->addTouchEventListener([this](cocos2d::Ref* sender, cocos2d::ui::Widget::TouchEventType type) {
                onDemoSettingsTouched(sender, static_cast<int>(type));
            });
        }
    }
    measures.cursors = imageOf(cursorsButton_);
    measures.measure = imageOf(measureButton_);
    measures.trigger = imageOf(triggerButton_);
    measures.spacer = imageOf(spacerButton_);
    measures.demo = imageOf(demoButton_);
    measures.settings = imageOf(settingsButton_);

    runButton_ = makeButton("PauseIconUnselected.png", "PauseIconSelected.png", f);
    if (runButton_ != nullptr) {
        middleGroup_->addChild(runButton_);
        setButtonTitle(runButton_, localizedString("MENU_BAR_PAUSE_BUTTON"), bold, kTitleColour, fontSize);
        runButton_->setTouchEnabled(false);
        auto* runListener = cocos2d::EventListenerTouchOneByOne::create();
        runListener->setSwallowTouches(true);
        runListener->onTouchBegan = [this](cocos2d::Touch* t, cocos2d::Event* e) { return onRunTouchBegan(t, e); };
        runListener->onTouchMoved = [this](cocos2d::Touch* t, cocos2d::Event* e) { onRunTouchMoved(t, e); };
        runListener->onTouchEnded = [this](cocos2d::Touch* t, cocos2d::Event* e) { onRunTouchEnded(t, e); };
        runListener->onTouchCancelled = [this](cocos2d::Touch* t, cocos2d::Event* e) { onRunTouchCancelled(t, e); };
        getEventDispatcher()->addEventListenerWithSceneGraphPriority(runListener, runButton_);
    }
    measures.run = imageOf(runButton_);
    playBarHolder_ = cocos2d::ui::Widget::create();
    playBarHolder_->retain();
    playBarHolder_->ignoreContentAdaptWithSize(false);
    playBarHolder_->setCascadeOpacityEnabled(true);
    playMenuBar_ = PlayMenuBar::create();
    if (playMenuBar_ != nullptr) {
        playMenuBar_->retain();
        playMenuBar_->setSceneServices(services_);
        playMenuBar_->setPosition(cocos2d::Vec2::ZERO);
        playBarHolder_->addChild(playMenuBar_);
    }
    middleGroup_->addChild(playBarHolder_);

    switchButton_ = makeButton("SendrixIconUnselected.png", "SendrixIconSelected.png", f);
    if (switchButton_ != nullptr) {
        rightGroup_->addChild(switchButton_);
        setButtonTitle(switchButton_, localizedString("MENU_BAR_SWITCH_BUTTON"), bold, kTitleColour, fontSize);
        switchButton_->addTouchEventListener([this](cocos2d::Ref*, cocos2d::ui::Widget::TouchEventType type) {
            if (type == cocos2d::ui::Widget::TouchEventType::ENDED) {
                onSwitchTouched();
            }
        });
    }
    measures.switchButton = imageOf(switchButton_);
    statusButton_ = cocos2d::ui::Button::create("BlankIcon.png", "BlankIcon.png");
    if (statusButton_ != nullptr) {
        statusButton_->retain();
        statusButton_->ignoreContentAdaptWithSize(false);
    }
    measures.status = imageOf(statusButton_);

    const ToolBarGeometry geometry = ToolBarGeometry::compute(measures);
    handleButton_->setContentSize(geometry.handleSize);
    if (spacerButton_ != nullptr) {
        spacerButton_->setContentSize(geometry.spacerSize);
    }
    if (connectionIcon_ != nullptr) {
        connectionIcon_->setScale(geometry.connectionIconScale);
    }
    if (statusButton_ != nullptr) {
        statusButton_->setContentSize(geometry.statusSize);
        if (connectionIcon_ != nullptr) {
            connectionIcon_->setPosition(geometry.connectionIconCentre);
            statusButton_->addChild(connectionIcon_);
        }
        for (cocos2d::Sprite* wheel : {outerWheel_, innerWheel_}) {
            if (wheel != nullptr) {
                wheel->setPosition(geometry.wheelCentre);
                statusButton_->addChild(wheel);
            }
        }
        if (liveLabel_ != nullptr) {
            liveLabel_->setPosition(geometry.liveLabelCentre);
            liveLabel_->setScale(geometry.liveLabelScale);
            statusButton_->addChild(liveLabel_);
        }
        statusButton_->addTouchEventListener([this](cocos2d::Ref*, cocos2d::ui::Widget::TouchEventType type) {
            if (type == cocos2d::ui::Widget::TouchEventType::ENDED) {
                onStatusTouched();
            }
        });
        rightGroup_->addChild(statusButton_);
    }

    updateMenuBar();

    const float leftWidth = geometry.leftWidth;
    if (playMenuBar_ != nullptr) {
        playMenuBar_->setContentSize(cocos2d::Size(leftWidth, height));
        playMenuBar_->setNeedsLayout();
    }
    playBarHolder_->setContentSize(cocos2d::Size(leftWidth, height));
    leftGroup_->setContentSize(cocos2d::Size(leftWidth, height));
    leftGroup_->setIgnoreAnchorPointForPosition(false);
    leftGroup_->setAnchorPoint(cocos2d::Vec2::ZERO);
    leftGroup_->setPosition(cocos2d::Vec2(geometry.leftX, 0.0f));
    leftGroup_->setCascadeOpacityEnabled(true);
    middleGroup_->setContentSize(cocos2d::Size(geometry.runWidth, height));
    middleGroup_->setPosition(cocos2d::Vec2(geometry.middleX, 0.0f));
    middleGroup_->setCascadeOpacityEnabled(true);
    rightGroup_->setContentSize(cocos2d::Size(geometry.rightWidth, height));
    rightGroup_->setPosition(cocos2d::Vec2(geometry.rightX, 0.0f));
    rightGroup_->setLocalZOrder(3);
    rightGroup_->setCascadeOpacityEnabled(true);
    // The play-back bar lies right of the run button, under this and the right
    // group, until it is slid in.
    rightBackground_ = cocos2d::LayerColor::create(cocos2d::Color4B(0, 0, 0, 255), geometry.rightWidth, height);
    if (rightBackground_ != nullptr) {
        rightBackground_->retain();
        rightBackground_->setPosition(cocos2d::Vec2(geometry.rightX, 0.0f));
        addChild(rightBackground_, 2);
    }
    applyBusyIndicator();
}

float MenuBar::handleRight() const {
    return handleButton_ != nullptr ? handleButton_->getBoundingBox().getMaxX() : 0.0f;
}

float MenuBar::handleLeft() const {
    return handleButton_ != nullptr ? handleButton_->getBoundingBox().getMinX() : 0.0f;
}

float MenuBar::runButtonWidth() const {
    return runButton_ != nullptr ? runButton_->getBoundingBox().size.width : 0.0f;
}

bool MenuBar::isPlayBarShown() const {
    if (middleGroup_ == nullptr || rightGroup_ == nullptr) {
        return false;
    }
    return middleGroup_->getPositionX() <= (rightGroup_->getPositionX() + handleRight() - runButtonWidth()) / 2.0f;
}

void MenuBar::updateMenuBar() {
    if (leftGroup_ == nullptr) {
        return;
    }
    AppState* state = AppState::getInstance();
    const cocos2d::Rect visible = visibleRect();
    if (handleButton_ != nullptr) {
        const char* image = getPositionX() < visible.getMinX() + visible.size.width / 2.0f ? "FlyinUnselected.png"
                                                                                            : "FlyoutUnselected.png";
        handleButton_->loadTextures(image, image, image);
    }
    const bool spectrum = spectrumMode();
    if (!spectrum) {
        // The play-back bar belongs to the analyser: put it away at once.
        leftGroup_->setPositionX(handleRight());
        middleGroup_->setPositionX(handleRight() + leftGroup_->getContentSize().width);
    }
    updateConnectionIcon();

    if (spectrum) {
        setButtonImages(modeButton_, "SpectrumIconUnselected.png", "SpectrumIconSelected.png",
                        "MENU_BAR_SPECTRUM_BUTTON");
        setButtonImages(triggerButton_, "BlankIcon.png", "BlankIcon.png", "");
    } else {
        setButtonImages(modeButton_, "SendrixIconUnselected.png", "SendrixIconSelected.png", "MENU_BAR_POWER_BUTTON");
        setButtonImages(triggerButton_, "TriggerIconUnselected.png", "TriggerIconSelected.png",
                        "MENU_BAR_TRIGGER_BUTTON");
    }

    const bool playBarShown = spectrum && isPlayBarShown();
    if (!spectrum) {
        switch (state->runState) {
            case 0:
                setButtonImages(runButton_, "PauseIconUnselected.png", "PauseIconSelected.png",
                                "MENU_BAR_PAUSE_BUTTON");
                break;
            case 1:
                setButtonImages(runButton_, "PlayIconUnselected.png", "PlayIconSelected.png", "MENU_BAR_PLAY_BUTTON");
                break;
            case 2:
            case 3:
                setButtonImages(runButton_, "SingleShotIconUnselected.png", "SingleShotIconSelected.png",
                                "MENU_BAR_SINGLE_BUTTON");
                break;
            default:
                break;
        }
    } else if (playBarShown) {
        setButtonImages(runButton_, "CaptureFlyInUnselected.png", "CaptureFlyInSelected.png", "");
    } else {
        setButtonImages(runButton_, "CaptureFlyOutUnselected.png", "CaptureFlyOutSelected.png", "");
    }

    const bool settingsRole = wideLayout_ ? false : (showSettings_ || connected_);
    if (wideLayout_ && connected_) {
        setButtonImages(demoButton_, "BlankIcon.png", "BlankIcon.png", "");
    } else if (settingsRole) {
        setButtonImages(demoButton_, "SettingsIconUnselected.png", "SettingsIconSelected.png",
                        "MENU_BAR_SETTINGS_BUTTON");
    } else {
        setButtonImages(demoButton_, "DemoIconUnselected.png", "DemoIconSelected.png", "MENU_BAR_DEMO_BUTTON");
    }

    if (!spectrum) {
        setButtonImages(switchButton_, "SpectrumIconUnselected.png", "SpectrumIconSelected.png",
                        "MENU_BAR_SWITCH_BUTTON");
    } else if (playBarShown) {
        setButtonImages(switchButton_, "CaptureUnselected.png", "CaptureSelected.png", "MENU_BAR_CAPTURE_BUTTON");
    } else {
        setButtonImages(switchButton_, "SendrixIconUnselected.png", "SendrixIconSelected.png",
                        "MENU_BAR_SWITCH_BUTTON");
    }

    if (playMenuBar_ != nullptr) {
        playBarHolder_->setOpacity(playBarShown ? 255 : 0);
        leftGroup_->setOpacity(playBarShown ? 0 : 255);
        for (cocos2d::ui::Button* button : {modeButton_, cursorsButton_, measureButton_, triggerButton_, spacerButton_,
                                            demoButton_, settingsButton_}) {
            if (button != nullptr) {
                button->setEnabled(!playBarShown);
            }
        }
    }
}

void MenuBar::_updateMenuBar(float /*dt*/) {
    updateMenuBar();
}

void MenuBar::deselectAllButtons() {
    for (cocos2d::ui::Button* button : {modeButton_, cursorsButton_, measureButton_, triggerButton_, demoButton_,
                                        settingsButton_, switchButton_}) {
        if (button != nullptr) {
            button->setHighlighted(false);
        }
    }
}

void MenuBar::countAction() {
    AppState::getInstance()->usageCounters.add(UsageCounters::Action);
}

cocos2d::Rect MenuBar::anchorOf(cocos2d::ui::Widget* button) {
    const cocos2d::Rect box = button->getBoundingBox();
    cocos2d::Node* group = button->getParent();
    const cocos2d::Vec2 origin = group != nullptr ? group->convertToWorldSpace(box.origin) : box.origin;
    return cocos2d::Rect(origin, box.size);
}

void MenuBar::openMenu(MenuType menuType, cocos2d::ui::Button* button) {
    if (menuToggle_) {
        menuToggle_(menuType, anchorOf(button));
    }
}

void MenuBar::showAlert(const std::string& title, const std::string& message, const std::string& buttonTitle) {
    // Nobody answers the tool bar's alerts: they only tell why nothing happened.
    AlertViewLayer* alert = AlertViewLayer::create(title, message, "", {buttonTitle});
    if (alert != nullptr) {
        alert->show();
    }
}

// ---- Buttons -------------------------------------------------------------------

void MenuBar::onMenuButtonTouched(cocos2d::ui::Button* button) {
    AppState* state = AppState::getInstance();
    const bool spectrum = spectrumMode();
    MenuType menu = MenuType::None;
    if (button == modeButton_) {
        menu = spectrum ? MenuType::SpectrumMenu : MenuType::PowerMenu;
    } else if (button == cursorsButton_) {
        menu = MenuType::SpectrumCursors;
    } else if (button == measureButton_) {
        menu = spectrum ? MenuType::SpectrumMeasureMenu : MenuType::PowerMeasureMenu;
    } else if (button == triggerButton_) {
        if (spectrum) {
            return;
        }
        menu = MenuType::TriggerMenu;
    } else if (button == demoButton_) {
        if (state->accessoryConnected) {
            return;
        }
        menu = MenuType::DemoMenu;
    } else if (button == settingsButton_) {
        menu = MenuType::SettingsMenu;
    } else {
        return;
    }
    openMenu(menu, button);
    button->setHighlighted(true);
    countAction();
}

void MenuBar::onDemoSettingsTouched(cocos2d::Ref* /*sender*/, int type) {
    if (wideLayout_ || demoButton_ == nullptr) {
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
            unschedule(CC_SCHEDULE_SELECTOR(MenuBar::onDemoSettingsHold));
            const bool settings = showSettings_ || AppState::getInstance()->accessoryConnected;
            openMenu(settings ? MenuType::SettingsMenu : MenuType::DemoMenu, demoButton_);
            demoButton_->setHighlighted(true);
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

void MenuBar::onSwitchTouched() {
    if (switchButton_ == nullptr) {
        return;
    }
    AppState* state = AppState::getInstance();
    AccessoryCommunicationDelegate* session = services_ != nullptr ? services_->deviceSession() : nullptr;
    const bool spectrum = spectrumMode();
    bool openedCaptureMenu = false;
    if (spectrum && isPlayBarShown()) {
        openMenu(MenuType::HistoryMenu, switchButton_);
        switchButton_->setHighlighted(true);
        openedCaptureMenu = true;
    } else if (state->replayActive) {
        showAlert("", localizedString("MENU_BAR_SWITCH_DURING_PLAYBACK_ALERT_MSG"), localizedString("ALERTVIEW_OK"));
    } else if (spectrum) {
        if (state->accessoryConnected && !state->hardwareInfo.supportsPower) {
            showAlert("", localizedString("MENU_BAR_NO_POWER_MODE_ALERT_MSG"), localizedString("ALERTVIEW_OK"));
        } else {
            state->commonSettings.spectrumMode = 0;
            if (session != nullptr) {
                session->restartAcquisition(acquisition::kApplySettingsAndReset);
            }
        }
    } else {
        const HardwareInfo& info = state->hardwareInfo;
        if (state->accessoryConnected && !info.supportsSubGHz && !info.supports2p4GHz && !info.supports5GHz) {
            showAlert("", localizedString("MENU_BAR_NO_SPECTRUM_MODE_ALERT_MSG"), "OK");
        } else {
            // The analyser starts live, on the newest data, following it.
            const int64_t now = AppState::currentTimeMs();
            state->commonSettings.spectrumMode = 1;
            state->runState = 0;
            state->playbackPaused = 0;
            restartPlaybackClock(*state, now);
            if (services_ != nullptr) {
                services_->requestHistoryReload();
            }
            if (session != nullptr) {
                if (state->spectrumSettings.displayMode == 1) {
                    session->restartAcquisition(acquisition::kApplySettingsAndReset);
                } else {
                    session->restartAcquisitionWithScan(acquisition::kApplySettingsAndReset);
                }
            }
        }
    }
    if (!openedCaptureMenu) {
        switchButton_->setHighlighted(false);
    }
    state->powerTriggered = false;
    updateMenuBar();
    countAction();
}

void MenuBar::onStatusTouched() {
    AppState* state = AppState::getInstance();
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
    if (runButton_ == nullptr || getNumberOfRunningActions() > 0) {
        return false;
    }
    const cocos2d::Vec2 p = runButton_->convertTouchToNodeSpace(touch);
    const cocos2d::Size size = runButton_->getContentSize();
    if (!cocos2d::Rect(0.0f, 0.0f, size.width, size.height).containsPoint(p)) {
        return false;
    }
    touchStartMs_ = AppState::currentTimeMs();
    if (!spectrumMode()) {
        runHoldFired_ = false;
        scheduleOnce(CC_SCHEDULE_SELECTOR(MenuBar::onRunHold), kHoldSeconds);
    } else {
        unschedule(CC_SCHEDULE_SELECTOR(MenuBar::onRunHold));
    }
    runButton_->setHighlighted(true);
    return true;
}

void MenuBar::onRunTouchMoved(cocos2d::Touch* touch, cocos2d::Event* /*event*/) {
    if (runButton_ == nullptr) {
        return;
    }
    const cocos2d::Vec2 p = runButton_->convertTouchToNodeSpace(touch);
    const cocos2d::Size size = runButton_->getContentSize();
    runButton_->setHighlighted(cocos2d::Rect(0.0f, 0.0f, size.width, size.height).containsPoint(p));
    if (!spectrumMode() || leftGroup_ == nullptr) {
        return;
    }
    // The middle group follows the pointer between the play-back bar's two places,
    // the left group moving with it; the two cross-fade on the way.
    const float hx = handleRight();
    const float right = rightGroup_->getPositionX() - runButtonWidth();
    float middle = middleGroup_->getPositionX() + touch->getDelta().x;
    if (middle < hx) {
        middle = hx;
    } else if (middle > right) {
        middle = right;
    }
    middleGroup_->setPositionX(middle);
    leftGroup_->setPositionX(middle - leftGroup_->getContentSize().width);
    const float travel = right - hx;
    const float shownFraction = travel > 0.0f ? (middle - hx) / travel : 1.0f;
    leftGroup_->setOpacity(static_cast<uint8_t>(shownFraction * 255.0f));
    playBarHolder_->setOpacity(static_cast<uint8_t>((1.0f - shownFraction) * 255.0f));
}

void MenuBar::onRunTouchEnded(cocos2d::Touch* touch, cocos2d::Event* /*event*/) {
    unschedule(CC_SCHEDULE_SELECTOR(MenuBar::onRunHold));
    AppState* state = AppState::getInstance();
    if (!spectrumMode()) {
        AccessoryCommunicationDelegate* session = services_ != nullptr ? services_->deviceSession() : nullptr;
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
            if (session != nullptr) {
                session->stopAcquisition();
            }
        } else if (runState == 0) {
            if (session != nullptr) {
                session->resumeAcquisition(acquisition::kAsBefore);
            }
        }
    } else if (leftGroup_ != nullptr) {
        const int64_t elapsed = AppState::currentTimeMs() - touchStartMs_;
        const cocos2d::Vec2 moved = touch->getLocation() - touch->getStartLocation();
        const float t = tapTolerance();
        const bool tap = std::fabs(moved.x) <= t && std::fabs(moved.y) <= t;
        const float right = rightGroup_->getPositionX();
        const float middle = middleGroup_->getPositionX();
        if (elapsed <= kLongPressMs && tap) {
            if ((right + handleRight()) / 2.0f >= middle) {
                bouncePlayBarShown();
            } else {
                bouncePlayBarHidden();
            }
        } else if (elapsed <= kLongPressMs) {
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
    if (runButton_ != nullptr) {
        runButton_->setHighlighted(false);
    }
    countAction();
}

void MenuBar::onRunTouchCancelled(cocos2d::Touch* /*touch*/, cocos2d::Event* /*event*/) {
    unschedule(CC_SCHEDULE_SELECTOR(MenuBar::onRunHold));
    if (runButton_ != nullptr) {
        runButton_->setHighlighted(false);
    }
}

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
    return static_cast<float>(cocos2d::Device::getDPI()) * 0.02f;
}

float MenuBar::handleWidth() const {
    return handleButton_ != nullptr ? handleButton_->getBoundingBox().size.width : 0.0f;
}

float MenuBar::visiblePercent() const {
    const cocos2d::Rect visible = visibleRect();
    const float travel = visible.size.width - handleWidth();
    if (travel <= 0.0f) {
        return 100.0f;
    }
    return 100.0f - 100.0f * (getPositionX() - visible.getMinX()) / travel;
}

void MenuBar::slideTo(float x, float seconds) {
    if (seconds <= 0.0f) {
        setPositionX(x);
    } else {
        runAction(cocos2d::MoveTo::create(seconds, cocos2d::Vec2(x, getPositionY())));
    }
    scheduleOnce(CC_SCHEDULE_SELECTOR(MenuBar::_updateMenuBar), seconds);
}

void MenuBar::hide(bool animated) {
    const cocos2d::Rect visible = visibleRect();
    const float handle = handleButton_ != nullptr ? handleButton_->getContentSize().width : 0.0f;
    slideTo(visible.getMinX() + visible.size.width - handle, animated ? kSlideSeconds : 0.0f);
}

void MenuBar::show(bool animated) {
    slideTo(visibleRect().getMinX(), animated ? kSlideSeconds : 0.0f);
}

void MenuBar::bounceShown() {
    const cocos2d::Rect visible = visibleRect();
    const float y = getPositionY();
    runAction(cocos2d::Sequence::create(
        cocos2d::MoveTo::create(kBounceSeconds, cocos2d::Vec2(visible.getMinX() + 0.25f * visible.size.width, y)),
        cocos2d::DelayTime::create(kBounceWaitSeconds),
        cocos2d::MoveTo::create(kBounceSeconds, cocos2d::Vec2(visible.getMinX(), y)), nullptr));
}

void MenuBar::bounceHidden() {
    const cocos2d::Rect visible = visibleRect();
    const float y = getPositionY();
    const float handle = handleButton_ != nullptr ? handleButton_->getContentSize().width : 0.0f;
    runAction(cocos2d::Sequence::create(
        cocos2d::MoveTo::create(kBounceSeconds, cocos2d::Vec2(visible.getMinX() + 0.75f * visible.size.width, y)),
        cocos2d::DelayTime::create(kBounceWaitSeconds),
        cocos2d::MoveTo::create(kBounceSeconds, cocos2d::Vec2(visible.getMinX() + visible.size.width - handle, y)),
        nullptr));
}

bool MenuBar::onTouchBegan(cocos2d::Touch* touch, cocos2d::Event* /*event*/) {
    if (handleButton_ == nullptr || getNumberOfRunningActions() > 0) {
        return false;
    }
    const cocos2d::Vec2 p = handleButton_->convertTouchToNodeSpace(touch);
    const cocos2d::Size size = handleButton_->getContentSize();
    if (!cocos2d::Rect(0.0f, 0.0f, size.width, size.height).containsPoint(p)) {
        return false;
    }
    touchStartMs_ = AppState::currentTimeMs();
    return true;
}

void MenuBar::onTouchMoved(cocos2d::Touch* touch, cocos2d::Event* /*event*/) {
    const cocos2d::Rect visible = visibleRect();
    const float handle = handleButton_ != nullptr ? handleButton_->getContentSize().width : 0.0f;
    float x = getPositionX() + touch->getDelta().x;
    const float hiddenX = visible.getMinX() + visible.size.width - handle;
    if (x < visible.getMinX()) {
        x = visible.getMinX();
    } else if (x >= hiddenX) {
        x = hiddenX;
    }
    setPositionX(x);
}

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

void MenuBar::slidePlayBar(float leftX, float middleX, uint8_t leftOpacity, uint8_t holderOpacity, float seconds) {
    if (leftGroup_ == nullptr) {
        return;
    }
    if (seconds <= 0.0f) {
        leftGroup_->setPositionX(leftX);
        leftGroup_->setOpacity(leftOpacity);
        playBarHolder_->setOpacity(holderOpacity);
        middleGroup_->setPositionX(middleX);
    } else {
        leftGroup_->runAction(
            cocos2d::Spawn::create(cocos2d::MoveTo::create(seconds, cocos2d::Vec2(leftX, leftGroup_->getPositionY())),
                                   cocos2d::FadeTo::create(seconds, leftOpacity), nullptr));
        playBarHolder_->runAction(cocos2d::FadeTo::create(seconds, holderOpacity));
        middleGroup_->runAction(
            cocos2d::MoveTo::create(seconds, cocos2d::Vec2(middleX, middleGroup_->getPositionY())));
    }
    scheduleOnce(CC_SCHEDULE_SELECTOR(MenuBar::_updateMenuBar), seconds);
}

void MenuBar::showPlayBar(bool animated) {
    if (leftGroup_ == nullptr) {
        return;
    }
    const float hx = handleRight();
    slidePlayBar(hx - leftGroup_->getContentSize().width, hx, 0, 255, animated ? kSlideSeconds : 0.0f);
}

void MenuBar::hidePlayBar(bool animated) {
    if (leftGroup_ == nullptr) {
        return;
    }
    const float hx = handleRight();
    slidePlayBar(hx, hx + leftGroup_->getContentSize().width, 255, 0, animated ? kSlideSeconds : 0.0f);
}

void MenuBar::bouncePlayBarShown() {
    if (leftGroup_ == nullptr) {
        return;
    }
    const float hx = handleRight();
    const float l = leftGroup_->getContentSize().width;
    const float y = 0.0f;
    using cocos2d::DelayTime;
    using cocos2d::FadeTo;
    using cocos2d::MoveTo;
    using cocos2d::Sequence;
    using cocos2d::Spawn;
    leftGroup_->runAction(Sequence::create(
        Spawn::create(FadeTo::create(kBounceSeconds, 127), MoveTo::create(kBounceSeconds, {hx - 0.75f * l, y}),
                      nullptr),
        DelayTime::create(kBounceWaitSeconds),
        Spawn::create(MoveTo::create(kBounceSeconds, {hx - l, y}), FadeTo::create(kBounceSeconds, 0), nullptr),
        nullptr));
    middleGroup_->runAction(Sequence::create(MoveTo::create(kBounceSeconds, {hx + 0.25f * l, y}),
                                             DelayTime::create(kBounceWaitSeconds),
                                             MoveTo::create(kBounceSeconds, {hx, y}), nullptr));
    playBarHolder_->runAction(Sequence::create(FadeTo::create(kBounceSeconds, 127),
                                               DelayTime::create(kBounceWaitSeconds),
                                               FadeTo::create(kBounceSeconds, 255), nullptr));
}

void MenuBar::bouncePlayBarHidden() {
    if (leftGroup_ == nullptr) {
        return;
    }
    const float hx = handleRight();
    const float l = leftGroup_->getContentSize().width;
    const float y = 0.0f;
    using cocos2d::DelayTime;
    using cocos2d::FadeTo;
    using cocos2d::MoveTo;
    using cocos2d::Sequence;
    using cocos2d::Spawn;
    leftGroup_->runAction(Sequence::create(
        Spawn::create(FadeTo::create(kBounceSeconds, 127), MoveTo::create(kBounceSeconds, {hx - 0.25f * l, y}),
                      nullptr),
        DelayTime::create(kBounceWaitSeconds),
        Spawn::create(MoveTo::create(kBounceSeconds, {hx, y}), FadeTo::create(kBounceSeconds, 255), nullptr),
        nullptr));
    middleGroup_->runAction(Sequence::create(MoveTo::create(kBounceSeconds, {hx + 0.75f * l, y}),
                                             DelayTime::create(kBounceWaitSeconds),
                                             MoveTo::create(kBounceSeconds, {hx + l, y}), nullptr));
    playBarHolder_->runAction(Sequence::create(FadeTo::create(kBounceSeconds, 127),
                                               DelayTime::create(kBounceWaitSeconds),
                                               FadeTo::create(kBounceSeconds, 0), nullptr));
}

// ---- Indicators ------------------------------------------------------------------

void MenuBar::setConnected(bool connected) {
    if (connected == connected_) {
        return;
    }
    connected_ = connected;
    if (leftGroup_ != nullptr) {
        updateMenuBar();
    } else {
        recreateMenuBar();
    }
}

void MenuBar::setBatteryLevel(int level) {
    if (level == batteryLevel_) {
        return;
    }
    batteryLevel_ = level;
    updateConnectionIcon();
}

void MenuBar::updateConnectionIcon() {
    if (connectionIcon_ == nullptr) {
        return;
    }
    if (!connected_) {
        connectionIcon_->setTexture("disconnectedIcon.png");
        connectionIcon_->setColor(cocos2d::Color3B::WHITE);
        return;
    }
    connectionIcon_->setTexture("connectedIcon.png");
    switch (batteryLevel_) {
        case 1:
        case 2:
            connectionIcon_->setColor(cocos2d::Color3B(255, 0, 0));
            break;
        case 3:
            connectionIcon_->setColor(cocos2d::Color3B(255, 255, 0));
            break;
        case 4:
            connectionIcon_->setColor(cocos2d::Color3B(0, 255, 0));
            break;
        default:
            connectionIcon_->setColor(cocos2d::Color3B::WHITE);
            break;
    }
}

void MenuBar::showLiveLabel() {
    if (liveLabel_ != nullptr && liveLabel_->getOpacity() != 255) {
        liveLabel_->setOpacity(255);
    }
}

void MenuBar::hideLiveLabel() {
    if (liveLabel_ != nullptr && liveLabel_->getOpacity() != 0) {
        liveLabel_->setOpacity(0);
    }
}

void MenuBar::showBusyIndicator() {
    busyIndicatorRequested.store(true);
}

void MenuBar::hideBusyIndicator() {
    busyIndicatorRequested.store(false);
}

void MenuBar::applyBusyIndicator() {
    // The worker's wish, or long file work under way.
    const uint8_t opacity = busyIndicatorRequested.load() || BusyJob::isRunning() ? 255 : 0;
    for (cocos2d::Sprite* wheel : {outerWheel_, innerWheel_}) {
        if (wheel != nullptr && wheel->getOpacity() != opacity) {
            wheel->setOpacity(opacity);
        }
    }
}

void MenuBar::update(float /*dt*/) {
    applyBusyIndicator();
}

