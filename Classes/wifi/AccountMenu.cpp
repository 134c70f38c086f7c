/*
 * Builds a panel of four rows whose buttons read their titles from AppState and write the user's
 * choices back to it. Text entry and picker each open above the panel and return through delegate
 * callbacks; activeInput_ remembers which text is being edited, and accessPoints_ is the copied
 * list that the picker's row numbers index. The report button checks the selection against the
 * live access-point list, then shows an alert, starts the evaluation through the running scene, or
 * sets siteEvaluationPending, at once or after the wait alert. Data shared with the worker is read
 * under its spin locks.
 */
#include "wifi/AccountMenu.h"

#include <algorithm>
#include <cmath>

#include "2d/Scene.h"
#include "base/Director.h"
#include "base/Utf8.h"
#include "core/AppState.h"
#include "core/Formatting.h"
#include "core/HardwareInfo.h"
#include "core/Localization.h"
#include "core/SpinLockGuard.h"
#include "display/SceneServices.h"
#include "ui/Button.h"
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
    // Both callers pass a threshold larger than the tail, so the subtraction of the tail from the
    // size below cannot wrap.
    if (text.size() < threshold) {
        return text;
    }
    const std::vector<std::size_t> bounds = cocos2d::utf8::characterBoundaries(text);
    std::size_t headEnd = 0;
    std::size_t tailStart = text.size();
    // The head ends at the last boundary not past `head`, and the tail starts at the first
    // boundary inside the last `tail` bytes. With nine three-byte characters (27 bytes) and 11
    // bytes for each part, the head ends at 9 and the tail starts at 18, so three whole characters
    // stay on each side.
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

// An all-zero BSSID stands for "no access point chosen" in the button's title and in the report's
// checks.
bool allZero(const std::array<uint8_t, 6>& bssid) {
    return std::all_of(bssid.begin(), bssid.end(), [](uint8_t b) { return b == 0; });
}

void countAction() {
    AppState::getInstance()->usageCounters.add(UsageCounters::Action);
}

// Null when no scene runs or when the running one does not implement SceneServices, so callers
// must test the result.
SceneServices* runningScene() {
    return dynamic_cast<SceneServices*>(cocos2d::Director::getInstance()->getRunningScene());
}

}  // namespace

AccountMenu::~AccountMenu() {
    forgetWaitAlerts();
}

namespace {

const PerSize<PanelWidth> kAccountMenuWidths = {
    .byClass = {{.share = 0.75f}, {.share = 0.5f}, {.share = 0.4f}, {.points = 384.0f}},
    .other = {.points = 384.0f},
};

}  // namespace

bool AccountMenu::init() {
    if (!MenuLayer::init()) {
        return false;
    }
    setPanelWidths(kAccountMenuWidths);
    // The title callbacks below capture this pointer, not the texts, so each run reads the account
    // data as it then stands.
    const AppState* state = AppState::getInstance();
    // One title column for the three rows, as wide as the name's title and a space.
    const WidthRule titleColumn = [](const RowMetrics& m) {
        return textWidth(localizedString("ACCOUNT_MENU_NAME_TITLE") + " ", m.fontSize);
    };
    declareRow()
        .text(localizedString("ACCOUNT_MENU_NAME_TITLE"))
        .width(titleColumn)
        .into(nameTitle_)
        .button(localizedString("ACCOUNT_MENU_NAME_BUTTON"), [this] { editName(); })
        .shows([state] { return accountButtonTitle(state->accountName); })
        .into(nameButton_);
    declareRow()
        .text(localizedString("ACCOUNT_MENU_ADDRESS_TITLE"))
        .width(titleColumn)
        .button(localizedString("ACCOUNT_MENU_ADDRESS_BUTTON"), [this] { editAddress(); })
        .look(ButtonLook::Normal)
        .shows([state] { return accountButtonTitle(state->accountAddress); })
        .into(addressButton_);
    declareRow()
        .text(localizedString("ACCOUNT_MENU_SSID_TITLE"))
        .width(titleColumn)
        .button(localizedString("ACCOUNT_MENU_SSID_BUTTON"), [this] { chooseAccessPoint(); })
        .look(ButtonLook::Normal)
        .shows([this] { return accessPointTitle(); })
        .into(accessPointButton_);
    declareRow()
        .button(localizedString("ACCOUNT_MENU_GENERATE_REPORT_BUTTON"), [this] { generateReport(); })
        .into(generateButton_);
    return true;
}

// ---- Refresh --------------------------------------------------------------------

void AccountMenu::refreshFromState() {
    MenuLayer::refreshFromState();
    // The titles changed the buttons' text; the row widths are set again.
    setNeedsLayout();
}

std::string AccountMenu::accessPointTitle() const {
    const SelectedAccessPoint& selected = AppState::getInstance()->selectedAccessPoint;
    const std::string hidden = localizedString("ACCOUNT_MENU_HIDDEN_SSID");
    // The list copied for the picker is tried first. An access point that is not in it, because
    // the band changed or the picker has not been opened yet, is named from the SSID stored with
    // the selection.
    const int index = indexOfAccessPoint(&selected.bssid);
    if (index >= 0) {
        const AccessPoint& point = accessPoints_[static_cast<std::size_t>(index)];
        return accessPointButtonTitle(point.ssid.data(),
                                      std::min<std::size_t>(point.ssidLength, point.ssid.size()), hidden);
    }
    if (!allZero(selected.bssid)) {
        return accessPointButtonTitle(
            selected.ssid.data(), std::min<std::size_t>(selected.ssidLength, selected.ssid.size()), hidden);
    }
    return localizedString("ACCOUNT_MENU_SELECT_ACCESS_POINT");
}

// ---- Name and address ---------------------------------------------------------------

void AccountMenu::editName() {
    openTextEntry(NameInput);
}

void AccountMenu::editAddress() {
    openTextEntry(AddressInput);
}

void AccountMenu::openTextEntry(Input input) {
    // Recorded before the panel opens, because the finish callback gets only the menu and relies
    // on this value to know which text it edits.
    activeInput_ = input;
    const AppState* state = AppState::getInstance();
    // It hangs from 20 points below the top centre of the visible area.
    const LabelInputMenu* entry =
        input == NameInput
            ? LabelInputMenu::open(this, state->accountName,
                                   localizedString("ACCOUNT_MENU_NAME_LABEL_INPUT_TITLE"),
                                   localizedString("ACCOUNT_MENU_NAME_LABEL_INPUT_PLACEHOLDER"), 20.0f)
            : LabelInputMenu::open(this, state->accountAddress,
                                   localizedString("ACCOUNT_MENU_ADDRESS_LABEL_INPUT_TITLE"),
                                   localizedString("ACCOUNT_MENU_ADDRESS_LABEL_INPUT_PLACEHOLDER"), 20.0f);
    // With no panel open, no callback will come to reset the input, so it is reset here.
    if (entry == nullptr) {
        activeInput_ = NoInput;
    }
    setNeedsRefresh();
    countAction();
}

void AccountMenu::labelInputMenuDidFinish(LabelInputMenu* menu) {
    const std::string text = menu != nullptr ? menu->getText() : std::string();
    AppState* state = AppState::getInstance();
    // A null menu counts as empty text. The address is stored unchecked, while a rejected name
    // leaves the old one in place and shows an alert. With NoInput the text is dropped.
    if (activeInput_ == AddressInput) {
        state->accountAddress = text;
    } else if (activeInput_ == NameInput) {
        if (isValidAccountName(text)) {
            state->accountName = text;
        } else {
            showInformation("ACCOUNT_MENU_INVALID_CHARACTER_ALERT_TITLE",
                            "ACCOUNT_MENU_INVALID_CHARACTER_ALERT_MSG");
        }
    }
    // Cleared last, so a further finish without a newly opened entry changes neither text.
    activeInput_ = NoInput;
    setNeedsRefresh();
}

void AccountMenu::labelInputMenuDidCancel(LabelInputMenu*) {
    activeInput_ = NoInput;
    setNeedsRefresh();
}

// ---- Access-point picker ------------------------------------------------------------

void AccountMenu::chooseAccessPoint() {
    // Sizing lays the picker out, which asks for its components and so rebuilds the list; the
    // chosen access point's row is looked up in the list so rebuilt.
    if (PickerViewMenu* picker = PickerViewMenu::open(this, this)) {
        const int index = indexOfAccessPoint(&AppState::getInstance()->selectedAccessPoint.bssid);
        // When the selection is not in the list, the wheel starts on row 0.
        picker->selectRows({index < 0 ? 0 : index});
    }
    setNeedsRefresh();
    countAction();
}

void AccountMenu::rebuildAccessPointList() {
    // Emptied before the band check, so a band other than 0 or 1 leaves the picker without rows
    // instead of with those of the previous band.
    accessPoints_.clear();
    AppState* state = AppState::getInstance();
    const int32_t band = state->spectrumSettings.band;
    if (band != 0 && band != 1) {
        return;
    }
    // The entries are copied while the lock is held, which lets the row callbacks and the title
    // read accessPoints_ later without locking. The copies do not follow later changes to the
    // shared list.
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
    // The rebuild is a side effect of this query, so it has to run before the row count and titles
    // are asked for. Row numbers are valid only until the next rebuild, which may reorder or
    // shorten the list.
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
    // A null picker or an empty row list leaves the selection untouched, unlike a row outside the
    // list, which goes on to the blank record below.
    const std::vector<int32_t> rows = picker != nullptr ? picker->selectedRows() : std::vector<int32_t>();
    if (!rows.empty()) {
        SelectedAccessPoint& selected = AppState::getInstance()->selectedAccessPoint;
        // A row past the list (an empty list) chooses a blank record: the selection is cleared.
        const AccessPoint blank;
        const AccessPoint& chosen = rows[0] >= 0 && static_cast<std::size_t>(rows[0]) < accessPoints_.size()
                                        ? accessPoints_[rows[0]]
                                        : blank;
        const std::size_t length = std::min<std::size_t>(chosen.ssidLength, selected.ssid.size());
        selected.bssid = chosen.bssid;
        // Zeroed before the copy, so a shorter SSID leaves no bytes of a longer one behind: after
        // an 11-byte name, a 4-byte name would otherwise be followed by 7 old bytes.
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
        // Only three flags are taken out of the locked scan, and the lock ends with this block, so
        // no alert or scene call below runs while it is held. The first entry with the BSSID
        // decides.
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

    // The checks run from the general to the particular, and the first that applies gives the only
    // message. The band test has to come before the comparison with the access point's band,
    // because that branch names 2.4 GHz for every band other than 1.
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
        // Without a scene that offers these services nothing is started; the refresh and the usage
        // count below still happen.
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
        // The same band choice picks the sweep store above and the sweep time here; the two must
        // agree or the wait is worked out for the wrong band.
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
    // Returning here also protects the unsigned subtraction below, which would wrap to a huge
    // count above 100 sweeps.
    if (sweeps >= kSweepsForGrading) {
        return {true, 0.0f};
    }
    const float seconds = static_cast<float>(kSweepsForGrading - sweeps) * sweepSeconds;
    // With 40 sweeps stored at 0.5 seconds each, 60 are missing and the wait is 30 seconds. A
    // sweep time of zero gives no wait worth naming, so the start is handed over without asking.
    if (seconds > 0.0f) {
        return {false, seconds};
    }
    return {true, 0.0f};
}

void AccountMenu::showInformation(const char* titleKey, const char* messageKey) {
    // No delegate is set, so dismissing this alert does not call back into the panel.
    if (AlertViewLayer* alert = AlertViewLayer::create(localizedString(titleKey), localizedString(messageKey),
                                                       "", {localizedString("ALERTVIEW_OK")})) {
        alert->show();
    }
}

void AccountMenu::showWaitAlert(float seconds) {
    // Rounded up so that the alert does not promise too short a wait: 12.2 seconds are shown as
    // 13. The number is passed as text, so each translation of the message needs a string
    // placeholder, not a numeric one.
    const std::string whole = formatFixed(0, std::ceil(seconds));
    AlertViewLayer* alert = AlertViewLayer::create(
        localizedString("ACCOUNT_MENU_WAIT_FOR_UTILIZATION_ALERT_TITLE"),
        formatString(localizedString("ACCOUNT_MENU_WAIT_FOR_UTILIZATION_ALERT_MSG").c_str(), whole.c_str()),
        localizedString("ALERTVIEW_CANCEL"), {localizedString("ALERTVIEW_WAIT")});
    if (alert == nullptr) {
        return;
    }
    // Held and given its delegate before it is shown, since the dismissal callback ignores alerts
    // that it does not find in this list.
    waitAlerts_.push_back(alert);
    alert->setDelegate(this);
    alert->show();
}

void AccountMenu::alertViewDidDismissWithButtonIndex(AlertViewLayer* alert, int buttonIndex) {
    // Finds the alert by pointer. The delegate is cleared while the list still holds its
    // reference, because erasing the entry may release the last one.
    auto it = std::find(waitAlerts_.begin(), waitAlerts_.end(), alert);
    if (it == waitAlerts_.end()) {
        return;
    }
    (*it)->setDelegate(nullptr);
    waitAlerts_.erase(it);
    // Index 0 or above means the user chose to wait, and the start is left to the scene. A
    // negative index leaves the pending flag as it was.
    if (buttonIndex >= 0) {
        AppState::getInstance()->siteEvaluationPending = true;
    }
}

void AccountMenu::forgetWaitAlerts() {
    // Delegates are cleared before the references are dropped; an alert kept alive elsewhere would
    // otherwise call a destroyed panel.
    for (const cocos2d::RefPtr<AlertViewLayer>& alert : waitAlerts_) {
        alert->setDelegate(nullptr);
    }
    waitAlerts_.clear();
}

// ---- Titles -----------------------------------------------------------------------------

std::string AccountMenu::accountButtonTitle(const std::string& text) {
    if (text.empty()) {
        return " ";
    }
    const uint64_t length = utf8Length(text);
    // Counted in characters, not bytes. The cut form has 7 + 3 + 7 = 17 characters, so from 18 on
    // it is shorter than the text it replaces.
    if (length >= 18) {
        return utf8Substring(text, 0, 7) + "..." + utf8Substring(text, length - 7, 7);
    }
    return text;
}

std::string AccountMenu::accessPointButtonTitle(const uint8_t* ssid, std::size_t length,
                                                const std::string& hiddenTitle) {
    // The hidden-network name is ours and short: it is shown whole, never cut in its middle.
    if (length == 0) {
        return hiddenTitle;
    }
    // 11 + 3 + 11 gives at most 25 bytes, below the threshold of 26, so cutting always shortens
    // the title.
    return cutInTheMiddleByBytes(ssidDisplayText(ssid, length), 26, 11, 11);
}

std::string AccountMenu::accessPointRowTitle(const AccessPoint& point, const std::string& hiddenTitle) {
    const std::size_t length = std::min<std::size_t>(point.ssidLength, point.ssid.size());
    const std::string bracketed = " [" + bssidText(point.bssid) + "]";
    if (length == 0) {
        return hiddenTitle + bracketed;
    }
    // The bracketed part is 20 bytes: a space, two brackets and 17 for the BSSID. A tail of 23
    // therefore keeps it whole with up to 3 bytes of the name before it, as in "Coff...hop [...]"
    // for "CoffeeShop". Changing the BSSID format means changing these numbers.
    return cutInTheMiddleByBytes(ssidDisplayText(point.ssid.data(), length) + bracketed, 30, 4, 23);
}

std::string AccountMenu::bssidText(const std::array<uint8_t, 6>& bssid) {
    // The zero padding keeps the result at 17 characters whatever the bytes are, which the row
    // title's cut depends on.
    return formatString("%02x:%02x:%02x:%02x:%02x:%02x", bssid[0], bssid[1], bssid[2], bssid[3], bssid[4],
                        bssid[5]);
}

bool AccountMenu::isValidAccountName(const std::string& name) {
    // Rejects slash, backslash and the delete character; an empty name passes. The bytes of
    // multi-byte UTF-8 characters are all 0x80 or above and never match. Keep \x7F last in the
    // literal, since a hex escape swallows any hex digits that follow it.
    return name.find_first_of("/\\\x7F") == std::string::npos;
}
