/*
 * Builds the panel that shows access points as a table over the scene, and fills its rows for
 * subclasses that supply the columns and sections. buildPanel has to run first, because the corner
 * button, the close button and createColumns place themselves by the metrics, origin and size it
 * stores. createColumns then fixes the column widths before it makes the table view, whose rows
 * are laid out with them. For a row, prepareCell hands out a cell with its children hidden and one
 * of the two layout functions fills it. A flag shared by withList and refreshTable tells whether
 * the list lock is already held, so that a reload under the lock does not take it again.
 */
#include "wifi/AccessPointTableBase.h"

#include <algorithm>
#include <cmath>

#include "2d/Label.h"
#include "2d/Scene.h"
#include "base/Director.h"
#include "base/EventDispatcher.h"
#include "base/EventListenerMouse.h"
#include "base/EventListenerTouchOneByOne.h"
#include "base/EventMouse.h"
#include "base/Touch.h"
#include "core/AccessPoint.h"
#include "core/AppState.h"
#include "core/Localization.h"
#include "core/SpinLockGuard.h"
#include "display/SceneServices.h"
#include "scene/MenuController.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/LoadingBar.h"
#include "ui/Scale9Sprite.h"
#include "wifi/SSIDTableViewCell.h"

using namespace cocos2d;

namespace {

// Runs the action only when the touch is released on the button; a press that slides off ends as
// CANCELED and does nothing. The listener keeps its own copy of the action, so the caller's may go
// out of scope.
void onEnded(ui::Button* button, const std::function<void()>& action) {
    button->addTouchEventListener([action](Ref*, ui::Widget::TouchEventType type) {
        if (type == ui::Widget::TouchEventType::ENDED) {
            action();
        }
    });
}

}  // namespace

AccessPointTableBase::AccessPointTableBase() = default;

// The table view is also a child of this layer, and the engine's node destructor releases children
// only after this class's part is gone. Its plain pointers back to this object are therefore
// cleared here, while they are still valid.
AccessPointTableBase::~AccessPointTableBase() {
    if (tableView_ != nullptr) {
        // Cells still in the view must not ask a half-destroyed data source for rows.
        tableView_->setDataSource(nullptr);
        tableView_->setDelegate(nullptr);
    }
}

void AccessPointTableBase::withList(const std::function<void()>& read) {
    if (listLockHeld_) {
        read();
        return;
    }
    AppState* state = AppState::getInstance();
    SpinLockGuard lock(state->accessPointListLock);
    // Declared after the lock guard, so it is undone first: the flag never says "held" once the
    // lock is free. A nested withList inside `read` sees the flag and runs directly instead of
    // spinning on its own lock.
    ListLockHeld held(*this);
    read();
}

// Measures by building a throwaway label that is never added to the scene. A label that cannot be
// created counts as width 0.
float AccessPointTableBase::textWidth(const std::string& text, float fontSize) {
    Label* label = Label::createWithTTF(text, AppState::kRegularFontPath, fontSize);
    return label != nullptr ? label->getContentSize().width : 0.0f;
}

// Example: with an outer margin of 10, a menu bar of 50 and a visible area of 1000 x 600, `bottom`
// is 60 and the panel is 980 x 530. Its top edge lies at 60 + 530 = 590, which leaves the same
// margin of 10 above it.
void AccessPointTableBase::buildPanel(const AccessPointTable::Metrics& metrics) {
    metrics_ = metrics;
    AppState* state = AppState::getInstance();
    Director* director = Director::getInstance();
    const Vec2 visibleOrigin = director->getVisibleOrigin();
    const Size visible = director->getVisibleSize();
    const float m = metrics_.outerMargin;
    const float bottom = m + MenuController::getMenuBarHeight(state->deviceClass);
    origin_ = visibleOrigin + Vec2(m, bottom);
    panel_ = Size(visible.width - 2.0f * m, visible.height - (m + bottom));

    background_ = ui::Scale9Sprite::create("MenuBackground.png");
    if (background_ != nullptr) {
        background_->setContentSize(panel_);
        background_->setAnchorPoint(Vec2(0.5f, 0.5f));
        background_->setPosition(origin_ + Vec2(panel_ / 2.0f));
        addChild(background_.get());
    }
    // Measured once here and reused by every access-point row, so laying out a row does not build
    // a label just to measure it. It needs metrics_ to be set already.
    rssiTextWidth_ = textWidth(" -XXX dBm", metrics_.cellFontSize);

    auto* listener = EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [this](Touch* touch, Event*) {
        return Rect(origin_.x, origin_.y, panel_.width, panel_.height).containsPoint(touch->getLocation());
    };
    // Scene-graph priority lets the children drawn above the layer, the buttons and the table
    // view, hear a touch before this listener does. It claims only what they leave. The rectangle
    // is compared in world coordinates, so it matches the drawn panel only while the layer itself
    // is neither moved nor scaled.
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
    // The wheel over the panel scrolls the rows (the table hears it first) and never the plot
    // under the panel, also when every row fits.
    auto* wheel = EventListenerMouse::create();
    wheel->onMouseScroll = [this](EventMouse* event) {
        if (Rect(origin_.x, origin_.y, panel_.width, panel_.height).containsPoint(event->getLocation()))
            event->stopPropagation();
    };
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(wheel, this);
}

// Null when the button cannot be created, so the caller has to check before using its box.
// Otherwise the layer owns the button as a child and the returned pointer is only borrowed.
ui::Button* AccessPointTableBase::createCornerButton(const std::string& title,
                                                     const std::function<void()>& action) {
    ui::Button* button =
        ui::Button::create("ButtonUnselected.png", "ButtonSelected.png", "ButtonDisabled.png");
    if (button == nullptr) {
        return nullptr;
    }
    button->setScale9Enabled(true);
    button->setZoomScale(0.0f);
    button->setAnchorPoint(Vec2(0.0f, 1.0f));
    button->setTitleFontName(AppState::kBoldFontPath);
    button->setTitleFontSize(metrics_.headerFontSize);
    button->setTitleText(title);
    button->setTitleColor(Color3B(127, 127, 127));
    // Font, size and text must be set before this, since the button's size follows from the
    // rendered title. A title of 30 x 12 with a header font of 10 gives a button of 40 x 22.
    const Size titleSize = button->getTitleRenderer()->getContentSize();
    button->setContentSize(Size(titleSize.width + 10.0f, titleSize.height + metrics_.headerFontSize));
    button->setPosition(origin_ + Vec2(metrics_.innerMargin, panel_.height - metrics_.innerMargin));
    onEnded(button, action);
    addChild(button);
    return button;
}

void AccessPointTableBase::createCloseButton(const std::function<void()>& action) {
    closeButton_ = ui::Button::create("close_icon.png");
    if (closeButton_ == nullptr) {
        return;
    }
    closeButton_->setZoomScale(0.0f);
    closeButton_->setAnchorPoint(Vec2(1.0f, 1.0f));
    // Without this the widget would take the size of its texture and ignore the content size set
    // next.
    closeButton_->ignoreContentAdaptWithSize(false);
    closeButton_->setContentSize(Size(metrics_.closeSize, metrics_.closeSize));
    closeButton_->setPosition(
        origin_ + Vec2(panel_.width - metrics_.innerMargin, panel_.height - metrics_.innerMargin));
    onEnded(closeButton_.get(), action);
    addChild(closeButton_.get());
}

// Call it once whatever the subclass needs to answer row requests is ready, because the table view
// loads its rows before this returns. `corner` is in the layer's coordinates, as the header
// buttons are positioned from its lower-left corner.
void AccessPointTableBase::createColumns(AccessPointColumns::List columns, const Rect& corner,
                                         const std::function<void(uint8_t)>& onHeader) {
    columns_ = std::move(columns);
    const float inner = metrics_.innerMargin;
    AccessPointColumns::Measure measure;
    measure.textWidth = &AccessPointTableBase::textWidth;
    measure.headerFontSize = metrics_.headerFontSize;
    measure.cellFontSize = metrics_.cellFontSize;
    measure.deviceClass = AppState::getInstance()->deviceClass;
    // The width shared out is the panel without its inner margins, the same width the header line
    // and the table view get below, so headers and cells line up.
    columnWidths_ = AccessPointColumns::widths(columns_, measure, panel_.width - 2.0f * inner);

    const float gap = metrics_.gap;
    float x = 0.0f;
    float headerHeight = 0.0f;
    for (std::size_t i = 0; i < columns_.size() && i < columnWidths_.size(); ++i) {
        const float w = columnWidths_[i];
        ui::Button* button = ui::Button::create();
        if (button != nullptr) {
            button->setZoomScale(0.0f);
            button->setTitleFontName(AppState::kRegularFontPath);
            button->setTitleFontSize(metrics_.headerFontSize);
            button->setTitleText(localizedString(columns_[i].headerKey));
            button->setAnchorPoint(Vec2(0.5f, 1.0f));
            // Each header is centred on its column. With widths 40 and 60 and a corner starting at
            // x = 20, the centres are 40 and 90.
            button->setPosition(Vec2(corner.getMinX() + x + w / 2.0f, corner.getMinY() - 2.0f * gap));
            const uint8_t criterion = columns_[i].criterion;
            onEnded(button, [onHeader, criterion] { onHeader(criterion); });
            addChild(button);
            headerButtons_.push_back(button);
            if (headerButtons_.size() == 1) {
                headerHeight = button->getBoundingBox().size.height;
            }
        }
        // Advances even when the button could not be created, so that the later headers keep their
        // places.
        x += w;
    }

    // Distance from the inner top edge to the line: the corner button, two gaps, the headers and
    // one more gap. With heights 22 and 12 and a gap of 5 it is 49.
    const float below = corner.size.height + headerHeight + 3.0f * gap;
    headerLine_ = ui::ImageView::create("LineBar-grey.png");
    if (headerLine_ != nullptr) {
        headerLine_->setScale9Enabled(false);
        headerLine_->ignoreContentAdaptWithSize(false);
        headerLine_->setContentSize(
            Size(panel_.width - 2.0f * inner, 2.0f * SSIDTableViewCell::pixelHeight()));
        headerLine_->setAnchorPoint(Vec2(0.0f, 1.0f));
        headerLine_->setPosition(origin_ + Vec2(inner, panel_.height - inner - below));
        addChild(headerLine_.get());
    }

    // The view ends where the line starts. A panel 530 high with an inner margin of 10 and `below`
    // of 49 gives a view of 461, whose top at 10 + 461 = 471 is also the line's 530 - 10 - 49. A
    // panel too low for any rows gives height 0, not a negative one.
    const Size viewSize(panel_.width - 2.0f * inner, std::max(0.0f, panel_.height - 2.0f * inner - below));
    tableView_ = extension::TableView::create(this, viewSize);
    if (tableView_ != nullptr) {
        tableView_->setVerticalFillOrder(extension::TableView::VerticalFillOrder::TOP_DOWN);
        tableView_->setDirection(extension::ScrollView::Direction::VERTICAL);
        tableView_->setDelegate(this);
        tableView_->setPosition(origin_ + Vec2(inner, inner));
        tableView_->setBounceable(true);
        tableView_->setContentOffset(Vec2::ZERO, false);
        // Comes after the fill order and direction, which decide where rows go. The list lock need
        // not be held here: access-point rows take it themselves through withList.
        tableView_->reloadData();
        addChild(tableView_.get());
    }
}

// Starts again from the localised text each time, not from the button's current title, so the
// order marks do not pile up.
void AccessPointTableBase::updateHeaderTitles(uint8_t sortCriterion, uint8_t sortOrder) {
    for (std::size_t i = 0; i < headerButtons_.size() && i < columns_.size(); ++i) {
        headerButtons_[i]->setTitleText(AccessPointTable::headerTitle(
            localizedString(columns_[i].headerKey), columns_[i].criterion == sortCriterion, sortOrder));
    }
}

Size AccessPointTableBase::cellSizeForTable(extension::TableView* table) {
    return Size(table->getViewSize().width, metrics_.rowHeight);
}

void AccessPointTableBase::refreshTable() {
    if (tableView_ == nullptr) {
        return;
    }
    // Only marks the lock as held and does not take it. The reload calls back into
    // layoutAccessPointRow, which would otherwise wait forever for a lock its own thread holds; a
    // caller without the lock would have the list read unprotected.
    ListLockHeld held(*this);
    // Both offsets must be read before the reload changes them. In a view 400 high with 1000 of
    // rows the top is at -600, so -550 means 50 scrolled down; if the rows grow to 1200, the top
    // moves to -800 and the offset to keep is -750.
    const Vec2 before = tableView_->getContentOffset();
    const Vec2 minBefore = tableView_->minContainerOffset();
    tableView_->reloadData();
    afterReload();
    const float height = tableView_->getContainer()->getContentSize().height;
    Vec2 kept;
    if (AccessPointTable::keptOffset(before, minBefore, height, tableView_->minContainerOffset(), &kept)) {
        tableView_->setContentOffset(kept, false);
    }
}

// A recycled cell may last have shown another kind of row, so everything in it is hidden by
// opacity and the layout functions show again only what they use. Null when no cell can be made.
SSIDTableViewCell* AccessPointTableBase::prepareCell(extension::TableView* table) {
    auto* cell = dynamic_cast<SSIDTableViewCell*>(table->dequeueCell());
    if (cell == nullptr) {
        cell = cocos2d::create<SSIDTableViewCell>();
        if (cell == nullptr) {
            return nullptr;
        }
        cell->setCellSize(cellSizeForTable(table));
    }
    cell->setFontSize(metrics_.cellFontSize);
    cell->setFontName(AppState::kRegularFontPath);
    for (Node* child : std::initializer_list<Node*>{cell->getLockIcon(), cell->getSignalBar()}) {
        if (child != nullptr) {
            child->setOpacity(0);
        }
    }
    for (Label* label : cell->getLabels()) {
        if (label != nullptr) {
            label->setOpacity(0);
        }
    }
    return cell;
}

void AccessPointTableBase::layoutTextRow(SSIDTableViewCell* cell, const std::string& text,
                                         const Color4B& textColour, const Color4B& background) {
    cell->setColumnWidths({});
    cell->setBackgroundColor(background);
    if (Label* label = cell->getSsidLabel()) {
        // Undoes the shrinking and fixed width that an access-point row may have left on this
        // label in a recycled cell; otherwise a long section title would be squeezed into the SSID
        // column.
        label->setOverflow(Label::Overflow::RESIZE_HEIGHT);
        label->setDimensions(0.0f, 0.0f);
        label->setAnchorPoint(Vec2(0.0f, 0.5f));
        label->setPosition(Vec2(5.0f, metrics_.rowHeight / 2.0f));
        label->setOpacity(255);
        label->setTextColor(textColour);
        label->setString(text);
    }
}

// Works in two passes: the first copies the access point's values into the cell under the list
// lock, the second places and shows the children without needing the list. This keeps the lock
// short when the table asks for a row on its own.
void AccessPointTableBase::layoutAccessPointRow(SSIDTableViewCell* cell, int index,
                                                const Color4B& background) {
    using Columns = AccessPointColumns;
    cell->setColumnWidths(columnWidths_);
    cell->setBackgroundColor(background);
    withList([&] {
        AppState* state = AppState::getInstance();
        // The index was worked out earlier and may be stale, or -1 for a missing entry. The return
        // leaves only the lambda, so the placement below still runs.
        if (index < 0 || static_cast<std::size_t>(index) >= state->accessPoints.size()) {
            cell->getSsidLabel()->setString("!");
            return;
        }
        // Valid only inside this lambda: once the lock is released the entry may be replaced, so
        // neither the reference nor `row` may be kept.
        const AccessPoint& ap = *state->accessPoints[static_cast<std::size_t>(index)];
        const Columns::Row row{ap, AccessPointTable::contains(state->optimizationBssids, ap.bssid)};
        for (const Columns::Column& column : columns_) {
            for (const Columns::Item& item : column.items) {
                switch (item.kind) {
                    case Columns::Kind::Text:
                        if (Label* label = cell->getLabel(item.label);
                            label != nullptr && item.text != nullptr) {
                            label->setString(item.text(row));
                        }
                        break;
                    case Columns::Kind::Lock:
                        if (ui::ImageView* lock = cell->getLockIcon()) {
                            // The final word on the lock's visibility: the second pass sets the
                            // opacity of labels and bar but leaves the lock's alone.
                            lock->setOpacity(AccessPointTable::showsLock(ap.security, ap.cipher) ? 255 : 0);
                        }
                        break;
                    case Columns::Kind::SignalBar:
                        if (ui::LoadingBar* bar = cell->getSignalBar()) {
                            const AccessPointTable::SignalBar signal = AccessPointTable::signalBar(ap.rssi);
                            bar->setPercent(signal.percent);
                            bar->setColor(Color3B(signal.red, signal.green, signal.blue));
                        }
                        break;
                }
            }
        }
    });

    Columns::RowGeometry geometry;
    geometry.rowHeight = metrics_.rowHeight;
    geometry.rssiTextWidth = rssiTextWidth_;
    if (ui::ImageView* lock = cell->getLockIcon()) {
        geometry.lockWidth = lock->getContentSize().width;
    }
    const std::vector<std::vector<Columns::Placement>> placed =
        Columns::place(columns_, columnWidths_, geometry);
    // Relies on place() returning its results in the order of the columns and of their items,
    // since placed[c][i] is applied to columns_[c].items[i].
    for (std::size_t c = 0; c < placed.size(); ++c) {
        for (std::size_t i = 0; i < placed[c].size(); ++i) {
            const Columns::Item& item = columns_[c].items[i];
            const Columns::Placement& at = placed[c][i];
            Node* node = nullptr;
            switch (item.kind) {
                case Columns::Kind::Text:
                    if (Label* label = cell->getLabel(item.label)) {
                        if (item.shrinkToColumn) {
                            label->setOverflow(Label::Overflow::SHRINK);
                            label->setDimensions(at.width, 0.0f);
                        }
                        label->setTextColor(Color4B(255, 255, 255, 255));
                        label->setOpacity(255);
                        node = label;
                    }
                    break;
                case Columns::Kind::Lock:
                    if (ui::ImageView* lock = cell->getLockIcon()) {
                        // Never taller than the row less two points above and below.
                        const float height = lock->getContentSize().height;
                        const float most = metrics_.rowHeight - 4.0f;
                        // Worked out from the unscaled content size, so a recycled icon does not
                        // shrink further each time. In a row of 20 at most 16 is allowed: an icon
                        // 32 high is scaled by 0.5, one 12 high stays at 1.
                        lock->setScale(height > most && height > 0.0f ? most / height : 1.0f);
                        node = lock;
                    }
                    break;
                case Columns::Kind::SignalBar:
                    if (ui::LoadingBar* bar = cell->getSignalBar()) {
                        bar->setContentSize(Size(at.width, bar->getContentSize().height));
                        bar->setOpacity(255);
                        node = bar;
                    }
                    break;
            }
            if (node != nullptr) {
                node->setAnchorPoint(at.anchor);
                node->setPosition(at.position);
            }
        }
    }
}

// `after` runs once `hide` has returned, with this layer still alive through the pending
// autorelease. It is skipped when the running scene offers no SceneServices, as there is nothing
// to pass to it.
void AccessPointTableBase::closeThrough(void (SceneServices::*hide)(),
                                        const std::function<void(SceneServices&)>& after) {
    auto* services = dynamic_cast<SceneServices*>(Director::getInstance()->getRunningScene());
    if (services == nullptr) {
        removeFromParentAndCleanup(true);
        return;
    }
    retain();  // the scene lets go inside the button's handler: kept until the frame's pool drains
    autorelease();
    (services->*hide)();
    if (after) {
        after(*services);
    }
}
