/*
 * Shows the regular files of the data folder in a picker and lets the user delete or rename the
 * selected one. Both actions end in an alert whose answer arrives in
 * alertViewDidDismissWithButtonIndex, where pendingAction tells which question was asked. A rename
 * takes more steps: onRename stores the old name and opens the text input, labelInputMenuDidFinish
 * checks the new name and asks for confirmation, and the alert handler renames. The row titles and
 * the selection both index fileNames, which is refilled whenever the row count is asked for.
 */
#include "menus/DataLogPickerViewMenu.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "base/Director.h"
#include "core/AppState.h"
#include "core/DataFolderNames.h"
#include "core/Formatting.h"
#include "core/Localization.h"
#include "core/PerSize.h"
#include "platform/FileUtils.h"
#include "scene/MenuController.h"
#include "ui/Button.h"

namespace {

using cocos2d::ui::Widget;

// A longer name shows as its first `head` characters, "..." and its last 26.
struct DataLogTitleCut {
    uint64_t longest;
    uint64_t head;
};
// With the three dots and the 26-character tail, class 0 titles come to 8 + 3 + 26 = 37, the limit
// itself; the others come to 10 + 3 + 26 = 39, one under theirs.
constexpr PerSize<DataLogTitleCut> kDataLogTitleCuts = {
    .byClass = {{.longest = 37, .head = 8},
                {.longest = 40, .head = 10},
                {.longest = 40, .head = 10},
                {.longest = 40, .head = 10}},
    .other = {.longest = 40, .head = 10},
};
constexpr uint64_t kTitleTail = 26;

void countAction() {
    AppState::getInstance()->usageCounters.add(UsageCounters::Action);
}

}  // namespace

// Clearing comes before opening, so a failed listing leaves the list empty rather than stale. The
// names keep readdir's order, which is not sorted.
bool DataLogPickerViewMenu::listRegularFiles(const std::string& folder, std::vector<std::string>* names) {
    names->clear();
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr) {
        std::perror("");
        return false;
    }
    std::string base = folder;
    if (!base.empty() && base.back() != '/') {
        base += '/';
    }
    while (struct dirent* entry = readdir(dir)) {
        bool regular = entry->d_type == DT_REG;
        if (entry->d_type == DT_UNKNOWN) {
            // Some file systems give no type in the listing.
            struct stat info {};
            // lstat needs the folder in front of the name. It does not follow links, so a link is
            // left out here just as the DT_REG test leaves it out.
            regular = lstat((base + entry->d_name).c_str(), &info) == 0 && S_ISREG(info.st_mode);
        }
        if (regular) {
            names->push_back(entry->d_name);
        }
    }
    closedir(dir);
    return true;
}

std::string DataLogPickerViewMenu::rowTitle(const std::string& name, int deviceClass) {
    const DataLogTitleCut& cut = kDataLogTitleCuts.at(deviceClass);
    const uint64_t length = utf8Length(name);
    // Names that get past this are longer than the tail, so the unsigned subtraction below cannot
    // wrap.
    if (length <= cut.longest) {
        return name;
    }
    return utf8Substring(name, 0, cut.head) + "..." + utf8Substring(name, length - kTitleTail, kTitleTail);
}

// The text is judged as typed, without trimming or adding a suffix; any fault other than length is
// Invalid.
DataLogPickerViewMenu::NameVerdict DataLogPickerViewMenu::checkNewName(const std::string& typed) {
    if (typed.empty()) {
        return NameVerdict::Empty;
    }
    switch (dataFileNameFault(typed)) {
        case DataFileNameFault::None:
            return NameVerdict::Ok;
        case DataFileNameFault::TooLong:
            return NameVerdict::TooLong;
        default:
            return NameVerdict::Invalid;
    }
}

DataLogPickerViewMenu::DataLogPickerViewMenu() = default;

DataLogPickerViewMenu::~DataLogPickerViewMenu() = default;

namespace {

const PerSize<PanelWidth> kDataLogPickerViewMenuWidths = {
    .byClass = {{.share = 0.9f}, {.share = 0.6f}, {.share = 0.5f}, {.points = 480.0f}},
    .other = {.points = 480.0f},
};

}  // namespace

bool DataLogPickerViewMenu::init() {
    if (!PickerViewMenu::init()) {
        return false;
    }
    setPanelWidths(kDataLogPickerViewMenuWidths);
    pendingAction = PendingAction::None;
    setDataSource(this);
    declareRow()
        .button(localizedString("DATALOG_DELETE_BUTTON"), [this] { onDelete(); })
        .ownWidth()
        .look(ButtonLook::Normal)
        .into(deleteButton_)
        .button(localizedString("DATALOG_EMAIL_BUTTON"), nullptr)
        .ownWidth()
        .look(ButtonLook::Disabled)
        .into(emailButton_)
        .button(localizedString("DATALOG_RENAME_BUTTON"), [this] { onRename(); })
        .ownWidth()
        .look(ButtonLook::Normal)
        .into(renameButton_);
    return true;
}

void DataLogPickerViewMenu::onEnter() {
    PickerViewMenu::onEnter();
}

void DataLogPickerViewMenu::onExit() {
    PickerViewMenu::onExit();
}

void DataLogPickerViewMenu::updateLayout() {
    MenuLayer::updateLayout();
}

unsigned DataLogPickerViewMenu::numberOfRowsInComponent(unsigned /*component*/) {
    // Reading the folder here keeps fileNames in step with the row count returned, which
    // titleForRow and currentFileName rely on. The result can be ignored: after a failure the list
    // is empty and the count is 0.
    listRegularFiles(getAppDirectory(), &fileNames);
    return static_cast<unsigned>(fileNames.size());
}

std::string DataLogPickerViewMenu::titleForRow(unsigned /*component*/, unsigned row) {
    if (row >= fileNames.size()) {
        return "[Unknown]";
    }
    return rowTitle(fileNames[row], AppState::getInstance()->deviceClass);
}

std::string DataLogPickerViewMenu::currentFileName() const {
    // An empty result means no usable selection: no rows, a negative row, or one past the end of a
    // list that has since become shorter. Callers test for it before touching a file.
    const std::vector<int32_t> rows = currentRows();
    if (rows.empty() || rows[0] < 0 || static_cast<std::size_t>(rows[0]) >= fileNames.size()) {
        return std::string();
    }
    return fileNames[static_cast<std::size_t>(rows[0])];
}

void DataLogPickerViewMenu::inform(const char* titleKey, const char* messageKey) {
    // No delegate is set, so closing this message does not answer a pending question.
    if (AlertViewLayer* alert = AlertViewLayer::create(localizedString(titleKey), localizedString(messageKey),
                                                       "", {localizedString("ALERTVIEW_OK")})) {
        alert->show();
    }
}

void DataLogPickerViewMenu::onDelete() {
    // Set before the alert shows, since the answer is routed by it. The file is not fixed here:
    // the row selected when the answer comes is the one deleted.
    pendingAction = PendingAction::Delete;
    if (AlertViewLayer* alert = AlertViewLayer::create(
            localizedString("DATALOG_DELETE_ALERT_TITLE"), localizedString("DATALOG_DELETE_ALERT_MSG"),
            localizedString("ALERTVIEW_CANCEL"), {localizedString("ALERTVIEW_OK")})) {
        alert->setDelegate(this);
        alert->show();
    }
    setNeedsRefresh();
    countAction();
}

void DataLogPickerViewMenu::onRename() {
    pendingAction = PendingAction::Rename;
    // The old name is held from here on, so the rename acts on this file even if the selection
    // changes meanwhile. With nothing selected it stays empty and no input opens.
    renameFrom.clear();
    const std::string name = currentFileName();
    if (!name.empty()) {
        renameFrom = name;
        // Hangs from the top edge of the window, centred.
        LabelInputMenu::open(this, renameFrom, localizedString("DATALOG_RENAME_LABEL_TITLE"),
                             localizedString("DATALOG_RENAME_LABEL_PLACEHOLDER"));
    }
    setNeedsRefresh();
    countAction();
}

void DataLogPickerViewMenu::labelInputMenuDidFinish(LabelInputMenu* menu) {
    // Cleared first so that a refused name leaves no earlier one behind. Each refusal below also
    // resets pendingAction, which ends the rename.
    renameTo.clear();
    // A null menu counts as empty text and gets the empty-name alert.
    const std::string typed = menu != nullptr ? menu->getText() : std::string();
    switch (checkNewName(typed)) {
        case NameVerdict::Empty:
            inform("DATALOG_RENAME_EMPTY_ERROR_ALERT_TITLE", "DATALOG_RENAME_EMPTY_ERROR_ALERT_MSG");
            pendingAction = PendingAction::None;
            return;
        case NameVerdict::Invalid:
            inform("DATALOG_RENAME_INVALID_ERROR_ALERT_TITLE", "DATALOG_RENAME_INVALID_ERROR_ALERT_MSG");
            pendingAction = PendingAction::None;
            return;
        case NameVerdict::TooLong:
            // Built here rather than through inform because the message is a format that takes the
            // byte limit.
            if (AlertViewLayer* alert = AlertViewLayer::create(
                    localizedString("DATALOG_RENAME_INVALID_ERROR_ALERT_TITLE"),
                    formatString(localizedString("DATALOG_RENAME_LONG_ERROR_ALERT_MSG").c_str(),
                                 static_cast<int>(kLongestDataFileNameBytes)),
                    "", {localizedString("ALERTVIEW_OK")})) {
                alert->show();
            }
            pendingAction = PendingAction::None;
            return;
        case NameVerdict::Ok:
            break;
    }
    renameTo = typed;
    const std::string message = formatString(localizedString("DATALOG_RENAME_CONFIRM_ALERT_MSG").c_str(),
                                             renameFrom.c_str(), renameTo.c_str());
    // Yes is listed first, so it answers as index 0, which the alert handler takes as consent.
    if (AlertViewLayer* alert =
            AlertViewLayer::create(localizedString("DATALOG_RENAME_CONFIRM_ALERT_TITLE"), message, "",
                                   {localizedString("ALERTVIEW_YES"), localizedString("ALERTVIEW_NO")})) {
        alert->setDelegate(this);
        alert->show();
    }
}

void DataLogPickerViewMenu::alertViewDidDismissWithButtonIndex(AlertViewLayer* /*alert*/, int buttonIndex) {
    if (pendingAction == PendingAction::Delete) {
        // A negative index leaves the file alone; OK, the first listed button, is index 0 and goes
        // on to delete.
        if (buttonIndex < 0) {
            return;
        }
        const std::string name = currentFileName();
        if (!name.empty()) {
            // unlink, not remove: a name that has become a folder since the listing stays.
            unlink((getAppDirectory() + name).c_str());
        }
        reloadAllComponents();
        return;
    }
    if (pendingAction != PendingAction::Rename) {
        return;
    }
    // Anything but Yes drops the rename and leaves the file under its old name.
    if (buttonIndex != 0) {
        pendingAction = PendingAction::None;
        return;
    }
    if (renameFrom.empty()) {
        inform("DATALOG_RENAME_MISSING_FILE_ALERT_TITLE", "DATALOG_RENAME_MISSING_FILE_ALERT_MSG");
        return;
    }
    if (!renameTo.empty()) {
        // Both names are appended without a separator, as in the delete above, so
        // getAppDirectory() has to end in a slash.
        const std::string folder = getAppDirectory();
        // The engine's rename never replaces a file: a taken name fails like any refusal.
        if (cocos2d::FileUtils::getInstance()->renameFile(folder + renameFrom, folder + renameTo)) {
            inform("DATALOG_RENAME_SUCCESS_ALERT_MSG", "DATALOG_RENAME_SUCCESS_ALERT_MSG");
            reloadAllComponents();
        } else {
            // The list is not reloaded here, since a failed rename leaves the names as they were.
            inform("DATALOG_RENAME_ERROR_ALERT_TITLE", "DATALOG_RENAME_ERROR_ALERT_MSG");
        }
    }
    pendingAction = PendingAction::None;
}
