// Placement in a linear layout: a margin and, across the layout's direction, a gravity (a
// vertical layout honours LEFT, RIGHT and CENTER_HORIZONTAL, a horizontal one TOP, BOTTOM and
// CENTER_VERTICAL; NONE keeps the layout's default, left or top).
#pragma once

#include "ui/LayoutParameter.h"

namespace cocos2d {
namespace ui {

class LinearLayoutParameter : public LayoutParameter {
  public:
    enum class LinearGravity { NONE, LEFT, TOP, RIGHT, BOTTOM, CENTER_VERTICAL, CENTER_HORIZONTAL };

    static LinearLayoutParameter* create();

    void setGravity(LinearGravity gravity) { _linearGravity = gravity; }
    LinearGravity getGravity() const { return _linearGravity; }

  protected:
    friend class cocos2d::CreateAccess;
    LinearLayoutParameter() { _layoutParameterType = Type::LINEAR; }
    LayoutParameter* createCloneInstance() override;
    void copyProperties(LayoutParameter* model) override;

    LinearGravity _linearGravity = LinearGravity::NONE;
};

}  // namespace ui
}  // namespace cocos2d
