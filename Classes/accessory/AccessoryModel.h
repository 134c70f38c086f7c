// The model room: every accessory model, and what of each model's packets and behaviour is data.
// A model is one file (its protocol class, its constant layout and its registration) and one line
// in the list below; everything else in the program asks a model's record, never its name.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

class AccessoryProtocol;

// Every model, one line each: MODEL(name, product code). The product code is what a
// device-information packet names its model by (byte 2), also stored as HardwareInfo::product and
// in the history's HARDWARE_INFO rows; it is not the demo menu's index of recorded models
// (DemoSettings::model). The enum ModelCode, the declarations of the registrations and the table
// of them are made from this list, and fuzz/CMakeLists.txt and scripts/fuzz read it as text: keep
// one MODEL(name, code) a line.
//   Tavik     the first model: 2.4 GHz and a power meter, polled
//   TavikPro  the Pro family: 2.4 GHz, an optional power meter, SSID records
//   TavikJ4x  dual band, SSID records
//   TavikQ7x  dual band, second generation: authentication, scan fragments
//   TavikS1G  the sub-GHz models
#define TAVIK_ACCESSORY_MODELS(MODEL) \
    MODEL(Tavik, 2)                   \
    MODEL(TavikPro, 6)                \
    MODEL(TavikJ4x, 7)                \
    MODEL(TavikQ7x, 10)               \
    MODEL(TavikS1G, 11)

#define TAVIK_MODEL_ENUMERATOR(name, code) name = code,
enum class ModelCode : uint8_t { TAVIK_ACCESSORY_MODELS(TAVIK_MODEL_ENUMERATOR) };
#undef TAVIK_MODEL_ENUMERATOR

#define TAVIK_MODEL_CODE(name, code) ModelCode::name,
// The listed models' codes, in the list's order.
inline constexpr std::array kModelCodes{TAVIK_ACCESSORY_MODELS(TAVIK_MODEL_CODE)};
#undef TAVIK_MODEL_CODE
inline constexpr std::size_t kModelCount = kModelCodes.size();

constexpr uint8_t productCodeOf(ModelCode model) {
    return static_cast<uint8_t>(model);
}

// True when a stored or reported product code is the model's. For the model room and tests: the
// rest of the program asks the model's layout what to do.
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
    // The power time scale (an index into the time scales) from which the traces roll; -1: they
    // never roll.
    int32_t rollingScaleIndex;
};

// The data log's row of 2.4 GHz frequencies: one per waterfall bin, 2400 MHz + i x span / divisor,
// printed with `decimals` decimals, after a blank cell when `blankFirst`.
struct DataLogFrequencies {
    bool blankFirst;
    double spanMHz;
    double divisor;
    int32_t decimals;
};

// The power view's settings a demo of the model starts with, and its spectrum band.
struct DemoPresets {
    float triggerLevel;     // dBm
    float triggerPosition;  // seconds
    int32_t timeScaleIndex;
    bool subGHzBand;  // the demo shows the sub-GHz band, in the region of the demo's signal
};

// How a replay counts a band's density levels, which its history rows do not store.
enum class ReplayLevels : uint8_t {
    All,              // 256
    AboveNoiseFloor,  // 256 less the stored noise floor
    None,             // 0
};

// How long a periodic scan that has heard nothing may run before the host ends it, in ms.
struct SilentScanLimits {
    int32_t tableShownMs;  // while the access-point table is shown
    int32_t band5GHzMs;    // on the 5 GHz band
    int32_t otherMs;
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
    SilentScanLimits silentScanLimits;  // with silentScanEnds
    ModelHardware hardware;

    // What the rest of the program does differently for the model, one choice a field.
    // Once a device is identified, one spectrum command goes out before its first power command.
    bool spectrumBeforePower;
    // The spectrum view hides the persistence map and shows the density fill alone.
    bool persistenceHidden;
    // The data log's 2.4 GHz frequency row.
    DataLogFrequencies dataLogFrequencies;
    // The trigger, time scale and band a demo of the model starts with.
    DemoPresets demo;
    // Rolling traces are thinned against the rolling scale itself, twice as much on the scale just
    // under it (which the settings command replaces); otherwise against the device's base scale.
    bool rollingAgainstRollingScale;
    // How a replay counts each band's density levels, by HardwareInfo::BandSlot.
    std::array<ReplayLevels, 3> replayLevels;
    // While scans interrupt the spectrum, the scan command goes out twice, the second under its own
    // write tag.
    bool repeatedScanCommand;
};

// What a model's own file registers: its layout (whose `model` is its code), the USB product id its
// devices have, and the factory of its protocol object.
struct ModelRegistration {
    static constexpr int32_t kNoUsbProductId = -1;  // a model no USB device of the family is

    const ModelLayout& layout;
    int32_t usbProductId;
    std::unique_ptr<AccessoryProtocol> (*create)();
};

// Defined in each model's own file, for the code of its list line.
template <ModelCode model>
const ModelRegistration& modelRegistration();
#define TAVIK_MODEL_REGISTRATION(name, code) \
    template <>                              \
    const ModelRegistration& modelRegistration<ModelCode::name>();
TAVIK_ACCESSORY_MODELS(TAVIK_MODEL_REGISTRATION)
#undef TAVIK_MODEL_REGISTRATION

// The listed models' registrations, in the list's order.
const std::array<const ModelRegistration*, kModelCount>& registeredModels();
// The registration of a product code or a USB product id; null for one no model has.
const ModelRegistration* registrationOfProductCode(uint8_t productCode);
const ModelRegistration* registrationOfUsbProductId(int32_t usbProductId);

// The layout of a product code; null for a code no model uses.
const ModelLayout* modelLayout(uint8_t productCode);
const ModelLayout& modelLayout(ModelCode model);
// The waterfall bins of a band (by HardwareInfo::BandSlot), which every model that has the band
// shares; 0 when none has it.
int32_t sharedWaterfallBins(std::size_t bandSlot);

// Building blocks of the layouts.
inline constexpr PacketRule kNotSent{};
constexpr PacketRule fixedLength(uint32_t length) {
    return PacketRule{LengthRule::Fixed, length, 0, 0};
}
// The three replies every model that sends them sends alike.
inline constexpr PacketRule kAck = fixedLength(3);
inline constexpr PacketRule kStopReply = fixedLength(4);
inline constexpr PacketRule kBandSpectrum{LengthRule::BandSpectrum, 0, 0, 0};
// SSID packets of 64-byte records behind a 4-byte header whose byte 2 counts them.
constexpr PacketRule ssidRecords(uint32_t limit) {
    return PacketRule{LengthRule::RecordCount, 4, 64, limit};
}
// The frequency row of the models whose 2.4 GHz sweep spans 100 MHz in 255 steps.
inline constexpr DataLogFrequencies kTenthMegahertzFrequencies{false, 100, 255, 1};
// The trigger and time scale every model's demo starts with unless its own file says otherwise.
inline constexpr DemoPresets kCommonDemoPresets{-31.7f, 0.0000352f, 15, false};
// A silent scan is ended after 10 s.
inline constexpr SilentScanLimits kCommonSilentScanLimits{10000, 10000, 10000};
