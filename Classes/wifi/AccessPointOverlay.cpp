#include "wifi/AccessPointOverlay.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "core/AccessPoint.h"
#include "core/AppState.h"
#include "core/Localization.h"
#include "display/GradeLines.h"
#include "wifi/SsidText.h"

namespace {

using P = AccessPoint::Protocol;

template <std::size_t N>
bool isIn(const std::array<uint16_t, N>& list, uint32_t channel) {
    return std::find(list.begin(), list.end(), channel) != list.end();
}

bool segmentPresent(uint32_t segment) {
    return segment != 0 && segment != 255;
}

// The dominant mode of a 2.4 GHz network: the newest it announces, a before g and b.
uint8_t dominantMode(uint8_t protocols) {
    for (uint8_t mode : {P::Protocol80211ax, P::Protocol80211ac, P::Protocol80211n, P::Protocol80211a,
                         P::Protocol80211g, P::Protocol80211b}) {
        if ((protocols & mode) != 0) {
            return mode;
        }
    }
    return 0;
}

// The 5 GHz block of a network of 80 or 160 MHz, or of 40 MHz that names a VHT segment:
// its width and centre channel, or false when the segments name no block.
bool wideBlock(int32_t width, uint32_t c, uint32_t seg1, uint32_t seg2, int32_t* blockWidth,
               uint32_t* centre) {
    const auto& c40 = AccessPoint::k5GHz40MHzCentres;
    const auto& c80 = AccessPoint::k5GHz80MHzCentres;
    const auto& c160 = AccessPoint::k5GHz160MHzCentres;
    auto result = [&](int32_t w, uint32_t k) {
        *blockWidth = w;
        *centre = k;
        return true;
    };
    if (width == 40 && seg1 == c && !isIn(c40, c)) {
        return result(40, c);
    }
    if (isIn(c160, c)) {
        return result(160, c);
    }
    if (isIn(c160, seg1)) {
        return result(160, seg1);
    }
    if (isIn(c160, seg2)) {
        return result(160, seg2);
    }
    if (isIn(c80, c)) {
        return result(80, c);
    }
    if (!isIn(c80, seg1)) {
        if (width != 40) {
            return false;
        }
        if (isIn(c40, c)) {
            return result(40, c);
        }
        if (isIn(c40, seg1)) {
            return result(40, seg1);
        }
        return false;
    }
    if (!isIn(c80, seg2) || seg2 == seg1) {
        return result(80, seg1);
    }
    return result(160, seg1);  // two different 80 MHz segments
}

}  // namespace

bool AccessPointOverlay::span(const AccessPoint& ap, Span* out) {
    if (ap.band == 0) {
        return span2p4GHz(ap, out);
    }
    if (ap.band == 1) {
        return span5GHz(ap, out);
    }
    return false;
}

bool AccessPointOverlay::span2p4GHz(const AccessPoint& ap, Span* out) {
    const float c = static_cast<float>(ap.channel & 0xFF);
    const float centre = 5.0f * c + 7.0f;  // the channel's centre frequency minus 2,400 MHz
    Span s;
    s.centreMHz = centre;
    s.bottomMHz = 22.0f;
    s.topMHz = 20.0f;
    const uint8_t mode = dominantMode(ap.protocols);
    if (mode == P::Protocol80211b) {
        s.isEllipse = true;
        if ((ap.channel & 0xFF) == 14) {
            s.centreMHz = 87.0f;  // channel 14 stands 12 MHz above channel 13, not 5
        }
    } else if (mode == P::Protocol80211n || mode == P::Protocol80211g) {
        switch (ap.channelWidth) {
            case 10:
                s.bottomMHz = 10.0f;
                s.topMHz = 10.0f;
                break;
            case 20:
            case 80:
            case 160:
            case -1:
                s.bottomMHz = 20.0f;
                s.topMHz = 16.25f;
                break;
            case 40: {
                s.bottomMHz = 40.0f;
                s.topMHz = 33.75f;
                const uint32_t channel = ap.channel & 0xFF;
                if (ap.secondaryChannel == 2 && channel >= 5 && channel <= 13) {
                    s.centreMHz = centre - 10.0f;
                } else if (ap.secondaryChannel == 1 && channel <= 9) {
                    s.centreMHz = centre + 10.0f;
                }
                break;
            }
            default:
                break;
        }
    }
    *out = s;
    return true;
}

bool AccessPointOverlay::span5GHz(const AccessPoint& ap, Span* out) {
    const uint32_t c = ap.channel & 0xFF;
    const uint32_t seg1 = ap.channelSegment1;
    const uint32_t seg2 = ap.channelSegment2;
    int32_t width = 0;
    uint32_t centre = 0;
    switch (ap.channelWidth) {
        case 20:
            width = 20;
            centre = c;
            break;
        case 40:
            if (!segmentPresent(seg1) && !segmentPresent(seg2)) {
                width = 40;
                if (isIn(AccessPoint::k5GHz40MHzCentres, c)) {
                    centre = c;
                } else if (ap.secondaryChannel == 2) {
                    centre = c - 2;
                } else if (ap.secondaryChannel == 1) {
                    centre = c + 2;
                } else {
                    centre = c;
                }
                break;
            }
            if (!wideBlock(40, c, seg1, seg2, &width, &centre)) {
                return false;
            }
            break;
        case 80:
        case 160:
            if (!wideBlock(ap.channelWidth, c, seg1, seg2, &width, &centre)) {
                return false;
            }
            break;
        default:
            return false;  // 10 MHz, or a width the scan did not report
    }
    if (c < 36 || c > 165) {
        return false;
    }
    Span s;
    s.centreMHz = 5.0f * static_cast<float>(centre) - 145.0f;  // centre frequency minus 5,145 MHz
    s.bottomMHz = static_cast<float>(width);
    s.topMHz = s.bottomMHz;
    *out = s;
    return true;
}

float AccessPointOverlay::labelFontSize(int32_t deviceClass) {
    static constexpr float kSizes[] = {10.0f, 12.0f, 15.0f, 13.0f};
    return deviceClass >= 0 && deviceClass <= 3 ? kSizes[deviceClass] : 5.0f;
}

float AccessPointOverlay::animationInterval(float frameInterval, bool updatedSinceLastDraw) {
    if (!updatedSinceLastDraw || !(frameInterval > 0.0f) || frameInterval > kLongestFrameSeconds) {
        return 0.0f;
    }
    return frameInterval;
}

void AccessPointOverlay::animate(AccessPoint& ap, float interval, float settleWithin) {
    if (ap.appearProgress < 1.0f) {
        ap.appearProgress = std::min(1.0f, ap.appearProgress + interval * (1.0f / kFadeSeconds));
    }
    const float rssi = ap.rssi;
    if (std::isnan(rssi)) {
        return;  // nothing to move towards
    }
    if (std::isnan(ap.displayedLevel)) {
        ap.displayedLevel = rssi;
        ap.targetLevel = rssi;
        ap.animationStartLevel = rssi;
        return;
    }
    if (ap.targetLevel != rssi || std::isnan(ap.targetLevel)) {
        ap.targetLevel = rssi;
        ap.animationStartLevel = ap.displayedLevel;
    }
    if (ap.displayedLevel == ap.targetLevel) {
        return;
    }
    if (std::isnan(ap.animationStartLevel) || ap.animationStartLevel == ap.targetLevel) {
        ap.animationStartLevel = ap.displayedLevel;  // a step from here, not none at all
    }
    const float step = (ap.targetLevel - ap.animationStartLevel) * interval / kLevelSeconds;
    float next = ap.displayedLevel + step;
    // A long frame would carry the level past the RSSI; it stops there.
    if ((step > 0.0f && next > ap.targetLevel) || (step < 0.0f && next < ap.targetLevel)) {
        next = ap.targetLevel;
    }
    ap.displayedLevel = next;
    if (std::fabs(rssi - next) < settleWithin) {
        ap.displayedLevel = rssi;
        ap.targetLevel = rssi;
        return;
    }
    // A falling level starts again from where it is every frame: it approaches the RSSI
    // by a third of what remains per second.
    if (ap.displayedLevel > ap.targetLevel) {
        ap.targetLevel = ap.displayedLevel;
    }
}

float AccessPointOverlay::levelHeight(float level, float low, float high, float contentHeight) {
    if (std::isnan(level) || !(high > low)) {
        return 0.0f;
    }
    const float clamped = std::min(std::max(level, low), high);
    return (clamped - low) / (high - low) * contentHeight;
}

std::array<uint8_t, 4> AccessPointOverlay::colour(const AccessPoint& ap, bool highlightSelection,
                                                  const std::array<uint8_t, 6>& selectedBssid) {
    std::array<uint8_t, 4> rgba = ap.traceColor;
    if (highlightSelection) {
        rgba = ap.bssid == selectedBssid ? std::array<uint8_t, 4>{255, 255, 255, 255}
                                         : std::array<uint8_t, 4>{96, 96, 96, 255};
    }
    const float fade = std::min(std::max(ap.appearProgress, 0.0f), 1.0f);
    rgba[3] = static_cast<uint8_t>(static_cast<float>(rgba[3]) * fade);
    return rgba;
}

cocos2d::Vec2 AccessPointOverlay::labelPosition(float x, float labelHeight, float h, float contentHeight) {
    if (labelHeight + h < contentHeight) {
        return {x, h + labelHeight / 2.0f};
    }
    return {x, contentHeight - labelHeight / 2.0f};
}

std::vector<int> AccessPointOverlay::batches(const std::vector<Drawn>& items) {
    std::vector<int> batch(items.size(), 0);
    for (std::size_t i = 0; i < items.size(); ++i) {
        const Drawn& item = items[i];
        int after = 0;
        for (std::size_t j = 0; j < i; ++j) {
            const Drawn& earlier = items[j];
            const bool eitherOrder =
                earlier.rgba == item.rgba && item.rgba[3] == 255 && !(earlier.isName && item.isName);
            if (eitherOrder || !earlier.box.intersectsRect(item.box)) {
                continue;
            }
            // Same kind: the same batch keeps the order; the other kind: the next batch.
            after = std::max(after, batch[j] + (earlier.isName == item.isName ? 0 : 1));
        }
        const int parity = item.isName ? 1 : 0;
        batch[i] = after % 2 == parity ? after : after + 1;
    }
    return batch;
}

bool AccessPointOverlay::contains(const AccessPointShape& shape, const cocos2d::Vec2& p) {
    if (!(shape.height > 0.0f) || !(shape.bottomWidth > 0.0f)) {
        return false;
    }
    const float dy = p.y - shape.baseY;
    const float dx = p.x - shape.centreX;
    if (shape.isEllipse) {
        const float nx = dx / (shape.bottomWidth / 2.0f);
        const float ny = dy / shape.height;
        return nx * nx + ny * ny <= 1.0f;
    }
    if (dy < 0.0f || dy > shape.height) {
        return false;
    }
    const float widthAt = dy * (shape.topWidth - shape.bottomWidth) / shape.height + shape.bottomWidth;
    return std::fabs(dx) <= widthAt / 2.0f;
}

std::vector<std::size_t> AccessPointOverlay::candidatesAt(
    const cocos2d::Vec2& p, const std::vector<std::pair<std::size_t, cocos2d::Rect>>& labels,
    const std::vector<AccessPointShape>& shapes) {
    std::set<std::size_t> hit;
    for (const auto& label : labels) {
        if (label.second.containsPoint(p) && label.first < shapes.size()) {
            hit.insert(label.first);
        }
    }
    if (hit.empty()) {
        for (std::size_t i = 0; i < shapes.size(); ++i) {
            if (contains(shapes[i], p)) {
                hit.insert(i);
            }
        }
    }
    return {hit.begin(), hit.end()};
}

std::string AccessPointOverlay::alertName(const AccessPointShape& shape) {
    return shape.ssid.empty() ? localizedString("SSID_LAYER_HIDDEN_SSID") : ssidDisplayText(shape.ssid);
}

std::string AccessPointOverlay::pickerTitle(const std::vector<AccessPointShape>& candidates, unsigned row) {
    if (row == 0) {
        return localizedString("SSID_LAYER_SELECT_AP_SECTION");
    }
    std::string title = "UNKNOWN";
    if (row - 1 < candidates.size()) {
        const AccessPointShape& shape = candidates[row - 1];
        title = shape.ssid.empty() ? "[" + GradeLines::bssidText(shape.bssid.data()) + "]"
                                   : ssidDisplayText(shape.ssid);
    }
    return shortenedInTheMiddle(title, kTitleLimit, kTitleKeep);
}

void AccessPointOverlay::choose(const AccessPointShape& shape, SelectedAccessPoint* selected) {
    selected->bssid = shape.bssid;
    selected->ssid.fill(0);
    const std::size_t length = std::min(shape.ssid.size(), selected->ssid.size());
    std::copy_n(shape.ssid.begin(), length, selected->ssid.begin());
    selected->ssidLength = static_cast<uint8_t>(length);
}
