#pragma once

#include <cstddef>
#include <vector>

#include "base/RefPtr.h"
#include "core/SpectrumSettings.h"
#include "wifi/AccessPointTableBase.h"

namespace cocos2d {
class Label;
namespace ui {
class Button;
}
}  // namespace cocos2d

// The access-point table: every access point of the Wi-Fi scans in two sections, the
// current spectrum band's first, sortable by any column. A row shows security with a lock,
// the 802.11 modes, the SSID, a signal bar with the RSSI, the BSSID, the channel, the centre
// frequency and the scans that saw it; the compact layout (interface-metrics class 0) packs
// security, SSID, RSSI and channel into two-line rows. Above the rows: a clear button, the
// number of access points and scans, and a close button.
//
// The scene creates it (MainScene::showSSIDTable), re-sorts the list and calls refreshTable
// whenever AppState::ssidTableNeedsSort or utilizationTableNeedsSort is set. Main thread only.
class SSIDTableLayer : public AccessPointTableBase {
  public:
    static SSIDTableLayer* create();  // initialised and autoreleased, or null
    bool init() override;

    // The information line and the header texts.
    void updateHeaders();
    // A header touch: picks the sort column or toggles its order; the scene re-sorts.
    void onHeaderTouched(SpectrumSettings::SSIDSortCriteria criterion);
    void splitByBand();

    std::ptrdiff_t numberOfCellsInTableView(cocos2d::extension::TableView* table) override;
    cocos2d::extension::TableViewCell* tableCellAtIndex(cocos2d::extension::TableView* table,
                                                        std::ptrdiff_t idx) override;
    void tableCellTouched(cocos2d::extension::TableView* /*table*/,
                          cocos2d::extension::TableViewCell* /*cell*/) override {}

    // The clear and close actions, as their buttons run them.
    void clearAccessPoints();
    void close();

    cocos2d::ui::Button* getClearButton() const { return clearButton_.get(); }
    cocos2d::Label* getInfoLabel() const { return infoLabel_.get(); }
    const std::vector<int>& getRows2p4GHz() const { return rows2p4GHz_; }
    const std::vector<int>& getRows5GHz() const { return rows5GHz_; }

  protected:
    friend class cocos2d::CreateAccess;
    SSIDTableLayer() = default;
    ~SSIDTableLayer() override;
    void afterReload() override { updateHeaders(); }

  private:
    std::vector<int> rows2p4GHz_;
    std::vector<int> rows5GHz_;
    cocos2d::RefPtr<cocos2d::ui::Button> clearButton_;  // a child
    cocos2d::RefPtr<cocos2d::Label> infoLabel_;         // a child
};
