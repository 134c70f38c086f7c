#pragma once

#include <array>
#include <cstdint>

struct SettingsCommandValues;

// The power-meter part of the settings commands of the first model and the Pro family:
// the time table, the trigger level code and the sample counts of the trigger.

// Seconds per division: 1, 0.4 and 0.2 times 10^-k for k = 0 to 5, descending.
extern const std::array<float, 18> kPowerTimeTable;
// HardwareInfo::timeScales offers the first 17 entries (down to 0.000004 s).
constexpr int kOfferedTimeScales = 17;

// PowerSettings::timeScaleIndex limited to the time table.
int32_t clampedTimeScaleIndex(int32_t index);

// A sample count limited to what 32 bits hold: negative and NaN give 0, anything from
// 2^32 on gives 2^32 - 1.
uint32_t clampedSampleCount(float count);

// The trigger fields of a power-mode settings command (not rolling).
struct PowerTriggerFields {
    uint16_t levelCode = 0;      // analog trigger level in raw units; 0 with a digital trigger
    uint8_t slope = 0;           // analog slope, or 3 for a digital trigger on the second slope
    uint8_t autoTrigger = 0;     // 1 automatic, 0 normal, 2 the rolling view
    uint8_t digitalType = 0;     // digital trigger type + 1; 0 with an analog trigger
    uint8_t digitalSources = 0;  // source 1 in bits 3-0, source 2 in bits 7-4
    uint32_t holdoffCount = 0;
    uint32_t positionCount = 0;
};

// `powerMultiplier` and `powerOffset` are the model's power pair; the trace holds
// settings.powerTracePoints samples over ten divisions of the table entry of
// `timeScaleIndex` (already clamped).
PowerTriggerFields powerTriggerFields(const SettingsCommandValues& settings, float powerMultiplier,
                                      float powerOffset, int32_t timeScaleIndex);

// Where a model's settings command keeps the trigger fields: the level code big-endian in 16
// bits, the sample counts big-endian in 32, the rest one byte each.
struct PowerTriggerPlaces {
    uint32_t levelCode;
    uint32_t slope;
    uint32_t autoTrigger;
    uint32_t digitalType;
    uint32_t digitalSources;
    uint32_t holdoffCount;
    uint32_t positionCount;
    // The position count of the rolling view's fixed trigger.
    uint32_t rollingPositionCount;
};
// The trigger fields of a power-mode settings command, written into a zeroed command: with
// settings.rolling the fixed trigger of the rolling view (automatic, a hold-off of one sample, the
// model's position count), else the powerTriggerFields of the settings.
void writePowerTrigger(uint8_t* command, const PowerTriggerPlaces& places,
                       const SettingsCommandValues& settings, float powerMultiplier, float powerOffset,
                       int32_t timeScaleIndex);
