// Where a table view gets its rows. Every row has the size of cellSizeForTable unless
// tableCellSizeForIndex says otherwise.
#pragma once

#include <cstddef>

#include "math/Size.h"

namespace cocos2d {
namespace extension {

class TableView;
class TableViewCell;

class TableViewDataSource {
  public:
    virtual ~TableViewDataSource() = default;
    virtual Size cellSizeForTable(TableView*) { return Size::ZERO; }
    virtual Size tableCellSizeForIndex(TableView* table, std::ptrdiff_t) { return cellSizeForTable(table); }
    // The cell for a row: a spare one from dequeueCell, refilled, or a new autoreleased one.
    virtual TableViewCell* tableCellAtIndex(TableView* table, std::ptrdiff_t idx) = 0;
    virtual std::ptrdiff_t numberOfCellsInTableView(TableView* table) = 0;
};

}  // namespace extension
}  // namespace cocos2d
