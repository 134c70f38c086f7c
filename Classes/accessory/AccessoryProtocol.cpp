#include "accessory/AccessoryProtocol.h"

#include <algorithm>
#include <vector>

#include "accessory/AccessoryProtocolTavik.h"
#include "accessory/AccessoryProtocolTavik2.h"
#include "accessory/AccessoryProtocolTavik25.h"
#include "accessory/AccessoryProtocolTavik25_v2.h"
#include "accessory/AccessoryProtocolTavikS1G.h"
#include "accessory/PacketFields.h"

AccessoryProtocol::~AccessoryProtocol() = default;

void AccessoryProtocol::reset() {}

bool AccessoryProtocol::requiresPolling() const {
    return false;
}

int32_t AccessoryProtocol::spectrumSegmentCount(int32_t) const {
    return 1;
}

int32_t AccessoryProtocol::powerSegmentCount() const {
    return 1;
}

int32_t AccessoryProtocol::reservedQuery1() const {
    return 0;
}

int32_t AccessoryProtocol::reservedQuery2() const {
    return 0;
}

int32_t AccessoryProtocol::parseAck(const uint8_t* packet, uint32_t length) const {
    return checkShortReply(packet, length, 3, PacketType::AckPacket);
}

int32_t AccessoryProtocol::parsePowerTrace(const uint8_t*, uint32_t, float*, uint32_t, int32_t*, uint8_t*,
                                           uint8_t*) const {
    return ProtocolResult::NotSupported;
}

int32_t AccessoryProtocol::buildPowerCommand(uint8_t*, uint32_t) const {
    return -1;
}

uint32_t AccessoryProtocol::powerCommandLength() const {
    return 0;
}

int32_t AccessoryProtocol::buildSpectrumCommand(uint8_t* buffer, uint32_t capacity) const {
    return writeShortCommand(buffer, capacity, AccessoryCommand::CommandSpectrum);
}

uint32_t AccessoryProtocol::spectrumCommandLength() const {
    return kShortCommandLength;
}

int32_t AccessoryProtocol::parseSsidRecords(const uint8_t*, uint32_t, bool*, bool*, AccessPointList*) {
    return ProtocolResult::NotSupported;
}

int32_t AccessoryProtocol::buildSsidScanCommand(uint8_t*, uint32_t, int32_t,
                                                const std::vector<uint8_t>&) const {
    return -1;
}

uint32_t AccessoryProtocol::ssidScanCommandLength() const {
    return 0;
}

int32_t AccessoryProtocol::parseStopReply(const uint8_t* packet, uint32_t length) const {
    return checkShortReply(packet, length, 4, PacketType::StopReplyPacket);
}

int32_t AccessoryProtocol::buildStopCommand(uint8_t*, uint32_t) const {
    return -1;
}

uint32_t AccessoryProtocol::stopCommandLength() const {
    return 0;
}

int32_t AccessoryProtocol::parseAuthReply(const uint8_t*, uint32_t, bool*) const {
    return ProtocolResult::NotSupported;
}

int32_t AccessoryProtocol::buildAuthResponse(uint8_t*, uint32_t) const {
    return -1;
}

uint32_t AccessoryProtocol::authResponseLength() const {
    return 0;
}

int32_t AccessoryProtocol::parseValueReply(const uint8_t*, uint32_t, float*) const {
    return ProtocolResult::NotSupported;
}

int32_t AccessoryProtocol::buildValueRequest(uint8_t*, uint32_t) const {
    return -1;
}

uint32_t AccessoryProtocol::valueRequestLength() const {
    return 0;
}

bool AccessoryProtocol::deinterleave(float* values, uint32_t count, const uint8_t* segments,
                                     uint8_t segmentCount) const {
    return deinterleaveSegments(values, count, segments, segmentCount, SegmentOrder::Consecutive);
}

std::unique_ptr<AccessoryProtocol> createAccessoryProtocol(uint8_t modelCode) {
    switch (modelCode) {
        case AccessoryProtocolTavik::kModelCode:
            return std::make_unique<AccessoryProtocolTavik>();
        case AccessoryProtocolTavik2::kModelCode:
            return std::make_unique<AccessoryProtocolTavik2>();
        case AccessoryProtocolTavik25::kModelCode:
            return std::make_unique<AccessoryProtocolTavik25>();
        case AccessoryProtocolTavik25_v2::kModelCode:
            return std::make_unique<AccessoryProtocolTavik25_v2>();
        case AccessoryProtocolTavikS1G::kModelCode:
            return std::make_unique<AccessoryProtocolTavikS1G>();
        default:
            return nullptr;
    }
}

bool deinterleaveSegments(float* values, uint32_t count, const uint8_t* segments, uint8_t segmentCount,
                          SegmentOrder order) {
    if (values == nullptr || segments == nullptr || count == 0 || segmentCount == 0) {
        return false;
    }
    // Only a permutation of 0..n-1 fills every position exactly once; a duplicate
    // would leave the position of the missing segment holding stale values.
    std::vector<bool> seen(segmentCount, false);
    for (uint32_t i = 0; i < segmentCount; ++i) {
        if (segments[i] >= segmentCount || seen[segments[i]]) {
            return false;
        }
        seen[segments[i]] = true;
    }
    if (segmentCount == 1 || count < segmentCount) {
        return true;
    }
    const uint32_t n = segmentCount;
    const uint32_t k = count / n;
    if (order == SegmentOrder::Consecutive) {
        bool inOrder = true;
        for (uint32_t i = 0; i < n; ++i) {
            inOrder = inOrder && segments[i] == i;
        }
        if (inOrder) {
            return true;
        }
    }
    std::vector<float> scratch(values, values + n * k);
    for (uint32_t i = 0; i < n; ++i) {
        const uint32_t s = segments[i];
        for (uint32_t j = 0; j < k; ++j) {
            const uint32_t target = order == SegmentOrder::Interleaved ? s + j * n : s * k + j;
            values[target] = scratch[i * k + j];
        }
    }
    return true;
}
