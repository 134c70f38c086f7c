// The channel plans of the 2.4 GHz and 5 GHz bands: which channels a plan has,
// which 20 MHz channels one of its channels occupies, and the span of a channel
// in kHz. Pure functions; any value of the stored int32 may be passed in.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

enum class ChannelPlan : int32_t {
    None = 0,
    B = 1,
    G = 2,
    Wifi2p4GHz20MHz = 3,
    Wifi2p4GHz40MHzBelow = 4,
    Wifi2p4GHz40MHzAbove = 5,
    ZigBee = 6,
    KVDCustom = 7,
    Wifi5GHz20MHz = 8,
    Wifi5GHz40MHz = 9,
    Wifi5GHz80MHz = 10,
    Wifi5GHz160MHz = 11,
};

// The plan's channel numbers in ascending order; empty for None and unknown plans.
std::vector<uint16_t> channelsOfPlan(ChannelPlan plan);

// The 20 MHz channels the channel covers (a bonded channel lists every one);
// empty when the channel is not in the plan, and for None, ZigBee and KVDCustom.
std::vector<uint16_t> occupiedChannels(ChannelPlan plan, uint16_t channel);

// The lower and upper edge of the channel in kHz, also written through low and
// high when given. (0, 0) for None, unknown plans and channels the plan does not
// accept; a 5 GHz plan accepts any channel number from 36 to 165.
std::pair<float, float> channelFrequencyRange(ChannelPlan plan, uint16_t channel, float* low = nullptr,
                                              float* high = nullptr);

// The rows over which the channel guide staggers the plan's channels so that
// overlapping neighbours never share a row.
int channelPlanWidthSteps(ChannelPlan plan);
