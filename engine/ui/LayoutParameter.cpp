#include "ui/LayoutParameter.h"

#include <new>

namespace cocos2d {
namespace ui {

LayoutParameter* LayoutParameter::create() {
    auto* parameter = new (std::nothrow) LayoutParameter();
    if (parameter) {
        parameter->autorelease();
    }
    return parameter;
}

LayoutParameter* LayoutParameter::clone() {
    LayoutParameter* copy = createCloneInstance();
    if (copy) {
        copy->copyProperties(this);
    }
    return copy;
}

LayoutParameter* LayoutParameter::createCloneInstance() {
    return create();
}

void LayoutParameter::copyProperties(LayoutParameter* model) {
    _margin = model->_margin;
}

}  // namespace ui
}  // namespace cocos2d
