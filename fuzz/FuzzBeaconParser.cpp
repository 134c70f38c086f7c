// AccessPoint::fromBeacon on arbitrary frames: the first byte is the channel the frame
// was heard on, the rest the frame, in a heap block of exactly its size.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "core/AccessPoint.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) {
        return 0;
    }
    const size_t frameLength = size - 1;
    std::unique_ptr<uint8_t[]> frame(new uint8_t[frameLength == 0 ? 1 : frameLength]);
    if (frameLength != 0) {
        std::memcpy(frame.get(), data + 1, frameLength);
    }
    std::unique_ptr<AccessPoint> ap =
        AccessPoint::fromBeacon(frame.get(), static_cast<uint32_t>(frameLength), data[0]);
    if (ap && (ap->ssidLength > AccessPoint::kMaxSsidLength || ap->channelWidth < 20 || ap->cipher < -1 ||
               ap->cipher > 3 || ap->security < 0 || ap->security > 4)) {
        std::abort();
    }
    return 0;
}
