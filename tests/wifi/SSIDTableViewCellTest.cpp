// The table row on real GL: what a new cell shows, the rebuild on a font change only,
// the column separators and the sizes that follow setCellSize.
#include <gtest/gtest.h>

#include <vector>

#include "2d/Label.h"
#include "2d/LayerColor.h"
#include "2d/Scene.h"
#include "core/AppState.h"
#include "platform/FileUtils.h"
#include "testing/TestHarness.h"
#include "ui/ImageView.h"
#include "ui/LoadingBar.h"
#include "wifi/SSIDTableViewCell.h"

namespace {

using cocos2d::Node;
using cocos2d::Size;

// Drives a single cell in a bare scene, with no table around it, and looks at the children it
// builds. A font change replaces those children, so a pointer taken earlier may be compared
// afterwards but not followed, unless the test retained the node.
class SSIDTableViewCellTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // A skip in SetUp also keeps the test body from running, so no test touches the null scene
        // and cell.
        if (!harness.ok()) {
            GTEST_SKIP() << "no X display";
        }
        // Set before the cell is made, because its fonts and images are looked up through these
        // paths.
        cocos2d::FileUtils::getInstance()->setSearchPaths({"res/desktop/sd", "res", ""});
        scene = cocos2d::Scene::create();
        harness.runScene(scene);
        harness.step();
        cell = new SSIDTableViewCell();
        ASSERT_TRUE(cell->init());
        // Gives up the reference that new created. The scene takes its own in the next line,
        // before a frame can drain the pool and free the cell.
        cell->autorelease();
        scene->addChild(cell);
    }

    // A fixed order, so two snapshots can be compared index by index. The bottom line, the
    // background and the separators are left out.
    std::vector<Node*> displayChildren() const {
        return {cell->getLockIcon(),   cell->getSecurityLabel(), cell->getModeLabel(),
                cell->getSsidLabel(),  cell->getSignalBar(),     cell->getRssiLabel(),
                cell->getBssidLabel(), cell->getChannelLabel(),  cell->getFrequencyLabel(),
                cell->getCountLabel()};
    }

    cocos2d::TestHarness harness{960, 640};
    cocos2d::Scene* scene = nullptr;
    // Not owned here: the scene keeps the cell alive as its child.
    SSIDTableViewCell* cell = nullptr;
};

TEST_F(SSIDTableViewCellTest, NewCellShowsOnlyTheSecurityAndAHalfBar) {
    for (Node* child : displayChildren()) {
        ASSERT_NE(child, nullptr);
        EXPECT_EQ(child->getParent(), cell);
    }
    EXPECT_EQ(cell->getSecurityLabel()->getString(), "OPEN");
    EXPECT_EQ(cell->getSecurityLabel()->getOpacity(), 255);
    EXPECT_FLOAT_EQ(cell->getSignalBar()->getPercent(), 50.0f);
    EXPECT_EQ(cell->getSignalBar()->getName(), "LoadingBar");
    // The labels exist but are hidden by opacity. The casts give the braced list one element type,
    // which the loop needs.
    for (Node* label :
         {static_cast<Node*>(cell->getModeLabel()), static_cast<Node*>(cell->getSsidLabel()),
          static_cast<Node*>(cell->getRssiLabel()), static_cast<Node*>(cell->getCountLabel())}) {
        EXPECT_EQ(label->getOpacity(), 0);
    }
    EXPECT_FLOAT_EQ(cell->getFontSize(), 10.0f);
    EXPECT_EQ(cell->getFontName(), AppState::kRegularFontPath);
    EXPECT_TRUE(cell->getColumnSeparators().empty());
    EXPECT_EQ(cell->getBackground(), nullptr);
}

TEST_F(SSIDTableViewCellTest, OnlyAChangedFontRebuildsTheChildren) {
    // The snapshot holds addresses, so equality below means the very same nodes, not merely equal
    // contents.
    const std::vector<Node*> before = displayChildren();
    cell->setFontSize(10.0f);
    cell->setFontName(AppState::kRegularFontPath);
    EXPECT_EQ(displayChildren(), before);

    cell->getSsidLabel()->setString("Kestrel-Home");
    cell->setFontSize(13.0f);
    // From here on the nodes in before may be gone; their addresses are compared and never
    // followed.
    const std::vector<Node*> after = displayChildren();
    int attached = 0;
    for (std::size_t i = 0; i < after.size(); ++i) {
        EXPECT_NE(after[i], before[i]) << i;
        attached += after[i]->getParent() == cell ? 1 : 0;
    }
    // If the old ten had stayed attached beside the new ones, the child count below would be 21
    // and not 11.
    EXPECT_EQ(attached, 10);
    // Ten display children, the bottom line, nothing more.
    EXPECT_EQ(cell->getChildrenCount(), 11u);
    EXPECT_FLOAT_EQ(cell->getSsidLabel()->getFontSize(), 13.0f);
    EXPECT_EQ(cell->getSsidLabel()->getString(), "ssid") << "a rebuild forgets what a table wrote";
    cell->setFontName(AppState::kBoldFontPath);
    EXPECT_EQ(cell->getSsidLabel()->getFontFile(), AppState::kBoldFontPath);
}

TEST_F(SSIDTableViewCellTest, SeparatorsStandOnEachColumnsLeftEdge) {
    cell->setCellSize(Size(300, 30));
    // The separators take the cell's height at this moment, so the size has to be set first.
    cell->setColumnWidths({100, 50, 50, 40});
    const auto& separators = cell->getColumnSeparators();
    ASSERT_EQ(separators.size(), 4u);
    // Running sums of the widths before each column: 0, 100, 100 + 50, 150 + 50. The last width,
    // 40, adds no line, as the right edge at 240 has none.
    const float xs[] = {0, 100, 150, 200};
    for (std::size_t i = 0; i < separators.size(); ++i) {
        // The middle is compared, since the line is centred on the column's edge.
        EXPECT_FLOAT_EQ(separators[i]->getBoundingBox().getMidX(), xs[i]);
        EXPECT_FLOAT_EQ(separators[i]->getContentSize().height, 30.0f);
        EXPECT_FLOAT_EQ(separators[i]->getBoundingBox().getMinY(), 0.0f);
        EXPECT_EQ(separators[i]->getParent(), cell);
    }
    cocos2d::ui::ImageView* first = separators[0];
    // Keeps the node alive after the cell drops it, so that its parent can still be asked for.
    first->retain();
    cell->setColumnWidths({});
    EXPECT_TRUE(cell->getColumnSeparators().empty());
    EXPECT_EQ(first->getParent(), nullptr);
    first->release();
}

TEST_F(SSIDTableViewCellTest, CellSizeResizesBackgroundAndBottomLineButNotSeparators) {
    cell->setCellSize(Size(300, 30));
    cell->setColumnWidths({100, 200});
    cell->setBackgroundColor(cocos2d::Color4B(255, 255, 255, 255));
    ASSERT_NE(cell->getBackground(), nullptr);
    // Below zero, so it is drawn behind the labels.
    EXPECT_EQ(cell->getBackground()->getLocalZOrder(), -1);
    cell->setCellSize(Size(500, 40));
    EXPECT_EQ(cell->getBackground()->getContentSize(), Size(500, 40));
    EXPECT_FLOAT_EQ(cell->getBottomLine()->getContentSize().width, 500.0f);
    EXPECT_FLOAT_EQ(cell->getBottomLine()->getContentSize().height, 2.0f);
    // Still the height from when the widths were set. A caller that resizes a cell has to set the
    // column widths again for the lines to follow.
    EXPECT_FLOAT_EQ(cell->getColumnSeparators()[1]->getContentSize().height, 30.0f);
    // A new background replaces the old one.
    cocos2d::LayerColor* old = cell->getBackground();
    // Besides keeping the old layer readable, this keeps its address from being used again, so the
    // comparison of the two pointers means something.
    old->retain();
    cell->setBackgroundColor(cocos2d::Color4B(0, 0, 0, 0));
    EXPECT_EQ(old->getParent(), nullptr);
    EXPECT_NE(cell->getBackground(), old);
    old->release();
}

}  // namespace
