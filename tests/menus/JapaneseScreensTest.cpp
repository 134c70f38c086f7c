// The interface in Japanese, screen by screen, in the real main scene with every menu panel and
// Wi-Fi view registered, at the window's first size and at a larger one (TAVIK_TEST_WINDOW): no text is wider
// than its button, runs past its table cell or into the cell's icons, past the view that clips it or the
// window, or into the widget beside it in a menu row. Each screen is also written into the build folder as
// "japanese-<size>-<screen>.png" for the eye.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "2d/Label.h"
#include "base/Director.h"
#include "base/Utils.h"
#include "core/AccessPoint.h"
#include "core/AppState.h"
#include "core/ChannelPlan.h"
#include "core/DataFolderNames.h"
#include "core/Formatting.h"
#include "core/Localization.h"
#include "display/ChannelGuideLayer.h"
#include "display/ChannelGuidePopoverLayer.h"
#include "display/PowerUIAndTouchLayer.h"
#include "extension/ScrollView.h"
#include "menus/HistoryMenu.h"
#include "menus/MenuRegistration.h"
#include "menus/SpectrumMenu.h"
#include "platform/FileUtils.h"
#include "scene/AlertViewLayer.h"
#include "scene/MainScene.h"
#include "scene/MenuBar.h"
#include "scene/MenuController.h"
#include "scene/MenuFactory.h"
#include "scene/WifiViewFactory.h"
#include "support/AppStateReset.h"
#include "support/RecordingSceneHost.h"
#include "support/TempFolder.h"
#include "testing/TestHarness.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Layout.h"
#include "ui/LoadingBar.h"
#include "ui/ProtectedNode.h"
#include "ui/Text.h"
#include "wifi/AccountMenu.h"
#include "wifi/SSIDTableViewCell.h"
#include "wifi/SiteEvaluationPreview.h"
#include "wifi/SiteEvaluationReport.h"
#include "wifi/WifiViewRegistration.h"

using namespace cocos2d;

namespace {

// Before anything looks a text up: the table is chosen once, from the locale.
const bool kJapanese = [] {
    setenv("LC_ALL", "ja_JP.UTF-8", 1);
    return true;
}();

constexpr float kSlack = 0.5f;  // points: a glyph placed on a whole pixel
// Points of room a table's text keeps from the lock icon beside it: text that touches it
// reads as one with it.
constexpr float kCellGap = 2.0f;

Rect worldBox(const Node* node) {
    const Size size = node->getContentSize();
    const Vec2 a = node->convertToWorldSpace(Vec2::ZERO);
    const Vec2 b = node->convertToWorldSpace(Vec2(size.width, size.height));
    return Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y));
}

bool shown(const Node* node) {
    for (const Node* n = node; n != nullptr; n = n->getParent()) {
        if (!n->isVisible()) {
            return false;
        }
    }
    return node->getDisplayedOpacity() > 0;
}

bool shownText(const Label* label) {
    return label != nullptr && !label->getString().empty() && shown(label) &&
           label->getString().find_first_not_of(' ') != std::string::npos;
}

bool clips(const Node* node) {
    if (const auto* widget = dynamic_cast<const ui::Widget*>(node)) {
        return widget->isClippingChildren();
    }
    return dynamic_cast<const extension::ScrollView*>(node) != nullptr;
}

bool insideHorizontally(const Rect& inner, const Rect& outer) {
    return inner.getMinX() >= outer.getMinX() - kSlack && inner.getMaxX() <= outer.getMaxX() + kSlack;
}

// Whether two boxes overlap, or come closer than `gap` side by side.
bool overlap(const Rect& a, const Rect& b, float gap = -kSlack) {
    return a.getMinX() < b.getMaxX() + gap && b.getMinX() < a.getMaxX() + gap &&
           a.getMinY() < b.getMaxY() - kSlack && b.getMinY() < a.getMaxY() - kSlack;
}

std::string describe(const Label* label, const Rect& box, const char* rule, const Rect& limit) {
    std::ostringstream out;
    out << "\"" << label->getString() << "\" spans x " << box.getMinX() << ".." << box.getMaxX() << ", y "
        << box.getMinY() << ".." << box.getMaxY() << " " << rule << " x " << limit.getMinX() << ".."
        << limit.getMaxX() << ", y " << limit.getMinY() << ".." << limit.getMaxY();
    return out.str();
}

// Every text of the running scene that does not fit where the layout put it.
std::vector<std::string> misfits(Node* root, const Rect& window) {
    std::vector<std::string> found;
    std::function<void(Node*, const Rect*)> walk = [&](Node* node, const Rect* clip) {
        if (!node->isVisible()) {
            return;
        }
        Rect clipBox;
        if (clips(node)) {
            clipBox = worldBox(node);
            clip = &clipBox;
        }
        if (auto* label = dynamic_cast<Label*>(node); label != nullptr && shownText(label)) {
            const Rect box = worldBox(label);
            const bool outOfView =
                clip != nullptr && (box.getMaxY() <= clip->getMinY() || box.getMinY() >= clip->getMaxY());
            if (!outOfView) {
                // Ink may reach a little past a glyph's advance: nothing touches the window's edge.
                const Rect inside = clip != nullptr ? *clip
                                                    : Rect(window.getMinX() + 1, window.getMinY(),
                                                           window.size.width - 2, window.size.height);
                if (!insideHorizontally(box, inside)) {
                    found.push_back(describe(
                        label, box,
                        clip != nullptr ? "outside the view that clips it," : "at or past the window's edge,",
                        inside));
                }
            }
        }
        if (auto* button = dynamic_cast<ui::Button*>(node); button != nullptr && shown(button)) {
            Label* title = button->getTitleRenderer();
            if (shownText(title) && !insideHorizontally(worldBox(title), worldBox(button))) {
                found.push_back(describe(title, worldBox(title), "wider than its button,", worldBox(button)));
            }
        }
        if (auto* cell = dynamic_cast<SSIDTableViewCell*>(node); cell != nullptr && shown(cell)) {
            std::vector<Label*> texts;
            for (Label* label : {cell->getSecurityLabel(), cell->getModeLabel(), cell->getSsidLabel(),
                                 cell->getRssiLabel(), cell->getBssidLabel(), cell->getChannelLabel(),
                                 cell->getFrequencyLabel(), cell->getCountLabel()}) {
                if (shownText(label)) {
                    texts.push_back(label);
                }
            }
            std::vector<Node*> others(texts.begin(), texts.end());
            ui::ImageView* lock = cell->getLockIcon();
            if (lock != nullptr && shown(lock)) {
                others.push_back(lock);
            }
            if (cell->getSignalBar() != nullptr && shown(cell->getSignalBar())) {
                others.push_back(cell->getSignalBar());
            }
            const Rect cellBox = worldBox(cell);
            std::vector<float> edges;  // the column separators, then the row's right end
            for (ui::ImageView* separator : cell->getColumnSeparators()) {
                edges.push_back(worldBox(separator).getMidX());
            }
            edges.push_back(cellBox.getMaxX());
            std::sort(edges.begin(), edges.end());
            for (Label* label : texts) {
                const Rect box = worldBox(label);
                if (!insideHorizontally(box, cellBox)) {
                    found.push_back(describe(label, box, "outside its row,", cellBox));
                }
                // A text in a box of its own (the SSID, shrunk to its column) fills the box.
                if (label->getDimensions().width > 0) {
                    continue;
                }
                const auto right = std::upper_bound(edges.begin(), edges.end(), box.getMidX());
                if (right != edges.end() && right != edges.begin()) {
                    const Rect column(*(right - 1), box.getMinY(), *right - *(right - 1), box.size.height);
                    if (!insideHorizontally(box, column)) {
                        found.push_back(describe(label, box, "runs into the edge of its column,", column));
                    }
                }
                for (Node* other : others) {
                    if (other != label && overlap(box, worldBox(other), other == lock ? kCellGap : -kSlack)) {
                        found.push_back(
                            describe(label, box, "runs into its neighbour in the row at", worldBox(other)));
                    }
                }
            }
        }
        // A menu row: a title beside buttons, sliders and values.
        if (auto* row = dynamic_cast<ui::Layout*>(node);
            row != nullptr && shown(row) && row->getLayoutType() == ui::Layout::Type::HORIZONTAL) {
            std::vector<Node*> children;
            for (Node* child : row->getChildren()) {
                if (shown(child) && child->getContentSize().width > 0) {
                    children.push_back(child);
                }
            }
            for (Node* child : children) {
                auto* text = dynamic_cast<ui::Text*>(child);
                if (text == nullptr) {
                    continue;
                }
                auto* label = dynamic_cast<Label*>(text->getVirtualRenderer());
                if (!shownText(label)) {
                    continue;
                }
                const Rect box = worldBox(label);
                const Rect rowBox = worldBox(row);
                // A text held to its widget's box draws its wrapped lines past it.
                const float lineHeight =
                    Label::createWithTTF("M", label->getFontFile(), label->getRenderingFontSize())
                        ->getContentSize()
                        .height;
                const float linesHeight = static_cast<float>(label->getStringNumLines()) * lineHeight *
                                          label->getNodeToWorldTransform().m[5];
                if (box.getMinY() < rowBox.getMinY() - kSlack || box.getMaxY() > rowBox.getMaxY() + kSlack ||
                    linesHeight > rowBox.size.height + kSlack) {
                    found.push_back(describe(label, box, "wrapped taller than its row,", rowBox));
                }
                for (Node* other : children) {
                    if (other != child && overlap(box, worldBox(other))) {
                        found.push_back(
                            describe(label, box, "runs into the widget beside it at", worldBox(other)));
                    }
                }
            }
        }
        // A widget's own renderers (a text's label, a button's title) are protected children.
        if (auto* widget = dynamic_cast<ui::ProtectedNode*>(node)) {
            for (Node* child : widget->getProtectedChildren()) {
                walk(child, clip);
            }
        }
        for (Node* child : node->getChildren()) {
            walk(child, clip);
        }
    };
    walk(root, nullptr);
    return found;
}

struct WindowSize {
    int width;
    int height;
};

// The window's size, "960x640" unless TAVIK_TEST_WINDOW names another: each size runs in a
// process of its own (tests/menus/CMakeLists.txt), as the harness's window, made once per
// process, went on drawing into its first size after a resize.
WindowSize windowSize() {
    WindowSize size{960, 640};
    if (const char* named = std::getenv("TAVIK_TEST_WINDOW")) {
        std::sscanf(named, "%dx%d", &size.width, &size.height);
    }
    return size;
}

class JapaneseScreens : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(kJapanese);
        if (!harness.ok()) {
            GTEST_SKIP() << "no X display";
        }
        ASSERT_EQ(localizedString("BUTTON_ON"), "オン") << "the Japanese table is not the one in use";
        FileUtils::getInstance()->setSearchPaths({"res/desktop/sd", "res", ""});
        registerMenuPanels();
        registerWifiViews();
        HardwareInfo hardware = tavik_test::everyBandHardware();
        hardware.supportsSsidScan[0] = 1;
        hardware.supportsSsidScan[1] = 1;
        hardware.supportsPower = 1;
        tavik_test::resetAppState(state, hardware);
        state.deviceClass = 3;
        // Connected, so that the panels show the rows of an accessory (the attenuators among them).
        state.accessoryConnected = true;
        addAccessPoint("Kestrel-Home", 1, 6, -48, 4);
        addAccessPoint("CornerCafe-Guest", 2, 11, -67, 3);
        addAccessPoint("", 3, 1, -81, 0);
        addAccessPoint("会議室ネットワーク5F", 4, 3, -92, 2);
        scene = MainScene::create(host);
        harness.runScene(scene);
        settle();
    }
    void TearDown() override {
        if (harness.ok()) {
            if (MenuController* controller = MenuController::getInstanceIfCreated()) {
                controller->hideAllMenus(false);
                harness.stepFrames(3);
            }
            state.accessoryConnected = false;
            Director::getInstance()->reset();
            state.inBackground = false;
            AppState::AllLocksGuard locks(state);
            state.clearAccessPoints();
        }
        WifiViewFactory::clear();
        MenuFactory::clear();
    }

    void addAccessPoint(const std::string& ssid, uint8_t id, uint16_t channel, float rssi, int32_t security) {
        auto ap = std::make_unique<AccessPoint>();
        ap->ssidLength = static_cast<uint8_t>(std::min<std::size_t>(ssid.size(), 32));
        std::copy(ssid.begin(), ssid.begin() + ap->ssidLength, ap->ssid.begin());
        ap->bssid = {0x00, 0x1a, 0x2b, 0x3c, 0x4d, id};
        ap->band = 0;
        ap->channel = channel;
        ap->channelWidth = id == 2 ? 40 : 20;
        ap->secondaryChannel = id == 2 ? 1 : 0;
        ap->protocols =
            AccessPoint::Protocol80211b | AccessPoint::Protocol80211g | AccessPoint::Protocol80211n;
        ap->security = security;
        ap->cipher = security != 0 ? 2 : 0;
        ap->rssi = rssi;
        ap->timesSeen = 12;
        ap->lastSeen = AppState::currentTimeMs();
        AppState::AllLocksGuard locks(state);
        state.accessPoints.push_back(std::move(ap));
        state.ssidTableNeedsSort = true;
    }

    void settle() { harness.stepFrames(45); }

    // The screen as it is now: written for the eye, and every text that does not fit.
    void check(const std::string& screen) {
        settle();
        const std::string name =
            "japanese-" + std::to_string(size.width) + "x" + std::to_string(size.height) + "-" + screen;
        utils::captureScreen(nullptr, std::string(TAVIK_BINARY_DIR) + "/" + name + ".png");
        harness.step();
        const Rect window(Vec2::ZERO, Director::getInstance()->getVisibleSize());
        for (const std::string& misfit : misfits(scene, window)) {
            ADD_FAILURE() << screen << ": " << misfit;
        }
    }

    void tap(Node* node) {
        ASSERT_NE(node, nullptr);
        const Size s = node->getContentSize();
        harness.tap(node->convertToWorldSpace(Vec2(s.width / 2, s.height / 2)));
        settle();
    }
    // The open panel of a class, wherever the controller put it.
    template <typename Panel>
    Panel* openPanel() const {
        std::function<Panel*(Node*)> find = [&](Node* node) -> Panel* {
            if (auto* panel = dynamic_cast<Panel*>(node)) {
                return panel;
            }
            for (Node* child : node->getChildren()) {
                if (Panel* panel = find(child)) {
                    return panel;
                }
            }
            return nullptr;
        };
        return find(scene);
    }
    void openMenu(MenuType type) { MenuController::getInstance()->toggleMenu(type, Rect(300, 0, 80, 60)); }
    void closeMenus() {
        MenuController::getInstance()->hideAllMenus(false);
        settle();
    }

    tavik_test::TempHome home;
    tavik_test::RecordingSceneHost host;
    const WindowSize size = windowSize();
    TestHarness harness{size.width, size.height};
    AppState& state = *AppState::getInstance();
    MainScene* scene = nullptr;
};

TEST_F(JapaneseScreens, SpectrumScreensAndTheirMenus) {
    check("spectrum");
    const std::pair<MenuType, const char*> menus[] = {
        {MenuType::SpectrumMenu, "spectrum-menu"},
        {MenuType::SpectrumCursors, "cursor-menu"},
        {MenuType::SpectrumMeasureMenu, "measure-menu"},
        {MenuType::SpectrumColorMenu, "colour-menu"},
        {MenuType::DemoMenu, "demo-menu"},
        {MenuType::SettingsMenu, "settings-menu"},
        {MenuType::HistoryMenu, "capture-menu"},
    };
    for (const auto& [type, name] : menus) {
        openMenu(type);
        check(name);
        closeMenus();
    }
    auto* account = new AccountMenu();
    ASSERT_TRUE(account->init());
    account->autorelease();
    MenuController::getInstance()->addMenu(account, Rect(300, 0, 80, 60));
    check("report-set-up");
    tap(account->getNameButton());
    check("name-entry");
    MenuController::getInstance()->hideTopMenu(false);
    settle();
    tap(account->getAccessPointButton());
    check("access-point-picker");
    closeMenus();

    // The capture list, with names a user might give.
    for (const char* name : {"本社3階_会議室の測定.db", "倉庫（夜間）.db", "site-survey-2026-12-16.db"}) {
        FILE* file = std::fopen((getAppDirectory() + name).c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::fputs("not a capture", file);
        std::fclose(file);
    }
    openMenu(MenuType::HistoryMenu);
    settle();
    auto* captureMenu = openPanel<HistoryMenu>();
    ASSERT_NE(captureMenu, nullptr);
    tap(captureMenu->getOpenButton());
    check("capture-list");
    closeMenus();

    openMenu(MenuType::SpectrumMenu);
    settle();
    auto* spectrumMenu = openPanel<SpectrumMenu>();
    ASSERT_NE(spectrumMenu, nullptr);
    tap(spectrumMenu->getBandButton());
    check("band-picker");
    closeMenus();

    scene->showSSIDTable();
    check("access-point-table");
    scene->hideSSIDTable();
    scene->showUtilizationTable();
    check("utilization-table");
    scene->hideUtilizationTable();
    settle();

    // The channel guide's popover of a 40 MHz channel, over the spectrum; then every plan's
    // title, with the widest channel number, inside the popover that Japanese widened.
    {
        AppState::AllLocksGuard locks(state);
        state.spectrumSettings.channelPlan2p4GHz = ChannelPlan::Wifi2p4GHz40MHzBelow;
        state.spectrumSettings.channelGuideExpanded = true;
    }
    settle();
    ChannelGuideLayer* guide = scene->getChannelGuideLayer();
    ASSERT_NE(guide, nullptr);
    ui::Button* channelButton = nullptr;
    for (ui::Button* button : guide->channelButtons()) {
        if (button->getTag() == 6) {
            channelButton = button;
        }
    }
    check("channel-guide");
    tap(channelButton);
    ChannelGuidePopoverLayer* popover = guide->popover();
    ASSERT_NE(popover, nullptr);
    check("channel-guide-popover");
    const float room = popover->getContentSize().width - 4;
    for (int plan = static_cast<int>(ChannelPlan::B); plan <= static_cast<int>(ChannelPlan::Wifi5GHz160MHz);
         ++plan) {
        popover->setChannel(static_cast<ChannelPlan>(plan), 165, 5170, 5330);
        EXPECT_LE(popover->titleLabel()->getContentSize().width, room) << popover->titleLabel()->getString();
    }
    popover->setChannel(ChannelPlan::Wifi2p4GHz40MHzBelow, 6, 2427, 2467);
    {
        AppState::AllLocksGuard locks(state);
        state.spectrumSettings.channelGuideExpanded = false;
    }
    settle();

    // The capture bar, which a drag on the tool bar's run button brings in: the capture button's title.
    auto* bar = openPanel<MenuBar>();
    ASSERT_NE(bar, nullptr);
    bar->showPlayBar(false);
    settle();
    ASSERT_TRUE(bar->isPlayBarShown());
    check("capture-bar");
    bar->hidePlayBar(false);

    // The alerts a user meets, with the names they would hold: the longest one, broken into
    // lines where Japanese may break, and those of a file's name.
    const std::vector<std::pair<const char*, std::vector<std::string>>> alerts = {
        {"alert",
         {localizedString("ACCOUNT_MENU_SSID_BAND_WRONG_5GHZ_ALERT_MSG"),
          localizedString("SETTINGS_IN_MEMORY_MSG"), localizedString("ALERTVIEW_CANCEL"),
          localizedString("ALERTVIEW_WAIT")}},
        {"alert-invalid-name",
         {localizedString("CAPTURE_MENU_INVALID_FILENAME_ALERT_TITLE"),
          localizedString("CAPTURE_MENU_INVALID_FILENAME_ALERT_MSG"), "", localizedString("ALERTVIEW_OK")}},
        {"alert-invalid-rename",
         {localizedString("DATALOG_RENAME_INVALID_ERROR_ALERT_TITLE"),
          localizedString("DATALOG_RENAME_INVALID_ERROR_ALERT_MSG"), "", localizedString("ALERTVIEW_OK")}},
        {"alert-file-exists",
         {localizedString("CAPTURE_MENU_FILE_EXISTS_ALERT_TITLE"),
          formatString(localizedString("CAPTURE_MENU_FILE_EXISTS_ALERT_MSG").c_str(), "倉庫（夜間）.db"),
          localizedString("CAPTURE_MENU_KEEP_FILE_BUTTON"),
          localizedString("CAPTURE_MENU_REPLACE_FILE_BUTTON")}},
        {"alert-rename",
         {localizedString("DATALOG_RENAME_CONFIRM_ALERT_TITLE"),
          formatString(localizedString("DATALOG_RENAME_CONFIRM_ALERT_MSG").c_str(), "20261216_091502.csv",
                       "本社3階_会議室.csv"),
          localizedString("ALERTVIEW_CANCEL"), localizedString("ALERTVIEW_OK")}},
        {"alert-report-saved",
         {localizedString("SITE_EVALUATION_SUCCESS_ALERT_TITLE"),
          formatString(localizedString("SITE_EVALUATION_SUCCESS_ALERT_MSG").c_str(),
                       (" " + localizedString("SITE_EVALUATION_FILE_NAME_NO_ACCOUNT") +
                        "_Kestrel-Home_2p4GHz_20261217_084500.pdf")
                           .c_str()),
          "", localizedString("ALERTVIEW_OK")}},
        {"alert-delete",
         {localizedString("DATALOG_DELETE_ALERT_TITLE"), localizedString("DATALOG_DELETE_ALERT_MSG"),
          localizedString("ALERTVIEW_CANCEL"), localizedString("DATALOG_DELETE_BUTTON")}},
    };
    for (const auto& [name, texts] : alerts) {
        AlertViewLayer* alert = AlertViewLayer::create(texts[0], texts[1], texts[2], {texts[3]});
        ASSERT_NE(alert, nullptr);
        alert->show();
        check(name);
        alert->dismiss(0);
        settle();
    }

    // Last, as closing the capture name's entry may answer with an alert of its own.
    openMenu(MenuType::HistoryMenu);
    settle();
    captureMenu = openPanel<HistoryMenu>();
    ASSERT_NE(captureMenu, nullptr);
    tap(captureMenu->getSaveButton());
    check("capture-name-entry");
}

// With no accessory the tool bar's corner reads "live" where the connection and battery were.
TEST_F(JapaneseScreens, TheDemosScreens) {
    state.accessoryConnected = false;
    state.menuBarNeedsUpdate = true;
    check("demo-spectrum");
    {
        AppState::AllLocksGuard locks(state);
        state.commonSettings.spectrumMode = 0;
        state.menuBarNeedsUpdate = true;
    }
    check("demo-power");

    // The demo of a model without a power meter: the empty plot names the models that have one.
    {
        AppState::AllLocksGuard locks(state);
        state.hardwareInfo.product = 10;
        state.hardwareInfo.supportsPower = 0;
    }
    check("demo-power-no-meter");
    // Japanese wraps between any two characters, which would cut a model's name in two: the
    // notice ends its lines itself and each is short enough to stay whole.
    auto* power = openPanel<PowerUIAndTouchLayer>();
    ASSERT_NE(power, nullptr);
    const Label* notice = power->demoNoticeLabel();
    ASSERT_TRUE(shownText(notice));
    const std::string text = notice->getString();
    EXPECT_EQ(notice->getStringNumLines(), 1u + std::count(text.begin(), text.end(), '\n')) << text;
}

TEST_F(JapaneseScreens, PowerScreenAndItsMenus) {
    {
        AppState::AllLocksGuard locks(state);
        state.commonSettings.spectrumMode = 0;
        state.menuBarNeedsUpdate = true;
    }
    check("power");
    const std::pair<MenuType, const char*> menus[] = {
        {MenuType::PowerMenu, "power-menu"},
        {MenuType::PowerMeasureMenu, "power-measure-menu"},
        {MenuType::TriggerMenu, "trigger-menu"},
    };
    for (const auto& [type, name] : menus) {
        openMenu(type);
        check(name);
        closeMenus();
    }
}

// The report of an access point whose SSID line needs two lines: the preview shows the lines
// the PDF prints, the ideographic space breaking it before the BSSID, which stays whole.
TEST_F(JapaneseScreens, ReportPreviewAndPdfBreakTheSsidLineAtTheSamePlaces) {
    const std::string ssid = "Kestrel-Home-Office-Second-Floor";
    addAccessPoint(ssid, 9, 6, -52, 4);
    state.selectedAccessPoint = SelectedAccessPoint();
    state.selectedAccessPoint.ssidLength = static_cast<uint8_t>(ssid.size());
    std::copy(ssid.begin(), ssid.end(), state.selectedAccessPoint.ssid.begin());
    state.selectedAccessPoint.bssid = {0x00, 0x1a, 0x2b, 0x3c, 0x4d, 0x09};
    scene->performSiteEvaluationSequence();
    harness.stepFrames(135);
    auto* preview = dynamic_cast<SiteEvaluationPreview*>(scene->getSiteEvaluationPreview());
    ASSERT_NE(preview, nullptr);
    check("report-preview");
    // No account name was typed: the file is named with the Japanese word for it.
    const std::string path = preview->getReportData().pdfPath;
    const std::string fileName = path.substr(path.rfind('/') + 1);
    EXPECT_EQ(fileName.rfind(localizedString("SITE_EVALUATION_FILE_NAME_NO_ACCOUNT") + "_", 0), 0u)
        << fileName;
    EXPECT_EQ(fileName.find("Name"), std::string::npos) << fileName;
    EXPECT_TRUE(isPlainDataFileName(fileName)) << fileName;

    const ReportFontMetrics metrics(
        FileUtils::getInstance()->fullPathForFilename(AppState::kRegularFontPath));
    const std::vector<std::string> lines =
        layoutReport(siteEvaluationReportTexts(preview->getReportData()), metrics).ssidLines;
    ASSERT_EQ(lines.size(), 2u) << (lines.empty() ? "" : lines[0]);
    EXPECT_EQ(lines[1], "BSSID:[00:1a:2b:3c:4d:09]");

    std::vector<std::string> shownLines;
    for (Node* child : preview->getPage()->getChildren()) {
        if (auto* label = dynamic_cast<Label*>(child)) {
            shownLines.push_back(label->getString());
        }
    }
    const std::string pdf = std::string(TAVIK_BINARY_DIR) + "/japanese-report.pdf";
    ASSERT_TRUE(preview->writePdf(pdf));
    std::vector<std::string> printedLines;
    if (FILE* pipe = popen(("pdftotext -layout '" + pdf + "' - 2>/dev/null").c_str(), "r")) {
        char buffer[4096];
        while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
            std::string line(buffer);
            const std::size_t first = line.find_first_not_of(" \n");
            const std::size_t last = line.find_last_not_of(" \n");
            printedLines.push_back(first == std::string::npos ? "" : line.substr(first, last - first + 1));
        }
        pclose(pipe);
    }
    for (const std::string& line : lines) {
        EXPECT_NE(std::find(shownLines.begin(), shownLines.end(), line), shownLines.end())
            << "preview: " << line;
        EXPECT_NE(std::find(printedLines.begin(), printedLines.end(), line), printedLines.end())
            << "PDF: " << line;
    }
}

// The report's page in Japanese, of a hidden network heard at a good level: its round
// brackets are one width, those the code writes around figures among them, and no bracket has
// a blank beside it besides the one that parts it from a figure.
TEST(JapaneseReportPage, BracketsAreOneWidthAndTakeOneGap) {
    ASSERT_TRUE(kJapanese);
    ASSERT_EQ(localizedString("BUTTON_ON"), "オン") << "the Japanese table is not the one in use";
    SiteEvaluationData data;
    data.accessPointFound = true;
    data.bssid = {0x00, 0x1a, 0x2b, 0x3c, 0x4d, 0x05};
    data.rssi = -78.0f;
    data.snr = 20.0f;
    data.sinr = 12.5f;
    data.grade = 64.0f;
    data.isGraded = true;
    data.channel = 6;
    data.centerFrequency = 2437.0f;
    data.coChannelCount = 1;
    data.adjacentChannelCount = 2;
    data.maxDataRate = 144400;
    data.accountName = "倉庫";
    data.createdDate = "2026/12/17 9:05:00";
    const ReportTexts texts = siteEvaluationReportTexts(data);
    std::vector<std::string> page = {texts.title,       texts.ssidLine,    texts.footnote, texts.caption,
                                     texts.accountLine, texts.addressLine, texts.dateLine};
    for (const ReportRow& row : texts.rows) {
        page.insert(page.end(), {row.leftLabel, row.leftValue, row.rightLabel, row.rightValue});
    }
    bool half = false;
    bool full = false;
    for (const std::string& text : page) {
        half = half || text.find('(') != std::string::npos;
        full = full || text.find("（") != std::string::npos;
        for (const char* gap : {"  (", " （", "（ ", " ）"}) {
            EXPECT_EQ(text.find(gap), std::string::npos) << text;
        }
    }
    EXPECT_TRUE(half);
    EXPECT_FALSE(full) << "the page mixes half-width and full-width brackets";
}

}  // namespace
