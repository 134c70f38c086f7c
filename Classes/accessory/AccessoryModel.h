// The accessory models, and what of each model's packets and behaviour is data: one constant
// layout per model. The code of each model (settings commands, device information,
// authentication, scan fragments) stays in its protocol class; everything else reads this table.
#pragma once

#include <array>
#include <cstdint>

// The product code a device-information packet names its model by (byte 2), also stored as
// HardwareInfo::product and in the history's HARDWARE_INFO rows. Not the demo menu's index of
// recorded models (DemoSettings::model).
enum class ModelCode : uint8_t {
    Tavik = 2,      // the first model: 2.4 GHz and a power meter, polled
    TavikPro = 6,   // the Pro family: 2.4 GHz, an optional power meter, SSID records
    TavikJ4x = 7,   // dual band, SSID records
    TavikQ7x = 10,  // dual band, second generation: authentication, scan fragments
    TavikS1G = 11,  // the sub-GHz models
};

constexpr uint8_t productCodeOf(ModelCode model) {
    return static_cast<uint8_t>(model);
}

// True when a stored or reported product code is the model's.
constexpr bool isModel(uint8_t productCode, ModelCode model) {
    return productCode == productCodeOf(model);
}

// How the length of a packet of one type is found from its first bytes.
enum class LengthRule : uint8_t {
    NotSent,           // a type the model never sends: skip two bytes
    Fixed,             // `length` bytes
    RecordCount,       // a `length`-byte header and byte 2 records of `recordLength` bytes; more than
                       // `limit` records (0: no limit) drops the buffer
    FragmentPayload,   // a `length`-byte header and the little-endian 16-bit payload length of bytes
                       // 4-5; a payload over `limit` drops the buffer
    BandSpectrum,      // the band byte chooses 2.4 or 5 GHz points; a lone 4-byte status packet
    SpectrumOrStatus,  // `length` bytes, or a lone 4-byte status packet
};

struct PacketRule {
    LengthRule rule = LengthRule::NotSent;
    uint32_t length = 0;
    uint32_t recordLength = 0;
    uint32_t limit = 0;
};

// A packet of levels (a spectrum sweep or a power trace) at fixed places: one raw byte per value.
struct LevelPacketLayout {
    uint32_t length = 0;  // bytes of the packet; 0: the model sends no such packet here
    uint32_t dataOffset = 0;
    uint32_t values = 0;
    // The segment number in bits 3-0 of byte 1; otherwise the packet is a whole sweep (segment 0).
    bool segmentInHeader = false;
    int32_t bandCode = 0;  // SpectrumBandCode of a spectrum packet
};

// What the header of a packet of 64-byte SSID records says beyond the record count (byte 2).
struct SsidHeaderRule {
    bool progressInByte1 = false;      // scanning goes on: byte 1 bit 0; otherwise byte 3 equal to 1
    bool fullPacketContinues = false;  // a packet of the limit's records is followed by more; otherwise
                                       // every packet ends its scan's list
    bool dualBandRecords = false;      // the J4x record layout; otherwise the Pro family's
};

// Commands the model takes in the short form AA 03 id, as bits (1 << AccessoryCommand).
enum ShortCommandBits : uint8_t {
    kShortPower = 1 << 1,
    kShortSpectrum = 1 << 5,
    kShortStop = 1 << 6,
    kShortSsidScan = 1 << 7,
};

// The HardwareInfo fields that every device of a model reports alike, whatever its device
// information says. The per-band arrays are indexed as HardwareInfo::BandSlot.
struct ModelHardware {
    // A sweepPoints entry that the device information leaves as the record had it.
    static constexpr int32_t kKept = -1;

    bool supportsAttenuation;
    bool scanAlongsideSpectrum;  // false: a scan interrupts the spectrum stream
    bool keepsDiscoveryState;
    bool hasSiliconId;
    bool requiresAuthentication;  // the challenge is answered before any settings
    bool supportsValueRequest;
    bool supportsRssiZoom;
    // Packets per power trace, per sub-GHz, 2.4 GHz and 5 GHz sweep.
    std::array<uint8_t, 4> segmentCounts;
    std::array<int32_t, 3> sweepPoints;
    int32_t powerTracePoints;
    std::array<int32_t, 3> waterfallBins;
    std::array<float, 3> sweepSeconds;
    float powerTraceSeconds;
    float ssidDelaySeconds;
    float ssidIntervalSeconds;
};

struct ModelLayout {
    ModelCode model;
    uint32_t settingsCommandLength;
    std::array<PacketRule, 8> packets;  // by PacketType
    LevelPacketLayout spectrum;
    LevelPacketLayout power;
    SsidHeaderRule ssid;
    uint8_t shortCommands;
    // The stream command is repeated on every pass and no stop is sent.
    bool polled;
    // How the segments of a sweep or trace lie in the whole: true the j-th value of segment s is
    // point s + j x n, false segment s holds one consecutive run.
    bool interleavedSegments;
    int32_t spectrumSegments;  // packets per sweep
    int32_t powerSegments;     // packets per trace
    // A periodic SSID scan that has heard nothing by its time limit is ended by the host; the other
    // models end their scans themselves.
    bool silentScanEnds;
    ModelHardware hardware;
};

// The layout of a product code; null for a code no model uses.
const ModelLayout* modelLayout(uint8_t productCode);
const ModelLayout& modelLayout(ModelCode model);
