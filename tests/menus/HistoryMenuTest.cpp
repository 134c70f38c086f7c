// The capture menu on the menu controller, clicked and typed into as a user would, against real
// history files in a data folder of the test's own: saving the shown history under a typed name,
// the list, opening and replaying, a trim save that replays its range, going live, replacing an
// existing capture only once agreed, and an alert for each refusal with the user's files unchanged.
#include "menus/HistoryMenu.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>

#include <filesystem>

#include "CaptureMenuTestSupport.h"
#include "menus/FilePickerViewMenu.h"
#include "scene/BusyJob.h"
#include "scene/LabelInputMenu.h"
#include "scene/MenuFactory.h"
#include "ui/EditBox.h"
#include "ui/ListView.h"

namespace {

using cocos2d::Vec2;

// Each test drives the menu through clicks and typed keys, then checks the shared AppState, the
// alerts on screen, the files on disk and the calls recorded by `host`. The helpers here carry the
// steps that the tests repeat.
class HistoryMenuTest : public tavik_test::CaptureMenuFixture {
  protected:
    // The base fixture is set up first. The creator must be registered before openMenu, which
    // names the menu only by its type.
    void SetUp() override {
        CaptureMenuFixture::SetUp();
        MenuFactory::registerCreator(MenuType::HistoryMenu, &MenuFactory::create<HistoryMenu>);
    }

    // The call toggles, so a test that opens the menu again closes the stack first. A null result
    // is recorded as a failure but still returned, which is why the callers assert on it before
    // using it.
    HistoryMenu* openMenu() {
        controller->toggleMenu(MenuType::HistoryMenu, cocos2d::Rect(400, 0, 80, 60));
        settle();
        auto* menu = dynamic_cast<HistoryMenu*>(controller->getTopMenu());
        EXPECT_NE(menu, nullptr);
        return menu;
    }
    // Types into the text entry panel on top, as it opened (no click into it first), then closes
    // it by a click beside it.
    void typeName(const std::string& name) {
        // The cast gives null when an alert or another panel is on top. The assertion then leaves
        // this helper only, and the test itself goes on to its next check.
        auto* input = dynamic_cast<LabelInputMenu*>(controller->getTopMenu());
        ASSERT_NE(input, nullptr) << "no text entry panel";
        harness.typeText(name);
        harness.step();
        // A click beside the panel hands the typed text over as the name, and the save follows
        // from it. Escape is the way to leave the entry without saving.
        clickBeside();
    }
    // Looked up afresh on each call, since the list closes once a choice is made. It is null
    // whenever something else is the top menu.
    FilePickerViewMenu* list() { return dynamic_cast<FilePickerViewMenu*>(controller->getTopMenu()); }
    // Brings the list's row `row` under the band by a tap and presses SELECT.
    void selectRow(int row) {
        FilePickerViewMenu* files = list();
        ASSERT_NE(files, nullptr) << "no file list";
        cocos2d::ui::ListView* wheel = files->getWheels()[0];
        // getItem gives null for an index outside the list, so a row that does not exist stops
        // here and no other row is chosen by mistake.
        cocos2d::ui::Widget* item = wheel->getItem(static_cast<ssize_t>(row));
        ASSERT_NE(item, nullptr);
        harness.tap(centreOf(item));
        // SELECT takes the row that is under the band at that moment, so the wheel needs these
        // frames to come to rest first.
        harness.stepFrames(40);
        click(files->getSelectButton());
    }
    // An alert's title and message (its buttons hold their own labels).
    std::vector<std::string> oneAlert(const char* title, const std::string& message) {
        // The title is a localization key and is looked up here. The message is taken as it is,
        // because some messages have a file name formatted into them; callers look theirs up
        // themselves.
        return {text(title), message};
    }
};

TEST_F(HistoryMenuTest, SaveTheShownHistoryListItOpenItReplayItAndGoLive) {
    AppState& state = *AppState::getInstance();
    HistoryMenu* menu = openMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(capture("capture-menu-live"));
    // Both segments are w / 2 wide and their positions differ by w / 2, so one ends where the
    // other starts. In a menu 230 wide, w is 220 and each segment takes 110.
    const float w = menu->getContentSize().width - 10.0f;
    EXPECT_FLOAT_EQ(menu->getReplayButton()->getContentSize().width, w / 2);
    EXPECT_FLOAT_EQ(menu->getLiveButton()->getPositionX() - menu->getReplayButton()->getPositionX(), w / 2)
        << "the two segments touch";
    EXPECT_FLOAT_EQ(menu->getSaveButton()->getContentSize().width, w);
    EXPECT_FALSE(menu->getTrimSaveButton()->isEnabled()) << "no trim save without the guide";

    click(menu->getSaveButton());
    // The blanks and the tab around the name are dropped, the blank inside it stays and the
    // extension is added, which gives "site A.db".
    typeName("  site A \t");
    EXPECT_EQ(alerts(),
              std::vector<std::vector<std::string>>({oneAlert("CAPTURE_MENU_SAVE_SUCCESS_ALERT_TITLE",
                                                              text("CAPTURE_MENU_SAVE_SUCCESS_ALERT_MSG"))}));
    const std::string saved = dataFolder() + "site A.db";
    HistoryDatabaseManager check;
    // A separate manager reads the file back, so the event count compared below comes from the
    // disk and not from anything the save left in memory.
    ASSERT_TRUE(check.openExisting(saved));
    EXPECT_EQ(check.allEvents(false).size(), state.liveHistory->allEvents(false).size());
    check.close();
    dismissAlerts();
    EXPECT_FALSE(state.replayActive) << "a plain save does not replay";
    EXPECT_TRUE(host.calls.empty());

    // An older capture beside it: the list shows the newest first.
    {
        // The injected clock puts this capture's own times one day (86400000 ms) before kStartMs.
        HistoryDatabaseManager older([] { return kStartMs - 86400000; });
        ASSERT_TRUE(
            older.openOrCreate(dataFolder() + "older.db", state.hardwareInfoRow(), state.appStateRow()));
        older.logHardwareInfo(state.hardwareInfoRow());
        older.close();
        // The two entries are the access and the modification time. They are set after close(), as
        // a write while closing would give the file a fresh time again.
        struct timespec past[2] = {{1600000000, 0}, {1600000000, 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, (dataFolder() + "older.db").c_str(), past, 0), 0);
    }
    // While live, REPLAY has nothing to play yet and asks for a file through the same list that
    // OPEN shows.
    click(menu->getReplayButton());
    ASSERT_NE(list(), nullptr);
    EXPECT_EQ(list()->getFileNames(), (std::vector<std::string>{"site A.db", "older.db"}));
    EXPECT_TRUE(capture("capture-menu-file-list"));
    selectRow(0);
    EXPECT_TRUE(alerts().empty());
    EXPECT_TRUE(state.replayActive);
    // The replay takes its range from the file: the last sweep lies 19 intervals after the first.
    // The play position starts at the beginning, the right marker at the end, and the view spans
    // 300000 ms, which is five minutes.
    EXPECT_EQ(state.historyStartMs.load(), kStartMs);
    EXPECT_EQ(state.historyEndMs.load(), kStartMs + 19 * kSweepMs);
    EXPECT_EQ(state.playPositionMs.load(), kStartMs);
    EXPECT_EQ(state.markerToMs.load(), kStartMs + 19 * kSweepMs);
    EXPECT_EQ(state.viewSpanMs.load(), 300000);
    EXPECT_FALSE(state.timeMarkersPinned[2]) << "the play position stays where it is put";
    // The host's calls are compared as a sequence, so the order counts too: the reload comes
    // before the link is paused.
    EXPECT_EQ(host.calls, (std::vector<std::string>{"reload", "pause link"}));
    EXPECT_EQ(state.captureHistory->maxTimestamp(), kStartMs + 19 * kSweepMs);

    // REPLAY during a replay does nothing; LIVE goes live and resumes the link.
    const std::size_t before = host.calls.size();
    click(menu->getReplayButton());
    EXPECT_EQ(controller->getTopMenu(), menu);
    EXPECT_EQ(host.calls.size(), before);
    click(menu->getLiveButton());
    EXPECT_FALSE(state.replayActive);
    EXPECT_TRUE(state.timeMarkersPinned[0] && state.timeMarkersPinned[1] && state.timeMarkersPinned[2]);
    // Going live drops the replayed range: start and end meet in one point.
    EXPECT_EQ(state.historyStartMs.load(), state.historyEndMs.load());
    // Only the calls made after `before` was taken are compared, as the list still holds the two
    // from the start of the replay.
    EXPECT_EQ(std::vector<std::string>(host.calls.begin() + static_cast<long>(before), host.calls.end()),
              (std::vector<std::string>{"reload", "resume link"}));
    click(menu->getLiveButton());
    EXPECT_EQ(host.calls.size(), before + 2) << "LIVE while live does nothing";
}

// A trim save differs from a plain one in two ways: it exports only the range between the markers,
// and it starts replaying the new file by itself.
TEST_F(HistoryMenuTest, TrimSaveOfTheGuideRangeReplaysTheNewFile) {
    AppState& state = *AppState::getInstance();
    HistoryMenu* menu = openMenu();
    ASSERT_NE(menu, nullptr);
    click(menu->getTrimGuideButton());
    EXPECT_TRUE(state.trimGuideEnabled);
    ASSERT_TRUE(menu->getTrimSaveButton()->isEnabled());
    // The markers enclose sweeps 5 to 9. The range is taken when the button is pressed, not when
    // the name is entered, so the file must end at sweep 9 even though the marker stands at 19 by
    // then.
    state.markerFromMs = kStartMs + 5 * kSweepMs;
    state.markerToMs = kStartMs + 9 * kSweepMs;
    click(menu->getTrimSaveButton());
    state.markerToMs = kStartMs + 19 * kSweepMs;  // moved after the press: the pending save keeps its range
    typeName("trim");
    // The success alert is still up here, so the replay does not wait for it to be dismissed.
    EXPECT_EQ(alerts().size(), 1u);
    EXPECT_TRUE(state.replayActive);
    EXPECT_EQ(state.historyStartMs.load(), kStartMs + 5 * kSweepMs);
    EXPECT_EQ(state.historyEndMs.load(), kStartMs + 9 * kSweepMs);
    EXPECT_EQ(host.calls, (std::vector<std::string>{"reload", "pause link"}));
    EXPECT_NE(state.captureHistory->filePath().find("trim.db"), std::string::npos);
    dismissAlerts();

    // Saving during the replay exports from the capture, and OPEN then CANCEL keeps it.
    click(menu->getSaveButton());
    // The source is settled at the press, before a name is typed. The event counts below confirm
    // it: the copy matches the trimmed capture, not the longer live history.
    EXPECT_TRUE(menu->getExportFromCapture());
    typeName("copy of trim");
    HistoryDatabaseManager copy;
    ASSERT_TRUE(copy.openExisting(dataFolder() + "copy of trim.db"));
    EXPECT_EQ(copy.allEvents(false).size(), state.captureHistory->allEvents(false).size());
    copy.close();
    dismissAlerts();
    click(menu->getOpenButton());
    ASSERT_NE(list(), nullptr);
    // The running capture stays open while the list is shown, so cancelling has nothing to
    // restore.
    click(list()->getCancelButton());
    EXPECT_TRUE(state.replayActive);
    EXPECT_TRUE(state.captureHistory->isOpen());
    EXPECT_TRUE(alerts().empty());
}

// Each name is refused with an alert before any file is touched. The folder is checked once at the
// end, which covers all the cases together.
TEST_F(HistoryMenuTest, RefusedNamesAlertAndWriteNothing) {
    HistoryMenu* menu = openMenu();
    ASSERT_NE(menu, nullptr);
    struct Case {
        std::string typed;
        const char* title;
        const char* message;
    };
    // Names are trimmed before they are judged, so blanks alone count as empty. The others are
    // invalid: two hold a path separator, and ".db" has nothing in front of its extension.
    for (const Case& c : std::vector<Case>{
             {"", "CAPTURE_MENU_EMPTY_FILENAME_ALERT_TITLE", "CAPTURE_MENU_EMPTY_FILENAME_ALERT_MSG"},
             {" \t ", "CAPTURE_MENU_EMPTY_FILENAME_ALERT_TITLE", "CAPTURE_MENU_EMPTY_FILENAME_ALERT_MSG"},
             {"../outside", "CAPTURE_MENU_INVALID_FILENAME_ALERT_TITLE",
              "CAPTURE_MENU_INVALID_FILENAME_ALERT_MSG"},
             {"a\\b", "CAPTURE_MENU_INVALID_FILENAME_ALERT_TITLE", "CAPTURE_MENU_INVALID_FILENAME_ALERT_MSG"},
             {".db", "CAPTURE_MENU_INVALID_FILENAME_ALERT_TITLE", "CAPTURE_MENU_INVALID_FILENAME_ALERT_MSG"},
         }) {
        click(menu->getSaveButton());
        typeName(c.typed);
        EXPECT_EQ(alerts(), std::vector<std::vector<std::string>>({oneAlert(c.title, text(c.message))}))
            << "typed \"" << c.typed << "\"";
        dismissAlerts();
    }
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(dataFolder())) {
        left.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(left, std::vector<std::string>{"TEMP"}) << "nothing written in the data folder";
    // dataFolder() ends in a slash, so the first parent_path() only removes that and the second
    // goes up one folder: "/x/data/" becomes "/x/data", then "/x". That is where "../outside"
    // would have landed.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(dataFolder()).parent_path().parent_path() /
                                         "outside.db"));
}

TEST_F(HistoryMenuTest, EscapeTwiceInTheNameEntryCancelsTheSaveWithoutAWord) {
    HistoryMenu* menu = openMenu();
    ASSERT_NE(menu, nullptr);
    click(menu->getSaveButton());
    ASSERT_NE(dynamic_cast<LabelInputMenu*>(controller->getTopMenu()), nullptr);
    // There is text in the entry that could be saved, so an Escape treated like a click beside the
    // panel would leave a file behind.
    harness.typeText("half a name");
    // The second press comes while the entry still fades out, as a quick user's does.
    for (int frames : {5, 40}) {
        // Five frames are too few for the entry to finish fading, so the second press must pass it
        // by and reach the menu beneath. The 40 frames after that let the menu close.
        harness.keyPress(cocos2d::EventKeyboard::KeyCode::KEY_ESCAPE);
        harness.keyRelease(cocos2d::EventKeyboard::KeyCode::KEY_ESCAPE);
        harness.stepFrames(frames);
    }
    EXPECT_TRUE(alerts().empty());
    EXPECT_EQ(controller->getTopMenu(), nullptr)
        << "the first press cancels the entry, the second closes the menu";
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(dataFolder())) {
        left.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(left, std::vector<std::string>{"TEMP"}) << "nothing saved";
}

TEST_F(HistoryMenuTest, AnExistingNameIsReplacedOnlyOnceAgreed) {
    HistoryMenu* menu = openMenu();
    ASSERT_NE(menu, nullptr);
    // The content is no capture at all: that the name is taken is enough to raise the question.
    // The distinct text also shows later whether the file was touched.
    writeFile("kept.db", "the user's own bytes");
    click(menu->getSaveButton());
    typeName("kept");
    // The question names the file as it would be written, "kept.db", although only "kept" was
    // typed.
    const std::string question = formatString(text("CAPTURE_MENU_FILE_EXISTS_ALERT_MSG").c_str(), "kept.db");
    ASSERT_EQ(alerts(), std::vector<std::vector<std::string>>(
                            {{text("CAPTURE_MENU_FILE_EXISTS_ALERT_TITLE"), question}}));
    ASSERT_NE(alertButton(-1), nullptr) << "a button to keep the file";
    ASSERT_NE(alertButton(0), nullptr) << "a button to replace it";
    EXPECT_TRUE(capture("capture-menu-replace-question"));
    // Button -1 is the alert's cancel button, which keeps the file. Index 0 is the first of the
    // other buttons, here the one that replaces it.
    click(alertButton(-1));
    EXPECT_EQ(readAll(dataFolder() + "kept.db"), "the user's own bytes");
    EXPECT_TRUE(alerts().empty());

    // Closing the whole stack while the question waits: the answer still saves.
    click(menu->getSaveButton());
    // A typed extension is not doubled, so this meets the same file as "kept" did.
    typeName("kept.db");
    // The alert is not part of the menu stack and outlives it. The pending save must therefore
    // carry all it needs itself, as the menu that asked is closed when the answer comes.
    controller->hideAllMenus(false);
    settle();
    ASSERT_NE(alertButton(0), nullptr);
    click(alertButton(0));
    EXPECT_EQ(alerts(),
              std::vector<std::vector<std::string>>({oneAlert("CAPTURE_MENU_SAVE_SUCCESS_ALERT_TITLE",
                                                              text("CAPTURE_MENU_SAVE_SUCCESS_ALERT_MSG"))}));
    HistoryDatabaseManager replaced;
    EXPECT_TRUE(replaced.openExisting(dataFolder() + "kept.db"));
    EXPECT_GT(replaced.allEvents(false).size(), 20u);
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(dataFolder())) {
        left.push_back(entry.path().filename().string());
    }
    // directory_iterator gives no fixed order. Sorted by bytes, the capital T comes before the
    // small k.
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"TEMP", "kept.db"})) << "no partial file left beside it";
}

TEST_F(HistoryMenuTest, AFailedSaveIsToldAsFailureAndLeavesNoFile) {
    AppState& state = *AppState::getInstance();
    HistoryMenu* menu = openMenu();
    ASSERT_NE(menu, nullptr);
    // A folder where the file would go: the export cannot write (tests may run as root, who
    // ignores a read-only folder).
    std::filesystem::create_directory(dataFolder() + "blocked.db");
    // The folder's name is taken as well, yet the save ends in the failure alert and not in the
    // question about replacing a file.
    click(menu->getSaveButton());
    typeName("blocked");
    EXPECT_EQ(alerts(),
              std::vector<std::vector<std::string>>({oneAlert("CAPTURE_MENU_SAVE_FAILED_ALERT_TITLE",
                                                              text("CAPTURE_MENU_SAVE_FAILED_ALERT_MSG"))}));
    EXPECT_TRUE(std::filesystem::is_directory(dataFolder() + "blocked.db"));
    EXPECT_TRUE(std::filesystem::is_empty(dataFolder() + "blocked.db"));
    dismissAlerts();

    // Without an open live history nothing can be exported either.
    state.liveHistory->close();
    click(menu->getSaveButton());
    typeName("nothing");
    EXPECT_EQ(alerts().size(), 1u);
    // alerts() holds one list of texts for each alert, with the title first.
    EXPECT_EQ(alerts()[0][0], text("CAPTURE_MENU_SAVE_FAILED_ALERT_TITLE"));
    EXPECT_FALSE(std::filesystem::exists(dataFolder() + "nothing.db"));
}

// SAVE pressed while the capture just opened is still being checked says why it waits and starts
// nothing.
TEST_F(HistoryMenuTest, FileButtonsDuringThePageCheckSayWhyTheyWait) {
    AppState& state = *AppState::getInstance();
    // So many sweeps make the capture large enough for its page check to outlast the frame in
    // which the button is tapped.
    recordSweeps(*state.liveHistory, 40000);
    state.historyEndMs = now_;
    // A true result says that the save has started, not that it is done. settle() then runs it to
    // its end, so the file is complete before it is opened.
    ASSERT_TRUE(HistoryMenu::saveCapture(dataFolder() + "large.db", false, -1, -1, false, false));
    settle();
    dismissAlerts();
    HistoryMenu* menu = openMenu();
    ASSERT_NE(menu, nullptr);

    // The capture is opened directly and not through the list, whose closing takes frames in which
    // the check could finish.
    ASSERT_TRUE(HistoryMenu::openCapture(dataFolder() + "large.db"));
    // This guards the premise of the test: without a running job, the tap below would open the
    // name entry as usual.
    ASSERT_TRUE(BusyJob::isRunning()) << "the open and its check ended at once";
    harness.tap(centreOf(menu->getSaveButton()));  // no frame between: the job still runs
    ASSERT_TRUE(BusyJob::isRunning());
    settle();
    EXPECT_EQ(alerts(), std::vector<std::vector<std::string>>({oneAlert(
                            "CAPTURE_MENU_BUSY_ALERT_TITLE", text("CAPTURE_MENU_BUSY_CHECK_ALERT_MSG"))}));
    EXPECT_EQ(controller->getTopMenu(), menu) << "the name entry opened";
    dismissAlerts();
    settle();
    // The refused press leaves the check alone, and the replay goes on.
    EXPECT_TRUE(state.replayActive);
}

// Escape while a save runs: nothing under the name, no hidden part, no word (the user asked for it).
TEST_F(HistoryMenuTest, EscapeDuringASaveLeavesNothingBehind) {
    AppState& state = *AppState::getInstance();
    recordSweeps(*state.liveHistory, 40000);
    state.historyEndMs = now_;
    const std::string path = dataFolder() + "cancelled.db";
    ASSERT_TRUE(HistoryMenu::saveCapture(path, false, -1, -1, false, false));
    // No frame runs between the start of the save and the key, so Escape meets the job at its very
    // beginning.
    harness.keyPress(cocos2d::EventKeyboard::KeyCode::KEY_ESCAPE);
    harness.keyRelease(cocos2d::EventKeyboard::KeyCode::KEY_ESCAPE);
    settle();
    EXPECT_FALSE(BusyJob::isRunning());
    EXPECT_FALSE(std::filesystem::exists(path)) << "the save ended before Escape reached it";
    for (const auto& entry : std::filesystem::directory_iterator(dataFolder())) {
        // rfind with position 0 matches only at the start of the name, so this fails for a file
        // that begins with the prefix of a part-written save.
        EXPECT_EQ(entry.path().filename().string().rfind(".tavik-save-", 0), std::string::npos)
            << entry.path();
    }
    EXPECT_TRUE(alerts().empty());
}

// Each bad file is opened from the list during a replay of the good capture. The refusal must name
// the right cause, leave the file as it was and end the replay.
TEST_F(HistoryMenuTest, FilesThatAreNoCapturesAlertAndStayByteIdentical) {
    AppState& state = *AppState::getInstance();
    // A good capture to replay first: a refusal during a replay goes live.
    ASSERT_TRUE(HistoryMenu::saveCapture(dataFolder() + "good.db", false, -1, -1, false, false));
    settle();
    dismissAlerts();
    const std::string good = readAll(dataFolder() + "good.db");
    writeFile("text.db", "plain text, not a database\n");
    // The first half of a real capture still begins like one, so it is reported as damaged and not
    // as a foreign file.
    writeFile("cut.db", good.substr(0, good.size() / 2));
    // A foreign SQLite file: tables of another program.
    {
        // This is a sound SQLite database, so opening it succeeds. What marks it as no capture is
        // that its tables are not those of a capture.
        std::string sql = "CREATE TABLE notes(id INTEGER PRIMARY KEY, body TEXT);";
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open((dataFolder() + "other.db").c_str(), &db), SQLITE_OK);
        sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
    struct Case {
        std::string name;
        const char* message;
    };
    for (const Case& c : std::vector<Case>{
             {"text.db", "CAPTURE_MENU_OPEN_NOT_A_CAPTURE_ALERT_MSG"},
             {"other.db", "CAPTURE_MENU_OPEN_NOT_A_CAPTURE_ALERT_MSG"},
             {"cut.db", "CAPTURE_MENU_OPEN_DAMAGED_ALERT_MSG"},
         }) {
        // The replay is started anew in each round, because the refusal in the round before ended
        // it.
        ASSERT_TRUE(HistoryMenu::openCapture(dataFolder() + "good.db"));
        settle();
        ASSERT_TRUE(state.replayActive);
        // Starting the replay made calls of its own. They are cleared so that the check below sees
        // only those of the refusal.
        host.calls.clear();
        const std::string before = readAll(dataFolder() + c.name);
        HistoryMenu* menu = openMenu();
        ASSERT_NE(menu, nullptr);
        click(menu->getOpenButton());
        ASSERT_NE(list(), nullptr);
        const auto& names = list()->getFileNames();
        // The row is looked up by name, as the order follows the files' age and these were written
        // moments apart.
        const auto at = std::find(names.begin(), names.end(), c.name);
        ASSERT_NE(at, names.end()) << c.name;
        selectRow(static_cast<int>(at - names.begin()));
        EXPECT_EQ(alerts(), std::vector<std::vector<std::string>>(
                                {oneAlert("CAPTURE_MENU_OPEN_FAILED_ALERT_TITLE", text(c.message))}))
            << c.name;
        EXPECT_EQ(readAll(dataFolder() + c.name), before) << c.name << " changed";
        EXPECT_FALSE(state.replayActive) << "a refusal during a replay goes live";
        EXPECT_FALSE(state.captureHistory->isOpen());
        EXPECT_EQ(host.calls, (std::vector<std::string>{"reload", "resume link"}));
        if (c.name == "cut.db") {
            EXPECT_TRUE(capture("capture-menu-damaged-alert"));
        }
        dismissAlerts();
        // The stack is closed so that openMenu in the next round opens the menu and does not
        // toggle it shut.
        controller->hideAllMenus(false);
        settle();
    }

    // A file gone between the listing and SELECT is unreadable; nothing is created in its place.
    host.calls.clear();
    HistoryMenu* menu = openMenu();
    ASSERT_NE(menu, nullptr);
    click(menu->getOpenButton());
    // The list was filled when it opened, so the name can still be chosen although the file is
    // gone.
    std::filesystem::remove(dataFolder() + "text.db");
    const auto& names = list()->getFileNames();
    selectRow(static_cast<int>(std::find(names.begin(), names.end(), "text.db") - names.begin()));
    EXPECT_EQ(alerts(),
              std::vector<std::vector<std::string>>({oneAlert(
                  "CAPTURE_MENU_OPEN_FAILED_ALERT_TITLE", text("CAPTURE_MENU_OPEN_UNREADABLE_ALERT_MSG"))}));
    // SQLite creates a missing file by default when it opens one, so the open must not leave an
    // empty database under this name.
    EXPECT_FALSE(std::filesystem::exists(dataFolder() + "text.db"));
    EXPECT_TRUE(host.calls.empty()) << "live already: nothing more happens";
}

TEST_F(HistoryMenuTest, AnEmptyListOrATapBesideItOpensNothing) {
    AppState& state = *AppState::getInstance();
    HistoryMenu* menu = openMenu();
    ASSERT_NE(menu, nullptr);
    click(menu->getOpenButton());
    ASSERT_NE(list(), nullptr);
    EXPECT_TRUE(list()->getFileNames().empty());
    // SELECT closes the list even with no row under the band. The empty path it yields is dropped
    // without an alert, and the menu is on top again.
    click(list()->getSelectButton());
    EXPECT_EQ(controller->getTopMenu(), menu);
    EXPECT_TRUE(alerts().empty()) << "an empty choice is no choice";
    EXPECT_FALSE(state.replayActive);

    // With a file in the list, it is the tap beside it that chooses nothing, not the lack of rows.
    ASSERT_TRUE(HistoryMenu::saveCapture(dataFolder() + "a.db", false, -1, -1, false, false));
    settle();
    dismissAlerts();
    click(menu->getOpenButton());
    ASSERT_NE(list(), nullptr);
    clickBeside();
    EXPECT_EQ(controller->getTopMenu(), menu);
    EXPECT_FALSE(state.replayActive);
    EXPECT_TRUE(host.calls.empty());
}

// The replay starts before every page is read; a page found damaged afterwards ends it with the
// damaged-capture alert. Escape during an open opens nothing and says nothing.
TEST_F(HistoryMenuTest, DamageFoundBesideTheReplayEndsItAndEscapeCancelsAnOpen) {
    AppState& state = *AppState::getInstance();
    recordSweeps(*state.liveHistory, 4000);
    state.historyEndMs = now_;
    ASSERT_TRUE(HistoryMenu::saveCapture(dataFolder() + "good.db", false, -1, -1, false, false));
    settle();
    dismissAlerts();
    std::string bytes = readAll(dataFolder() + "good.db");
    const size_t page = 4096;
    // With more than 40 pages, the middle one lies far from the first pages, which any open has to
    // read.
    ASSERT_GT(bytes.size(), 40 * page);
    // Dividing first rounds down to a page boundary. A file of 409610 bytes has 100 whole pages,
    // so the middle is page 50, at offset 204800.
    const size_t middle = bytes.size() / page / 2 * page;
    // XOR with a non-zero value changes each of the 200 bytes whatever it held. They sit at the
    // start of the page, where SQLite keeps the header of a b-tree page.
    for (size_t i = 0; i < 200; ++i) {
        bytes[middle + i] = static_cast<char>(bytes[middle + i] ^ 0xa5);
    }
    writeFile("flipped.db", bytes);

    ASSERT_TRUE(HistoryMenu::openCapture(dataFolder() + "flipped.db"));
    // Runs until the replay starts or the job ends, whichever comes first. The limit of 6000
    // frames keeps a stuck job from hanging the test.
    for (int frame = 0; frame < 6000 && !state.replayActive && BusyJob::isRunning(); ++frame) {
        harness.step();
    }
    // Whether the check of the other pages is still running here depends on the machine; either
    // way the capture ends refused.
    settle();
    EXPECT_EQ(alerts(),
              std::vector<std::vector<std::string>>({oneAlert("CAPTURE_MENU_OPEN_FAILED_ALERT_TITLE",
                                                              text("CAPTURE_MENU_OPEN_DAMAGED_ALERT_MSG"))}));
    EXPECT_FALSE(state.replayActive);
    EXPECT_FALSE(state.captureHistory->isOpen());
    dismissAlerts();

    // The refused capture left calls behind. The last check needs an empty list to show that the
    // cancelled open made none.
    host.calls.clear();
    // This capture is intact, so only the Escape before the first frame can keep it from
    // replaying.
    ASSERT_TRUE(HistoryMenu::openCapture(dataFolder() + "good.db"));
    harness.keyPress(cocos2d::EventKeyboard::KeyCode::KEY_ESCAPE);
    harness.keyRelease(cocos2d::EventKeyboard::KeyCode::KEY_ESCAPE);
    settle();
    EXPECT_FALSE(state.replayActive);
    EXPECT_FALSE(state.captureHistory->isOpen());
    EXPECT_TRUE(alerts().empty());
    EXPECT_TRUE(host.calls.empty()) << "live already: nothing more happens";
}

}  // namespace
