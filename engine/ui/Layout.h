// A widget that holds and places other widgets. ABSOLUTE leaves its children where they are
// put; VERTICAL stacks the widget children from the top down and HORIZONTAL lines them up from
// the left, each by its LinearLayoutParameter (margins, and the gravity across the layout's
// direction). A widget added to a linear layout without a linear parameter gets one (zero
// margin, default gravity). A linear layout places its children again at every visit, and at
// once on forceDoLayout; it never changes its own size.
//
// With clipping on, the children are cut to the layout's box (the scissor test, intersected
// with any clipping above), and touches outside the box do not reach them. Both clipping types
// clip with the scissor test: the engine clips only upright boxes.
#pragma once

#include "ui/ScissorClip.h"
#include "ui/Widget.h"

namespace cocos2d {
namespace ui {

class Layout : public Widget {
  public:
    enum class Type { ABSOLUTE, VERTICAL, HORIZONTAL };
    enum class ClippingType { STENCIL, SCISSOR };

    static Layout* create();
    bool init() override;

    void setLayoutType(Type type);
    Type getLayoutType() const { return _layoutType; }
    virtual void setClippingEnabled(bool enabled) { _clippingEnabled = enabled; }
    bool isClippingEnabled() const { return _clippingEnabled; }
    void setClippingType(ClippingType type) { _clippingType = type; }
    ClippingType getClippingType() const { return _clippingType; }
    bool isClippingChildren() const override { return _clippingEnabled; }

    // Places the children now.
    void forceDoLayout();
    // Kept for callers that ask for a layout pass; linear layouts lay out at every visit.
    void requestDoLayout() {}

    void addChild(Node* child) override;
    void addChild(Node* child, int localZOrder) override;
    void addChild(Node* child, int localZOrder, int tag) override;
    void addChild(Node* child, int localZOrder, const std::string& name) override;

    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;

  protected:
    friend class cocos2d::CreateAccess;
    Layout();
    ~Layout() override;

    virtual void doLayout();
    // Visits with the clipping this layout asks for; the node flags are already processed.
    void visitClipped(Renderer* renderer, uint32_t flags);
    Widget* createCloneInstance() override;
    void copySpecialProperties(Widget* model) override;

  private:
    void supplyLayoutParameter(Node* child);
    void doLinearLayout();

    Type _layoutType = Type::ABSOLUTE;
    bool _clippingEnabled = false;
    ClippingType _clippingType = ClippingType::STENCIL;
    ScissorClip _clip;
};

}  // namespace ui
}  // namespace cocos2d
