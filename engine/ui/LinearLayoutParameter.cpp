/*
 * Makes linear parameters and carries the gravity over to a clone, on top of what the base class
 * copies.
 */
#include "ui/LinearLayoutParameter.h"

#include "base/RefPtr.h"

namespace cocos2d {
namespace ui {

LinearLayoutParameter* LinearLayoutParameter::create() {
    return cocos2d::create<LinearLayoutParameter>();
}

LayoutParameter* LinearLayoutParameter::createCloneInstance() {
    return create();
}

void LinearLayoutParameter::copyProperties(LayoutParameter* model) {
    LayoutParameter::copyProperties(model);
    // A model of another kind leaves the gravity as it was.
    if (auto* linear = dynamic_cast<LinearLayoutParameter*>(model)) {
        _linearGravity = linear->_linearGravity;
    }
}

}  // namespace ui
}  // namespace cocos2d
