// A vertical list of rows that makes cells only for the rows in view: as rows scroll out,
// their cells are put aside (removed from the container), and the data source takes them
// back with dequeueCell for the rows that scroll in. The row count is asked again at every
// scroll; row positions are computed at reloadData.
//
// TOP_DOWN puts row 0 at the top of the container, BOTTOM_UP at its bottom. reloadData
// shows the top of the rows (the content offset goes to minContainerOffset); a caller that
// wants to keep its place sets the offset again afterwards.
//
// A tap on a row reaches the delegate's tableCellTouched with the row's cell.
#pragma once

#include <vector>

#include "base/Vector.h"
#include "extension/ScrollView.h"
#include "extension/TableViewCell.h"

namespace cocos2d {
namespace extension {

class TableViewDataSource;
class TableViewDelegate;

class TableView : public ScrollView {
  public:
    enum class VerticalFillOrder { TOP_DOWN, BOTTOM_UP };

    // The rows are loaded at once.
    static TableView* create(TableViewDataSource* dataSource, const Size& size);
    static TableView* create(TableViewDataSource* dataSource, const Size& size, Node* container);
    bool initWithViewSize(const Size& size, Node* container = nullptr) override;

    void setDataSource(TableViewDataSource* dataSource) { _dataSource = dataSource; }
    TableViewDataSource* getDataSource() const { return _dataSource; }
    void setDelegate(TableViewDelegate* delegate) { _tableViewDelegate = delegate; }
    TableViewDelegate* getDelegate() const { return _tableViewDelegate; }
    void setVerticalFillOrder(VerticalFillOrder order);
    VerticalFillOrder getVerticalFillOrder() const { return _fillOrder; }

    void reloadData();
    // Asks the data source for the row's cell again; a row out of view is left until it
    // scrolls in.
    void updateCellAtIndex(std::ptrdiff_t idx);
    // A cell put aside, autoreleased, or null when there is none.
    TableViewCell* dequeueCell();
    // The cell showing the row, or null when the row is not in view.
    TableViewCell* cellAtIndex(std::ptrdiff_t idx) const;

    // Cells showing rows, and cells put aside (for tests and diagnostics).
    std::size_t getUsedCellCount() const { return _cellsUsed.size(); }
    std::size_t getFreeCellCount() const { return _cellsFreed.size(); }

  protected:
    friend class cocos2d::CreateAccess;
    TableView();
    ~TableView() override;

    void scrollViewDidScroll() override;
    void onTap(Touch* touch) override;

  private:
    void updateCellPositions();
    void updateContentSize();
    Vec2 offsetFromIndex(std::ptrdiff_t idx) const;
    // The row at a distance from the container's first-row end, clamped to the rows.
    std::ptrdiff_t indexFromDistance(float distance) const;
    std::ptrdiff_t rowCount() const;
    // The rows in view; false when there are none.
    bool visibleRows(std::ptrdiff_t* first, std::ptrdiff_t* last);
    void moveCellOutOfSight(TableViewCell* cell);
    void placeCell(TableViewCell* cell, std::ptrdiff_t idx);

    TableViewDataSource* _dataSource = nullptr;
    TableViewDelegate* _tableViewDelegate = nullptr;
    VerticalFillOrder _fillOrder = VerticalFillOrder::BOTTOM_UP;
    std::vector<float> _positions;      // distance of each row's start from the first row's end; one more
    Vector<TableViewCell*> _cellsUsed;  // by row
    Vector<TableViewCell*> _cellsFreed;
    bool _updating = false;
};

}  // namespace extension
}  // namespace cocos2d
