// The history rows built from the application's state: what the live recording stores.
#include <algorithm>
#include <cmath>
#include <limits>

#include "core/AppState.h"
#include "core/HistoryEncoding.h"

namespace {

const float kUnknown = std::numeric_limits<float>::quiet_NaN();

// A group is written only while the device has reported it and the band is there; a NaN
// multiplier makes the database store the group as NULL.
void setGroup(float& multiplier, float& offset, float& noiseFloor, const Calibration& pair, int8_t floor,
              bool present) {
    multiplier = present ? static_cast<float>(pair.multiplier) : kUnknown;
    offset = pair.offset;
    noiseFloor = floor;
}

}  // namespace

HardwareInfoRow AppState::hardwareInfoRow() const {
    const HardwareInfo& info = hardwareInfo;
    HardwareInfoRow row;
    row.valid = true;
    row.product = info.product;
    row.version = info.version;
    row.candidate = info.candidate;
    row.fpga_protocol = info.fpgaProtocol;
    row.fpga_version = info.fpgaVersion;
    row.silicon_id = info.siliconId;
    // A count beyond the table stores the table.
    row.calib_attenuation_count = static_cast<uint8_t>(
        std::min<size_t>(info.calibAttenuationCount, HardwareInfo::kCalibAttenuationSlots));
    for (size_t i = 0; i < row.calib_attenuation_count; ++i) {
        row.calib_attenuation[i] = info.calibAttenuation[i];
    }
    // The three sub-GHz bands share one calibration.
    setGroup(row.calib_2p4GHz_multiplier, row.calib_2p4GHz_offset, row.calib_2p4GHz_noise_floor,
             info.calib2p4GHz, info.noiseFloor2p4GHz, true);
    setGroup(row.calib_5GHz_multiplier, row.calib_5GHz_offset, row.calib_5GHz_noise_floor, info.calib5GHz,
             info.noiseFloor5GHz, true);
    setGroup(row.calib_900MHz_multiplier, row.calib_900MHz_offset, row.calib_900MHz_noise_floor,
             info.calibSubGHz, info.noiseFloorSubGHz, info.supports900MHz != 0);
    setGroup(row.calib_315MHz_multiplier, row.calib_315MHz_offset, row.calib_315MHz_noise_floor,
             info.calibSubGHz, info.noiseFloorSubGHz, info.supports315MHz != 0);
    setGroup(row.calib_433MHz_multiplier, row.calib_433MHz_offset, row.calib_433MHz_noise_floor,
             info.calibSubGHz, info.noiseFloorSubGHz, info.supports433MHz != 0);
    row.calib_power_multiplier = info.calibPower.multiplier;
    row.calib_power_offset = info.calibPower.offset;
    row.support_2p4GHz = info.supports2p4GHz;
    row.support_5GHz = info.supports5GHz;
    row.support_900MHz = info.supports900MHz;
    row.support_315MHz = info.supports315MHz;
    row.support_433MHz = info.supports433MHz;
    const bool ssid = info.supportsSsidScan[1] != 0 || info.supportsSsidScan[2] != 0;
    row.support_ssid = ssid ? 1 : info.supportsSsidScan[0].load();
    row.support_power = info.supportsPower;
    row.support_rssi_zoom = info.supportsRssiZoom;
    return row;
}

AppStateRow AppState::appStateRow() const {
    const CommonSettings& common = commonSettings;
    const PowerSettings& power = powerSettings;
    AppStateRow row;
    row.internal_atten_index = hardwareInfo.calibAttenuationCount != 0 ? common.internalAttenIndex.load() : 0;
    row.external_atten = common.externalAttenuation;
    row.display_mode = common.spectrumMode != 0;
    if (row.display_mode) {
        // The power columns of a spectrum row say "no power view": no scale chosen, all else 0.
        row.spectrum_band = historyBandCode(spectrumSettings.band, spectrumSettings.subGHzRegion);
        row.power_time_index = -1;
        row.power_amplitude_index = -1;
        return row;
    }
    // Each field holds what a reader finds in the stored byte: indexes as their low byte, flags true
    // only for 1, a digital type outside 0..3 as 0.
    row.power_time_index = static_cast<int8_t>(static_cast<uint8_t>(power.timeScaleIndex.load()));
    row.power_amplitude_index = static_cast<int8_t>(static_cast<uint8_t>(power.amplitudeScaleIndex.load()));
    row.power_trigger_position = power.triggerPosition;
    // Stored inverted: false automatic / power trigger, true normal / digital.
    row.power_trigger_mode = (power.triggerAuto ^ 1) == 1;
    row.power_trigger_type = (power.triggerOnPower ^ 1) == 1;
    row.power_analog_level = power.analogLevel;
    row.power_analog_slope = power.analogSlope == 1;
    row.power_digital_type = power.digitalType <= 3 ? power.digitalType.load() : 0;
    row.power_digital_source1 = power.digitalSource1;
    row.power_digital_slope1 = power.digitalSlope1 != 0;
    row.power_digital_source2 = power.digitalSource2;
    row.power_digital_slope2 = power.digitalSlope2 != 0;
    return row;
}

LevelCalibration AppState::sweepCalibration(uint8_t bandCode) const {
    return recordingCalibration(hardwareInfo, bandCode);
}

LevelCalibration AppState::powerCalibration() const {
    return LevelCalibration{hardwareInfo.calibPower.multiplier, hardwareInfo.calibPower.offset};
}
