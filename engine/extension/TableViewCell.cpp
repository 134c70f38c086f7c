#include "extension/TableViewCell.h"

#include <new>

namespace cocos2d {
namespace extension {

TableViewCell* TableViewCell::create() {
    auto* cell = new (std::nothrow) TableViewCell();
    if (cell && cell->init()) {
        cell->autorelease();
        return cell;
    }
    delete cell;
    return nullptr;
}

}  // namespace extension
}  // namespace cocos2d
