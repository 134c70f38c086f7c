// The settings a settings command carries, read from the application's state at once, so that
// the protocols build their commands from a value and never reach into AppState.
#pragma once

#include <cstdint>

class AppState;

struct SettingsCommandValues {
    bool spectrumMode = false;  // CommonSettings::spectrumMode
    uint8_t internalAttenIndex = 0;
    int32_t band = 0;  // SpectrumSettings::band
    uint8_t subGHzRegion = 0;
    // The channel focus of the dual-band second generation, in MHz.
    bool channelFocusActive = false;
    float channelFocusLowMHz = 0.0f;
    float channelFocusHighMHz = 0.0f;
    // The power meter: PowerSettings' time scale and trigger, and what the device description
    // and the attenuation add to them.
    int32_t timeScaleIndex = 0;
    bool rolling = false;  // AppState::isRollingMode
    int32_t rollingScaleIndex = -1;
    int32_t rollingBaseScaleIndex = -1;
    int32_t powerTracePoints = 0;
    float attenuationOffset = 0.0f;  // dB, AppState::attenuationOffset
    uint8_t triggerAuto = 1;
    uint8_t triggerOnPower = 1;
    float analogLevel = 0.0f;  // dBm
    uint8_t analogSlope = 0;
    uint8_t digitalType = 0;
    uint8_t digitalSource1 = 0;
    uint8_t digitalSource2 = 0;
    uint8_t digitalSlope2 = 0;
    float triggerPosition = 0.0f;  // seconds
    float triggerHoldoff = 0.0f;   // seconds
};

// The values of state. The caller holds AppState::measurementDataLock (the rolling test reads the
// scale tables).
SettingsCommandValues settingsCommandValues(const AppState& state);
