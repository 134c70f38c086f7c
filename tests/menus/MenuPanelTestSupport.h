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

class PanelFixture : public tavik_test::MenuFixtureOn<tavik_test::RecordingServicesScene> {
  protected:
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
    std::optional<AccessoryCommunicationDelegate::AcquisitionRequest> lastRequest() const {
        return scene->session->lastAcquisitionRequest();
    }
    uint16_t actions() const { return state.usageCounters.counter(UsageCounters::Action); }

    AppState& state = *AppState::getInstance();
};

}  // namespace menu_test
