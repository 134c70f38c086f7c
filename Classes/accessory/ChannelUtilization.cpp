#include "accessory/ChannelUtilization.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <vector>

#include "core/AccessPoint.h"
#include "core/AppState.h"

namespace {

constexpr int32_t kBand2p4GHz = 0;
constexpr int32_t kBand5GHz = 1;

// Bounds x to [low, high]. An undefined value (NaN) falls to the lower bound, so
// nothing built from these clamps is ever NaN.
float clampTo(float x, float low, float high) {
    if (!(x > low))
        return low;
    return x > high ? high : x;
}

// What one band's grading reads of AppState.
struct BandData {
    const std::deque<SweepRecord>* sweeps = nullptr;
    float minimum = 0;           // m: lowest level of the band's range, dBm
    double firstMHz = 0;         // frequency of bin position 0
    double widthMHz = 1;         // frequencies one sweep covers
    double points = 0;           // n: points per sweep as the device reports them
    std::size_t summed = 0;      // newest sweeps the utilisation sums over
    std::size_t storedBins = 0;  // points every one of those sweeps holds
};

BandData bandData(const AppState& state, int32_t band) {
    const bool fiveGHz = band == kBand5GHz;
    const SpectrumRecord& record = fiveGHz ? state.spectrum5GHz : state.spectrum2p4GHz;
    const HardwareInfo& info = state.hardwareInfo;
    BandData data;
    data.sweeps = &record.sweeps;
    data.minimum = fiveGHz ? info.range5GHz.minimum : info.range2p4GHz.minimum;
    data.firstMHz = fiveGHz ? 5145.0 : 2400.0;
    data.widthMHz = fiveGHz ? 715.0 : 100.0;
    data.points = info.sweepPoints[fiveGHz ? HardwareInfo::Band5GHz : HardwareInfo::Band2p4GHz];
    data.summed = std::min(record.sweeps.size(), ChannelUtilization::kSweepsPerPass);
    // The device's point count may exceed what was stored (the 5 GHz default is
    // 1000 against 512 stored points): bins past the stored points are cut off.
    std::size_t bins = data.summed > 0 ? record.sweeps.back().points.size() : 0;
    for (auto it = record.sweeps.end() - static_cast<std::ptrdiff_t>(data.summed); it != record.sweeps.end();
         ++it)
        bins = std::min(bins, it->points.size());
    data.storedBins = bins;
    return data;
}

// The level of a network above the band's minimum, in dB. Only a positive value
// is a usable level (NaN is not).
float levelAboveMinimum(const BandData& band, const AccessPoint& ap) {
    return ap.rssi - band.minimum;
}
bool isUsableLevel(float level) {
    return level > 0;
}

struct Bins {
    long first = 0;
    long last = 0;
};

// The bins of a frequency span: the first bin at or above the lower edge, the
// last at or below the upper edge, both kept within the stored points.
Bins binsOf(const BandData& band, bool spanOk, float lowMHz, float highMHz) {
    if (!spanOk)
        return {};
    const double limit = static_cast<double>(band.storedBins);
    auto position = [&](float mhz) {
        return (static_cast<double>(mhz) - band.firstMHz) * band.points / band.widthMHz;
    };
    const double first = std::clamp(std::ceil(position(lowMHz)), 0.0, limit);
    const double last = std::clamp(std::floor(position(highMHz)), 0.0, limit);
    return {static_cast<long>(first), static_cast<long>(last)};
}

// Percent of the network's own level above the minimum that the band shows, on
// average, across the span's bins over the newest sweeps. The last bin is not
// summed, yet the divisor counts it: the figure is kept as the tables have always
// shown it.
float utilisationOf(const BandData& band, float level, Bins bins) {
    if (bins.last <= bins.first || !isUsableLevel(level) || band.summed == 0)
        return 0;
    double sum = 0;
    const auto first = static_cast<std::size_t>(bins.first);
    const auto last = static_cast<std::size_t>(bins.last);
    const double minimum = band.minimum;
    for (auto it = band.sweeps->end() - static_cast<std::ptrdiff_t>(band.summed); it != band.sweeps->end();
         ++it) {
        const float* points = it->points.data();
        for (std::size_t i = first; i < last; ++i)
            sum += static_cast<double>(points[i]) - minimum;
    }
    const double binCount = static_cast<double>(bins.last - bins.first + 1);
    return static_cast<float>(sum / level * 100.0 / (static_cast<double>(band.summed) * binCount));
}

// Utilisation of the network's own span, or of the span it would have on
// another channel and segments.
float ownSpanUtilisation(const BandData& band, const AccessPoint& ap, float level) {
    float low = 0, high = 0;
    const bool ok = ap.frequencySpan(&low, &high);
    return utilisationOf(band, level, binsOf(band, ok, low, high));
}

float spanUtilisationAt(const BandData& band, const AccessPoint& ap, float level, uint16_t channel,
                        uint16_t segment1, uint16_t segment2) {
    float low = 0, high = 0;
    const bool ok = ap.frequencySpanAt(channel, segment1, segment2, &low, &high);
    return utilisationOf(band, level, binsOf(band, ok, low, high));
}

// How much an interferer disturbs a victim, 0 to 2: 1 when both stand equally far
// above the minimum, 2 once the interferer stands half again as far, 0 at half as
// far or less. A victim without a usable level takes no weight.
float interferenceWeight(float victimLevel, float interfererLevel) {
    if (!isUsableLevel(victimLevel))
        return 0;
    return clampTo(2 * (interfererLevel - victimLevel) / victimLevel + 1, 0, 2);
}

// 0 at -100 dBm, 1 at -20 dBm and above.
float strengthFactor(float rssi) {
    return clampTo((rssi + 100) / 80, 0, 1);
}

float grade2p4GHz(float rssi, float utilisation, float adjacentInterference, float coInterference) {
    const float w = strengthFactor(rssi);
    const float c = clampTo(1 - adjacentInterference / 10, 0, 1);
    const float d = clampTo(1 - coInterference / 10, 0, 1);
    return clampTo(0.5f * (100 * w) + 20 + 0.1f * (100 - clampTo(utilisation, 0, 100)) + 0.25f * (100 * c) +
                       0.15f * (100 * d),
                   0, 100);
}

float grade5GHz(float rssi, float utilisation, float adjacentInterference, float coInterference) {
    const float w = strengthFactor(rssi);
    const float c = clampTo(1 - adjacentInterference / 10, 0, 1);
    const float d = clampTo(1 - coInterference / 10, 0, 1);
    return clampTo(0.4f * (100 * w) + 10 + 0.05f * (100 - clampTo(utilisation, 0, 100)) + 0.35f * (100 * c) +
                       0.2f * (100 * d),
                   0, 100);
}

// The secondary 20 MHz channel of a 2.4 GHz 40 MHz network with primary c, 0 when
// it has none or could not bond that way.
uint16_t secondaryChannelNumber(const AccessPoint& ap, uint16_t c) {
    if (ap.channelWidth != 40)
        return 0;
    if (ap.secondaryChannel == 1)
        return c < 10 ? static_cast<uint16_t>(c + 4) : 0;
    if (ap.secondaryChannel == 2)
        return c > 4 ? static_cast<uint16_t>(c - 4) : 0;
    return 0;
}

bool isCoChannel2p4GHz(uint16_t channelA, uint16_t secondaryA, uint16_t channelB, uint16_t secondaryB) {
    return channelB == channelA || (secondaryA != 0 && secondaryA == channelB) ||
           (secondaryB != 0 && (secondaryB == channelA || secondaryB == secondaryA));
}

// The channels that do not overlap one another in 2.4 GHz; recommendations
// elsewhere count three quarters.
bool isPreferred2p4GHz(uint16_t channel) {
    return channel == 1 || channel == 6 || channel == 11;
}

// Counts a pass only when enough sweeps are stored and, unforced, only every
// kCallsBetweenPasses calls; a skipped call is counted (the counter wraps).
bool passIsDue(AppState& state, const BandData& band, bool force) {
    const uint8_t calls = state.utilizationPassCounter;
    if (band.sweeps->size() < ChannelUtilization::kSweepsPerPass ||
        (!force && calls < ChannelUtilization::kCallsBetweenPasses)) {
        state.utilizationPassCounter = static_cast<uint8_t>(calls + 1);
        return false;
    }
    state.utilizationPassCounter = 0;
    return true;
}

// The channel-evaluation functions need one sweep more than the pass itself.
bool canEvaluateChannels(const AppState& state, const AccessPoint* ap, int32_t band) {
    if (ap == nullptr || ap->band != band || state.accessPoints.empty())
        return false;
    const SpectrumRecord& record = band == kBand5GHz ? state.spectrum5GHz : state.spectrum2p4GHz;
    return record.sweeps.size() > ChannelUtilization::kSweepsPerPass;
}

void addCoChannel(AccessPoint& a, float levelA, AccessPoint& b, float levelB) {
    ++a.coChannelCount;
    ++b.coChannelCount;
    a.coChannelInterference += interferenceWeight(levelA, levelB);
    b.coChannelInterference += interferenceWeight(levelB, levelA);
}

void addAdjacentChannel(AccessPoint& a, float levelA, AccessPoint& b, float levelB) {
    ++a.adjacentChannelCount;
    ++b.adjacentChannelCount;
    a.adjacentChannelInterference += interferenceWeight(levelA, levelB);
    b.adjacentChannelInterference += interferenceWeight(levelB, levelA);
}

// Membership of the optimisation section, asked once per record and pass.
std::vector<char> optimizationFlags(const AppState& state) {
    std::vector<char> flags(state.accessPoints.size(), 0);
    for (std::size_t i = 0; i < flags.size(); ++i) {
        const AccessPoint* ap = state.accessPoints[i].get();
        flags[i] = ap != nullptr && ChannelUtilization::isOptimizationAccessPoint(state, *ap);
    }
    return flags;
}

void clearAllStatistics(AppState& state) {
    for (auto& ap : state.accessPoints) {
        if (ap)
            ap->clearStatistics();
    }
}

void recommend2p4GHz(const AppState& state, AccessPoint& ap) {
    uint16_t first = 1, last = 11;
    if (ap.channelWidth == 40 && ap.secondaryChannel == 2)
        first = 5;
    else if (ap.channelWidth == 40 && ap.secondaryChannel == 1)
        last = 7;
    const float reference = isPreferred2p4GHz(ap.channel) ? ap.grade : 0.75f * ap.grade;
    bool taken = false;
    for (uint16_t candidate = first; candidate <= last; ++candidate) {
        if (candidate == ap.channel)
            continue;
        float g = ChannelUtilization::gradeOnChannel2p4GHz(state, &ap, candidate);
        if (!isPreferred2p4GHz(candidate))
            g *= 0.75f;
        // At least as good as the best so far: the later candidate wins a tie.
        if (g >= reference && g >= ap.bestChannelGrade) {
            ap.bestChannelGrade = g;
            ap.recommendedChannel = static_cast<uint8_t>(candidate);
            taken = true;
        }
    }
    ap.pushChannelHistory(taken ? ap.recommendedChannel : static_cast<uint8_t>(ap.channel & 0xFF));
}

struct Candidates {
    const uint16_t* channels = nullptr;
    std::size_t count = 0;
};

template <std::size_t N>
Candidates candidatesOf(const std::array<uint16_t, N>& table) {
    return {table.data(), N};
}

void recommend5GHz(const AppState& state, AccessPoint& ap) {
    float low = 0, high = 0;
    if (!ap.frequencySpan(&low, &high) || !(low > 0)) {
        ap.clearChannelHistory();
        return;
    }
    // Candidates are blocks as wide as the network's own span.
    const int width = static_cast<int>(high - low);
    Candidates candidates;
    if (width >= 160) {
        candidates = candidatesOf(AccessPoint::k5GHz160MHzCentres);
    } else if (width >= 80) {
        candidates = candidatesOf(AccessPoint::k5GHz80MHzCentres);
    } else if (width >= 40) {
        candidates = candidatesOf(AccessPoint::k5GHz40MHzCentres);
    } else if (width >= 20) {
        candidates = candidatesOf(AccessPoint::k5GHz20MHzChannels);
    } else {
        ap.pushChannelHistory(static_cast<uint8_t>(ap.channel & 0xFF));
        return;
    }
    bool taken = false;
    for (std::size_t k = 0; k < candidates.count; ++k) {
        const uint16_t x = candidates.channels[k];
        if (x == ap.channel)
            continue;
        // A candidate block is tried the way the network itself would name it.
        uint16_t primary = x, segment1 = 0, segment2 = 0;
        if (width >= 160 && ap.channelWidth == 80) {
            segment1 = static_cast<uint16_t>(x - 8);
            segment2 = segment1;
        } else if (width >= 160 && ap.channelWidth == 40) {
            primary = static_cast<uint16_t>(x - 4);
            segment1 = x;
        } else if (width >= 80 && ap.channelWidth == 40) {
            primary = static_cast<uint16_t>(x - 2);
            segment1 = x;
        }
        const float g = ChannelUtilization::gradeOnChannel5GHz(state, &ap, primary, segment1, segment2);
        // Strictly better: the earlier candidate keeps a tie.
        if (g > ap.grade && g > ap.bestChannelGrade) {
            ap.bestChannelGrade = g;
            ap.recommendedChannel = static_cast<uint8_t>(x);
            taken = true;
        }
    }
    ap.pushChannelHistory(taken ? ap.recommendedChannel : static_cast<uint8_t>(ap.channel & 0xFF));
}

}  // namespace

void ChannelUtilization::computeChannelUtilization(AppState& state, bool force) {
    const int32_t band = state.spectrumSettings.band;
    if (band == kBand2p4GHz)
        gradeAccessPoints2p4GHz(state, force);
    else if (band == kBand5GHz)
        gradeAccessPoints5GHz(state, force);
}

bool ChannelUtilization::isOptimizationAccessPoint(const AppState& state, const AccessPoint& ap) {
    static const std::array<uint8_t, 6> kFree{};
    for (const auto& bssid : state.optimizationBssids) {
        if (bssid != kFree && bssid == ap.bssid)
            return true;
    }
    return false;
}

void ChannelUtilization::gradeAccessPoints2p4GHz(AppState& state, bool force) {
    const BandData band = bandData(state, kBand2p4GHz);
    if (!passIsDue(state, band, force))
        return;
    clearAllStatistics(state);
    const std::vector<char> optimization = optimizationFlags(state);
    auto& list = state.accessPoints;

    for (std::size_t i = 0; i < list.size(); ++i) {
        AccessPoint* a = list[i].get();
        if (a == nullptr || a->band != kBand2p4GHz || a->channel == 0)
            continue;
        const float levelA = levelAboveMinimum(band, *a);
        const uint16_t secondaryA = secondaryChannelNumber(*a, a->channel);
        a->utilization = ownSpanUtilisation(band, *a, levelA);
        uint16_t lowChannel = 0, highChannel = 0;
        const bool hasRange = a->channelSpan(&lowChannel, &highChannel);

        // Each pair once: A with every later network outside the optimisation section.
        for (std::size_t j = i + 1; j < list.size(); ++j) {
            AccessPoint* b = list[j].get();
            if (b == nullptr || b->band != kBand2p4GHz || optimization[j])
                continue;
            const float levelB = levelAboveMinimum(band, *b);
            const uint16_t secondaryB = secondaryChannelNumber(*b, b->channel);
            if (isCoChannel2p4GHz(a->channel, secondaryA, b->channel, secondaryB))
                addCoChannel(*a, levelA, *b, levelB);
            else if (hasRange && b->channel >= lowChannel && b->channel <= highChannel)
                addAdjacentChannel(*a, levelA, *b, levelB);
        }

        if (!optimization[i])
            a->clearChannelHistory();
        if (!isUsableLevel(levelA))
            continue;
        a->grade =
            grade2p4GHz(a->rssi, a->utilization, a->adjacentChannelInterference, a->coChannelInterference);
        a->isGraded = true;
        if (optimization[i])
            recommend2p4GHz(state, *a);
    }
}

void ChannelUtilization::gradeAccessPoints5GHz(AppState& state, bool force) {
    const BandData band = bandData(state, kBand5GHz);
    if (!passIsDue(state, band, force))
        return;
    clearAllStatistics(state);
    const std::vector<char> optimization = optimizationFlags(state);
    auto& list = state.accessPoints;

    // The channel lists of every network of the band, built once for all pairs.
    std::vector<std::vector<uint16_t>> occupied(list.size());
    std::vector<std::vector<uint16_t>> overlap(list.size());
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (list[i] && list[i]->band == kBand5GHz) {
            occupied[i] = list[i]->occupiedChannelList();
            overlap[i] = list[i]->overlapChannelList();
        }
    }
    auto listsKnown = [&](std::size_t i) { return !occupied[i].empty() && !overlap[i].empty(); };

    for (std::size_t i = 0; i < list.size(); ++i) {
        AccessPoint* a = list[i].get();
        if (a == nullptr || a->band != kBand5GHz)
            continue;
        const float levelA = levelAboveMinimum(band, *a);
        a->utilization = ownSpanUtilisation(band, *a, levelA);

        for (std::size_t j = i + 1; j < list.size() && listsKnown(i); ++j) {
            AccessPoint* b = list[j].get();
            if (b == nullptr || b->band != kBand5GHz || optimization[j] || !listsKnown(j))
                continue;
            const float levelB = levelAboveMinimum(band, *b);
            if (occupied[i] == occupied[j]) {
                addCoChannel(*a, levelA, *b, levelB);
            } else {
                const bool overlaps = std::any_of(overlap[i].begin(), overlap[i].end(), [&](uint16_t c) {
                    return std::find(overlap[j].begin(), overlap[j].end(), c) != overlap[j].end();
                });
                if (overlaps)
                    addAdjacentChannel(*a, levelA, *b, levelB);
            }
        }

        if (!optimization[i])
            a->clearChannelHistory();
        if (!isUsableLevel(levelA))
            continue;
        a->grade =
            grade5GHz(a->rssi, a->utilization, a->adjacentChannelInterference, a->coChannelInterference);
        a->isGraded = true;
        if (optimization[i])
            recommend5GHz(state, *a);
    }
}

float ChannelUtilization::gradeOnChannel2p4GHz(const AppState& state, const AccessPoint* ap,
                                               uint16_t channel) {
    if (!canEvaluateChannels(state, ap, kBand2p4GHz))
        return kNotGradable;
    const BandData band = bandData(state, kBand2p4GHz);
    const float level = levelAboveMinimum(band, *ap);
    if (!isUsableLevel(level))
        return kNotGradable;
    // Outside the band's channels: nothing to measure and nobody to interfere.
    if (channel < 1 || channel > 14)
        return grade2p4GHz(ap->rssi, 0, 0, 0);

    const uint16_t secondary = secondaryChannelNumber(*ap, channel);
    const float utilisation = spanUtilisationAt(band, *ap, level, channel, 0, 0);
    uint16_t lowChannel = 0, highChannel = 0;
    const bool hasRange = ap->channelSpanAt(channel, 0, 0, &lowChannel, &highChannel);

    float co = 0, adjacent = 0;
    for (const auto& other : state.accessPoints) {
        const AccessPoint* b = other.get();
        if (b == nullptr || b->band != kBand2p4GHz || b->bssid == ap->bssid ||
            isOptimizationAccessPoint(state, *b))
            continue;
        const float weight = interferenceWeight(level, levelAboveMinimum(band, *b));
        if (isCoChannel2p4GHz(channel, secondary, b->channel, secondaryChannelNumber(*b, b->channel)))
            co += weight;
        else if (hasRange && b->channel >= lowChannel && b->channel <= highChannel)
            adjacent += weight;
    }
    return grade2p4GHz(ap->rssi, utilisation, adjacent, co);
}

float ChannelUtilization::gradeOnChannel5GHz(const AppState& state, const AccessPoint* ap, uint16_t channel,
                                             uint16_t segment1, uint16_t segment2) {
    if (!canEvaluateChannels(state, ap, kBand5GHz))
        return kNotGradable;
    const BandData band = bandData(state, kBand5GHz);
    const float level = levelAboveMinimum(band, *ap);
    if (!isUsableLevel(level))
        return kNotGradable;
    const float utilisation = spanUtilisationAt(band, *ap, level, channel, std::min<uint16_t>(segment1, 255),
                                                std::min<uint16_t>(segment2, 255));
    return clampTo(
        0.4f * (100 * strengthFactor(ap->rssi)) + 0.05f * (100 - clampTo(utilisation, 0, 100)) + 35 + 20 + 10,
        0, 100);
}
