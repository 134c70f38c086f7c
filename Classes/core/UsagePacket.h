#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

// One usage report: a fixed 700-byte record of which the first usedLength()
// bytes (616 for the type-7 packets this program builds) are sent and stored.
// Multi-byte fields are little-endian except the length in bytes 2-3, which is
// big-endian. Earlier packet types (4, 5, 6) may come back from the store and
// are sent the same way, their own length governing.
struct UsagePacket {
    static constexpr std::size_t kSize = 700;
    static constexpr uint8_t kType = 7;
    static constexpr uint8_t kVersion = 1;
    static constexpr uint16_t kUsedLength = 616;

    std::array<uint8_t, kSize> bytes{};

    // The declared length (bytes 2-3, big-endian); 0 marks a record to skip.
    uint16_t usedLength() const { return static_cast<uint16_t>((bytes[2] << 8) | bytes[3]); }
};

// Field offsets of a type-7 packet. Texts are zero-terminated inside their
// field, so a text holds at most its width minus one characters.
namespace UsagePacketLayout {
constexpr std::size_t kTypeOffset = 0;
constexpr std::size_t kVersionOffset = 1;
constexpr std::size_t kLengthOffset = 2;
struct TextField {
    std::size_t offset;
    std::size_t width;
};
constexpr TextField kAppVersion{4, 12};
constexpr TextField kPlatform{16, 12};
constexpr TextField kOsVersion{28, 24};
constexpr TextField kLanguage{52, 4};
constexpr TextField kCountry{56, 4};
constexpr TextField kHardwareModel{60, 24};
constexpr TextField kInstallationId{84, 41};
constexpr std::size_t kProductOffset = 125;
constexpr std::size_t kHardwareVersionOffset = 126;
constexpr std::size_t kCandidateOffset = 127;
constexpr TextField kSiliconId{134, 40};
constexpr std::size_t kCalibPowerOffset = 176;  // multiplier, offset: two floats
constexpr std::size_t kCalib2p4GHzOffset = 184;
constexpr std::size_t kCalib5GHzOffset = 192;
constexpr std::size_t kCalibSubGHzLowOffset = 200;  // when the device has 315 or 433 MHz
constexpr std::size_t kCalibSubGHz900Offset = 208;  // when the device has 900 MHz
constexpr std::size_t kNoiseFloor2p4GHzOffset = 216;
constexpr std::size_t kNoiseFloor5GHzOffset = 217;
constexpr std::size_t kNoiseFloorSubGHzLowOffset = 218;
constexpr std::size_t kNoiseFloorSubGHz900Offset = 219;
constexpr std::size_t kCalibAttenuationOffset = 224;  // eight floats
constexpr std::size_t kDeviceInfoWordOffset = 256;
constexpr std::size_t kBuildTimeOffset = 260;  // eight bytes each, see breakDownUtc
constexpr std::size_t kDemoFirstRunOffset = 268;
constexpr std::size_t kHardwareFirstConnectOffset = 276;
constexpr std::size_t kEveryPassOffset = 284;  // the every-pass counter widened to 32 bits
constexpr std::size_t kDaysOffset = 288;
constexpr std::size_t kHourCountersOffset = 592;
}  // namespace UsagePacketLayout

// Where a run of 16-bit usage counters (record byte offsets, UsageCounters)
// goes in the packet. Every counter of the record that is sent appears in
// exactly one row; record bytes 0-1 (widened to 32 bits) and the hour bytes
// are placed separately.
struct UsageCounterPlacement {
    uint16_t recordOffset;
    uint16_t packetOffset;
    uint16_t count;  // 16-bit counters in the run
};
const std::vector<UsageCounterPlacement>& usageCounterPlacements();

// The store's encoding of the unsent queue: each record cut to its declared
// length, concatenated oldest first. Records with length 0 contribute nothing.
std::vector<uint8_t> encodePendingUsagePackets(const std::deque<UsagePacket>& queue);
// Appends the packets of an encoded queue. Reading stops at the first length
// that is below 4 (a record must at least hold its own header), above 700 or
// longer than what remains; the packets before it are kept. False when fewer
// than 4 bytes are given.
bool decodePendingUsagePackets(const uint8_t* data, std::size_t size, std::deque<UsagePacket>& queue);
