/*
 * Makes a table cell, which has no row until setIdx.
 */
#include "extension/TableViewCell.h"

#include "base/RefPtr.h"

namespace cocos2d {
namespace extension {

TableViewCell* TableViewCell::create() {
    return cocos2d::create<TableViewCell>();
}

}  // namespace extension
}  // namespace cocos2d
