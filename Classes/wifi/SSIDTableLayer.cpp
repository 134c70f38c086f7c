/*
 * Supplies the access-point table with its controls, rows and actions. The records stay in
 * AppState; asking for the number of cells sorts them into one row vector per band, and the cells
 * are then built from those vectors, so the count has to be asked for before the cells. A header
 * touch only changes the sort settings and raises a flag, while clearing and closing act on the
 * shared state and on the accessory session.
 */
#include "wifi/SSIDTableLayer.h"

#include "2d/Label.h"
#include "accessory/AccessoryCommunicationDelegate.h"
#include "core/AppState.h"
#include "core/Formatting.h"
#include "core/Localization.h"
#include "core/SpinLockGuard.h"
#include "display/SceneServices.h"
#include "ui/Button.h"
#include "wifi/SSIDTableViewCell.h"

using namespace cocos2d;

SSIDTableLayer* SSIDTableLayer::create() {
    return cocos2d::create<SSIDTableLayer>();
}

SSIDTableLayer::~SSIDTableLayer() = default;

bool SSIDTableLayer::init() {
    if (!Layer::init()) {
        return false;
    }
    AppState* state = AppState::getInstance();
    buildPanel(AccessPointTable::accessPointMetrics(state->deviceClass));

    clearButton_ =
        createCornerButton(localizedString("SSID_TABLE_CLEAR_BUTTON"), [this] { clearAccessPoints(); });
    // Stands in for the clear button's box if the button could not be created. It has no size, so
    // the information label and the columns still get a position to start from.
    Rect corner(origin_.x + metrics_.innerMargin, origin_.y + panel_.height - metrics_.innerMargin, 0, 0);
    if (clearButton_ != nullptr) {
        corner = clearButton_->getBoundingBox();
    }

    infoLabel_ = Label::createWithTTF("", AppState::kRegularFontPath, metrics_.labelFontSize);
    if (infoLabel_ != nullptr) {
        infoLabel_->setAnchorPoint(Vec2(0.0f, 0.5f));
        infoLabel_->setPosition(Vec2(corner.getMaxX() + metrics_.gap, corner.getMidY()));
        addChild(infoLabel_.get());
    }
    createCloseButton([this] { close(); });

    createColumns(AccessPointColumns::accessPointTable(metrics_.compact), corner, [this](uint8_t criterion) {
        onHeaderTouched(static_cast<SpectrumSettings::SSIDSortCriteria>(criterion));
    });
    updateHeaders();
    return true;
}

void SSIDTableLayer::updateHeaders() {
    AppState* state = AppState::getInstance();
    if (infoLabel_ != nullptr) {
        int count = 0;
        // Only the count is taken inside withList; the text is formatted afterwards from the copy.
        withList([&] { count = static_cast<int>(state->accessPoints.size()); });
        infoLabel_->setString(formatString(localizedString("SSID_TABLE_INFO_LABEL").c_str(), count,
                                           static_cast<int>(state->ssidScanCount.load())));
    }
    updateHeaderTitles(state->spectrumSettings.ssidTableSortCriteria,
                       state->spectrumSettings.ssidTableSortOrder);
}

void SSIDTableLayer::onHeaderTouched(SpectrumSettings::SSIDSortCriteria criterion) {
    AppState* state = AppState::getInstance();
    SpectrumSettings& settings = state->spectrumSettings;
    // The present column and order go in with the touched column, and both results are written
    // back, since a touch can change either.
    const AccessPointTable::Sort next = AccessPointTable::afterHeaderTouch(
        {settings.ssidTableSortCriteria, settings.ssidTableSortOrder}, criterion);
    settings.ssidTableSortCriteria = next.criterion;
    settings.ssidTableSortOrder = next.order;
    // Set after the settings, so that whoever acts on the flag finds the new column and order. The
    // list keeps its old order until then.
    state->ssidTableNeedsSort = true;
}

void SSIDTableLayer::splitByBand() {
    AppState* state = AppState::getInstance();
    // The vectors describe the list as it was at the last call; later changes to the list do not
    // reach them.
    withList([&] { AccessPointTable::splitByBand(state->accessPoints, &rows2p4GHz_, &rows5GHz_); });
}

std::ptrdiff_t SSIDTableLayer::numberOfCellsInTableView(extension::TableView* /*table*/) {
    // Splitting again here keeps the count in step with the rows that tableCellAtIndex will look
    // up.
    splitByBand();
    return AccessPointTable::rowCount(rows2p4GHz_.size(), rows5GHz_.size());
}

extension::TableViewCell* SSIDTableLayer::tableCellAtIndex(extension::TableView* table, std::ptrdiff_t idx) {
    SSIDTableViewCell* cell = prepareCell(table);
    if (cell == nullptr) {
        return nullptr;
    }
    AppState* state = AppState::getInstance();
    const bool fiveFirst = state->spectrumSettings.band == 1;
    const std::vector<int>& first = fiveFirst ? rows5GHz_ : rows2p4GHz_;
    const std::vector<int>& second = fiveFirst ? rows2p4GHz_ : rows5GHz_;
    const AccessPointTable::Row row = AccessPointTable::rowAt(first, second, idx);
    // Tells which band the row's section shows. With 5 GHz first, section 0 is 5 GHz and section 1
    // is not; with 2.4 GHz first, section 0 gives false and section 1 gives true.
    const bool fiveGHzSection = (row.section == 0) == fiveFirst;

    switch (row.kind) {
        case AccessPointTable::RowKind::SectionHeader:
            layoutTextRow(
                cell,
                localizedString(fiveGHzSection ? "SSID_TABLE_5GHZ_SECTION" : "SSID_TABLE_2_4GHZ_SECTION"),
                Color4B(0, 0, 0, 255), Color4B(255, 255, 255, 255));
            return cell;
        case AccessPointTable::RowKind::Placeholder:
            layoutTextRow(cell, localizedString("SSID_TABLE_NO_SSID"), Color4B(255, 255, 255, 255),
                          Color4B(0, 0, 0, 0));
            return cell;
        case AccessPointTable::RowKind::AccessPoint:
            // The other two kinds have returned by now, so only this one carries on to use
            // row.index.
            break;
    }

    layoutAccessPointRow(cell, row.index, Color4B(0, 0, 0, 0));
    return cell;
}

void SSIDTableLayer::clearAccessPoints() {
    AppState* state = AppState::getInstance();
    // The overlay's draw pass walks the same list under this lock, so the records must not be
    // removed without it.
    SpinLockGuard lock(state->accessPointListLock);
    state->clearAccessPoints();
}

void SSIDTableLayer::close() {
    closeThrough(&SceneServices::hideSSIDTable, [](SceneServices& services) {
        AppState* state = AppState::getInstance();
        const SpectrumSettings& settings = state->spectrumSettings;
        // An accessory that cannot scan alongside the spectrum was scanning all the time for
        // the table; it goes back to its scan interval.
        if (!settings.ssidScanOn || settings.ssidRefreshInterval != 0.0f ||
            state->hardwareInfo.scanAlongsideSpectrum) {
            return;
        }
        AccessoryCommunicationDelegate* session = services.deviceSession();
        if (session == nullptr) {
            return;
        }
        // Display mode 1 takes the plain restart; every other mode takes the one with a scan.
        if (settings.displayMode == 1) {
            session->restartAcquisition(acquisition::kApplySettings);
        } else {
            session->restartAcquisitionWithScan(acquisition::kApplySettings);
        }
    });
}
