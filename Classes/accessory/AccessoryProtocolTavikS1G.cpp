/*
 * Turns this model's packets into readings and builds its settings command. decodeDeviceInfo comes
 * first in the flow: it stores identity, variant flags and calibration in State, and parseSpectrum
 * and description later read them from there. A sweep parsed before that is converted with
 * BandCalibration's defaults. The constant layout hands the base class the packet rules, and the
 * registration pairs it with the factory.
 */
#include "accessory/AccessoryProtocolTavikS1G.h"

#include <algorithm>
#include <cmath>

#include "accessory/BandSpectrum.h"
#include "accessory/DeviceInfoFields.h"
#include "accessory/PacketFields.h"
#include "accessory/SettingsCommandValues.h"
#include "core/HardwareInfo.h"

namespace {
constexpr uint8_t kFlagSet = 0x53;  // "S": only this exact byte marks a variant
}

// What the last device info packet said, kept between calls. The zeros and cleared flags stand
// until the first one is decoded.
struct AccessoryProtocolTavikS1G::State {
    uint8_t modelCode = 0;
    uint8_t version = 0;
    uint8_t candidate = 0;
    std::string siliconId;
    bool m6xVariant = false;  // 779 to 928 MHz
    bool m3xVariant = false;  // 300 to 460 MHz
    BandCalibration calibration;

    // Writes the fields of the absent 2.4 and 5 GHz bands as well, so nothing an earlier fill left
    // there survives in info.
    void fill(const ModelHardware& hardware, HardwareInfo& info) const {
        using Slot = HardwareInfo::BandSlot;
        const bool subGHz = m6xVariant || m3xVariant;
        fillModelIdentity(hardware, productCodeOf(kModel), version, candidate, info);
        clearPowerMeter(info);
        info.supportsSubGHz = subGHz;
        info.supports900MHz = m6xVariant;
        info.supports433MHz = m3xVariant;
        info.supports315MHz = m3xVariant;
        info.supports2p4GHz = 0;
        info.supports5GHz = 0;
        for (auto& flag : info.supportsSsidScan) {
            flag = 0;
        }
        info.siliconId = siliconId;
        // Computed whichever variant is set, even neither, unlike the range and calibration below.
        info.levelCounts[Slot::SubGHz] =
            levelCount(calibration.floorDbm, calibration.offset, calibration.multiplier);
        info.levelCounts[Slot::Band2p4GHz] = 256;
        info.levelCounts[Slot::Band5GHz] = 256;
        setNaN(info.range2p4GHz);
        setNaN(info.range5GHz);
        setNaN(info.calib2p4GHz);
        setNaN(info.calib5GHz);
        info.noiseFloor2p4GHz = 0;
        info.noiseFloor5GHz = 0;
        // Without a variant flag the calibration stays in State but is reported as NaN, so info
        // shows no sub-GHz range.
        if (subGHz) {
            setSpectrumRange(info.subGHzRange, calibration.multiplier, calibration.offset,
                             calibration.floorDbm);
            setCalibration(info.calibSubGHz, calibration.multiplier, calibration.offset);
            // rawNoise is a float holding a byte of 0 to 255. Going through uint8_t first keeps
            // the bits, so 161 becomes -95; casting the float 161 straight to int8_t would be
            // undefined.
            info.noiseFloorSubGHz = static_cast<int8_t>(static_cast<uint8_t>(calibration.rawNoise));
        } else {
            setNaN(info.subGHzRange);
            setNaN(info.calibSubGHz);
            info.noiseFloorSubGHz = 0;
        }
    }
};

namespace {

// The model's packets and behaviour as data; the order of the fields is ModelLayout's.
constexpr ModelLayout kTavikS1GLayout{
    ModelCode::TavikS1G,
    /*settingsCommandLength=*/72,
    {kNotSent, kNotSent, kAck, fixedLength(40), kNotSent, PacketRule{LengthRule::SpectrumOrStatus, 260, 0, 0},
     kStopReply, kNotSent},
    /*spectrum=*/{},
    /*power=*/{},
    /*ssid=*/{false, false, false},
    kShortSpectrum | kShortStop,
    /*polled=*/false,
    /*interleavedSegments=*/false,
    /*spectrumSegments=*/1,
    /*powerSegments=*/1,
    /*silentScanEnds=*/false,
    kCommonSilentScanLimits,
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
     /*ssidIntervalSeconds=*/4.0f,
     /*rollingScaleIndex=*/-1},
    /*spectrumBeforePower=*/false,
    /*persistenceHidden=*/false,
    kTenthMegahertzFrequencies,  // no 2.4 GHz bins: the row is its title alone
    /*demo=*/{-31.7f, 0.0000352f, 15, true},
    /*rollingAgainstRollingScale=*/false,
    /*replayLevels=*/{ReplayLevels::AboveNoiseFloor, ReplayLevels::All, ReplayLevels::All},
    /*repeatedScanCommand=*/false,
};

}  // namespace

template <>
const ModelRegistration& modelRegistration<ModelCode::TavikS1G>() {
    // Static, because the function returns a reference that must outlive the call.
    static constexpr ModelRegistration registration{kTavikS1GLayout, 11,
                                                    createProtocol<AccessoryProtocolTavikS1G>};
    return registration;
}

// State is created here, so the other methods dereference state_ without a null check.
AccessoryProtocolTavikS1G::AccessoryProtocolTavikS1G()
    : AccessoryProtocol(kTavikS1GLayout, kAssumedBeforeDeviceInfo), state_(std::make_unique<State>()) {}

// Defined here and not in the header because unique_ptr needs the complete State to delete it.
AccessoryProtocolTavikS1G::~AccessoryProtocolTavikS1G() = default;

// Expects a whole packet: it reads as far as byte 36 and has no length to check against.
void AccessoryProtocolTavikS1G::decodeDeviceInfo(const uint8_t* packet, HardwareInfo* info) {
    State& s = *state_;
    s.modelCode = productCodeOf(kModel);
    s.version = packet[3];
    s.candidate = packet[4];
    s.siliconId = hexDigits(packet + 12, 12);
    // The two flags are independent bytes, so both or neither may be set; the code below copes
    // with each case.
    s.m6xVariant = packet[8] == kFlagSet;
    s.m3xVariant = packet[9] == kFlagSet;
    setCapabilities({false, s.m6xVariant || s.m3xVariant, false});
    // Bytes 24 to 27 are the multiplier, 28 to 31 the offset, both big-endian, and byte 36 is the
    // raw noise. A multiplier of 0.5, an offset of -130 and a noise of 60 give a floor of -100
    // dBm.
    s.calibration.set(getF32BE(packet + 24), getF32BE(packet + 28), packet[36]);
    // info is optional; State and the capabilities are updated even when it is null.
    if (info != nullptr) {
        s.fill(layout().hardware, *info);
    }
}

int32_t AccessoryProtocolTavikS1G::buildSettingsCommand(uint8_t* buffer, uint32_t capacity,
                                                        const SettingsCommandValues& settings) {
    // Comes before the byte writes and the sequence call, so a refused buffer gets no region code
    // and draws no sequence number.
    if (!startSettingsCommand(buffer, capacity)) {
        return -1;
    }
    buffer[4] = nextSettingsSequence();
    buffer[5] = regionCode(settings.subGHzRegion);
    return static_cast<int32_t>(settingsCommandLength());
}

// The checks run from head to status packet to sizes to buffer, and the order decides which result
// a doubtful packet gets. points, bandCode and segment are written only once all of them have
// passed.
int32_t AccessoryProtocolTavikS1G::parseSpectrum(const uint8_t* packet, uint32_t length, float* points,
                                                 uint32_t capacity, int32_t* count, int32_t* bandCode,
                                                 uint8_t* segment) const {
    int32_t head = checkSpectrumHead(packet, length, count);
    if (head != ProtocolResult::Decoded) {
        return head;
    }
    // Has to precede the size test, which would call these 4 bytes too short. The count stays at
    // the 0 set by the head check, and a null points buffer is accepted here.
    if (isSpectrumStatusPacket(packet, length)) {
        return ProtocolResult::Decoded;
    }
    // A sweep is taken whole or not at all: 260 bytes are 4 of header and 256 points. capacity
    // counts floats, not bytes.
    if (length < packetRule(PacketType::SpectrumPacket).length || capacity < kPointsPerSweep) {
        return ProtocolResult::TooShort;
    }
    if (points == nullptr) {
        return ProtocolResult::NoBuffer;
    }
    convertSpectrumPoints(packet, kPointsPerSweep, state_->calibration, points);
    if (count != nullptr) {
        *count = static_cast<int32_t>(kPointsPerSweep);
    }
    if (bandCode != nullptr) {
        *bandCode = SpectrumBandCode::BandSubGHz;
    }
    // The low four bits carry the segment: 0x52 is a spectrum packet of segment 2.
    if (segment != nullptr) {
        *segment = packet[1] & 0x0F;
    }
    return ProtocolResult::Decoded;
}

// Codes 0 to 5 pass through unchanged and 7 is folded onto 1. 6 and negative values have no branch
// of their own and end as 0.
uint8_t AccessoryProtocolTavikS1G::regionCode(int32_t subGHzRegion) {
    if (subGHzRegion >= 0 && subGHzRegion <= 5) {
        return static_cast<uint8_t>(subGHzRegion);  // US 900, China, Europe, Japan, Korea, Singapore
    }
    if (subGHzRegion == 7) {
        return 1;  // 433 MHz shares the China code
    }
    return 0;  // 315 MHz shares the US 900 code, as does anything unknown
}

std::string AccessoryProtocolTavikS1G::description() const {
    const State& s = *state_;
    std::string text;
    // With both flags set the M6x name and band win here, although fill reports both bands as
    // supported.
    if (s.m6xVariant) {
        text += "Product Name: Tavik M6x\n";
    } else if (s.m3xVariant) {
        text += "Product Name: Tavik M3x\n";
    }
    text += identityLines(s.modelCode, s.version, s.candidate);
    // The label and its line break are written even without a variant, which leaves the band
    // empty.
    text += "Supported Band: ";
    if (s.m6xVariant) {
        text += "779 - 928 MHz";
    } else if (s.m3xVariant) {
        text += "300 ~ 460 MHz";
    }
    text += "\n";
    const BandCalibration& c = s.calibration;
    text += "Conversion MHz (M,b): (" + fixed5(c.multiplier) + "," + fixed5(c.offset) + ")\n";
    // Prints the noise byte unsigned, so a byte shown here as 161 appears in HardwareInfo as -95.
    text += "Noise:" + fixed5(c.floorDbm) + "dBm (" + std::to_string(static_cast<int>(c.rawNoise)) + ")\n";
    return text;
}
