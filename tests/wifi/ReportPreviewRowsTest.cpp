// The report preview's table rows in the real main scene, at the window size and in the language
// the test is run with (TAVIK_TEST_WINDOW, TAVIK_TEST_LANGUAGE; tests/wifi/CMakeLists.txt runs
// each of 960 x 640 and 1280 x 800 in English and Japanese, each in a process of its own): every
// value starts after its label, never over it. At small sizes a label is drawn wider than the
// font's design widths, by which the page places its values.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "2d/Label.h"
#include "2d/LayerColor.h"
#include "base/Director.h"
#include "base/Utils.h"
#include "core/AccessPoint.h"
#include "core/AppState.h"
#include "core/Localization.h"
#include "platform/FileUtils.h"
#include "scene/MainScene.h"
#include "scene/SiteEvaluationView.h"
#include "scene/WifiViewFactory.h"
#include "support/AppStateReset.h"
#include "support/RecordingSceneHost.h"
#include "support/TempFolder.h"
#include "testing/TestHarness.h"
#include "wifi/SiteEvaluationPreview.h"
#include "wifi/SiteEvaluationReport.h"
#include "wifi/WifiViewRegistration.h"

using namespace cocos2d;

namespace {

// Before anything looks a text up: the table is chosen once, from the locale.
const bool kJapanese = [] {
    // Runs during static initialisation, so the locale stands before any test starts. Only the
    // exact value "jp" selects Japanese; an unset variable or any other value gives English.
    const char* language = std::getenv("TAVIK_TEST_LANGUAGE");
    const bool japanese = language != nullptr && std::string(language) == "jp";
    // The final 1 overwrites an LC_ALL already in the environment, which would otherwise decide
    // the language.
    setenv("LC_ALL", japanese ? "ja_JP.UTF-8" : "en_US.UTF-8", 1);
    return japanese;
}();

// A number that does not parse keeps its default: "1280x800" gives 1280 by 800, while "1280" alone
// gives 1280 by 640.
Size windowSize() {
    int width = 960;
    int height = 640;
    if (const char* named = std::getenv("TAVIK_TEST_WINDOW")) {
        std::sscanf(named, "%dx%d", &width, &height);
    }
    return Size(static_cast<float>(width), static_cast<float>(height));
}

class ReportPreviewRows : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!harness.ok()) {
            // Skipping returns from SetUp and passes over the test body, but TearDown still runs,
            // which is why it asks harness.ok() again.
            GTEST_SKIP() << "no X display";
        }
        // Compares two booleans, so it fails both when Japanese was asked for and English loaded,
        // and the other way round.
        ASSERT_EQ(localizedString("BUTTON_ON") == "オン", kJapanese) << "not the language asked for";
        FileUtils::getInstance()->setSearchPaths({"res/desktop/sd", "res", ""});
        tavik_test::resetAppState(state);
        state.deviceClass = 3;
        registerWifiViews();
        addAccessPoint("Kestrel-Home", 1, 6, -48.0f);
        addAccessPoint("CornerCafe-Guest", 2, 6, -67.0f);
        addAccessPoint("Fernwood", 3, 8, -75.0f);
        state.accountName = "Acme";
        state.accountAddress = "1 Main St";
        state.selectedAccessPoint = SelectedAccessPoint();
        // The length and bssid repeat those of the first access point added above, id 1, so the
        // selection refers to an entry in the list. Change them together.
        state.selectedAccessPoint.ssidLength = 12;
        std::copy_n("Kestrel-Home", 12, state.selectedAccessPoint.ssid.begin());
        state.selectedAccessPoint.bssid = {0x00, 0x1a, 0x2b, 0x3c, 0x4d, 1};
        scene = MainScene::create(host);
        harness.runScene(scene);
        harness.stepFrames(2);
    }
    void TearDown() override {
        SiteEvaluationView::registerCreator(nullptr);
        WifiViewFactory::clear();
        if (harness.ok()) {
            // The director is reset while the access points still exist; only then is the list
            // emptied, under the locks.
            Director::getInstance()->reset();
            AppState::AllLocksGuard locks(state);
            state.clearAccessPoints();
        }
    }

    // The entry is filled in before the locks are taken, so they cover only the push into the
    // shared list. The id becomes the last byte of the bssid and keeps the entries distinct.
    void addAccessPoint(const std::string& ssid, uint8_t id, uint16_t channel, float rssi) {
        auto ap = std::make_unique<AccessPoint>();
        ap->ssidLength = static_cast<uint8_t>(ssid.size());
        std::copy(ssid.begin(), ssid.end(), ap->ssid.begin());
        ap->bssid = {0x00, 0x1a, 0x2b, 0x3c, 0x4d, id};
        ap->band = 0;
        ap->channel = channel;
        ap->channelWidth = 20;
        ap->protocols = AccessPoint::Protocol80211g | AccessPoint::Protocol80211n;
        ap->security = 4;
        ap->rssi = rssi;
        ap->timesSeen = 12;
        ap->lastSeen = AppState::currentTimeMs();
        AppState::AllLocksGuard locks(state);
        state.accessPoints.push_back(std::move(ap));
    }

    tavik_test::TempHome home;
    tavik_test::RecordingSceneHost host;
    // Must stay declared above harness, whose initialiser reads it: members are constructed in
    // order of declaration.
    const Size size = windowSize();
    TestHarness harness{static_cast<int>(size.width), static_cast<int>(size.height)};
    AppState& state = *AppState::getInstance();
    MainScene* scene = nullptr;
};

TEST_F(ReportPreviewRows, EveryValueStartsAfterItsLabel) {
    scene->performSiteEvaluationSequence();
    harness.stepFrames(135);
    auto* preview = dynamic_cast<SiteEvaluationPreview*>(scene->getSiteEvaluationPreview());
    ASSERT_NE(preview, nullptr);
    // Language and size go into the name, as in report-preview-rows-en-960x640, so runs sharing
    // the output folder do not overwrite each other's picture.
    const std::string name = std::string("report-preview-rows-") + (kJapanese ? "jp-" : "en-") +
                             std::to_string(static_cast<int>(size.width)) + "x" +
                             std::to_string(static_cast<int>(size.height));
    utils::captureScreen(nullptr, std::string(TAVIK_BINARY_DIR) + "/" + name + ".png");
    // The capture is taken when a frame is drawn, so one more step is needed to produce it.
    harness.step();

    std::vector<Label*> shown;
    for (Node* child : preview->getPage()->getChildren()) {
        if (auto* label = dynamic_cast<Label*>(child)) {
            shown.push_back(label);
        }
    }
    // A text's label on the page, by its text and, for a value, the line it stands on.
    auto find = [&](const std::string& text, const Label* beside) -> Label* {
        // The same value text may stand in several rows, so a value must also lie within half a
        // point of its label's height. Without beside, the first label with the text is taken.
        for (Label* label : shown) {
            if (label->getString() == text && label != beside &&
                (beside == nullptr || std::abs(label->getPositionY() - beside->getPositionY()) < 0.5f)) {
                return label;
            }
        }
        return nullptr;
    };
    const ReportTexts texts = siteEvaluationReportTexts(preview->getReportData());
    const ReportFontMetrics metrics(
        FileUtils::getInstance()->fullPathForFilename(AppState::kRegularFontPath));
    // Wraps the values again from the preview's own data, to know which text the first line of
    // each should show. If the page broke a line elsewhere, the lookup below would find nothing
    // and fail.
    const ReportLayout layout = layoutReport(texts, metrics);
    int checked = 0;
    for (std::size_t k = 0; k < texts.rows.size(); ++k) {
        const std::pair<const std::string&, const std::vector<std::string>&> sides[] = {
            {texts.rows[k].leftLabel, layout.rows[k].left}, {texts.rows[k].rightLabel, layout.rows[k].right}};
        for (const auto& [labelText, valueLines] : sides) {
            // The order matters: valueLines[0] may be read only once the list is known not to be
            // empty.
            if (labelText.empty() || valueLines.empty() || valueLines[0].empty()) {
                continue;
            }
            Label* label = find(labelText, nullptr);
            ASSERT_NE(label, nullptr) << labelText;
            Label* value = find(valueLines[0], label);
            ASSERT_NE(value, nullptr) << labelText << valueLines[0];
            // Both labels are direct children of the page, so their boxes share one coordinate
            // space. Edges that just touch pass.
            EXPECT_GE(value->getBoundingBox().getMinX(), label->getBoundingBox().getMaxX())
                << "\"" << labelText << "\" and its value \"" << valueLines[0] << "\"";
            ++checked;
        }
    }
    // Sides without a label or value are skipped above, so without this minimum an empty table
    // would pass with nothing compared.
    EXPECT_GE(checked, 8) << "the rows of a found access point all have values";
}

}  // namespace
