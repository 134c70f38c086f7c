#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <string>

// The inputs of one site-evaluation report, as the main scene gathers them for the access point
// chosen for it; the report preview keeps a copy, and its PDF is written from that copy. The
// defaults are what a preview shows before it is handed a report.
struct SiteEvaluationData {
    std::string pdfPath;      // data folder + file name
    std::string fileName;     // one blank, then the file name (as the success alert shows it)
    std::string createdDate;  // "month/day/year h:mm:ss AM"
    std::string accountName;  // UTF-8 as typed
    std::string accountAddress;
    std::array<uint8_t, 6> bssid{};
    bool isInternalHardware = false;  // a demo stands in for the internal accessory
    bool accessPointFound = false;
    std::string ssid;  // bytes as broadcast; empty when hidden or not found

    float snr = NAN;   // dB above the band's noise; NaN none
    float sinr = NAN;  // dB above the level over the access point's own span; NaN none
    float rssi = NAN;  // dBm; NaN when not found
    float grade = 0;   // percent
    bool isGraded = false;
    int32_t channel = -1;         // primary channel; -1 not found
    float centerFrequency = 0;    // MHz; 0 or NaN when unknown
    int32_t coChannelCount = -1;  // negative: none
    int32_t adjacentChannelCount = -1;
    uint32_t maxDataRate = 0xFFFFFFFFu;  // kb/s; 0 none
};
