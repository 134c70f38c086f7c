// The access-point overlay on real GL under Xvfb: shapes and names of its own band,
// nodes reused from frame to frame, clipping to the plot, and the choice by touch (the
// confirm alert, the picker of overlapping access points, touches it leaves alone).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <memory>
#include <string>

#include "2d/DrawNode.h"
#include "2d/Label.h"
#include "base/Director.h"
#include "base/EventDispatcher.h"
#include "base/EventListenerTouchOneByOne.h"
#include "core/AppState.h"
#include "core/Localization.h"
#include "renderer/Renderer.h"
#include "scene/MenuTestSupport.h"
#include "support/AlertProbe.h"
#include "support/AppStateReset.h"
#include "ui/Button.h"
#include "wifi/AccessPointOverlay.h"
#include "wifi/SSIDLayer.h"

using namespace cocos2d;

namespace {

using P = AccessPoint::Protocol;

class SSIDLayerTest : public tavik_test::MenuFixture {
  protected:
    void SetUp() override {
        MenuFixture::SetUp();
        if (IsSkipped()) {
            return;
        }
        state = &tavik_test::resetAppState();
        state->selectedAccessPoint = SelectedAccessPoint();
        state->displayRangeLow = -100.0f;
        state->displayRangeHigh = -20.0f;
        state->spectrumSettings.showSsidInfo = 1;

        // Under the overlay: whatever it leaves, the plot takes.
        auto* listener = EventListenerTouchOneByOne::create();
        listener->onTouchBegan = [this](Touch*, Event*) {
            ++touchesBelow;
            return true;
        };
        Node* below = Node::create();
        scene->addChild(below);
        scene->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, below);

        // 10 points per MHz across 2,400 to 2,500 MHz; 5 points per dB from -100 to -20 dBm.
        layer = SSIDLayer::create();
        ASSERT_NE(layer, nullptr);
        layer->setShow2p4GHz(true);
        layer->setShow5GHz(false);
        layer->setPosition(Vec2(0, 100));
        layer->setContentSize(Size(1000, 400));
        scene->addChild(layer);
    }
    void TearDown() override {
        if (state != nullptr) {
            AppState::AllLocksGuard locks(*state);
            state->accessPoints.clear();
        }
        MenuFixture::TearDown();
    }

    AccessPoint& add(const std::string& ssid, uint8_t id, uint16_t channel, uint8_t protocols, int32_t width,
                     float rssi, int32_t band = 0) {
        auto ap = std::make_unique<AccessPoint>();
        ap->ssidLength = static_cast<uint8_t>(ssid.size());
        std::copy(ssid.begin(), ssid.end(), ap->ssid.begin());
        ap->bssid = {0x0A, 0, 0, 0, 0, id};
        ap->band = band;
        ap->protocols = protocols;
        ap->channel = channel;
        ap->channelWidth = width;
        ap->rssi = ap->displayedLevel = ap->targetLevel = ap->animationStartLevel = rssi;
        ap->appearProgress = 1.0f;
        ap->traceColor = {255, 128, 0, 255};
        AppState::AllLocksGuard locks(*state);
        state->accessPoints.push_back(std::move(ap));
        return *state->accessPoints.back();
    }

    // The reddest pixel of a few rows around y: lines are 2 pixels wide.
    uint8_t redNear(int x, int y) const {
        uint8_t red = 0;
        for (int row = y - 1; row <= y + 1; ++row) {
            red = std::max(red, harness.pixelAt(x, row).r);
        }
        return red;
    }

    // World point of a point in the layer's space.
    Vec2 at(float x, float y) const { return layer->convertToWorldSpace(Vec2(x, y)); }

    // Every text of the open alert, the message in its scroll area included.
    std::string alertMessage() const {
        return tavik_test::asLines(tavik_test::labelTexts(layer->getAlert()));
    }
    void pressAlertButton(int index) {
        if (ui::Button* button = tavik_test::alertButton(layer->getAlert(), index)) {
            const Size s = button->getContentSize();
            harness.tap(button->convertToWorldSpace(Vec2(s.width / 2, s.height / 2)));
            settle();
            return;
        }
        ADD_FAILURE() << "no button " << index;
    }

    AppState* state = nullptr;
    SSIDLayer* layer = nullptr;
    int touchesBelow = 0;
};

const uint8_t kBgn = P::Protocol80211b | P::Protocol80211g | P::Protocol80211n;

TEST_F(SSIDLayerTest, DrawsItsBandsAccessPointsWithTheirNamesAndReusesTheNodes) {
    add("Kestrel-Home", 1, 1, kBgn, 20, -60.0f);
    add("", 2, 6, P::Protocol80211b, 20, -40.0f);  // hidden, DSSS
    add("Kestrel-Home-5G", 3, 36, P::Protocol80211ac, 80, -50.0f, 1);
    harness.stepFrames(3);

    ASSERT_EQ(layer->getShapes().size(), 2u);
    const AccessPointShape& home = layer->getShapes()[0];
    EXPECT_FALSE(home.isEllipse);
    EXPECT_FLOAT_EQ(home.centreX, 120.0f);
    EXPECT_FLOAT_EQ(home.height, 200.0f);
    EXPECT_FLOAT_EQ(home.bottomWidth, 200.0f);
    EXPECT_FLOAT_EQ(home.topWidth, 162.5f);
    EXPECT_TRUE(layer->getShapes()[1].isEllipse);
    EXPECT_EQ(layer->getDrawNodes().size(), 1u) << "two grey shapes, one draw";
    ASSERT_EQ(layer->getLabels().size(), 1u) << "the hidden network has no name";
    Label* label = layer->getLabels()[0];
    EXPECT_EQ(label->getString(), "Kestrel-Home");
    EXPECT_EQ(label->getTag(), 0);
    EXPECT_FLOAT_EQ(label->getPositionY(), 200.0f + label->getContentSize().height / 2);

    // The top edge of the trapezoid is drawn grey (nothing selected), the bottom is open.
    EXPECT_EQ(redNear(190, 300), 96);
    EXPECT_EQ(harness.pixelAt(60, 150).r, 0) << "inside the shape stays dark";
    EXPECT_TRUE(capture("ssid-layer"));

    // Steady frames keep the same nodes, and so does a shorter list.
    const std::vector<DrawNode*> nodes = layer->getDrawNodes();
    harness.stepFrames(5);
    EXPECT_EQ(layer->getDrawNodes(), nodes);
    {
        AppState::AllLocksGuard locks(*state);
        state->accessPoints.erase(state->accessPoints.begin());
    }
    harness.stepFrames(2);
    EXPECT_EQ(layer->getDrawNodes(), nodes);
    EXPECT_TRUE(layer->getLabels().empty());
}

TEST_F(SSIDLayerTest, ACrowdTakesFewDrawsAndGivesThePixelsOfOneAccessPointAtATime) {
    // Forty overlapping access points: grey and settled, a few fading in, the chosen one white,
    // every fifth hidden.
    std::vector<AccessPoint*> added;
    for (int i = 0; i < 40; ++i) {
        const std::string name = i % 5 == 4 ? "" : "Crowd-" + std::to_string(i);
        AccessPoint& ap = add(name, static_cast<uint8_t>(10 + i), static_cast<uint16_t>(1 + i % 13),
                              i % 7 == 3 ? uint8_t{P::Protocol80211b} : kBgn, i % 4 == 1 ? 40 : 20,
                              -75.0f + static_cast<float>((i * 17) % 45));
        ap.secondaryChannel = 1;
        ap.appearProgress = i % 9 == 2 ? 0.45f : 1.0f;
        added.push_back(&ap);
    }
    state->selectedAccessPoint.bssid = added[13]->bssid;
    harness.stepFrames(3);
    Renderer* renderer = Director::getInstance()->getRenderer();
    const std::size_t batchedDraws = renderer->getDrawCalls();
    EXPECT_GT(layer->getDrawNodes().size(), 1u)
        << "the white one and the fading ones take batches of their own";
    int width = 0, height = 0;
    const std::vector<uint8_t> batched = harness.readFrame(&width, &height);

    // The same shapes and names, one access point after the other in list order.
    Node* oneByOne = Node::create();
    oneByOne->setPosition(layer->getPosition());
    std::size_t label = 0;
    for (std::size_t n = 0; n < layer->getShapes().size(); ++n) {
        const AccessPointShape& shape = layer->getShapes()[n];
        std::array<uint8_t, 4> rgba{};
        {
            AppState::AllLocksGuard locks(*state);
            rgba =
                AccessPointOverlay::colour(*state->accessPoints[n], true, state->selectedAccessPoint.bssid);
        }
        const Color4F colour(Color4B(rgba[0], rgba[1], rgba[2], rgba[3]));
        DrawNode* node = DrawNode::create(2.0f);
        const float x = shape.centreX;
        const float h = shape.height;
        if (shape.isEllipse) {
            const float radius = shape.bottomWidth / 2.0f;
            node->drawCircle(Vec2(x, 0.0f), radius, 0.0f, 40, false, 1.0f, h / radius, colour);
        } else {
            node->drawLine(Vec2(x - shape.bottomWidth / 2.0f, 0.0f), Vec2(x - shape.topWidth / 2.0f, h),
                           colour);
            node->drawLine(Vec2(x - shape.topWidth / 2.0f, h), Vec2(x + shape.topWidth / 2.0f, h), colour);
            node->drawLine(Vec2(x + shape.topWidth / 2.0f, h), Vec2(x + shape.bottomWidth / 2.0f, 0.0f),
                           colour);
        }
        oneByOne->addChild(node);
        if (!shape.ssid.empty()) {
            const Label* drawn = layer->getLabels().at(label++);
            Label* name =
                Label::createWithTTF(drawn->getString(), AppState::kRegularFontPath, drawn->getFontSize());
            name->setTextColor(drawn->getTextColor());
            name->setPosition(drawn->getPosition());
            oneByOne->addChild(name);
        }
    }
    layer->setVisible(false);
    scene->addChild(oneByOne);
    harness.step();
    const std::vector<uint8_t> reference = harness.readFrame(&width, &height);
    EXPECT_LT(batchedDraws * 2, renderer->getDrawCalls());
    // Inside the plot (the overlay clips what reaches below it; the reference does not).
    int differing = 0;
    for (int y = height - 499; y < height - 101; ++y) {
        for (int x = 0; x < width; ++x) {
            const std::ptrdiff_t i = (static_cast<std::ptrdiff_t>(y) * width + x) * 4;
            differing +=
                std::equal(batched.begin() + i, batched.begin() + i + 3, reference.begin() + i) ? 0 : 1;
        }
    }
    EXPECT_EQ(differing, 0);
}

TEST_F(SSIDLayerTest, ShapesAndNamesStayInsideThePlot) {
    add("Top", 1, 6, kBgn, 20, -5.0f);  // above the plot's range
    harness.stepFrames(3);
    Label* label = layer->getLabels().at(0);
    EXPECT_FLOAT_EQ(layer->getShapes()[0].height, 400.0f);
    EXPECT_FLOAT_EQ(label->getPositionY(), 400.0f - label->getContentSize().height / 2);
    // Clipped at the layer's box: the top edge shows up to it and nothing above.
    EXPECT_EQ(redNear(430, 498), 96);
    for (int y = 500; y < 510; ++y) {
        EXPECT_EQ(harness.pixelAt(430, y).r, 0) << y;
    }
}

TEST_F(SSIDLayerTest, NewAccessPointFadesInWithTheFrames) {
    AccessPoint& ap = add("Fernwood_2G", 1, 11, kBgn, 20, -70.0f);
    ap.appearProgress = 0.0f;
    harness.stepFrames(91);
    {
        AppState::AllLocksGuard locks(*state);
        EXPECT_NEAR(state->accessPoints[0]->appearProgress, 0.5f, 0.02f);
    }
    EXPECT_FLOAT_EQ(layer->getFrameInterval(), 1.0f / 60.0f);
}

TEST_F(SSIDLayerTest, AFallingLevelMovesByWholePixelsAndThenStopsTheFrames) {
    // One point is one device pixel here, a fifth of a dB.
    AccessPoint& ap = add("Fernwood_2G", 1, 6, kBgn, 20, -60.0f);
    harness.stepFrames(3);
    ASSERT_FLOAT_EQ(layer->getShapes().at(0).height, 200.0f);
    {
        AppState::AllLocksGuard locks(*state);
        ap.rssi = -80.0f;  // rescanned 20 dB lower: 100 pixels to fall
    }
    Director* director = Director::getInstance();
    float drawnHeight = 200.0f;
    int frames = 0;
    for (; frames < 60 * 30 && layer->getShapes().at(0).height != 100.0f; ++frames) {
        harness.step();
        const float h = layer->getShapes().at(0).height;
        ASSERT_LE(h, drawnHeight) << "frame " << frames;
        ASSERT_GE(h, 100.0f) << "frame " << frames;
        if (h != drawnHeight) {
            // What moves on screen has moved at least a pixel, or has landed.
            EXPECT_TRUE(drawnHeight - h >= 1.0f || h == 100.0f) << drawnHeight << " to " << h;
            EXPECT_TRUE(director->lastFrameDrawn()) << "frame " << frames;
            drawnHeight = h;
        }
    }
    EXPECT_EQ(layer->getShapes().at(0).height, 100.0f) << "settled after " << frames << " frames";
    {
        AppState::AllLocksGuard locks(*state);
        EXPECT_EQ(ap.displayedLevel, -80.0f);
    }
    for (int i = 0; i < 10; ++i) {
        harness.step();
        EXPECT_FALSE(director->lastFrameDrawn()) << "a settled overlay asks for no frame, " << i;
    }
    EXPECT_EQ(redNear(300, 200), 96) << "the top edge stands at its new level";
}

TEST_F(SSIDLayerTest, OneAccessPointUnderTheFingerAsksForConfirmation) {
    add("Harbour-Office", 1, 11, kBgn, 20, -60.0f);
    add("", 2, 1, kBgn, 20, -60.0f);
    harness.stepFrames(3);

    harness.tap(at(620, 50));  // inside Harbour-Office's shape
    settle();
    ASSERT_NE(layer->getAlert(), nullptr);
    EXPECT_NE(alertMessage().find("Harbour-Office"), std::string::npos) << alertMessage();
    pressAlertButton(0);
    EXPECT_EQ(state->selectedAccessPoint.bssid, (std::array<uint8_t, 6>{0x0A, 0, 0, 0, 0, 1}));
    EXPECT_EQ(state->selectedAccessPoint.ssidLength, 14);
    EXPECT_EQ(touchesBelow, 0);

    // The selection is drawn white, the others grey.
    harness.stepFrames(2);
    EXPECT_EQ(redNear(680, 300), 255);
    EXPECT_EQ(redNear(190, 300), 96);

    // The hidden network is named as such; cancel leaves the selection alone.
    harness.tap(at(120, 50));
    settle();
    ASSERT_NE(layer->getAlert(), nullptr);
    EXPECT_NE(alertMessage().find(localizedString("SSID_LAYER_HIDDEN_SSID")), std::string::npos);
    pressAlertButton(-1);
    EXPECT_EQ(state->selectedAccessPoint.bssid[5], 1);

    // Touching the access point already selected opens nothing, and the touch is still taken.
    AlertViewLayer* last = layer->getAlert();
    harness.tap(at(620, 50));
    settle();
    EXPECT_EQ(layer->getAlert(), last);
    EXPECT_EQ(touchesBelow, 0);
}

TEST_F(SSIDLayerTest, OverlappingAccessPointsAreOfferedInAPicker) {
    add("DIRECT-4F-Printer", 1, 6, P::Protocol80211b | P::Protocol80211g, 20, -66.0f);
    add("", 2, 6, kBgn, 20, -71.0f);
    add("CornerCafe-Guest", 3, 6, kBgn, 20, -62.0f);
    add("Kestrel-Home", 4, 1, kBgn, 20, -47.0f);
    harness.stepFrames(3);

    harness.tap(at(370, 20));  // low in channel 6: three shapes
    settle();
    PickerViewMenu* picker = layer->getPicker();
    ASSERT_NE(picker, nullptr);
    ASSERT_EQ(layer->getCandidates().size(), 3u);
    EXPECT_EQ(layer->numberOfRowsInComponent(0), 4u);
    EXPECT_EQ(layer->titleForRow(0, 0), localizedString("SSID_LAYER_SELECT_AP_SECTION"));
    EXPECT_EQ(layer->titleForRow(0, 1), "DIRECT-4F-Printer");
    EXPECT_EQ(layer->titleForRow(0, 2), "[0a:00:00:00:00:02]");
    EXPECT_EQ(layer->titleForRow(0, 3), "CornerCafe-Guest");
    // Centred on the overlay.
    const Rect box = picker->getBoundingBox();
    EXPECT_NEAR(box.getMidX(), 500.0f, 1.0f);
    EXPECT_NEAR(box.getMidY(), 300.0f, 1.0f);
    EXPECT_TRUE(capture("ssid-layer-picker"));

    // The section title chooses nothing.
    controller->hideAllMenus(false);
    settle();
    EXPECT_EQ(state->selectedAccessPoint.bssid, (std::array<uint8_t, 6>{}));

    harness.tap(at(370, 20));
    settle();
    layer->getPicker()->selectRows({3});
    settle();
    controller->hideAllMenus(false);
    settle();
    EXPECT_EQ(state->selectedAccessPoint.bssid[5], 3);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(state->selectedAccessPoint.ssid.data()),
                          state->selectedAccessPoint.ssidLength),
              "CornerCafe-Guest");
    EXPECT_EQ(touchesBelow, 0);
}

TEST_F(SSIDLayerTest, TouchesItLeavesToThePlot) {
    add("Kestrel-Home", 1, 1, kBgn, 20, -60.0f);
    harness.stepFrames(3);

    harness.tap(at(700, 50));  // inside, on nothing: claimed and ignored
    settle();
    EXPECT_EQ(touchesBelow, 0);
    EXPECT_EQ(layer->getAlert(), nullptr);

    harness.tap(Vec2(500, 80));  // below the plot, beyond the margin
    EXPECT_EQ(touchesBelow, 1);
    state->touchActive = true;
    harness.tap(at(120, 50));
    EXPECT_EQ(touchesBelow, 2);
    state->touchActive = false;
    state->spectrumSettings.showSsidInfo = 0;
    harness.tap(at(120, 50));
    settle();
    EXPECT_EQ(touchesBelow, 3);
    EXPECT_EQ(layer->getAlert(), nullptr);

    // With the information off, every access point in its own trace colour.
    harness.stepFrames(2);
    EXPECT_EQ(redNear(190, 300), 255);
}

TEST_F(SSIDLayerTest, AnAlertOutlivingTheLayerReportsToNobody) {
    add("Kestrel-Home", 1, 1, kBgn, 20, -60.0f);
    harness.stepFrames(3);
    harness.tap(at(120, 50));
    settle();
    ASSERT_NE(layer->getAlert(), nullptr);
    AlertViewLayer* alert = layer->getAlert();
    alert->retain();
    layer->removeFromParentAndCleanup(true);  // a relayout takes the overlay away
    harness.step();
    alert->dismiss(0);
    settle();
    alert->release();
    EXPECT_EQ(state->selectedAccessPoint.bssid, (std::array<uint8_t, 6>{}));
}

}  // namespace
