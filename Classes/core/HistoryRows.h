// The records a history database writes its rows from and reads them back into, and the recorded
// event types. Field names follow the column names of the file; see HistoryDatabase for the meaning
// of each row. The recording builds them from the application's state (AppState::hardwareInfoRow,
// AppState::appStateRow), so the database itself knows nothing of that state.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The event_type column. A stored value that is not one of these reads back as Unknown.
enum class EventType : uint8_t {
    AppStateChanged = 0,  // data: the new APP_STATE id, signed 64-bit big-endian
    Marker = 1,           // no data: a break in the recorded run of sweeps
    Spectrum = 2,         // one byte per point
    Power = 3,            // a leading byte, then one byte per sample
    AccessPoints = 4,     // 00 01, a big-endian 16-bit count, then 68-byte records
    Unknown = 255,
};

// One HARDWARE_INFO row. A calibration group (multiplier, offset, noise floor) whose multiplier is
// NaN is written as NULL, the calibration not known; a NULL group reads back as 0, not NaN.
struct HardwareInfoRow {
    int64_t id = -1;
    bool valid = false;  // true in every record read from a row
    uint8_t product = 0;
    uint8_t version = 0;
    uint8_t candidate = 0;
    uint8_t fpga_protocol = 0;
    uint8_t fpga_version = 0;
    std::string silicon_id;
    uint8_t support_2p4GHz = 0;
    uint8_t support_5GHz = 0;
    uint8_t support_900MHz = 0;
    uint8_t support_315MHz = 0;
    uint8_t support_433MHz = 0;
    uint8_t support_ssid = 0;
    uint8_t support_power = 0;
    uint8_t support_rssi_zoom = 0;
    float calib_attenuation[8] = {};      // dB per attenuator step; entries the blob does not hold are 0
    uint8_t calib_attenuation_count = 0;  // entries held, 0 to 8; none is written as NULL
    float calib_2p4GHz_multiplier = 0;
    float calib_2p4GHz_offset = 0;
    float calib_2p4GHz_noise_floor = 0;
    float calib_5GHz_multiplier = 0;
    float calib_5GHz_offset = 0;
    float calib_5GHz_noise_floor = 0;
    float calib_900MHz_multiplier = 0;
    float calib_900MHz_offset = 0;
    float calib_900MHz_noise_floor = 0;
    float calib_315MHz_multiplier = 0;
    float calib_315MHz_offset = 0;
    float calib_315MHz_noise_floor = 0;
    float calib_433MHz_multiplier = 0;
    float calib_433MHz_offset = 0;
    float calib_433MHz_noise_floor = 0;
    float calib_power_multiplier = 0;
    float calib_power_offset = 0;
};

// One APP_STATE row. The trigger columns keep their stored meaning: power_trigger_mode true is
// normal triggering and power_trigger_type true a digital trigger (inverted against PowerSettings).
struct AppStateRow {
    int64_t id = -1;
    int64_t hardware_id = -1;  // a NULL column reads as 0
    uint8_t internal_atten_index = 0;
    float external_atten = 0;
    bool display_mode = false;  // true: spectrum analyser
    uint8_t spectrum_band = 0;  // history band code 0 to 9
    int8_t power_time_index = 0;
    int8_t power_amplitude_index = 0;
    float power_trigger_position = 0;
    bool power_trigger_mode = false;
    bool power_trigger_type = false;
    float power_analog_level = 0;
    bool power_analog_slope = false;
    uint8_t power_digital_type = 0;  // 0 to 3; another stored value leaves 0
    uint8_t power_digital_source1 = 0;
    uint8_t power_digital_source2 = 0;
    bool power_digital_slope1 = false;
    bool power_digital_slope2 = false;
};

// One EVENTS row.
struct EventRow {
    int64_t id = -1;
    int64_t timestamp = 0;  // wall-clock milliseconds since the epoch
    int64_t appstate_index = 0;
    EventType event_type = EventType::Unknown;
    std::vector<uint8_t> data;  // empty unless the query asked for data
};

// Calibration pair of a stored sweep: dBm = byte * multiplier + offset.
struct LevelCalibration {
    float multiplier = 1;
    float offset = 0;
};
