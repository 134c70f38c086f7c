#include "accessory/AccessoryModel.h"

namespace {

constexpr PacketRule kNotSent{};

constexpr PacketRule fixed(uint32_t length) {
    return PacketRule{LengthRule::Fixed, length, 0, 0};
}

// The three replies every model sends alike.
constexpr PacketRule kAck = fixed(3);
constexpr PacketRule kStopReply = fixed(4);
constexpr PacketRule kBandSpectrum{LengthRule::BandSpectrum, 0, 0, 0};
// SSID packets of 64-byte records behind a 4-byte header whose byte 2 counts them.
constexpr PacketRule ssidRecords(uint32_t limit) {
    return PacketRule{LengthRule::RecordCount, 4, 64, limit};
}

// Each entry: model; packet rules by PacketType (auth reply, power trace, ack, device info, value
// reply, spectrum, stop reply, SSID records); spectrum packet (length, data offset, points, segment
// in the header, band code); power packet; SSID header rule (progress in byte 1, a full packet
// continues, dual-band records); short commands; polled; interleaved segments; packets per sweep;
// packets per trace; a silent scan ended by the host.
constexpr ModelLayout kLayouts[] = {
    {ModelCode::Tavik,
     {kNotSent, fixed(62), kAck, fixed(68), kNotSent, fixed(52), kNotSent, kNotSent},
     {52, 2, 50, true, 1},
     {62, 2, 40, true, 0},
     {false, false, false},
     kShortPower | kShortSpectrum,
     /*polled=*/true,
     /*interleavedSegments=*/true,
     /*spectrumSegments=*/2,
     /*powerSegments=*/6,
     /*silentScanEnds=*/false},
    {ModelCode::TavikPro,
     {kNotSent, fixed(1254), kAck, fixed(60), kNotSent, fixed(260), kStopReply, ssidRecords(0)},
     {260, 4, 256, false, 1},
     {1254, 4, 1000, true, 0},
     {false, false, false},
     kShortPower | kShortSpectrum | kShortStop | kShortSsidScan,
     /*polled=*/false,
     /*interleavedSegments=*/false,
     /*spectrumSegments=*/1,
     /*powerSegments=*/1,
     /*silentScanEnds=*/false},
    // At most 20 records a packet: a full packet says that more follow.
    {ModelCode::TavikJ4x,
     {kNotSent, kNotSent, kAck, fixed(56), kNotSent, kBandSpectrum, kStopReply, ssidRecords(20)},
     {},
     {},
     {true, true, true},
     kShortSpectrum | kShortStop | kShortSsidScan,
     /*polled=*/false,
     /*interleavedSegments=*/false,
     /*spectrumSegments=*/1,
     /*powerSegments=*/1,
     /*silentScanEnds=*/true},
    // Scan fragments: an 8-byte header and at most 10,000 payload bytes.
    {ModelCode::TavikQ7x,
     {fixed(4), kNotSent, kAck, fixed(72), fixed(4), kBandSpectrum, kStopReply,
      PacketRule{LengthRule::FragmentPayload, 8, 0, 10000}},
     {},
     {},
     {false, false, false},
     kShortSpectrum,
     /*polled=*/false,
     /*interleavedSegments=*/false,
     /*spectrumSegments=*/1,
     /*powerSegments=*/1,
     /*silentScanEnds=*/true},
    {ModelCode::TavikS1G,
     {kNotSent, kNotSent, kAck, fixed(40), kNotSent, PacketRule{LengthRule::SpectrumOrStatus, 260, 0, 0},
      kStopReply, kNotSent},
     {},
     {},
     {false, false, false},
     kShortSpectrum | kShortStop,
     /*polled=*/false,
     /*interleavedSegments=*/false,
     /*spectrumSegments=*/1,
     /*powerSegments=*/1,
     /*silentScanEnds=*/false},
};

}  // namespace

const ModelLayout* modelLayout(uint8_t productCode) {
    for (const ModelLayout& layout : kLayouts) {
        if (isModel(productCode, layout.model)) {
            return &layout;
        }
    }
    return nullptr;
}

const ModelLayout& modelLayout(ModelCode model) {
    return *modelLayout(productCodeOf(model));
}
