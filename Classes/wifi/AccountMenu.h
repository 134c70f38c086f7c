#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "base/RefPtr.h"
#include "core/AccessPoint.h"
#include "scene/AlertViewLayer.h"
#include "scene/LabelInputMenu.h"
#include "scene/MenuLayer.h"
#include "scene/PickerViewMenu.h"

namespace cocos2d {
namespace ui {
class Button;
class Layout;
class Text;
}  // namespace ui
}  // namespace cocos2d

struct SelectedAccessPoint;

// The report set-up panel: the account name and address the site-evaluation report carries,
// the access point it describes (AppState::selectedAccessPoint, shared with the access-point
// overlay), and the button that starts the report.
//
// The report starts at once when the chosen access point is already graded; otherwise the
// start is handed to the main scene (AppState::siteEvaluationPending), which asks the user
// once the grading is done. While too few sweeps are stored for the grading, the user is told
// how long that takes and chooses to wait or not.
//
// The name and the address are typed into a text-entry panel, the access point chosen on a
// wheel picker; both are pushed above this panel, which is their delegate, and their choice
// takes effect when they leave the screen, however they are closed.
//
// Main thread only.
class AccountMenu : public MenuLayer,
                    public AlertViewDelegate,
                    public LabelInputMenuDelegate,
                    public PickerViewDataSource,
                    public PickerViewDelegate {
  public:
    // Which text the open entry panel edits.
    enum Input : int { NoInput = 0, NameInput = 1, AddressInput = 2 };

    // What the report button does for an access point that is not graded yet.
    struct WaitDecision {
        bool pendingAtOnce;  // hand the start to the scene without asking
        float seconds;       // else: the wait the alert names (rounded up when shown)
    };

    AccountMenu() = default;
    ~AccountMenu() override;

    bool init() override;
    void refreshFromState() override;

    void labelInputMenuDidFinish(LabelInputMenu* menu) override;
    // Escape in the name or address entry: the text stays as it was.
    void labelInputMenuDidCancel(LabelInputMenu*) override;
    unsigned numberOfComponents() override;
    unsigned numberOfRowsInComponent(unsigned component) override;
    std::string titleForRow(unsigned component, unsigned row) override;
    void pickerViewDidSelect(PickerViewMenu* picker) override;
    void alertViewDidDismissWithButtonIndex(AlertViewLayer* alert, int buttonIndex) override;

    // The four buttons' actions (each runs when a touch ends on its button).
    void editName();
    void editAddress();
    void chooseAccessPoint();
    void generateReport();

    // ---- Titles and rules, pure ---------------------------------------------------
    // A name or address as its button shows it: one space when empty, 18 characters or more
    // cut to the first 7, "..." and the last 7.
    static std::string accountButtonTitle(const std::string& text);
    // An SSID (any bytes) as the access-point button shows it, `hiddenTitle` (whole) for an
    // empty one; 26 bytes or more become the first 11 bytes, "..." and the last 11, each part
    // ending on a whole character.
    static std::string accessPointButtonTitle(const uint8_t* ssid, std::size_t length,
                                              const std::string& hiddenTitle);
    // A picker row: SSID (or `hiddenTitle`), " [", the BSSID, "]"; with an SSID, 30 bytes or more
    // become the first 4 bytes, "..." and the last 23, which keeps the bracketed BSSID whole. The
    // hidden-network name is never cut.
    static std::string accessPointRowTitle(const AccessPoint& point, const std::string& hiddenTitle);
    // Six lower-case two-digit hexadecimal bytes joined by ":".
    static std::string bssidText(const std::array<uint8_t, 6>& bssid);
    // Whether a typed account name may be kept: it becomes part of the report's file name.
    static bool isValidAccountName(const std::string& name);
    // For `sweeps` stored sweeps of the band, at `sweepSeconds` each, with 100 needed.
    static WaitDecision waitForGrading(std::size_t sweeps, float sweepSeconds);

    // ---- State, for tests ----------------------------------------------------------
    int getActiveInput() const { return activeInput_; }
    const std::vector<AccessPoint>& getAccessPoints() const { return accessPoints_; }
    cocos2d::ui::Button* getNameButton() const { return nameButton_; }
    cocos2d::ui::Button* getAddressButton() const { return addressButton_; }
    cocos2d::ui::Button* getAccessPointButton() const { return accessPointButton_; }
    cocos2d::ui::Button* getGenerateButton() const { return generateButton_; }
    cocos2d::ui::Text* getNameTitle() const { return nameTitle_; }

  private:
    // What the access-point button says: the chosen access point, or the prompt to choose one.
    std::string accessPointTitle() const;
    void openTextEntry(Input input);
    // The index of the first list entry with the BSSID; -1 when none (or no BSSID).
    int indexOfAccessPoint(const std::array<uint8_t, 6>* bssid) const;
    void rebuildAccessPointList();
    static void showInformation(const char* titleKey, const char* messageKey);
    void showWaitAlert(float seconds);
    void forgetWaitAlerts();

    int activeInput_ = NoInput;
    std::vector<AccessPoint> accessPoints_;  // the current band's, when the picker last asked

    cocos2d::ui::Text* nameTitle_ = nullptr;
    cocos2d::ui::Button* nameButton_ = nullptr;
    cocos2d::ui::Button* addressButton_ = nullptr;
    cocos2d::ui::Button* accessPointButton_ = nullptr;
    cocos2d::ui::Button* generateButton_ = nullptr;
    // Wait alerts on screen that report here, held; the destructor silences them, since
    // an alert may outlive the panel (the menus are taken down at once on a resize).
    std::vector<cocos2d::RefPtr<AlertViewLayer>> waitAlerts_;
};
