/*
 * Copies the settings, hardware description and channel focus held in AppState into one plain
 * value, a snapshot that later changes of the state do not reach. Numbers are passed on as they
 * are, with no range check, so whoever builds a command from them must cope with what the settings
 * hold.
 */
#include "accessory/SettingsCommandValues.h"

#include "core/AppState.h"

SettingsCommandValues settingsCommandValues(const AppState& state) {
    const PowerSettings& power = state.powerSettings;
    SettingsCommandValues values;
    // Any nonzero mode counts: 2 gives true just as 1 does.
    values.spectrumMode = state.commonSettings.spectrumMode != 0;
    values.internalAttenIndex = state.commonSettings.internalAttenIndex;
    values.band = state.spectrumSettings.band;
    values.subGHzRegion = state.spectrumSettings.subGHzRegion;
    values.channelFocusActive = state.channelFocusActive;
    values.channelFocusLowMHz = state.channelFocusLowMHz;
    values.channelFocusHighMHz = state.channelFocusHighMHz;
    values.timeScaleIndex = power.timeScaleIndex;
    values.rolling = state.isRollingMode();
    values.rollingScaleIndex = state.hardwareInfo.rollingScaleIndex;
    values.rollingBaseScaleIndex = state.hardwareInfo.rollingBaseScaleIndex;
    values.powerTracePoints = state.hardwareInfo.powerTracePoints;
    // Computed by AppState at the moment of the call, like the rolling flag above, not a stored
    // setting.
    values.attenuationOffset = state.attenuationOffset();
    values.triggerAuto = power.triggerAuto;
    values.triggerOnPower = power.triggerOnPower;
    values.analogLevel = power.analogLevel;
    values.analogSlope = power.analogSlope;
    values.digitalType = power.digitalType;
    values.digitalSource1 = power.digitalSource1;
    values.digitalSource2 = power.digitalSource2;
    values.digitalSlope2 = power.digitalSlope2;
    values.triggerPosition = power.triggerPosition;
    values.triggerHoldoff = power.triggerHoldoff;
    return values;
}
