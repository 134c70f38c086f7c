#include "core/UsagePacket.h"

#include <algorithm>

#include "core/ByteOrder.h"

const std::vector<UsageCounterPlacement>& usageCounterPlacements() {
    // record offset, packet offset, counters. Record bytes 54-55, 174-175 and
    // 302-303 are never sent; the two slope-2 counters (82, 86) sit after the
    // slope-1 ones in the packet although they alternate in the record.
    static const std::vector<UsageCounterPlacement> placements = {
        {2, 128, 3},     // device kind
        {340, 220, 1},   //
        {8, 290, 23},    // never connected ... measurement read-outs (8-53)
        {56, 336, 12},   // trigger kinds, slopes, positions, digital types (56-79)
        {80, 360, 1},    // digital slope 1 on
        {84, 362, 1},    // digital slope 1 off
        {82, 364, 1},    // digital slope 2 on
        {86, 366, 1},    // digital slope 2 off
        {88, 368, 30},   // positions, single actions, run states, time scales (88-147)
        {176, 428, 63},  // modes, wave types, attenuators, peaks, channel plans (176-301)
        {304, 554, 4},   // second spectrum count, unused, colour scheme (304-311)
        {320, 562, 1},   // dBm
        {312, 564, 4},   // demo signals
        {322, 572, 1},   // watts
        {172, 574, 1},   // actions
        {324, 576, 8},   // SSID scanning, bands, auto scale (324-339)
    };
    return placements;
}

std::vector<uint8_t> encodePendingUsagePackets(const std::deque<UsagePacket>& queue) {
    std::vector<uint8_t> out;
    for (const UsagePacket& packet : queue) {
        const std::size_t length = std::min<std::size_t>(packet.usedLength(), UsagePacket::kSize);
        out.insert(out.end(), packet.bytes.begin(),
                   packet.bytes.begin() + static_cast<std::ptrdiff_t>(length));
    }
    return out;
}

bool decodePendingUsagePackets(const uint8_t* data, std::size_t size, std::deque<UsagePacket>& queue) {
    if (data == nullptr || size < 4)
        return false;
    std::size_t position = 0;
    while (size - position > 3) {
        const std::size_t length = getU16BE(data + position + 2);
        if (length < 4 || length > UsagePacket::kSize || length > size - position)
            break;
        UsagePacket packet;
        std::copy(data + position, data + position + length, packet.bytes.begin());
        queue.push_back(packet);
        position += length;
    }
    return true;
}
