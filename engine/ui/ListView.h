// A scroll view whose widget children are items stacked from the top of the inner container,
// separated by the items margin and placed across by the gravity. The inner container takes
// the items' height (at least the view's). Other nodes may live in the container too; they are
// not items and are left where they are put, and a list without items keeps the inner
// container size it is given.
//
// Item positions in the view: a ratio of the view's size (0.5, 0.5 is its centre) and an
// anchor point of the item (0.5, 0.5 its centre). Jumps and scrolls to an item place it
// exactly there, also when that is past an end of the content.
#pragma once

#include "ui/ScrollView.h"

namespace cocos2d {
namespace ui {

class ListView : public ScrollView {
  public:
    enum class Gravity { LEFT, RIGHT, CENTER_HORIZONTAL, TOP, BOTTOM, CENTER_VERTICAL };

    static ListView* create();
    bool init() override;

    void pushBackCustomItem(Widget* item);
    void removeItem(std::size_t index);
    Widget* getItem(std::size_t index) const;
    Vector<Widget*>& getItems() { return _items; }
    // -1 when the widget is not an item.
    std::ptrdiff_t getIndex(Widget* item) const;

    void setGravity(Gravity gravity);
    Gravity getGravity() const { return _gravity; }
    void setItemsMargin(float margin);
    float getItemsMargin() const { return _itemsMargin; }

    void jumpToItem(std::size_t itemIndex, const Vec2& positionRatioInView, const Vec2& itemAnchorPoint);
    void scrollToItem(std::size_t itemIndex, const Vec2& positionRatioInView, const Vec2& itemAnchorPoint,
                      float timeInSec = 1.0f);

    // The item whose anchor point lies nearest to a point of the view (view points from its
    // lower-left corner); null without items.
    Widget* getClosestItemToPosition(const Vec2& targetPosition, const Vec2& itemAnchorPoint);
    Widget* getClosestItemToPositionInCurrentView(const Vec2& positionRatioInView,
                                                  const Vec2& itemAnchorPoint);
    Widget* getCenterItemInCurrentView();

    // Widgets become items, at the end.
    void addChild(Node* child) override;
    void addChild(Node* child, int localZOrder) override;
    void addChild(Node* child, int localZOrder, int tag) override;
    void addChild(Node* child, int localZOrder, const std::string& name) override;
    void removeChild(Node* child, bool cleanup = true) override;
    void removeAllChildren() override;
    void removeAllChildrenWithCleanup(bool cleanup) override;

    // Places the items now (also done at every visit).
    void doLayout() override;

  protected:
    friend class cocos2d::CreateAccess;
    ListView();
    ~ListView() override;

    Widget* createCloneInstance() override;
    void copySpecialProperties(Widget* model) override;
    void copyClonedWidgetChildren(Widget* model) override;
    // A wheel step moves the list by its first item and the margin after it.
    float wheelStep() const override;

  private:
    // The container y that puts the item's anchor point at the ratio of the view.
    float containerYForItem(Widget* item, const Vec2& positionRatioInView, const Vec2& itemAnchorPoint) const;

    Vector<Widget*> _items;
    Gravity _gravity = Gravity::CENTER_HORIZONTAL;
    float _itemsMargin = 0.0f;
    bool _itemsChanged = false;
};

}  // namespace ui
}  // namespace cocos2d
