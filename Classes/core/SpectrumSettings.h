#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "core/ChannelPlan.h"
#include "core/RelaxedAtomic.h"
#include "core/RgbColor.h"

// The spectrum analyser's settings, stored as a 96-byte little-endian image
// (bytes 1-3, 14-15, 36-39, 71, 82-83 and 93-95 reserved: written as zero, never read).
struct SpectrumSettings {
    static constexpr std::size_t kImageSize = 96;
    using Image = std::array<uint8_t, kImageSize>;

    // Sort keys of the two access-point tables; 0 leaves a list unsorted.
    enum SSIDSortCriteria : uint8_t {
        Bssid = 1,
        Ssid = 2,
        Rssi = 3,
        Channel = 4,
        Mode = 5,
        Frequency = 6,
        Count = 7,
        Security = 8,
        Utilization = 9,
        GradePercent = 10,
        Grade = 11,
    };
    enum SSIDSortOrder : uint8_t { Ascending = 0, Descending = 1 };

    RelaxedAtomic<uint8_t> displayMode;   // byte 0: 0 real-time trace, 1 waterfall, 2 both
    RelaxedAtomic<int32_t> band;          // 4-7: 0 2.4 GHz, 1 5 GHz, 2 sub-GHz
    RelaxedAtomic<uint8_t> subGHzRegion;  // 8: 0 US, 1 China, 2 Europe, 3 Japan, 4 Korea,
                                          //    5 Singapore, 6 315 MHz, 7 433 MHz
    RelaxedAtomic<uint8_t> ssidScanOn;    // 9
    RelaxedAtomic<uint8_t> ssidScanNow;   // 10
    // 11-13: wave type of each trace slot: 0 none, 1 raw, 2 decay, 3 average,
    // 4 max hold, 5 min hold, 6 density heat map.
    std::array<RelaxedAtomic<uint8_t>, 3> waveTypes;
    RelaxedAtomic<float> holdTime;                     // 16-19, seconds
    RelaxedAtomic<float> decayAmount;                  // 20-23, dB per sweep
    RelaxedAtomic<float> averageAmount;                // 24-27, seconds
    RelaxedAtomic<int32_t> colorSchemeSelection;       // 28-31, ColorScheme chosen in the colour menu
    RelaxedAtomic<int32_t> colorScheme;                // 32-35, ColorScheme the displays use
    RelaxedAtomic<float> colorScaleHigh;               // 40-43, dBm at the top of the colour ramp
    RelaxedAtomic<float> colorScaleLow;                // 44-47, dBm at the bottom
    std::array<RgbColor, 5> traceColors;               // 48-62
    RelaxedAtomic<uint8_t> peakTrace;                  // 63, wave type of the pinned markers
    std::array<RelaxedAtomic<uint8_t>, 7> peakCounts;  // 64-70
    // 72-79. A stored image may hold any int32 here; the channel-plan functions
    // answer unknown plans with empty results.
    RelaxedAtomic<ChannelPlan> channelPlan2p4GHz;
    RelaxedAtomic<ChannelPlan> channelPlan5GHz;
    RelaxedAtomic<uint8_t> channelGuideExpanded;   // 80
    RelaxedAtomic<uint8_t> autoScale;              // 81
    RelaxedAtomic<float> ssidRefreshInterval;      // 84-87, seconds between scans: 0 always, else 20-120
    RelaxedAtomic<uint8_t> ssidTableSortCriteria;  // 88, SSIDSortCriteria
    RelaxedAtomic<uint8_t> ssidTableSortOrder;     // 89, SSIDSortOrder
    RelaxedAtomic<uint8_t> utilizationTableSortCriteria;  // 90
    RelaxedAtomic<uint8_t> utilizationTableSortOrder;     // 91
    RelaxedAtomic<uint8_t> showSsidInfo;                  // 92

    SpectrumSettings();  // the defaults

    Image image() const;
    void setImage(const Image& image);
    bool applyImage(const uint8_t* data, std::size_t size);  // see applySettingsImage
};
