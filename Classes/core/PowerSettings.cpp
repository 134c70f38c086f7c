/*
 * Supplies the power meter's defaults and converts the settings to and from their byte image.
 * image and setImage are inverses and must keep the same offsets; applyImage reaches setImage
 * through applySettingsImage, which first checks the pointer and the length.
 */
#include "core/PowerSettings.h"

#include "core/ByteOrder.h"
#include "core/SettingsImage.h"

PowerSettings::PowerSettings()
    : cursorTrace(0),
      persistenceTime(2.0f),
      timeScaleIndex(15),
      amplitudeScaleIndex(0),
      triggerPosition(0.0f),
      triggerHoldoff(0.0f),
      triggerAuto(1),
      triggerOnPower(1),
      analogLevel(-30.56f),
      analogSlope(1),
      digitalType(0),
      digitalSource1(0),
      digitalSource2(1),
      digitalSlope1(1),
      digitalSlope2(0),
      measurementSlots{-1, -1, -1, -1, -1, -1} {}

PowerSettings::Image PowerSettings::image() const {
    // Value-initialised, so the reserved bytes 26 and 27 are zero without being written below.
    Image out{};
    putI32LE(&out[0], cursorTrace);
    putF32LE(&out[4], persistenceTime);
    putI32LE(&out[8], timeScaleIndex);
    putI32LE(&out[12], amplitudeScaleIndex);
    putF32LE(&out[16], triggerPosition);
    putF32LE(&out[20], triggerHoldoff);
    out[24] = triggerAuto;
    out[25] = triggerOnPower;
    putF32LE(&out[28], analogLevel);
    out[32] = analogSlope;
    out[33] = digitalType;
    out[34] = digitalSource1;
    out[35] = digitalSource2;
    out[36] = digitalSlope1;
    out[37] = digitalSlope2;
    for (std::size_t i = 0; i < kMeasurementSlotCount; ++i) {
        // An empty slot's -1 is stored as 255, and the int8_t cast in setImage turns it back into
        // -1. The six slots fill bytes 38 to 43.
        out[38 + i] = static_cast<uint8_t>(measurementSlots[i].load());
    }
    return out;
}

// Each field is stored on its own, so a thread polling meanwhile can see new values beside old
// ones.
void PowerSettings::setImage(const Image& in) {
    cursorTrace = getI32LE(&in[0]);
    persistenceTime = getF32LE(&in[4]);
    timeScaleIndex = getI32LE(&in[8]);
    amplitudeScaleIndex = getI32LE(&in[12]);
    triggerPosition = getF32LE(&in[16]);
    triggerHoldoff = getF32LE(&in[20]);
    triggerAuto = in[24];
    triggerOnPower = in[25];
    analogLevel = getF32LE(&in[28]);
    analogSlope = in[32];
    digitalType = in[33];
    digitalSource1 = in[34];
    digitalSource2 = in[35];
    digitalSlope1 = in[36];
    digitalSlope2 = in[37];
    for (std::size_t i = 0; i < kMeasurementSlotCount; ++i) {
        measurementSlots[i] = static_cast<int8_t>(in[38 + i]);
    }
}

bool PowerSettings::applyImage(const uint8_t* data, std::size_t size) {
    return applySettingsImage(*this, data, size);
}
