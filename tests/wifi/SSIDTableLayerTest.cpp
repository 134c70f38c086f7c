// The access-point table in the running main scene: opened through the scene, its two
// sections in the current band's order, sorting by a header click, the rows filled and
// placed, clear, and close with the scan restart the accessory may need.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/Formatting.h"
#include "core/Localization.h"
#include "core/SpinLockGuard.h"
#include "ui/ImageView.h"
#include "ui/LoadingBar.h"
#include "wifi/AccessPointTablesSupport.h"
#include "wifi/SSIDTableLayer.h"

namespace {

using cocos2d::Color3B;
using Kind = AccessoryCommunicationDelegate::AcquisitionRequestKind;

// Each test seeds access points through the fixture's add, opens the table through the running
// scene, and reads cells back by row index, where section headers count as rows. Taps go through
// the table's own buttons; a test that writes a setting straight into the state raises
// ssidTableNeedsSort itself and steps frames before it looks at the rows again.
class SSIDTableLayerTest : public tavik_test::TablesFixture {
  protected:
    // A helper that returns a value can't use ASSERT macros, so a missing table is only recorded
    // here and null is returned. Callers have to assert on the pointer themselves before they use
    // it. The cast also gives null when the scene holds another kind of node.
    SSIDTableLayer* open() {
        scene->showSSIDTable();
        harness.stepFrames(2);
        auto* table = dynamic_cast<SSIDTableLayer*>(scene->getSSIDTable());
        EXPECT_NE(table, nullptr);
        return table;
    }
};

TEST_F(SSIDTableLayerTest, ShowsBothBandsCurrentBandFirstAndSortsOnAHeaderClick) {
    // The arguments are name, last byte of the BSSID, band, channel and level. By name
    // Harbour-Office comes first, by level Kestrel-Home does (-47 against -71), so each sort below
    // leaves its own order and one that did nothing would show.
    add("Harbour-Office", 1, 0, 11, -71.0f);
    add("Kestrel-Home", 2, 0, 1, -47.0f);
    add("Kestrel-Home-5G", 3, 1, 36, -58.0f);
    state.spectrumSettings.ssidTableSortCriteria = SpectrumSettings::Ssid;
    state.spectrumSettings.ssidTableSortOrder = SpectrumSettings::Ascending;
    SSIDTableLayer* table = open();
    ASSERT_NE(table, nullptr);
    EXPECT_TRUE(state.ssidTableVisible);
    EXPECT_EQ(table->getParent(), scene);
    EXPECT_EQ(table->getLocalZOrder(), MainScene::kTableZOrder);
    cocos2d::extension::TableView* view = table->getTableView();
    // Five rows for three networks: the 2.4 GHz header in row 0, its two networks in 1 and 2, the
    // 5 GHz header in row 3 and its network in row 4.
    ASSERT_EQ(table->numberOfCellsInTableView(view), 5);
    EXPECT_EQ(ssidOf(row(view, 0)), localizedString("SSID_TABLE_2_4GHZ_SECTION"));
    EXPECT_EQ(ssidOf(row(view, 3)), localizedString("SSID_TABLE_5GHZ_SECTION"));
    EXPECT_EQ(ssidOf(row(view, 4)), "Kestrel-Home-5G");
    EXPECT_EQ(ssidOf(row(view, 1)), "Harbour-Office") << "by name";
    EXPECT_EQ(table->getInfoLabel()->getString(),
              formatString(localizedString("SSID_TABLE_INFO_LABEL").c_str(), 3, 0));

    // RSSI: strongest first, the header marked "-"; a second click turns it round ("+").
    cocos2d::ui::Button* rssiHeader = table->getHeaderButtons().at(3);
    // The pointer is held over all the clicks below, so the test also relies on a sort changing
    // the button's title and not replacing the button.
    tapOn(rssiHeader);
    EXPECT_EQ(state.spectrumSettings.ssidTableSortCriteria, SpectrumSettings::Rssi);
    EXPECT_EQ(state.spectrumSettings.ssidTableSortOrder, SpectrumSettings::Descending);
    EXPECT_FALSE(state.ssidTableNeedsSort) << "the scene's frame re-sorted";
    EXPECT_EQ(ssidOf(row(view, 1)), "Kestrel-Home");
    EXPECT_EQ(ssidOf(row(view, 2)), "Harbour-Office");
    EXPECT_EQ(rssiHeader->getTitleText(), localizedString("SSID_TABLE_HEADER_RSSI") + "-");
    EXPECT_TRUE(capture("ssid-table"));
    tapOn(rssiHeader);
    // Ascending by value puts -71 before -47, so the weaker network now leads.
    EXPECT_EQ(ssidOf(row(view, 1)), "Harbour-Office");
    EXPECT_EQ(rssiHeader->getTitleText(), localizedString("SSID_TABLE_HEADER_RSSI") + "+");
    // Another column starts ascending.
    tapOn(table->getHeaderButtons().at(2));
    EXPECT_EQ(state.spectrumSettings.ssidTableSortCriteria, SpectrumSettings::Ssid);
    EXPECT_EQ(state.spectrumSettings.ssidTableSortOrder, SpectrumSettings::Ascending);
    EXPECT_EQ(table->getHeaderButtons().at(2)->getTitleText(),
              localizedString("SSID_TABLE_HEADER_SSID") + "+");
    // The RSSI header goes back to its bare title once the sort moves to another column.
    EXPECT_EQ(rssiHeader->getTitleText(), localizedString("SSID_TABLE_HEADER_RSSI"));

    // On the 5 GHz band its section comes first.
    state.spectrumSettings.band = 1;
    // The band is written directly into the state here, with no click to ask for a new order, so
    // the test raises the flag.
    state.ssidTableNeedsSort = true;
    harness.stepFrames(2);
    // Header rows move with the size of the section above them: with one 5 GHz network the 2.4 GHz
    // header lands in row 2, where it stood in row 0 before.
    EXPECT_EQ(ssidOf(row(view, 0)), localizedString("SSID_TABLE_5GHZ_SECTION"));
    EXPECT_EQ(ssidOf(row(view, 1)), "Kestrel-Home-5G");
    EXPECT_EQ(ssidOf(row(view, 2)), localizedString("SSID_TABLE_2_4GHZ_SECTION"));
}

TEST_F(SSIDTableLayerTest, ARowShowsEveryColumnInItsPlace) {
    // C3 A9 is a valid UTF-8 pair, while FF can't occur in UTF-8. The label is expected to keep
    // the first and show the replacement character U+FFFD (EF BF BD) for the second, so one bad
    // byte does not cost the rest of the name.
    AccessPoint& ap = add("Caf\xC3\xA9-\xFF", 0x2C, 0, 6, -75.0f);
    ap.channelWidth = 40;
    // Together with the width of 40 this turns the channel text from "6" into "6+".
    ap.secondaryChannel = 1;
    ap.protocols = AccessPoint::Protocol80211b | AccessPoint::Protocol80211g | AccessPoint::Protocol80211n;
    // NAN is the level of a network whose strength is unknown. Channel 14 lies off the 5 MHz grid
    // of the other 2.4 GHz channels: 2407 + 5 * 6 gives 2437 for channel 6, but the same sum gives
    // 2477 for 14, not the 2484 expected below.
    add("Open-Lab", 2, 0, 14, NAN).security = 0;
    SSIDTableLayer* table = open();
    ASSERT_NE(table, nullptr);
    // The test sets no sort, so which network stands in row 1 and which in row 2 follows from the
    // settings the fixture starts with.
    SSIDTableViewCell* cell = row(table->getTableView(), 1);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->getSsidLabel()->getString(), "Caf\xC3\xA9-\xEF\xBF\xBD");
    EXPECT_EQ(cell->getSecurityLabel()->getString(), localizedString("SSID_SECURITY_WPA2"));
    EXPECT_EQ(cell->getLockIcon()->getOpacity(), 255);
    EXPECT_EQ(cell->getModeLabel()->getString(), "b/g/n");
    EXPECT_EQ(cell->getRssiLabel()->getString(), "-75 dBm");
    EXPECT_EQ(cell->getBssidLabel()->getString(), "[0a:00:00:00:00:2c]");
    EXPECT_EQ(cell->getChannelLabel()->getString(), "6+");
    EXPECT_EQ(cell->getFrequencyLabel()->getString(), "2.437");
    EXPECT_EQ(cell->getCountLabel()->getString(), "3");
    EXPECT_FLOAT_EQ(cell->getSignalBar()->getPercent(), 30.0f);
    EXPECT_EQ(cell->getSignalBar()->getColor(), Color3B(255, 127, 0));
    EXPECT_EQ(cell->getColumnSeparators().size(), 8u);

    // Columns in order, each text inside its own column.
    const std::vector<float>& w = table->getColumnWidths();
    // Asserted, since the indexes into w below need all eight entries.
    ASSERT_EQ(w.size(), 8u);
    float sum = 0;
    for (float width : w) {
        EXPECT_GT(width, 0.0f);
        sum += width;
    }
    // The columns share out the panel's width less one inner margin at each side, with nothing
    // left over. The tolerance covers the rounding of eight added floats.
    EXPECT_NEAR(sum, table->getPanelSize().width - 2 * table->getMetrics().innerMargin, 0.01f);
    // The SSID is column 2, so its left edge is the width of the two columns before it.
    const float ssidLeft = w[0] + w[1];
    EXPECT_FLOAT_EQ(cell->getSsidLabel()->getBoundingBox().getMinX(), ssidLeft);
    EXPECT_LE(cell->getSsidLabel()->getBoundingBox().getMaxX(), ssidLeft + w[2] + 0.5f);
    // The level is aligned to the right edge of column 3. The signal bar shares that column and
    // has to end before the text starts.
    EXPECT_NEAR(cell->getRssiLabel()->getBoundingBox().getMaxX(), ssidLeft + w[2] + w[3], 0.5f);
    EXPECT_LE(cell->getSignalBar()->getBoundingBox().getMaxX(),
              cell->getRssiLabel()->getBoundingBox().getMinX() + 0.5f);

    // The open network: no lock; an unknown level is the weakest bar; channel 14's frequency.
    SSIDTableViewCell* open = row(table->getTableView(), 2);
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(open->getLockIcon()->getOpacity(), 0);
    // Comparisons with NaN are false, so a choice by thresholds could end in any branch; this pins
    // the result to the lowest step.
    EXPECT_FLOAT_EQ(open->getSignalBar()->getPercent(), 10.0f);
    EXPECT_EQ(open->getSignalBar()->getColor(), Color3B(255, 0, 0));
    EXPECT_EQ(open->getRssiLabel()->getString(), "-- dBm");
    EXPECT_EQ(open->getFrequencyLabel()->getString(), "2.484");

    // A hidden network is named, as the plot names it; so is one whose SSID is all NUL bytes.
    add("", 3, 0, 11, -80.0f);
    // Built by count, because a literal would be cut at its first NUL. The string has length 4, so
    // a test for emptiness alone would not catch it.
    add(std::string(4, '\0'), 4, 0, 11, -82.0f);
    state.ssidTableNeedsSort = true;
    harness.stepFrames(2);
    // The names are gathered and counted, not matched row by row, so the check does not depend on
    // where the sort puts the hidden networks.
    std::vector<std::string> names;
    for (int r = 1; r <= 4; ++r) {
        names.push_back(ssidOf(row(table->getTableView(), r)));
    }
    EXPECT_EQ(std::count(names.begin(), names.end(), localizedString("SSID_LAYER_HIDDEN_SSID")), 2);
    EXPECT_EQ(std::count(names.begin(), names.end(), ""), 0);
    EXPECT_TRUE(capture("ssid-table-rows"));
}

TEST_F(SSIDTableLayerTest, ClearEmptiesTheListAndTheRowsFollowInTheNextFrame) {
    add("Kestrel-Home", 2, 0, 1, -47.0f);
    add("Kestrel-Home-5G", 3, 1, 36, -58.0f);
    // Not zero, so that the zeros expected in the info label after the clear can't be left over
    // from the start.
    state.ssidScanCount = 9;
    SSIDTableLayer* table = open();
    ASSERT_NE(table, nullptr);
    tapOn(table->getClearButton());
    {
        // The guard is confined to its own block, so the lock is free again before the table is
        // used.
        SpinLockGuard lock(state.accessPointListLock);
        EXPECT_TRUE(state.accessPoints.empty());
    }
    cocos2d::extension::TableView* view = table->getTableView();
    // An emptied section keeps its header and gets one placeholder row, so two sections give four
    // rows.
    ASSERT_EQ(table->numberOfCellsInTableView(view), 4);
    EXPECT_EQ(ssidOf(row(view, 1)), localizedString("SSID_TABLE_NO_SSID"));
    EXPECT_EQ(ssidOf(row(view, 3)), localizedString("SSID_TABLE_NO_SSID"));
    EXPECT_EQ(table->getInfoLabel()->getString(),
              formatString(localizedString("SSID_TABLE_INFO_LABEL").c_str(), 0, 0));
}

// A list longer than the view pulled past its end to read its last rows: a scan that arrives
// meanwhile (a new network, the rows re-sorted) leaves the rows where the finger holds them,
// and the release springs back to the end, not to the top.
TEST_F(SSIDTableLayerTest, AScanDuringADragPastTheEndKeepsTheLastRowsInView) {
    // Levels run from -40 down to -69 and address bytes from 10 to 39, so the 99 added later is a
    // new network and not an update of one of these.
    for (uint8_t i = 0; i < 30; ++i) {
        add("Net-" + std::to_string(i), static_cast<uint8_t>(10 + i), 0, 6, -40.0f - i);
    }
    SSIDTableLayer* table = open();
    ASSERT_NE(table, nullptr);
    cocos2d::extension::TableView* view = table->getTableView();
    // The offset counts from the bottom of the content: the minimum, a negative number, shows the
    // first rows, 0 shows the end, and anything above 0 is pulled past the end.
    const float top = view->minContainerOffset().y;
    ASSERT_LT(top, -200.0f) << "a list longer than its view";
    ASSERT_FLOAT_EQ(view->getContentOffset().y, top) << "it opens on its first rows";

    // Up by the whole list and some more: past the end, held there.
    cocos2d::Vec2 finger = view->convertToWorldSpace(cocos2d::Vec2(200, 40));
    harness.touchBegan(0, finger);
    // Small moves with a frame after each act as a real drag. With top at -500 the loop makes 31
    // moves, 620 in all. The finger is not lifted, so nothing springs back yet.
    for (float moved = 0; moved < -top + 120.0f; moved += 20.0f) {
        finger.y += 20.0f;
        harness.touchMoved(0, finger);
        harness.step();
    }
    const float pulled = view->getContentOffset().y;
    ASSERT_GT(pulled, 10.0f) << "pulled past the end";

    add("Net-new", 99, 0, 11, -95.0f);  // the weakest: a new last row
    harness.stepFrames(2);
    // The new row makes the content one row, 26, taller at the bottom. To keep the old rows still
    // on screen the offset has to fall by as much: pulled at 60, it becomes 34.
    EXPECT_NEAR(view->getContentOffset().y, pulled - 26.0f, 1.0f) << "the rows held under the finger";
    EXPECT_EQ(ssidOf(row(view, 31)), "Net-new");
    // The view returns a cell only for rows it currently shows, so a non-null result means
    // visible.
    EXPECT_NE(view->cellAtIndex(31), nullptr) << "the new last row is in view";

    harness.touchEnded(0, finger);
    // Enough frames for the spring-back to run to its end before the offset is read.
    harness.stepFrames(90);
    EXPECT_NEAR(view->getContentOffset().y, 0.0f, 1.0f) << "back to the end of the list";
}

TEST_F(SSIDTableLayerTest, CloseHidesItAndRestartsTheScanOnlyWhereTheAccessoryNeedsIt) {
    struct Case {
        uint8_t scanOn;
        float interval;
        uint8_t alongside;
        uint8_t displayMode;
        bool restarts;
        // Compared only where restarts is true; the Stop in the other rows is a filler.
        Kind kind;
    };
    // A restart needs the scan on, an interval of zero and no scanning alongside the spectrum. The
    // last three rows each change one of these from the first row and lose the restart. The second
    // changes only the display mode, which picks the kind of restart.
    const Case cases[] = {
        {1, 0.0f, 0, 2, true, Kind::RestartWithScan},
        {1, 0.0f, 0, 1, true, Kind::Restart},  // the waterfall alone
        {1, 30.0f, 0, 2, false, Kind::Stop},
        {1, 0.0f, 1, 2, false, Kind::Stop},
        {0, 0.0f, 0, 2, false, Kind::Stop},
    };
    for (const Case& c : cases) {
        state.spectrumSettings.ssidScanOn = c.scanOn;
        state.spectrumSettings.ssidRefreshInterval = c.interval;
        state.spectrumSettings.displayMode = c.displayMode;
        state.hardwareInfo.scanAlongsideSpectrum = c.alongside;
        harness.stepFrames(2);
        SSIDTableLayer* table = open();
        ASSERT_NE(table, nullptr);
        // Taken after the settings change and the opening, so a request made by either is not put
        // down to the close.
        const auto before = session.lastAcquisitionRequest();
        tapOn(table->getCloseButton());
        EXPECT_EQ(scene->getSSIDTable(), nullptr);
        EXPECT_FALSE(state.ssidTableVisible);
        const auto after = session.lastAcquisitionRequest();
        // The last request stays readable after it was made, so its presence proves nothing from
        // the second case on. Only a changed sequence number shows that this close made one, even
        // if it is of the same kind as before.
        const bool restarted =
            after.has_value() && (!before.has_value() || after->sequence != before->sequence);
        EXPECT_EQ(restarted, c.restarts) << int(c.scanOn) << " " << c.interval << " " << int(c.alongside);
        // The expectation above does not stop the test, so restarted is checked again before the
        // optional is read.
        if (c.restarts && restarted) {
            EXPECT_EQ(after->kind, c.kind);
            EXPECT_TRUE(after->applySettings);
            EXPECT_FALSE(after->resetData);
        }
    }
}

}  // namespace
