/*
 * Holds the channel tables and frequency arithmetic of the plans, with one switch on the plan in
 * each public function. The functions share no state and do not call each other, so the bounds of
 * a plan's channels are repeated from switch to switch and a change to a plan has to be carried
 * through all of them. A plan or channel that is not accepted yields an empty list or a zero span,
 * not an error.
 */
#include "core/ChannelPlan.h"

#include <algorithm>

namespace {

// Centres of the custom plan's eleven 1 MHz channels, kHz.
const float kKvdCustomCentresKHz[11] = {2404199, 2410147, 2422044, 2424844, 2441989, 2449338,
                                        2461935, 2469633, 2474531, 2476981, 2479430};

// Both ends are included, and the result is empty when first is above last. The counter is wider
// than the channel type, so the loop would still end with last at 65535.
std::vector<uint16_t> range(uint16_t first, uint16_t last) {
    std::vector<uint16_t> channels;
    for (uint32_t c = first; c <= last; ++c) {
        channels.push_back(static_cast<uint16_t>(c));
    }
    return channels;
}

// Centre of a 2.4 GHz channel, MHz.
float centre2p4(int channel) {
    // Neighbouring channels lie 5 MHz apart: channel 1 is at 2412 and channel 13 at 2472. Channel
    // 14 does not follow this rule.
    return 2412.0f + 5.0f * static_cast<float>(channel - 1);
}

// Centre of a 5 GHz channel, MHz.
float centre5(int channel) {
    return 5000.0f + 5.0f * static_cast<float>(channel);
}

}  // namespace

std::vector<uint16_t> channelsOfPlan(ChannelPlan plan) {
    switch (plan) {
        case ChannelPlan::B:
            return range(1, 14);
        case ChannelPlan::G:
        case ChannelPlan::Wifi2p4GHz20MHz:
            return range(1, 13);
        case ChannelPlan::Wifi2p4GHz40MHzBelow:
            return range(1, 9);
        case ChannelPlan::Wifi2p4GHz40MHzAbove:
            return range(5, 13);
        case ChannelPlan::ZigBee:
            return range(11, 26);
        case ChannelPlan::KVDCustom:
            return range(0, 10);
        case ChannelPlan::Wifi5GHz20MHz:
            // Steps of 4 channel numbers are 20 MHz. The numbering jumps from 64 to 100 and from
            // 144 to 149, and after the second jump they are no longer multiples of 4.
            return {36,  40,  44,  48,  52,  56,  60,  64,  100, 104, 108, 112, 116,
                    120, 124, 128, 132, 136, 140, 144, 149, 153, 157, 161, 165};
        case ChannelPlan::Wifi5GHz40MHz:
            return {38, 46, 54, 62, 102, 110, 118, 126, 134, 142, 151, 159};
        case ChannelPlan::Wifi5GHz80MHz:
            return {42, 58, 106, 122, 138, 155};
        case ChannelPlan::Wifi5GHz160MHz:
            return {50, 114};
        default:
            return {};
    }
}

std::vector<uint16_t> occupiedChannels(ChannelPlan plan, uint16_t channel) {
    const int c = channel;
    // Adds each delta to the channel number. Each case checks the channel before calling this, so
    // the sum cannot fall below zero: the lowest is 5 - 4 = 1.
    auto offsets = [c](std::initializer_list<int> deltas) {
        std::vector<uint16_t> channels;
        for (int d : deltas) {
            channels.push_back(static_cast<uint16_t>(c + d));
        }
        return channels;
    };
    switch (plan) {
        case ChannelPlan::B:
            return c >= 1 && c <= 14 ? offsets({0}) : std::vector<uint16_t>{};
        case ChannelPlan::G:
        case ChannelPlan::Wifi2p4GHz20MHz:
            return c >= 1 && c <= 13 ? offsets({0}) : std::vector<uint16_t>{};
        case ChannelPlan::Wifi2p4GHz40MHzBelow:
            // The channel is the lower of the pair and its partner lies 4 numbers, or 20 MHz,
            // above: 1 gives 1 and 5.
            return c >= 1 && c <= 9 ? offsets({0, 4}) : std::vector<uint16_t>{};
        case ChannelPlan::Wifi2p4GHz40MHzAbove:
            return c >= 5 && c <= 13 ? offsets({-4, 0}) : std::vector<uint16_t>{};
        case ChannelPlan::Wifi5GHz20MHz: {
            // Up to 144 the channels are multiples of 4; from 149 on they leave remainder 1, as
            // 149 = 4 * 37 + 1.
            bool accepted = ((c >= 36 && c <= 64) || (c >= 100 && c <= 144))
                                ? c % 4 == 0
                                : c >= 149 && c <= 165 && c % 4 == 1;
            return accepted ? offsets({0}) : std::vector<uint16_t>{};
        }
        case ChannelPlan::Wifi5GHz40MHz: {
            // A bonded channel is numbered by its centre, midway between its two halves: 38 covers
            // 36 and 40, and 151 covers 149 and 153. These centres lie 8 apart within each block.
            bool accepted = ((c >= 38 && c <= 62) || (c >= 102 && c <= 142))
                                ? (c + 2) % 8 == 0
                                : c >= 151 && c <= 159 && c % 8 == 7;
            return accepted ? offsets({-2, 2}) : std::vector<uint16_t>{};
        }
        case ChannelPlan::Wifi5GHz80MHz: {
            bool accepted = c == 42 || c == 58 || c == 106 || c == 122 || c == 138 || c == 155;
            // Four channels around the centre: 42 gives 36, 40, 44 and 48.
            return accepted ? offsets({-6, -2, 2, 6}) : std::vector<uint16_t>{};
        }
        case ChannelPlan::Wifi5GHz160MHz:
            // Eight channels around the centre: 50 gives 36 to 64, and 114 gives 100 to 128.
            return c == 50 || c == 114 ? offsets({-14, -10, -6, -2, 2, 6, 10, 14}) : std::vector<uint16_t>{};
        default:
            return {};
    }
}

std::pair<float, float> channelFrequencyRange(ChannelPlan plan, uint16_t channel, float* low, float* high) {
    if (low != nullptr) {
        *low = 0.0f;
    }
    if (high != nullptr) {
        *high = 0.0f;
    }
    const int c = channel;
    // Edges in MHz, except the custom plan's, which are already kHz.
    float lo = 0.0f;
    // Both edges stay zero unless a case accepts the channel, which is how a refused one ends as
    // (0, 0).
    float hi = 0.0f;
    float toKHz = 1000.0f;
    // The 40 MHz pairs of 2.4 GHz never reach past the band's top edge.
    const float kBandTopMHz = 2482.0f;
    switch (plan) {
        case ChannelPlan::B:
            if (c >= 1 && c <= 13) {
                // A width of 22 MHz: channel 1 spans 2401 to 2423 MHz.
                lo = centre2p4(c) - 11.0f;
                hi = centre2p4(c) + 11.0f;
            } else if (c == 14) {
                // Channel 14 is centred on 2484 MHz, off the 5 MHz grid, which would put it at
                // 2477, so its edges are written out.
                lo = 2473.0f;
                hi = 2495.0f;
            }
            break;
        case ChannelPlan::G:
        case ChannelPlan::Wifi2p4GHz20MHz:
            if (c >= 1 && c <= 13) {
                lo = centre2p4(c) - 10.0f;
                hi = centre2p4(c) + 10.0f;
            }
            break;
        case ChannelPlan::Wifi2p4GHz40MHzBelow:
            if (c >= 1 && c <= 9) {
                // Runs from the lower edge of this channel to the upper edge of the one 4 above:
                // channel 1 spans 2402 to 2442 MHz.
                lo = centre2p4(c) - 10.0f;
                hi = std::min(centre2p4(c + 4) + 10.0f, kBandTopMHz);
            }
            break;
        case ChannelPlan::Wifi2p4GHz40MHzAbove:
            if (c >= 5 && c <= 13) {
                // Here the channel is the upper of the pair, so channel 5 has the same 2402 to
                // 2442 MHz span as channel 1 of the plan below.
                lo = centre2p4(c - 4) - 10.0f;
                hi = std::min(centre2p4(c) + 10.0f, kBandTopMHz);
            }
            break;
        case ChannelPlan::ZigBee:
            if (c >= 11 && c <= 26) {
                float centre = 2405.0f + 5.0f * static_cast<float>(c - 11);
                lo = centre - 1.5f;
                hi = centre + 1.5f;
            }
            break;
        case ChannelPlan::KVDCustom:
            // The table is in kHz already, so the common scaling at the end must leave it
            // unchanged.
            toKHz = 1.0f;
            if (c >= 0 && c <= 10) {
                lo = kKvdCustomCentresKHz[c] - 500.0f;
                hi = kKvdCustomCentresKHz[c] + 500.0f;
            }
            break;
        case ChannelPlan::Wifi5GHz20MHz:
        case ChannelPlan::Wifi5GHz40MHz:
        case ChannelPlan::Wifi5GHz80MHz:
        case ChannelPlan::Wifi5GHz160MHz:
            // Only the number range is tested, not the plan's own list. With an 80 MHz width,
            // channel 42 is centred on 5210 and spans 5170 to 5250 MHz.
            if (c >= 36 && c <= 165) {
                float halfWidth = plan == ChannelPlan::Wifi5GHz20MHz   ? 10.0f
                                  : plan == ChannelPlan::Wifi5GHz40MHz ? 20.0f
                                  : plan == ChannelPlan::Wifi5GHz80MHz ? 40.0f
                                                                       : 80.0f;
                lo = centre5(c) - halfWidth;
                hi = centre5(c) + halfWidth;
            }
            break;
        default:
            break;
    }
    // Results stay below 2^24, so a float holds whole kHz values exactly.
    std::pair<float, float> span(lo * toKHz, hi * toKHz);
    if (low != nullptr) {
        *low = span.first;
    }
    if (high != nullptr) {
        *high = span.second;
    }
    return span;
}

// Rows needed before a channel clears the first one. In plan B channel 1 ends at 2423 MHz and
// channel 6 starts at 2426, so they can share a row after 5 steps; 40 MHz pairs need more. The
// listed channels of the other plans do not overlap, so one row is enough.
int channelPlanWidthSteps(ChannelPlan plan) {
    switch (plan) {
        case ChannelPlan::B:
        case ChannelPlan::G:
        case ChannelPlan::Wifi2p4GHz20MHz:
            return 5;
        case ChannelPlan::Wifi2p4GHz40MHzBelow:
        case ChannelPlan::Wifi2p4GHz40MHzAbove:
            return 9;
        default:
            return 1;
    }
}
