#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "2d/Layer.h"
#include "base/Color.h"
#include "base/RefPtr.h"
#include "extension/TableView.h"
#include "extension/TableViewDataSource.h"
#include "extension/TableViewDelegate.h"
#include "math/Rect.h"
#include "scene/AccessPointTableView.h"
#include "ui/Widget.h"
#include "wifi/AccessPointColumns.h"
#include "wifi/AccessPointTable.h"

namespace cocos2d {
class Label;
namespace ui {
class Button;
class ImageView;
class Scale9Sprite;
}  // namespace ui
}  // namespace cocos2d

class AccessPoint;
class SceneServices;
class SSIDTableViewCell;

// What the access-point table and the channel-utilisation table share: the panel over the
// scene with its close button, the header buttons that choose the sort column, the line
// under them, the table view of two sections whose rows are SSIDTableViewCells, the reload
// that keeps the scroll position, and an access-point row filled and placed by the table's
// column list (AccessPointColumns).
//
// Locking: every read of AppState::accessPoints holds AppState::accessPointListLock. The
// lock is not re-entrant, so a row request of the table view takes it only when it does not
// come from inside an operation whose caller already holds it (refreshTable, and the
// subclasses' own actions that hold it throughout, mark themselves with ListLockHeld).
// Main thread only.
class AccessPointTableBase : public cocos2d::Layer,
                             public cocos2d::extension::TableViewDataSource,
                             public cocos2d::extension::TableViewDelegate,
                             public AccessPointTableView {
  public:
    // Reloads the rows, rewrites the headers and keeps the list at the same distance from
    // its top. The caller holds AppState::accessPointListLock.
    void refreshTable();
    void refreshTableUnderListLock() override { refreshTable(); }

    cocos2d::Size cellSizeForTable(cocos2d::extension::TableView* table) override;

    const AccessPointTable::Metrics& getMetrics() const { return metrics_; }
    const std::vector<float>& getColumnWidths() const { return columnWidths_; }
    const std::vector<cocos2d::ui::Button*>& getHeaderButtons() const { return headerButtons_; }
    cocos2d::ui::Button* getCloseButton() const { return closeButton_.get(); }
    cocos2d::extension::TableView* getTableView() const { return tableView_.get(); }
    cocos2d::ui::ImageView* getHeaderLine() const { return headerLine_.get(); }
    // Lower-left corner and size of the panel, in scene points.
    cocos2d::Vec2 getPanelOrigin() const { return origin_; }
    cocos2d::Size getPanelSize() const { return panel_; }

  protected:
    AccessPointTableBase();
    ~AccessPointTableBase() override;

    // Marks the scope in which this table's caller holds AppState::accessPointListLock.
    class ListLockHeld {
      public:
        explicit ListLockHeld(AccessPointTableBase& table) : table_(table), before_(table.listLockHeld_) {
            table_.listLockHeld_ = true;
        }
        ~ListLockHeld() { table_.listLockHeld_ = before_; }
        ListLockHeld(const ListLockHeld&) = delete;
        ListLockHeld& operator=(const ListLockHeld&) = delete;

      private:
        AccessPointTableBase& table_;
        bool before_;
    };
    // Runs `read` with the list locked: by this call, unless the caller holds it already.
    void withList(const std::function<void()>& read);

    // After the engine layer's init: the metrics, the panel above the tool bar and its
    // background, and a swallowing touch listener so that touches on the panel do not
    // reach the plots under it.
    void buildPanel(const AccessPointTable::Metrics& metrics);
    // The button in the panel's top-left corner (clear or edit), in the bold font.
    cocos2d::ui::Button* createCornerButton(const std::string& title, const std::function<void()>& onEnded);
    // The square close button in the top-right corner.
    void createCloseButton(const std::function<void()>& onEnded);
    // The width of a text in the regular font.
    static float textWidth(const std::string& text, float fontSize);
    // The columns' widths, their header buttons under `corner` (the corner button's box),
    // the line under them and the table view below; loads the rows.
    void createColumns(AccessPointColumns::List columns, const cocos2d::Rect& corner,
                       const std::function<void(uint8_t)>& onHeader);
    // Header texts, the sort column's marked with its order.
    void updateHeaderTitles(uint8_t sortCriterion, uint8_t sortOrder);
    // Run by refreshTable after the reload, before the scroll position is restored.
    virtual void afterReload() = 0;

    // A cell of the table's size with the row font set and every display child hidden.
    SSIDTableViewCell* prepareCell(cocos2d::extension::TableView* table);
    // The section header and placeholder rows: one left-aligned text in the SSID label.
    void layoutTextRow(SSIDTableViewCell* cell, const std::string& text, const cocos2d::Color4B& textColour,
                       const cocos2d::Color4B& background);
    // The access point at `index` of AppState::accessPoints in every column, on
    // `background`; a "!" in the SSID when the list no longer has that entry.
    void layoutAccessPointRow(SSIDTableViewCell* cell, int index, const cocos2d::Color4B& background);

    // Takes the table off the screen through the running scene's `hide`; a scene that is
    // not the main scene only loses it as a child. The layer lives to the end of the frame.
    void closeThrough(void (SceneServices::*hide)(), const std::function<void(SceneServices&)>& after);

    AccessPointTable::Metrics metrics_;
    std::vector<float> columnWidths_;
    AccessPointColumns::List columns_;
    cocos2d::Vec2 origin_;
    cocos2d::Size panel_;

  private:
    bool listLockHeld_ = false;
    float rssiTextWidth_ = 0;
    // Children.
    cocos2d::RefPtr<cocos2d::ui::Scale9Sprite> background_;
    cocos2d::RefPtr<cocos2d::ui::Button> closeButton_;
    cocos2d::RefPtr<cocos2d::extension::TableView> tableView_;
    std::vector<cocos2d::ui::Button*> headerButtons_;  // children, kept by the layer for its life
    cocos2d::RefPtr<cocos2d::ui::ImageView> headerLine_;
};
