// The report preview in the real main scene on GL under Xvfb: opened by the scene's report
// sequence with the real maker, its page and buttons laid out (E-mail disabled), touches kept
// from the scene below, a rebuild at a new window size; Save writes the PDF and closes, a
// failed save alerts and stays, Cancel (or Escape) closes; closing deletes the temporary screenshot.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "2d/Label.h"
#include "2d/LayerColor.h"
#include "base/Director.h"
#include "base/EventDispatcher.h"
#include "base/EventListenerTouchOneByOne.h"
#include "base/Utils.h"
#include "core/AppState.h"
#include "core/Formatting.h"
#include "core/Localization.h"
#include "platform/FileUtils.h"
#include "platform/GLView.h"
#include "platform/Image.h"
#include "scene/AlertViewLayer.h"
#include "scene/MainScene.h"
#include "scene/SiteEvaluationView.h"
#include "scene/WifiViewFactory.h"
#include "support/AlertProbe.h"
#include "support/AppStateReset.h"
#include "support/FrameCapture.h"
#include "support/RecordingSceneHost.h"
#include "support/TempFolder.h"
#include "testing/TestHarness.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/ListView.h"
#include "wifi/SiteEvaluationPreview.h"
#include "wifi/WifiViewRegistration.h"

using namespace cocos2d;

namespace {

namespace fs = std::filesystem;

class SiteEvaluationPreviewTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!harness.ok()) {
            GTEST_SKIP() << "no X display";
        }
        FileUtils::getInstance()->setSearchPaths({"res/desktop/sd", "res", ""});
        tavik_test::resetAppState(state);
        state.deviceClass = 3;
        registerWifiViews();
        scene = MainScene::create(host);
        harness.runScene(scene);
        harness.stepFrames(2);
        state.accountName = "Acme 日本支社";
        state.accountAddress = "1 Main St";
        state.selectedAccessPoint = SelectedAccessPoint();
        // An SSID that would climb out of the data folder, with a byte that is not UTF-8.
        state.selectedAccessPoint.ssidLength = 11;
        std::copy_n("../Off\xFFice/", 11, state.selectedAccessPoint.ssid.begin());

        // Under the preview: whatever reaches the scene is counted.
        auto* listener = EventListenerTouchOneByOne::create();
        listener->onTouchBegan = [this](Touch*, Event*) {
            ++touchesBelow;
            return true;
        };
        Node* below = Node::create();
        scene->addChild(below, 1);
        scene->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, below);

        // The whole sequence: the window captured into the temporary image, then the preview.
        scene->performSiteEvaluationSequence();
        harness.stepFrames(135);
        preview = dynamic_cast<SiteEvaluationPreview*>(scene->getSiteEvaluationPreview());
        ASSERT_NE(preview, nullptr);
        preview->retain();
        ASSERT_TRUE(fs::exists(imagePath()));
        harness.stepFrames(2);
    }
    void TearDown() override {
        if (preview != nullptr) {
            preview->release();
        }
        SiteEvaluationView::registerCreator(nullptr);
        WifiViewFactory::clear();
        if (harness.ok()) {
            Director::getInstance()->reset();
        }
    }

    std::string imagePath() const { return getAppDirectory() + AppState::kReportImageName; }

    void press(ui::Button* button) {
        ASSERT_NE(button, nullptr);
        const Size s = button->getContentSize();
        harness.tap(button->convertToWorldSpace(Vec2(s.width / 2, s.height / 2)));
        harness.stepFrames(2);
    }

    // The texts of the alerts on the scene, in order.
    std::vector<std::string> alertTexts() const {
        std::vector<std::string> texts;
        for (const std::vector<std::string>& alert : tavik_test::waitingAlertTexts(scene)) {
            texts.push_back(tavik_test::asLines(alert));
        }
        return texts;
    }

    bool capture(const std::string& name) { return tavik_test::captureFrame(harness, name); }

    tavik_test::TempHome home;
    tavik_test::RecordingSceneHost host;
    TestHarness harness{960, 640};
    AppState& state = *AppState::getInstance();
    MainScene* scene = nullptr;
    SiteEvaluationPreview* preview = nullptr;
    int touchesBelow = 0;
};

TEST_F(SiteEvaluationPreviewTest, ShowsThePageWithItsButtonsAndKeepsTouchesFromTheScene) {
    EXPECT_EQ(preview->getParent(), scene);
    EXPECT_EQ(preview->getReportData().accountName, "Acme 日本支社");
    ASSERT_NE(preview->getSaveButton(), nullptr);
    ASSERT_NE(preview->getPage(), nullptr);
    EXPECT_TRUE(preview->getSaveButton()->isEnabled());
    EXPECT_TRUE(preview->getCancelButton()->isEnabled());
    EXPECT_FALSE(preview->getEmailButton()->isEnabled());

    // Save at the top right, E-mail beside it, Cancel at the top left; the page below them.
    const Rect save = preview->getSaveButton()->getBoundingBox();
    const Rect email = preview->getEmailButton()->getBoundingBox();
    const Rect cancel = preview->getCancelButton()->getBoundingBox();
    EXPECT_FLOAT_EQ(save.getMaxX(), 960 - 20 - 20);
    EXPECT_FLOAT_EQ(save.getMaxY(), 640 - 20 - 20);
    EXPECT_FLOAT_EQ(email.getMaxX(), save.getMinX() - 5);
    EXPECT_FLOAT_EQ(cancel.getMinX(), 20 + 20);
    const Rect list = preview->getPageList()->getBoundingBox();
    EXPECT_FLOAT_EQ(list.getMaxY(), save.getMinY() - 15);
    EXPECT_FLOAT_EQ(list.size.width, 960 - 40 - 40);
    EXPECT_FLOAT_EQ(preview->getPage()->getContentSize().width, 800);
    EXPECT_NEAR(preview->getPage()->getContentSize().height, 800 * 11 / 8.5, 0.01);
    EXPECT_GT(preview->getPage()->getChildrenCount(), 15u);

    // The page's top is shown first: white paper under the list's top edge.
    const Color4B paper = harness.pixelAt(480, static_cast<int>(list.getMaxY()) - 60);
    EXPECT_GT(paper.r, 200);
    EXPECT_GT(paper.g, 200);
    EXPECT_TRUE(capture("site_evaluation_preview"));
    // Further down: the captured window and the footer.
    preview->getPageList()->jumpToBottom();
    harness.stepFrames(2);
    EXPECT_TRUE(capture("site_evaluation_preview_bottom"));

    // A touch beside the buttons stays with the preview; the disabled E-mail does nothing.
    harness.tap(Vec2(5, 5));
    press(preview->getEmailButton());
    harness.stepFrames(2);
    EXPECT_EQ(touchesBelow, 0);
    EXPECT_TRUE(alertTexts().empty());
    EXPECT_EQ(scene->getSiteEvaluationPreview(), preview);

    // A new window size builds everything again for it, with the same report.
    harness.view()->setFrameSize(800, 600);
    harness.stepFrames(3);
    EXPECT_FLOAT_EQ(preview->getSaveButton()->getBoundingBox().getMaxX(), 800 - 40);
    EXPECT_FLOAT_EQ(preview->getPage()->getContentSize().width, 800 - 80 - 80);
    EXPECT_EQ(preview->getReportData().accountName, "Acme 日本支社");
}

// A capture far taller than the page is shrunk so that it ends 108 page points above the
// page's foot, clear of the account, address and date lines.
TEST_F(SiteEvaluationPreviewTest, ATallScreenshotEndsAboveTheFooter) {
    const int width = 200, height = 4000;
    std::vector<unsigned char> rgba(static_cast<std::size_t>(width) * height * 4, 128);
    Image tall;
    ASSERT_TRUE(tall.initWithRawData(rgba.data(), rgba.size(), width, height));
    ASSERT_TRUE(tall.saveToFile(imagePath()));
    preview->setNeedsRebuild();
    harness.stepFrames(2);

    LayerColor* page = preview->getPage();
    ASSERT_NE(page, nullptr);
    const float s = page->getContentSize().width / 612.0f;  // page points to scene points
    ui::ImageView* shot = nullptr;
    float footerTop = 0;
    for (Node* child : page->getChildren()) {
        if (auto* image = dynamic_cast<ui::ImageView*>(child);
            image != nullptr && image->getAnchorPoint().y == 1 && image->getAnchorPoint().x == 0.5f) {
            shot = image;
        }
        if (auto* label = dynamic_cast<Label*>(child);
            label != nullptr && label->getAnchorPoint() == Vec2::ZERO) {
            footerTop = std::max(footerTop, label->getBoundingBox().getMaxY());
        }
    }
    ASSERT_NE(shot, nullptr);
    const Rect box = shot->getBoundingBox();
    EXPECT_NEAR(box.getMinY(), 108 * s, 0.5f);
    EXPECT_GT(box.getMinY(), footerTop);
    EXPECT_LT(box.size.width, page->getContentSize().width - 144 * s);
    EXPECT_TRUE(capture("site_evaluation_preview_tall_screenshot"));
}

TEST_F(SiteEvaluationPreviewTest, SaveWritesThePdfClosesAndDeletesTheScreenshot) {
    const std::string pdf = preview->getReportData().pdfPath;
    press(preview->getSaveButton());

    // Directly inside the data folder, under a plain name.
    std::vector<fs::path> pdfs;
    for (const auto& entry : fs::directory_iterator(getAppDirectory())) {
        if (entry.path().extension() == ".pdf") {
            pdfs.push_back(entry.path());
        }
    }
    ASSERT_EQ(pdfs.size(), 1u);
    EXPECT_EQ(pdfs[0].string(), pdf);
    EXPECT_EQ(pdfs[0].filename().string().rfind("Acme 日本支社__._Off_ice__2p4GHz_", 0), 0u) << pdf;

    EXPECT_TRUE(fs::is_regular_file(pdf));
    EXPECT_GT(fs::file_size(pdf), 10000u);
    EXPECT_FALSE(fs::exists(pdf + ".part"));
    EXPECT_EQ(preview->getParent(), nullptr);
    EXPECT_EQ(scene->getSiteEvaluationPreview(), nullptr);
    EXPECT_FALSE(fs::exists(imagePath()));
    const std::vector<std::string> alerts = alertTexts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_NE(alerts[0].find(localizedString("SITE_EVALUATION_SUCCESS_ALERT_TITLE")), std::string::npos);
    EXPECT_NE(alerts[0].find(preview->getReportData().fileName.substr(1)), std::string::npos) << alerts[0];
}

TEST_F(SiteEvaluationPreviewTest, AFailedSaveAlertsAndStaysOpenThenCancelCloses) {
    // A folder where the file would go: the write cannot put the file there.
    const std::string pdf = preview->getReportData().pdfPath;
    fs::create_directory(pdf);
    press(preview->getSaveButton());

    std::vector<std::string> alerts = alertTexts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_NE(alerts[0].find(localizedString("SITE_EVALUATION_FAIL_ALERT_TITLE")), std::string::npos)
        << alerts[0];
    EXPECT_EQ(scene->getSiteEvaluationPreview(), preview);
    EXPECT_EQ(preview->getParent(), scene);
    EXPECT_TRUE(fs::exists(imagePath()));
    EXPECT_TRUE(fs::is_empty(pdf));
    EXPECT_FALSE(fs::exists(pdf + ".part"));
    EXPECT_TRUE(capture("site_evaluation_preview_save_failed"));

    // The alert goes with its button; Cancel then closes without writing.
    for (AlertViewLayer* alert : tavik_test::waitingAlerts(scene)) {
        alert->dismiss(0);
    }
    harness.stepFrames(40);
    fs::remove(pdf);
    press(preview->getCancelButton());
    EXPECT_EQ(preview->getParent(), nullptr);
    EXPECT_EQ(scene->getSiteEvaluationPreview(), nullptr);
    EXPECT_FALSE(fs::exists(imagePath()));
    EXPECT_FALSE(fs::exists(pdf));
    EXPECT_TRUE(alertTexts().empty());
}

TEST_F(SiteEvaluationPreviewTest, EscapeClosesTheAlertOverThePreviewFirstThenThePreview) {
    const std::string pdf = preview->getReportData().pdfPath;
    fs::create_directory(pdf);  // the save fails and alerts over the preview
    press(preview->getSaveButton());
    ASSERT_EQ(alertTexts().size(), 1u);
    harness.keyPress(cocos2d::EventKeyboard::KeyCode::KEY_ESCAPE);
    harness.stepFrames(40);
    EXPECT_TRUE(alertTexts().empty());
    EXPECT_EQ(preview->getParent(), scene) << "one press closes one thing";
    harness.keyPress(cocos2d::EventKeyboard::KeyCode::KEY_ESCAPE);
    EXPECT_EQ(preview->getParent(), nullptr);
    EXPECT_EQ(scene->getSiteEvaluationPreview(), nullptr);
    EXPECT_FALSE(fs::exists(imagePath()));
    fs::remove(pdf);
}

}  // namespace
