// The channel-utilisation table in the running main scene: the optimisation section and
// the band's, grades and recommended channels in the rows, edit mode with the add and
// remove questions (and their refusals), the ageing it holds, the grading indicator, and close.
#include <gtest/gtest.h>

#include "2d/Sprite.h"
#include "core/Localization.h"
#include "core/SpinLockGuard.h"
#include "platform/GLView.h"
#include "scene/MenuBar.h"
#include "scene/MenuController.h"
#include "wifi/AccessPointTablesSupport.h"
#include "wifi/SSIDTableLayer.h"
#include "wifi/SSIDUtilizationTableLayer.h"

namespace {

using cocos2d::Color4B;

// The tests run the table inside the real scene and check both the rows and the shared state
// behind them. Taps go through the table's buttons, rows and alerts, which update it on their own;
// where a test writes bands, sweeps or optimised addresses directly, the table follows only after
// utilizationTableNeedsSort is raised and frames have run.
class SSIDUtilizationTableLayerTest : public tavik_test::TablesFixture {
  protected:
    // As with the other table, a failure is recorded and null returned, so callers assert on the
    // result.
    SSIDUtilizationTableLayer* open() {
        scene->showUtilizationTable();
        harness.stepFrames(2);
        auto* table = dynamic_cast<SSIDUtilizationTableLayer*>(scene->getUtilizationTable());
        EXPECT_NE(table, nullptr);
        return table;
    }
    // Tops the record up to count sweeps and does not add that many: a call with 99 and then one
    // with 100 stores a single further sweep. A count already reached changes nothing. The lock is
    // held for the whole fill.
    void storeSweeps(SpectrumRecord& record, int count) {
        SpinLockGuard lock(state.measurementDataLock);
        while (record.sweeps.size() < static_cast<std::size_t>(count)) {
            record.appendSweep(std::vector<float>(record.pointCount(), -90.0f), 0);
        }
    }
};

TEST_F(SSIDUtilizationTableLayerTest, OptimisedSectionFirstThenTheBandWithGradesAndRecommendations) {
    AccessPoint& home = add("Kestrel-Home", 1, 0, 6, -47.0f);
    home.isGraded = true;
    // Rounded for the text, 89.6 reads "90%", while the letter beside it is still a B.
    home.grade = 89.6f;
    // Three entries of channel 11 are enough to recommend it, which gives "6->11". Without any
    // history the row shows "6->?", as the edit test expects.
    for (int i = 0; i < 3; ++i) {
        home.pushChannelHistory(11);
    }
    AccessPoint& office = add("Harbour-Office", 2, 0, 1, -71.0f);
    office.isGraded = true;
    // Above the scale on purpose: the row has to stop at "100%".
    office.grade = 120.0f;
    add("Fernwood_2G", 3, 0, 11, -80.0f);  // not graded yet
    add("Kestrel-Home-5G", 4, 1, 36, -58.0f);
    add("", 5, 0, 13, -88.0f);  // a hidden network: named, never an empty cell
    // Slot 3 with the slots before it empty: the table has to look past gaps and not stop at the
    // first one. home is still read after four more adds, so the reference from add must stay
    // valid while the list grows.
    state.optimizationBssids[3] = home.bssid;

    SSIDUtilizationTableLayer* table = open();
    ASSERT_NE(table, nullptr);
    cocos2d::extension::TableView* view = table->getTableView();
    // Optimisation header, Kestrel-Home, band header and the three other 2.4 GHz networks. The
    // optimised network is not listed again under its band, and the 5 GHz one is left out.
    ASSERT_EQ(table->numberOfCellsInTableView(view), 6);
    EXPECT_EQ(ssidOf(row(view, 0)), localizedString("SSID_UTILIZATION_TABLE_OPTIMIZATION_SECTION"));
    SSIDTableViewCell* optimized = row(view, 1);
    ASSERT_NE(optimized, nullptr);
    EXPECT_EQ(optimized->getSsidLabel()->getString(), "Kestrel-Home");
    EXPECT_EQ(optimized->getChannelLabel()->getString(), "6->11");
    EXPECT_EQ(optimized->getFrequencyLabel()->getString(), "90%");
    EXPECT_EQ(optimized->getCountLabel()->getString(), localizedString("SSID_GRADE_B"));
    // Both tables use the same cell class, so columns this one doesn't need are made transparent
    // and still exist.
    EXPECT_EQ(optimized->getSecurityLabel()->getOpacity(), 0) << "this table shows no security";
    EXPECT_EQ(optimized->getBssidLabel()->getOpacity(), 0);
    EXPECT_EQ(ssidOf(row(view, 2)), localizedString("SSID_UTILIZATION_TABLE_2_4GHZ_SECTION"));
    SSIDTableViewCell* officeRow = row(view, 3);
    ASSERT_NE(officeRow, nullptr);
    EXPECT_EQ(officeRow->getChannelLabel()->getString(), "1");
    EXPECT_EQ(officeRow->getFrequencyLabel()->getString(), "100%");
    EXPECT_EQ(officeRow->getCountLabel()->getString(), localizedString("SSID_GRADE_A"));
    SSIDTableViewCell* ungraded = row(view, 4);
    ASSERT_NE(ungraded, nullptr);
    EXPECT_EQ(ungraded->getFrequencyLabel()->getString(), "--");
    EXPECT_EQ(ungraded->getCountLabel()->getString(), "--");
    EXPECT_EQ(ssidOf(row(view, 5)), localizedString("SSID_LAYER_HIDDEN_SSID"));
    EXPECT_TRUE(capture("utilization-table"));

    // Nothing optimised: the placeholder asks for edit mode. The 5 GHz band lists its own.
    state.optimizationBssids = {};
    state.spectrumSettings.band = 1;
    state.utilizationTableNeedsSort = true;
    harness.stepFrames(2);
    // Header, placeholder, band header and the single 5 GHz network.
    ASSERT_EQ(table->numberOfCellsInTableView(view), 4);
    EXPECT_EQ(ssidOf(row(view, 1)), localizedString("SSID_UTILIZATION_TABLE_PRESS_EDIT"));
    EXPECT_EQ(ssidOf(row(view, 2)), localizedString("SSID_UTILIZATION_TABLE_5GHZ_SECTION"));
    EXPECT_EQ(ssidOf(row(view, 3)), "Kestrel-Home-5G");
    // Sub-GHz: the 5 GHz access points under the plain header.
    state.spectrumSettings.band = 2;
    // Raised again for each change of band, since the previous refresh has used it up.
    state.utilizationTableNeedsSort = true;
    harness.stepFrames(2);
    EXPECT_EQ(ssidOf(row(view, 2)), localizedString("SSID_UTILIZATION_TABLE_SECTION"));
    EXPECT_EQ(ssidOf(row(view, 3)), "Kestrel-Home-5G");
}

TEST_F(SSIDUtilizationTableLayerTest, EditModeAddsAndRemovesThroughItsQuestions) {
    add("Kestrel-Home", 1, 0, 6, -47.0f);
    add("Harbour-Office", 2, 0, 1, -71.0f);
    SSIDUtilizationTableLayer* table = open();
    ASSERT_NE(table, nullptr);
    cocos2d::extension::TableView* view = table->getTableView();
    // Rows: header, placeholder, band header, Kestrel-Home, Harbour-Office.
    ASSERT_EQ(ssidOf(row(view, 3)), "Kestrel-Home");

    // Outside edit mode a touch on a row asks nothing.
    tapOn(row(view, 3));
    EXPECT_EQ(openAlert(), nullptr);

    tapOn(table->getEditButton());
    EXPECT_TRUE(state.utilizationEditMode);
    EXPECT_EQ(table->getEditButton()->getTitleText(), localizedString("SSID_UTILIZATION_TABLE_DONE_BUTTON"));
    // The row is fetched anew after each change, because a table view reuses its cells and an
    // earlier pointer may by then show another row.
    ASSERT_NE(row(view, 3)->getBackground(), nullptr);
    EXPECT_EQ(row(view, 3)->getBackground()->getColor(), cocos2d::Color3B(100, 100, 100));
    EXPECT_TRUE(capture("utilization-table-edit"));

    // Header and placeholder rows ask nothing, even in edit mode.
    tapOn(row(view, 0));
    tapOn(row(view, 1));
    EXPECT_EQ(openAlert(), nullptr);

    // Add, cancelled: nothing changes. Add, agreed: the row moves up at once.
    tapOn(row(view, 3));
    AlertViewLayer* question = openAlert();
    ASSERT_NE(question, nullptr);
    EXPECT_NE(textsOf(question).find("Kestrel-Home"), std::string::npos) << textsOf(question);
    EXPECT_NE(textsOf(question).find(localizedString("SSID_UTILIZATION_TABLE_ADD_ALERT_BUTTON")),
              std::string::npos);
    // -1 presses cancel, 0 the button that agrees.
    pressAlertButton(question, -1);
    // An empty slot holds a zeroed address. The extra parentheses keep the comma of the template
    // arguments from splitting the macro's own.
    EXPECT_EQ(state.optimizationBssids[0], (std::array<uint8_t, 6>{}));
    tapOn(row(view, 3));
    pressAlertButton(openAlert(), 0);
    // The address goes into the first free slot; its last byte is the 1 given to add.
    EXPECT_EQ(state.optimizationBssids[0], (std::array<uint8_t, 6>{0x0A, 0, 0, 0, 0, 1}));
    EXPECT_EQ(ssidOf(row(view, 1)), "Kestrel-Home");
    EXPECT_EQ(row(view, 1)->getChannelLabel()->getString(), "6->?");
    // Kestrel-Home has left the band's section, so Harbour-Office moves up into row 3.
    EXPECT_EQ(ssidOf(row(view, 3)), "Harbour-Office");

    // Remove from the optimised section.
    tapOn(row(view, 1));
    question = openAlert();
    ASSERT_NE(question, nullptr);
    EXPECT_NE(textsOf(question).find(localizedString("SSID_UTILIZATION_TABLE_REMOVE_ALERT_BUTTON")),
              std::string::npos);
    // Meanwhile the entry went: the removal is refused in its own alert.
    state.optimizationBssids[0] = {};
    pressAlertButton(question, 0);
    AlertViewLayer* refusal = openAlert();
    ASSERT_NE(refusal, nullptr);
    EXPECT_NE(textsOf(refusal).find(localizedString("SSID_UTILIZATION_TABLE_REMOVE_SSID_ERROR_ALERT_TITLE")),
              std::string::npos);
    pressAlertButton(refusal, 0);

    // A full list refuses a 21st and stays as it was.
    for (uint8_t i = 0; i < 20; ++i) {
        // The last byte makes the twenty addresses distinct, and the first differs from the 0x0A
        // of the fixture's networks. None matches an access point here, so row 3 is still a
        // network of the band and asks to be added.
        state.optimizationBssids[i] = {0x0B, 0, 0, 0, 0, i};
    }
    // A copy of the whole list, so that an overwritten or shifted entry would be noticed too, not
    // only a changed count.
    const auto full = state.optimizationBssids;
    state.utilizationTableNeedsSort = true;
    harness.stepFrames(2);
    tapOn(row(view, 3));
    pressAlertButton(openAlert(), 0);
    EXPECT_EQ(state.optimizationBssids, full);
    refusal = openAlert();
    ASSERT_NE(refusal, nullptr);
    EXPECT_NE(textsOf(refusal).find(localizedString("SSID_UTILIZATION_TABLE_ADD_SSID_ERROR_ALERT_TITLE")),
              std::string::npos);
    pressAlertButton(refusal, 0);

    // Done: the rows lose their grey.
    tapOn(table->getEditButton());
    EXPECT_FALSE(state.utilizationEditMode);
    // The background layer stays on the row and only turns transparent, so the pointer is still
    // valid here.
    EXPECT_EQ(row(view, 3)->getBackground()->getOpacity(), 0);
}

TEST_F(SSIDUtilizationTableLayerTest, EditModeEndsWithTheTable) {
    SSIDUtilizationTableLayer* table = open();
    ASSERT_NE(table, nullptr);
    tapOn(table->getEditButton());
    ASSERT_TRUE(state.utilizationEditMode);
    tapOn(table->getCloseButton());
    EXPECT_EQ(scene->getUtilizationTable(), nullptr);
    EXPECT_FALSE(state.utilizationTableVisible);
    EXPECT_FALSE(state.utilizationEditMode);

    // However the table goes (here the access-point table takes its place), edit mode goes with it.
    table = open();
    ASSERT_NE(table, nullptr);
    // The button toggles, so this tap turns edit mode on only because closing the first table had
    // turned it off.
    tapOn(table->getEditButton());
    ASSERT_TRUE(state.utilizationEditMode);
    // No button of the table is pressed this time, so the reset can't depend on the close button's
    // handler.
    scene->hideUtilizationTable();
    EXPECT_FALSE(state.utilizationEditMode);
}

// Every 10 s with a table open the scene drops access points unseen for three minutes, but
// not while the user edits the utilisation table: the rows would go from under the finger.
TEST_F(SSIDUtilizationTableLayerTest, AgeingWaitsWhileTheTableIsEdited) {
    AccessPoint& gone = add("Gone-Away", 1, 0, 6, -50.0f);
    add("Still-Here", 2, 0, 11, -60.0f);
    SSIDUtilizationTableLayer* table = open();
    ASSERT_NE(table, nullptr);
    cocos2d::extension::TableView* view = table->getTableView();
    {
        SpinLockGuard lock(state.accessPointListLock);
        // 200,000 ms is 200 s, past the three minutes allowed. The age is measured against the
        // play position, not the wall clock, and the entry is changed under the list's lock.
        gone.lastSeen = state.playPositionMs - 200000;
    }
    tapOn(table->getEditButton());
    ASSERT_TRUE(state.utilizationEditMode);
    // Twelve frames of one second each, so at least one ten-second round falls within them.
    harness.stepFrames(12, 1.0f);
    {
        SpinLockGuard lock(state.accessPointListLock);
        EXPECT_EQ(state.accessPoints.size(), 2u);
    }
    // At -50 it is stronger than Still-Here at -60, so it holds the first row of the band.
    EXPECT_EQ(ssidOf(row(view, 3)), "Gone-Away");

    tapOn(table->getEditButton());
    ASSERT_FALSE(state.utilizationEditMode);
    // Another twelve seconds hold a full round, now with editing off. Still-Here can have aged by
    // no more than these few seconds and stays well inside the limit.
    harness.stepFrames(12, 1.0f);
    {
        SpinLockGuard lock(state.accessPointListLock);
        // Asserted, because the next line reads the first entry. If it fails, the early return
        // still releases the lock through the guard.
        ASSERT_EQ(state.accessPoints.size(), 1u);
        EXPECT_EQ(state.accessPoints[0]->bssid[5], 2);
    }
    EXPECT_EQ(ssidOf(row(view, 3)), "Still-Here");
}

TEST_F(SSIDUtilizationTableLayerTest, GradingIndicatorShowsUntilTheBandHasAHundredSweeps) {
    state.spectrumSettings.ssidScanOn = 1;
    // One sweep short of the hundred, to test the limit itself.
    storeSweeps(state.spectrum2p4GHz, 99);
    SSIDUtilizationTableLayer* table = open();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->getGradingLabel()->getOpacity(), 255);
    EXPECT_EQ(table->getOuterWheel()->getOpacity(), 255);
    EXPECT_GT(table->getOuterWheel()->getNumberOfRunningActions(), 0u);
    // A running action alone does not prove movement, so the angle is compared over ten frames as
    // well.
    const float angle = table->getInnerWheel()->getRotation();
    harness.stepFrames(10);
    EXPECT_NE(table->getInnerWheel()->getRotation(), angle) << "the wheels spin";

    // Adds the one missing sweep. The frames that follow run without the flag, so the indicator
    // must not change yet.
    storeSweeps(state.spectrum2p4GHz, 100);
    harness.stepFrames(2);
    EXPECT_EQ(table->getGradingLabel()->getOpacity(), 255) << "changes only at a refresh";
    state.utilizationTableNeedsSort = true;
    harness.stepFrames(2);
    EXPECT_EQ(table->getGradingLabel()->getOpacity(), 0);
    EXPECT_EQ(table->getInnerWheel()->getOpacity(), 0);

    // The 5 GHz band counts its own sweeps; sub-GHz never grades.
    state.spectrumSettings.band = 1;
    // Sweeps were stored for 2.4 GHz only, so the indicator has to come back for this band.
    state.utilizationTableNeedsSort = true;
    harness.stepFrames(2);
    EXPECT_EQ(table->getGradingLabel()->getOpacity(), 255);
    state.spectrumSettings.band = 2;
    state.utilizationTableNeedsSort = true;
    harness.stepFrames(2);
    // No sweeps were stored for this band either, yet nothing is shown: here the band decides and
    // not the count.
    EXPECT_EQ(table->getGradingLabel()->getOpacity(), 0);
}

TEST_F(SSIDUtilizationTableLayerTest, TakesTheAccessPointTablesPlaceAndAResizeMakesTheShownTableAgain) {
    scene->showSSIDTable();
    harness.stepFrames(2);
    auto* table = dynamic_cast<SSIDTableLayer*>(scene->getSSIDTable());
    ASSERT_NE(table, nullptr);
    // The scene is about to drop this table; the extra reference lets the test ask for its parent
    // afterwards. It is given back below.
    table->retain();
    scene->showUtilizationTable();
    harness.stepFrames(2);
    EXPECT_EQ(scene->getSSIDTable(), nullptr);
    EXPECT_EQ(table->getParent(), nullptr);
    EXPECT_NE(scene->getUtilizationTable(), nullptr);
    EXPECT_TRUE(state.utilizationTableVisible);
    EXPECT_FALSE(state.ssidTableVisible);
    table->release();

    scene->showSSIDTable();
    harness.stepFrames(2);
    cocos2d::Node* before = scene->getSSIDTable();
    ASSERT_NE(before, nullptr);
    // Read before the resize, since the scene replaces this table and the pointer is only compared
    // after that.
    const float width = dynamic_cast<SSIDTableLayer*>(before)->getPanelSize().width;
    // Frame and design size change together to the same values, so one design unit remains one
    // pixel.
    harness.view()->setFrameSize(800, 600);
    harness.view()->setDesignResolutionSize(800, 600, cocos2d::ResolutionPolicy::NO_BORDER);
    harness.stepFrames(3);
    auto* after = dynamic_cast<SSIDTableLayer*>(scene->getSSIDTable());
    ASSERT_NE(after, nullptr);
    EXPECT_NE(after, before);
    // The window shrinks from 960 to 800, and the panel's width follows it one for one: 160 less.
    EXPECT_FLOAT_EQ(after->getPanelSize().width, width - 160.0f);
    EXPECT_TRUE(state.ssidTableVisible);
    // Returns the view to the size it had before the resize.
    harness.view()->setFrameSize(960, 640);
    harness.view()->setDesignResolutionSize(960, 640, cocos2d::ResolutionPolicy::NO_BORDER);
    harness.stepFrames(2);
}

// The tool bar's mode switch to the power meter closes whichever table is open: nothing of
// the analyser stays over the power view.
TEST_F(SSIDUtilizationTableLayerTest, SwitchingToThePowerMeterClosesTheOpenTable) {
    for (const bool utilization : {false, true}) {
        SCOPED_TRACE(utilization ? "utilisation table" : "access-point table");
        // The round before ended in power mode, so the analyser is set again and given two frames
        // before the next table is opened.
        state.commonSettings.spectrumMode = 1;
        harness.stepFrames(2);
        if (utilization) {
            scene->showUtilizationTable();
        } else {
            scene->showSSIDTable();
        }
        harness.stepFrames(2);
        cocos2d::Node* table = utilization ? scene->getUtilizationTable() : scene->getSSIDTable();
        ASSERT_NE(table, nullptr);
        // Keeps the table readable after the scene has let go of it, so the missing parent can be
        // checked.
        table->retain();
        MenuBar* toolBar = MenuController::getInstance()->getMenuBar();
        ASSERT_NE(toolBar, nullptr);
        tapOn(toolBar->getSwitchButton());
        // Asserted, because the checks below mean nothing unless the tap really changed the mode
        // from 1 to 0.
        ASSERT_EQ(state.commonSettings.spectrumMode, 0);
        EXPECT_EQ(scene->getSSIDTable(), nullptr);
        EXPECT_EQ(scene->getUtilizationTable(), nullptr);
        EXPECT_EQ(table->getParent(), nullptr) << "taken off the scene";
        EXPECT_FALSE(state.ssidTableVisible);
        EXPECT_FALSE(state.utilizationTableVisible);
        EXPECT_NE(scene->getPowerLayer(), nullptr);
        table->release();
    }
}

}  // namespace
