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

// Each entry: model; the settings command's length; packet rules by PacketType (auth reply,
// power trace, ack, device info, value reply, spectrum, stop reply, SSID records); spectrum packet
// (length, data offset, points, segment in the header, band code); power packet; SSID header rule
// (progress in byte 1, a full packet continues, dual-band records); short commands; polled;
// interleaved segments; packets per sweep; packets per trace; a silent scan ended by the host; the
// HardwareInfo fields every device of the model reports alike.
constexpr ModelLayout kLayouts[] = {
    {ModelCode::Tavik,
     /*settingsCommandLength=*/32,
     {kNotSent, fixed(62), kAck, fixed(68), kNotSent, fixed(52), kNotSent, kNotSent},
     {52, 2, 50, true, 1},
     {62, 2, 40, true, 0},
     {false, false, false},
     kShortPower | kShortSpectrum,
     /*polled=*/true,
     /*interleavedSegments=*/true,
     /*spectrumSegments=*/2,
     /*powerSegments=*/6,
     /*silentScanEnds=*/false,
     {/*supportsAttenuation=*/true,
      /*scanAlongsideSpectrum=*/true,
      /*keepsDiscoveryState=*/true,
      /*hasSiliconId=*/false,
      /*requiresAuthentication=*/false,
      /*supportsValueRequest=*/false,
      /*supportsRssiZoom=*/false,
      /*segmentCounts=*/{6, 0, 2, 0},
      /*sweepPoints=*/{0, 100, 0},
      /*powerTracePoints=*/240,
      /*waterfallBins=*/{0, 96, 0},
      /*sweepSeconds=*/{0.25f, 0.1f, 0.1f},
      /*powerTraceSeconds=*/0.1f,
      /*ssidDelaySeconds=*/0.0f,
      /*ssidIntervalSeconds=*/20.0f}},
    {ModelCode::TavikPro,
     /*settingsCommandLength=*/20,
     {kNotSent, fixed(1254), kAck, fixed(60), kNotSent, fixed(260), kStopReply, ssidRecords(0)},
     {260, 4, 256, false, 1},
     {1254, 4, 1000, true, 0},
     {false, false, false},
     kShortPower | kShortSpectrum | kShortStop | kShortSsidScan,
     /*polled=*/false,
     /*interleavedSegments=*/false,
     /*spectrumSegments=*/1,
     /*powerSegments=*/1,
     /*silentScanEnds=*/false,
     {/*supportsAttenuation=*/false,
      /*scanAlongsideSpectrum=*/true,
      /*keepsDiscoveryState=*/false,
      /*hasSiliconId=*/true,
      /*requiresAuthentication=*/false,
      /*supportsValueRequest=*/false,
      /*supportsRssiZoom=*/false,
      /*segmentCounts=*/{1, 0, 1, 1},
      /*sweepPoints=*/{0, 256, 0},
      /*powerTracePoints=*/1000,
      /*waterfallBins=*/{0, 245, 0},
      /*sweepSeconds=*/{0.25f, 0.2f, 0.2f},
      /*powerTraceSeconds=*/0.1f,
      /*ssidDelaySeconds=*/110.0f,
      /*ssidIntervalSeconds=*/20.0f}},
    // At most 20 records a packet: a full packet says that more follow.
    {ModelCode::TavikJ4x,
     /*settingsCommandLength=*/8,
     {kNotSent, kNotSent, kAck, fixed(56), kNotSent, kBandSpectrum, kStopReply, ssidRecords(20)},
     {},
     {},
     {true, true, true},
     kShortSpectrum | kShortStop | kShortSsidScan,
     /*polled=*/false,
     /*interleavedSegments=*/false,
     /*spectrumSegments=*/1,
     /*powerSegments=*/1,
     /*silentScanEnds=*/true,
     {/*supportsAttenuation=*/false,
      /*scanAlongsideSpectrum=*/false,
      /*keepsDiscoveryState=*/false,
      /*hasSiliconId=*/true,
      /*requiresAuthentication=*/false,
      /*supportsValueRequest=*/false,
      /*supportsRssiZoom=*/false,
      /*segmentCounts=*/{1, 0, 1, 1},
      /*sweepPoints=*/{0, 256, 512},
      /*powerTracePoints=*/0,
      /*waterfallBins=*/{0, 245, 512},
      /*sweepSeconds=*/{0.25f, 0.25f, 1.25f},
      /*powerTraceSeconds=*/0.1f,
      /*ssidDelaySeconds=*/0.0f,
      /*ssidIntervalSeconds=*/4.0f}},
    // Scan fragments: an 8-byte header and at most 10,000 payload bytes.
    {ModelCode::TavikQ7x,
     /*settingsCommandLength=*/12,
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
     /*silentScanEnds=*/true,
     {/*supportsAttenuation=*/false,
      /*scanAlongsideSpectrum=*/false,
      /*keepsDiscoveryState=*/false,
      /*hasSiliconId=*/true,
      /*requiresAuthentication=*/true,
      /*supportsValueRequest=*/true,
      /*supportsRssiZoom=*/true,
      /*segmentCounts=*/{1, 0, 1, 1},
      /*sweepPoints=*/{ModelHardware::kKept, 256, 512},
      /*powerTracePoints=*/0,
      /*waterfallBins=*/{0, 245, 512},
      /*sweepSeconds=*/{0.25f, 0.25f, 1.25f},
      /*powerTraceSeconds=*/0.1f,
      /*ssidDelaySeconds=*/0.0f,
      /*ssidIntervalSeconds=*/4.0f}},
    {ModelCode::TavikS1G,
     /*settingsCommandLength=*/72,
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
     /*silentScanEnds=*/false,
     {/*supportsAttenuation=*/false,
      /*scanAlongsideSpectrum=*/false,
      /*keepsDiscoveryState=*/false,
      /*hasSiliconId=*/true,
      /*requiresAuthentication=*/false,
      /*supportsValueRequest=*/false,
      /*supportsRssiZoom=*/false,
      /*segmentCounts=*/{1, 1, 0, 0},
      /*sweepPoints=*/{256, 0, 0},
      /*powerTracePoints=*/0,
      /*waterfallBins=*/{256, 0, 0},
      /*sweepSeconds=*/{0.25f, 0.25f, 1.25f},
      /*powerTraceSeconds=*/0.1f,
      /*ssidDelaySeconds=*/0.0f,
      /*ssidIntervalSeconds=*/4.0f}},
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
