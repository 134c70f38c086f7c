/*
 * Works out what the access-point and utilization tables show, with no drawing of its own: layout
 * metrics, which access points fall in which section, what each row holds, the cell texts, the
 * signal bar and the scroll position after a reload. The split methods turn a list into two
 * vectors of indexes, rowCount and rowAt lay those out as rows, and the text methods then format
 * the access point a row's index leads to. Those indexes refer to the exact list passed in, so
 * they must be rebuilt whenever that list changes or is reordered. The list of optimized BSSIDs
 * works as a set of slots in which an all-zero entry is a free one. The methods keep no state
 * between calls; results depend on the arguments and the localised strings.
 */
#include "wifi/AccessPointTable.h"

#include <algorithm>
#include <cmath>

#include "base/Utf8.h"
#include "core/AccessPoint.h"
#include "core/AccessPointSortKey.h"
#include "core/Formatting.h"
#include "core/Localization.h"
#include "core/PerSize.h"
#include "core/SpectrumSettings.h"
#include "wifi/SsidText.h"

namespace {

using S = SpectrumSettings;

// Limits of the row texts, in bytes.
constexpr std::size_t kRssiTextBytes = 9;
constexpr std::size_t kChannelTextBytes = 14;
constexpr std::size_t kGradeLetterBytes = 19;
constexpr std::size_t kCompactGradeBytes = 14;

// Both tables on the large screens. An unknown class gets Metrics' own defaults.
constexpr AccessPointTable::Metrics kLargeTableMetrics = {.outerMargin = 5.0f,
                                                          .innerMargin = 10.0f,
                                                          .headerFontSize = 16.0f,
                                                          .cellFontSize = 13.0f,
                                                          .rowHeight = 26.0f,
                                                          .compact = false,
                                                          .labelFontSize = 18.0f,
                                                          .gradingFontSize = 16.0f,
                                                          .closeSize = 28.0f,
                                                          .gap = 3.0f};

}  // namespace

// The entries of byClass stand in device-class order, so their positions matter. The first class
// is the compact one, with rows twice as high as on the large screens (52 against 26).
AccessPointTable::Metrics AccessPointTable::accessPointMetrics(int32_t deviceClass) {
    static constexpr PerSize<Metrics> kMetrics = {
        .byClass = {{.outerMargin = 5.0f,
                     .innerMargin = 10.0f,
                     .headerFontSize = 16.0f,
                     .cellFontSize = 13.0f,
                     .rowHeight = 52.0f,
                     .compact = true,
                     .labelFontSize = 16.0f,
                     .gradingFontSize = 16.0f,
                     .closeSize = 26.0f,
                     .gap = 5.0f},
                    {.outerMargin = 5.0f,
                     .innerMargin = 10.0f,
                     .headerFontSize = 14.0f,
                     .cellFontSize = 10.0f,
                     .rowHeight = 25.0f,
                     .compact = false,
                     .labelFontSize = 16.0f,
                     .gradingFontSize = 16.0f,
                     .closeSize = 24.0f,
                     .gap = 5.0f},
                    kLargeTableMetrics,
                    kLargeTableMetrics},
        .other = {},
    };
    return kMetrics.at(deviceClass);
}

// Differs from accessPointMetrics only in the first two classes: lower rows in both (32.5 for 52
// and 18 for 25), and a grading font of 14 instead of 16 in the second.
AccessPointTable::Metrics AccessPointTable::utilizationMetrics(int32_t deviceClass) {
    static constexpr PerSize<Metrics> kMetrics = {
        .byClass = {{.outerMargin = 5.0f,
                     .innerMargin = 10.0f,
                     .headerFontSize = 16.0f,
                     .cellFontSize = 13.0f,
                     .rowHeight = 32.5f,
                     .compact = true,
                     .labelFontSize = 16.0f,
                     .gradingFontSize = 16.0f,
                     .closeSize = 26.0f,
                     .gap = 5.0f},
                    {.outerMargin = 5.0f,
                     .innerMargin = 10.0f,
                     .headerFontSize = 14.0f,
                     .cellFontSize = 10.0f,
                     .rowHeight = 18.0f,
                     .compact = false,
                     .labelFontSize = 16.0f,
                     .gradingFontSize = 14.0f,
                     .closeSize = 24.0f,
                     .gap = 5.0f},
                    kLargeTableMetrics,
                    kLargeTableMetrics},
        .other = {},
    };
    return kMetrics.at(deviceClass);
}

// Both vectors are emptied first, so a caller can reuse them, and list order is kept within each.
// An access point whose band is neither 0 nor 1 lands in neither vector. The output pointers and
// the list's entries are dereferenced unchecked and must not be null.
void AccessPointTable::splitByBand(const List& list, std::vector<int>* band2p4GHz,
                                   std::vector<int>* band5GHz) {
    band2p4GHz->clear();
    band5GHz->clear();
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (list[i]->band == 0) {
            band2p4GHz->push_back(static_cast<int>(i));
        } else if (list[i]->band == 1) {
            band5GHz->push_back(static_cast<int>(i));
        }
    }
}

void AccessPointTable::splitBySection(const List& list, int32_t currentBand, const BssidList& optimization,
                                      std::vector<int>* optimized, std::vector<int>* others) {
    optimized->clear();
    others->clear();
    for (std::size_t i = 0; i < list.size(); ++i) {
        const AccessPoint& ap = *list[i];
        // Compares only "is band 0" on both sides: with currentBand 0 just band 0 passes, while
        // for another value every access point outside band 0 does, not only those of band 1.
        if ((currentBand == 0) != (ap.band == 0)) {
            continue;
        }
        (contains(optimization, ap.bssid) ? optimized : others)->push_back(static_cast<int>(i));
    }
}

// Each section takes one header row (the 2) and at least one row below it, because an empty
// section still shows a placeholder. Sections of 3 and 0 give 3 + 1 + 2 = 6 rows. rowAt relies on
// the same layout, so the two must change together.
std::ptrdiff_t AccessPointTable::rowCount(std::size_t first, std::size_t second) {
    return static_cast<std::ptrdiff_t>(std::max<std::size_t>(first, 1) + std::max<std::size_t>(second, 1) +
                                       2);
}

AccessPointTable::Row AccessPointTable::rowAt(const std::vector<int>& first, const std::vector<int>& second,
                                              std::ptrdiff_t row) {
    // Rows 0 to firstRows belong to the first section, its header being row 0. With 3 and 0 access
    // points, firstRows is 3: rows 1 to 3 are access points, row 4 is the second header and row 5
    // its placeholder.
    const std::ptrdiff_t firstRows = static_cast<std::ptrdiff_t>(std::max<std::size_t>(first.size(), 1));
    const int section = row <= firstRows ? 0 : 1;
    const std::vector<int>& list = section == 0 ? first : second;
    // Position below the section's header, which itself comes out as -1. The second section skips
    // the first header, the first section's rows and its own header, hence firstRows + 2: in the
    // example row 4 gives 4 - 5 = -1 and row 5 gives 0.
    const std::ptrdiff_t at = section == 0 ? row - 1 : row - (firstRows + 2);
    Row r;
    r.section = section;
    if (at < 0) {
        r.kind = RowKind::SectionHeader;
    } else if (list.empty() && at == 0) {
        r.kind = RowKind::Placeholder;
    } else {
        r.kind = RowKind::AccessPoint;
        // A row past the end of its section gets index -1 rather than an out-of-range read, so
        // callers must check the index before using it on the list.
        r.index = static_cast<std::size_t>(at) < list.size() ? list[static_cast<std::size_t>(at)] : -1;
    }
    return r;
}

// Touching the current sort column flips its order; touching another one starts it with the first
// order of its own sort key, or ascending when the criterion has no key.
AccessPointTable::Sort AccessPointTable::afterHeaderTouch(Sort current, uint8_t touched) {
    if (touched == current.criterion) {
        current.order = current.order != S::Ascending ? S::Ascending : S::Descending;
        return current;
    }
    const AccessPointSortKey* key = AccessPointSortKey::of(touched);
    return {touched, static_cast<uint8_t>(key != nullptr ? key->firstOrder : S::Ascending)};
}

std::string AccessPointTable::headerTitle(const std::string& text, bool isSortColumn, uint8_t order) {
    if (!isSortColumn) {
        return text;
    }
    return text + (order != S::Ascending ? "-" : "+");
}

AccessPointTable::SignalBar AccessPointTable::signalBar(float r) {
    // Single precision throughout, and components cut to whole numbers: the bar's
    // colour steps are those of the float arithmetic.
    SignalBar bar;
    // NaN must be caught here: it fails both comparisons below and would otherwise end up in the
    // last branch as a full green bar. It gets the default bar, as does a level of -90 or lower.
    if (std::isnan(r) || r <= -90.0f) {
        return bar;
    }
    if (r <= -60.0f) {
        // Runs from 10% just above -90 to 50% at -60 while green rises from 0 to 255 and red keeps
        // its default. At -75 that is (15 * 0.0133 + 0.1) * 100 = 30%, with green 127.5 cut to
        // 127.
        bar.percent = ((r + 90.0f) * 0.013333334f + 0.1f) * 100.0f;
        bar.green = static_cast<uint8_t>((r + 90.0f) / 30.0f * 255.0f);
    } else if (r < -30.0f) {
        // Carries on from 50% to 100% at -30, with green full and red falling from 255 to 0. At
        // -45 the bar is at 75% and red is 127.
        bar.percent = ((r + 60.0f) * 0.016666668f + 0.5f) * 100.0f;
        bar.red = static_cast<uint8_t>(((r + 60.0f) / -30.0f + 1.0f) * 255.0f);
        bar.green = 255;
    } else {
        bar.percent = 100.0f;
        bar.red = 0;
        bar.green = 255;
    }
    return bar;
}

std::string AccessPointTable::securityText(int32_t security) {
    static const char* const kKeys[] = {"SSID_SECURITY_OPEN", "SSID_SECURITY_WPS", "SSID_SECURITY_WEP",
                                        "SSID_SECURITY_WPA", "SSID_SECURITY_WPA2"};
    if (security < 0 || security > 4) {
        return "?";
    }
    return localizedString(kKeys[security]);
}

// Security 0 shows no lock, and security 1 shows one only when a cipher is set. Every other value
// shows it, including those for which securityText gives "?".
bool AccessPointTable::showsLock(int32_t security, int32_t cipher) {
    return !(security == 0 || (security == 1 && cipher == 0));
}

std::string AccessPointTable::modeText(uint8_t protocols) {
    struct Mode {
        uint8_t bit;
        const char* key;
    };
    static const Mode kModes[] = {
        {AccessPoint::Protocol80211a, "SSID_MODE_A"},   {AccessPoint::Protocol80211b, "SSID_MODE_B"},
        {AccessPoint::Protocol80211g, "SSID_MODE_G"},   {AccessPoint::Protocol80211n, "SSID_MODE_N"},
        {AccessPoint::Protocol80211ac, "SSID_MODE_AC"}, {AccessPoint::Protocol80211ax, "SSID_MODE_AX"}};
    std::string text;
    for (const Mode& mode : kModes) {
        if (protocols & mode.bit) {
            text += localizedString(mode.key) + "/";
        }
    }
    // Every mode adds its name and a "/", so the last slash has to go. With no protocol bit set
    // the text is empty, and pop_back on an empty string is undefined behaviour.
    if (cocos2d::utf8::characterCount(text) >= 2) {
        text.pop_back();  // the last character is always the "/"
    }
    return text;
}

std::string AccessPointTable::ssidText(const AccessPoint& ap) {
    // The stated length is held to the array's size, so a too large ssidLength can't cause a read
    // past its end. The loop then stops at the first zero byte.
    const std::size_t length = std::min<std::size_t>(ap.ssidLength, ap.ssid.size());
    std::size_t end = 0;
    while (end < length && ap.ssid[end] != 0) {
        ++end;
    }
    return ssidDisplayText(ap.ssid.data(), end);
}

std::string AccessPointTable::rssiText(float rssi) {
    if (std::isnan(rssi)) {
        return "-- dBm";
    }
    return cutToBytes(formatString("%.0f dBm", static_cast<double>(rssi)), kRssiTextBytes);
}

std::string AccessPointTable::bssidText(const Bssid& b) {
    return formatString("[%.2x:%.2x:%.2x:%.2x:%.2x:%.2x]", b[0], b[1], b[2], b[3], b[4], b[5]);
}

// Only a 40 MHz channel in band 0 or 1 gets a suffix, chosen by secondaryChannel: 2 gives the
// upper text, 1 the lower, anything else none.
std::string AccessPointTable::bandSuffix(const AccessPoint& ap) {
    if ((ap.band != 0 && ap.band != 1) || ap.channelWidth != 40) {
        return "";
    }
    if (ap.secondaryChannel == 2) {
        return localizedString("SSID_BAND_UPPER");
    }
    if (ap.secondaryChannel == 1) {
        return localizedString("SSID_BAND_LOWER");
    }
    return "";
}

std::string AccessPointTable::channelText(const AccessPoint& ap) {
    return formatString("%d", ap.channel) + bandSuffix(ap);
}

std::string AccessPointTable::optimizedChannelText(const AccessPoint& ap, uint8_t recommended) {
    const std::string suffix = bandSuffix(ap);
    std::string text;
    // A recommendation equal to the current channel shows the channel alone, and 0 stands for no
    // recommendation yet known, shown as "?". Otherwise both sides carry the current channel's
    // suffix: 36 without a suffix and a recommended 44 give "36->44".
    if (recommended == ap.channel) {
        text = formatString("%d%s", ap.channel, suffix.c_str());
    } else if (recommended == 0) {
        text = formatString("%d%s->?", ap.channel, suffix.c_str());
    } else {
        text = formatString("%d%s->%d%s", ap.channel, suffix.c_str(), recommended, suffix.c_str());
    }
    return cutToBytes(text, kChannelTextBytes);
}

float AccessPointTable::centreFrequencyMHz(int32_t band, uint16_t channel) {
    if (band == 1) {
        return 5000.0f + 5.0f * channel;
    }
    if (band == 0) {
        // Channels 1 to 13 stand 5 MHz apart, so channel 6 is 2407 + 30 = 2437. Channel 14 lies
        // off that grid and needs its own value. Other channels of band 0 give 0, which
        // frequencyText shows as "0.000".
        if (channel >= 1 && channel <= 13) {
            return 2407.0f + 5.0f * channel;
        }
        return channel == 14 ? 2484.0f : 0.0f;
    }
    return 0.0f;
}

std::string AccessPointTable::frequencyText(const AccessPoint& ap) {
    return formatString("%.3f", static_cast<double>(centreFrequencyMHz(ap.band, ap.channel) / 1000.0f));
}

std::string AccessPointTable::countText(int32_t timesSeen) {
    return formatString("%d", timesSeen);
}

float AccessPointTable::clampedGrade(float grade) {
    // NaN is tested explicitly because it fails the comparison with 0 and would pass on to
    // std::min.
    if (std::isnan(grade) || grade < 0.0f) {
        return 0.0f;
    }
    return std::min(grade, 100.0f);
}

// Each limit belongs to the better grade, so exactly 90 is an A. NaN fails every comparison and
// falls through to F.
const char* AccessPointTable::gradeKey(float g) {
    if (g >= 90.0f) {
        return "SSID_GRADE_A";
    }
    if (g >= 80.0f) {
        return "SSID_GRADE_B";
    }
    if (g >= 70.0f) {
        return "SSID_GRADE_C";
    }
    if (g >= 60.0f) {
        return "SSID_GRADE_D";
    }
    return "SSID_GRADE_F";
}

std::string AccessPointTable::gradePercentText(float g) {
    return formatString("%.0f%%", static_cast<double>(g));
}

std::string AccessPointTable::gradeLetterText(float g) {
    return cutToBytes(localizedString(gradeKey(g)), kGradeLetterBytes);
}

// The percentage stands last, so a long localised grade costs its end first: a 10-byte grade with
// "(85%)" makes 15 bytes and loses the closing bracket.
std::string AccessPointTable::compactGradeText(float g) {
    return cutToBytes(
        formatString("%s(%.0f%%)", localizedString(gradeKey(g)).c_str(), static_cast<double>(g)),
        kCompactGradeBytes);
}

std::string AccessPointTable::cutToBytes(const std::string& text, std::size_t maxBytes) {
    if (text.size() <= maxBytes) {
        return text;
    }
    // Keeps the last character boundary within the limit, so a multi-byte character is dropped
    // whole instead of being split into invalid UTF-8. Two 3-byte characters cut to 4 bytes leave
    // the first one; if even the first doesn't fit, the result is empty.
    std::size_t cut = 0;
    for (std::size_t boundary : cocos2d::utf8::characterBoundaries(text)) {
        if (boundary > maxBytes) {
            break;
        }
        cut = boundary;
    }
    return text.substr(0, cut);
}

bool AccessPointTable::isZero(const Bssid& bssid) {
    return std::all_of(bssid.begin(), bssid.end(), [](uint8_t b) { return b == 0; });
}

// The zero test comes first because free slots are all zero: without it a zero BSSID would count
// as optimized whenever a slot is free.
bool AccessPointTable::contains(const BssidList& list, const Bssid& bssid) {
    return !isZero(bssid) && std::find(list.begin(), list.end(), bssid) != list.end();
}

// Fills the first free slot and never grows the list; false means a zero BSSID or no slot left. It
// doesn't look for an existing entry, so callers that want each BSSID once must ask contains
// first.
bool AccessPointTable::addOptimized(BssidList* list, const Bssid& bssid) {
    if (isZero(bssid)) {
        return false;
    }
    auto free = std::find_if(list->begin(), list->end(), [](const Bssid& entry) { return isZero(entry); });
    if (free == list->end()) {
        return false;
    }
    *free = bssid;
    return true;
}

bool AccessPointTable::removeOptimized(BssidList* list, const Bssid& bssid) {
    if (isZero(bssid)) {
        return false;
    }
    auto entry = std::find(list->begin(), list->end(), bssid);
    if (entry == list->end()) {
        return false;
    }
    // Zeroing the entry frees its slot for addOptimized and leaves the other entries and the
    // list's size as they are. Only the first match is cleared.
    entry->fill(0);
    return true;
}

bool AccessPointTable::gradingIndicatorShown(bool scanOn, int32_t band, std::size_t sweeps2p4GHz,
                                             std::size_t sweeps5GHz) {
    if (!scanOn || (band != 0 && band != 1)) {
        return false;
    }
    // Each band counts its own sweeps, so the indicator can go for one band while it still shows
    // for the other.
    return (band == 0 ? sweeps2p4GHz : sweeps5GHz) < kSweepsForGrades;
}

bool AccessPointTable::keptOffset(const cocos2d::Vec2& before, const cocos2d::Vec2& minBefore,
                                  float contentHeight, const cocos2d::Vec2& minAfter, cocos2d::Vec2* out) {
    // There is nothing to keep when the content is empty or the new list fits its view, and then
    // *out stays untouched. The negated comparisons make NaN return false as well.
    if (!(contentHeight > 0.0f) || !(minAfter.y < 0.0f)) {
        return false;
    }
    // As far from the list's top as before, held to the list's ends; but a view pulled past an
    // end (a drag, or its bounce back) stays as far past it, so the rows under the finger stay.
    const float fromTop = before.y - minBefore.y;
    // Offsets run from minAfter.y at the top of the list up to 0 at its bottom. With minBefore
    // -200, before -150 and minAfter -300, fromTop is 50 and the result -250. Pulled past the top
    // to -220, fromTop is -20, which lowers this limit to -320 and keeps the pull.
    const float lowest = minAfter.y + std::min(0.0f, fromTop);
    // Normally 0, which holds a shortened list at its bottom: a minAfter of -30 with fromTop 50
    // would give 20 and is cut to 0. Only a view already pulled above 0 may stay there, up to its
    // old offset.
    const float highest = std::max(0.0f, before.y);
    *out = cocos2d::Vec2(before.x, std::min(highest, std::max(lowest, minAfter.y + fromTop)));
    return true;
}
