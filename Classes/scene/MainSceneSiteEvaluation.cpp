// The site-evaluation sequence: the menus hidden, the screen captured into the temporary
// image, the selected access point's figures gathered, the report named and its preview
// opened; and the preview's closing, which deletes the temporary image.
#include <algorithm>
#include <cstdio>
#include <ctime>

#include "2d/CallFunc.h"
#include "2d/DelayTime.h"
#include "2d/HeldChild.h"
#include "2d/Layer.h"
#include "2d/Sequence.h"
#include "base/Utils.h"
#include "core/AccessPoint.h"
#include "core/AppState.h"
#include "core/Formatting.h"
#include "core/Localization.h"
#include "scene/MainScene.h"
#include "scene/MenuController.h"
#include "scene/ReportFileName.h"
#include "scene/SiteEvaluationView.h"

namespace {

// The entry of the list with the BSSID, or null; the caller holds accessPointListLock.
const AccessPoint* findAccessPoint(const AppState& state, const std::array<uint8_t, 6>& bssid) {
    // Entries may be null and are skipped; the first match wins. The pointer returned holds only
    // while the caller keeps the lock, because ageAccessPoints erases entries under the same one.
    for (const std::unique_ptr<AccessPoint>& point : state.accessPoints) {
        if (point && point->bssid == bssid) {
            return point.get();
        }
    }
    return nullptr;
}

// An SSID is at most 32 bytes and is not null-terminated, so the length is passed explicitly and
// capped at 32.
std::string ssidOf(const uint8_t* bytes, std::size_t length) {
    return std::string(reinterpret_cast<const char*>(bytes), std::min<std::size_t>(length, 32));
}

}  // namespace

// Writes placeholders first and replaces them as far as the list allows, so each early return
// leaves a complete record in which unknown figures are recognisable.
void MainScene::gatherSiteEvaluationData(AppState& state, SiteEvaluationData& data) {
    const SelectedAccessPoint& selected = state.selectedAccessPoint;
    data.accountName = state.accountName;
    data.accountAddress = state.accountAddress;
    data.bssid = selected.bssid;
    data.isInternalHardware = !state.accessoryConnected && state.demoSettings.internalHardware != 0;
    data.ssid = ssidOf(selected.ssid.data(), selected.ssidLength);
    // The figures of an access point that is gone, or of another band than the one shown.
    data.snr = NAN;
    data.sinr = NAN;
    data.rssi = NAN;
    data.grade = 0;
    data.isGraded = false;
    // -1 means unknown here and in the two neighbour counts, where 0 is a real result: no
    // neighbour.
    data.channel = -1;
    data.centerFrequency = 0;
    data.coChannelCount = -1;
    data.adjacentChannelCount = -1;
    data.maxDataRate = 0;

    SpinLockGuard lock(state.accessPointListLock);
    // The lock is held to the end of the method, since found and the neighbours visited below
    // point into the list.
    const AccessPoint* found = findAccessPoint(state, selected.bssid);
    data.accessPointFound = found != nullptr;
    if (found == nullptr) {
        return;
    }
    data.ssid = ssidOf(found->ssid.data(), found->ssidLength);
    data.rssi = found->rssi;
    const int32_t shownBand = state.spectrumSettings.band;
    // A point of the other band still keeps its name, its level and accessPointFound; only the
    // grade, channel, neighbour and noise figures stay unknown.
    if ((found->band == 0 && shownBand != 0) || (found->band == 1 && shownBand != 1)) {
        return;
    }
    data.grade = found->grade;
    data.isGraded = found->isGraded;
    data.channel = found->channel;
    data.maxDataRate = found->maxDataRate;
    float low = 0;
    float high = 0;
    const bool hasSpan = found->frequencySpan(&low, &high);
    // The middle of the span: 2402 to 2422 gives 2412. Without a span the centre is 0, and the
    // loop below skips every neighbour, leaving both counts at 0.
    data.centerFrequency = hasSpan ? (low + high) / 2.0f : 0.0f;
    data.coChannelCount = 0;
    data.adjacentChannelCount = 0;
    for (const std::unique_ptr<AccessPoint>& other : state.accessPoints) {
        float otherLow = 0;
        float otherHigh = 0;
        if (!other || other->bssid == found->bssid || !hasSpan ||
            !other->frequencySpan(&otherLow, &otherHigh)) {
            continue;
        }
        if (otherHigh <= low || otherLow >= high) {
            continue;  // apart, or only touching
        }
        // Spans that are equal or lie one inside the other count as co-channel, partial overlaps
        // as adjacent. Against 2402 to 2422, a span of 2402 to 2442 is co-channel and one of 2412
        // to 2432 adjacent.
        const bool nested = (low <= otherLow && otherHigh <= high) || (otherLow <= low && high <= otherHigh);
        ++(nested ? data.coChannelCount : data.adjacentChannelCount);
    }
    const float noise = state.noiseLevel;
    data.sinr = found->rssi - found->spanNoiseLevel;  // NaN stays NaN
    // Uses the general noise level, while the line above uses the noise of the point's own span. A
    // level of -50 over noise of -95 gives 45.
    data.snr = found->rssi - noise;
}

void MainScene::nameSiteEvaluationReport(AppState& state, SiteEvaluationData& data, const std::tm& local,
                                         const std::string& folder) {
    const SelectedAccessPoint& selected = state.selectedAccessPoint;
    std::string ssid = ssidOf(selected.ssid.data(), selected.ssidLength);
    int band = 0;
    {
        // Held for the lookup alone and released before the path is chosen. If the point has left
        // the list, the selection's own SSID and band 0 go into the name.
        SpinLockGuard lock(state.accessPointListLock);
        if (const AccessPoint* found = findAccessPoint(state, selected.bssid)) {
            ssid = ssidOf(found->ssid.data(), found->ssidLength);
            band = found->band;
        }
    }
    data.createdDate = reportDateText(local, localizedDatesYearFirst());
    const std::string path =
        unusedReportPath(folder, reportFileName(data.accountName, ssid, band, local,
                                                localizedString("SITE_EVALUATION_FILE_NAME_NO_ACCOUNT")));
    data.pdfPath = path;
    // Relies on the path beginning with folder, whose length is cut off to leave the bare file
    // name.
    data.fileName = " " + path.substr(folder.size());
}

void MainScene::performSiteEvaluationSequence() {
    using namespace cocos2d;
    // Menus are hidden at once, capture and figures follow after one second, the report and the
    // menus' return after two. The first pause lets the menus leave the picture, the second lets
    // the image be written before the preview needs it.
    runAction(Sequence::create(
        CallFunc::create([] { MenuController::getInstance()->hideMenusForScreenshot(); }),
        DelayTime::create(1.0f), CallFunc::create([this] {
            captureScreenForReport();
            // Gathered in the same step as the capture request, so figures and picture belong to
            // the same moment.
            gatherSiteEvaluationData(*AppState::getInstance(), siteEvaluationData_);
        }),
        DelayTime::create(1.0f), CallFunc::create([this] { buildSiteEvaluationReport(); }),
        CallFunc::create([] { MenuController::getInstance()->showMenusAfterScreenshot(); }), nullptr));
}

void MainScene::captureScreenForReport() {
    // Written by the engine once the current frame is drawn.
    cocos2d::utils::captureScreen(nullptr, getAppDirectory() + AppState::kReportImageName);
}

void MainScene::buildSiteEvaluationReport() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    nameSiteEvaluationReport(*AppState::getInstance(), siteEvaluationData_, local, getAppDirectory());
    showSiteEvaluationPreview();
}

void MainScene::showSiteEvaluationPreview() {
    // Any earlier preview goes first, so at most one is held at a time.
    cocos2d::dropChild(siteEvaluationPreview_);
    const SiteEvaluationView::Creator create = SiteEvaluationView::creator();
    cocos2d::Layer* preview = create != nullptr ? create() : nullptr;
    SiteEvaluationView* view = SiteEvaluationView::of(preview);
    if (view == nullptr) {
        return;  // nothing can show the report
    }
    siteEvaluationPreview_ = preview;
    // The data is handed over before addChild, so the preview already has it when it enters the
    // scene.
    view->setReportData(siteEvaluationData_);
    addChild(preview, kSiteEvaluationPreviewZOrder);
}

void MainScene::closeSiteEvaluationPreview(cocos2d::Node* preview) {
    // Only the current preview may go on: every report uses the same image name, so a replaced
    // preview closing late would otherwise delete its successor's picture.
    if (preview != siteEvaluationPreview_) {
        return;
    }
    // The preview takes itself off the scene.
    siteEvaluationPreview_ = nullptr;
    removeTemporaryScreenshot();
}

void MainScene::removeTemporaryScreenshot() {
    // The name must match the one captureScreenForReport writes. The result is ignored, so a file
    // that is already gone does no harm.
    std::remove((getAppDirectory() + AppState::kReportImageName).c_str());
}
