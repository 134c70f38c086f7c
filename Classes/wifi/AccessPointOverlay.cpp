#include "wifi/AccessPointOverlay.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <set>

#include "core/AccessPoint.h"
#include "core/AppState.h"
#include "core/Localization.h"
#include "core/PerSize.h"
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
    static constexpr PerSize<float> kSizes = {.byClass = {10.0f, 12.0f, 15.0f, 13.0f}, .other = 5.0f};
    return kSizes.at(deviceClass);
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

namespace {

// The highest batch among some items, and the highest among those of another colour than its
// own: enough to answer "the highest of these, leaving one colour out" for any colour.
struct HighestBatch {
    int best = -1;
    uint32_t colour = 0;
    int other = -1;

    void add(int batch, uint32_t rgba) {
        if (best < 0 || rgba == colour) {
            if (best < 0) {
                colour = rgba;
            }
            best = std::max(best, batch);
        } else if (batch > best) {
            other = best;  // the old best is of a colour other than the new one, and beat the rest
            best = batch;
            colour = rgba;
        } else {
            other = std::max(other, batch);
        }
    }
    int excluding(uint32_t rgba) const { return best >= 0 && colour == rgba ? other : best; }
};

uint32_t packed(const std::array<uint8_t, 4>& rgba) {
    return static_cast<uint32_t>(rgba[0]) | static_cast<uint32_t>(rgba[1]) << 8 |
           static_cast<uint32_t>(rgba[2]) << 16 | static_cast<uint32_t>(rgba[3]) << 24;
}

// An item's box as the intersection test reads it.
struct Box {
    float minX, maxX, minY, maxY;
};

// Rect::intersectsRect.
bool meets(const Box& a, const Box& b) {
    return !(a.maxX < b.minX || b.maxX < a.minX || a.maxY < b.minY || b.maxY < a.minY);
}

// What one item asks of the items before it: the highest batch among the shapes and among the
// names its box meets, each with the colour left out that may go in either order with it, each
// plus one where the kind differs.
struct Query {
    Box box;
    uint32_t colour;
    bool shapesLeaveColourOut;
    bool namesLeaveColourOut;
    int shapeStep;
    int nameStep;

    int from(const HighestBatch& shapes, const HighestBatch& names) const {
        const int s = shapesLeaveColourOut ? shapes.excluding(colour) : shapes.best;
        const int n = namesLeaveColourOut ? names.excluding(colour) : names.best;
        return std::max(s < 0 ? -1 : s + shapeStep, n < 0 ? -1 : n + nameStep);
    }
    int fromOne(bool isName, int batch, uint32_t rgba) const {
        HighestBatch one;
        one.add(batch, rgba);
        return isName ? from({}, one) : from(one, {});
    }
};

// The items in a tree of boxes split at the median of their centres along the wider spread, each
// node knowing the hull of its boxes, their common part, and the highest batch among its items
// placed so far. A query takes a whole node where every box in it meets its own, skips one where
// none can or where nothing in it could raise what it has, and tests items one by one only in
// the leaves that stay: for boxes that crowd the same channels, as access points do, a few
// dozen nodes a query instead of every earlier item.
class BoxTree {
  public:
    BoxTree(const std::vector<Box>& boxes, const std::vector<bool>& isName,
            const std::vector<std::size_t>& members)
        : boxes_(boxes), isName_(isName), order_(members), leafOf_(boxes.size(), -1) {
        if (!order_.empty()) {
            build(0, order_.size(), -1);
        }
    }

    void place(std::size_t item, int batch, uint32_t colour) {
        for (int n = leafOf_[item]; n >= 0; n = nodes_[static_cast<std::size_t>(n)].parent) {
            Node& node = nodes_[static_cast<std::size_t>(n)];
            (isName_[item] ? node.names : node.shapes).add(batch, colour);
        }
    }

    // The highest of q.from over the placed items whose boxes meet q.box; -1 when none.
    int highest(const Query& q, const std::vector<int>& batch, const std::vector<uint32_t>& colours) const {
        int result = -1;
        if (nodes_.empty()) {
            return result;
        }
        int stack[128];
        int depth = 0;
        stack[depth++] = 0;
        while (depth > 0) {
            const Node& node = nodes_[static_cast<std::size_t>(stack[--depth])];
            if (q.from(node.shapes, node.names) <= result || !meets(node.hull, q.box)) {
                continue;
            }
            if (meets(node.common, q.box)) {
                result = q.from(node.shapes, node.names);
                continue;
            }
            if (node.left < 0) {
                for (std::size_t k = node.begin; k < node.end; ++k) {
                    const std::size_t j = order_[k];
                    if (batch[j] < 0 || !meets(boxes_[j], q.box)) {
                        continue;
                    }
                    result = std::max(result, q.fromOne(isName_[j], batch[j], colours[j]));
                }
                continue;
            }
            stack[depth++] = node.left;
            stack[depth++] = node.right;
        }
        return result;
    }

  private:
    static constexpr std::size_t kLeafItems = 6;

    struct Node {
        Box hull;  // the smallest minimum and largest maximum of its boxes
        // The largest minimum and the smallest maximum: a box this "meets" meets every box of the
        // node (each of the four comparisons holds for every box when it holds for the extreme).
        Box common;
        HighestBatch shapes, names;
        std::size_t begin = 0, end = 0;
        int left = -1, right = -1, parent = -1;
    };

    int build(std::size_t begin, std::size_t end, int parent) {
        const int index = static_cast<int>(nodes_.size());
        nodes_.emplace_back();
        Node node;
        node.begin = begin;
        node.end = end;
        node.parent = parent;
        const Box& first = boxes_[order_[begin]];
        node.hull = first;
        node.common = first;
        float lowX = first.minX + first.maxX, highX = lowX;
        float lowY = first.minY + first.maxY, highY = lowY;
        for (std::size_t k = begin; k < end; ++k) {
            const Box& b = boxes_[order_[k]];
            node.hull = {std::min(node.hull.minX, b.minX), std::max(node.hull.maxX, b.maxX),
                         std::min(node.hull.minY, b.minY), std::max(node.hull.maxY, b.maxY)};
            node.common = {std::max(node.common.minX, b.minX), std::min(node.common.maxX, b.maxX),
                           std::max(node.common.minY, b.minY), std::min(node.common.maxY, b.maxY)};
            lowX = std::min(lowX, b.minX + b.maxX);
            highX = std::max(highX, b.minX + b.maxX);
            lowY = std::min(lowY, b.minY + b.maxY);
            highY = std::max(highY, b.minY + b.maxY);
        }
        if (end - begin <= kLeafItems) {
            for (std::size_t k = begin; k < end; ++k) {
                leafOf_[order_[k]] = index;
            }
            nodes_[static_cast<std::size_t>(index)] = node;
            return index;
        }
        const bool acrossX = highX - lowX >= highY - lowY;
        const std::size_t middle = begin + (end - begin) / 2;
        std::nth_element(
            order_.begin() + static_cast<std::ptrdiff_t>(begin),
            order_.begin() + static_cast<std::ptrdiff_t>(middle),
            order_.begin() + static_cast<std::ptrdiff_t>(end), [&](std::size_t a, std::size_t b) {
                const Box& p = boxes_[a];
                const Box& r = boxes_[b];
                return acrossX ? p.minX + p.maxX < r.minX + r.maxX : p.minY + p.maxY < r.minY + r.maxY;
            });
        node.left = build(begin, middle, index);
        node.right = build(middle, end, index);
        nodes_[static_cast<std::size_t>(index)] = node;
        return index;
    }

    const std::vector<Box>& boxes_;
    const std::vector<bool>& isName_;
    std::vector<std::size_t> order_;
    std::vector<int> leafOf_;
    std::vector<Node> nodes_;
};

}  // namespace

std::vector<int> AccessPointOverlay::batches(const std::vector<Drawn>& items) {
    // Each item needs the highest batch among the earlier items whose boxes meet its own, less
    // those it may go in either order with. Asked of every earlier item that is quadratic in the
    // count (two million box tests a frame at a thousand access points); the tree answers it for
    // the boxes of a site in about the logarithm. A box with a coordinate that is not finite is
    // tested against the others one by one, as Rect::intersectsRect has it (a NaN compares false
    // whichever side it is on); there are none in a drawn overlay.
    const std::size_t count = items.size();
    std::vector<int> batch(count, -1);
    std::vector<Box> boxes(count);
    std::vector<bool> isName(count);
    std::vector<uint32_t> colours(count);
    std::vector<bool> outside(count, false);
    std::vector<std::size_t> members;
    members.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const cocos2d::Rect& r = items[i].box;
        boxes[i] = {r.getMinX(), r.getMaxX(), r.getMinY(), r.getMaxY()};
        isName[i] = items[i].isName;
        colours[i] = packed(items[i].rgba);
        const Box& b = boxes[i];
        outside[i] = !std::isfinite(b.minX) || !std::isfinite(b.maxX) || !std::isfinite(b.minY) ||
                     !std::isfinite(b.maxY);
        if (!outside[i]) {
            members.push_back(i);
        }
    }
    BoxTree tree(boxes, isName, members);
    std::vector<std::size_t> placedOutside;
    for (std::size_t i = 0; i < count; ++i) {
        const Drawn& item = items[i];
        // An opaque item and an earlier one of its very colour may go in either order, but for two
        // names (antialiased glyphs do not commute).
        const bool opaque = item.rgba[3] == 255;
        const Query q{boxes[i],           colours[i], opaque, opaque && !item.isName, item.isName ? 1 : 0,
                      item.isName ? 0 : 1};
        int after = 0;
        auto oneByOne = [&](std::size_t j) {
            if (meets(boxes[j], boxes[i])) {
                after = std::max(after, q.fromOne(isName[j], batch[j], colours[j]));
            }
        };
        if (outside[i]) {
            for (std::size_t j = 0; j < i; ++j) {
                oneByOne(j);
            }
        } else {
            after = std::max(after, tree.highest(q, batch, colours));
            for (std::size_t j : placedOutside) {
                oneByOne(j);
            }
        }
        const int parity = item.isName ? 1 : 0;
        batch[i] = after % 2 == parity ? after : after + 1;
        if (outside[i]) {
            placedOutside.push_back(i);
        } else {
            tree.place(i, batch[i], colours[i]);
        }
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
