/*
 * Computes the channel guide's layout and texts from a plan and the guide's size, keeping nothing
 * between calls. frequencyView gives the span in kHz that the width stands for, and buttons,
 * nearestChannel and channelSpan derive the same scale from it, so that drawn buttons, touches and
 * the clear span agree on x. Those three give up on a plan without a view before they divide by
 * the span. The popover functions then place and describe a single channel.
 */
#include "display/ChannelGuide.h"

#include <cmath>

#include "core/Formatting.h"
#include "core/Localization.h"
#include "core/PerSize.h"

namespace {

// The custom plan's buttons reach this far (kHz) beyond each side of their channel.
constexpr float kCustomButtonWidening = 500.0f;

}  // namespace

ChannelGuide::Metrics ChannelGuide::metricsForClass(int32_t deviceClass) {
    static constexpr Metrics kSmallest = {
        .smallTitleSize = 5.0f, .titleSize = 10.0f, .gap = 3.0f, .rowHeight = 21.0f};
    static constexpr PerSize<Metrics> kMetrics = {
        .byClass = {kSmallest,
                    {.smallTitleSize = 8.0f, .titleSize = 13.0f, .gap = 5.0f, .rowHeight = 25.0f},
                    {.smallTitleSize = 12.0f, .titleSize = 20.0f, .gap = 5.0f, .rowHeight = 35.0f},
                    {.smallTitleSize = 12.0f, .titleSize = 16.0f, .gap = 5.0f, .rowHeight = 35.0f}},
        .other = kSmallest,
    };
    return kMetrics.at(deviceClass);
}

ChannelPlan ChannelGuide::planForBand(int32_t band, ChannelPlan plan2p4GHz, ChannelPlan plan5GHz) {
    return band == 0 ? plan2p4GHz : band == 1 ? plan5GHz : ChannelPlan::None;
}

bool ChannelGuide::frequencyView(ChannelPlan plan, double* lowKHz, double* highKHz) {
    // The ranges below go by the enumerators' numeric values, so a plan that is added or
    // renumbered in ChannelPlan has to be matched here. On false the outputs are left untouched.
    const int32_t p = static_cast<int32_t>(plan);
    if (p >= 1 && p <= 7) {
        *lowKHz = 2400000.0;
        *highKHz = 2500000.0;
        return true;
    }
    if (p >= 8 && p <= 11) {
        *lowKHz = 5145000.0;
        *highKHz = 5860000.0;
        return true;
    }
    return false;
}

std::vector<ChannelGuide::Button> ChannelGuide::buttons(ChannelPlan plan, float width, float height,
                                                        const Metrics& metrics) {
    std::vector<Button> out;
    double low = 0.0, high = 0.0;
    if (!frequencyView(plan, &low, &high)) {
        return out;
    }
    // Serves as the modulus that picks a row, so it must not be zero for a plan that has a view.
    const int rows = channelPlanWidthSteps(plan);
    // Points per kHz: 1000 points over the 100000 kHz of the 2.4 GHz view give 0.01, so a 20000
    // kHz channel is 200 points wide.
    const double scale = width / (high - low);
    const bool custom = plan == ChannelPlan::KVDCustom;
    const float titleSize =
        custom || plan == ChannelPlan::Wifi5GHz20MHz ? metrics.smallTitleSize : metrics.titleSize;
    const std::vector<uint16_t> channels = channelsOfPlan(plan);
    for (std::size_t i = 0; i < channels.size(); ++i) {
        auto [lo, hi] = channelFrequencyRange(plan, channels[i]);
        if (custom) {
            // Widened before scaling, so the extra is in kHz, not points: at 0.01 points per kHz
            // the button gains 5 points on each side.
            lo -= kCustomButtonWidening;
            hi += kCustomButtonWidening;
        }
        // Channels take the rows in turn: with three rows, indices 0 to 5 go to rows 0, 1, 2, 0,
        // 1, 2.
        const int row = static_cast<int>(i % static_cast<std::size_t>(rows));
        Button b;
        b.channel = channels[i];
        b.x = static_cast<float>((lo - low) * scale);
        // y grows upwards and names the button's top edge. With height 100, rows of 25 and gaps of
        // 5, the first three tops are 95, 65 and 35.
        b.y = height - row * metrics.rowHeight - (row + 1) * metrics.gap;
        b.width = static_cast<float>((hi - lo) * scale);
        b.height = metrics.rowHeight;
        b.titleSize = titleSize;
        out.push_back(b);
    }
    return out;
}

int ChannelGuide::nearestChannel(ChannelPlan plan, float x, float width) {
    double low = 0.0, high = 0.0;
    if (!frequencyView(plan, &low, &high)) {
        return -1;
    }
    const double scale = width / (high - low);
    int best = -1;
    double bestDistance = 0.0;
    for (uint16_t channel : channelsOfPlan(plan)) {
        const auto [lo, hi] = channelFrequencyRange(plan, channel);
        // Measured in points from the channel's centre. x is not limited to the guide, so a finger
        // beyond a side still gets the closest channel.
        const double distance = std::fabs(((lo + hi) / 2.0 - low) * scale - x);
        if (best < 0 || distance < bestDistance) {
            best = channel;
            bestDistance = distance;
        }
    }
    return best;
}

// Takes an int so that -1, the mark for no channel, can be turned down before the number is
// narrowed to 16 bits. The outputs are written only on success.
bool ChannelGuide::channelSpan(ChannelPlan plan, int channel, float width, float* xLow, float* xHigh) {
    double low = 0.0, high = 0.0;
    if (channel < 0 || !frequencyView(plan, &low, &high)) {
        return false;
    }
    bool inPlan = false;
    // Membership is settled first, so channelFrequencyRange is asked only about a channel the plan
    // has.
    for (uint16_t c : channelsOfPlan(plan)) {
        inPlan = inPlan || c == channel;
    }
    if (!inPlan) {
        return false;
    }
    const auto [lo, hi] = channelFrequencyRange(plan, static_cast<uint16_t>(channel));
    const double scale = width / (high - low);
    *xLow = static_cast<float>((lo - low) * scale);
    *xHigh = static_cast<float>((hi - low) * scale);
    return true;
}

ChannelGuide::Placement ChannelGuide::popoverPlacement(float xLow, float xHigh, float width, float height,
                                                       float popoverWidth) {
    constexpr float kSpace = 2.0f;
    // A popover 200 wide beside a channel at 150 to 250 needs 202 on the left and does not fit; in
    // a 480-point guide 250 + 2 + 200 = 452 does, so it starts at 252.
    if (xLow >= popoverWidth + kSpace) {
        return {{1.0f, 0.5f}, {xLow - kSpace, height / 2.0f}};
    }
    if (width >= xHigh + kSpace + popoverWidth) {
        return {{0.0f, 0.5f}, {xHigh + kSpace, height / 2.0f}};
    }
    // With room on neither side the popover may cover part of the channel.
    return {{0.0f, 0.5f}, {0.0f, height / 2.0f}};
}

std::string ChannelGuide::popoverTitle(ChannelPlan plan, uint16_t channel) {
    // One lookup per key, written out, so that the localisation test sees each
    // format with the one integer it is given.
    const int c = channel;
    switch (plan) {
        case ChannelPlan::B:
            return formatString(localizedString("CHANNEL_GUIDE_POPOVER_B").c_str(), c);
        case ChannelPlan::G:
            return formatString(localizedString("CHANNEL_GUIDE_POPOVER_G").c_str(), c);
        case ChannelPlan::Wifi2p4GHz20MHz:
            return formatString(localizedString("CHANNEL_GUIDE_POPOVER_2_4GHZ_20MHZ").c_str(), c);
        case ChannelPlan::Wifi2p4GHz40MHzBelow:
            return formatString(localizedString("CHANNEL_GUIDE_POPOVER_2_4GHZ_40MHZ_BELOW").c_str(), c);
        case ChannelPlan::Wifi2p4GHz40MHzAbove:
            return formatString(localizedString("CHANNEL_GUIDE_POPOVER_2_4GHZ_40MHZ_ABOVE").c_str(), c);
        case ChannelPlan::ZigBee:
            return formatString(localizedString("CHANNEL_GUIDE_POPOVER_ZIGBEE").c_str(), c);
        case ChannelPlan::KVDCustom:
            return formatString(localizedString("CHANNEL_GUIDE_POPOVER_KVD_CUSTOM").c_str(), c);
        case ChannelPlan::Wifi5GHz20MHz:
            return formatString(localizedString("CHANNEL_GUIDE_POPOVER_5GHZ_20MHZ").c_str(), c);
        case ChannelPlan::Wifi5GHz40MHz:
            return formatString(localizedString("CHANNEL_GUIDE_POPOVER_5GHZ_40MHZ").c_str(), c);
        case ChannelPlan::Wifi5GHz80MHz:
            return formatString(localizedString("CHANNEL_GUIDE_POPOVER_5GHZ_80MHZ").c_str(), c);
        case ChannelPlan::Wifi5GHz160MHz:
            return formatString(localizedString("CHANNEL_GUIDE_POPOVER_5GHZ_160MHZ").c_str(), c);
        // A plan without a case of its own shows an empty title.
        default:
            return "";
    }
}

std::string ChannelGuide::popoverSpanText(float lowMHz, float highMHz) {
    // std::round comes first because a printf-style %.0f usually takes an exact half to the even
    // neighbour: 2412.5 would read 2412 instead of 2413.
    return formatString("%.0f MHz – %.0f MHz", std::round(static_cast<double>(lowMHz)),
                        std::round(static_cast<double>(highMHz)));
}
