#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "2d/Layer.h"
#include "base/RefPtr.h"
#include "base/TextAlignment.h"
#include "base/Vector.h"
#include "core/PerSize.h"
#include "scene/PanelWidth.h"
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

// How a refresh shows a button.
enum class ButtonLook { Normal, Selected, Disabled };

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
// The row kit: a panel declares each row once, in init, with declareRow(): its widgets left to
// right, what each does when used and what it shows. The layout pass then sizes the widgets of
// every declared row (a text, or a widget told so, keeps its own width unless given one; every
// other widget shares what is left of the row; touching segments stand without a gap), and the
// refresh writes what each widget shows, row by row in the declared order. The panel holds the
// rows and their widgets until it goes, or until it drops a group of them.
//
// Main thread only.
class MenuLayer : public cocos2d::Layer {
  public:
    // What a row's width rules are given: the row's inner width, the item spacing, the font size.
    struct RowMetrics {
        float inner;
        float spacing;
        float fontSize;
    };
    using WidthRule = std::function<float(const RowMetrics&)>;
    class RowBuilder;

    MenuLayer();
    ~MenuLayer() override;

    bool init() override;
    void visit(cocos2d::Renderer* renderer, const cocos2d::Mat4& parentTransform,
               uint32_t parentFlags) override;
    // Always marks the layout dirty, also for the same size.
    void setContentSize(const cocos2d::Size& size) override;

    // The panel's width for an interface-metrics class, from its width table.
    virtual float preferredWidth(int deviceClass);
    // Spaces the row's widgets by the item spacing and gives them the panel's font size; sizes
    // the widgets of a declared row.
    virtual void layoutRow(cocos2d::ui::Layout* row);
    // Lays the whole panel out for its content size.
    virtual void updateLayout();
    // Writes the model's current values into the controls: here what the declared rows show.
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

    // ---- The row kit ---------------------------------------------------------
    // A new row at the bottom of the panel. `id` names it for rowButton and rowLayout; rows of one
    // `group` are dropped together. A row not `built` takes its declaration and makes nothing.
    RowBuilder declareRow(bool built = true, int id = -1, int group = 0);
    // Rows declared from now on go above `row`, which stays the panel's last (not held here).
    void keepRowLast(cocos2d::ui::Layout* row) { lastRow_ = row; }
    // Removes the rows of a group from the panel; the members they filled become null.
    void dropRows(int group);
    bool hasRows(int group) const;
    // The declared row of an id (null when it was not built), and its index-th button.
    cocos2d::ui::Layout* rowLayout(int id) const;
    cocos2d::ui::Button* rowButton(int id, int index) const;
    // Writes what the declared row of an id shows, at once.
    void refreshRow(int id);
    // The number of declared rows built.
    int declaredRowCount() const { return static_cast<int>(declared_.size()); }
    // The width of a text of `text` at `fontSize` as createText makes it.
    static float textWidth(const std::string& text, float fontSize);
    // The look of a button for its two states.
    static ButtonLook lookOf(bool enabled, bool selected) {
        return !enabled ? ButtonLook::Disabled : selected ? ButtonLook::Selected : ButtonLook::Normal;
    }
    static void setButtonLook(cocos2d::ui::Button* button, ButtonLook look);

    cocos2d::ui::ImageView* getBackground() const { return background_.get(); }
    cocos2d::ui::ScrollView* getScrollView() const { return scrollView_.get(); }
    cocos2d::ui::Layout* getContentLayout() const { return contentLayout_.get(); }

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
    // A panel gives its own widths here (in init); one that does not has MenuLayer's.
    void setPanelWidths(const PerSize<PanelWidth>& widths) { panelWidths_ = widths; }

    float fontSize_ = 10.0f;
    cocos2d::ui::Margin margins_;
    float itemSpacing_ = 5.0f;
    float rowSpacing_ = 5.0f;

  private:
    friend class RowBuilder;
    struct DeclaredCell;
    struct DeclaredRow;
    DeclaredRow* declaredRowOf(cocos2d::ui::Layout* row) const;
    // Puts in a declared row the widgets that stand in it now, in their declared order.
    void placeDeclaredCells(cocos2d::ui::Layout* row);
    // Sizes a declared row's widgets by their width rules; false for a row not declared.
    bool layoutDeclaredRow(cocos2d::ui::Layout* row);
    void refreshDeclaredRows();
    void refreshCells(const DeclaredRow& row);

    PerSize<PanelWidth> panelWidths_;
    std::vector<std::unique_ptr<DeclaredRow>> declared_;
    cocos2d::ui::Layout* lastRow_ = nullptr;
    cocos2d::RefPtr<cocos2d::ui::ImageView> background_;
    cocos2d::RefPtr<cocos2d::ui::ScrollView> scrollView_;
    cocos2d::RefPtr<cocos2d::ui::Layout> contentLayout_;
    bool layoutDirty_ = true;
    bool needsRefresh_ = true;
};

// One row being declared: each call adds a widget at the right end of the row, or tells the
// widget added last what it shows. A builder of a row not built does nothing.
class MenuLayer::RowBuilder {
  public:
    // Widgets, left to right. A press handler runs when a touch ends on its button; a slider's
    // runs on every change of its percent, also one the refresh makes.
    RowBuilder& text(const std::string& text);
    RowBuilder& button(const std::string& title, std::function<void()> onPress);
    RowBuilder& segment(const std::string& title, SegmentPosition position, std::function<void()> onPress);
    RowBuilder& slider(std::function<void(int percent)> onChange);
    RowBuilder& widget(cocos2d::ui::Widget* widget);
    // One button per title, each choosing its index: a press runs `choose(index)`, and the
    // refresh shows selected the button `chosen` names, all greyed out while not `enabled`.
    RowBuilder& choice(const std::vector<std::string>& titles, std::function<void(int index)> choose,
                       std::function<int()> chosen, std::function<bool()> enabled = nullptr);

    // The widget added last: a width of its own (a text then keeps it, whatever it says); or
    // the size the panel's font gives it, as a text has.
    RowBuilder& width(WidthRule rule);
    RowBuilder& ownWidth();
    // The refresh writes: a button's title or a text's string; a button's look; a widget greyed
    // out or not; a slider's percent; then anything else.
    RowBuilder& shows(std::function<std::string()> text);
    RowBuilder& look(std::function<ButtonLook()> look);
    RowBuilder& look(ButtonLook look);
    RowBuilder& selectedWhen(std::function<bool()> selected);
    RowBuilder& enabledWhen(std::function<bool()> enabled);
    RowBuilder& percent(std::function<int()> percent);
    RowBuilder& refresh(std::function<void()> refresh);
    // The layout pass puts the widget in its row only while `stands` says so (the row keeps it).
    RowBuilder& standsWhen(std::function<bool()> stands);
    RowBuilder& align(cocos2d::TextHAlignment alignment);
    // Points `member` at the widget added last while its row stands.
    template <typename W>
    RowBuilder& into(W*& member) {
        if (W* typed = dynamic_cast<W*>(last())) {
            member = typed;
            forgetOnDrop([&member] { member = nullptr; });
        }
        return *this;
    }

  private:
    friend class MenuLayer;
    RowBuilder(MenuLayer* panel, DeclaredRow* row) : panel_(panel), row_(row) {}
    RowBuilder& add(cocos2d::ui::Widget* widget, int kind);
    cocos2d::ui::Widget* last() const;
    DeclaredCell* lastCell() const;
    void forgetOnDrop(std::function<void()> forget);

    MenuLayer* panel_;
    DeclaredRow* row_;  // null: not built
};
