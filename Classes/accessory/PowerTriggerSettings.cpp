/*
 * Turns the power-meter trigger settings into the raw fields of a settings command and writes them
 * at the places a model gives. writePowerTrigger takes fixed values for the rolling view and
 * otherwise calls powerTriggerFields, which scales the level by the power pair and turns times
 * into sample counts over a span of ten divisions. The table index and the counts are clamped
 * before use, so out-of-range settings end at a limit instead of reading past the table or
 * overflowing a cast.
 */
#include "accessory/PowerTriggerSettings.h"

#include <algorithm>
#include <cmath>

#include "accessory/PacketFields.h"
#include "accessory/SettingsCommandValues.h"

const std::array<float, 18> kPowerTimeTable = {1.0f,    0.4f,     0.2f,     0.1f,     0.04f,     0.02f,
                                               0.01f,   0.004f,   0.002f,   0.001f,   0.0004f,   0.0002f,
                                               0.0001f, 0.00004f, 0.00002f, 0.00001f, 0.000004f, 0.000002f};

int32_t clampedTimeScaleIndex(int32_t index) {
    return std::clamp(index, 0, static_cast<int32_t>(kPowerTimeTable.size()) - 1);
}

uint32_t clampedSampleCount(float count) {
    // The negated test is what catches NaN, which fails any comparison; `count <= 0` would let it
    // through to the cast.
    if (!(count > 0.0f)) {
        return 0;  // also NaN
    }
    // 4294967295 is not a float: anything at or above 2^32 saturates.
    if (count >= 4294967296.0f) {
        return UINT32_MAX;
    }
    return static_cast<uint32_t>(count);
}

PowerTriggerFields powerTriggerFields(const SettingsCommandValues& power, float powerMultiplier,
                                      float powerOffset, int32_t timeScaleIndex) {
    PowerTriggerFields fields;
    fields.autoTrigger = power.triggerAuto;
    if (power.triggerOnPower) {
        float code = (power.analogLevel - power.attenuationOffset - powerOffset) / powerMultiplier;
        if (std::isnan(code)) {
            code = 0.0f;  // a device that reports a zero multiplier
        }
        // NaN has to be gone by now, as clamp would pass it on. An infinite code ends at 0 or 255.
        code = std::clamp(code, 0.0f, 255.0f);
        // A code of 12.4 becomes 12 with analogSlope set, else 13.
        fields.levelCode = static_cast<uint16_t>(power.analogSlope ? std::floor(code) : std::ceil(code));
        fields.slope = power.analogSlope;
    } else {
        fields.digitalType = static_cast<uint8_t>(power.digitalType + 1);
        fields.digitalSources =
            static_cast<uint8_t>((power.digitalSource1 & 0x0F) | (power.digitalSource2 << 4));
        fields.slope = power.digitalSlope2 ? 3 : 0;
    }
    const float span = kPowerTimeTable[static_cast<size_t>(clampedTimeScaleIndex(timeScaleIndex))] * 10.0f;
    const float rate = static_cast<float>(power.powerTracePoints) / span;
    const uint32_t position = clampedSampleCount((span * 0.5f + power.triggerPosition) * rate);
    const uint32_t holdoff = clampedSampleCount(power.triggerHoldoff * rate);
    // The result is the largest of holdoff - position, position and 1; the test keeps the unsigned
    // subtraction from wrapping. At index 0 (10 s) with 1000 points and trigger position 0,
    // position is 500: a hold-off of 20 s gives 2000 - 500 = 1500, one of 8 s gives 300, raised to
    // 500.
    uint32_t holdoffField = position > holdoff ? holdoff : holdoff - position;
    if (holdoffField < position) {
        holdoffField = position;
    }
    if (holdoffField == 0) {
        holdoffField = 1;
    }
    fields.holdoffCount = holdoffField;
    fields.positionCount = position;
    return fields;
}

void writePowerTrigger(uint8_t* command, const PowerTriggerPlaces& places,
                       const SettingsCommandValues& settings, float powerMultiplier, float powerOffset,
                       int32_t timeScaleIndex) {
    PowerTriggerFields trigger;
    if (settings.rolling) {
        // The level, slope and digital fields keep their zero defaults here.
        trigger.autoTrigger = 2;
        trigger.holdoffCount = 1;
        trigger.positionCount = places.rollingPositionCount;
    } else {
        trigger = powerTriggerFields(settings, powerMultiplier, powerOffset, timeScaleIndex);
    }
    putU16BE(command + places.levelCode, trigger.levelCode);
    command[places.slope] = trigger.slope;
    command[places.autoTrigger] = trigger.autoTrigger;
    command[places.digitalType] = trigger.digitalType;
    command[places.digitalSources] = trigger.digitalSources;
    putU32BE(command + places.holdoffCount, trigger.holdoffCount);
    putU32BE(command + places.positionCount, trigger.positionCount);
}
