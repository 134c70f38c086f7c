// A running scene under the test harness with the menu controller attached to it, the
// program's search paths, and a small panel of buttons for the controller's tests.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "2d/LayerColor.h"
#include "2d/Scene.h"
#include "base/Utils.h"
#include "core/AppState.h"
#include "platform/FileUtils.h"
#include "scene/MenuController.h"
#include "scene/MenuFactory.h"
#include "scene/MenuLayer.h"
#include "support/FrameCapture.h"
#include "testing/TestHarness.h"
#include "ui/Button.h"
#include "ui/Layout.h"

namespace tavik_test {

// A panel of `rows` rows of two buttons that records when it leaves the screen and whether
// the panel it reports to is still alive at that moment.
class ButtonPanel : public MenuLayer {
  public:
    static std::set<const ButtonPanel*>& alive() {
        static std::set<const ButtonPanel*> panels;
        return panels;
    }
    static std::vector<std::string>& exits() {
        static std::vector<std::string> log;
        return log;
    }

    ButtonPanel() { alive().insert(this); }
    ~ButtonPanel() override { alive().erase(this); }

    bool init() override {
        if (!MenuLayer::init()) {
            return false;
        }
        for (int r = 0; r < rows; ++r) {
            cocos2d::ui::Layout* row = createRowLayout();
            row->addChild(createButton("Row " + std::to_string(r), getFontSize()));
            row->addChild(createButton("More", getFontSize()));
            addRow(row);
        }
        return true;
    }
    void onExit() override {
        std::string entry = name;
        if (reportsTo != nullptr) {
            entry += alive().count(reportsTo) ? "->alive" : "->freed";
        }
        exits().push_back(entry);
        MenuLayer::onExit();
    }

    static ButtonPanel* make(const std::string& name, int rows = 2, ButtonPanel* reportsTo = nullptr) {
        auto* panel = new ButtonPanel();
        panel->name = name;
        panel->rows = rows;
        panel->reportsTo = reportsTo;
        panel->init();
        panel->autorelease();
        return panel;
    }

    std::string name = "panel";
    int rows = 2;
    const ButtonPanel* reportsTo = nullptr;
};

// The menu controller attached to a running scene of type `SceneType` (a plain scene, or one
// that records what the panels ask of it).
template <typename SceneType>
class MenuFixtureOn : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!harness.ok()) {
            GTEST_SKIP() << "no X display";
        }
        cocos2d::FileUtils::getInstance()->setSearchPaths({"res/desktop/sd", "res", ""});
        AppState::getInstance()->deviceClass = 3;
        ButtonPanel::exits().clear();
        scene = SceneType::create();
        harness.runScene(scene);
        harness.step();
        controller = MenuController::getInstance();
        controller->setParentNode(scene);
        harness.step();
    }
    void TearDown() override {
        if (controller != nullptr) {
            controller->setParentNode(nullptr);
        }
        MenuFactory::clear();
        AppState::getInstance()->deviceClass = 3;
        harness.step();
    }

    // Writes the next frame to <build folder>/<name>.png, for the eye; false when it failed.
    bool capture(const std::string& name) { return tavik_test::captureFrame(harness, name); }

    // Long enough for every fade of the controller to end.
    void settle() { harness.stepFrames(40); }

    cocos2d::TestHarness harness{960, 640};
    SceneType* scene = nullptr;
    MenuController* controller = nullptr;
};

class MenuFixture : public MenuFixtureOn<cocos2d::Scene> {};

}  // namespace tavik_test
