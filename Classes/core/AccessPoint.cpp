/*
 * Implements what an access point works out from its own data: the channel seen most often in a
 * bounded history, and a one-line description for people to read. The history is filled by
 * pushChannelHistory and only read by mostFrequentChannel, which counts anew on each call. The
 * text helpers map the numeric codes, the same ones decodeSsidRecord stores, to words, so a new
 * code has to be added on both sides. A CRC-32 function that uses no access point stands at the
 * end.
 */
#include "core/AccessPoint.h"

#include <algorithm>
#include <cstdio>
#include <utility>

// Resets the results of grading only; the network's identity and its channel history stay.
void AccessPoint::clearStatistics() {
    utilization = 0;
    coChannelCount = 0;
    adjacentChannelCount = 0;
    adjacentChannelInterference = 0;
    coChannelInterference = 0;
    grade = 0;
    bestChannelGrade = 0;
    recommendedChannel = 0;
    isGraded = false;
}

void AccessPoint::pushChannelHistory(uint8_t value) {
    if (channelHistory.size() >= kChannelHistoryLength) {
        // Drops the oldest values until kChannelHistoryLength - 1 remain, so the push below brings
        // the history to exactly its limit, even if it had grown beyond it.
        channelHistory.erase(channelHistory.begin(),
                             channelHistory.end() - static_cast<std::ptrdiff_t>(kChannelHistoryLength - 1));
    }
    channelHistory.push_back(value);
}

uint8_t AccessPoint::mostFrequentChannel() const {
    // (channel, count) in order of first appearance.
    std::vector<std::pair<uint8_t, int>> pairs;
    for (uint8_t value : channelHistory) {
        // 0 and 255 do not count as channels; a history of nothing else gives the result 0.
        if (value == 0 || value == 255)
            continue;
        auto found =
            std::find_if(pairs.begin(), pairs.end(), [value](const auto& p) { return p.first == value; });
        if (found != pairs.end()) {
            ++found->second;
        } else {
            pairs.emplace_back(value, 1);
        }
    }
    if (pairs.empty())
        return 0;

    // A bottom-up max-heap by count decides between equally frequent channels: the
    // utilisation table shows this value, and users expect it to stay the same from
    // one run to the next, so the tie-break is this heap's and no other. In a
    // sift-down the right child is taken only when the left one's count is smaller,
    // and a child whose count equals its parent's rises.
    const std::size_t n = pairs.size();
    // Leaves need no sifting, so the loop runs from the last parent down to the root: five pairs
    // start at index 1, then 0. A single pair skips the loop and is the answer.
    const std::size_t firstLeaf = n / 2;  // parents are 0 .. (n - 2) / 2
    for (std::size_t start = firstLeaf; start-- > 0;) {
        std::size_t parent = start;
        for (;;) {
            std::size_t child = 2 * parent + 1;
            if (child >= n)
                break;
            // Example of a tie: channels 1, 6 and 11 seen twice each. The left child 6 is kept
            // because its count is not smaller than that of 11, it rises over 1 on equal counts,
            // and the result is 6. Changing either comparison to include or exclude equality
            // changes such results.
            if (child + 1 < n && pairs[child].second < pairs[child + 1].second)
                ++child;
            if (pairs[child].second < pairs[parent].second)
                break;
            std::swap(pairs[child], pairs[parent]);
            parent = child;
        }
    }
    // Only the root matters, so the heap is never sorted any further.
    return pairs[0].first;
}

namespace {

// Here and in the helpers below, codes outside the table still give a text, so the -1 that
// decodeSecurityWord stores for an unknown security or cipher prints as UNKNOWN.
const char* bandText(int32_t band) {
    switch (band) {
        case 0:
            return "2.4 GHz";
        case 1:
            return "5 GHz";
        default:
            return "UNKNOWN";
    }
}

const char* widthText(int32_t width) {
    switch (width) {
        case 10:
            return "10 MHz";
        case 20:
            return "20 MHz";
        case 40:
            return "40 MHz";
        case 80:
            return "80 MHz";
        case 160:
            return "160 MHz";
        default:
            return "UNKNOWN";
    }
}

const char* sidebandText(int32_t secondary) {
    switch (secondary) {
        case 0:
            return "N";
        case 1:
            return "L";
        case 2:
            return "U";
        default:
            return "?";
    }
}

const char* networkTypeText(int32_t type) {
    switch (type) {
        case 0:
            return "AD-HOC";
        case 1:
            return "INFRASTRUCTURE";
        case 2:
            return "ANY";
        default:
            return "UNKNOWN";
    }
}

const char* securityText(int32_t security) {
    switch (security) {
        case 0:
            return "OPEN";
        case 1:
            return "WPS";
        case 2:
            return "WEP";
        case 3:
            return "WPA";
        case 4:
            return "WPA2";
        default:
            return "UNKNOWN";
    }
}

const char* cipherText(int32_t cipher) {
    switch (cipher) {
        case 0:
            return "NONE";
        case 1:
            return "TKIP";
        case 2:
            return "AES (CCMP)";
        case 3:
            return "MIXED";
        default:
            return "UNKNOWN";
    }
}

}  // namespace

std::string AccessPoint::description() const {
    std::string out = "SSID:";
    if (ssidLength == 0) {
        out += "[NONE]";
    } else {
        // Caps the length again, so that an ssidLength set too large elsewhere cannot read past
        // kMaxSsidLength bytes.
        const std::size_t length = std::min<std::size_t>(ssidLength, kMaxSsidLength);
        out.append(reinterpret_cast<const char*>(ssid.data()), length);
    }

    // Six pairs of digits, five colons and the terminating zero make 18.
    char bssidText[18];
    std::snprintf(bssidText, sizeof bssidText, "%02x:%02x:%02x:%02x:%02x:%02x", bssid[0], bssid[1], bssid[2],
                  bssid[3], bssid[4], bssid[5]);
    out += " | BSSID: [";
    out += bssidText;
    out += "] | BAND: ";
    out += bandText(band);

    out += " | Protocol: ";
    static const std::pair<uint8_t, const char*> kModes[] = {
        {Protocol80211a, "a,"}, {Protocol80211b, "b,"},   {Protocol80211g, "g,"},
        {Protocol80211n, "n,"}, {Protocol80211ac, "ac,"}, {Protocol80211ax, "ax,"},
    };
    // Each mode brings its own comma, so b with g reads "b,g,"; the flag tells when none matched.
    bool anyMode = false;
    for (const auto& mode : kModes) {
        if (protocols & mode.first) {
            out += mode.second;
            anyMode = true;
        }
    }
    if (!anyMode)
        out += "unknown";

    out += " | CH: " + std::to_string(channel);
    out += " | BW: ";
    out += widthText(channelWidth);
    out += " |  SB: ";
    out += sidebandText(secondaryChannel);
    out +=
        " | CH Seg: (1:" + std::to_string(channelSegment1) + " 2: " + std::to_string(channelSegment2) + ")";
    out += " | TYPE: ";
    out += networkTypeText(networkType);
    out += " | SECURITY: ";
    out += securityText(security);
    out += " | CIPHER: ";
    out += cipherText(cipher);
    out += " | DATA RATE: " + std::to_string(maxDataRate);
    return out;
}

// The common reflected CRC-32, worked bit by bit without a table: the nine ASCII digits
// "123456789" give 0xCBF43926, and empty input gives 0.
uint32_t crc32Ieee(const uint8_t* data, std::size_t size) {
    uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        // The lowest bit is widened to a mask of all ones or all zeros, so the polynomial is
        // applied only when the bit shifted out is 1, without a branch.
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return crc ^ 0xFFFFFFFFu;
}
