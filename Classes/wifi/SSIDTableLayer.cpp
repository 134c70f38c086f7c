#include "wifi/SSIDTableLayer.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "2d/Label.h"
#include "accessory/AccessoryCommunicationDelegate.h"
#include "core/AppState.h"
#include "core/Formatting.h"
#include "core/Localization.h"
#include "core/SpinLockGuard.h"
#include "display/SceneServices.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/LoadingBar.h"
#include "wifi/SSIDTableViewCell.h"

using namespace cocos2d;

namespace {

// U+2B06 with the text presentation selector: the sort arrow the gauge texts make room for.
const std::string kArrow = "\xE2\xAC\x86\xEF\xB8\x8E";

}  // namespace

SSIDTableLayer* SSIDTableLayer::create() {
    auto* layer = new (std::nothrow) SSIDTableLayer();
    if (layer == nullptr) {
        return nullptr;
    }
    if (!layer->init()) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

SSIDTableLayer::~SSIDTableLayer() {
    if (clearButton_ != nullptr) {
        clearButton_->removeFromParentAndCleanup(true);
        clearButton_->release();
    }
    if (infoLabel_ != nullptr) {
        infoLabel_->removeFromParentAndCleanup(true);
        infoLabel_->release();
    }
}

bool SSIDTableLayer::init() {
    if (!Layer::init()) {
        return false;
    }
    AppState* state = AppState::getInstance();
    buildPanel(AccessPointTable::accessPointMetrics(state->deviceClass));

    clearButton_ = createCornerButton(localizedString("SSID_TABLE_CLEAR_BUTTON"), [this] { clearAccessPoints(); });
    Rect corner(origin_.x + metrics_.innerMargin, origin_.y + panel_.height - metrics_.innerMargin, 0, 0);
    if (clearButton_ != nullptr) {
        clearButton_->retain();
        corner = clearButton_->getBoundingBox();
    }

    infoLabel_ = Label::createWithTTF("", AppState::kRegularFontPath, metrics_.labelFontSize);
    if (infoLabel_ != nullptr) {
        infoLabel_->retain();
        infoLabel_->setAnchorPoint(Vec2(0.0f, 0.5f));
        infoLabel_->setPosition(Vec2(corner.getMaxX() + metrics_.gap, corner.getMidY()));
        addChild(infoLabel_);
    }
    createCloseButton([this] { close(); });

    const float h = metrics_.headerFontSize;
    std::vector<float> widths;
    if (metrics_.compact) {
        widths = {textWidth(" SEC." + kArrow + " ", h), 0.0f, 3.0f * textWidth("RSSI" + kArrow, h),
                  textWidth("  CH." + kArrow + "  ", h)};
    } else {
        const std::string rssiGauge =
            state->deviceClass == 1 ? "  ZZZZZZZZZZZZ" : "  ZZZZZZZZZZZZZZZZZZZ ";
        const float bssid = std::max(std::trunc(textWidth("[XX:XX:XX:XX:XX:XX]", metrics_.cellFontSize)),
                                     std::trunc(textWidth("  BSSID" + kArrow + "  ", h)));
        widths = {1.5f * textWidth("  SEC." + kArrow + "  ", h),
                  textWidth("  MODE." + kArrow + "  ", h),
                  0.0f,
                  textWidth(rssiGauge, h),
                  bssid,
                  textWidth("  CH." + kArrow + "  ", h),
                  textWidth("  FREQ." + kArrow + "  ", h),
                  textWidth("  CNT." + kArrow + "  ", h)};
    }
    const std::size_t ssidColumn = metrics_.compact ? 1 : 2;
    createColumns(AccessPointTable::accessPointColumns(metrics_.compact), widths, ssidColumn, corner, [this](uint8_t criterion) {
        onHeaderTouched(static_cast<SpectrumSettings::SSIDSortCriteria>(criterion));
    });
    updateHeaders();
    return true;
}

void SSIDTableLayer::updateHeaders() {
    AppState* state = AppState::getInstance();
    if (infoLabel_ != nullptr) {
        int count = 0;
        withList([&] { count = static_cast<int>(state->accessPoints.size()); });
        infoLabel_->setString(formatString(localizedString("SSID_TABLE_INFO_LABEL").c_str(), count,
                                           static_cast<int>(state->ssidScanCount.load())));
    }
    updateHeaderTitles(state->spectrumSettings.ssidTableSortCriteria, state->spectrumSettings.ssidTableSortOrder);
}

void SSIDTableLayer::onHeaderTouched(SpectrumSettings::SSIDSortCriteria criterion) {
    AppState* state = AppState::getInstance();
    SpectrumSettings& settings = state->spectrumSettings;
    const AccessPointTable::Sort next =
        AccessPointTable::afterHeaderTouch({settings.ssidTableSortCriteria, settings.ssidTableSortOrder}, criterion);
    settings.ssidTableSortCriteria = next.criterion;
    settings.ssidTableSortOrder = next.order;
    state->ssidTableNeedsSort = true;
}

void SSIDTableLayer::splitByBand() {
    AppState* state = AppState::getInstance();
    withList([&] { AccessPointTable::splitByBand(state->accessPoints, &rows2p4GHz_, &rows5GHz_); });
}

std::ptrdiff_t SSIDTableLayer::numberOfCellsInTableView(extension::TableView* /*table*/) {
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
    const bool fiveGHzSection = (row.section == 0) == fiveFirst;

    switch (row.kind) {
        case AccessPointTable::RowKind::SectionHeader:
            layoutTextRow(cell, localizedString(fiveGHzSection ? "SSID_TABLE_5GHZ_SECTION" : "SSID_TABLE_2_4GHZ_SECTION"),
                          Color4B(0, 0, 0, 255), Color4B(255, 255, 255, 255));
            return cell;
        case AccessPointTable::RowKind::Placeholder:
            layoutTextRow(cell, localizedString("SSID_TABLE_NO_SSID"), Color4B(255, 255, 255, 255),
                          Color4B(0, 0, 0, 0));
            return cell;
        case AccessPointTable::RowKind::AccessPoint:
            break;
    }

    cell->setColumnWidths(columnWidths_);
    cell->setBackgroundColor(Color4B(0, 0, 0, 0));
    withList([&] {
        if (row.index < 0 || static_cast<std::size_t>(row.index) >= state->accessPoints.size()) {
            cell->getSsidLabel()->setString("!");
        } else {
            fillRow(cell, row.index);
        }
    });
    if (metrics_.compact) {
        placeCompact(cell);
    } else {
        placeFull(cell);
    }
    for (Label* label : {cell->getSecurityLabel(), cell->getModeLabel(), cell->getSsidLabel(), cell->getRssiLabel(),
                         cell->getBssidLabel(), cell->getChannelLabel(), cell->getFrequencyLabel(),
                         cell->getCountLabel()}) {
        if (label != nullptr) {
            label->setTextColor(Color4B(255, 255, 255, 255));
            label->setOpacity(255);
        }
    }
    if (cell->getSignalBar() != nullptr) {
        cell->getSignalBar()->setOpacity(255);
    }
    return cell;
}

void SSIDTableLayer::fillRow(SSIDTableViewCell* cell, int index) {
    AppState* state = AppState::getInstance();
    if (index < 0 || static_cast<std::size_t>(index) >= state->accessPoints.size()) {
        return;
    }
    const AccessPoint& ap = *state->accessPoints[static_cast<std::size_t>(index)];
    cell->getSecurityLabel()->setString(AccessPointTable::securityText(ap.security));
    if (cell->getLockIcon() != nullptr) {
        cell->getLockIcon()->setOpacity(AccessPointTable::showsLock(ap.security, ap.cipher) ? 255 : 0);
    }
    cell->getModeLabel()->setString(AccessPointTable::modeText(ap.protocols));
    fillSignal(cell, ap);
    cell->getBssidLabel()->setString(AccessPointTable::bssidText(ap.bssid));
    cell->getChannelLabel()->setString(AccessPointTable::channelText(ap));
    cell->getFrequencyLabel()->setString(AccessPointTable::frequencyText(ap));
    cell->getCountLabel()->setString(AccessPointTable::countText(ap.timesSeen));
}

void SSIDTableLayer::placeFull(SSIDTableViewCell* cell) {
    const std::vector<float>& w = columnWidths_;
    if (w.size() < 8) {
        return;
    }
    const float y = metrics_.rowHeight / 2.0f;
    auto at = [&](Node* node, Vec2 anchor, float x) {
        if (node != nullptr) {
            node->setAnchorPoint(anchor);
            node->setPosition(Vec2(x, y));
        }
    };
    float lockWidth = 0.0f;
    if (ui::ImageView* lock = cell->getLockIcon()) {
        const float height = lock->getContentSize().height;
        const float most = metrics_.rowHeight - 4.0f;
        lock->setScale(height > most && height > 0.0f ? most / height : 1.0f);
        lockWidth = lock->getContentSize().width;
        at(lock, Vec2(0.0f, 0.5f), 0.0f);
    }
    at(cell->getSecurityLabel(), Vec2(0.5f, 0.5f), (lockWidth + w[0]) / 2.0f);
    at(cell->getModeLabel(), Vec2(0.5f, 0.5f), w[0] + w[1] / 2.0f);
    Label* ssid = cell->getSsidLabel();
    ssid->setOverflow(Label::Overflow::SHRINK);
    ssid->setDimensions(w[2], 0.0f);
    at(ssid, Vec2(0.0f, 0.5f), w[0] + w[1]);
    if (ui::LoadingBar* bar = cell->getSignalBar()) {
        bar->setContentSize(Size(std::max(0.0f, w[3] - rssiTextWidth() - 3.0f), bar->getContentSize().height));
        at(bar, Vec2(0.0f, 0.5f), w[0] + w[1] + w[2]);
    }
    at(cell->getRssiLabel(), Vec2(1.0f, 0.5f), w[0] + w[1] + w[2] + w[3]);
    at(cell->getBssidLabel(), Vec2(0.5f, 0.5f), w[0] + w[1] + w[2] + w[3] + w[4] / 2.0f);
    at(cell->getChannelLabel(), Vec2(1.0f, 0.5f), w[0] + w[1] + w[2] + w[3] + w[4] + w[5]);
    at(cell->getFrequencyLabel(), Vec2(1.0f, 0.5f), w[0] + w[1] + w[2] + w[3] + w[4] + w[5] + w[6]);
    at(cell->getCountLabel(), Vec2(1.0f, 0.5f), w[0] + w[1] + w[2] + w[3] + w[4] + w[5] + w[6] + w[7]);
}

void SSIDTableLayer::placeCompact(SSIDTableViewCell* cell) {
    const std::vector<float>& w = columnWidths_;
    if (w.size() < 4) {
        return;
    }
    const float y1 = 0.75f * metrics_.rowHeight;
    const float y2 = 0.25f * metrics_.rowHeight;
    auto at = [](Node* node, Vec2 anchor, float x, float y) {
        if (node != nullptr) {
            node->setAnchorPoint(anchor);
            node->setPosition(Vec2(x, y));
        }
    };
    at(cell->getLockIcon(), Vec2(0.5f, 0.5f), w[0] / 2.0f, y1);
    at(cell->getSecurityLabel(), Vec2(0.5f, 0.5f), w[0] / 2.0f, y2);
    Label* ssid = cell->getSsidLabel();
    ssid->setOverflow(Label::Overflow::SHRINK);
    ssid->setDimensions(w[1], 0.0f);
    at(ssid, Vec2(0.0f, 0.5f), w[0], y1);
    at(cell->getBssidLabel(), Vec2(1.0f, 0.5f), w[0] + w[1] - 1.0f, y2);
    if (ui::LoadingBar* bar = cell->getSignalBar()) {
        bar->setContentSize(Size(std::max(0.0f, w[2] - rssiTextWidth() - 3.0f), bar->getContentSize().height));
        at(bar, Vec2(0.0f, 0.5f), w[0] + w[1], y1);
    }
    at(cell->getRssiLabel(), Vec2(1.0f, 0.5f), w[0] + w[1] + w[2], y1);
    at(cell->getModeLabel(), Vec2(0.0f, 0.5f), w[0] + w[1], y2);
    at(cell->getFrequencyLabel(), Vec2(1.0f, 0.5f), w[0] + w[1] + w[2], y2);
    at(cell->getChannelLabel(), Vec2(1.0f, 0.5f), w[0] + w[1] + w[2] + w[3], y1);
    at(cell->getCountLabel(), Vec2(1.0f, 0.5f), w[0] + w[1] + w[2] + w[3], y2);
}

void SSIDTableLayer::clearAccessPoints() {
    AppState* state = AppState::getInstance();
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
        if (settings.displayMode == 1) {
            session->restartAcquisition(true, false, false);
        } else {
            session->restartAcquisitionWithScan(true, false, false);
        }
    });
}
