#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/ChannelPlan.h"
#include "math/Vec2.h"

// The geometry and texts of the channel guide and its popover, as pure functions
// in the guide's own points (origin at its bottom-left corner): which plan a band
// shows, where each channel's button stands, which channel a touch means, the
// selected channel's clear span, where its popover goes and what it says.
//
// One scale maps frequencies to x for the buttons, the dimmed view and touches:
// the guide's width over the plan's frequency view, so a finger on a button
// always means that button's channel.
class ChannelGuide {
  public:
    struct Metrics {
        float smallTitleSize = 0.0f;  // the crowded plans KVDCustom and Wifi5GHz20MHz
        float titleSize = 0.0f;
        float gap = 0.0f;        // between rows and above the first
        float rowHeight = 0.0f;  // the buttons' height
    };
    // By interface-metrics class; an unknown class uses class 0's.
    static Metrics metricsForClass(int32_t deviceClass);

    // The plan the guide shows on a SpectrumSettings::band: the 2.4 GHz plan on 0,
    // the 5 GHz plan on 1, None on any other band.
    static ChannelPlan planForBand(int32_t band, ChannelPlan plan2p4GHz, ChannelPlan plan5GHz);

    // The frequency span (kHz) the guide's width stands for; false for None and
    // unknown plans.
    static bool frequencyView(ChannelPlan plan, double* lowKHz, double* highKHz);

    struct Button {
        uint16_t channel;
        float x, y;  // the button's top-left corner
        float width, height;
        float titleSize;
    };
    // A button per channel of the plan, in the plan's order, staggered over the
    // plan's rows from the top edge down. The custom plan's buttons are 1 MHz wider
    // than their channels, so that they can be hit.
    static std::vector<Button> buttons(ChannelPlan plan, float width, float height, const Metrics& metrics);

    // The channel whose centre is nearest to x (the earlier one on a tie); -1 when
    // the plan has no channels.
    static int nearestChannel(ChannelPlan plan, float x, float width);

    // The x range of a channel of the plan (its own span, not widened); false when
    // the channel is not one of the plan's.
    static bool channelSpan(ChannelPlan plan, int channel, float width, float* xLow, float* xHigh);

    struct Placement {
        cocos2d::Vec2 anchor, position;
    };
    // Where the popover of a channel spanning xLow..xHigh stands, at mid-height: left
    // of the channel when it fits there with 2 points to spare, else right of it,
    // else at the guide's left edge.
    static Placement popoverPlacement(float xLow, float xHigh, float width, float height, float popoverWidth);

    // The popover's title, the plan's localised format with the channel number;
    // empty for None and unknown plans.
    static std::string popoverTitle(ChannelPlan plan, uint16_t channel);
    // "2401 MHz – 2423 MHz" (an en dash): each bound rounded to the nearest MHz, halves away from zero.
    static std::string popoverSpanText(float lowMHz, float highMHz);
};
