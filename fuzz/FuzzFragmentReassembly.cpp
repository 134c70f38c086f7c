// The Q7x model's scan fragments in any order, size and content, through one protocol
// object that keeps its reassembly state from one fragment to the next.
//
// The input is a list of chunks: a flags byte, a 16-bit little-endian chunk length, then
// the chunk. Flag bit 0 writes the chunk's true CRC into its header and bit 1 its true
// payload length, so that the fuzzer reaches the reassembly and the scan block instead
// of stopping at the CRC check.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "accessory/AccessoryProtocolTavik25_v2.h"
#include "core/AccessPoint.h"
#include "core/ByteOrder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    AccessoryProtocolTavik25_v2 p;
    size_t at = 0;
    while (size - at >= 3) {
        const uint8_t flags = data[at];
        const size_t chunkLength = std::min<size_t>(getU16LE(data + at + 1), size - at - 3);
        std::unique_ptr<uint8_t[]> chunk(new uint8_t[chunkLength == 0 ? 1 : chunkLength]);
        if (chunkLength != 0) {
            std::memcpy(chunk.get(), data + at + 3, chunkLength);
        }
        at += 3 + chunkLength;
        if (chunkLength >= 8) {
            const size_t payload = chunkLength - 8;
            if ((flags & 2) && payload <= 0xFFFF) {
                putU16LE(chunk.get() + 4, static_cast<uint16_t>(payload));
            }
            if (flags & 1) {
                const size_t covered = std::min<size_t>(getU16LE(chunk.get() + 4), payload);
                putU16LE(chunk.get() + 6, crc16(chunk.get() + 8, covered));
            }
        }
        bool inProgress = false;
        bool complete = false;
        AccessPointList list;
        const auto length = static_cast<uint32_t>(chunkLength);
        p.parseSsidRecords(chunk.get(), length, &inProgress, &complete, &list);
        for (const auto& ap : list) {
            if (ap == nullptr || ap->ssidLength > AccessPoint::kMaxSsidLength) {
                std::abort();
            }
        }
    }
    return 0;
}
