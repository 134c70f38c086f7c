// The channel guide on real GL under Xvfb with injected touches: expanding,
// selecting, moving the selection, the popover's three places, closing it, the
// channel zoom and its restarts, and bands and plans that refuse taps.
#include <gtest/gtest.h>

#include <memory>
#include <new>
#include <optional>
#include <string>

#include "2d/DrawNode.h"
#include "2d/Label.h"
#include "2d/Layer.h"
#include "2d/Scene.h"
#include "2d/Sprite.h"
#include "accessory/AccessoryCommunicationDelegate.h"
#include "base/EventDispatcher.h"
#include "base/EventListenerTouchOneByOne.h"
#include "core/AppState.h"
#include "display/ChannelGuide.h"
#include "display/ChannelGuideLayer.h"
#include "platform/FileUtils.h"
#include "renderer/Texture2D.h"
#include "support/AppStateReset.h"
#include "support/RecordingSceneServices.h"
#include "testing/TestHarness.h"
#include "ui/Button.h"

using namespace cocos2d;

namespace {

using Request = AccessoryCommunicationDelegate::AcquisitionRequest;

// The tests never call the guide's own update. They change the shared AppState or inject a touch,
// let the harness run a frame, then read back the guide, the state and the requests recorded by
// the services.
class ChannelGuideLayerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        harness = std::make_unique<TestHarness>(960, 640);
        ASSERT_TRUE(harness->ok());
        FileUtils::getInstance()->setSearchPaths({"res/desktop/sd", "res", ""});
        state = &tavik_test::resetAppState();
        {
            // The locks end with the braces, before the frames below run the guide's own code on
            // the same state.
            AppState::AllLocksGuard locks(*state);
            state->channelFocusChannels.clear();
        }
        state->deviceClass = 3;
        state->channelFocusActive = false;
        state->channelFocusShown = false;
        state->channelFocusLowMHz = 0.0f;
        state->channelFocusHighMHz = 0.0f;
        state->spectrumSettings.band = 0;
        state->spectrumSettings.channelPlan2p4GHz = ChannelPlan::Wifi2p4GHz20MHz;
        state->spectrumSettings.channelGuideExpanded = 0;
        scene = Scene::create();
        harness->runScene(scene);
        // Under the guide: the plot, which takes whatever the guide leaves.
        Layer* plot = Layer::create();
        // The plot goes in before the guide, so the guide lies in front of it. Listeners with
        // scene-graph priority are asked front to back, so plotTouches rises only for a touch that
        // the guide did not keep for itself.
        scene->addChild(plot);
        auto* listener = EventListenerTouchOneByOne::create();
        listener->onTouchBegan = [this](Touch*, Event*) {
            ++plotTouches;
            return true;
        };
        plot->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, plot);
        addGuide(kWidth);
    }
    // The state is shared and outlives the fixture, so the connected flag is put back, and only
    // after the harness is gone and can run no further frame with it.
    void TearDown() override {
        harness.reset();
        state->accessoryConnected = false;
    }
    // Replaces any guide already in the scene and runs its first frame, so callers see a guide
    // that has already reacted to the current state. Settings that the first frame must see have
    // to be written before the call.
    void addGuide(float width) {
        if (guide)
            guide->removeFromParentAndCleanup(true);
        guide = new (std::nothrow) ChannelGuideLayer();
        // A failed ASSERT leaves only this helper; the calling test goes on.
        ASSERT_TRUE(guide && guide->init());
        // From here the autorelease pool holds the only reference. The scene takes its own in
        // addChild, which therefore has to come before the frame that may drain the pool.
        guide->autorelease();
        guide->setPosition(kLeft, kBottom);
        guide->setContentSize(Size(width, kHeight));
        // Set before the first frame, because that frame may already have to ask for a restart to
        // end a leftover zoom.
        guide->setSceneServices(&services);
        scene->addChild(guide);
        harness->step();
    }
    // Turns guide coordinates into scene coordinates by adding the guide's offset; world(10, 553)
    // is (11, 629). It holds only while the guide is an unscaled direct child of the scene at
    // (kLeft, kBottom).
    Vec2 world(float x, float y) const { return Vec2(kLeft + x, kBottom + y); }
    void tapIcon() {
        harness->tap(world(10, kHeight - 10));
        // The tap only flips the setting; the buttons are built or removed in a frame, so one is
        // run here.
        harness->step();
    }
    // The middle of a channel's button, in the scene.
    Vec2 buttonCentre(int channel) {
        // Buttons carry their channel number as tag. They exist only while the guide is expanded
        // with nothing selected; otherwise the failure is recorded and the caller goes on with the
        // scene's origin.
        for (ui::Button* b : guide->channelButtons())
            if (b->getTag() == channel) {
                const Rect box = b->getBoundingBox();
                return world(box.getMidX(), box.getMidY());
            }
        ADD_FAILURE() << "no button for channel " << channel;
        return Vec2::ZERO;
    }
    // Where on the guide a touch means the channel (its centre, at mid-height).
    Vec2 onChannel(int channel, float width = kWidth) {
        float lo = 0, hi = 0;
        EXPECT_TRUE(ChannelGuide::channelSpan(ChannelPlan::Wifi2p4GHz20MHz, channel, width, &lo, &hi));
        // Channel 6 covers 2427 to 2447 MHz of a 100 MHz wide guide starting at 2400, so its
        // centre lies at 37% of 958, or 354.5, and the touch lands at x 355.5 in the scene.
        return world((lo + hi) / 2, kHeight / 3);
    }
    void selectByButton(int channel) {
        // The icon toggles, so tapping it on an expanded guide would collapse it and leave no
        // button to tap.
        if (!state->spectrumSettings.channelGuideExpanded)
            tapIcon();
        harness->tap(buttonCentre(channel));
        harness->step();
    }
    std::optional<Request> lastRequest() { return services.session->lastAcquisitionRequest(); }
    // The sequence number of the latest request, or 0 before the first one. Tests compare two
    // readings to count the restarts in between.
    uint64_t requests() {
        auto r = lastRequest();
        return r ? r->sequence : 0;
    }
    std::vector<uint16_t> zoomChannels() {
        SpinLockGuard lock(state->measurementDataLock);
        return state->channelFocusChannels;
    }

    // In the 960 by 640 window this leaves one column free on the left and on the right, and one
    // row at the top. Pixel column 0 is thus outside the guide, which the clipping check uses.
    static constexpr float kLeft = 1, kBottom = 76, kWidth = 958, kHeight = 563;
    std::unique_ptr<TestHarness> harness;
    // The scene's side as the guide sees it: a device session whose passes never run.
    tavik_test::RecordingSceneServices services;
    Scene* scene = nullptr;
    AppState* state = nullptr;
    ChannelGuideLayer* guide = nullptr;
    int plotTouches = 0;
};

TEST_F(ChannelGuideLayerTest, TheIconExpandsAndCollapsesTheGuide) {
    Sprite* icon = guide->icon();
    // The icon's texture holds both pictures side by side, and the sprite shows one half by moving
    // its texture rectangle.
    const float half = icon->getTexture()->getContentSize().width / 2;
    EXPECT_EQ(icon->getOpacity(), 255);
    EXPECT_FLOAT_EQ(icon->getTextureRect().origin.x, 0);  // collapsed: the left half
    EXPECT_TRUE(guide->channelButtons().empty());

    tapIcon();
    EXPECT_EQ(state->spectrumSettings.channelGuideExpanded, 1);
    EXPECT_FLOAT_EQ(icon->getTextureRect().origin.x, half);
    ASSERT_EQ(guide->channelButtons().size(), 13u);
    ui::Button* six = guide->channelButtons().at(5);
    EXPECT_EQ(six->getTitleText(), "6");
    // 27 MHz above the guide's left end, at 9.58 points per MHz, gives 258.66.
    EXPECT_NEAR(six->getBoundingBox().getMinX(), (2427 - 2400) * kWidth / 100, 0.01);
    EXPECT_FLOAT_EQ(six->getBoundingBox().getMaxY(), kHeight - 5);
    // The buttons are drawn: blue over the black plot.
    const Vec2 c = buttonCentre(6);
    const Color4B px = harness->pixelAt(static_cast<int>(c.x), static_cast<int>(c.y) - 10);
    // Black or the grey of the dimming has equal red and blue, so a margin of 20 shows that a
    // button was really drawn there.
    EXPECT_GT(px.b, px.r + 20);

    tapIcon();
    EXPECT_EQ(state->spectrumSettings.channelGuideExpanded, 0);
    EXPECT_TRUE(guide->channelButtons().empty());
    EXPECT_EQ(plotTouches, 0);
}

TEST_F(ChannelGuideLayerTest, TappingAChannelDimsAroundItAndOpensItsPopover) {
    selectByButton(6);
    EXPECT_EQ(guide->selectedChannel(), 6);
    EXPECT_TRUE(guide->channelButtons().empty());
    ASSERT_NE(guide->popover(), nullptr);
    EXPECT_EQ(guide->popover()->titleLabel()->getString(), "20 MHz Channel 6");
    EXPECT_EQ(guide->popover()->spanLabel()->getString(), "2427 MHz – 2447 MHz");
    EXPECT_TRUE(state->channelFocusShown);
    harness->step();
    // Dimmed grey outside the channel, the plot's black inside it.
    const Vec2 inside = onChannel(6);
    const Color4B clear = harness->pixelAt(static_cast<int>(inside.x), 100);
    // The channel's centre is at about 355 and its right end at about 451, so 150 pixels further,
    // at 505, is in the dimmed part.
    const Color4B dim = harness->pixelAt(static_cast<int>(inside.x + 150), 100);
    EXPECT_LT(clear.r, 4);
    // 0.1 times 0.65 times 255 is 16.6; the tolerance leaves room for rounding in the blend.
    EXPECT_NEAR(dim.r, 17, 4);  // 0.1 at 0.65 over black
    EXPECT_LT(harness->pixelAt(0, 100).r, 4) << "the dimming reaches past the guide but is clipped to it";
    EXPECT_EQ(plotTouches, 0);

    // A touch on the guide moves the selection; the popover follows.
    harness->tap(onChannel(11));
    harness->step();
    EXPECT_EQ(guide->selectedChannel(), 11);
    ASSERT_NE(guide->popover(), nullptr);
    EXPECT_EQ(guide->popover()->titleLabel()->getString(), "20 MHz Channel 11");
    EXPECT_EQ(plotTouches, 0);
}

TEST_F(ChannelGuideLayerTest, ThePopoverStandsLeftRightOrAtTheEdge) {
    struct Case {
        const char* name;
        float width;
        int channel;
        const char* side;
    } cases[] = {
        {"left of a high channel", kWidth, 13, "left"},
        {"right of a low channel", kWidth, 1, "right"},
        {"at the edge on a narrow guide", 250, 6, "edge"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new guide each round drops the previous selection, so the buttons are there to be
        // tapped again.
        addGuide(c.width);
        // Written directly instead of tapping the icon: from the second round on the setting is
        // already 1, and a tap would collapse the guide.
        state->spectrumSettings.channelGuideExpanded = 1;
        harness->step();
        harness->tap(buttonCentre(c.channel));
        harness->step();
        ASSERT_NE(guide->popover(), nullptr);
        float lo = 0, hi = 0;
        ChannelGuide::channelSpan(ChannelPlan::Wifi2p4GHz20MHz, c.channel, c.width, &lo, &hi);
        const Rect box = guide->popover()->getBoundingBox();
        EXPECT_FLOAT_EQ(box.getMidY(), kHeight / 2);
        if (std::string(c.side) == "left") {
            // Channel 13 starts at 62% of the width, 593.96, so the popover's right edge stands at
            // 591.96, two points clear of it.
            EXPECT_FLOAT_EQ(box.getMaxX(), lo - 2);
        } else if (std::string(c.side) == "right") {
            EXPECT_FLOAT_EQ(box.getMinX(), hi + 2);
        } else {
            // At 250 points wide, channel 6 runs from 67.5 to 117.5, which leaves at most 132.5
            // points on one side.
            EXPECT_FLOAT_EQ(box.getMinX(), 0);
            EXPECT_GT(box.getMaxX(), hi);  // over the channel: no room beside it
        }
    }
}

TEST_F(ChannelGuideLayerTest, ClosingThePopoverBringsTheButtonsBack) {
    selectByButton(3);
    ASSERT_NE(guide->popover(), nullptr);
    const Rect icon = guide->popover()->closeButton()->getBoundingBox();
    // The button's box is in the popover's coordinates, so its middle must be converted by the
    // popover, not by world().
    const Vec2 iconInGuide = guide->popover()->convertToWorldSpace(Vec2(icon.getMidX(), icon.getMidY()));
    harness->tap(iconInGuide);
    // The tap itself clears the selection; the popover goes and the buttons return in the frame
    // after it.
    EXPECT_EQ(guide->selectedChannel(), -1);
    harness->step();
    EXPECT_EQ(guide->popover(), nullptr);
    EXPECT_EQ(guide->channelButtons().size(), 13u);
    EXPECT_FALSE(state->channelFocusShown);
    // With no selection, touches between the buttons reach the plot.
    harness->tap(world(kWidth / 2, 40));
    EXPECT_EQ(plotTouches, 1);
}

TEST_F(ChannelGuideLayerTest, TheZoomFollowsTheSelectionOnceTheFingerIsUp) {
    // The zoom needs both a connected accessory and its support flag, so both are set before a
    // channel is selected.
    state->accessoryConnected = true;
    state->hardwareInfo.supportsRssiZoom = 1;
    selectByButton(6);
    EXPECT_TRUE(state->channelFocusActive);
    EXPECT_FLOAT_EQ(state->channelFocusLowMHz, 2427);
    EXPECT_FLOAT_EQ(state->channelFocusHighMHz, 2447);
    EXPECT_EQ(zoomChannels(), std::vector<uint16_t>{6});
    ASSERT_TRUE(lastRequest().has_value());
    EXPECT_EQ(lastRequest()->kind, AccessoryCommunicationDelegate::AcquisitionRequestKind::Restart);
    EXPECT_TRUE(lastRequest()->applySettings);
    EXPECT_FALSE(lastRequest()->resetData);
    EXPECT_FALSE(lastRequest()->keepAccessPoints);
    const uint64_t afterSelect = requests();

    // A drag: the popover follows the finger, the zoom waits for the lift.
    harness->touchBegan(0, onChannel(9));
    harness->step();
    harness->touchMoved(0, onChannel(11));
    harness->step();
    EXPECT_EQ(guide->popover()->titleLabel()->getString(), "20 MHz Channel 11");
    // The popover already names channel 11, while the zoom still starts at channel 6's lower edge,
    // 2427, and no request has gone out.
    EXPECT_FLOAT_EQ(state->channelFocusLowMHz, 2427);
    EXPECT_EQ(requests(), afterSelect);
    harness->touchEnded(0, onChannel(11));
    harness->step();
    EXPECT_FLOAT_EQ(state->channelFocusLowMHz, 2452);
    EXPECT_EQ(zoomChannels(), std::vector<uint16_t>{11});
    EXPECT_EQ(requests(), afterSelect + 1);

    // A cancelled drag leaves the zoom where it was.
    harness->touchBegan(0, onChannel(2));
    harness->step();
    harness->touchMoved(0, onChannel(3));
    harness->step();
    harness->touchCancelled(0, onChannel(3));
    // Several frames, so that a zoom change merely put off to a later frame would show up too.
    // Selection and zoom now differ: channel 3 is selected, channel 11 is still zoomed.
    harness->stepFrames(3);
    EXPECT_EQ(guide->selectedChannel(), 3);
    EXPECT_FLOAT_EQ(state->channelFocusLowMHz, 2452);
    EXPECT_EQ(requests(), afterSelect + 1);

    // Collapsing ends the zoom with one restart; the selection survives until expanding.
    tapIcon();
    EXPECT_FALSE(state->channelFocusActive);
    EXPECT_FLOAT_EQ(state->channelFocusLowMHz, 0);
    EXPECT_TRUE(zoomChannels().empty());
    EXPECT_EQ(requests(), afterSelect + 2);
    // The guide stays collapsed over these frames, and the end of the zoom must not be requested
    // again in each of them.
    harness->stepFrames(3);
    EXPECT_EQ(requests(), afterSelect + 2);
    EXPECT_EQ(guide->selectedChannel(), 3);
    tapIcon();
    EXPECT_EQ(guide->selectedChannel(), -1);
}

// With no selection the guide ends a zoom with one restart, and restarts nothing when there
// was none to end.
TEST_F(ChannelGuideLayerTest, NoSelectionRestartsOnlyToEndAZoom) {
    // With the zoom fully available, a missing request can only come from there being no
    // selection.
    state->accessoryConnected = true;
    state->hardwareInfo.supportsRssiZoom = 1;
    // Expanded and collapsed again without a channel chosen: no zoom, no restart.
    tapIcon();
    harness->stepFrames(2);
    tapIcon();
    harness->stepFrames(2);
    EXPECT_FALSE(state->channelFocusActive);
    EXPECT_FALSE(lastRequest().has_value());

    // A zoom left by the guide of an earlier layout: the new guide's first frame ends it.
    state->channelFocusActive = true;
    state->channelFocusLowMHz = 2427.0f;
    // No frame may run between setting the leftover zoom and this call, or the old guide would end
    // it instead of the new one.
    addGuide(kWidth);
    EXPECT_FALSE(state->channelFocusActive);
    EXPECT_FLOAT_EQ(state->channelFocusLowMHz, 0.0f);
    ASSERT_TRUE(lastRequest().has_value());
    EXPECT_EQ(lastRequest()->kind, AccessoryCommunicationDelegate::AcquisitionRequestKind::Restart);
    EXPECT_EQ(requests(), 1u);
    harness->stepFrames(3);
    EXPECT_EQ(requests(), 1u);
}

TEST_F(ChannelGuideLayerTest, WithoutZoomSupportTheZoomIsLeftAlone) {
    for (bool connected : {false, true}) {
        SCOPED_TRACE(connected);
        state->accessoryConnected = connected;
        // Each round lacks one condition: first support without a connection, then a connection
        // without support.
        state->hardwareInfo.supportsRssiZoom = connected ? 0 : 1;
        // No channel starts at 1234, so the value shows both a zoom being written and one being
        // reset to 0.
        state->channelFocusLowMHz = 1234.0f;
        selectByButton(connected ? 4 : 8);
        EXPECT_FALSE(state->channelFocusActive);
        EXPECT_FLOAT_EQ(state->channelFocusLowMHz, 1234.0f);
        EXPECT_FALSE(lastRequest().has_value());
        // Collapsed here so that the next round's icon tap expands the guide again, which drops
        // the old selection and brings the buttons back.
        state->spectrumSettings.channelGuideExpanded = 0;
        harness->step();
    }
}

TEST_F(ChannelGuideLayerTest, APlanChangeClearsTheSelectionEvenOfTheOtherBand) {
    selectByButton(6);
    ASSERT_EQ(guide->selectedChannel(), 6);
    // The band is 0, so the guide shows the 2.4 GHz plan, yet a change of the 5 GHz plan clears
    // the selection as well. The guide stays expanded, hence the 13 buttons.
    state->spectrumSettings.channelPlan5GHz = ChannelPlan::Wifi5GHz80MHz;
    harness->step();
    EXPECT_EQ(guide->selectedChannel(), -1);
    EXPECT_EQ(guide->popover(), nullptr);
    EXPECT_EQ(guide->channelButtons().size(), 13u);
}

TEST_F(ChannelGuideLayerTest, NoPlanShowsNothingAndRefusesTaps) {
    struct Case {
        const char* name;
        int32_t band;
        ChannelPlan plan2p4GHz;
    } cases[] = {
        {"sub-GHz", 2, ChannelPlan::Wifi2p4GHz20MHz},
        {"plan None", 0, ChannelPlan::None},
        {"unknown plan", 0, static_cast<ChannelPlan>(77)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The sub-GHz case keeps a valid 2.4 GHz plan, so there the band alone makes the guide
        // refuse.
        state->spectrumSettings.band = c.band;
        state->spectrumSettings.channelPlan2p4GHz = c.plan2p4GHz;
        addGuide(kWidth);  // as the scene does after a band change
        EXPECT_EQ(guide->icon()->getOpacity(), 0);
        // The count runs on across the cases, so each is measured against its own start.
        const int before = plotTouches;
        tapIcon();
        EXPECT_EQ(state->spectrumSettings.channelGuideExpanded, 0);
        EXPECT_EQ(plotTouches, before + 1);  // the tap went to the plot
        EXPECT_TRUE(guide->channelButtons().empty());
    }
}

}  // namespace
