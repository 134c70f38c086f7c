#pragma once

#include <string>

#include "2d/Layer.h"
#include "ui/Margin.h"

namespace cocos2d {
namespace ui {
class Button;
class EditBox;
class ImageView;
class Layout;
class ScrollView;
class Slider;
class Text;
class Widget;
}  // namespace ui
}  // namespace cocos2d

// The place of a button in a segmented control.
enum class SegmentPosition : int { Start = 0, Middle = 1, End = 2, Single = 3 };

// The base of every menu panel: a nine-slice background with a vertical scroll view inset in
// it by the margins; the scroll view holds one vertical content layout whose children are the
// panel's rows (as a rule horizontal row layouts of widgets).
//
// A panel never lays itself out or reads the model at once: setters and control handlers only
// mark it (setNeedsLayout, setNeedsRefresh), and its next visit refreshes first and then lays
// out, so any number of changes in one frame cost one pass.
//
// The static factories build the widgets every menu shares, so that all panels look alike.
//
// Main thread only.
class MenuLayer : public cocos2d::Layer {
  public:
    MenuLayer();
    ~MenuLayer() override;

    bool init() override;
    void visit(cocos2d::Renderer* renderer, const cocos2d::Mat4& parentTransform,
               uint32_t parentFlags) override;
    // Always marks the layout dirty, also for the same size.
    void setContentSize(const cocos2d::Size& size) override;

    // The panel width for an interface-metrics class (0 to 3).
    virtual float preferredWidth(int deviceClass);
    // Spaces the row's widgets by the item spacing and gives them the panel's font size.
    virtual void layoutRow(cocos2d::ui::Layout* row);
    // Lays the whole panel out for its content size.
    virtual void updateLayout();
    // Writes the model's current values into the controls; empty here.
    virtual void refreshFromState();

    void setNeedsLayout() { layoutDirty_ = true; }
    void setNeedsRefresh() { needsRefresh_ = true; }
    bool isLayoutDirty() const { return layoutDirty_; }
    bool isRefreshPending() const { return needsRefresh_; }

    // Runs a due layout at once, then the content's height plus the top and bottom margins.
    float preferredHeight();
    // The size a linear layout needs for its children (nested layouts measured likewise).
    static cocos2d::Size measureRow(cocos2d::ui::Layout* layout);
    // Gives one widget the panel's font size (buttons are resized to their titles).
    void applyFontSize(cocos2d::Node* widget, bool padded);

    float getFontSize() const { return fontSize_; }
    const cocos2d::ui::Margin& getMargins() const { return margins_; }
    float getItemSpacing() const { return itemSpacing_; }
    float getRowSpacing() const { return rowSpacing_; }
    // Each marks the layout dirty only when the value changes.
    void setFontSize(float size);
    void setMargins(const cocos2d::ui::Margin& margins);
    void setItemSpacing(float spacing);
    void setRowSpacing(float spacing);

    void addRow(cocos2d::Node* row);
    void removeAllRows();
    // Bounce and scroll bar together; the next layout sets both again from the content height.
    void setScrollEnabled(bool enabled);

    cocos2d::ui::ImageView* getBackground() const { return background_; }
    cocos2d::ui::ScrollView* getScrollView() const { return scrollView_; }
    cocos2d::ui::Layout* getContentLayout() const { return contentLayout_; }

    // Widget factories: autoreleased widgets for the caller to add to a row.
    static cocos2d::ui::Layout* createRowLayout();
    static cocos2d::ui::Button* createButton(const std::string& title, float fontSize);
    static void setButtonSelected(cocos2d::ui::Button* button, bool selected);
    static void setButtonDisabled(cocos2d::ui::Button* button);
    static void setButtonFontSize(cocos2d::ui::Button* button, bool padded, float size);
    static cocos2d::ui::Button* createSegmentedButton(const std::string& title, SegmentPosition position,
                                                      float fontSize);
    static void setSegmentPosition(cocos2d::ui::Button* button, SegmentPosition position);
    static void setSegmentSelected(cocos2d::ui::Button* button, bool selected) {
        setButtonSelected(button, selected);
    }
    static cocos2d::ui::Text* createText(const std::string& text, float fontSize);
    static cocos2d::ui::EditBox* createEditBox(const std::string& text, const std::string& placeholder,
                                               float fontSize);
    static cocos2d::ui::Slider* createSlider();
    void setWidgetDisabled(cocos2d::ui::Widget* widget, bool disabled);
    static void setWidgetWidth(cocos2d::ui::Widget* widget, float width);

    // The three images of a segment position; false for a value outside Start..Single.
    static bool segmentImages(SegmentPosition position, std::string* normal, std::string* pressed,
                              std::string* disabled);

  protected:
    float fontSize_ = 10.0f;
    cocos2d::ui::Margin margins_;
    float itemSpacing_ = 5.0f;
    float rowSpacing_ = 5.0f;

  private:
    cocos2d::ui::ImageView* background_ = nullptr;   // retained
    cocos2d::ui::ScrollView* scrollView_ = nullptr;  // retained
    cocos2d::ui::Layout* contentLayout_ = nullptr;   // retained
    bool layoutDirty_ = true;
    bool needsRefresh_ = true;
};
