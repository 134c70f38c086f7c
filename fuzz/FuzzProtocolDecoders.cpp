// One model's framing and decoders on arbitrary bytes, as the receiver would meet them:
// the input is a receive buffer. Every measured packet, and the whole buffer, is handed
// to every decoder in a heap block of exactly its size, so a read past the bytes given
// is caught.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "accessory/AccessoryProtocol.h"
#include "accessory/AccessoryProtocolTavik25_v2.h"
#include "core/AccessPoint.h"
#include "core/HardwareInfo.h"

namespace {

void decodeEverything(AccessoryProtocol& p, const uint8_t* bytes, size_t size) {
    std::unique_ptr<uint8_t[]> exact(new uint8_t[size == 0 ? 1 : size]);
    if (size != 0) {
        std::memcpy(exact.get(), bytes, size);
    }
    const uint8_t* packet = exact.get();
    const auto length = static_cast<uint32_t>(size);

    HardwareInfo info;
    p.parseDeviceInfo(packet, length, &info);
    p.parseAck(packet, length);
    p.parseStopReply(packet, length);
    bool flag = false;
    p.parseAuthReply(packet, length, &flag);
    float value = 0;
    p.parseValueReply(packet, length, &value);

    static float values[1000];
    int32_t count = 0;
    int32_t band = 0;
    uint8_t segment = 0;
    uint8_t triggered = 0;
    if (p.parsePowerTrace(packet, length, values, 1000, &count, &segment, &triggered) == 0 &&
        (count < 0 || count > 1000)) {
        std::abort();
    }
    if (p.parseSpectrum(packet, length, values, 512, &count, &band, &segment) == 0) {
        if (count < 0 || count > 512) {
            std::abort();
        }
        // Segment numbers straight from the device: a duplicate or a number out of
        // range must be refused, never written through.
        const uint8_t segments[4] = {segment, static_cast<uint8_t>(size), packet[0],
                                     static_cast<uint8_t>(count)};
        p.deinterleave(values, static_cast<uint32_t>(count), segments, static_cast<uint8_t>(1 + size % 4));
    }
    bool inProgress = false;
    bool complete = false;
    AccessPointList list;
    p.parseSsidRecords(packet, length, &inProgress, &complete, &list);
    for (const auto& ap : list) {
        if (ap == nullptr || ap->ssidLength > AccessPoint::kMaxSsidLength) {
            std::abort();
        }
    }
    p.description();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::unique_ptr<AccessoryProtocol> p = createAccessoryProtocol(TAVIK_FUZZ_MODEL);
    if (auto* q7x = dynamic_cast<AccessoryProtocolTavik25_v2*>(p.get())) {
        q7x->setAuthenticationSecrets(AuthenticationSecrets{});
    }
    decodeEverything(*p, data, size);
    size_t at = 0;
    while (at < size) {
        const auto available = static_cast<uint32_t>(size - at);
        const int32_t length = p->packetLength(data + at, available);
        if (length > 0) {
            if (static_cast<uint32_t>(length) > available) {
                std::abort();  // a length beyond the bytes held
            }
            decodeEverything(*p, data + at, static_cast<size_t>(length));
            at += static_cast<size_t>(length);
        } else if (length == PacketLengthResult::SkipTwoBytes) {
            at += 2;
        } else if (length == PacketLengthResult::SkipOneByte) {
            at += 1;
        } else if (length == PacketLengthResult::NeedMore || length == PacketLengthResult::DropBuffer) {
            break;
        } else {
            std::abort();  // no other answer exists
        }
    }
    uint8_t response[20];
    p->buildAuthResponse(response, sizeof response);
    return 0;
}
