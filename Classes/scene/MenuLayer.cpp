/*
 * Builds a scrolling panel of rows from a background image, a scroll view and a vertical content
 * layout, and keeps its sizes and contents up to date. Changes mostly just raise layoutDirty_;
 * visit, or preferredHeight when the height is wanted earlier, then runs updateLayout and lowers
 * the flag. Rows are plain nodes given to addRow, or rows declared through declareRow, whose
 * RowBuilder adds cells and hangs functions on the cell added last. A refresh asks those functions
 * for texts, looks and values, while a layout asks them for widths and for which cells stand in
 * the row.
 */
#include "scene/MenuLayer.h"

#include <algorithm>
#include <cmath>

#include "2d/Label.h"
#include "base/Director.h"
#include "core/AppState.h"
#include "ui/Button.h"
#include "ui/EditBox.h"
#include "ui/ImageView.h"
#include "ui/Layout.h"
#include "ui/LinearLayoutParameter.h"
#include "ui/ScrollView.h"
#include "ui/Slider.h"
#include "ui/Text.h"

namespace {

using cocos2d::Color3B;
using cocos2d::Size;
using cocos2d::ui::LinearLayoutParameter;
using cocos2d::ui::Margin;
using cocos2d::ui::Widget;

const Color3B kTitleGrey(127, 127, 127);
const Color3B kTitleWhite(255, 255, 255);
// The title colour of a disabled button, and the tint that setWidgetDisabled lays over a whole
// widget.
const Color3B kDisabledGrey(64, 64, 64);
const Color3B kScrollBarColor(192, 192, 192);
constexpr float kScrollBarWidth = 2.0f;
const cocos2d::Vec2 kScrollBarCorner(2.0f, 8.0f);

// The width of a panel that does not give its own.
const PerSize<PanelWidth> kMenuLayerWidths = {
    .byClass = {{.share = 0.75f}, {.share = 0.4f}, {.share = 0.4f}, {.points = 384.0f}},
    .other = {.points = 384.0f},
};

// The height a padded button adds to its title.
constexpr PerSize<float> kButtonPadding = {.byClass = {10.0f, 10.0f, 12.0f, 10.0f}, .other = 10.0f};

// Makes a fresh parameter for each widget: layoutRow writes the gap after a widget into it, so
// widgets sharing one would all get the same margin.
LinearLayoutParameter* centredParameter() {
    LinearLayoutParameter* parameter = LinearLayoutParameter::create();
    parameter->setGravity(LinearLayoutParameter::LinearGravity::CENTER_VERTICAL);
    parameter->setMargin(Margin());
    return parameter;
}

// Null for a node that is no widget or carries no linear parameter; the callers then set no margin
// on it and measure it without one.
LinearLayoutParameter* linearParameterOf(cocos2d::Node* node) {
    auto* widget = dynamic_cast<Widget*>(node);
    if (widget == nullptr) {
        return nullptr;
    }
    return dynamic_cast<LinearLayoutParameter*>(widget->getLayoutParameter());
}

// Edit boxes take whole-number font sizes.
int wholeFontSize(float size) {
    // The fraction is cut off, not rounded: 16.5 becomes 16.
    return static_cast<int>(size);
}

}  // namespace

// ---- The row kit: what a declared row holds ---------------------------------------

enum CellKind : int { TextCell, ButtonCell, SegmentCell, SliderCell, OtherCell };

// One widget of a row with the functions that drive it. An empty function leaves that side of the
// widget alone. width and stands are asked during a layout, the others during a refresh.
struct MenuLayer::DeclaredCell {
    // A plain pointer: the row's held list keeps the widget alive, also while stands keeps it out
    // of the layout.
    Widget* widget = nullptr;
    int kind = OtherCell;
    WidthRule width;
    std::function<std::string()> shows;
    std::function<ButtonLook()> look;
    std::function<bool()> enabled;
    std::function<int()> percent;
    std::function<void()> refresh;
    std::function<bool()> stands;  // null: always in the row
    bool ownWidth = false;         // sized by the font, as a text
};

struct MenuLayer::DeclaredRow {
    // Ids may repeat: rowLayout and rowButton stop at the first row that matches, refreshRow
    // refreshes every one.
    int id = -1;
    int group = 0;
    cocos2d::ui::Layout* layout = nullptr;
    std::vector<DeclaredCell> cells;
    // The row and its widgets, each held once for as long as the row stands.
    cocos2d::Vector<cocos2d::Node*> held;
    // Members pointed at this row's widgets, cleared when the row is dropped.
    std::vector<std::function<void()>> forgets;
};

MenuLayer::MenuLayer() : panelWidths_(kMenuLayerWidths) {}

// Defined here, where DeclaredRow is complete: declared_ owns its rows through unique_ptr, which
// needs the full type to destroy them.
MenuLayer::~MenuLayer() = default;

bool MenuLayer::init() {
    if (!cocos2d::Layer::init()) {
        return false;
    }
    // A fade of the panel, or of the dim layer it stands on, reaches every widget.
    setCascadeOpacityEnabled(true);
    if (background_ == nullptr) {
        // Added before the scroll view at the same z-order, so it is drawn behind the rows.
        background_ = cocos2d::ui::ImageView::create("MenuBackground.png");
        background_->setScale9Enabled(true);
        addChild(background_.get());
    }
    if (scrollView_ == nullptr) {
        scrollView_ = cocos2d::ui::ScrollView::create();
        scrollView_->setDirection(cocos2d::ui::ScrollView::Direction::VERTICAL);
        scrollView_->setBounceEnabled(true);
        scrollView_->setCascadeOpacityEnabled(true);
        scrollView_->setClippingEnabled(true);
        scrollView_->setClippingType(cocos2d::ui::Layout::ClippingType::SCISSOR);
        addChild(scrollView_.get());
    }
    if (contentLayout_ == nullptr) {
        contentLayout_ = cocos2d::ui::Layout::create();
        contentLayout_->setLayoutType(cocos2d::ui::Layout::Type::VERTICAL);
        // The content layout takes no touches itself, so a drag that starts between the widgets is
        // left to the scroll view.
        contentLayout_->setTouchEnabled(false);
        contentLayout_->setCascadeOpacityEnabled(true);
        scrollView_->addChild(contentLayout_.get());
    }
    // Both flags start raised, so the first visit fills in the declared cells and lays the rows
    // out even if nobody changes a setting.
    layoutDirty_ = true;
    needsRefresh_ = true;
    return true;
}

// The refresh runs before the layout because it may add or drop rows and change texts, whose sizes
// the layout measures. Both run before the base class draws the children, so the frame shows the
// new state.
void MenuLayer::visit(cocos2d::Renderer* renderer, const cocos2d::Mat4& parentTransform,
                      uint32_t parentFlags) {
    // A flag raised by the pass that is running is cleared with it; a layout asked for by the
    // refresh is done in this same visit.
    if (needsRefresh_) {
        refreshFromState();
        needsRefresh_ = false;
    }
    if (layoutDirty_) {
        updateLayout();
        layoutDirty_ = false;
    }
    cocos2d::Layer::visit(renderer, parentTransform, parentFlags);
}

// The rows are not laid out here but at the next visit or preferredHeight, so several changes in a
// row cost one layout.
void MenuLayer::setContentSize(const Size& size) {
    cocos2d::Layer::setContentSize(size);
    layoutDirty_ = true;
}

// Depends on the device class and the visible width, not on the panel's present size, so it can be
// asked before the panel has been given one.
float MenuLayer::preferredWidth(int deviceClass) {
    return panelWidths_.at(deviceClass).in(cocos2d::Director::getInstance()->getVisibleSize().width);
}

void MenuLayer::refreshFromState() {
    refreshDeclaredRows();
}

// Runs a pending layout at once, so the controller can measure a panel that has never been drawn.
// It does not refresh: texts count with the strings they hold now. The setContentSize that follows
// in pushPanel raises the flag again, and the rows are then laid out at the final size.
float MenuLayer::preferredHeight() {
    if (layoutDirty_) {
        updateLayout();
        layoutDirty_ = false;
    }
    const float content = contentLayout_ != nullptr ? contentLayout_->getContentSize().height : 0.0f;
    return content + margins_.top + margins_.bottom;
}

// Adds sizes along the layout's direction and takes the largest across it, margins included. A
// horizontal row with children of 40x20 and 60x30 and a right margin of 2.5 on the first measures
// 102.5x30. A null layout, or one that is neither vertical nor horizontal, measures zero.
Size MenuLayer::measureRow(cocos2d::ui::Layout* layout) {
    Size total(0.0f, 0.0f);
    if (layout == nullptr) {
        return total;
    }
    const auto type = layout->getLayoutType();
    if (type != cocos2d::ui::Layout::Type::VERTICAL && type != cocos2d::ui::Layout::Type::HORIZONTAL) {
        return total;
    }
    for (cocos2d::Node* child : layout->getChildren()) {
        auto* nested = dynamic_cast<cocos2d::ui::Layout*>(child);
        // A nested layout is measured from its children, not from the content size it has now, so
        // an empty one counts as zero.
        Size size = nested != nullptr ? measureRow(nested) : child->getContentSize();
        if (LinearLayoutParameter* parameter = linearParameterOf(child)) {
            const Margin& margin = parameter->getMargin();
            size.width += margin.left + margin.right;
            size.height += margin.top + margin.bottom;
        }
        if (type == cocos2d::ui::Layout::Type::VERTICAL) {
            total.height += size.height;
            total.width = std::max(total.width, size.width);
        } else {
            total.width += size.width;
            total.height = std::max(total.height, size.height);
        }
    }
    return total;
}

// The order of the steps matters. The cells that stand are settled first, since the last child
// gets no margin; the fonts come next, since they set the widths of texts and buttons; the
// declared widths come last and build on both.
void MenuLayer::layoutRow(cocos2d::ui::Layout* row) {
    if (row == nullptr) {
        return;
    }
    placeDeclaredCells(row);
    const bool vertical = row->getLayoutType() == cocos2d::ui::Layout::Type::VERTICAL;
    // The gap goes behind a child: below it in a vertical row, to its right in a horizontal one.
    const Margin spaced = vertical ? Margin(0, 0, 0, itemSpacing_) : Margin(0, 0, itemSpacing_, 0);
    const auto& children = row->getChildren();
    for (std::size_t i = 0; i < children.size(); ++i) {
        cocos2d::Node* child = children.at(i);
        if (LinearLayoutParameter* parameter = linearParameterOf(child)) {
            // Written anew at each layout, because a cell that was in the middle may now be the
            // last, and a margin that layoutDeclaredRow took away between segments may be needed
            // again.
            parameter->setMargin(i + 1 == children.size() ? Margin() : spaced);
        }
        // Reaches direct children only; a layout nested in the row matches none of the types
        // handled there.
        applyFontSize(child, true);
    }
    layoutDeclaredRow(row);
}

void MenuLayer::applyFontSize(cocos2d::Node* widget, bool padded) {
    if (auto* button = dynamic_cast<cocos2d::ui::Button*>(widget)) {
        // Done even when the font size is unchanged, as it also resets the button's size to its
        // title, which a refresh may have replaced.
        setButtonFontSize(button, padded, fontSize_);
    } else if (auto* text = dynamic_cast<cocos2d::ui::Text*>(widget)) {
        if (text->getFontSize() != fontSize_) {
            text->setFontSize(fontSize_);
        }
    } else if (auto* box = dynamic_cast<cocos2d::ui::EditBox*>(widget)) {
        box->setFontSize(wholeFontSize(fontSize_));
        box->setPlaceholderFontSize(wholeFontSize(fontSize_));
    }
}

// Works from the inside out: each row gets its final size, then the content layout that stacks
// them, then the scroll range, and last the background. Does nothing until init has made the
// scroll view and the content layout.
void MenuLayer::updateLayout() {
    if (scrollView_ == nullptr || contentLayout_ == nullptr) {
        return;
    }
    const Size panel = getContentSize();
    // What the margins leave for the rows: a 384x400 panel with margins of 5 gives a view of
    // 374x390.
    const Size view(panel.width - margins_.left - margins_.right,
                    panel.height - margins_.top - margins_.bottom);
    scrollView_->setContentSize(view);
    scrollView_->setPosition(cocos2d::Vec2(margins_.left, margins_.bottom));

    const auto& rows = contentLayout_->getChildren();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        cocos2d::Node* row = rows.at(i);
        if (auto* layout = dynamic_cast<cocos2d::ui::Layout*>(row)) {
            layoutRow(layout);
            // Measured only after layoutRow has set the children's fonts, margins and widths,
            // which all count in the size.
            layout->setContentSize(measureRow(layout));
        }
        if (LinearLayoutParameter* parameter = linearParameterOf(row)) {
            parameter->setMargin(i + 1 == rows.size() ? Margin() : Margin(0, 0, 0, rowSpacing_));
        }
    }

    contentLayout_->forceDoLayout();
    // With the anchor at the top-left corner, the position set below is where the top of the first
    // row lands: at 390 for 120 points of rows in a 390-point view, at 600 for 600 points of rows.
    contentLayout_->setAnchorPoint(cocos2d::Vec2(0.0f, 1.0f));
    const Size content = measureRow(contentLayout_.get());
    contentLayout_->setContentSize(content);
    // The rows start at the top of the scroll view, also when they do not fill it.
    contentLayout_->setPosition(cocos2d::Vec2(0.0f, std::max(content.height, view.height)));
    // Needed again after the size change: a vertical layout places its children downwards from its
    // own top edge, which has just moved.
    contentLayout_->forceDoLayout();

    scrollView_->setInnerContainerSize(content);
    // The scroll view enlarges an inner container that is smaller than itself to its own size, so
    // this is true only for rows taller than the view. Rows of 120 in a view of 390 read back as
    // 390 and do not scroll.
    const bool scrolls = scrollView_->getInnerContainerSize().height > view.height;
    scrollView_->setBounceEnabled(scrolls);
    scrollView_->setScrollBarEnabled(scrolls);
    if (scrolls) {
        // Set after enabling, and at each layout that scrolls: the bar objects exist only while
        // scroll bars are enabled, and new ones start with the default style.
        scrollView_->setScrollBarWidth(kScrollBarWidth);
        scrollView_->setScrollBarPositionFromCornerForVertical(kScrollBarCorner);
        scrollView_->setScrollBarColor(kScrollBarColor);
    }

    if (background_ != nullptr) {
        background_->setContentSize(panel);
        // A widget's anchor is its centre by default, hence the half sizes. The image covers the
        // margins too.
        background_->setPosition(cocos2d::Vec2(panel.width / 2.0f, panel.height / 2.0f));
    }
}

// Like the three setters below, it raises the flag only on a real change, so repeating the same
// values costs no layout.
void MenuLayer::setFontSize(float size) {
    if (size != fontSize_) {
        fontSize_ = size;
        layoutDirty_ = true;
    }
}

void MenuLayer::setMargins(const Margin& margins) {
    if (margins != margins_) {
        margins_ = margins;
        layoutDirty_ = true;
    }
}

void MenuLayer::setItemSpacing(float spacing) {
    if (spacing != itemSpacing_) {
        itemSpacing_ = spacing;
        layoutDirty_ = true;
    }
}

void MenuLayer::setRowSpacing(float spacing) {
    if (spacing != rowSpacing_) {
        rowSpacing_ = spacing;
        layoutDirty_ = true;
    }
}

// A row given before init has made the content layout is ignored.
void MenuLayer::addRow(cocos2d::Node* row) {
    if (contentLayout_ != nullptr && row != nullptr) {
        contentLayout_->addChild(row);
        layoutDirty_ = true;
    }
}

// Empties the content layout only. The entries in declared_ stay, with the widgets they hold;
// dropRows is what lets declared rows go.
void MenuLayer::removeAllRows() {
    if (contentLayout_ != nullptr) {
        contentLayout_->removeAllChildrenWithCleanup(true);
        layoutDirty_ = true;
    }
}

// Holds until the next layout, which sets both again by whether the rows overflow the view.
void MenuLayer::setScrollEnabled(bool enabled) {
    if (scrollView_ != nullptr) {
        scrollView_->setBounceEnabled(enabled);
        scrollView_->setScrollBarEnabled(enabled);
    }
}

// The row needs no layout parameter of its own: a linear layout supplies one to a child that lacks
// it when the child is added, and updateLayout writes the row spacing there.
cocos2d::ui::Layout* MenuLayer::createRowLayout() {
    cocos2d::ui::Layout* row = cocos2d::ui::Layout::create();
    row->setLayoutType(cocos2d::ui::Layout::Type::HORIZONTAL);
    row->setCascadeOpacityEnabled(true);
    return row;
}

namespace {

cocos2d::ui::Button* makeButton(const std::string& normal, const std::string& pressed,
                                const std::string& disabled, const std::string& title, float fontSize) {
    cocos2d::ui::Button* button = cocos2d::ui::Button::create(normal, pressed, disabled);
    // Nine-slice scaling keeps the corners of the picture in shape when the layout stretches the
    // button to its share of the row.
    button->setScale9Enabled(true);
    button->setTitleFontName(AppState::kBoldFontPath);
    button->setTitleFontSize(fontSize);
    button->setTitleText(title);
    button->setTitleColor(kTitleGrey);
    button->setCascadeOpacityEnabled(true);
    button->setLayoutParameter(centredParameter());
    const Size titleSize = button->getTitleRenderer()->getContentSize();
    // Half a font size of room on either side of the title, and 5 points of height in all: a 60x20
    // title at size 16 gives 76x25. In a row, layoutRow replaces this with the padding of the
    // device class.
    button->setContentSize(Size(titleSize.width + fontSize, titleSize.height + 5.0f));
    return button;
}

}  // namespace

cocos2d::ui::Button* MenuLayer::createButton(const std::string& title, float fontSize) {
    return makeButton("ButtonUnselected.png", "ButtonSelected.png", "ButtonDisabled.png", title, fontSize);
}

void MenuLayer::setButtonSelected(cocos2d::ui::Button* button, bool selected) {
    if (button == nullptr) {
        return;
    }
    // Undoes an earlier setButtonDisabled. It must come before the style, because setBright(true)
    // puts the normal style back and would wipe out a highlight.
    button->setBright(true);
    button->setEnabled(true);
    button->setBrightStyle(selected ? Widget::BrightStyle::HIGHLIGHT : Widget::BrightStyle::NORMAL);
    button->setTitleColor(selected ? kTitleWhite : kTitleGrey);
}

void MenuLayer::setButtonDisabled(cocos2d::ui::Button* button) {
    if (button == nullptr) {
        return;
    }
    // Passes through the unselected look first, so that no highlight is left under the disabled
    // one.
    setButtonSelected(button, false);
    button->setBright(false);
    button->setEnabled(false);
    button->setBrightStyle(Widget::BrightStyle::NORMAL);
    // Set last, over the grey title colour that setButtonSelected has just given.
    button->setTitleColor(kDisabledGrey);
}

// The font is changed first, since the button's size is taken from the title as it then measures.
// A 60x20 title at size 16 with a padding of 12 gives 76x32, and 76x20 when not padded.
void MenuLayer::setButtonFontSize(cocos2d::ui::Button* button, bool padded, float size) {
    if (button == nullptr) {
        return;
    }
    button->setTitleFontSize(size);
    const Size title = button->getTitleRenderer()->getContentSize();
    const float padding = padded ? kButtonPadding.at(AppState::getInstance()->deviceClass) : 0.0f;
    button->setContentSize(Size(title.width + size, title.height + padding));
}

// Puts the three file names together from the position; the first one for Start is
// SegmentedControlStartUnselected.png. For a value outside 0 to 3 it returns false and leaves the
// strings as they were.
bool MenuLayer::segmentImages(SegmentPosition position, std::string* normal, std::string* pressed,
                              std::string* disabled) {
    // Picked by the numeric value of the position, so this order is tied to the order of
    // SegmentPosition.
    static const char* const kNames[4] = {"Start", "Middle", "End", "Single"};
    const int index = static_cast<int>(position);
    if (index < 0 || index > 3) {
        return false;
    }
    const std::string stem = std::string("SegmentedControl") + kNames[index];
    *normal = stem + "Unselected.png";
    *pressed = stem + "Selected.png";
    *disabled = stem + "Disabled.png";
    return true;
}

// Null for a position outside the four known ones; RowBuilder::add then leaves the cell out.
cocos2d::ui::Button* MenuLayer::createSegmentedButton(const std::string& title, SegmentPosition position,
                                                      float fontSize) {
    std::string normal, pressed, disabled;
    if (!segmentImages(position, &normal, &pressed, &disabled)) {
        return nullptr;
    }
    return makeButton(normal, pressed, disabled, title, fontSize);
}

void MenuLayer::setSegmentPosition(cocos2d::ui::Button* button, SegmentPosition position) {
    std::string normal, pressed, disabled;
    if (button == nullptr || !segmentImages(position, &normal, &pressed, &disabled)) {
        return;
    }
    // Taken before the pictures change and put back afterwards, so the button keeps the width its
    // row gave it.
    const Size size = button->getContentSize();
    button->setScale9Enabled(false);
    button->loadTextures(normal, pressed, disabled);
    button->setScale9Enabled(true);
    button->setContentSize(size);
}

cocos2d::ui::Text* MenuLayer::createText(const std::string& text, float fontSize) {
    cocos2d::ui::Text* label = cocos2d::ui::Text::create(text, AppState::kBoldFontPath, fontSize);
    label->setCascadeOpacityEnabled(true);
    label->setLayoutParameter(centredParameter());
    return label;
}

// Null when the box cannot be created. It is made one font size wide and then grows by another: at
// size 16 it starts as 16x21 and ends as 32x26.
cocos2d::ui::EditBox* MenuLayer::createEditBox(const std::string& text, const std::string& placeholder,
                                               float fontSize) {
    cocos2d::ui::EditBox* box =
        cocos2d::ui::EditBox::create(Size(fontSize, fontSize + 5.0f), "sliderwhite.png");
    if (box == nullptr) {
        return nullptr;
    }
    box->setCascadeOpacityEnabled(true);
    box->setText(text);
    box->setPlaceHolder(placeholder);
    box->setPlaceholderFont(AppState::kBoldFontPath, wholeFontSize(fontSize));
    box->setPlaceholderFontColor(Color3B(166, 166, 166));
    box->setFont(AppState::kBoldFontPath, wholeFontSize(fontSize));
    box->setFontColor(cocos2d::Color4B(0, 0, 0, 255));
    box->setLayoutParameter(centredParameter());
    const Size size = box->getContentSize();
    box->setContentSize(Size(size.width + fontSize, size.height + 5.0f));
    return box;
}

cocos2d::ui::Slider* MenuLayer::createSlider() {
    cocos2d::ui::Slider* slider = cocos2d::ui::Slider::create();
    slider->loadBarTexture("sliderwhite.png");
    slider->loadSlidBallTextures("balldarkblue.png");
    slider->loadProgressBarTexture("sliderlightblue.png");
    slider->setScale9Enabled(true);
    slider->setCascadeOpacityEnabled(true);
    // Read after the textures are loaded, because the height comes from them. The width of 100 is
    // just a start; in a declared row the layout replaces it with the slider's share.
    const float height = slider->getVirtualRendererSize().height;
    slider->setContentSize(Size(100.0f, height));
    slider->setPercent(50);
    slider->setLayoutParameter(centredParameter());
    return slider;
}

void MenuLayer::setWidgetDisabled(Widget* widget, bool disabled) {
    if (widget == nullptr) {
        return;
    }
    widget->setBright(!disabled);
    widget->setEnabled(!disabled);
    // White is the neutral tint: it shows the widget in its own colours again.
    widget->setColor(disabled ? kDisabledGrey : kTitleWhite);
}

void MenuLayer::setWidgetWidth(Widget* widget, float width) {
    if (widget != nullptr) {
        widget->setContentSize(Size(width, widget->getContentSize().height));
    }
}

// ---- The row kit -------------------------------------------------------------------

float MenuLayer::textWidth(const std::string& text, float fontSize) {
    // Measures with a throwaway label in the same font as the rows, so the result matches what
    // createText would take up. The label is autoreleased and goes by itself.
    return createText(text, fontSize)->getContentSize().width;
}

void MenuLayer::setButtonLook(cocos2d::ui::Button* button, ButtonLook look) {
    if (look == ButtonLook::Disabled) {
        setButtonDisabled(button);
    } else {
        setButtonSelected(button, look == ButtonLook::Selected);
    }
}

// With built false it returns a builder without a row, on which each call does nothing, so a panel
// can leave a row out without breaking its chain of calls. Otherwise the row is added at the
// bottom, but above lastRow_ when that one stands in the content layout.
MenuLayer::RowBuilder MenuLayer::declareRow(bool built, int id, int group) {
    if (!built) {
        return RowBuilder(this, nullptr);
    }
    auto row = std::make_unique<DeclaredRow>();
    row->id = id;
    row->group = group;
    row->layout = createRowLayout();
    row->held.pushBack(row->layout);
    if (lastRow_ != nullptr && lastRow_->getParent() == contentLayout_) {
        const cocos2d::RefPtr<cocos2d::ui::Layout> last = lastRow_;  // held while off its parent
        // Taken out and added again behind the new row, which keeps it at the bottom. Without
        // cleanup it keeps its listeners.
        last->removeFromParentAndCleanup(false);
        addRow(row->layout);
        addRow(last.get());
    } else {
        addRow(row->layout);
    }
    declared_.push_back(std::move(row));
    // The builder points at the row itself, which stays where it is when declared_ grows; it is
    // valid until dropRows removes that row.
    return RowBuilder(this, declared_.back().get());
}

// Each row leaves the screen first, then its forgets clear the members that point at its widgets,
// and the erase releases the widgets last, so no forget runs after its widgets are gone.
void MenuLayer::dropRows(int group) {
    for (auto it = declared_.begin(); it != declared_.end();) {
        if ((*it)->group != group) {
            ++it;
            continue;
        }
        (*it)->layout->removeFromParentAndCleanup(true);
        for (const auto& forget : (*it)->forgets) {
            forget();
        }
        it = declared_.erase(it);
        layoutDirty_ = true;
    }
}

bool MenuLayer::hasRows(int group) const {
    return std::any_of(declared_.begin(), declared_.end(),
                       [group](const auto& row) { return row->group == group; });
}

cocos2d::ui::Layout* MenuLayer::rowLayout(int id) const {
    for (const auto& row : declared_) {
        if (row->id == id) {
            return row->layout;
        }
    }
    return nullptr;
}

// The index counts buttons and segments only, standing or not: in a row of text, button, slider
// and segment, index 1 is the segment. An index past the last one gives null, without a look at
// later rows of the same id.
cocos2d::ui::Button* MenuLayer::rowButton(int id, int index) const {
    for (const auto& row : declared_) {
        if (row->id != id) {
            continue;
        }
        for (const DeclaredCell& cell : row->cells) {
            // The kind is tested first, so the index goes down only at cells that are buttons.
            if ((cell.kind == ButtonCell || cell.kind == SegmentCell) && index-- == 0) {
                return static_cast<cocos2d::ui::Button*>(cell.widget);
            }
        }
        return nullptr;
    }
    return nullptr;
}

// Null for a row that was given to addRow directly, which is how the two functions below leave
// such rows alone.
MenuLayer::DeclaredRow* MenuLayer::declaredRowOf(cocos2d::ui::Layout* layout) const {
    auto it = std::find_if(declared_.begin(), declared_.end(),
                           [layout](const auto& row) { return row->layout == layout; });
    return layout == nullptr || it == declared_.end() ? nullptr : it->get();
}

namespace {

// A cell without a function is in its row at all times.
bool standing(const std::function<bool()>& stands) {
    return !stands || stands();
}

}  // namespace

// Makes the row's children the cells that stand now, in the order they were declared: of A, B and
// C with B not standing, A and C remain. A widget taken out lives on in the row's held list.
void MenuLayer::placeDeclaredCells(cocos2d::ui::Layout* layout) {
    const DeclaredRow* row = declaredRowOf(layout);
    if (row == nullptr) {
        return;
    }
    std::vector<Widget*> standingWidgets;
    for (const DeclaredCell& cell : row->cells) {
        if (standing(cell.stands)) {
            standingWidgets.push_back(cell.widget);
        }
    }
    const auto& children = layout->getChildren();
    // A row that already has the right children in the right order is left untouched.
    bool same = children.size() == standingWidgets.size();
    for (std::size_t i = 0; same && i < standingWidgets.size(); ++i) {
        same = children.at(i) == standingWidgets[i];
    }
    if (same) {
        return;
    }
    // Without cleanup: a widget taken out keeps its listeners for when it stands again.
    layout->removeAllChildrenWithCleanup(false);
    for (Widget* widget : standingWidgets) {
        layout->addChild(widget);
    }
}

// Gives the standing cells their widths. A cell with a width rule gets what the rule returns, a
// text or an ownWidth cell keeps the width it has, and the others divide the rest equally. Returns
// false for a row that was not declared.
bool MenuLayer::layoutDeclaredRow(cocos2d::ui::Layout* layout) {
    const DeclaredRow* row = declaredRowOf(layout);
    if (row == nullptr) {
        return false;
    }
    std::vector<const DeclaredCell*> cells;
    for (const DeclaredCell& cell : row->cells) {
        if (standing(cell.stands)) {
            cells.push_back(&cell);
        }
    }
    const RowMetrics metrics{getContentSize().width - margins_.left - margins_.right, itemSpacing_,
                             fontSize_};
    // Widths of their own first; what is left of the row, less the gaps, is shared by the rest.
    float taken = 0.0f;
    int gaps = 0;
    int sharing = 0;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const DeclaredCell& cell = *cells[i];
        if (i + 1 < cells.size()) {
            // Neighbouring segments touch, so that they look like one control: the margin
            // layoutRow has just set is taken back and no gap is counted.
            if (cell.kind == SegmentCell && cells[i + 1]->kind == SegmentCell) {
                if (LinearLayoutParameter* parameter = linearParameterOf(cell.widget)) {
                    parameter->setMargin(Margin());
                }
            } else {
                ++gaps;
            }
        }
        if (cell.width) {
            const float width = cell.width(metrics);
            if (cell.kind == TextCell) {
                // A text otherwise sizes itself to its string and would not keep the width set
                // below.
                cell.widget->ignoreContentAdaptWithSize(false);
            }
            setWidgetWidth(cell.widget, width);
            taken += width;
        } else if (cell.kind == TextCell || cell.ownWidth) {
            taken += cell.widget->getContentSize().width;
        } else {
            ++sharing;
        }
    }
    if (sharing > 0) {
        // With 384 points inside, a text of 80, two buttons and a spacing of 2.5, the two gaps
        // take 5 and each button gets (384 - 85) / 2 = 149.5. Three segments alone have no gaps
        // and get 128 each.
        const float each = (metrics.inner - (taken + static_cast<float>(gaps) * metrics.spacing)) /
                           static_cast<float>(sharing);
        for (const DeclaredCell* cell : cells) {
            // Must pick exactly the cells the loop above counted in sharing, or the shares no
            // longer add up to the row's width.
            if (!cell->width && cell->kind != TextCell && !cell->ownWidth) {
                setWidgetWidth(cell->widget, each);
            }
        }
    }
    return true;
}

void MenuLayer::refreshDeclaredRows() {
    for (const auto& row : declared_) {
        refreshCells(*row);
    }
}

// Works at once instead of at the next visit, for a change that touches a single row.
void MenuLayer::refreshRow(int id) {
    for (const auto& row : declared_) {
        if (row->id == id) {
            refreshCells(*row);
        }
    }
}

// Sets contents only and asks for no layout, so widths and standing cells change when the next
// layout runs.
void MenuLayer::refreshCells(const DeclaredRow& row) {
    for (const DeclaredCell& cell : row.cells) {
        // The cast relies on the kind alone: a cell may be added as ButtonCell or SegmentCell only
        // with a real Button.
        auto* button = cell.kind == ButtonCell || cell.kind == SegmentCell
                           ? static_cast<cocos2d::ui::Button*>(cell.widget)
                           : nullptr;
        if (cell.shows) {
            if (button != nullptr) {
                button->setTitleText(cell.shows());
            } else if (auto* text = dynamic_cast<cocos2d::ui::Text*>(cell.widget)) {
                text->setString(cell.shows());
            }
        }
        if (cell.look && button != nullptr) {
            setButtonLook(button, cell.look());
        }
        // Comes after the look, so on a button that has both, this one decides whether it takes
        // touches.
        if (cell.enabled) {
            setWidgetDisabled(cell.widget, !cell.enabled());
        }
        if (cell.percent) {
            if (auto* slider = dynamic_cast<cocos2d::ui::Slider*>(cell.widget)) {
                slider->setPercent(cell.percent());
            }
        }
        // Runs last, so it sees and may override what the cell's other functions have set.
        if (cell.refresh) {
            cell.refresh();
        }
    }
}

// Adds nothing when the row was not built or the widget is null. The widget goes both into held,
// which keeps it alive, and into the layout, which shows it.
MenuLayer::RowBuilder& MenuLayer::RowBuilder::add(Widget* widget, int kind) {
    if (row_ == nullptr || widget == nullptr) {
        return *this;
    }
    DeclaredCell cell;
    cell.widget = widget;
    cell.kind = kind;
    row_->cells.push_back(std::move(cell));
    row_->held.pushBack(widget);
    row_->layout->addChild(widget);
    return *this;
}

Widget* MenuLayer::RowBuilder::last() const {
    return row_ != nullptr && !row_->cells.empty() ? row_->cells.back().widget : nullptr;
}

// Points into the cells vector, so it is good only until the next cell is added.
MenuLayer::DeclaredCell* MenuLayer::RowBuilder::lastCell() const {
    return row_ != nullptr && !row_->cells.empty() ? &row_->cells.back() : nullptr;
}

void MenuLayer::RowBuilder::forgetOnDrop(std::function<void()> forget) {
    if (row_ != nullptr) {
        row_->forgets.push_back(std::move(forget));
    }
}

namespace {

void onTouchEnded(Widget* widget, std::function<void()> action) {
    // ENDED comes only for a release on the widget; a finger or mouse that slides off first gives
    // CANCELED, and nothing happens.
    widget->addTouchEventListener([action = std::move(action)](cocos2d::Ref*, Widget::TouchEventType type) {
        if (type == Widget::TouchEventType::ENDED && action) {
            action();
        }
    });
}

}  // namespace

MenuLayer::RowBuilder& MenuLayer::RowBuilder::text(const std::string& text) {
    // The row is checked before anything is created, here and in the calls below that build a
    // widget, so a row that was not built costs none.
    return row_ == nullptr ? *this : add(createText(text, panel_->getFontSize()), TextCell);
}

MenuLayer::RowBuilder& MenuLayer::RowBuilder::button(const std::string& title,
                                                     std::function<void()> onPress) {
    if (row_ == nullptr) {
        return *this;
    }
    cocos2d::ui::Button* button = createButton(title, panel_->getFontSize());
    onTouchEnded(button, std::move(onPress));
    return add(button, ButtonCell);
}

MenuLayer::RowBuilder& MenuLayer::RowBuilder::segment(const std::string& title, SegmentPosition position,
                                                      std::function<void()> onPress) {
    if (row_ == nullptr) {
        return *this;
    }
    cocos2d::ui::Button* button = createSegmentedButton(title, position, panel_->getFontSize());
    if (button != nullptr) {
        onTouchEnded(button, std::move(onPress));
    }
    return add(button, SegmentCell);
}

MenuLayer::RowBuilder& MenuLayer::RowBuilder::slider(std::function<void(int percent)> onChange) {
    if (row_ == nullptr) {
        return *this;
    }
    cocos2d::ui::Slider* slider = createSlider();
    // The listener holds its slider by plain pointer. The slider owns the listener, so the pointer
    // cannot outlast it, and a counted reference would keep the slider alive for good.
    slider->addEventListener(
        [slider, onChange = std::move(onChange)](cocos2d::Ref*, cocos2d::ui::Slider::EventType type) {
            if (type == cocos2d::ui::Slider::EventType::ON_PERCENTAGE_CHANGED && onChange) {
                onChange(slider->getPercent());
            }
        });
    return add(slider, SliderCell);
}

MenuLayer::RowBuilder& MenuLayer::RowBuilder::widget(Widget* widget) {
    return add(widget, OtherCell);
}

// Adds one button per title and ties its look to the index: when chosen returns 1, the second
// button is the selected one. A press only calls choose; the looks follow at the next refresh. A
// modifier chained after this reaches the last button alone.
MenuLayer::RowBuilder& MenuLayer::RowBuilder::choice(const std::vector<std::string>& titles,
                                                     std::function<void(int index)> choose,
                                                     std::function<int()> chosen,
                                                     std::function<bool()> enabled) {
    for (std::size_t i = 0; i < titles.size(); ++i) {
        const int index = static_cast<int>(i);
        button(titles[i], [choose, index] { choose(index); });
        // Must follow the button call, since look applies to the cell added last. An empty enabled
        // function counts as enabled.
        look([chosen, enabled, index] { return lookOf(!enabled || enabled(), chosen() == index); });
    }
    return *this;
}

// Like the modifiers below, it acts on the cell added last and does nothing on a row that is empty
// or was not built. The rule is asked again at each layout, so it can follow the panel's width and
// font size.
MenuLayer::RowBuilder& MenuLayer::RowBuilder::width(WidthRule rule) {
    if (DeclaredCell* cell = lastCell()) {
        cell->width = std::move(rule);
    }
    return *this;
}

// Keeps a button as wide as its title plus one font size, 76 for a title of 60 at size 16, while
// the other cells share what is left. A width rule on the same cell takes precedence.
MenuLayer::RowBuilder& MenuLayer::RowBuilder::ownWidth() {
    if (DeclaredCell* cell = lastCell()) {
        cell->ownWidth = true;
    }
    return *this;
}

// Used for buttons and texts; refreshCells skips it for other widgets.
MenuLayer::RowBuilder& MenuLayer::RowBuilder::shows(std::function<std::string()> text) {
    if (DeclaredCell* cell = lastCell()) {
        cell->shows = std::move(text);
    }
    return *this;
}

MenuLayer::RowBuilder& MenuLayer::RowBuilder::look(std::function<ButtonLook()> look) {
    if (DeclaredCell* cell = lastCell()) {
        cell->look = std::move(look);
    }
    return *this;
}

MenuLayer::RowBuilder& MenuLayer::RowBuilder::look(ButtonLook look) {
    // Wrapped in a function, so each refresh sets the same look again.
    return this->look([look] { return look; });
}

// Stored as the cell's look, so it replaces one given earlier, and a later look replaces it.
MenuLayer::RowBuilder& MenuLayer::RowBuilder::selectedWhen(std::function<bool()> selected) {
    return look(
        [selected = std::move(selected)] { return selected() ? ButtonLook::Selected : ButtonLook::Normal; });
}

// Works on any kind of widget by tinting it, unlike the Disabled look, which is for buttons and
// recolours the title.
MenuLayer::RowBuilder& MenuLayer::RowBuilder::enabledWhen(std::function<bool()> enabled) {
    if (DeclaredCell* cell = lastCell()) {
        cell->enabled = std::move(enabled);
    }
    return *this;
}

MenuLayer::RowBuilder& MenuLayer::RowBuilder::percent(std::function<int()> percent) {
    if (DeclaredCell* cell = lastCell()) {
        cell->percent = std::move(percent);
    }
    return *this;
}

MenuLayer::RowBuilder& MenuLayer::RowBuilder::refresh(std::function<void()> refresh) {
    if (DeclaredCell* cell = lastCell()) {
        cell->refresh = std::move(refresh);
    }
    return *this;
}

// Asked by layouts, not by refreshes, so a change shows once a layout runs. One layout asks twice,
// in placeDeclaredCells and in layoutDeclaredRow, and both answers must agree or the widths are
// shared among the wrong cells.
MenuLayer::RowBuilder& MenuLayer::RowBuilder::standsWhen(std::function<bool()> stands) {
    if (DeclaredCell* cell = lastCell()) {
        cell->stands = std::move(stands);
    }
    return *this;
}

// Applied at once and to texts only. It shows when the text is wider than its string, as with a
// width rule.
MenuLayer::RowBuilder& MenuLayer::RowBuilder::align(cocos2d::TextHAlignment alignment) {
    if (auto* text = dynamic_cast<cocos2d::ui::Text*>(last())) {
        text->setTextHorizontalAlignment(alignment);
    }
    return *this;
}
