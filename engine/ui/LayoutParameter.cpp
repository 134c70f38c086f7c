/*
 * Copies a parameter in two steps: createCloneInstance makes the object, then copyProperties fills
 * in the margin; clone gives null when no object could be made.
 */
#include "ui/LayoutParameter.h"

#include "base/RefPtr.h"

namespace cocos2d {
namespace ui {

LayoutParameter* LayoutParameter::create() {
    return cocos2d::create<LayoutParameter>();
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
