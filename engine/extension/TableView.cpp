/*
 * Keeps cells only for the rows in view and recycles the others. reloadData measures the rows into
 * _positions, sizes the container from the last entry and sets the offset; from then on
 * scrollViewDidScroll compares the rows in view with _cellsUsed whenever the container moves.
 * Cells that leave go to _cellsFreed, from where the data source can fetch them with dequeueCell
 * while it supplies the rows that enter. Placement, visibility and taps rely on _positions, so a
 * change in row count or height needs reloadData to take full effect.
 */
#include "extension/TableView.h"

#include <algorithm>

#include "base/RefPtr.h"
#include "base/Touch.h"
#include "extension/TableViewDataSource.h"
#include "extension/TableViewDelegate.h"

namespace cocos2d {
namespace extension {

TableView::TableView() = default;
TableView::~TableView() = default;

TableView* TableView::create(TableViewDataSource* dataSource, const Size& size) {
    return create(dataSource, size, nullptr);
}

TableView* TableView::create(TableViewDataSource* dataSource, const Size& size, Node* container) {
    TableView* table = cocos2d::create<TableView>(&TableView::initWithViewSize, size, container);
    if (table != nullptr) {
        // The data source comes after initialisation, so scrollViewDidScroll does nothing until
        // reloadData has rows to work with.
        table->setDataSource(dataSource);
        table->reloadData();
    }
    return table;
}

bool TableView::initWithViewSize(const Size& size, Node* container) {
    return ScrollView::initWithViewSize(size, container);
}

void TableView::setVerticalFillOrder(VerticalFillOrder order) {
    if (_fillOrder == order) {
        return;
    }
    _fillOrder = order;
    // With no cell placed there is nothing to rearrange: _positions holds distances from row 0's
    // end and does not depend on the order.
    if (!_cellsUsed.empty()) {
        reloadData();
    }
}

std::ptrdiff_t TableView::rowCount() const {
    // Rows beyond those measured at the last reload have no place yet.
    return static_cast<std::ptrdiff_t>(_positions.empty() ? 0 : _positions.size() - 1);
}

// Builds running sums with one more entry than there are rows: heights 40, 60 and 50 give 0, 40,
// 100, 150. Row i covers the distance from entry i to entry i + 1.
void TableView::updateCellPositions() {
    _positions.clear();
    if (!_dataSource) {
        return;
    }
    // A negative count would turn into a huge size in the reserve below.
    const std::ptrdiff_t count = std::max<std::ptrdiff_t>(0, _dataSource->numberOfCellsInTableView(this));
    _positions.reserve(static_cast<std::size_t>(count) + 1);
    float distance = 0.0f;
    _positions.push_back(distance);
    for (std::ptrdiff_t i = 0; i < count; ++i) {
        // Negative heights count as zero, which keeps the sums from decreasing; the binary search
        // in indexFromDistance needs them sorted.
        distance += std::max(0.0f, _dataSource->tableCellSizeForIndex(this, i).height);
        _positions.push_back(distance);
    }
}

void TableView::updateContentSize() {
    float height = _positions.empty() ? 0.0f : _positions.back();
    float width = _contentSize.width;
    // More than one entry means at least one row. The container is never narrower than the view.
    if (_dataSource && !_positions.empty() && _positions.size() > 1) {
        width = std::max(width, _dataSource->cellSizeForTable(this).width);
    }
    setContainerSize(Size(width, height));
}

// Gives the cell's lower-left corner. With heights 40, 60 and 50, row 0 sits at 150 - 40 = 110 in
// TOP_DOWN and at 0 in BOTTOM_UP. idx must be from 0 to rowCount() - 1, as entry idx + 1 is read
// too.
Vec2 TableView::offsetFromIndex(std::ptrdiff_t idx) const {
    const float start = _positions[static_cast<std::size_t>(idx)];
    const float end = _positions[static_cast<std::size_t>(idx) + 1];
    if (_fillOrder == VerticalFillOrder::TOP_DOWN) {
        return Vec2(0, _container->getContentSize().height - end);
    }
    return Vec2(0, start);
}

std::ptrdiff_t TableView::indexFromDistance(float distance) const {
    const std::ptrdiff_t rows = rowCount();
    if (rows == 0) {
        return -1;
    }
    // Finds the first start beyond the distance and steps back one. With entries 0, 40, 100, 150,
    // distance 39 gives row 0 and 40 gives row 1; 150 would give 3 and is clamped to row 2, and a
    // negative distance is clamped to row 0.
    auto it = std::upper_bound(_positions.begin(), _positions.end(), distance);
    std::ptrdiff_t idx = (it - _positions.begin()) - 1;
    return std::max<std::ptrdiff_t>(0, std::min(rows - 1, idx));
}

void TableView::reloadData() {
    Vector<TableViewCell*> used;
    // The swap lets the loop walk a list of its own, since moveCellOutOfSight erases from
    // _cellsUsed.
    used.swap(_cellsUsed);
    for (TableViewCell* cell : used) {
        moveCellOutOfSight(cell);
    }
    // The order matters: the container's height comes from the new positions, and the offset below
    // from that height.
    updateCellPositions();
    updateContentSize();
    // Show the first rows.
    float top = minContainerOffset().y;
    setContentOffset(Vec2(0, _fillOrder == VerticalFillOrder::TOP_DOWN ? top : std::max(top, 0.0f)));
    // Called directly because setting the offset reports nothing if the container did not move,
    // and the rows still need their cells.
    scrollViewDidScroll();
}

void TableView::moveCellOutOfSight(TableViewCell* cell) {
    // The extra reference keeps the cell alive while it changes lists and leaves its parent.
    cell->retain();
    _cellsUsed.eraseObject(cell);
    _cellsFreed.pushBack(cell);
    cell->reset();
    if (cell->getParent() == _container) {
        _container->removeChild(cell, true);
    }
    cell->release();
}

void TableView::placeCell(TableViewCell* cell, std::ptrdiff_t idx) {
    cell->setIgnoreAnchorPointForPosition(false);
    cell->setAnchorPoint(Vec2::ZERO);
    cell->setPosition(offsetFromIndex(idx));
    cell->setIdx(idx);
    if (cell->getParent() != _container) {
        if (cell->getParent()) {
            cell->removeFromParentAndCleanup(false);
        }
        _container->addChild(cell);
    }
    // Cells showing rows, kept in row order.
    _cellsFreed.eraseObject(cell);
    // Taken out of both lists first, so a cell the data source hands over again is listed once.
    _cellsUsed.eraseObject(cell);
    std::size_t at = 0;
    // With rows 3 and 5 listed, row 4 stops at position 1 and goes between them.
    while (at < _cellsUsed.size() && _cellsUsed.at(at)->getIdx() < idx) {
        ++at;
    }
    _cellsUsed.insert(at, cell);
}

TableViewCell* TableView::cellAtIndex(std::ptrdiff_t idx) const {
    for (TableViewCell* cell : _cellsUsed) {
        if (cell->getIdx() == idx) {
            return cell;
        }
    }
    return nullptr;
}

TableViewCell* TableView::dequeueCell() {
    if (_cellsFreed.empty()) {
        return nullptr;
    }
    TableViewCell* cell = _cellsFreed.at(0);
    // Retained before the erase, which drops the list's reference; autorelease then hands the
    // caller a cell that outlives this call.
    cell->retain();
    _cellsFreed.erase(static_cast<std::size_t>(0));
    cell->autorelease();
    return cell;
}

void TableView::updateCellAtIndex(std::ptrdiff_t idx) {
    std::ptrdiff_t first = 0;
    std::ptrdiff_t last = -1;
    // A row out of view gets its cell when it scrolls in.
    if (!_dataSource || !visibleRows(&first, &last) || idx < first || idx > last) {
        return;
    }
    // The old cell is put aside before the data source is asked, so it is already available to
    // dequeueCell.
    if (TableViewCell* old = cellAtIndex(idx)) {
        moveCellOutOfSight(old);
    }
    TableViewCell* cell = _dataSource->tableCellAtIndex(this, idx);
    if (cell) {
        placeCell(cell, idx);
    }
}

bool TableView::visibleRows(std::ptrdiff_t* first, std::ptrdiff_t* last) {
    // The smaller of the measured and the current count is used, so neither a row without a
    // position nor one the source no longer has is asked for. Callers check _dataSource first.
    const std::ptrdiff_t count = std::min(rowCount(), _dataSource->numberOfCellsInTableView(this));
    if (count <= 0) {
        return false;
    }
    // The part of the container in view, as distances from the first row's end.
    const float height = _container->getContentSize().height;
    const float viewBottom = -getContentOffset().y;
    const float viewTop = viewBottom + _contentSize.height;
    float near = 0.0f;
    float far = 0.0f;
    if (_fillOrder == VerticalFillOrder::TOP_DOWN) {
        // Container 500 high, view 200, offset -300: the view spans 300 to 500, so near is 0 and
        // far is 200. With rows 50 high the last index is 4, but row 4 starts exactly at 200 and
        // is dropped, leaving rows 0 to 3.
        near = height - viewTop;
        far = height - viewBottom;
    } else {
        near = viewBottom;
        far = viewTop;
    }
    *first = indexFromDistance(near);
    *last = indexFromDistance(far);
    // A row that only touches the view's edge is not in view.
    if (*last > *first && _positions[static_cast<std::size_t>(*last)] >= far) {
        --*last;
    }
    *last = std::min(*last, count - 1);
    // If the source has shrunk to 3 rows while row 5 is the first in view, last becomes 2 and
    // nothing is visible.
    return *first <= *last;
}

void TableView::scrollViewDidScroll() {
    if (!_dataSource || _updating || !_container) {
        return;
    }
    // Guards against re-entry: a data source that moves the offset while supplying a cell would
    // otherwise start a second pass over the same lists.
    _updating = true;
    std::ptrdiff_t first = 0;
    std::ptrdiff_t last = -1;
    const bool any = visibleRows(&first, &last);
    // Collected first, because putting a cell aside changes the list being walked.
    std::vector<TableViewCell*> leaving;
    for (TableViewCell* cell : _cellsUsed) {
        if (!any || cell->getIdx() < first || cell->getIdx() > last) {
            leaving.push_back(cell);
        }
    }
    // Leaving cells go before new ones are requested, so they can be reused in this same pass.
    for (TableViewCell* cell : leaving) {
        moveCellOutOfSight(cell);
    }
    for (std::ptrdiff_t idx = first; any && idx <= last; ++idx) {
        // Rows that already have a cell keep it. A row for which the source returned null is asked
        // for again at the next scroll.
        if (!cellAtIndex(idx)) {
            TableViewCell* cell = _dataSource->tableCellAtIndex(this, idx);
            if (cell) {
                placeCell(cell, idx);
            }
        }
    }
    _updating = false;
}

void TableView::onTap(Touch* touch) {
    if (!_tableViewDelegate || rowCount() == 0) {
        return;
    }
    const Vec2 p = _container->convertToNodeSpace(touch->getLocation());
    const float height = _container->getContentSize().height;
    // indexFromDistance clamps, so without this check a tap on the empty part would land on the
    // first or last row.
    if (p.y < 0.0f || p.y > height) {
        return;  // below or above the rows (a short table)
    }
    const float distance = _fillOrder == VerticalFillOrder::TOP_DOWN ? height - p.y : p.y;
    if (TableViewCell* cell = cellAtIndex(indexFromDistance(distance))) {
        _tableViewDelegate->tableCellTouched(this, cell);
    }
}

}  // namespace extension
}  // namespace cocos2d
