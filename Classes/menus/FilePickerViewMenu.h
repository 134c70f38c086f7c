#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "scene/PickerViewMenu.h"

namespace cocos2d {
namespace ui {
class Button;
class Layout;
}  // namespace ui
}  // namespace cocos2d

enum class FilePickerChoice : int32_t { None = 0, Select = 1, Cancel = 2 };

// The capture file list: the captures of the data folder (regular files ending in ".db" in any
// letter case, newest first) on one wheel, with SELECT and CANCEL above it. The list is its own
// data source and rescans the folder each time the wheel is built. The choice is made once; the
// opener, as the picker's delegate, reads getChoice and selectedFilePath when the list leaves.
//
// Main thread only.
class FilePickerViewMenu : public PickerViewMenu, public PickerViewDataSource {
  public:
    FilePickerViewMenu();
    ~FilePickerViewMenu() override;

    bool init() override;
    void onEnter() override;
    void onExit() override;
    void updateLayout() override;

    unsigned numberOfComponents() override;
    unsigned numberOfRowsInComponent(unsigned component) override;
    std::string titleForRow(unsigned component, unsigned row) override;

    FilePickerChoice getChoice() const { return choice_; }
    // The data folder and the file under the band when the list left; empty without one.
    std::string selectedFilePath() const;
    const std::vector<std::string>& getFileNames() const { return fileNames_; }

    cocos2d::ui::Button* getSelectButton() const { return selectButton_; }
    cocos2d::ui::Button* getCancelButton() const { return cancelButton_; }

  private:
    void choose(FilePickerChoice choice);

    std::vector<std::string> fileNames_;
    FilePickerChoice choice_ = FilePickerChoice::None;
    cocos2d::ui::Button* selectButton_ = nullptr;
    cocos2d::ui::Button* cancelButton_ = nullptr;
};
