#include "wifi/AccountMenu.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "2d/Scene.h"
#include "base/Director.h"
#include "base/Utf8.h"
#include "core/AppState.h"
#include "core/Formatting.h"
#include "core/HardwareInfo.h"
#include "core/Localization.h"
#include "core/SpinLockGuard.h"
#include "display/SceneServices.h"
#include "scene/MenuController.h"
#include "ui/Button.h"
#include "ui/Layout.h"
#include "ui/Text.h"
#include "wifi/SsidText.h"

namespace {

using cocos2d::ui::Button;
using cocos2d::ui::Layout;
using cocos2d::ui::Text;

// The grading pass needs this many sweeps of the band.
constexpr std::size_t kSweepsForGrading = 100;

// Cuts at a byte count, moved onto character boundaries: the head never ends inside a
// character and the tail never starts inside one (the text is well-formed UTF-8).
std::string cutInTheMiddleByBytes(const std::string& text, std::size_t threshold, std::size_t head,
                                  std::size_t tail) {
    if (text.size() < threshold) {
        return text;
    }
    const std::vector<std::size_t> bounds = cocos2d::utf8::characterBoundaries(text);
    std::size_t headEnd = 0;
    std::size_t tailStart = text.size();
    for (std::size_t bound : bounds) {
        if (bound <= head) {
            headEnd = bound;
        }
        if (bound >= text.size() - tail && bound < tailStart) {
            tailStart = bound;
        }
    }
    return text.substr(0, headEnd) + "..." + text.substr(tailStart);
}

bool allZero(const std::array<uint8_t, 6>& bssid) {
    return std::all_of(bssid.begin(), bssid.end(), [](uint8_t b) { return b == 0; });
}

void countAction() {
    AppState::getInstance()->usageCounters.add(UsageCounters::Action);
}

SceneServices* runningScene() {
    return dynamic_cast<SceneServices*>(cocos2d::Director::getInstance()->getRunningScene());
}

}  // namespace

AccountMenu::~AccountMenu() {
    forgetWaitAlerts();
    for (cocos2d::Ref* node : std::initializer_list<cocos2d::Ref*>{
             nameRow_, addressRow_, accessPointRow_, generateRow_, nameTitle_, addressTitle_, accessPointTitle_,
             nameButton_, addressButton_, accessPointButton_, generateButton_}) {
        if (node != nullptr) {
            node->release();
        }
    }
}

// ---- Building ---------------------------------------------------------------------

Button* AccountMenu::makeButton(const std::string& title, void (AccountMenu::*action)()) {
    Button* button = createButton(title, getFontSize());
    button->retain();
    button->addTouchEventListener([this, action](cocos2d::Ref*, cocos2d::ui::Widget::TouchEventType type) {
        if (type == cocos2d::ui::Widget::TouchEventType::ENDED) {
            (this->*action)();
        }
    });
    return button;
}

Layout* AccountMenu::addTitledRow(const char* titleKey, const std::string& buttonTitle, void (AccountMenu::*action)(),
                                  Text** title, Button** button) {
    Layout* row = createRowLayout();
    row->retain();
    addRow(row);
    *title = createText(localizedString(titleKey), getFontSize());
    (*title)->retain();
    row->addChild(*title);
    *button = makeButton(buttonTitle, action);
    row->addChild(*button);
    return row;
}

bool AccountMenu::init() {
    if (!MenuLayer::init()) {
        return false;
    }
    nameRow_ = addTitledRow("ACCOUNT_MENU_NAME_TITLE", localizedString("ACCOUNT_MENU_NAME_BUTTON"),
                            &AccountMenu::editName, &nameTitle_, &nameButton_);
    addressRow_ = addTitledRow("ACCOUNT_MENU_ADDRESS_TITLE", localizedString("ACCOUNT_MENU_ADDRESS_BUTTON"),
                               &AccountMenu::editAddress, &addressTitle_, &addressButton_);
    accessPointRow_ = addTitledRow("ACCOUNT_MENU_SSID_TITLE", localizedString("ACCOUNT_MENU_SSID_BUTTON"),
                                   &AccountMenu::chooseAccessPoint, &accessPointTitle_, &accessPointButton_);
    generateRow_ = createRowLayout();
    generateRow_->retain();
    addRow(generateRow_);
    generateButton_ =
        makeButton(localizedString("ACCOUNT_MENU_GENERATE_REPORT_BUTTON"), &AccountMenu::generateReport);
    generateRow_->addChild(generateButton_);
    return true;
}

float AccountMenu::preferredWidth(int /*deviceClass*/) {
    const float visible = cocos2d::Director::getInstance()->getVisibleSize().width;
    switch (AppState::getInstance()->deviceClass) {
        case 0:
            return 0.75f * visible;
        case 1:
            return 0.5f * visible;
        case 2:
            return 0.4f * visible;
        default:
            return 384.0f;
    }
}

void AccountMenu::layoutRow(Layout* row) {
    MenuLayer::layoutRow(row);
    const float inner = getContentSize().width - getMargins().left - getMargins().right;
    if (row == generateRow_) {
        setWidgetWidth(generateButton_, inner);
        return;
    }
    Text* title = row == nameRow_ ? nameTitle_ : row == addressRow_ ? addressTitle_ : row == accessPointRow_ ? accessPointTitle_ : nullptr;
    Button* button = row == nameRow_ ? nameButton_ : row == addressRow_ ? addressButton_ : row == accessPointRow_ ? accessPointButton_ : nullptr;
    if (title == nullptr || button == nullptr) {
        return;
    }
    // One title column for the three rows, as wide as the name's title and a space.
    const float column =
        createText(localizedString("ACCOUNT_MENU_NAME_TITLE") + " ", getFontSize())->getContentSize().width;
    title->ignoreContentAdaptWithSize(false);
    setWidgetWidth(title, column);
    setWidgetWidth(button, inner - (getItemSpacing() + column));
}

void AccountMenu::updateLayout() {
    MenuLayer::updateLayout();
}

// ---- Refresh --------------------------------------------------------------------

void AccountMenu::refreshFromState() {
    MenuLayer::refreshFromState();
    setButtonSelected(addressButton_, false);
    setButtonSelected(accessPointButton_, false);
    const AppState* state = AppState::getInstance();
    nameButton_->setTitleText(accountButtonTitle(state->accountName));
    addressButton_->setTitleText(accountButtonTitle(state->accountAddress));

    const SelectedAccessPoint& selected = state->selectedAccessPoint;
    const std::string hidden = localizedString("ACCOUNT_MENU_HIDDEN_SSID");
    const int index = indexOfAccessPoint(&selected.bssid);
    std::string title;
    if (index >= 0) {
        const AccessPoint& point = accessPoints_[static_cast<std::size_t>(index)];
        title = accessPointButtonTitle(point.ssid.data(), std::min<std::size_t>(point.ssidLength, point.ssid.size()),
                                       hidden);
    } else if (!allZero(selected.bssid)) {
        title = accessPointButtonTitle(selected.ssid.data(),
                                       std::min<std::size_t>(selected.ssidLength, selected.ssid.size()), hidden);
    } else {
        title = localizedString("ACCOUNT_MENU_SELECT_ACCESS_POINT");
    }
    accessPointButton_->setTitleText(title);
    // The titles changed the buttons' text; the row widths are set again.
    setNeedsLayout();
}

// ---- Name and address ---------------------------------------------------------------

void AccountMenu::editName() {
    openTextEntry(NameInput);
}

void AccountMenu::editAddress() {
    openTextEntry(AddressInput);
}

void AccountMenu::openTextEntry(Input input) {
    activeInput_ = input;
    auto* entry = new (std::nothrow) LabelInputMenu();
    if (entry != nullptr && !entry->init()) {
        entry->release();
        entry = nullptr;
    }
    if (entry != nullptr) {
        entry->autorelease();
        entry->setDelegate(this);
        MenuController::getInstance()->addMenu(entry, cocos2d::Rect::ZERO);
        // It hangs from 20 points below the top centre of the visible area.
        cocos2d::Director* director = cocos2d::Director::getInstance();
        const cocos2d::Vec2 origin = director->getVisibleOrigin();
        const cocos2d::Size visible = director->getVisibleSize();
        entry->setIgnoreAnchorPointForPosition(false);
        entry->setAnchorPoint(cocos2d::Vec2(0.5f, 1.0f));
        entry->setPosition(cocos2d::Vec2(origin.x + visible.width / 2, origin.y + visible.height - 20.0f));
        const AppState* state = AppState::getInstance();
        if (input == NameInput) {
            entry->setText(state->accountName);
            entry->setTitle(localizedString("ACCOUNT_MENU_NAME_LABEL_INPUT_TITLE"));
            entry->setPlaceholder(localizedString("ACCOUNT_MENU_NAME_LABEL_INPUT_PLACEHOLDER"));
        } else {
            entry->setText(state->accountAddress);
            entry->setTitle(localizedString("ACCOUNT_MENU_ADDRESS_LABEL_INPUT_TITLE"));
            entry->setPlaceholder(localizedString("ACCOUNT_MENU_ADDRESS_LABEL_INPUT_PLACEHOLDER"));
        }
    } else {
        activeInput_ = NoInput;
    }
    setNeedsRefresh();
    countAction();
}

void AccountMenu::labelInputMenuDidFinish(LabelInputMenu* menu) {
    const std::string text = menu != nullptr ? menu->getText() : std::string();
    AppState* state = AppState::getInstance();
    if (activeInput_ == AddressInput) {
        state->accountAddress = text;
    } else if (activeInput_ == NameInput) {
        if (isValidAccountName(text)) {
            state->accountName = text;
        } else {
            showInformation("ACCOUNT_MENU_INVALID_CHARACTER_ALERT_TITLE", "ACCOUNT_MENU_INVALID_CHARACTER_ALERT_MSG");
        }
    }
    activeInput_ = NoInput;
    setNeedsRefresh();
}

// ---- Access-point picker ------------------------------------------------------------

void AccountMenu::chooseAccessPoint() {
    auto* picker = new (std::nothrow) PickerViewMenu();
    if (picker != nullptr && !picker->init()) {
        picker->release();
        picker = nullptr;
    }
    if (picker != nullptr) {
        picker->autorelease();
        picker->setDataSource(this);
        picker->setDelegate(this);
        // Sizing lays the picker out, which asks for its components and so rebuilds the list.
        MenuController::getInstance()->addMenu(picker, cocos2d::Rect::ZERO);
        const int index = indexOfAccessPoint(&AppState::getInstance()->selectedAccessPoint.bssid);
        picker->selectRows({index < 0 ? 0 : index});
    }
    setNeedsRefresh();
    countAction();
}

void AccountMenu::rebuildAccessPointList() {
    accessPoints_.clear();
    AppState* state = AppState::getInstance();
    const int32_t band = state->spectrumSettings.band;
    if (band != 0 && band != 1) {
        return;
    }
    SpinLockGuard lock(state->accessPointListLock);
    for (const auto& point : state->accessPoints) {
        if (point && point->band == band) {
            accessPoints_.push_back(*point);
        }
    }
}

int AccountMenu::indexOfAccessPoint(const std::array<uint8_t, 6>* bssid) const {
    if (bssid == nullptr) {
        return -1;
    }
    for (std::size_t i = 0; i < accessPoints_.size(); ++i) {
        if (accessPoints_[i].bssid == *bssid) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

unsigned AccountMenu::numberOfComponents() {
    rebuildAccessPointList();
    return 1;
}

unsigned AccountMenu::numberOfRowsInComponent(unsigned /*component*/) {
    return static_cast<unsigned>(accessPoints_.size());
}

std::string AccountMenu::titleForRow(unsigned /*component*/, unsigned row) {
    if (row >= accessPoints_.size()) {
        return "UNKNOWN";
    }
    return accessPointRowTitle(accessPoints_[row], localizedString("ACCOUNT_MENU_HIDDEN_SSID"));
}

void AccountMenu::pickerViewDidSelect(PickerViewMenu* picker) {
    const std::vector<int32_t> rows = picker != nullptr ? picker->selectedRows() : std::vector<int32_t>();
    if (!rows.empty()) {
        SelectedAccessPoint& selected = AppState::getInstance()->selectedAccessPoint;
        // A row past the list (an empty list) chooses a blank record: the selection is cleared.
        const AccessPoint blank;
        const AccessPoint& chosen =
            rows[0] >= 0 && static_cast<std::size_t>(rows[0]) < accessPoints_.size() ? accessPoints_[rows[0]] : blank;
        const std::size_t length = std::min<std::size_t>(chosen.ssidLength, selected.ssid.size());
        selected.bssid = chosen.bssid;
        selected.ssid.fill(0);
        std::copy_n(chosen.ssid.begin(), length, selected.ssid.begin());
        selected.ssidLength = static_cast<uint8_t>(length);
    }
    setNeedsRefresh();
}

// ---- The report -----------------------------------------------------------------------

void AccountMenu::generateReport() {
    AppState* state = AppState::getInstance();
    const SelectedAccessPoint& selected = state->selectedAccessPoint;
    const int32_t band = state->spectrumSettings.band;

    bool found = false;
    bool sameBand = false;
    bool graded = false;
    if (!allZero(selected.bssid)) {
        SpinLockGuard lock(state->accessPointListLock);
        for (const auto& point : state->accessPoints) {
            if (point && point->bssid == selected.bssid) {
                found = true;
                sameBand = point->band == band;
                graded = point->isGraded;
                break;
            }
        }
    }

    if (!state->accessoryConnected && state->demoSettings.internalHardware) {
        showInformation("ACCOUNT_MENU_INTERNAL_HDWR_ALERT_TITLE", "ACCOUNT_MENU_INTERNAL_HDWR_ALERT_MSG");
    } else if (allZero(selected.bssid)) {
        showInformation("ACCOUNT_MENU_NO_SSID_ALERT_TITLE", "ACCOUNT_MENU_NO_SSID_ALERT_MSG");
    } else if (band != 0 && band != 1) {
        showInformation("ACCOUNT_MENU_WRONG_BAND_ALERT_TITLE", "ACCOUNT_MENU_WRONG_BAND_ALERT_MSG");
    } else if (!found) {
        showInformation("ACCOUNT_MENU_SSID_ABSENT_ALERT_TITLE", "ACCOUNT_MENU_SSID_ABSENT_ALERT_MSG");
    } else if (!sameBand) {
        showInformation("ACCOUNT_MENU_SSID_BAND_WRONG_ALERT_TITLE",
                        band == 1 ? "ACCOUNT_MENU_SSID_BAND_WRONG_5GHZ_ALERT_MSG"
                                  : "ACCOUNT_MENU_SSID_BAND_WRONG_2_4GHZ_ALERT_MSG");
    } else if (graded) {
        if (SceneServices* scene = runningScene()) {
            scene->performSiteEvaluationSequence();
        }
    } else {
        std::size_t sweeps = 0;
        {
            // The worker appends to the band's sweeps under this lock.
            SpinLockGuard lock(state->measurementDataLock);
            sweeps = (band == 1 ? state->spectrum5GHz : state->spectrum2p4GHz).sweeps.size();
        }
        const float perSweep =
            state->hardwareInfo.sweepSeconds[band == 1 ? HardwareInfo::Band5GHz : HardwareInfo::Band2p4GHz];
        const WaitDecision wait = waitForGrading(sweeps, perSweep);
        if (wait.pendingAtOnce) {
            state->siteEvaluationPending = true;
        } else {
            showWaitAlert(wait.seconds);
        }
    }
    setNeedsRefresh();
    countAction();
}

AccountMenu::WaitDecision AccountMenu::waitForGrading(std::size_t sweeps, float sweepSeconds) {
    if (sweeps >= kSweepsForGrading) {
        return {true, 0.0f};
    }
    const float seconds = static_cast<float>(kSweepsForGrading - sweeps) * sweepSeconds;
    if (seconds > 0.0f) {
        return {false, seconds};
    }
    return {true, 0.0f};
}

void AccountMenu::showInformation(const char* titleKey, const char* messageKey) {
    if (AlertViewLayer* alert = AlertViewLayer::create(localizedString(titleKey), localizedString(messageKey), "",
                                                       {localizedString("ALERTVIEW_OK")})) {
        alert->show();
    }
}

void AccountMenu::showWaitAlert(float seconds) {
    const std::string whole = formatFixed(0, std::ceil(seconds));
    AlertViewLayer* alert = AlertViewLayer::create(
        localizedString("ACCOUNT_MENU_WAIT_FOR_UTILIZATION_ALERT_TITLE"),
        formatString(localizedString("ACCOUNT_MENU_WAIT_FOR_UTILIZATION_ALERT_MSG").c_str(), whole.c_str()),
        localizedString("ALERTVIEW_CANCEL"), {localizedString("ALERTVIEW_WAIT")});
    if (alert == nullptr) {
        return;
    }
    alert->retain();
    waitAlerts_.push_back(alert);
    alert->setDelegate(this);
    alert->show();
}

void AccountMenu::alertViewDidDismissWithButtonIndex(AlertViewLayer* alert, int buttonIndex) {
    auto it = std::find(waitAlerts_.begin(), waitAlerts_.end(), alert);
    if (it == waitAlerts_.end()) {
        return;
    }
    (*it)->setDelegate(nullptr);
    (*it)->release();
    waitAlerts_.erase(it);
    if (buttonIndex >= 0) {
        AppState::getInstance()->siteEvaluationPending = true;
    }
}

void AccountMenu::forgetWaitAlerts() {
    for (AlertViewLayer* alert : waitAlerts_) {
        alert->setDelegate(nullptr);
        alert->release();
    }
    waitAlerts_.clear();
}

// ---- Titles -----------------------------------------------------------------------------

std::string AccountMenu::accountButtonTitle(const std::string& text) {
    if (text.empty()) {
        return " ";
    }
    const uint64_t length = utf8Length(text);
    if (length >= 18) {
        return utf8Substring(text, 0, 7) + "..." + utf8Substring(text, length - 7, 7);
    }
    return text;
}

std::string AccountMenu::accessPointButtonTitle(const uint8_t* ssid, std::size_t length,
                                                const std::string& hiddenTitle) {
    const std::string name = length == 0 ? hiddenTitle : ssidDisplayText(ssid, length);
    return cutInTheMiddleByBytes(name, 26, 11, 11);
}

std::string AccountMenu::accessPointRowTitle(const AccessPoint& point, const std::string& hiddenTitle) {
    const std::size_t length = std::min<std::size_t>(point.ssidLength, point.ssid.size());
    const std::string name = length == 0 ? hiddenTitle : ssidDisplayText(point.ssid.data(), length);
    return cutInTheMiddleByBytes(name + " [" + bssidText(point.bssid) + "]", 30, 4, 23);
}

std::string AccountMenu::bssidText(const std::array<uint8_t, 6>& bssid) {
    return formatString("%02x:%02x:%02x:%02x:%02x:%02x", bssid[0], bssid[1], bssid[2], bssid[3], bssid[4],
                        bssid[5]);
}

bool AccountMenu::isValidAccountName(const std::string& name) {
    return name.find_first_of("/\\\x7F") == std::string::npos;
}
