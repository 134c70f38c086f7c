// Fixture of the settings-menu and file-list tests: a running scene that records what the
// panels ask of it (reloads, link pauses, the table) and hands out a device session whose
// thread never runs, a settings store and a data folder of the test's own, and the menu
// controller on that scene.
#pragma once

#include <memory>
#include <new>
#include <string>
#include <vector>

#include "2d/Label.h"
#include "2d/Scene.h"
#include "accessory/AccessoryCommunicationDelegate.h"
#include "base/Utils.h"
#include "core/AppState.h"
#include "core/Formatting.h"
#include "platform/FileUtils.h"
#include "platform/UserDefault.h"
#include "scene/AlertViewLayer.h"
#include "scene/MenuController.h"
#include "scene/MenuLayer.h"
#include "scene/MenuTestSupport.h"
#include "support/AlertProbe.h"
#include "support/AppStateReset.h"
#include "support/RecordingSceneServices.h"
#include "support/TempFolder.h"
#include "testing/TestHarness.h"
#include "ui/Button.h"

namespace settings_test {

class Fixture : public tavik_test::MenuFixtureOn<tavik_test::RecordingServicesScene> {
  protected:
    void SetUp() override {
        if (!harness.ok()) {
            GTEST_SKIP() << "no X display";
        }
        cocos2d::UserDefault::destroyInstance();
        home = std::make_unique<tavik_test::TempHome>();
        state = &tavik_test::resetAppState();
        state->clearUsageCounters();
        folder = getAppDirectory();
        MenuFixtureOn::SetUp();
    }
    void TearDown() override {
        MenuFixtureOn::TearDown();
        state->replayActive = false;
        state->accessoryConnected = false;
        state->dataLogState = DataLogState::Idle;
        cocos2d::UserDefault::destroyInstance();
        home.reset();
    }

    void click(cocos2d::ui::Widget* widget) {
        ASSERT_NE(widget, nullptr);
        const cocos2d::Size size = widget->getContentSize();
        harness.tap(widget->convertToWorldSpace(cocos2d::Vec2(size.width / 2, size.height / 2)));
        harness.step();
    }
    // Clicks a button of the top alert (index as its delegate hears it, -1 cancel); false without one.
    bool clickAlertButton(int index) {
        cocos2d::ui::Button* button = tavik_test::alertButton(tavik_test::topAlert(scene), index);
        if (button == nullptr) {
            return false;
        }
        click(button);
        settle();
        return true;
    }
    // Every text shown in the top alert, joined by "|".
    std::string topAlertTexts() const {
        return tavik_test::joined(tavik_test::labelTexts(tavik_test::topAlert(scene)), "|");
    }
    uint16_t counter(std::size_t offset) const { return state->usageCounters.counter(offset); }

    std::unique_ptr<tavik_test::TempHome> home;
    AppState* state = nullptr;
    std::string folder;
};

}  // namespace settings_test
