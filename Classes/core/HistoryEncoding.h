// Byte forms of the data stored in history events, and the calibration rules that tie a stored
// sweep to the HARDWARE_INFO row it was recorded under.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/HistoryRows.h"

class AccessPoint;
struct HardwareInfo;

// Size of one stored access point and of the header of an AccessPoints event.
constexpr std::size_t kAccessPointRecordSize = 68;
constexpr std::size_t kAccessPointHeaderSize = 4;

// History band code of a SpectrumSettings band and sub-GHz region: 0 2.4 GHz (also any band
// other than 1 and 2), 1 5 GHz, region + 2 for the sub-GHz regions 0 to 7; 0 for a region above 7.
uint8_t historyBandCode(int32_t band, uint8_t subGHzRegion);

// The pair a sweep of a band code is encoded with, from the device description; codes above 9
// use multiplier 1 and offset 0.
LevelCalibration recordingCalibration(const HardwareInfo& info, uint8_t bandCode);
// The pair a reader decodes a sweep of a band code with, from its HARDWARE_INFO row.
LevelCalibration storedCalibration(const HardwareInfoRow& row, uint8_t bandCode);

// One level in dBm as one byte: (value - offset) / multiplier in single precision, rounded half
// away from zero and held to 0..255 (a wrapped byte would turn the strongest signal into the
// weakest). A NaN or infinite value, or a calibration that is NaN, infinite or has a zero
// multiplier, gives 0.
uint8_t encodeLevel(float value, LevelCalibration calibration);
// encodeLevel of each of count values into out, byte for byte the same, the calibration checked once.
void encodeLevels(const float* values, size_t count, LevelCalibration calibration, uint8_t* out);
float decodeLevel(uint8_t code, LevelCalibration calibration);

// The data of an AppStateChanged event: the id, signed 64-bit, most significant byte first.
std::vector<uint8_t> encodeAppStateId(int64_t id);

// The data of an AccessPoints event: 00 01, the low 16 bits of the count big-endian, then one
// 68-byte record per access point in list order. Null entries are left out.
std::vector<uint8_t> encodeAccessPoints(const std::vector<std::unique_ptr<AccessPoint>>& list);
void encodeAccessPointRecord(const AccessPoint& point, uint8_t* record);

// Appends the access points of AccessPoints event data to out. Data shorter than the header, with
// another header, announcing no record or more records than they hold add nothing; bytes beyond
// the announced records are ignored.
void decodeAccessPointData(const std::vector<uint8_t>& data, std::vector<std::unique_ptr<AccessPoint>>& out);
