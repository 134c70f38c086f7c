/*
 * Shows access points in an optimised and an other section and lets the user move them between the
 * two. Counting the cells splits the access point list into two vectors of indices, and drawing
 * and touches look up their rows in those vectors, so the split has to come first. A touch in edit
 * mode stores a BSSID and the intended change, which the dismissed alert then applies to
 * AppState::optimizationBssids. Sweep counts are read outside reloads because of the lock order.
 * Band, sorting and edit mode live in AppState, not in the layer.
 */
#include "wifi/SSIDUtilizationTableLayer.h"

#include "2d/Label.h"
#include "2d/RepeatForever.h"
#include "2d/RotateBy.h"
#include "2d/Sprite.h"
#include "core/AppState.h"
#include "core/Formatting.h"
#include "core/Localization.h"
#include "core/SpinLockGuard.h"
#include "display/SceneServices.h"
#include "ui/Button.h"
#include "wifi/SSIDTableViewCell.h"

using namespace cocos2d;

namespace {

// Puts the grading text and the wheels above siblings added with the default order of 0.
constexpr int kIndicatorZOrder = 10;

// One turn takes `seconds`, and the sign of `degrees` sets the direction: 360 in 1.5 seconds is
// 240 degrees a second, -360 in 2 seconds is 180 the other way. The result is null when the image
// cannot be loaded, so callers test it before placing it.
Sprite* spinningWheel(const std::string& file, float seconds, float degrees) {
    Sprite* wheel = Sprite::create(file);
    if (wheel != nullptr) {
        // The wheel turns about its anchor, so the anchor has to be the centre or the image would
        // swing around a corner.
        wheel->setAnchorPoint(Vec2(0.5f, 0.5f));
        wheel->runAction(RepeatForever::create(RotateBy::create(seconds, degrees)));
    }
    return wheel;
}

}  // namespace

SSIDUtilizationTableLayer* SSIDUtilizationTableLayer::create() {
    return cocos2d::create<SSIDUtilizationTableLayer>();
}

// An alert can outlive the layer, so the question must lose its delegate pointer here or a later
// dismissal would call into a destroyed object.
SSIDUtilizationTableLayer::~SSIDUtilizationTableLayer() {
    forget(question_);
    forget(errorAlert_);
}

// The delegate is cleared before the reference is dropped, since the alert may no longer be
// reachable from here afterwards. A null reference is accepted.
void SSIDUtilizationTableLayer::forget(RefPtr<AlertViewLayer>& alert) {
    if (alert != nullptr) {
        alert->setDelegate(nullptr);
        alert = nullptr;
    }
}

bool SSIDUtilizationTableLayer::init() {
    if (!Layer::init()) {
        return false;
    }
    AppState* state = AppState::getInstance();
    state->utilizationEditMode = false;
    buildPanel(AccessPointTable::utilizationMetrics(state->deviceClass));
    // The counts have to be present before updateGradingIndicator() runs at the end of init(),
    // which would otherwise judge both bands by zero sweeps.
    countSweeps();

    editButton_ = createCornerButton(localizedString("SSID_UTILIZATION_TABLE_EDIT_BUTTON"),
                                     [this] { toggleEditMode(); });
    // Stands in for the edit button when it could not be made: a rectangle of no size whose middle
    // is the point itself, so everything aligned to corner.getMidY() still gets a height.
    Rect corner(origin_.x + metrics_.innerMargin, origin_.y + panel_.height - metrics_.innerMargin, 0, 0);
    if (editButton_ != nullptr) {
        corner = editButton_->getBoundingBox();
    }

    titleLabel_ =
        Label::createWithTTF(localizedString(metrics_.compact ? "SSID_UTILIZATION_TABLE_COMPACT_TITLE"
                                                              : "SSID_UTILIZATION_TABLE_TITLE"),
                             AppState::kBoldFontPath, metrics_.labelFontSize);
    if (titleLabel_ != nullptr) {
        titleLabel_->setAnchorPoint(Vec2(0.5f, 0.5f));
        titleLabel_->setPosition(Vec2(origin_.x + panel_.width / 2.0f, corner.getMidY()));
        addChild(titleLabel_.get());
    }
    createCloseButton([this] { close(); });
    // Without a close button the right edge of the panel takes its place, and the grading text is
    // laid out leftwards from there.
    const Rect closeBox = getCloseButton() != nullptr
                              ? getCloseButton()->getBoundingBox()
                              : Rect(origin_.x + panel_.width, corner.getMinY(), 0, 0);

    gradingLabel_ = Label::createWithTTF(localizedString("SSID_UTILIZATION_TABLE_GRADING"),
                                         AppState::kRegularFontPath, metrics_.gradingFontSize);
    // Has no width, so if the label is missing the wheels line up against the point where its
    // right end would have been.
    Rect gradingBox(closeBox.getMinX() - 5.0f, corner.getMidY(), 0, 0);
    if (gradingLabel_ != nullptr) {
        gradingLabel_->setAnchorPoint(Vec2(1.0f, 0.5f));
        gradingLabel_->setPosition(Vec2(closeBox.getMinX() - 5.0f, corner.getMidY()));
        addChild(gradingLabel_.get(), kIndicatorZOrder);
        gradingBox = gradingLabel_->getBoundingBox();
    }
    outerWheel_ = spinningWheel("OuterWheel.png", 1.5f, 360.0f);
    innerWheel_ = spinningWheel("InnerWheel.png", 2.0f, -360.0f);
    if (outerWheel_ != nullptr) {
        // Leaves 5 points between wheel and text: with the text starting at x = 300 and a wheel 40
        // wide, the centre is at 300 - 20 - 5 = 275 and the wheel's right edge at 295.
        outerWheel_->setPosition(
            Vec2(gradingBox.getMinX() - outerWheel_->getContentSize().width / 2.0f - 5.0f, corner.getMidY()));
        addChild(outerWheel_.get(), kIndicatorZOrder);
    }
    if (innerWheel_ != nullptr) {
        // Both wheels share one centre, so the inner one takes its x from the outer one and falls
        // back to the text's left edge.
        const float x =
            outerWheel_ != nullptr ? outerWheel_->getBoundingBox().getMidX() : gradingBox.getMinX();
        innerWheel_->setPosition(Vec2(x, corner.getMidY()));
        addChild(innerWheel_.get(), kIndicatorZOrder);
    }

    // The column code passes the criterion as a plain byte, which is cast back to the sort
    // enumeration here. The lambda holds a bare `this`, so it must not be called after the layer
    // is gone.
    createColumns(AccessPointColumns::utilizationTable(metrics_.compact), corner, [this](uint8_t criterion) {
        onHeaderTouched(static_cast<SpectrumSettings::SSIDSortCriteria>(criterion));
    });
    updateHeaders();
    updateGradingIndicator();
    scheduleUpdate();
    return true;
}

void SSIDUtilizationTableLayer::onExit() {
    // Edit mode stops the grading pass: it must not stay on once the table is gone.
    AppState::getInstance()->utilizationEditMode = false;
    AccessPointTableBase::onExit();
}

// Runs every frame through scheduleUpdate(). The counts are renewed after the base step, so a
// reload inside that step works with those of the frame before.
void SSIDUtilizationTableLayer::update(float dt) {
    AccessPointTableBase::update(dt);
    countSweeps();
}

// Copies just the two sizes while the lock is held, which keeps the hold short and lets the
// indicator be updated later without this lock.
void SSIDUtilizationTableLayer::countSweeps() {
    AppState* state = AppState::getInstance();
    SpinLockGuard lock(state->measurementDataLock);
    sweeps2p4GHz_ = state->spectrum2p4GHz.sweeps.size();
    sweeps5GHz_ = state->spectrum5GHz.sweeps.size();
}

// Sorting, band and scan state may differ from the last reload, so the titles and the indicator
// are both derived again from the settings.
void SSIDUtilizationTableLayer::afterReload() {
    updateHeaders();
    updateGradingIndicator();
}

void SSIDUtilizationTableLayer::updateHeaders() {
    const SpectrumSettings& settings = AppState::getInstance()->spectrumSettings;
    updateHeaderTitles(settings.utilizationTableSortCriteria, settings.utilizationTableSortOrder);
}

// Stores the new sort and raises utilizationTableNeedsSort, but neither sorts nor redraws here.
// The header titles follow in afterReload().
void SSIDUtilizationTableLayer::onHeaderTouched(SpectrumSettings::SSIDSortCriteria criterion) {
    AppState* state = AppState::getInstance();
    SpectrumSettings& settings = state->spectrumSettings;
    const AccessPointTable::Sort next = AccessPointTable::afterHeaderTouch(
        {settings.utilizationTableSortCriteria, settings.utilizationTableSortOrder}, criterion);
    settings.utilizationTableSortCriteria = next.criterion;
    settings.utilizationTableSortOrder = next.order;
    state->utilizationTableNeedsSort = true;
}

// Hides the text and wheels through opacity instead of removing them, so their actions and
// positions stay as they are. Without the label nothing is changed, the wheels included.
void SSIDUtilizationTableLayer::updateGradingIndicator() {
    if (gradingLabel_ == nullptr) {
        return;
    }
    const SpectrumSettings& settings = AppState::getInstance()->spectrumSettings;
    const uint8_t opacity = AccessPointTable::gradingIndicatorShown(settings.ssidScanOn != 0, settings.band,
                                                                    sweeps2p4GHz_, sweeps5GHz_)
                                ? 255
                                : 0;
    // The label's opacity serves as the remembered state for the wheels too, so the three must be
    // changed together.
    if (gradingLabel_->getOpacity() == opacity) {
        return;
    }
    gradingLabel_->setOpacity(opacity);
    for (Sprite* wheel : {outerWheel_.get(), innerWheel_.get()}) {
        if (wheel != nullptr) {
            wheel->setOpacity(opacity);
        }
    }
}

// The vectors receive indices into AppState::accessPoints, not copies, so they match the list only
// as it stood at this call.
void SSIDUtilizationTableLayer::splitBySection() {
    AppState* state = AppState::getInstance();
    withList([&] {
        AccessPointTable::splitBySection(state->accessPoints, state->spectrumSettings.band,
                                         state->optimizationBssids, &optimizationRows_, &otherRows_);
    });
}

// Splitting here keeps the count and the rows that tableCellAtIndex() looks up in agreement, since
// both use the same two vectors.
std::ptrdiff_t SSIDUtilizationTableLayer::numberOfCellsInTableView(extension::TableView* /*table*/) {
    splitBySection();
    return AccessPointTable::rowCount(optimizationRows_.size(), otherRows_.size());
}

extension::TableViewCell* SSIDUtilizationTableLayer::tableCellAtIndex(extension::TableView* table,
                                                                      std::ptrdiff_t idx) {
    SSIDTableViewCell* cell = prepareCell(table);
    if (cell == nullptr) {
        return nullptr;
    }
    AppState* state = AppState::getInstance();
    // Grey at about half opacity marks the rows as touchable in edit mode; otherwise the row is
    // fully transparent.
    const Color4B rowBackground =
        state->utilizationEditMode ? Color4B(100, 100, 100, 127) : Color4B(0, 0, 0, 0);
    const AccessPointTable::Row row = AccessPointTable::rowAt(optimizationRows_, otherRows_, idx);
    switch (row.kind) {
        case AccessPointTable::RowKind::SectionHeader: {
            const int32_t band = state->spectrumSettings.band;
            // Section 0 has one title for both bands. For the other section, band 1 gives the 5
            // GHz title, band 0 the 2.4 GHz one, and any other value the title without a band.
            const char* key = row.section == 0 ? "SSID_UTILIZATION_TABLE_OPTIMIZATION_SECTION"
                              : band == 1      ? "SSID_UTILIZATION_TABLE_5GHZ_SECTION"
                              : band == 0      ? "SSID_UTILIZATION_TABLE_2_4GHZ_SECTION"
                                               : "SSID_UTILIZATION_TABLE_SECTION";
            // A header has the same colours in both modes, whereas placeholders and access points
            // take rowBackground.
            layoutTextRow(cell, localizedString(key), Color4B(0, 0, 0, 255), Color4B(255, 255, 255, 255));
            return cell;
        }
        case AccessPointTable::RowKind::Placeholder:
            layoutTextRow(cell,
                          localizedString(row.section == 0 ? "SSID_UTILIZATION_TABLE_PRESS_EDIT"
                                                           : "SSID_UTILIZATION_TABLE_NO_SSID"),
                          Color4B(255, 255, 255, 255), rowBackground);
            return cell;
        case AccessPointTable::RowKind::AccessPoint:
            break;
    }

    layoutAccessPointRow(cell, row.index, rowBackground);
    return cell;
}

// The list lock is taken before the flag flips and kept until each row has been updated. `held` is
// declared after `lock`, so it is destroyed first, while the lock is still in place.
void SSIDUtilizationTableLayer::toggleEditMode() {
    AppState* state = AppState::getInstance();
    SpinLockGuard lock(state->accessPointListLock);
    ListLockHeld held(*this);
    state->utilizationEditMode = !state->utilizationEditMode;
    if (editButton_ != nullptr) {
        editButton_->setTitleText(localizedString(state->utilizationEditMode
                                                      ? "SSID_UTILIZATION_TABLE_DONE_BUTTON"
                                                      : "SSID_UTILIZATION_TABLE_EDIT_BUTTON"));
    }
    if (extension::TableView* table = getTableView()) {
        // Counts from the existing split without making a new one, because the mode changes how
        // rows look and not which rows there are.
        const std::ptrdiff_t rows = AccessPointTable::rowCount(optimizationRows_.size(), otherRows_.size());
        for (std::ptrdiff_t row = 0; row < rows; ++row) {
            table->updateCellAtIndex(row);
        }
    }
}

void SSIDUtilizationTableLayer::tableCellTouched(extension::TableView* /*table*/,
                                                 extension::TableViewCell* cell) {
    AppState* state = AppState::getInstance();
    if (!state->utilizationEditMode || cell == nullptr) {
        return;
    }
    // Headers and placeholders can be touched as well, and are left out by the row's kind.
    const AccessPointTable::Row row = AccessPointTable::rowAt(optimizationRows_, otherRows_, cell->getIdx());
    if (row.kind != AccessPointTable::RowKind::AccessPoint || row.index < 0) {
        return;
    }
    bool found = false;
    std::array<uint8_t, 6> bssid{};
    std::string name;
    withList([&] {
        // The list may have become shorter since the split, so the index is checked again under
        // the lock. BSSID and name are copied out, and the alert is built after withList()
        // returns.
        if (static_cast<std::size_t>(row.index) < state->accessPoints.size()) {
            const AccessPoint& ap = *state->accessPoints[static_cast<std::size_t>(row.index)];
            bssid = ap.bssid;
            name = AccessPointTable::ssidText(ap);
            found = true;
        }
    });
    if (!found) {
        return;
    }
    // Touching a row in the second section offers to add it to the optimised ones, touching one in
    // the first offers to remove it.
    const bool add = row.section == 1;
    const char* title = add ? "SSID_UTILIZATION_TABLE_ADD_SSID_CONFIRM_TITLE"
                            : "SSID_UTILIZATION_TABLE_REMOVE_SSID_CONFIRM_TITLE";
    const std::string message =
        add ? formatString(localizedString("SSID_UTILIZATION_TABLE_ADD_SSID_CONFIRM_MSG").c_str(),
                           name.c_str())
            : formatString(localizedString("SSID_UTILIZATION_TABLE_REMOVE_SSID_CONFIRM_MSG").c_str(),
                           name.c_str());
    AlertViewLayer* alert =
        AlertViewLayer::create(localizedString(title), message, localizedString("ALERTVIEW_CANCEL"),
                               {localizedString(add ? "SSID_UTILIZATION_TABLE_ADD_ALERT_BUTTON"
                                                    : "SSID_UTILIZATION_TABLE_REMOVE_ALERT_BUTTON")});
    if (alert == nullptr) {
        return;
    }
    // An earlier question loses its delegate before the pending values change, so its answer
    // cannot be applied to the new access point.
    forget(question_);
    question_ = alert;
    // The BSSID is kept instead of the row index, as the list can be sorted or reloaded while the
    // question is open.
    pendingBssid_ = bssid;
    pendingAdd_ = add;
    question_->setDelegate(this);
    question_->show();
}

void SSIDUtilizationTableLayer::alertViewDidDismissWithButtonIndex(AlertViewLayer* alert, int buttonIndex) {
    // Only the current question counts, and only button 0, the add or remove button, changes
    // anything.
    if (alert != question_ || buttonIndex != 0) {
        return;
    }
    AppState* state = AppState::getInstance();
    bool changed = false;
    {
        SpinLockGuard lock(state->accessPointListLock);
        changed = pendingAdd_ ? AccessPointTable::addOptimized(&state->optimizationBssids, pendingBssid_)
                              : AccessPointTable::removeOptimized(&state->optimizationBssids, pendingBssid_);
        if (changed) {
            refreshTable();
        }
    }
    // The error alert is made after the block above has released the list lock.
    if (!changed) {
        showError(pendingAdd_ ? "SSID_UTILIZATION_TABLE_ADD_SSID_ERROR_ALERT_TITLE"
                              : "SSID_UTILIZATION_TABLE_REMOVE_SSID_ERROR_ALERT_TITLE");
    }
}

// No delegate is set, since nothing depends on how this alert is closed.
void SSIDUtilizationTableLayer::showError(const char* titleKey) {
    AlertViewLayer* alert =
        AlertViewLayer::create(localizedString(titleKey), "", "", {localizedString("ALERTVIEW_OK")});
    if (alert == nullptr) {
        return;
    }
    forget(errorAlert_);
    errorAlert_ = alert;
    errorAlert_->show();
}

void SSIDUtilizationTableLayer::close() {
    // Clears the flag at once, without waiting for onExit(), which clears it again when the layer
    // leaves by another route.
    AppState::getInstance()->utilizationEditMode = false;
    closeThrough(&SceneServices::hideUtilizationTable, nullptr);
}
