// How a widget wants to be placed by the layout that holds it. The base carries the margin;
// LinearLayoutParameter adds the gravity that linear layouts use.
#pragma once

#include "base/Ref.h"
#include "base/RefPtr.h"
#include "ui/Margin.h"

namespace cocos2d {
namespace ui {

class LayoutParameter : public Ref {
  public:
    enum class Type { NONE, LINEAR };

    static LayoutParameter* create();

    void setMargin(const Margin& margin) { _margin = margin; }
    const Margin& getMargin() const { return _margin; }
    Type getLayoutType() const { return _layoutParameterType; }

    // A new, autoreleased parameter with the same values.
    virtual LayoutParameter* clone();

  protected:
    friend class cocos2d::CreateAccess;
    LayoutParameter() = default;
    virtual LayoutParameter* createCloneInstance();
    virtual void copyProperties(LayoutParameter* model);

    Margin _margin;
    Type _layoutParameterType = Type::NONE;
};

}  // namespace ui
}  // namespace cocos2d
