// What a table view tells its owner about the user's touches.
#pragma once

namespace cocos2d {
namespace extension {

class TableView;
class TableViewCell;

class TableViewDelegate {
  public:
    virtual ~TableViewDelegate() = default;
    // A tap (a touch that neither scrolled nor stopped a scroll) on a shown row.
    virtual void tableCellTouched(TableView* table, TableViewCell* cell) = 0;
};

}  // namespace extension
}  // namespace cocos2d
