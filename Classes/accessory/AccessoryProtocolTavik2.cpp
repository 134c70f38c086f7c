/*
 * Supplies the model-specific half of the protocol for Tavik-Pro: its layout, the decoding of its
 * device information, its settings command and its description. Data flows from decodeDeviceInfo
 * into State and, as capabilities and level scales, into the base class, which then decodes
 * spectrum and power packets without further help from here. buildSettingsCommand draws on the
 * power calibration kept in State, so device information has to be decoded before a power-mode
 * command can match the connected device.
 */
#include "accessory/AccessoryProtocolTavik2.h"

#include "accessory/DeviceInfoFields.h"
#include "accessory/PacketFields.h"
#include "accessory/PowerTriggerSettings.h"
#include "accessory/SettingsCommandValues.h"
#include "accessory/SsidRecord.h"
#include "core/AccessPoint.h"
#include "core/HardwareInfo.h"

namespace {

// Where the trigger fields lie in the settings command.
constexpr PowerTriggerPlaces kTavik2TriggerPlaces{6, 8, 9, 10, 11, 12, 16, /*rollingPositionCount=*/1};

}  // namespace

// Adds to the common power meter fields the two values that only this model's description and
// hardware record use.
struct AccessoryProtocolTavik2::State {
    PowerMeterDeviceInfo device;
    uint8_t rfCount = 0;
    std::string siliconId;
};

namespace {

// The model's packets and behaviour as data; the order of the fields is ModelLayout's.
constexpr ModelLayout kTavikProLayout{
    ModelCode::TavikPro,
    /*settingsCommandLength=*/20,
    {kNotSent, fixedLength(1254), kAck, fixedLength(60), kNotSent, fixedLength(260), kStopReply,
     ssidRecords(0)},
    /*spectrum=*/{260, 4, 256, false, 1},
    /*power=*/{1254, 4, 1000, true, 0},
    /*ssid=*/{false, false, false},
    kShortPower | kShortSpectrum | kShortStop | kShortSsidScan,
    /*polled=*/false,
    /*interleavedSegments=*/false,
    /*spectrumSegments=*/1,
    /*powerSegments=*/1,
    /*silentScanEnds=*/false,
    kCommonSilentScanLimits,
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
     /*ssidIntervalSeconds=*/20.0f,
     /*rollingScaleIndex=*/4},
    /*spectrumBeforePower=*/false,
    /*persistenceHidden=*/false,
    kTenthMegahertzFrequencies,
    /*demo=*/{-36.31f, 0.0000352f, 15, false},
    /*rollingAgainstRollingScale=*/false,
    /*replayLevels=*/{ReplayLevels::All, ReplayLevels::AboveNoiseFloor, ReplayLevels::None},
    /*repeatedScanCommand=*/false,
};

}  // namespace

// Pairs the layout with the factory for this class; both are compile-time constants that outlive
// every protocol object.
template <>
const ModelRegistration& modelRegistration<ModelCode::TavikPro>() {
    static constexpr ModelRegistration registration{kTavikProLayout, ModelRegistration::kNoUsbProductId,
                                                    createProtocol<AccessoryProtocolTavik2>};
    return registration;
}

// Until device information arrives the object reports that a scan is supported, while spectrum and
// power stay off.
AccessoryProtocolTavik2::AccessoryProtocolTavik2()
    : AccessoryProtocol(kTavikProLayout, kAssumedBeforeDeviceInfo), state_(std::make_unique<State>()) {}

// Placed where State is complete, as the deletion by unique_ptr requires.
AccessoryProtocolTavik2::~AccessoryProtocolTavik2() = default;

// The offsets reach up to byte 56 and rely on the 60-byte length that parseDeviceInfo checks
// first. State is filled even when info is null, since later commands and the description depend
// on it.
void AccessoryProtocolTavik2::decodeDeviceInfo(const uint8_t* packet, HardwareInfo* info) {
    State& s = *state_;
    PowerMeterDeviceInfo& d = s.device;
    d.product = packet[2];
    d.version = packet[3];
    d.candidate = packet[4];
    s.rfCount = packet[5];
    d.triggerCount = packet[6];
    d.sampleRateMsps = packet[7];
    d.fpgaProtocol = packet[14];
    d.fpgaVersion = packet[15];
    s.siliconId = hexDigits(packet + 16, 17);
    d.spectrumSupported = packet[8] != 0;
    d.powerSupported = packet[9] != 0;
    // Scanning is reported whatever the packet says; the spectrum and power flags come from bytes
    // 8 and 9, where any nonzero value counts as yes.
    setCapabilities({true, d.spectrumSupported, d.powerSupported});
    // Both calibration pairs are read from the packet as big-endian floats, the spectrum pair from
    // bytes 44 and 48. The floor below needs this pair, so the order matters.
    d.spectrumMultiplier = getF32BE(packet + 44);
    d.spectrumOffset = getF32BE(packet + 48);
    d.rawNoise = packet[56];
    d.spectrumFloorDbm = calibratedLevel(d.rawNoise, d.spectrumMultiplier, d.spectrumOffset);
    d.powerMultiplier = getF32BE(packet + 36);
    // The correction is taken off once, here, so that the level scale, the trigger fields and the
    // description all work with the same corrected offset. Applying it again in one of them would
    // shift that one against the others.
    d.powerOffset = getF32BE(packet + 40) - kPowerOffsetCorrection;
    setLevelScales(powerMeterSpectrumScale(d), powerMeterPowerScale(d));
    if (info != nullptr) {
        fillPowerMeterHardwareInfo(d, layout().hardware, *info);
        info->supportsSsidScan[HardwareInfo::Band2p4GHz] = d.spectrumSupported;
        info->siliconId = s.siliconId;
        // This model has no attenuation values to report, so those fields are cleared and not left
        // to the caller.
        clearAttenuation(*info);
        info->deviceInfoWord = 0;
    }
}

int32_t AccessoryProtocolTavik2::buildSettingsCommand(uint8_t* buffer, uint32_t capacity,
                                                      const SettingsCommandValues& settings) {
    if (!startSettingsCommand(buffer, capacity)) {
        return -1;
    }
    const auto length = static_cast<int32_t>(settingsCommandLength());
    // The number advances with each command that fits its buffer, in spectrum mode too, and wraps
    // from 255 to 0.
    buffer[4] = nextSettingsSequence();
    const int32_t f = clampedTimeScaleIndex(settings.timeScaleIndex);
    const bool rolling = settings.rolling;
    // The device counts its time scales from the slowest end.
    const int32_t lastScale = static_cast<int32_t>(kPowerTimeTable.size()) - 1;
    // With a table of 8 entries lastScale is 7, so index 2 is sent as 5 and index 7 as 0. In
    // rolling mode the base scale takes the place of the chosen one. The index must not exceed
    // lastScale, or the difference would turn negative and wrap in the cast.
    buffer[5] = static_cast<uint8_t>(lastScale -
                                     (rolling ? clampedTimeScaleIndex(settings.rollingBaseScaleIndex) : f));
    // A spectrum command ends here with its trigger bytes still zero; the sequence number and time
    // scale are already in place.
    if (settings.spectrumMode) {
        return length;
    }
    const PowerMeterDeviceInfo& d = state_->device;
    // The trigger is given f, the chosen scale, even in rolling mode where byte 5 carries the base
    // scale.
    writePowerTrigger(buffer, kTavik2TriggerPlaces, settings, d.powerMultiplier, d.powerOffset, f);
    return length;
}

std::string AccessoryProtocolTavik2::description() const {
    const State& s = *state_;
    const PowerMeterDeviceInfo& d = s.device;
    // The power meter flag from the device information decides the name, so the same model code
    // can appear under either one.
    std::string text = d.powerSupported ? "Product Name: Tavik-Pro Combo\n" : "Product Name: Tavik-Pro\n";
    text += identityLines(d.product, d.version, d.candidate);
    text += "NumRF: " + std::to_string(s.rfCount) + "\n";
    text += powerMeterCapabilityLines(d);
    text += "Silicon ID: " + s.siliconId + "\n";
    text += powerMeterCalibrationLines(d, "Spectrum");
    return text;
}
