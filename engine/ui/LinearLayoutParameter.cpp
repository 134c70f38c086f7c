#include "ui/LinearLayoutParameter.h"

#include <new>

namespace cocos2d {
namespace ui {

LinearLayoutParameter* LinearLayoutParameter::create() {
    auto* parameter = new (std::nothrow) LinearLayoutParameter();
    if (parameter) {
        parameter->autorelease();
    }
    return parameter;
}

LayoutParameter* LinearLayoutParameter::createCloneInstance() {
    return create();
}

void LinearLayoutParameter::copyProperties(LayoutParameter* model) {
    LayoutParameter::copyProperties(model);
    if (auto* linear = dynamic_cast<LinearLayoutParameter*>(model)) {
        _linearGravity = linear->_linearGravity;
    }
}

}  // namespace ui
}  // namespace cocos2d
