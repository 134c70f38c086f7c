#pragma once

#include <string>
#include <vector>

#include "scene/AlertViewLayer.h"
#include "scene/LabelInputMenu.h"
#include "scene/PickerViewMenu.h"

namespace cocos2d {
namespace ui {
class Button;
class Layout;
}  // namespace ui
}  // namespace cocos2d

// The data folder's files on a wheel, with DELETE and RENAME for the file under the band (and
// an E-MAIL button that is always disabled: the desktop sends no mail). Opened by the settings
// menu; every regular file of the folder is listed, in the order the folder is read.
//
// A rename never replaces a file: a new name already taken is refused with the rename error
// alert, and both files stay as they were. A new name must stay a plain file directly inside
// the data folder. Main thread only.
class DataLogPickerViewMenu : public PickerViewMenu,
                              public AlertViewDelegate,
                              public PickerViewDataSource,
                              public LabelInputMenuDelegate {
  public:
    enum class PendingAction { None, Delete, Rename };
    enum class NameVerdict { Ok, Empty, Invalid, TooLong };

    // ---- Pure parts ----------------------------------------------------------
    // Names of the regular files of a folder in directory order; false when it cannot be read.
    static bool listRegularFiles(const std::string& folder, std::vector<std::string>* names);
    // A row's title: names longer than the class's limit keep their head, "..." and 26 characters.
    static std::string rowTitle(const std::string& name, int deviceClass);
    static NameVerdict checkNewName(const std::string& typed);

    DataLogPickerViewMenu();
    ~DataLogPickerViewMenu() override;

    bool init() override;
    void onEnter() override;
    void onExit() override;
    void updateLayout() override;

    void alertViewDidDismissWithButtonIndex(AlertViewLayer* alert, int buttonIndex) override;
    void labelInputMenuDidFinish(LabelInputMenu* menu) override;
    // Escape in the rename entry: the name stays, nothing is asked.
    void labelInputMenuDidCancel(LabelInputMenu*) override { pendingAction = PendingAction::None; }
    unsigned numberOfComponents() override { return 1; }
    unsigned numberOfRowsInComponent(unsigned component) override;
    std::string titleForRow(unsigned component, unsigned row) override;

    void onDelete();
    void onRename();

    const std::vector<std::string>& getFileNames() const { return fileNames; }
    PendingAction getPendingAction() const { return pendingAction; }
    cocos2d::ui::Button* getDeleteButton() const { return deleteButton_; }
    cocos2d::ui::Button* getEmailButton() const { return emailButton_; }
    cocos2d::ui::Button* getRenameButton() const { return renameButton_; }

  private:
    // The name under the band, or empty.
    std::string currentFileName() const;
    static void inform(const char* titleKey, const char* messageKey);

    std::vector<std::string> fileNames;
    PendingAction pendingAction = PendingAction::None;
    std::string renameFrom;
    std::string renameTo;
    cocos2d::ui::Button* deleteButton_ = nullptr;
    cocos2d::ui::Button* emailButton_ = nullptr;
    cocos2d::ui::Button* renameButton_ = nullptr;
};
