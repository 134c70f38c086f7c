#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/RefPtr.h"
#include "core/SpectrumSettings.h"
#include "scene/AlertViewLayer.h"
#include "wifi/AccessPointTableBase.h"

namespace cocos2d {
class Label;
class Sprite;
namespace ui {
class Button;
}
}  // namespace cocos2d

// The channel-utilisation table: the access points of the current Wi-Fi band with their
// grades, in two sections: first those the user chose to optimise (AppState::
// optimizationBssids), whose channel column also shows the recommended channel, then the
// others. A row shows the SSID, a signal bar with the RSSI, the channel, the grade as a
// percentage and its letter; the compact layout (interface-metrics class 0) has one grade
// column with both. Above the rows: the edit button, the title, a grading indicator (a
// text and two spinning wheels) while the band has too few sweeps for grades, and a close
// button. In edit mode a touch on a row asks to add the access point to the optimised ones
// or to remove it.
//
// Edit mode (AppState::utilizationEditMode, which stops the grading pass) is cleared when
// the table is made and whenever it leaves the screen, so it never outlives the table.
// Main thread only.
class SSIDUtilizationTableLayer : public AccessPointTableBase, public AlertViewDelegate {
  public:
    static SSIDUtilizationTableLayer* create();  // initialised and autoreleased, or null
    bool init() override;
    void onExit() override;
    // Takes the stored sweep counts that the grading indicator follows.
    void update(float dt) override;

    void updateHeaders();
    void onHeaderTouched(SpectrumSettings::SSIDSortCriteria criterion);
    void splitBySection();
    void updateGradingIndicator();

    std::ptrdiff_t numberOfCellsInTableView(cocos2d::extension::TableView* table) override;
    cocos2d::extension::TableViewCell* tableCellAtIndex(cocos2d::extension::TableView* table,
                                                        std::ptrdiff_t idx) override;
    // In edit mode: the add or remove question for the row's access point.
    void tableCellTouched(cocos2d::extension::TableView* table,
                          cocos2d::extension::TableViewCell* cell) override;
    void alertViewDidDismissWithButtonIndex(AlertViewLayer* alert, int buttonIndex) override;

    // The edit and close actions, as their buttons run them.
    void toggleEditMode();
    void close();

    cocos2d::ui::Button* getEditButton() const { return editButton_.get(); }
    cocos2d::Label* getTitleLabel() const { return titleLabel_.get(); }
    cocos2d::Label* getGradingLabel() const { return gradingLabel_.get(); }
    cocos2d::Sprite* getOuterWheel() const { return outerWheel_.get(); }
    cocos2d::Sprite* getInnerWheel() const { return innerWheel_.get(); }
    const std::vector<int>& getOptimizationRows() const { return optimizationRows_; }
    const std::vector<int>& getOtherRows() const { return otherRows_; }
    // The open question, and the last error alert shown (tests); not owned.
    AlertViewLayer* getQuestion() const { return question_.get(); }
    AlertViewLayer* getErrorAlert() const { return errorAlert_.get(); }

  protected:
    friend class cocos2d::CreateAccess;
    SSIDUtilizationTableLayer() = default;
    ~SSIDUtilizationTableLayer() override;
    void afterReload() override;

  private:
    void showError(const char* titleKey);
    // Lets go of an alert, telling it not to report to this table any more.
    static void forget(cocos2d::RefPtr<AlertViewLayer>& alert);
    // Reads the bands' stored sweeps under AppState::measurementDataLock. That lock comes
    // before accessPointListLock, so a refresh (under the list lock) uses these counts.
    void countSweeps();

    std::array<uint8_t, 6> pendingBssid_{};
    bool pendingAdd_ = false;
    std::vector<int> optimizationRows_;
    std::vector<int> otherRows_;
    // Children.
    cocos2d::RefPtr<cocos2d::ui::Button> editButton_;
    cocos2d::RefPtr<cocos2d::Label> titleLabel_;
    cocos2d::RefPtr<cocos2d::Label> gradingLabel_;
    cocos2d::RefPtr<cocos2d::Sprite> outerWheel_;
    cocos2d::RefPtr<cocos2d::Sprite> innerWheel_;
    std::size_t sweeps2p4GHz_ = 0;
    std::size_t sweeps5GHz_ = 0;
    // The last question and error alert, held so that a question still up when the table
    // goes is told not to report to it.
    cocos2d::RefPtr<AlertViewLayer> question_;
    cocos2d::RefPtr<AlertViewLayer> errorAlert_;
};
