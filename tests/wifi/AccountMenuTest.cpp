// The report set-up menu: its titles and the wait rule as tables, then the panel on the menu
// controller, clicked and typed into: the name and address entries, the access-point picker,
// and the report button's refusals, its start at once and its start handed to the scene.
#include "wifi/AccountMenu.h"

#include <cmath>
#include <functional>
#include <limits>
#include <memory>

#include "2d/Label.h"
#include "core/Formatting.h"
#include "core/Localization.h"
#include "menus/MenuPanelTestSupport.h"
#include "scene/AlertViewLayer.h"
#include "scene/LabelInputMenu.h"
#include "support/AlertProbe.h"
#include "ui/Button.h"
#include "ui/EditBox.h"
#include "ui/Text.h"

namespace {

using cocos2d::Vec2;

// Expected texts come from the same lookup by key as the menu's, so the tests do not depend on the
// wording of a language.
std::string text(const char* key) {
    return localizedString(key);
}

// Builds a record whose BSSID differs from the others in its last byte alone: 0x04 gives
// 00:1a:2b:3c:4d:04. An empty ssid gives length 0, which the menu treats as a hidden network.
// Names are cut at 32 bytes.
AccessPoint makePoint(const std::string& ssid, uint8_t last, int32_t band, bool graded = false) {
    AccessPoint point;
    point.ssidLength = static_cast<uint8_t>(std::min<std::size_t>(ssid.size(), 32));
    std::copy_n(ssid.begin(), point.ssidLength, point.ssid.begin());
    point.bssid = {0x00, 0x1a, 0x2b, 0x3c, 0x4d, last};
    point.band = band;
    point.isGraded = graded;
    return point;
}

// ---- Pure rules ------------------------------------------------------------------------

TEST(AccountMenuTitles, NameAndAddressButtons) {
    // Up to 17 characters stay whole. From 18 on, the first 7 and the last 7 are kept around
    // "...", which makes 17 again. An empty entry shows as one space.
    const struct {
        std::string in;
        std::string shown;
    } cases[] = {
        {"", " "},
        {"Acme", "Acme"},
        {"Seventeen chars!!", "Seventeen chars!!"},  // 17 characters: whole
        {"Eighteen chars!!!!", "Eightee...ars!!!!"},
        {"東京都千代田区丸の内一丁目九番二号ビル",
         "東京都千代田区...目九番二号ビル"},  // counted in characters
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AccountMenu::accountButtonTitle(c.in), c.shown) << c.in;
    }
}

// The limit here is 25 bytes, not characters. A cut that falls inside a character drops that
// character on either side, so the result can be shorter than 25: nine three-byte characters leave
// 9 + 3 + 9 = 21 bytes.
TEST(AccountMenuTitles, AccessPointButtonCutsByBytesOnWholeCharacters) {
    // Pointer and length are passed separately because an SSID is raw bytes with no terminating
    // zero to rely on.
    auto title = [](const std::string& ssid) {
        return AccountMenu::accessPointButtonTitle(reinterpret_cast<const uint8_t*>(ssid.data()), ssid.size(),
                                                   "HIDDEN");
    };
    EXPECT_EQ(title(""), "HIDDEN");
    // The hidden-network name is shown whole, however long it is in bytes.
    EXPECT_EQ(AccountMenu::accessPointButtonTitle(nullptr, 0, "非公開ネットワーク"), "非公開ネットワーク");
    EXPECT_EQ(title("Office-5G"), "Office-5G");
    // 25 bytes is the longest name left alone, and also the length of a cut one: 11 + 3 + 11.
    EXPECT_EQ(title(std::string(25, 'a')), std::string(25, 'a'));
    EXPECT_EQ(title("ABCDEFGHIJKlmnopqRSTUVWXYZ"), "ABCDEFGHIJK...pqRSTUVWXYZ");  // 26 bytes: 11 + 11
    // Nine three-byte characters (27 bytes): a head of 11 bytes would split the fourth.
    EXPECT_EQ(title("あいうえおかきくけ"), "あいう...きくけ");
    // Bytes that are not UTF-8 show as U+FFFD, never as half a character.
    EXPECT_EQ(title("net\xff"), "net\xEF\xBF\xBD");
}

// The bracketed BSSID with its leading space takes 20 bytes. The last 23 bytes of a cut row
// therefore hold the whole BSSID and 3 bytes of the name, so rows with similar names can still be
// told apart.
TEST(AccountMenuTitles, PickerRowKeepsTheBracketedBssid) {
    EXPECT_EQ(AccountMenu::accessPointRowTitle(makePoint("Lab", 0xef, 0), "HIDDEN"),
              "Lab [00:1a:2b:3c:4d:ef]");
    EXPECT_EQ(AccountMenu::accessPointRowTitle(makePoint("", 0x01, 0), "HIDDEN"),
              "HIDDEN [00:1a:2b:3c:4d:01]");
    // A hidden network's name is ours, not broadcast bytes: it stays whole beside the BSSID.
    EXPECT_EQ(AccountMenu::accessPointRowTitle(makePoint("", 0x01, 0), "非公開ネットワーク"),
              "非公開ネットワーク [00:1a:2b:3c:4d:01]");
    // 14 + 20 = 34 bytes would be over the limit for a broadcast name, yet the row is not cut.
    EXPECT_EQ(AccountMenu::accessPointRowTitle(makePoint("", 0x01, 0), "Hidden network"),
              "Hidden network [00:1a:2b:3c:4d:01]");
    // 9 + 20 = 29 bytes stay; 10 + 20 = 30 are cut to 4 bytes, "..." and the last 23.
    EXPECT_EQ(AccountMenu::accessPointRowTitle(makePoint("Warehouse", 0x02, 0), "HIDDEN"),
              "Warehouse [00:1a:2b:3c:4d:02]");
    EXPECT_EQ(AccountMenu::accessPointRowTitle(makePoint("Warehouse2", 0x02, 0), "HIDDEN"),
              "Ware...se2 [00:1a:2b:3c:4d:02]");
    // 24 + 20 = 44 bytes. The head of 4 bytes has room for one three-byte character, and the 3
    // name bytes in the tail are exactly the last one.
    EXPECT_EQ(AccountMenu::accessPointRowTitle(makePoint("倉庫ネットワーク", 0x03, 0), "HIDDEN"),
              "倉...ク [00:1a:2b:3c:4d:03]");
}

// Slash, backslash and the control character DEL are refused. The empty name passes, and so do
// spaces, punctuation and the bytes above 0x7F that make up Japanese text.
TEST(AccountMenuRules, AccountNamesThatWouldBreakTheFileName) {
    for (const char* bad : {"a/b", "back\\slash", "del\x7F"}) {
        EXPECT_FALSE(AccountMenu::isValidAccountName(bad)) << bad;
    }
    for (const char* good : {"", "Acme Corp.", "株式会社 東京", "site #3 (east)"}) {
        EXPECT_TRUE(AccountMenu::isValidAccountName(good)) << good;
    }
}

TEST(AccountMenuRules, WaitForGrading) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The wait is the number of sweeps missing from 100, times the time of one sweep: (100 - 40) x
    // 0.25 = 15 seconds. There is nothing to wait for from 100 sweeps on. A sweep time of zero,
    // below zero or NaN gives no usable estimate and also counts as at once.
    const struct {
        std::size_t sweeps;
        float perSweep;
        bool atOnce;
        float seconds;
    } cases[] = {
        {40, 0.25f, false, 15.0f}, {99, 0.1f, false, 0.1f}, {0, 0.05f, false, 5.0f}, {100, 0.25f, true, 0},
        {250, 0.25f, true, 0},     {10, 0.0f, true, 0},     {10, nan, true, 0},      {10, -1.0f, true, 0},
    };
    for (const auto& c : cases) {
        const AccountMenu::WaitDecision d = AccountMenu::waitForGrading(c.sweeps, c.perSweep);
        EXPECT_EQ(d.pendingAtOnce, c.atOnce) << c.sweeps << " x " << c.perSweep;
        // The seconds are compared just for the rows that wait; the 0 in the other rows is a
        // filler.
        if (!c.atOnce) {
            EXPECT_NEAR(d.seconds, c.seconds, 1e-4) << c.sweeps << " x " << c.perSweep;
        }
    }
}

// ---- The panel -----------------------------------------------------------------------

class AccountMenuTest : public menu_test::PanelFixture {
  protected:
    void SetUp() override {
        PanelFixture::SetUp();
        // A skip in the base SetUp returns from that function alone, so this one has to look for
        // it and leave too.
        if (IsSkipped()) {
            return;
        }
        // Sets what the report button looks at to a known start: nothing chosen, no accessory, 2.4
        // GHz shown (band 0; 1 is 5 GHz, 2 is sub-GHz), and no access points or sweeps on either
        // band.
        state.accountName = "";
        state.accountAddress = "";
        state.selectedAccessPoint = SelectedAccessPoint();
        state.siteEvaluationPending = false;
        state.spectrumSettings.band = 0;
        state.accessoryConnected = false;
        state.demoSettings.internalHardware = 0;
        setAccessPoints({});
        setSweeps(0, 0);
        setSweeps(1, 0);
    }
    void TearDown() override {
        if (IsSkipped()) {
            return;
        }
        // Alerts are closed by real clicks, so this must come before the base fixture takes its
        // part down.
        dismissAlerts();
        PanelFixture::TearDown();
        // The lists are emptied after the base TearDown, and the pending flag last, since
        // dismissAlerts may have pressed WAIT and set it.
        setAccessPoints({});
        setSweeps(0, 0);
        setSweeps(1, 0);
        state.selectedAccessPoint = SelectedAccessPoint();
        state.siteEvaluationPending = false;
    }

    // Replaces the whole list with copies, under the list's lock. Changing a caller's point
    // afterwards does not reach the list.
    void setAccessPoints(const std::vector<AccessPoint>& points) {
        SpinLockGuard lock(state.accessPointListLock);
        state.accessPoints.clear();
        for (const AccessPoint& point : points) {
            state.accessPoints.push_back(std::make_unique<AccessPoint>(point));
        }
    }
    // Stores count empty sweeps for 5 GHz when band is 1, else for 2.4 GHz. The wait rule goes by
    // their number, so the records need no content.
    void setSweeps(int band, std::size_t count) {
        SpinLockGuard lock(state.measurementDataLock);
        auto& sweeps = (band == 1 ? state.spectrum5GHz : state.spectrum2p4GHz).sweeps;
        sweeps.assign(count, SweepRecord());
    }
    // Makes the choice directly, without the picker. The point need not be in the list, which the
    // "not in the scan" case uses. Starting from a fresh record leaves no bytes of a longer name
    // chosen before.
    void select(const AccessPoint& point) {
        SelectedAccessPoint& s = state.selectedAccessPoint;
        s = SelectedAccessPoint();
        s.bssid = point.bssid;
        s.ssidLength = point.ssidLength;
        std::copy_n(point.ssid.begin(), point.ssidLength, s.ssid.begin());
    }

    // Types into the text-entry panel on top, then closes it by a click beside every panel.
    void typeAndClose(const std::string& typed) {
        auto* entry = dynamic_cast<LabelInputMenu*>(controller->getTopMenu());
        ASSERT_NE(entry, nullptr) << "no text entry panel";
        cocos2d::ui::EditBox* box = entry->getEditBox();
        // The tap gives the box the focus, so that the typed text goes into it. Typing adds to the
        // text already there and does not replace it.
        harness.tap(box->convertToWorldSpace(Vec2(20, box->getContentSize().height / 2)));
        harness.step();
        harness.typeText(typed);
        harness.step();
        // The menu takes over the text when the entry closes, so callers can check the stored
        // value right after this returns.
        closeTop();
    }

    // The alerts waiting on the scene, each as its title and message.
    std::vector<std::vector<std::string>> alerts() { return tavik_test::waitingAlertTexts(scene); }
    // The top waiting alert's button (-1 cancel, 0 the first other button).
    cocos2d::ui::Button* alertButton(int index) {
        return tavik_test::alertButton(tavik_test::topAlert(scene), index);
    }
    // Presses the first other button, or cancel where there is none, until no alert is left; a
    // null button is what ends the loop. On the wait alert this presses WAIT and sets
    // siteEvaluationPending, so a test that wants a refusal presses -1 itself.
    void dismissAlerts() {
        for (;;) {
            cocos2d::ui::Button* button = alertButton(0);
            if (button == nullptr) {
                button = alertButton(-1);
            }
            if (button == nullptr) {
                return;
            }
            click(button);
        }
    }
};

TEST_F(AccountMenuTest, NameAndAddressAreTypedAndShownOnTheirButtons) {
    AccountMenu* menu = open<AccountMenu>();
    EXPECT_EQ(menu->getNameButton()->getTitleText(), " ");
    EXPECT_EQ(menu->getAddressButton()->getTitleText(), " ");
    EXPECT_EQ(menu->getAccessPointButton()->getTitleText(), text("ACCOUNT_MENU_SELECT_ACCESS_POINT"));
    // One title column: the three buttons start at one x, and reach the panel's right margin.
    const float right = menu->getContentSize().width - menu->getMargins().right;
    for (cocos2d::ui::Button* button :
         {menu->getNameButton(), menu->getAddressButton(), menu->getAccessPointButton()}) {
        EXPECT_NEAR(button->getBoundingBox().getMinX(), menu->getNameButton()->getBoundingBox().getMinX(),
                    0.5f);
        // The button's right edge and the panel's margin are both converted to world coordinates,
        // so they can be compared although they belong to different nodes.
        EXPECT_NEAR(button->convertToWorldSpace(Vec2(button->getContentSize().width, 0)).x,
                    menu->convertToWorldSpace(Vec2(right, 0)).x, 1.0f);
    }

    uint16_t before = actions();
    click(menu->getNameButton());
    EXPECT_EQ(actions(), before + 1);
    // The active input says which of the two fields the open entry fills; it goes back to NoInput
    // once the entry closes, also when the name was refused.
    EXPECT_EQ(menu->getActiveInput(), AccountMenu::NameInput);
    auto* entry = dynamic_cast<LabelInputMenu*>(controller->getTopMenu());
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->getTitleLabel()->getString(), text("ACCOUNT_MENU_NAME_LABEL_INPUT_TITLE"));
    EXPECT_EQ(entry->getEditBox()->getPlaceHolder(), text("ACCOUNT_MENU_NAME_LABEL_INPUT_PLACEHOLDER"));
    // It hangs from 20 points below the top centre.
    const cocos2d::Rect box = entry->getBoundingBox();
    // The view is 960 x 640: 480 is its middle, and 620 is its top less the 20 points.
    EXPECT_NEAR(box.getMidX(), 480.0f, 1.0f);
    EXPECT_NEAR(box.getMaxY(), 620.0f, 1.0f);
    EXPECT_TRUE(capture("account_menu_name_entry"));
    typeAndClose("株式会社テスト");
    EXPECT_EQ(state.accountName, "株式会社テスト");
    EXPECT_EQ(menu->getActiveInput(), AccountMenu::NoInput);
    EXPECT_EQ(menu->getNameButton()->getTitleText(), "株式会社テスト");

    // The entry opens on the stored name; a name of 18 characters or more is cut on its button.
    click(menu->getNameButton());
    entry = dynamic_cast<LabelInputMenu*>(controller->getTopMenu());
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->getText(), "株式会社テスト");
    // Typed after the stored 7 characters, the space and 10 more make 18, the shortest length that
    // is cut: 7 + "..." + 7 on the button, while the state keeps the full name.
    typeAndClose(" 東京本社第二ビル南館");
    EXPECT_EQ(state.accountName, "株式会社テスト 東京本社第二ビル南館");
    EXPECT_EQ(menu->getNameButton()->getTitleText(), "株式会社テスト...社第二ビル南館");

    // A name with a slash is refused: an alert, and the stored name stays.
    click(menu->getNameButton());
    // The entry still holds the stored name, so what gets refused is that name with "/.." at its
    // end.
    typeAndClose("/..");
    EXPECT_EQ(alerts(),
              (std::vector<std::vector<std::string>>{{text("ACCOUNT_MENU_INVALID_CHARACTER_ALERT_TITLE"),
                                                      text("ACCOUNT_MENU_INVALID_CHARACTER_ALERT_MSG")}}));
    EXPECT_EQ(state.accountName, "株式会社テスト 東京本社第二ビル南館");
    EXPECT_EQ(menu->getActiveInput(), AccountMenu::NoInput);
    // The alert must be gone before the next click, and the check for no alerts after the address
    // entry would otherwise find this one.
    dismissAlerts();

    // The address takes whatever is typed, a slash too.
    before = actions();
    click(menu->getAddressButton());
    EXPECT_EQ(actions(), before + 1);
    EXPECT_EQ(menu->getActiveInput(), AccountMenu::AddressInput);
    entry = dynamic_cast<LabelInputMenu*>(controller->getTopMenu());
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->getTitleLabel()->getString(), text("ACCOUNT_MENU_ADDRESS_LABEL_INPUT_TITLE"));
    typeAndClose("1-2/3 Main St");
    EXPECT_EQ(state.accountAddress, "1-2/3 Main St");
    EXPECT_EQ(menu->getAddressButton()->getTitleText(), "1-2/3 Main St");
    EXPECT_TRUE(alerts().empty());
    EXPECT_TRUE(capture("account_menu_typed"));
}

TEST_F(AccountMenuTest, ACancelledTouchOrOneThatLeavesTheButtonDoesNothing) {
    AccountMenu* menu = open<AccountMenu>();
    const uint16_t before = actions();
    cocos2d::ui::Button* button = menu->getNameButton();
    const Vec2 centre = button->convertToWorldSpace(
        Vec2(button->getContentSize().width / 2, button->getContentSize().height / 2));
    // The first touch is cancelled where it began. The second is dragged 200 points up, off the
    // button, and released there. Both are given time to settle, so a panel that opened late would
    // still be noticed.
    harness.touchBegan(0, centre);
    harness.step();
    harness.touchCancelled(0, centre);
    settle();
    harness.touchBegan(0, centre);
    harness.step();
    harness.touchMoved(0, centre + Vec2(0, 200));
    harness.step();
    harness.touchEnded(0, centre + Vec2(0, 200));
    settle();
    EXPECT_EQ(controller->getTopMenu(), menu) << "no entry panel";
    EXPECT_EQ(actions(), before);
    EXPECT_EQ(menu->getActiveInput(), AccountMenu::NoInput);
}

TEST_F(AccountMenuTest, ThePickerOffersTheCurrentBandsAccessPointsAndChoosesOne) {
    const AccessPoint lab = makePoint("Lab", 0x01, 0);
    const AccessPoint hidden = makePoint("", 0x02, 0);
    const AccessPoint fast = makePoint("Lab-5G", 0x03, 1);
    const AccessPoint office = makePoint("Office", 0x04, 0);
    // The 5 GHz point stands second on purpose: with the list filtered to 2.4 GHz, the rows must
    // close up to Lab 0, hidden 1, Office 2.
    setAccessPoints({lab, fast, hidden, office});
    // A hidden network that is chosen and no choice at all both have SSID length 0. They differ by
    // the BSSID, which is all zero when nothing is chosen, and the button shows a different text
    // for each.
    select(hidden);
    AccountMenu* menu = open<AccountMenu>();
    EXPECT_EQ(menu->getAccessPointButton()->getTitleText(), text("ACCOUNT_MENU_HIDDEN_SSID"))
        << "not in the list yet: the stored (empty) SSID";

    const uint16_t before = actions();
    click(menu->getAccessPointButton());
    EXPECT_EQ(actions(), before + 1);
    auto* picker = dynamic_cast<PickerViewMenu*>(controller->getTopMenu());
    ASSERT_NE(picker, nullptr);
    ASSERT_EQ(menu->getAccessPoints().size(), 3u) << "the 2.4 GHz ones, in list order";
    EXPECT_EQ(menu->titleForRow(0, 0), "Lab [00:1a:2b:3c:4d:01]");
    EXPECT_EQ(menu->titleForRow(0, 1), text("ACCOUNT_MENU_HIDDEN_SSID") + " [00:1a:2b:3c:4d:02]");
    EXPECT_EQ(menu->titleForRow(0, 2), "Office [00:1a:2b:3c:4d:04]");
    // A row past the end of the list gets a fixed text instead of a read beyond the list.
    EXPECT_EQ(menu->titleForRow(0, 3), "UNKNOWN");
    EXPECT_EQ(picker->currentRows(), std::vector<int32_t>({1})) << "starts on the chosen one";
    EXPECT_TRUE(capture("account_menu_picker"));
    // Turning the wheel is followed by closing the picker; the choice is checked after that.
    picker->selectRows({2});
    settle();
    closeTop();
    EXPECT_EQ(state.selectedAccessPoint.bssid, office.bssid);
    EXPECT_EQ(state.selectedAccessPoint.ssidLength, 6);
    // Read as a C string, this also shows that a zero byte follows the six of the name.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(state.selectedAccessPoint.ssid.data())), "Office");
    EXPECT_EQ(menu->getAccessPointButton()->getTitleText(), "Office");

    // On 5 GHz the list holds the 5 GHz one, and a stored 2.4 GHz choice starts the picker at 0.
    state.spectrumSettings.band = 1;
    // The click collects the access points again for the band now shown, so the same open menu
    // offers another list.
    click(menu->getAccessPointButton());
    picker = dynamic_cast<PickerViewMenu*>(controller->getTopMenu());
    ASSERT_NE(picker, nullptr);
    ASSERT_EQ(menu->getAccessPoints().size(), 1u);
    EXPECT_EQ(picker->currentRows(), std::vector<int32_t>({0}));
    // The wheel was not touched, yet closing takes the row it stands on: row 0, the 5 GHz access
    // point, replaces Office.
    closeTop();
    EXPECT_EQ(state.selectedAccessPoint.bssid, fast.bssid);

    // With no access point on the band, closing the picker clears the choice.
    state.spectrumSettings.band = 2;
    click(menu->getAccessPointButton());
    // The picker opens even with no rows to offer.
    ASSERT_NE(dynamic_cast<PickerViewMenu*>(controller->getTopMenu()), nullptr);
    EXPECT_TRUE(menu->getAccessPoints().empty());
    closeTop();
    EXPECT_EQ(state.selectedAccessPoint.bssid, (std::array<uint8_t, 6>{}));
    EXPECT_EQ(state.selectedAccessPoint.ssidLength, 0);
    EXPECT_EQ(menu->getAccessPointButton()->getTitleText(), text("ACCOUNT_MENU_SELECT_ACCESS_POINT"));
}

TEST_F(AccountMenuTest, TheReportIsRefusedWithTheAlertOfItsReason) {
    // Both are graded, so the wait for grading cannot come between a case and the alert it
    // expects.
    const AccessPoint lab = makePoint("Lab", 0x01, 0, true);
    const AccessPoint fast = makePoint("Lab-5G", 0x03, 1, true);
    setAccessPoints({lab, fast});
    AccountMenu* menu = open<AccountMenu>();

    // One refusal: arrange brings about its reason, and title and message are the keys of the
    // alert that must follow.
    struct Case {
        const char* what;
        std::function<void()> arrange;
        const char* title;
        const char* message;
    };
    const Case cases[] = {
        {"demo of a built-in accessory",
         [&] {
             select(lab);
             // SetUp left accessoryConnected false; this setting refuses the report just while
             // that is so.
             state.demoSettings.internalHardware = 1;
         },
         "ACCOUNT_MENU_INTERNAL_HDWR_ALERT_TITLE", "ACCOUNT_MENU_INTERNAL_HDWR_ALERT_MSG"},
        {"nothing chosen", [&] { state.selectedAccessPoint = SelectedAccessPoint(); },
         "ACCOUNT_MENU_NO_SSID_ALERT_TITLE", "ACCOUNT_MENU_NO_SSID_ALERT_MSG"},
        {"sub-GHz band",
         [&] {
             select(lab);
             // Lab is not on this band either, but the expected alert is the one about the band
             // itself, not the mismatch.
             state.spectrumSettings.band = 2;
         },
         "ACCOUNT_MENU_WRONG_BAND_ALERT_TITLE", "ACCOUNT_MENU_WRONG_BAND_ALERT_MSG"},
        {"not in the scan", [&] { select(makePoint("Gone", 0x09, 0)); },
         "ACCOUNT_MENU_SSID_ABSENT_ALERT_TITLE", "ACCOUNT_MENU_SSID_ABSENT_ALERT_MSG"},
        {"2.4 GHz one while 5 GHz shows",
         [&] {
             select(lab);
             state.spectrumSettings.band = 1;
         },
         "ACCOUNT_MENU_SSID_BAND_WRONG_ALERT_TITLE", "ACCOUNT_MENU_SSID_BAND_WRONG_5GHZ_ALERT_MSG"},
        {"5 GHz one while 2.4 GHz shows", [&] { select(fast); }, "ACCOUNT_MENU_SSID_BAND_WRONG_ALERT_TITLE",
         "ACCOUNT_MENU_SSID_BAND_WRONG_2_4GHZ_ALERT_MSG"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Undoes what the case before arranged, so one reason applies at a time. The selection is
        // not reset here because each case makes its own.
        state.demoSettings.internalHardware = 0;
        state.spectrumSettings.band = 0;
        c.arrange();
        const uint16_t before = actions();
        click(menu->getGenerateButton());
        EXPECT_EQ(actions(), before + 1);
        EXPECT_EQ(alerts(), (std::vector<std::vector<std::string>>{{text(c.title), text(c.message)}}));
        EXPECT_EQ(alertButton(-1), nullptr) << "no cancel button";
        EXPECT_FALSE(state.siteEvaluationPending);
        EXPECT_EQ(scene->siteEvaluations, 0);
        // Left open, this alert would be listed along with the next case's.
        dismissAlerts();
    }
    // A built-in accessory that is connected makes reports.
    select(lab);
    // The same setting that was refused in the first case, now with the accessory connected. The
    // last case left the band at 2.4 GHz, which fits Lab.
    state.demoSettings.internalHardware = 1;
    state.accessoryConnected = true;
    click(menu->getGenerateButton());
    EXPECT_TRUE(alerts().empty());
    EXPECT_EQ(scene->siteEvaluations, 1);
}

TEST_F(AccountMenuTest, AGradedAccessPointStartsTheReportAtOnceOtherwiseTheSceneIsToldToWait) {
    AccessPoint lab = makePoint("Lab", 0x01, 0, true);
    AccessPoint fast = makePoint("Lab-5G", 0x03, 1, false);
    setAccessPoints({lab, fast});
    state.hardwareInfo.sweepSeconds[HardwareInfo::Band5GHz] = 0.25f;
    select(lab);
    AccountMenu* menu = open<AccountMenu>();
    // Lab starts its report with no sweeps stored at all: for a graded access point the wait rule
    // is not asked.
    click(menu->getGenerateButton());
    EXPECT_EQ(scene->siteEvaluations, 1);
    EXPECT_FALSE(state.siteEvaluationPending);
    EXPECT_TRUE(alerts().empty());

    // Not graded, 40 of 100 sweeps at 0.25 s: the wait alert names 15 seconds.
    state.spectrumSettings.band = 1;
    select(fast);
    // (100 - 40) x 0.25 = 15, the number put into the message below.
    setSweeps(1, 40);
    click(menu->getGenerateButton());
    const std::string message =
        formatString(text("ACCOUNT_MENU_WAIT_FOR_UTILIZATION_ALERT_MSG").c_str(), "15");
    EXPECT_EQ(alerts(), (std::vector<std::vector<std::string>>{
                            {text("ACCOUNT_MENU_WAIT_FOR_UTILIZATION_ALERT_TITLE"), message}}));
    EXPECT_TRUE(capture("account_menu_wait_alert"));
    ASSERT_NE(alertButton(-1), nullptr);
    click(alertButton(-1));
    EXPECT_FALSE(state.siteEvaluationPending) << "cancel leaves it";
    click(menu->getGenerateButton());
    ASSERT_NE(alertButton(0), nullptr);
    click(alertButton(0));
    EXPECT_TRUE(state.siteEvaluationPending) << "WAIT hands the start to the scene";
    // Still the one start from Lab's report: WAIT sets the flag and does not start a second report
    // itself.
    EXPECT_EQ(scene->siteEvaluations, 1);

    // A tenth of a second still to wait is named as a whole second, rounded up.
    state.hardwareInfo.sweepSeconds[HardwareInfo::Band5GHz] = 0.1f;
    // (100 - 99) x 0.1 = 0.1 second, shown as "1". The pending flag is still set from WAIT above,
    // and the click asks again all the same.
    setSweeps(1, 99);
    click(menu->getGenerateButton());
    EXPECT_EQ(alerts(),
              (std::vector<std::vector<std::string>>{
                  {text("ACCOUNT_MENU_WAIT_FOR_UTILIZATION_ALERT_TITLE"),
                   formatString(text("ACCOUNT_MENU_WAIT_FOR_UTILIZATION_ALERT_MSG").c_str(), "1")}}));
    ASSERT_NE(alertButton(-1), nullptr);
    click(alertButton(-1));

    // 100 sweeps stored: handed over without asking.
    state.siteEvaluationPending = false;
    setSweeps(1, 100);
    click(menu->getGenerateButton());
    EXPECT_TRUE(alerts().empty());
    EXPECT_TRUE(state.siteEvaluationPending);

    // The menus taken down at once under an open wait alert: its answer reaches no freed panel.
    setSweeps(1, 0);
    // With no sweeps stored, 100 x 0.1 = 10 seconds are missing, so the wait alert opens again.
    click(menu->getGenerateButton());
    ASSERT_NE(alertButton(0), nullptr);
    // Takes the menus down while the alert stays on the scene, and the frames after it let them be
    // freed. From here on menu must not be used; the alert is reached through the scene.
    controller->hideAllMenus(false);
    harness.stepFrames(3);
    click(alertButton(0));
    EXPECT_TRUE(alerts().empty());
}

}  // namespace
