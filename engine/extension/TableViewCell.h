// A row of a table view: a node that knows which row it shows. The table view reuses cells
// as rows scroll out and in, so a cell is filled anew for every row it is given.
#pragma once

#include <cstddef>

#include "2d/Node.h"

namespace cocos2d {
namespace extension {

class TableViewCell : public Node {
  public:
    static constexpr std::ptrdiff_t kInvalidIndex = -1;

    TableViewCell() = default;
    static TableViewCell* create();

    std::ptrdiff_t getIdx() const { return _idx; }
    void setIdx(std::ptrdiff_t idx) { _idx = idx; }
    // Back to no row, as when the table view puts the cell aside.
    void reset() { _idx = kInvalidIndex; }

  private:
    std::ptrdiff_t _idx = kInvalidIndex;
};

}  // namespace extension
}  // namespace cocos2d
