// A running scene that hands out a device session whose threads never run (so the
// acquisition requests a panel makes can be read back), with the menu controller attached,
// the program's search paths, and helpers to open a panel and click its widgets.
#pragma once

#include <gtest/gtest.h>

#include <optional>

#include "scene/MenuTestSupport.h"
#include "scene/ToolBarTestSupport.h"
#include "support/RecordingSceneServices.h"
#include "ui/Widget.h"

namespace menu_test {

class PanelFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!harness.ok()) {
            GTEST_SKIP() << "no X display";
        }
        cocos2d::FileUtils::getInstance()->setSearchPaths({"res/desktop/sd", "res", ""});
        state.deviceClass = 3;
        scene = tavik_test::RecordingServicesScene::create();
        harness.runScene(scene);
        harness.step();
        controller = MenuController::getInstance();
        controller->setParentNode(scene);
        harness.step();
    }
    void TearDown() override {
        if (controller != nullptr) {
            controller->hideAllMenus(false);
            harness.stepFrames(3);
            controller->setParentNode(nullptr);
        }
        harness.step();
    }

    // Pushes a panel made as the controller makes one, and lets it lay out.
    template <typename Panel>
    Panel* open() {
        auto* panel = new Panel();
        EXPECT_TRUE(panel->init());
        panel->autorelease();
        controller->addMenu(panel, cocos2d::Rect(300, 0, 100, 40));
        settle();
        return panel;
    }
    void click(cocos2d::ui::Widget* widget) {
        ASSERT_NE(widget, nullptr);
        const cocos2d::Size size = widget->getContentSize();
        harness.tap(widget->convertToWorldSpace(cocos2d::Vec2(size.width / 2, size.height / 2)));
        settle();
    }
    // Closes the picker on top by a click beside every panel.
    void closeTop() {
        harness.tap(cocos2d::Vec2(940, 620));
        settle();
    }
    void settle() { harness.stepFrames(40); }
    std::optional<AccessoryCommunicationDelegate::AcquisitionRequest> lastRequest() const {
        return scene->session->lastAcquisitionRequest();
    }
    uint16_t actions() const { return state.usageCounters.counter(UsageCounters::Action); }
    bool capture(const std::string& name) {
        const std::string path = std::string(TAVIK_BINARY_DIR) + "/" + name + ".png";
        bool written = false;
        cocos2d::utils::captureScreen([&written](bool ok, const std::string&) { written = ok; }, path);
        harness.step();
        return written;
    }

    AppState& state = *AppState::getInstance();
    cocos2d::TestHarness harness{960, 640};
    tavik_test::RecordingServicesScene* scene = nullptr;
    MenuController* controller = nullptr;
};

}  // namespace menu_test
