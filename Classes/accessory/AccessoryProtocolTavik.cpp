/*
 * Supplies what the shared protocol cannot take from a table for the Tavik model: reading its
 * device information, building its settings command and describing the device. The layout and its
 * factory reach the rest of the program through modelRegistration. decodeDeviceInfo fills State
 * and passes capabilities and level scales to the base class; buildSettingsCommand and description
 * later read the same State, so they reflect the last device information decoded.
 */
#include "accessory/AccessoryProtocolTavik.h"

#include <vector>

#include "accessory/DeviceInfoFields.h"
#include "accessory/PacketFields.h"
#include "accessory/PowerTriggerSettings.h"
#include "accessory/SettingsCommandValues.h"
#include "core/HardwareInfo.h"

namespace {

// Where the trigger fields lie in the settings command.
constexpr PowerTriggerPlaces kTavikTriggerPlaces{4, 9, 10, 20, 21, 24, 28, /*rollingPositionCount=*/0};

}  // namespace

// Holds the last device information decoded. The power multiplier and offset in it are needed
// again for each power-mode settings command.
struct AccessoryProtocolTavik::State {
    PowerMeterDeviceInfo device;
    std::vector<float> attenuation;
};

namespace {

// The model's packets and behaviour as data; the order of the fields is ModelLayout's.
constexpr ModelLayout kTavikLayout{
    ModelCode::Tavik,
    /*settingsCommandLength=*/32,
    {kNotSent, fixedLength(62), kAck, fixedLength(68), kNotSent, fixedLength(52), kNotSent, kNotSent},
    /*spectrum=*/{52, 2, 50, true, 1},
    /*power=*/{62, 2, 40, true, 0},
    /*ssid=*/{false, false, false},
    kShortPower | kShortSpectrum,
    /*polled=*/true,
    /*interleavedSegments=*/true,
    /*spectrumSegments=*/2,
    /*powerSegments=*/6,
    /*silentScanEnds=*/false,
    kCommonSilentScanLimits,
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
     /*ssidIntervalSeconds=*/20.0f,
     /*rollingScaleIndex=*/4},
    /*spectrumBeforePower=*/true,
    /*persistenceHidden=*/true,                // its persistence map is not meaningful
    /*dataLogFrequencies=*/{true, 95, 95, 0},  // whole megahertz, one bin each
    /*demo=*/{-31.7f, 0.000016f, 16, false},
    /*rollingAgainstRollingScale=*/true,
    /*replayLevels=*/{ReplayLevels::All, ReplayLevels::AboveNoiseFloor, ReplayLevels::None},
    /*repeatedScanCommand=*/false,
};

}  // namespace

// The registration is a static constant, so the returned reference and the layout it refers to
// stay valid for the whole run.
template <>
const ModelRegistration& modelRegistration<ModelCode::Tavik>() {
    static constexpr ModelRegistration registration{kTavikLayout, ModelRegistration::kNoUsbProductId,
                                                    createProtocol<AccessoryProtocolTavik>};
    return registration;
}

// Starts with no capability at all, not even the scan that kAssumedBeforeDeviceInfo grants,
// because this layout lists no scan command.
AccessoryProtocolTavik::AccessoryProtocolTavik()
    : AccessoryProtocol(kTavikLayout, DeviceCapabilities{}), state_(std::make_unique<State>()) {}

// Defined here because unique_ptr needs the complete State to delete it, and the header only
// declares that type.
AccessoryProtocolTavik::~AccessoryProtocolTavik() = default;

// Reads fixed offsets without length checks of its own. The highest is byte 64, inside the 68
// bytes that parseDeviceInfo has already required.
void AccessoryProtocolTavik::decodeDeviceInfo(const uint8_t* packet, HardwareInfo* info) {
    PowerMeterDeviceInfo& d = state_->device;
    d.product = packet[2];
    d.version = packet[3];
    d.candidate = packet[4];
    d.triggerCount = packet[6];
    d.sampleRateMsps = packet[7];
    d.fpgaProtocol = packet[10];
    d.fpgaVersion = packet[11];
    d.spectrumSupported = packet[8] != 0;
    d.powerSupported = packet[9] != 0;
    setCapabilities({false, d.spectrumSupported, d.powerSupported});
    // The spectrum pair comes from the class constants, not from the packet; only the power pair
    // is read from the device. It has to be set before the floor is calculated from it.
    d.spectrumMultiplier = kSpectrumMultiplier;
    d.spectrumOffset = kSpectrumOffset;
    d.rawNoise = packet[64];
    d.spectrumFloorDbm = calibratedLevel(d.rawNoise, d.spectrumMultiplier, d.spectrumOffset);
    d.powerMultiplier = getF32BE(packet + 44);
    d.powerOffset = getF32BE(packet + 48);
    std::vector<float>& attenuation = state_->attenuation;
    // Without this a second device information packet would append its values to the old ones.
    attenuation.clear();
    for (std::size_t i = 0; i < HardwareInfo::kCalibAttenuationSlots; ++i) {
        // The values are big-endian floats packed from byte 12 on: slot 0 is at byte 12, slot 3 at
        // byte 24.
        attenuation.push_back(getF32BE(packet + 12 + 4 * i));
    }
    // Both scales are built from d, so this has to come after its multipliers, offsets and floor
    // are filled in.
    setLevelScales(powerMeterSpectrumScale(d), powerMeterPowerScale(d));
    if (info != nullptr) {
        fillPowerMeterHardwareInfo(d, layout().hardware, *info);
        info->siliconId = "0";
        // The loop runs over the array in info but indexes the vector, so the array must not be
        // longer than kCalibAttenuationSlots.
        for (std::size_t i = 0; i < info->calibAttenuation.size(); ++i) {
            info->calibAttenuation[i] = attenuation[i];
        }
        info->calibAttenuationCount = static_cast<uint32_t>(attenuation.size());
        info->deviceInfoWord = getU32BE(packet + 60);
    }
}

int32_t AccessoryProtocolTavik::buildSettingsCommand(uint8_t* buffer, uint32_t capacity,
                                                     const SettingsCommandValues& settings) {
    if (!startSettingsCommand(buffer, capacity)) {
        return -1;
    }
    const auto length = static_cast<int32_t>(settingsCommandLength());
    buffer[14] = 0xFF;
    // Taken only after the buffer was accepted, so a failed build uses up no number. The counter
    // is one byte: 255 is followed by 0.
    buffer[22] = nextSettingsSequence();
    const bool spectrumMode = settings.spectrumMode;
    buffer[23] = spectrumMode ? 0 : 1;
    const uint8_t attenuatorStep = settings.internalAttenIndex;
    // Steps 1 to 6 are sent as they are and anything else becomes 0, so a step of 7 is sent as 0.
    buffer[11] = attenuatorStep >= 1 && attenuatorStep <= 6 ? attenuatorStep : 0;
    const int32_t f = clampedTimeScaleIndex(settings.timeScaleIndex);
    const bool rolling = settings.rolling;
    // In rolling mode the scale just below rollingScaleIndex is sent as code 5. With a
    // rollingScaleIndex of 4, index 3 goes out as 5 while index 2 stays 2; without rolling, 3
    // stays 3.
    buffer[6] = static_cast<uint8_t>(rolling && f == settings.rollingScaleIndex - 1 ? 5 : f);
    // In spectrum mode the trigger fields keep the zeros from startSettingsCommand.
    if (spectrumMode) {
        return length;
    }
    const PowerMeterDeviceInfo& d = state_->device;
    writePowerTrigger(buffer, kTavikTriggerPlaces, settings, d.powerMultiplier, d.powerOffset, f);
    return length;
}

std::string AccessoryProtocolTavik::description() const {
    const PowerMeterDeviceInfo& d = state_->device;
    std::string text = "Product Name: Tavik\n";
    text += identityLines(d.product, d.version, d.candidate);
    text += powerMeterCapabilityLines(d);
    text += powerMeterCalibrationLines(d, "RSSI");
    text += "Attenuation:\n";
    // Before any device information the vector is empty and only the heading appears.
    for (float value : state_->attenuation) {
        text += " " + fixed5(value) + "\n";
    }
    return text;
}
