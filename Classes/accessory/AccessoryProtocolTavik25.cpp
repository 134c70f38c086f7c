/*
 * Drives a dual-band accessory through a constant layout table plus the few steps that depend on
 * the device itself. The registration pairs that table with the factory for the class. A
 * device-info packet fills the state record, from which the capabilities, the optional hardware
 * info and the description are derived. Sweep parsing reads its calibration from the same record,
 * so it follows the latest device info, or the record's initial values before one arrives.
 */
#include "accessory/AccessoryProtocolTavik25.h"

#include <algorithm>

#include "accessory/BandSpectrum.h"
#include "accessory/DeviceInfoFields.h"
#include "accessory/PacketFields.h"
#include "accessory/SettingsCommandValues.h"
#include "accessory/SsidRecord.h"
#include "core/AccessPoint.h"
#include "core/HardwareInfo.h"

struct AccessoryProtocolTavik25::State {
    State() { device.ssidScanSupported = true; }  // until the device says otherwise

    // Replaced as a whole by each device-info packet, so no field survives from an earlier one.
    DualBandDeviceInfo device;
};

namespace {

// The model's packets and behaviour as data; the order of the fields is ModelLayout's. At most 20
// SSID records a packet: a full packet says that more follow.
constexpr ModelLayout kTavikJ4xLayout{
    ModelCode::TavikJ4x,
    /*settingsCommandLength=*/8,
    {kNotSent, kNotSent, kAck, fixedLength(56), kNotSent, kBandSpectrum, kStopReply, ssidRecords(20)},
    /*spectrum=*/{},
    /*power=*/{},
    /*ssid=*/{true, true, true},
    kShortSpectrum | kShortStop | kShortSsidScan,
    /*polled=*/false,
    /*interleavedSegments=*/false,
    /*spectrumSegments=*/1,
    /*powerSegments=*/1,
    /*silentScanEnds=*/true,
    kCommonSilentScanLimits,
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
     /*ssidIntervalSeconds=*/4.0f,
     /*rollingScaleIndex=*/-1},
    /*spectrumBeforePower=*/false,
    /*persistenceHidden=*/false,
    kTenthMegahertzFrequencies,
    kCommonDemoPresets,
    /*rollingAgainstRollingScale=*/false,
    /*replayLevels=*/{ReplayLevels::All, ReplayLevels::AboveNoiseFloor, ReplayLevels::AboveNoiseFloor},
    /*repeatedScanCommand=*/true,
};

}  // namespace

template <>
const ModelRegistration& modelRegistration<ModelCode::TavikJ4x>() {
    // The function-local static lives as long as the program, so callers may keep the returned
    // reference.
    static constexpr ModelRegistration registration{kTavikJ4xLayout, 7,
                                                    createProtocol<AccessoryProtocolTavik25>};
    return registration;
}

AccessoryProtocolTavik25::AccessoryProtocolTavik25()
    : AccessoryProtocol(kTavikJ4xLayout, kAssumedBeforeDeviceInfo), state_(std::make_unique<State>()) {}

// Defaulted here because State is incomplete in the header, and unique_ptr needs the full type to
// delete it.
AccessoryProtocolTavik25::~AccessoryProtocolTavik25() = default;

// No length comes with the packet, so the caller must have checked it first. A null info skips
// only the hardware report; the state and the capabilities are still updated.
void AccessoryProtocolTavik25::decodeDeviceInfo(const uint8_t* packet, HardwareInfo* info) {
    State& s = *state_;
    s.device = readDualBandDeviceInfo(packet);
    // Must follow the read above, because the capabilities are computed from the new record and
    // replace those assumed in the constructor.
    setCapabilities(dualBandCapabilities(s.device));
    if (info != nullptr) {
        fillDualBandHardwareInfo(s.device, layout().hardware, *info);
    }
}

int32_t AccessoryProtocolTavik25::buildSettingsCommand(uint8_t* buffer, uint32_t capacity,
                                                       const SettingsCommandValues& settings) {
    // Leaving before the sequence number is drawn means a refused buffer does not use one up.
    if (!startSettingsCommand(buffer, capacity)) {
        return -1;
    }
    buffer[4] = nextSettingsSequence();
    // Band 1 selects 5 GHz; every other value falls back to 2.4 GHz.
    buffer[5] = settings.band == 1 ? 1 : 0;
    return static_cast<int32_t>(settingsCommandLength());
}

int32_t AccessoryProtocolTavik25::parseSpectrum(const uint8_t* packet, uint32_t length, float* points,
                                                uint32_t capacity, int32_t* count, int32_t* bandCode,
                                                uint8_t* segment) const {
    // Both calibrations are passed because the band is known only once the packet has been read.
    return parseDualBandSpectrum(packet, length, points, capacity, count, bandCode, segment,
                                 state_->device.calib2p4, state_->device.calib5);
}

std::string AccessoryProtocolTavik25::description() const {
    const State& s = *state_;
    std::string text;
    text += "Product Name: Tavik J4x\n";
    text += dualBandDescriptionLines(s.device);
    return text;
}
