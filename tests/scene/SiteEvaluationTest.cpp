// The site-evaluation report as the scene makes it: the selected access point's figures,
// the report's name, and the sequence that hides the menus, captures the window into the
// temporary image, opens the preview with the figures and deletes the image when the
// preview closes.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "2d/Layer.h"
#include "MenuTestSupport.h"
#include "base/Director.h"
#include "core/AccessPoint.h"
#include "core/AppState.h"
#include "core/Formatting.h"
#include "platform/FileUtils.h"
#include "platform/GLView.h"
#include "platform/Image.h"
#include "scene/MainScene.h"
#include "scene/MenuBar.h"
#include "scene/MenuController.h"
#include "scene/SiteEvaluationView.h"
#include "support/AppStateReset.h"
#include "support/RecordingSceneHost.h"
#include "support/TempFolder.h"
#include "testing/TestHarness.h"

namespace {

// The last byte sets both the address and the name, so accessPoint(5, ...) ends in 05 and is
// called "net5". The name is copied without a terminator, so ssidLength alone says where it ends.
// Leaving out the secondary channel gives 0, as for the 20 MHz entries here.
std::unique_ptr<AccessPoint> accessPoint(uint8_t last, int32_t band, uint16_t channel, int32_t width,
                                         int32_t secondary = 0) {
    auto point = std::make_unique<AccessPoint>();
    point->bssid = {0x00, 0x11, 0x22, 0x33, 0x44, last};
    point->band = band;
    point->channel = channel;
    point->channelWidth = width;
    point->secondaryChannel = secondary;
    const std::string ssid = "net" + std::to_string(last);
    point->ssidLength = static_cast<uint8_t>(ssid.size());
    std::copy(ssid.begin(), ssid.end(), point->ssid.begin());
    return point;
}

// These tests call MainScene's static functions on AppState directly, so they need neither a
// window nor a running scene.
class SiteEvaluationFigures : public ::testing::Test {
  protected:
    void SetUp() override {
        tavik_test::resetAppState(state);
        // The guard is taken after the reset and held to the end of SetUp, so the settings below
        // are written under the state's locks.
        AppState::AllLocksGuard locks(state);
        state.spectrumSettings.band = 0;
        state.accountName = "Acme";
        state.accountAddress = "1 Main St";
        // The tests derive the SNR from this level: a signal of -50 gives -50 - (-95) = 45.
        state.noiseLevel = -95.0f;
    }
    void TearDown() override {
        AppState::AllLocksGuard locks(state);
        // AppState is one instance for the whole process, so a list or selection left here would
        // reach the next test.
        state.accessPoints.clear();
        state.selectedAccessPoint = SelectedAccessPoint();
    }
    // The selection is tied to a list entry by the address, so the name passed here may differ
    // from the entry's own. Bytes of a longer earlier name stay in the array beyond ssidLength,
    // and an empty name just sets the length to 0.
    void select(uint8_t last, const std::string& ssid) {
        state.selectedAccessPoint.bssid = {0x00, 0x11, 0x22, 0x33, 0x44, last};
        state.selectedAccessPoint.ssidLength = static_cast<uint8_t>(ssid.size());
        std::copy(ssid.begin(), ssid.end(), state.selectedAccessPoint.ssid.begin());
    }
    AppState& state = *AppState::getInstance();
};

// Checks the counts and derived levels for a 40 MHz selection. A 20 MHz channel n is centred on
// 2407 + 5n MHz and reaches 10 MHz to each side, which gives the spans noted beside the entries.
TEST_F(SiteEvaluationFigures, CountsOtherAccessPointsThatShareOrOverlapTheSpan) {
    // The selected one spans 2402 to 2442 MHz (channel 1 with its partner above).
    auto selected = accessPoint(1, 0, 1, 40, 1);
    selected->rssi = -50.0f;
    selected->spanNoiseLevel = -80.0f;
    selected->grade = 87.5f;
    selected->isGraded = true;
    selected->maxDataRate = 300000;
    // The move empties the local pointer, so the entry's fields have to be set before this line.
    state.accessPoints.push_back(std::move(selected));
    state.accessPoints.push_back(accessPoint(2, 0, 5, 20));   // 2422-2442: inside, co-channel
    state.accessPoints.push_back(accessPoint(3, 0, 3, 20));   // 2412-2432: inside, co-channel
    state.accessPoints.push_back(accessPoint(4, 0, 7, 20));   // 2432-2452: half over, adjacent
    state.accessPoints.push_back(accessPoint(5, 0, 9, 20));   // 2442-2462: only touching
    state.accessPoints.push_back(accessPoint(6, 1, 36, 20));  // another band
    select(1, "stale name");

    SiteEvaluationData data;
    MainScene::gatherSiteEvaluationData(state, data);
    EXPECT_TRUE(data.accessPointFound);
    EXPECT_EQ(data.ssid, "net1");  // the list's name, not the one kept with the selection
    EXPECT_EQ(data.accountName, "Acme");
    EXPECT_EQ(data.accountAddress, "1 Main St");
    // Channels 5 and 3 lie wholly inside 2402 to 2442 and count as co-channel. Channel 7 crosses
    // the upper edge and counts as adjacent. Channel 9 shares just the edge at 2442 and counts as
    // neither, and the selected entry does not count itself.
    EXPECT_EQ(data.coChannelCount, 2);
    EXPECT_EQ(data.adjacentChannelCount, 1);
    // This is the middle of the 40 MHz span, (2402 + 2442) / 2, and not channel 1's own centre of
    // 2412.
    EXPECT_FLOAT_EQ(data.centerFrequency, 2422.0f);
    EXPECT_FLOAT_EQ(data.rssi, -50.0f);
    // The SINR is measured against the access point's own span noise, -50 - (-80) = 30, while the
    // SNR below uses the state's general noise level.
    EXPECT_FLOAT_EQ(data.sinr, 30.0f);
    EXPECT_FLOAT_EQ(data.snr, 45.0f);
    EXPECT_FLOAT_EQ(data.grade, 87.5f);
    EXPECT_TRUE(data.isGraded);
    EXPECT_EQ(data.channel, 1);
    EXPECT_EQ(data.maxDataRate, 300000u);

    // No noise level known: no SNR.
    state.noiseLevel = std::numeric_limits<float>::quiet_NaN();
    // The same data object is filled again, so the SNR of 45 from the first call must be
    // overwritten with NaN. The SINR stays, since it does not depend on the general level.
    MainScene::gatherSiteEvaluationData(state, data);
    EXPECT_TRUE(std::isnan(data.snr));
    EXPECT_FLOAT_EQ(data.sinr, 30.0f);
}

// The settings show band 0 while the entry is in band 1. Such an entry counts as found and keeps
// its signal, but its ratios become NaN, its channel and counts -1, and its grade is withheld
// although the entry itself is graded.
TEST_F(SiteEvaluationFigures, AnAccessPointOfTheOtherBandOrOneGoneKeepsOnlyWhatIsKnown) {
    auto other = accessPoint(7, 1, 36, 20);
    other->rssi = -61.0f;
    other->isGraded = true;
    state.accessPoints.push_back(std::move(other));
    select(7, "net7");
    state.demoSettings.internalHardware = 3;

    SiteEvaluationData data;
    MainScene::gatherSiteEvaluationData(state, data);
    EXPECT_TRUE(data.accessPointFound);
    EXPECT_FLOAT_EQ(data.rssi, -61.0f);
    EXPECT_TRUE(std::isnan(data.snr));
    EXPECT_TRUE(std::isnan(data.sinr));
    EXPECT_FALSE(data.isGraded);
    EXPECT_EQ(data.channel, -1);
    EXPECT_EQ(data.coChannelCount, -1);
    EXPECT_EQ(data.adjacentChannelCount, -1);
    EXPECT_TRUE(data.isInternalHardware);

    // Gone from the list: the selection's own name, and the 2.4 GHz band part.
    select(9, "kept");
    // The data still holds the previous entry's -61, so the NaN expected below also shows that a
    // failed lookup clears old figures.
    MainScene::gatherSiteEvaluationData(state, data);
    EXPECT_FALSE(data.accessPointFound);
    EXPECT_EQ(data.ssid, "kept");
    EXPECT_TRUE(std::isnan(data.rssi));
    std::tm t{};
    // tm_year counts from 1900, so 126 is 2026. The month and hour stay 0, meaning January and
    // midnight, which the created date writes as 12:00:00 AM.
    t.tm_year = 126;
    t.tm_mday = 1;
    MainScene::nameSiteEvaluationReport(state, data, t, "/folder/");
    EXPECT_EQ(data.pdfPath, "/folder/Acme_kept_2p4GHz_20260101_000000.pdf");
    // The file name carries a leading space that the path does not have.
    EXPECT_EQ(data.fileName, " Acme_kept_2p4GHz_20260101_000000.pdf");
    EXPECT_EQ(data.createdDate, "1/1/2026 12:00:00 AM");

    // Found in the 5 GHz band, with an SSID that would leave the folder.
    select(7, "");
    state.accessPoints[0]->ssidLength = 5;
    // The data was not gathered again and still says "kept", so the name in the path must come
    // from the list entry. Of "../.." the leading dot and the slash become underscores, giving
    // "_._..", which cannot climb out of the folder.
    std::copy_n("../..", 5, state.accessPoints[0]->ssid.begin());
    MainScene::nameSiteEvaluationReport(state, data, t, "/folder/");
    EXPECT_EQ(data.pdfPath, "/folder/Acme__._.._5GHz_20260101_000000.pdf");
}

// ---- The sequence under the engine -------------------------------------------------

// Keeps the report it was handed, as the real preview does.
class RecordingPreview : public cocos2d::Layer, public SiteEvaluationView {
  public:
    // The new layer belongs to the autorelease pool, so it lives on only if something retains it,
    // as a parent does when it is added.
    static cocos2d::Layer* make() {
        auto* preview = new RecordingPreview();
        preview->init();
        preview->autorelease();
        ++made();
        return preview;
    }
    // The count outlives a single test, so the fixture sets it back to 0 before each one.
    static int& made() {
        static int count = 0;
        return count;
    }
    void setReportData(const SiteEvaluationData& data) override { report = data; }
    void setNeedsRebuild() override { ++rebuilds; }
    SiteEvaluationData report;
    int rebuilds = 0;
};

// Tool-bar panel pixels (dark blue-grey) along the bottom of an RGBA picture, top row first.
int panelPixels(const unsigned char* rgba, int width, int height, int bar) {
    int count = 0;
    for (int y = height - bar; y < height; ++y) {
        for (int x = 0; x < width - 40; ++x) {
            const unsigned char* p = rgba + 4 * (y * width + x);
            if (p[0] >= 20 && p[0] <= 50 && p[0] < p[2] && p[2] <= p[0] + 20) {
                ++count;
            }
        }
    }
    return count;
}

class SiteEvaluationSequence : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!harness.ok()) {
            GTEST_SKIP() << "no X display";
        }
        cocos2d::FileUtils::getInstance()->setSearchPaths({"res/desktop/sd", "res", ""});
        tavik_test::resetAppState(state);
        state.deviceClass = 3;
        state.accountName = "Acme";
        // The creator has to be in place before a sequence reaches its preview step, since the
        // scene gets its preview through it.
        SiteEvaluationView::registerCreator(&RecordingPreview::make);
        RecordingPreview::made() = 0;
        scene = MainScene::create(host_);
        harness.runScene(scene);
        harness.stepFrames(2);
    }
    void TearDown() override {
        // TearDown also runs after a skipped SetUp, so the engine is touched only when the harness
        // came up, while dropping the creator needs no window.
        SiteEvaluationView::registerCreator(nullptr);
        if (harness.ok()) {
            cocos2d::Director::getInstance()->reset();
            state.inBackground = false;
        }
    }
    // One temporary home serves all tests of this fixture and stays until the process ends,
    // instead of being made anew for each test.
    static tavik_test::TempHome& home() {
        static tavik_test::TempHome folder;
        return folder;
    }
    std::string imagePath() const { return getAppDirectory() + AppState::kReportImageName; }

    // Members are built in the order they are declared, so the temporary home exists before the
    // harness and the application state are first used.
    tavik_test::TempHome& homeFolder = home();
    tavik_test::RecordingSceneHost host_;
    cocos2d::TestHarness harness{960, 640};
    AppState& state = *AppState::getInstance();
    MainScene* scene = nullptr;
};

// Follows one sequence by frame count: menus hidden by frame 30, picture written by frame 70,
// preview open and menus back by frame 135.
TEST_F(SiteEvaluationSequence, CapturesTheWindowWithoutMenusOpensThePreviewAndClosingDeletesTheImage) {
    MenuController* menus = MenuController::getInstance();
    menus->addMenu(tavik_test::ButtonPanel::make("open panel"), cocos2d::Rect(400, 100, 75, 75));
    harness.stepFrames(40);
    int width = 0;
    int height = 0;
    const int bar = static_cast<int>(MenuController::getMenuBarHeight(3));
    const std::vector<uint8_t> before = harness.readFrame(&width, &height);
    // This proves that the pixel test recognises the bar. Without it, the low count expected of
    // the captured picture could pass for the wrong reason.
    ASSERT_GT(panelPixels(before.data(), width, height, bar), 20000) << "no tool bar before the sequence";

    scene->performSiteEvaluationSequence();
    harness.stepFrames(30);
    EXPECT_EQ(menus->getMenuBar()->visiblePercent(), 0.0f);
    EXPECT_EQ(scene->getSiteEvaluationPreview(), nullptr);
    harness.stepFrames(40);  // past the first second: the capture is written after its frame

    cocos2d::Image image;
    ASSERT_TRUE(image.initWithImageFile(imagePath()));
    EXPECT_EQ(image.getWidth(), 960);
    EXPECT_EQ(image.getHeight(), 640);
    const int channels = static_cast<int>(image.getDataLen() / (960 * 640));
    // panelPixels steps four bytes a pixel, so a picture with three channels would be misread and
    // must stop the test here.
    ASSERT_EQ(channels, 4);
    EXPECT_LT(panelPixels(image.getData(), 960, 640, bar), 500) << "the tool bar is in the picture";
    EXPECT_EQ(scene->getSiteEvaluationPreview(), nullptr);

    harness.stepFrames(65);  // the second second: the preview, and the menus back
    auto* preview = dynamic_cast<RecordingPreview*>(scene->getSiteEvaluationPreview());
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->getParent(), scene);
    EXPECT_EQ(preview->getLocalZOrder(), 98);
    EXPECT_EQ(preview->report.accountName, "Acme");
    // Searching backwards from position 0 can match only at the start, so this is a prefix check.
    // The date and time that follow depend on when the test runs.
    EXPECT_EQ(preview->report.pdfPath.rfind(getAppDirectory() + "Acme_[HIDDEN]_2p4GHz_", 0), 0u);
    EXPECT_EQ(preview->report.fileName, " " + preview->report.pdfPath.substr(getAppDirectory().size()));
    EXPECT_EQ(menus->getMenuBar()->visiblePercent(), 100.0f);

    // A resize has the preview build itself again.
    harness.view()->setFrameSize(800, 600);
    harness.stepFrames(2);
    // Exactly one rebuild is expected, although two frames ran after the resize.
    EXPECT_EQ(preview->rebuilds, 1);
    harness.view()->setFrameSize(960, 640);
    harness.stepFrames(2);

    // Another node closing changes nothing; the preview closing deletes the image.
    scene->closeSiteEvaluationPreview(scene);
    EXPECT_TRUE(cocos2d::FileUtils::getInstance()->isFileExist(imagePath()));
    // Removing the preview drops its parent's reference. This extra one keeps the object valid for
    // the close call below and is given back at the end.
    preview->retain();
    preview->removeFromParent();
    scene->closeSiteEvaluationPreview(preview);
    EXPECT_EQ(scene->getSiteEvaluationPreview(), nullptr);
    EXPECT_FALSE(cocos2d::FileUtils::getInstance()->isFileExist(imagePath()));
    preview->release();
}

// 130 frames carry a sequence through both its capture and its preview step.
TEST_F(SiteEvaluationSequence, ANewReportReplacesTheOpenPreview) {
    scene->performSiteEvaluationSequence();
    harness.stepFrames(130);
    cocos2d::Layer* first = scene->getSiteEvaluationPreview();
    ASSERT_NE(first, nullptr);
    // Holding the first preview keeps its memory from being reused, so comparing the addresses is
    // meaningful and its parent can still be asked for afterwards.
    first->retain();
    scene->performSiteEvaluationSequence();
    harness.stepFrames(130);
    EXPECT_NE(scene->getSiteEvaluationPreview(), nullptr);
    EXPECT_NE(scene->getSiteEvaluationPreview(), first);
    EXPECT_EQ(first->getParent(), nullptr);
    EXPECT_EQ(RecordingPreview::made(), 2);
    first->release();

    // Without a way to make a preview, the sequence shows nothing.
    SiteEvaluationView::registerCreator(nullptr);
    scene->performSiteEvaluationSequence();
    harness.stepFrames(130);
    // The second preview was still open when this sequence began, so the null also shows that the
    // old one is given up even when no new one can be made.
    EXPECT_EQ(scene->getSiteEvaluationPreview(), nullptr);
}

}  // namespace
