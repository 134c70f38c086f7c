#pragma once

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// One Wi-Fi network seen by an access-point scan. Created on the heap; whoever
// holds the pointer owns it (a parser's result list, then the history event
// writer, then AppState::accessPoints). A record in AppState::accessPoints is
// read and written only under AppState::accessPointListLock. Copying is
// member-wise: the merge copies a fresh scan over a known record.
//
// The beacon parser and the channel-span helpers extend this class in their own
// source files.
class AccessPoint {
  public:
    static constexpr std::size_t kMaxSsidLength = 32;
    static constexpr std::size_t kChannelHistoryLength = 10;

    // Bits of `protocols`.
    enum Protocol : uint8_t {
        Protocol80211b = 1,
        Protocol80211g = 2,
        Protocol80211n = 4,
        Protocol80211a = 8,
        Protocol80211ac = 16,
        Protocol80211ax = 32,
    };

    int64_t lastSeen = 0;                        // milliseconds since the epoch
    int32_t timesSeen = 0;                       // scans that saw the network
    uint8_t ssidLength = 0;                      // valid bytes of ssid, 0 to 32; 0 for a hidden network
    std::array<uint8_t, kMaxSsidLength> ssid{};  // as broadcast, not terminated
    std::array<uint8_t, 6> bssid{};              // in transmission order
    int32_t networkType = 3;                     // 0 ad-hoc, 1 infrastructure, 2 any, 3 unknown
    int32_t band = 0;                            // 0 2.4 GHz, 1 5 GHz
    uint8_t protocols = 0;                       // Protocol bits
    uint16_t channel = 0;          // primary channel (in 5 GHz possibly a 40 MHz centre); 0 unknown
    uint32_t reserved = 0;         // carried into the stored record, never set here
    uint32_t channelSegment1 = 0;  // VHT centre segment 0 as a channel number; 0 or 255 none
    uint32_t channelSegment2 = 0;  // VHT centre segment 1; 0 or 255 none
    uint32_t maxDataRate = 0;      // kb/s
    int32_t channelWidth = -1;     // 10, 20, 40, 80 or 160 MHz; -1 unknown
    int32_t secondaryChannel = 0;  // 0 none, 1 above the primary, 2 below it
    int32_t security = -1;         // -1 unknown, 0 open, 1 WPS, 2 WEP, 3 WPA, 4 WPA2
    int32_t cipher = -1;           // -1 unknown, 0 none, 1 TKIP, 2 AES (CCMP), 3 mixed
    float rssi = 0;                // dBm

    // Level animation of the access-point overlay, in dBm, and its fade-in (0 to 1).
    float animationStartLevel = 0;
    float displayedLevel = 0;
    float targetLevel = 0;
    float appearProgress = 0;
    std::array<uint8_t, 4> traceColor{};  // R, G, B, A; assigned by the merge

    float spanNoiseLevel = NAN;  // dBm across the network's span; NaN unknown

    // Utilisation and grading statistics of the last grading pass.
    float utilization = 0;  // percent
    int32_t coChannelCount = 0;
    int32_t adjacentChannelCount = 0;
    float adjacentChannelInterference = 0;
    float coChannelInterference = 0;
    float grade = 0;  // percent, 0 to 100
    bool isGraded = false;
    float bestChannelGrade = 0;
    uint8_t recommendedChannel = 0;
    std::vector<uint8_t> channelHistory;  // recommended channels, oldest first, at most 10

    AccessPoint() = default;

    // Zeroes the grading statistics; the channel history stays.
    void clearStatistics();
    void clearChannelHistory() { channelHistory.clear(); }
    // Appends a recommended channel, keeping the newest 10.
    void pushChannelHistory(uint8_t channel);
    // The channel recommended most often (0 and 255 ignored), 0 when none.
    uint8_t mostFrequentChannel() const;
    // A one-line diagnostic text of the record.
    std::string description() const;

    // ---- Placement in the band (AccessPointChannels.cpp) ----------------------
    // Channel numbers are those of the band; frequencies are in MHz. The span
    // functions write only the outputs given and return false, writing nothing,
    // when both are absent, when the channel is 0 or when the placement is not
    // one the band allows. The ...At forms take the channel and the two VHT centre
    // segments (1 to 254 valid, 0 and 255 none) in place of the record's own.

    // The 5 GHz 20 MHz channels and the centre channels of 40, 80 and 160 MHz blocks.
    static constexpr std::array<uint16_t, 25> k5GHz20MHzChannels{36,  40,  44,  48,  52,  56,  60,  64,  100,
                                                                 104, 108, 112, 116, 120, 124, 128, 132, 136,
                                                                 140, 144, 149, 153, 157, 161, 165};
    static constexpr std::array<uint16_t, 12> k5GHz40MHzCentres{38,  46,  54,  62,  102, 110,
                                                                118, 126, 134, 142, 151, 159};
    static constexpr std::array<uint16_t, 6> k5GHz80MHzCentres{42, 58, 106, 122, 138, 155};
    static constexpr std::array<uint16_t, 2> k5GHz160MHzCentres{50, 114};

    // The channel is a 5 GHz 20 MHz channel.
    static bool is5GHzChannel(uint16_t channel);

    // Lower and upper edge of the band the network occupies.
    bool frequencySpan(float* low, float* high) const;
    bool frequencySpanAt(uint16_t channel, uint16_t segment1, uint16_t segment2, float* low,
                         float* high) const;
    // The same edges for an explicit placement without segments.
    static bool nominalFrequencySpan(int32_t band, int32_t width, int32_t secondary, uint16_t channel,
                                     float* low, float* high);
    // Lowest and highest channel number the signal overlaps. A 5 GHz 40 MHz
    // network on a 20 MHz primary whose partner channel does not exist answers
    // true with 0, 0.
    bool channelSpan(uint16_t* low, uint16_t* high) const;
    bool channelSpanAt(uint16_t channel, uint16_t segment1, uint16_t segment2, uint16_t* low,
                       uint16_t* high) const;
    // The 20 MHz channels the network occupies, ascending; empty when the
    // placement is not one the band allows.
    std::vector<uint16_t> occupiedChannelList() const;
    std::vector<uint16_t> occupiedChannelListAt(uint16_t channel, uint16_t segment1, uint16_t segment2) const;
    // The channels the network overlaps, ascending (in 5 GHz the occupied ones).
    std::vector<uint16_t> overlapChannelList() const;
    std::vector<uint16_t> overlapChannelListAt(uint16_t channel, uint16_t segment1, uint16_t segment2) const;

    // The record of one 802.11 beacon frame (from its Frame Control field on), or null
    // when it is no beacon. Nothing beyond `length` is read. `fallbackChannel`, the
    // channel the frame was heard on, serves when the frame names none.
    static std::unique_ptr<AccessPoint> fromBeacon(const uint8_t* frame, uint32_t length,
                                                   uint8_t fallbackChannel);
};

// The IEEE 802.3 CRC-32 (reflected polynomial 0xEDB88320) of a byte range.
uint32_t crc32Ieee(const uint8_t* data, std::size_t size);
