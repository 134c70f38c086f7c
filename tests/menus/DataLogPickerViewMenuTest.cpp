// The data-log file list over a real data folder: what it lists and how long names are cut,
// then delete and rename pressed and typed as a user does, with the alerts answered by clicks.
#include "menus/DataLogPickerViewMenu.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "SettingsMenuTestSupport.h"
#include "core/Localization.h"
#include "scene/LabelInputMenu.h"
#include "ui/EditBox.h"

namespace {

// Returns the whole file, or "<missing>" when it can't be opened. Reading through rdbuf() leaves
// the state of the input stream as the opening set it, so an empty file gives an empty string and
// is not taken for a missing one.
std::string contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return in ? s.str() : std::string("<missing>");
}

TEST(DataLogFileRules, ListsRegularFilesOnlyAndCutsLongNames) {
    tavik_test::TempFolder folder;
    folder.write("Tavik_20240305_070809.csv", "a");
    folder.write("Tavik_20240305_070810.png", "b");
    mkdir((folder / "sub").c_str(), 0700);
    // The target is relative and so resolves inside the folder. The link leads to a regular file
    // and still must not be listed.
    symlink("Tavik_20240305_070809.csv", (folder / "link.csv").c_str());
    std::vector<std::string> names;
    ASSERT_TRUE(DataLogPickerViewMenu::listRegularFiles(folder.path(), &names));
    // A directory is read in no particular order, so the names are sorted before they are
    // compared.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, std::vector<std::string>({"Tavik_20240305_070809.csv", "Tavik_20240305_070810.png"}));
    EXPECT_FALSE(DataLogPickerViewMenu::listRegularFiles(folder / "missing", &names));
    // The vector still held the two names of the first call, so a failed listing has to clear it.
    EXPECT_TRUE(names.empty());

    const std::string forty(40, 'a');
    EXPECT_EQ(DataLogPickerViewMenu::rowTitle(forty, 3), forty);
    // 10 + 5 + 26 = 41 characters, one more than the 40 that fit when the second argument is 3.
    // The cut keeps 10 in front and 26 behind the dots, 39 in all, so the end with the extension
    // keeps the larger share.
    const std::string fortyOne = "0123456789" + std::string(5, 'x') + "abcdefghijklmnopqrstuvwxyz";
    EXPECT_EQ(DataLogPickerViewMenu::rowTitle(fortyOne, 3), "0123456789...abcdefghijklmnopqrstuvwxyz");
    // The first character takes three bytes but counts as one, so the ten characters kept in front
    // are 12 bytes here.
    const std::string japanese = "\xe6\x97\xa5" + std::string(40, 'b');  // 41 characters
    EXPECT_EQ(DataLogPickerViewMenu::rowTitle(japanese, 3),
              "\xe6\x97\xa5" + std::string(9, 'b') + "..." + std::string(26, 'b'));
    // With 0 as the second argument, 38 characters are already too many, and the front part
    // shrinks to 8 while the end keeps its 26.
    EXPECT_EQ(DataLogPickerViewMenu::rowTitle(std::string(38, 'c'), 0).size(), 8u + 3u + 26u);

    using V = DataLogPickerViewMenu::NameVerdict;
    EXPECT_EQ(DataLogPickerViewMenu::checkNewName(""), V::Empty);
    // Blanks are not trimmed here, unlike in cleanCaptureName, so a name of three spaces passes.
    EXPECT_EQ(DataLogPickerViewMenu::checkNewName("   "), V::Ok);
    EXPECT_EQ(DataLogPickerViewMenu::checkNewName("a/b"), V::Invalid);
    EXPECT_EQ(DataLogPickerViewMenu::checkNewName("a\\b"), V::Invalid);
    EXPECT_EQ(DataLogPickerViewMenu::checkNewName(".."), V::Invalid);
}

class DataLogPickerViewMenuTest : public settings_test::Fixture {
  protected:
    DataLogPickerViewMenu* open() {
        // autorelease() gives up the reference that new created once the pool is drained. The menu
        // is therefore handed to the controller before settle() runs any frames, and the returned
        // pointer is good while the controller keeps the menu.
        auto* list = new DataLogPickerViewMenu();
        EXPECT_TRUE(list->init());
        list->autorelease();
        controller->addMenu(list, cocos2d::Rect(400, 0, 80, 75));
        settle();
        return list;
    }
    void write(const std::string& name, const std::string& data) {
        std::ofstream(folder + name, std::ios::binary) << data;
    }
    // RENAME, the typed name replacing the old one, then the panel closed by a click beside it.
    void renameTo(DataLogPickerViewMenu* list, const std::string& typed) {
        // Needs at least one listed file, since RENAME opens no text panel on an empty list. The
        // ASSERT below leaves this helper but not the calling test.
        click(list->getRenameButton());
        settle();
        auto* input = dynamic_cast<LabelInputMenu*>(controller->getTopMenu());
        ASSERT_NE(input, nullptr);
        cocos2d::ui::EditBox* box = input->getEditBox();
        harness.tap(box->convertToWorldSpace(cocos2d::Vec2(20, box->getContentSize().height / 2)));
        harness.step();
        // More backspaces than a name such as "a.csv" needs, so nothing of the old text is left in
        // front of the typed one.
        for (std::size_t i = 0; i < 60; ++i) {
            harness.keyPress(cocos2d::EventKeyboard::KeyCode::KEY_BACKSPACE);
            harness.keyRelease(cocos2d::EventKeyboard::KeyCode::KEY_BACKSPACE);
        }
        harness.typeText(typed);
        harness.step();
        harness.tap(cocos2d::Vec2(20, 20));
        settle();
    }
};

TEST_F(DataLogPickerViewMenuTest, RenameOntoATakenNameIsRefusedAndBothFilesStay) {
    write("a.csv", "first");
    DataLogPickerViewMenu* list = open();
    ASSERT_EQ(list->getFileNames().size(), 1u);
    write("b.csv", "second");  // appears after the listing, as a log being written would
    EXPECT_FALSE(list->getEmailButton()->isEnabled());
    renameTo(list, "b.csv");
    EXPECT_EQ(topAlertTexts(), localizedString("DATALOG_RENAME_CONFIRM_ALERT_TITLE") + "|" +
                                   formatString(localizedString("DATALOG_RENAME_CONFIRM_ALERT_MSG").c_str(),
                                                "a.csv", "b.csv"));
    // The first click confirms the rename, and only then is the taken name noticed, because the
    // list was read before b.csv existed. The last click of the test closes the error alert.
    ASSERT_TRUE(clickAlertButton(0));
    EXPECT_NE(topAlertTexts().find(localizedString("DATALOG_RENAME_ERROR_ALERT_MSG")), std::string::npos);
    EXPECT_EQ(contents(folder + "a.csv"), "first");
    EXPECT_EQ(contents(folder + "b.csv"), "second");
    ASSERT_TRUE(clickAlertButton(0));
}

TEST_F(DataLogPickerViewMenuTest, RenameToAFreeNameShowsTheNewName) {
    write("a.csv", "first");
    DataLogPickerViewMenu* list = open();
    renameTo(list, "survey 東京.csv");
    ASSERT_TRUE(clickAlertButton(0));
    const std::string success = localizedString("DATALOG_RENAME_SUCCESS_ALERT_MSG");
    // Title and message are the same text, joined by "|". For a text of n bytes that is 2n + 1
    // bytes, and whatever follows, such as button labels, is not compared.
    EXPECT_EQ(topAlertTexts().substr(0, 2 * success.size() + 1), success + "|" + success);
    ASSERT_TRUE(clickAlertButton(0));
    settle();
    EXPECT_EQ(list->getFileNames(), std::vector<std::string>({"survey 東京.csv"}));
    EXPECT_EQ(contents(folder + "survey 東京.csv"), "first");
}

TEST_F(DataLogPickerViewMenuTest, NamesLeavingTheFolderOrEmptyAreRefusedWithoutConfirmation) {
    write("a.csv", "first");
    DataLogPickerViewMenu* list = open();
    for (const std::string& typed : {std::string("../a.csv"), std::string("x\\y"), std::string("")}) {
        renameTo(list, typed);
        const char* key =
            typed.empty() ? "DATALOG_RENAME_EMPTY_ERROR_ALERT_MSG" : "DATALOG_RENAME_INVALID_ERROR_ALERT_MSG";
        EXPECT_NE(topAlertTexts().find(localizedString(key)), std::string::npos) << typed;
        // No confirmation may be waiting at this point, or the click below would answer it and
        // start the rename.
        EXPECT_EQ(list->getPendingAction(), DataLogPickerViewMenu::PendingAction::None);
        ASSERT_TRUE(clickAlertButton(0));
    }
    EXPECT_EQ(contents(folder + "a.csv"), "first");
    struct stat info {};
    // stat must fail: "../a.csv" would have put the file in the parent folder.
    EXPECT_NE(stat((folder + "../a.csv").c_str(), &info), 0);
}

TEST_F(DataLogPickerViewMenuTest, DeleteAsksAndCancelKeepsTheFile) {
    write("a.csv", "first");
    DataLogPickerViewMenu* list = open();
    EXPECT_TRUE(capture("data-log-file-list"));
    // The counter may already hold earlier actions, so the checks below compare with this starting
    // value.
    const uint16_t actions = counter(UsageCounters::Action);
    click(list->getDeleteButton());
    settle();
    ASSERT_TRUE(clickAlertButton(-1));
    EXPECT_EQ(contents(folder + "a.csv"), "first");
    click(list->getDeleteButton());
    settle();
    ASSERT_TRUE(clickAlertButton(0));
    settle();
    EXPECT_EQ(contents(folder + "a.csv"), "<missing>");
    EXPECT_TRUE(list->getFileNames().empty());
    // Both presses of DELETE count, the cancelled one too; answering the alerts adds nothing.
    EXPECT_EQ(counter(UsageCounters::Action), actions + 2);

    // With nothing listed, RENAME opens no text panel but counts.
    click(list->getRenameButton());
    settle();
    EXPECT_EQ(controller->getTopMenu(), list);
    EXPECT_EQ(counter(UsageCounters::Action), actions + 3);
}

}  // namespace
