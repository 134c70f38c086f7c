/*
 * Shows the capture files on a wheel and remembers whether the user chose SELECT or CANCEL. Asking
 * for the component count scans the folder into fileNames_, and row counts, titles and the
 * selected path are all read from that list by index. A button stores the choice and then hides
 * the menu, after which the opener can read both the choice and the path.
 */
#include "menus/FilePickerViewMenu.h"

#include <algorithm>

#include "base/Director.h"
#include "core/AppState.h"
#include "core/Formatting.h"
#include "core/Localization.h"
#include "menus/CaptureFileRules.h"
#include "scene/MenuController.h"
#include "ui/Button.h"

FilePickerViewMenu::FilePickerViewMenu() = default;

FilePickerViewMenu::~FilePickerViewMenu() = default;

namespace {

const PerSize<PanelWidth> kFilePickerViewMenuWidths = {
    .byClass = {{.share = 0.9f}, {.share = 0.6f}, {.share = 0.5f}, {.points = 480.0f}},
    .other = {.points = 480.0f},
};

}  // namespace

bool FilePickerViewMenu::init() {
    if (!PickerViewMenu::init()) {
        return false;
    }
    setPanelWidths(kFilePickerViewMenuWidths);
    // The list answers its own wheel, so the base class gets its rows from the three overrides
    // below.
    setDataSource(this);
    declareRow()
        .button(localizedString("FILE_PICKER_SELECT_BUTTON"), [this] { choose(FilePickerChoice::Select); })
        .ownWidth()
        .look(ButtonLook::Normal)
        .into(selectButton_)
        .button(localizedString("FILE_PICKER_CANCEL_BUTTON"), [this] { choose(FilePickerChoice::Cancel); })
        .ownWidth()
        .look(ButtonLook::Normal)
        .into(cancelButton_);
    return true;
}

void FilePickerViewMenu::onEnter() {
    PickerViewMenu::onEnter();
}

void FilePickerViewMenu::onExit() {
    PickerViewMenu::onExit();
}

void FilePickerViewMenu::updateLayout() {
    PickerViewMenu::updateLayout();
}

void FilePickerViewMenu::choose(FilePickerChoice choice) {
    // The first press wins: a second one, for example while the menu is on its way out, neither
    // changes the choice nor hides another menu.
    if (choice_ != FilePickerChoice::None) {
        return;
    }
    // Stored before the menu is hidden, since the delegate reads it as the list leaves.
    choice_ = choice;
    setNeedsRefresh();
    AppState::getInstance()->usageCounters.add(UsageCounters::Action);
    MenuController::getInstance()->hideTopMenu(true);
}

// Besides answering, this refreshes fileNames_, so it has to run before rows and titles are asked
// for. A later call replaces the list, and row indexes then refer to the new one.
unsigned FilePickerViewMenu::numberOfComponents() {
    fileNames_ = listCaptureFiles(getAppDirectory());
    return 1;
}

unsigned FilePickerViewMenu::numberOfRowsInComponent(unsigned /*component*/) {
    return static_cast<unsigned>(fileNames_.size());
}

std::string FilePickerViewMenu::titleForRow(unsigned /*component*/, unsigned row) {
    const std::string text = row < fileNames_.size() ? fileNames_[row] : std::string("[Unknown]");
    return captureFileTitle(text, AppState::getInstance()->deviceClass);
}

std::string FilePickerViewMenu::selectedFilePath() const {
    const std::vector<int32_t> rows = selectedRows();
    // The sign is tested before the cast, as a negative row would turn into a huge index. With no
    // files every row fails the last test, and the empty result tells the opener there is nothing
    // to open.
    if (rows.empty() || rows[0] < 0 || static_cast<std::size_t>(rows[0]) >= fileNames_.size()) {
        return "";
    }
    // No separator is inserted, so the directory string has to end with one.
    return getAppDirectory() + fileNames_[static_cast<std::size_t>(rows[0])];
}
