// The capture file list on the menu controller over a real data folder: the buttons above the
// wheel, one choice however often the buttons are pressed, the path of the row under the band,
// and a tap beside the list that chooses nothing.
#include "menus/FilePickerViewMenu.h"

#include <gtest/gtest.h>

#include "CaptureMenuTestSupport.h"
#include "ui/ListView.h"
#include "ui/Text.h"

namespace {

class Reports : public PickerViewDelegate {
  public:
    void pickerViewDidSelect(PickerViewMenu* picker) override {
        auto* list = dynamic_cast<FilePickerViewMenu*>(picker);
        choices.push_back(list->getChoice());
        paths.push_back(list->selectedFilePath());
    }
    std::vector<FilePickerChoice> choices;
    std::vector<std::string> paths;
};

class FilePickerViewMenuTest : public tavik_test::CaptureMenuFixture {
  protected:
    FilePickerViewMenu* push() {
        auto* list = new FilePickerViewMenu();
        EXPECT_TRUE(list->init());
        list->autorelease();
        list->setDelegate(&reports);
        controller->addMenuAtPoint(list, cocos2d::Vec2(240, 200));
        settle();
        return list;
    }
    Reports reports;
};

TEST_F(FilePickerViewMenuTest, ButtonsStandAboveTheWheelAndTheFirstChoiceHolds) {
    writeFile("a.db", "a");
    writeFile("Z.DB", "z");
    writeFile("notes.txt", "n");
    FilePickerViewMenu* list = push();
    EXPECT_FLOAT_EQ(list->getContentSize().width, 480.0f);
    EXPECT_EQ(list->getFileNames().size(), 2u);
    EXPECT_GT(list->getSelectButton()->convertToWorldSpace(cocos2d::Vec2::ZERO).y,
              list->getWheels()[0]->convertToWorldSpace(cocos2d::Vec2::ZERO).y);
    const std::string underBand = list->getFileNames()[0];

    harness.tap(centreOf(list->getSelectButton()));
    harness.step();
    harness.tap(centreOf(list->getCancelButton()));  // pressed while it fades: nothing more
    settle();
    EXPECT_TRUE(controller->getMenus().empty());
    EXPECT_EQ(reports.choices, std::vector<FilePickerChoice>{FilePickerChoice::Select});
    EXPECT_EQ(reports.paths, std::vector<std::string>{dataFolder() + underBand});
}

TEST_F(FilePickerViewMenuTest, ATapBesideChoosesNothingAndAnEmptyListGivesNoPath) {
    push();
    clickBeside();
    EXPECT_EQ(reports.choices, std::vector<FilePickerChoice>{FilePickerChoice::None});
    EXPECT_EQ(reports.paths, std::vector<std::string>{""});

    FilePickerViewMenu* empty = push();
    EXPECT_TRUE(empty->getFileNames().empty());
    click(empty->getSelectButton());
    EXPECT_EQ(reports.choices.back(), FilePickerChoice::Select);
    EXPECT_EQ(reports.paths.back(), "");
}

}  // namespace
