/*
 * Builds one scrolling wheel per component from a data source and reports the row at the centre of
 * each as the choice. The open functions wire up the data source and delegate before pushing the
 * picker, because the push lays the panel out and that layout builds the wheels in layoutRow. Each
 * build starts from selection_, which selectRows fills and onExit overwrites with the centred rows
 * just before the delegate is told. wheels_ and wheelStates_ share the component index, which is
 * also the wheel's tag, and the event handlers use that to find the state belonging to a sender.
 */
#include "scene/PickerViewMenu.h"

#include <algorithm>
#include <cmath>

#include "2d/DrawNode.h"
#include "base/RefPtr.h"
#include "core/AppState.h"
#include "scene/MenuController.h"
#include "ui/ImageView.h"
#include "ui/Layout.h"
#include "ui/LinearLayoutParameter.h"
#include "ui/ListView.h"
#include "ui/Text.h"

namespace {

using cocos2d::Size;
using cocos2d::Vec2;
using cocos2d::ui::ListView;

// The frame pieces get their order inside the wheel row, while the band and the wheels are
// children of the panel itself. There the wheels' higher order draws the titles over the band
// instead of under its tint.
constexpr int kFrameZOrder = 10;
constexpr int kBandZOrder = 20;
constexpr int kWheelZOrder = 30;
constexpr float kScrollSeconds = 0.5f;
// A notch of the mouse wheel moves a row in this time, short enough for a quick spin.
constexpr float kMouseWheelRowSeconds = 0.12f;
// A touch is a tap when it lasted at most this long and moved the wheel less than kTapTravel.
constexpr int64_t kTapMaxMs = 199;
// In points. Travel of exactly this much already counts as a drag, while a touch of exactly
// kTapMaxMs still counts as a tap.
constexpr float kTapTravel = 4.0f;
// Room a row title keeps from each side of its wheel, inside the frame's edges.
constexpr float kTitleInset = 4.0f;
const cocos2d::Color4F kBandColor(0.0f, 0.6f, 0.937f, 0.5f);

// Scale-9 stretching lets the piece take the wheel's height while it keeps the width of its image.
// layoutRow reads that width back to work out how much room is left for the wheels.
cocos2d::ui::ImageView* framePiece(const char* file, float height) {
    cocos2d::ui::ImageView* image = cocos2d::ui::ImageView::create(file);
    image->setLocalZOrder(kFrameZOrder);
    image->setScale9Enabled(true);
    image->setContentSize(Size(image->getContentSize().width, height));
    return image;
}

// Splits 0xRRGGBB into bytes and makes the colour opaque: 0xFF8000 becomes red 255, green 128,
// blue 0, alpha 255.
cocos2d::Color4B unpack(uint32_t rgb) {
    return cocos2d::Color4B(static_cast<uint8_t>((rgb >> 16) & 0xFF), static_cast<uint8_t>((rgb >> 8) & 0xFF),
                            static_cast<uint8_t>(rgb & 0xFF), 255);
}

// Brings a row's centre to the centre of the wheel.
void scrollWheelTo(ListView* wheel, std::size_t row, float seconds) {
    // A build passes 0 so that a new wheel appears on its row at once; taps, mouse notches and
    // selectRows pass a time and are seen to scroll.
    if (seconds > 0.0f) {
        wheel->scrollToItem(row, Vec2::ANCHOR_MIDDLE, Vec2::ANCHOR_MIDDLE, seconds);
    } else {
        wheel->jumpToItem(row, Vec2::ANCHOR_MIDDLE, Vec2::ANCHOR_MIDDLE);
    }
}

}  // namespace

// The rows are selected after the push. If that has left the layout clean, the wheels already
// exist and scroll to their rows; otherwise the rows are stored for the coming build.
PickerViewMenu* PickerViewMenu::open(PickerViewDataSource* dataSource, PickerViewDelegate* delegate,
                                     const std::vector<int32_t>& rows) {
    PickerViewMenu* picker = open(dataSource, delegate);
    if (picker != nullptr) {
        picker->selectRows(rows);
    }
    return picker;
}

PickerViewMenu* PickerViewMenu::open(PickerViewDataSource* dataSource, PickerViewDelegate* delegate) {
    auto* picker = cocos2d::create<PickerViewMenu>();
    if (picker == nullptr) {
        return nullptr;
    }
    // Both are set before the push: a layout pass without a data source would build an empty frame
    // with no wheels.
    picker->setDataSource(dataSource);
    picker->setDelegate(delegate);
    // Sizing lays the picker out, which asks the data source for its wheels.
    MenuController::getInstance()->addMenu(picker, cocos2d::Rect::ZERO);
    return picker;
}

PickerViewMenu::PickerViewMenu() = default;

// The wheels' listeners hold a plain pointer to this picker, so the wheels are let go before its
// members are destroyed.
PickerViewMenu::~PickerViewMenu() {
    removeWheels();
}

namespace {

// A share wins over points, so the first three classes scale with the screen and the rest stay
// fixed. A share of 0.6 on a visible width of 320 gives 192 points.
const PerSize<PanelWidth> kPickerViewMenuWidths = {
    .byClass = {{.share = 0.6f}, {.share = 0.45f}, {.share = 0.3f}, {.points = 288.0f}},
    .other = {.points = 288.0f},
};

}  // namespace

bool PickerViewMenu::init() {
    if (!MenuLayer::init()) {
        return false;
    }
    setPanelWidths(kPickerViewMenuWidths);
    setScrollEnabled(false);
    wheelRow_ = createRowLayout();
    addRow(wheelRow_.get());
    // The wheels stand on the bottom margin: rows a subclass declares go above them.
    keepRowLast(wheelRow_.get());
    // This one node serves for the picker's whole life; each build clears it and draws the band
    // again at the new size.
    selectionBand_ = cocos2d::DrawNode::create(2.0f);
    addChild(selectionBand_.get(), kBandZOrder);
    return true;
}

void PickerViewMenu::onEnter() {
    MenuLayer::onEnter();
}

// The wheels are read first, then the delegate is told, so selectedRows() already holds the final
// rows inside the callback. The resize gives one entry per wheel of the last build. A wheel still
// turning counts as the row nearest its centre at this moment.
void PickerViewMenu::onExit() {
    selection_.resize(wheelStates_.size());
    for (std::size_t i = 0; i < wheels_.size() && i < selection_.size(); ++i) {
        selection_[i] = centreRow(wheels_[i].get());
    }
    if (delegate_ != nullptr) {
        delegate_->pickerViewDidSelect(this);
    }
    MenuLayer::onExit();
}

void PickerViewMenu::visit(cocos2d::Renderer* renderer, const cocos2d::Mat4& parentTransform,
                           uint32_t parentFlags) {
    MenuLayer::visit(renderer, parentTransform, parentFlags);
}

void PickerViewMenu::updateLayout() {
    MenuLayer::updateLayout();
}

// Nothing is rebuilt here: the flag makes the next build forget the stored rows. If selectRows
// stores rows before that build, it takes the flag back, so they survive.
void PickerViewMenu::reloadAllComponents() {
    setNeedsLayout();
    reloadPending_ = true;
}

void PickerViewMenu::removeWheels() {
    for (cocos2d::RefPtr<ListView>& wheel : wheels_) {
        cocos2d::dropChild(wheel);
    }
    wheels_.clear();
}

void PickerViewMenu::layoutRow(cocos2d::ui::Layout* row) {
    // Rows declared by a subclass go straight to the base. The wheel row carries on into a full
    // rebuild, which replaces the frame pieces, the wheels and their touch state.
    if (row != wheelRow_ && row != nullptr) {
        MenuLayer::layoutRow(row);
        return;
    }
    // 1. Clear.
    if (wheelRow_ != nullptr) {
        wheelRow_->removeAllChildrenWithCleanup(true);
    }
    componentCount_ = 0;
    rowTitles_.clear();
    rowColors_.clear();
    // Without a pending reload the stored rows outlive the rebuild, so a change of size brings the
    // wheels back to selection_. Turning a wheel by hand does not write to selection_.
    if (reloadPending_) {
        selection_.clear();
    }
    removeWheels();
    // The states are dropped along with the wheels, so a touch or a mouse-wheel target from the
    // old build cannot be applied to a new wheel with the same index.
    wheelStates_.clear();

    // 2. Read the data source and keep the stored rows in range.
    if (dataSource_ != nullptr) {
        componentCount_ = dataSource_->numberOfComponents();
        // Rows already stored are kept, added components start at row 0, and entries beyond the
        // last component are cut off.
        selection_.resize(componentCount_, 0);
        for (unsigned c = 0; c < componentCount_; ++c) {
            const unsigned n = dataSource_->numberOfRowsInComponent(c);
            std::vector<std::string> titles;
            std::vector<uint32_t> colors;
            titles.reserve(n);
            colors.reserve(n);
            for (unsigned r = 0; r < n; ++r) {
                titles.push_back(dataSource_->titleForRow(c, r));
                colors.push_back(dataSource_->colorForRow(c, r));
            }
            rowTitles_.push_back(std::move(titles));
            rowColors_.push_back(std::move(colors));
            wheelStates_.emplace_back();
            // With three rows, a stored 7 becomes 2 and a stored -1 becomes 0. A component without
            // rows gets 0, although no such row exists.
            if (n == 0) {
                selection_[c] = 0;
            } else if (selection_[c] < 0 || static_cast<unsigned>(selection_[c]) >= n) {
                // A negative stored row is as far out of range as one past the end.
                selection_[c] = selection_[c] < 0 ? 0 : static_cast<int32_t>(n - 1);
            }
        }
    }

    // 3-5. The frame: a picker without data shows one empty wheel.
    const unsigned frames = std::max(1u, componentCount_);
    const float f = getFontSize();
    const float rowHeight = 1.5f * f;
    // With a font size of 12 a row is 18 high and five rows make 5 * 21 = 105. The band below then
    // runs from 43.5 to 61.5 above the bottom margin, which is the middle of the wheel.
    const float wheelHeight = static_cast<float>(visibleRowCount_) * (rowHeight + 3.0f);
    cocos2d::ui::ImageView* leftEdge = framePiece("left-edge.png", wheelHeight);
    cocos2d::ui::ImageView* rightEdge = framePiece("right-edge.png", wheelHeight);
    float middleEdgeWidth = 0.0f;
    if (wheelRow_ != nullptr) {
        wheelRow_->addChild(leftEdge);
        // The pieces go in as left edge, wheel, middle, wheel and so on to the right edge, so
        // wheel backgrounds land on the odd child indices. The width pass below relies on this
        // order.
        for (unsigned k = 0; k < frames; ++k) {
            wheelRow_->addChild(framePiece("wheel.png", wheelHeight));
            if (k + 1 < frames) {
                cocos2d::ui::ImageView* middle = framePiece("middle-edge.png", wheelHeight);
                middleEdgeWidth = middle->getContentSize().width;
                wheelRow_->addChild(middle);
            }
        }
        wheelRow_->addChild(rightEdge);
    }
    // With a single frame no middle piece is made, so its width is measured on an image that is
    // never added to a parent.
    if (middleEdgeWidth == 0.0f) {
        cocos2d::ui::ImageView* probe = cocos2d::ui::ImageView::create("middle-edge.png");
        middleEdgeWidth = probe->getContentSize().width;
    }

    // 6. The band is drawn anew; the base spaces the row.
    selectionBand_->clear();
    // The base runs before the widths are set, because the margins it may leave on the pieces are
    // cleared afterwards.
    MenuLayer::layoutRow(row);

    // 7-8. The frame pieces join edge to edge.
    const cocos2d::ui::Margin& m = getMargins();
    const float panelWidth = getContentSize().width;
    const float leftWidth = leftEdge->getContentSize().width;
    const float rightWidth = rightEdge->getContentSize().width;
    // What the margins and edges leave is shared equally. A panel of 288 with margins of 10, outer
    // edges of 8 and a middle edge of 4 gives two wheels (288 - 20 - 20) / 2 = 124 each. frames is
    // at least 1, so neither the unsigned subtraction nor the division can go wrong.
    const float wheelWidth =
        (panelWidth - m.left - m.right - ((frames - 1) * middleEdgeWidth + leftWidth + rightWidth)) / frames;
    if (row == wheelRow_ && wheelRow_ != nullptr) {
        const auto& pieces = wheelRow_->getChildren();
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            auto* piece = static_cast<cocos2d::ui::Widget*>(pieces.at(i));
            if (auto* parameter =
                    dynamic_cast<cocos2d::ui::LinearLayoutParameter*>(piece->getLayoutParameter())) {
                // Any margin left here would open gaps between the pieces and shift the frame away
                // from the wheels, whose positions are computed without gaps.
                parameter->setMargin(cocos2d::ui::Margin());
            }
            if (i % 2 == 1) {
                setWidgetWidth(piece, wheelWidth);
            }
        }
    }

    // 9. The band across the middle row.
    selectionBand_->drawSolidRect(Vec2(m.left, (wheelHeight - rowHeight) / 2.0f + m.bottom),
                                  Vec2(panelWidth - m.right, (wheelHeight + rowHeight) / 2.0f + m.bottom),
                                  kBandColor);

    // 10. The wheels, on the panel itself above the frame.
    float x = m.left + leftWidth;
    // x starts past the left margin and edge and moves on by a wheel and a middle edge. With the
    // widths in the example above, the wheels stand at 18 and 146, over their backgrounds in the
    // row.
    for (unsigned c = 0; c < componentCount_; ++c) {
        ListView* wheel = ListView::create();
        wheel->setCascadeOpacityEnabled(true);
        wheel->setDirection(cocos2d::ui::ScrollView::Direction::VERTICAL);
        wheel->setPosition(Vec2(x, m.bottom));
        wheel->setContentSize(Size(wheelWidth, wheelHeight));
        wheel->setAnchorPoint(Vec2::ZERO);
        wheel->setTouchEnabled(true);
        wheel->setBounceEnabled(true);
        wheel->setScrollBarEnabled(false);
        // wheelIndexOf reads this tag back, so it has to equal the wheel's place in wheels_.
        wheel->setTag(static_cast<int>(c));
        wheel->setLocalZOrder(kWheelZOrder);
        wheel->setGravity(ListView::Gravity::RIGHT);
        wheel->setItemsMargin(f * 0.25f);
        wheel->setClippingEnabled(true);
        wheel->setClippingType(cocos2d::ui::Layout::ClippingType::SCISSOR);
        wheel->addEventListener([this](cocos2d::Ref* sender, cocos2d::ui::ScrollView::EventType type) {
            onWheelScrollEvent(sender, type);
        });
        wheel->addTouchEventListener([this](cocos2d::Ref* sender, cocos2d::ui::Widget::TouchEventType type) {
            onWheelTouchEvent(sender, type);
        });
        // The component is captured by value, since the callback runs long after this loop has
        // ended.
        wheel->setWheelCallback([this, c](float steps) { onWheelMouseWheel(c, steps); });
        const std::vector<std::string>& titles = rowTitles_[c];
        for (std::size_t r = 0; r < titles.size(); ++r) {
            cocos2d::ui::Text* text = createText(titles[r], f);
            text->setCascadeOpacityEnabled(true);
            text->setTextColor(unpack(rowColors_[c][r]));
            text->setAnchorPoint(Vec2::ZERO);
            text->setTag(static_cast<int>(r));
            const Size textSize = text->getContentSize();
            // A title wider than its wheel is drawn smaller, whole, rather than cut at both ends.
            const float room = wheelWidth - 2.0f * kTitleInset;
            // In a wheel 124 wide the room is 116, so a title of 232 is drawn at half size. A
            // wheel too narrow to have any room leaves its titles at full size rather than using a
            // zero or negative scale.
            const float fit = textSize.width > room && room > 0.0f ? room / textSize.width : 1.0f;
            text->setScale(fit);
            text->setPosition(
                Vec2((wheelWidth - textSize.width * fit) / 2.0f, (1.0f - fit) * textSize.height / 2.0f));
            cocos2d::ui::Widget* item = cocos2d::ui::Widget::create();
            item->setCascadeOpacityEnabled(true);
            // The item keeps the unscaled text height, so a shrunken title does not upset the
            // spacing of the rows. The text's y offset centres it in that height: at half scale, a
            // 16-high title sits 4 up.
            item->setContentSize(Size(wheelWidth, textSize.height));
            item->addChild(text);
            wheel->pushBackCustomItem(item);
        }
        addChild(wheel, kWheelZOrder);
        wheels_.emplace_back(wheel);
        if (!titles.empty()) {
            // The rows are placed first, because the jump works out its target from their
            // positions.
            wheel->doLayout();
            const auto last = static_cast<int32_t>(titles.size() - 1);
            scrollWheelTo(wheel, static_cast<std::size_t>(std::min(selection_[c], last)), 0.0f);
        }
        x += middleEdgeWidth + wheelWidth;
    }

    // 11.
    reloadPending_ = false;
}

void PickerViewMenu::selectRows(const std::vector<int32_t>& rows) {
    // A clean layout means the wheels match the data source and can be scrolled now. The loop
    // stops at the shortest of the lists, so surplus rows are ignored and wheels without an entry
    // stay where they are.
    if (!isLayoutDirty()) {
        for (std::size_t i = 0; i < rows.size() && i < componentCount_ && i < wheels_.size(); ++i) {
            const std::size_t count = rowTitles_[i].size();
            // Negative rows compare as huge unsigned ones and are ignored with rows past the end.
            if (rows[i] != selection_[i] &&
                static_cast<std::size_t>(static_cast<uint32_t>(rows[i])) < count) {
                selection_[i] = rows[i];
                scrollWheelTo(wheels_[i].get(), static_cast<std::size_t>(rows[i]), kScrollSeconds);
            }
        }
        return;
    }
    // The coming build must not clear what is stored here. The list only grows: storing {4} over
    // {1, 2, 3} gives {4, 2, 3}, and the build trims and clamps the result.
    reloadPending_ = false;
    if (selection_.size() < rows.size()) {
        selection_.resize(rows.size(), 0);
    }
    std::copy(rows.begin(), rows.end(), selection_.begin());
}

// A missing or empty wheel and a failed lookup give 0, the same as the first row, so callers that
// care have to test for rows themselves.
int32_t PickerViewMenu::centreRow(ListView* wheel) {
    if (wheel == nullptr || wheel->getItems().empty()) {
        return 0;
    }
    cocos2d::ui::Widget* item = wheel->getCenterItemInCurrentView();
    const std::ptrdiff_t index = item != nullptr ? wheel->getIndex(item) : -1;
    return index < 0 ? 0 : static_cast<int32_t>(index);
}

std::vector<int32_t> PickerViewMenu::currentRows() const {
    std::vector<int32_t> rows;
    rows.reserve(wheelStates_.size());
    for (std::size_t i = 0; i < wheelStates_.size(); ++i) {
        rows.push_back(i < wheels_.size() ? centreRow(wheels_[i].get()) : 0);
    }
    return rows;
}

// The tag alone is not enough: a wheel from an earlier build may carry the same one. Comparing the
// pointer with the held wheel rejects it, and the handlers then ignore the event.
int PickerViewMenu::wheelIndexOf(cocos2d::Ref* sender) const {
    auto* wheel = dynamic_cast<ListView*>(sender);
    if (wheel == nullptr) {
        return -1;
    }
    const int c = wheel->getTag();
    if (c < 0 || static_cast<std::size_t>(c) >= wheels_.size() ||
        wheels_[static_cast<std::size_t>(c)] != wheel || static_cast<std::size_t>(c) >= wheelStates_.size()) {
        return -1;
    }
    return c;
}

void PickerViewMenu::onWheelMouseWheel(unsigned component, float steps) {
    if (component >= wheels_.size() || component >= wheelStates_.size()) {
        return;
    }
    ListView* wheel = wheels_[component].get();
    PickerWheelState& state = wheelStates_[component];
    const auto rows = static_cast<int32_t>(wheel->getItems().size());
    // A finger on the wheel takes precedence. Steps arriving meanwhile are dropped before they
    // reach the accumulator, so they do not turn the wheel later.
    if (rows == 0 || state.touching) {
        return;
    }
    const int notches = state.mouseWheel.add(steps);
    if (notches == 0) {
        return;
    }
    // Notches that come while the wheel still moves count from where it is heading.
    const int32_t from =
        wheel->isAutoScrolling() && state.mouseWheelTarget >= 0 ? state.mouseWheelTarget : centreRow(wheel);
    // Positive notches lead to earlier rows, and the result is held within the list. In ten rows,
    // 3 notches from row 2 stop at row 0, and -2 notches from row 8 stop at row 9.
    const int32_t target = std::max(0, std::min(rows - 1, from - notches));
    state.mouseWheelTarget = target;
    scrollWheelTo(wheel, static_cast<std::size_t>(target), kMouseWheelRowSeconds);
}

void PickerViewMenu::onWheelTouchEvent(cocos2d::Ref* sender, cocos2d::ui::Widget::TouchEventType type) {
    const int c = wheelIndexOf(sender);
    if (c < 0) {
        return;
    }
    ListView* wheel = wheels_[static_cast<std::size_t>(c)].get();
    PickerWheelState& state = wheelStates_[static_cast<std::size_t>(c)];
    const int64_t now = AppState::currentTimeMs();
    // The inner container moves as the wheel scrolls, so the change in this offset since the touch
    // began is how far the wheel has turned.
    const float y = wheel->getInnerContainerPosition().y;
    switch (type) {
        case cocos2d::ui::Widget::TouchEventType::BEGAN:
            state.touching = true;
            state.dragged = false;
            state.touchBeganMs = now;
            state.touchBeganOffsetY = y;
            break;
        case cocos2d::ui::Widget::TouchEventType::MOVED:
            state.touching = true;
            state.dragged = true;
            break;
        case cocos2d::ui::Widget::TouchEventType::ENDED: {
            state.touching = false;
            // A touch that never reported a move is a tap however long it lasted. After a move it
            // must be both brief and short: 150 ms with 3 points of travel is a tap, 150 ms with 6
            // points is a drag.
            if (state.dragged && (now - state.touchBeganMs > kTapMaxMs ||
                                  std::fabs(y - state.touchBeganOffsetY) >= kTapTravel)) {
                break;
            }
            auto& items = wheel->getItems();
            if (items.empty()) {
                break;
            }
            // The row whose centre lies nearest the released point, in the wheel's content.
            const Vec2 point = wheel->getInnerContainer()->convertToNodeSpace(wheel->getTouchEndPosition());
            std::ptrdiff_t tapped = -1;
            float best = 0.0f;
            for (std::size_t i = 0; i < items.size(); ++i) {
                // The boxes are in the inner container's space, the one the release point was
                // converted to, so the wheel's scroll offset is already accounted for.
                const cocos2d::Rect box = items.at(i)->getBoundingBox();
                const float distance = std::fabs(box.getMidY() - point.y);
                // A row has to be strictly nearer to replace the best one, so a point midway
                // between two rows picks the one with the lower index.
                if (tapped < 0 || distance < best) {
                    tapped = static_cast<std::ptrdiff_t>(i);
                    best = distance;
                }
            }
            const std::ptrdiff_t centre = centreRow(wheel);
            if (tapped >= 0 && tapped != centre) {
                const std::size_t last = items.size() - 1;
                scrollWheelTo(wheel, std::min(static_cast<std::size_t>(tapped), last), kScrollSeconds);
            }
            break;
        }
        case cocos2d::ui::Widget::TouchEventType::CANCELED:
            state.touching = false;
            break;
    }
}

void PickerViewMenu::onWheelScrollEvent(cocos2d::Ref* sender, cocos2d::ui::ScrollView::EventType type) {
    const int c = wheelIndexOf(sender);
    if (c < 0) {
        return;
    }
    ListView* wheel = wheels_[static_cast<std::size_t>(c)].get();
    auto& items = wheel->getItems();
    if (items.empty()) {
        return;
    }
    // Only a wheel whose rows all fit: the engine would let it rest with its last row above
    // the band, so it is brought to that row instead.
    float rowsHeight = 0.0f;
    // One margin is added per row, one more than there are gaps; the threshold below takes the
    // extra one off again. Three rows of 16 with margins of 3 give 57, well inside a wheel 105
    // high.
    for (cocos2d::ui::Widget* item : items) {
        rowsHeight += item->getContentSize().height + wheel->getItemsMargin();
    }
    if (rowsHeight > wheel->getContentSize().height) {
        return;
    }
    const bool touched = wheelStates_[static_cast<std::size_t>(c)].touching;
    const float y = wheel->getInnerContainerPosition().y;
    // For those three rows and an inner container 105 high, this is 57 - 52.5 - 3 = 1.5.
    const float threshold =
        rowsHeight - wheel->getInnerContainerSize().height / 2.0f - wheel->getItemsMargin();
    // The end of that very scroll reports AUTOSCROLL_ENDED too: a wheel already there stays.
    cocos2d::ui::Widget* lastRow = items.back();
    const float lastMid = lastRow->convertToWorldSpace(Vec2(0.0f, lastRow->getContentSize().height / 2.0f)).y;
    const float wheelMid = wheel->convertToWorldSpace(Vec2(0.0f, wheel->getContentSize().height / 2.0f)).y;
    const bool atLast = std::fabs(lastMid - wheelMid) < 0.5f;
    // A bounce is acted on only with no finger on the wheel, so the scroll does not fight a drag.
    if (!atLast && ((type == cocos2d::ui::ScrollView::EventType::BOUNCE_BOTTOM && !touched) ||
                    (type == cocos2d::ui::ScrollView::EventType::AUTOSCROLL_ENDED && y >= threshold))) {
        scrollWheelTo(wheel, items.size() - 1, kScrollSeconds);
    }
}
