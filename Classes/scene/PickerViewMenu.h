#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "2d/HeldChild.h"
#include "base/RefPtr.h"
#include "base/WheelNotches.h"

#include "scene/MenuLayer.h"
#include "ui/ScrollView.h"
#include "ui/Widget.h"

namespace cocos2d {
class DrawNode;
class Ref;
namespace ui {
class ListView;
}
}  // namespace cocos2d

class PickerViewMenu;

// Where a picker's rows come from. There is no picker argument: an implementer that opens
// several pickers remembers which one is open. Asked only while the picker builds its wheels.
class PickerViewDataSource {
  public:
    virtual unsigned numberOfComponents() = 0;
    virtual unsigned numberOfRowsInComponent(unsigned component) = 0;
    virtual std::string titleForRow(unsigned component, unsigned row) = 0;
    // Packed 0xRRGGBB.
    virtual uint32_t colorForRow(unsigned /*component*/, unsigned /*row*/) { return 0xFFFFFF; }

  protected:
    ~PickerViewDataSource() = default;
};

// Told the final rows whenever the picker leaves the screen: when it closes, however that
// happens, and when another panel is pushed over it. The rows are in selectedRows().
class PickerViewDelegate {
  public:
    virtual void pickerViewDidSelect(PickerViewMenu* picker) = 0;

  protected:
    ~PickerViewDelegate() = default;
};

// Touch state of one wheel.
struct PickerWheelState {
    bool touching = false;
    bool dragged = false;
    int64_t touchBeganMs = 0;
    float touchBeganOffsetY = 0.0f;
    // The mouse wheel turns the wheel a row a notch; the row it is heading for, -1 for none.
    cocos2d::WheelNotches mouseWheel;
    int32_t mouseWheelTarget = -1;
};

// The wheel picker: one vertical wheel per component, each five rows high, with a translucent
// band across the middle row marking the choice. There is no confirm button: leaving the
// screen is the confirmation. A drag turns a wheel; a short tap on a row brings it under the
// band; the mouse wheel over a wheel turns it one row a notch.
//
// The wheels are rebuilt from the data source in every layout pass of the panel (the wheel
// row stays the panel's last row: the wheels stand on the bottom margin). Subclasses declare
// their rows, which go above the wheels.
//
// Main thread only.
class PickerViewMenu : public MenuLayer {
  public:
    static constexpr int kVisibleRows = 5;

    // Pushes a new picker above the open panels, its rows from `dataSource` and its choice told
    // to `delegate`, with `rows` under the band; null when it could not be made. Without rows,
    // the caller selects them once the push has built the wheels.
    static PickerViewMenu* open(PickerViewDataSource* dataSource, PickerViewDelegate* delegate,
                                const std::vector<int32_t>& rows);
    static PickerViewMenu* open(PickerViewDataSource* dataSource, PickerViewDelegate* delegate);

    PickerViewMenu();
    ~PickerViewMenu() override;

    bool init() override;
    void onEnter() override;
    // Stores the rows under the band and tells the delegate, every time the picker leaves.
    void onExit() override;
    void visit(cocos2d::Renderer* renderer, const cocos2d::Mat4& parentTransform,
               uint32_t parentFlags) override;
    // Rebuilds every wheel for the wheel row; lays any other row out as a menu row.
    void layoutRow(cocos2d::ui::Layout* row) override;
    void updateLayout() override;

    void setDataSource(PickerViewDataSource* dataSource) { dataSource_ = dataSource; }
    void setDelegate(PickerViewDelegate* delegate) { delegate_ = delegate; }
    // The next build starts every wheel at row 0, unless selectRows comes first.
    void reloadAllComponents();
    // One row per component. Built wheels scroll to a changed row in 0.5 s (rows past a
    // wheel's end, and negative ones, are ignored); before a build the rows are stored and
    // the build clamps them.
    void selectRows(const std::vector<int32_t>& rows);
    // The rows given to selectRows, or once the picker has left the screen, the rows that were
    // under the band then.
    std::vector<int32_t> selectedRows() const { return selection_; }
    // The rows under the band now, one per wheel of the last build.
    std::vector<int32_t> currentRows() const;

    void onWheelScrollEvent(cocos2d::Ref* sender, cocos2d::ui::ScrollView::EventType type);
    void onWheelTouchEvent(cocos2d::Ref* sender, cocos2d::ui::Widget::TouchEventType type);
    // Mouse-wheel steps over wheel `component` (> 0 turned away from the user: earlier rows).
    void onWheelMouseWheel(unsigned component, float steps);

    unsigned getComponentCount() const { return componentCount_; }
    std::vector<cocos2d::ui::ListView*> getWheels() const { return cocos2d::heldChildren(wheels_); }
    cocos2d::ui::Layout* getWheelRow() const { return wheelRow_.get(); }
    cocos2d::DrawNode* getSelectionBand() const { return selectionBand_.get(); }

  private:
    void removeWheels();
    // The row nearest the middle of a wheel's view, 0 without rows.
    static int32_t centreRow(cocos2d::ui::ListView* wheel);
    // The wheel of the last build that sent an event, or -1.
    int wheelIndexOf(cocos2d::Ref* sender) const;

    unsigned componentCount_ = 0;
    cocos2d::RefPtr<cocos2d::ui::Layout> wheelRow_;
    cocos2d::RefPtr<cocos2d::DrawNode> selectionBand_;
    bool reloadPending_ = true;
    int32_t visibleRowCount_ = kVisibleRows;
    std::vector<std::vector<std::string>> rowTitles_;
    std::vector<std::vector<uint32_t>> rowColors_;
    std::vector<cocos2d::RefPtr<cocos2d::ui::ListView>> wheels_;  // each a child while held
    std::vector<int32_t> selection_;
    std::vector<PickerWheelState> wheelStates_;
    PickerViewDataSource* dataSource_ = nullptr;  // not owned
    PickerViewDelegate* delegate_ = nullptr;      // not owned
};
