// The counting side of usage reporting: one accumulation pass over AppState,
// and the build of a usage packet from the counters and the platform.

#include <cmath>
#include <cstring>
#include <ctime>
#include <string>

#include "core/AppState.h"
#include "core/ByteOrder.h"
#include "core/SpinLockGuard.h"
#include "core/UsageAnalytics.h"
#include "platform/Device.h"
#include "platform/PlatformServices.h"

namespace {

// Byte offsets of the counters in AppState::usageCounters.
enum Counter : std::size_t {
    // Neighbouring counters lie two bytes apart, so item i of a group is at its base plus 2 * i.
    // Groups follow each other closely, and an index beyond its group would raise a counter of the
    // next one; that is why the code below checks ranges before adding.
    EveryPass = 0,
    KindPowerWithWifi = 2,  // power meter and 2.4 or 5 GHz
    KindSpectrumOnly = 4,   // no power meter, some spectrum band
    KindPowerOnly = 6,      // power meter, neither 2.4 nor 5 GHz
    NeverConnectedPass = 8,
    UnconnectedPass = 10,
    ConnectedPass = 12,
    ConnectedPowerPass = 14,
    CursorsOn = 18,
    VerticalPair = 20,
    HorizontalPair = 22,
    MeasurementsBase = 24,  // 15 counters in kMeasurementOrder
    AnalogTrigger = 56,
    DigitalTrigger = 58,
    TriggerAuto = 60,
    TriggerNormal = 62,
    AnalogSlopeOn = 64,
    AnalogSlopeOff = 66,
    AnalogPositionFirst = 68,
    AnalogPositionSecond = 70,
    DigitalTypeBase = 72,  // types 0 to 3
    DigitalSlope1On = 80,
    DigitalSlope2On = 82,
    DigitalSlope1Off = 84,
    DigitalSlope2Off = 86,
    DigitalPositionFirst = 88,
    DigitalPositionSecond = 90,
    RunStateRunning = 104,
    RunStatePaused = 106,
    RunStateSingle = 108,
    TimeScaleBase = 112,  // indexes 0 to 17
    PowerModePass = 176,
    SpectrumModePass = 178,
    WaterfallOnly = 180,
    OtherDisplay = 182,
    // Slot 1 with wave type 3 is at 184 + 14 + 6 = 204; the last one, slot 2 with type 6, is at
    // 224, right before the attenuator steps.
    WaveTypeBase = 184,             // 7 per trace slot, 3 slots
    AttenuatorStepBase = 226,       // steps 0 to 7
    ExternalAttenuationBase = 242,  // 6 buckets
    PeakBucketBase = 256,           // buckets 0 to 5
    Plan2p4None = 268,
    Plan2p4Any = 270,
    Plan2p4Base = 272,  // plans 0 to 7
    Plan5None = 288,
    Plan5Any = 290,
    Plan5Base = 292,  // 0, then plans 8 to 11
    SpectrumModeSecond = 304,
    ColorSchemeDefault = 308,
    ColorSchemeOther = 310,
    DemoSignalBase = 312,  // signals 0 to 3
    UnitsDbm = 320,
    UnitsWatts = 322,
    SsidScanOn = 324,
    SsidScanOff = 326,
    Band2p4 = 328,
    Band5 = 330,
    BandSubGHzLow = 332,  // 315 and 433 MHz regions
    BandSubGHz900 = 334,
    AutoScaleOn = 336,
    AutoScaleOff = 338,
};

// PowerMeasurement ids in the order of their counters.
constexpr int kMeasurementOrder[] = {18, 17, 19, 13, 21, 5, 6, 7, 8, 20, 22, 1, 0, 3, 4};
constexpr std::size_t kTimeScaleCounters = 18;

void putText(UsagePacket& packet, const UsagePacketLayout::TextField& field, const std::string& text) {
    // Longer text is cut at a byte count, so a multi-byte character can be split: a field of width
    // 8 keeps at most 7 bytes. The terminator is not written here; it comes from the packet having
    // been zeroed first. The width must be at least 1, or the subtraction wraps.
    const std::size_t length = std::min(text.size(), field.width - 1);  // room for the terminator
    std::memcpy(&packet.bytes[field.offset], text.data(), length);
}

// year - 2000, month 0-11, day 1-31, hour, minute, second, then the UTC
// offset's whole hours and remaining minutes, both 0 for UTC.
void putUtcTime(UsagePacket& packet, std::size_t offset, std::time_t seconds) {
    std::tm utc;
    // A time that can't be converted leaves the eight bytes as they were, which is zero in a fresh
    // packet.
    if (gmtime_r(&seconds, &utc) == nullptr)
        return;
    uint8_t* p = &packet.bytes[offset];
    // tm_year counts from 1900, so 2024 arrives as 124 and is stored as 24.
    p[0] = static_cast<uint8_t>(utc.tm_year + 1900 - 2000);
    p[1] = static_cast<uint8_t>(utc.tm_mon);
    p[2] = static_cast<uint8_t>(utc.tm_mday);
    p[3] = static_cast<uint8_t>(utc.tm_hour);
    p[4] = static_cast<uint8_t>(utc.tm_min);
    p[5] = static_cast<uint8_t>(utc.tm_sec);
    p[6] = 0;
    p[7] = 0;
}

void putAbsentTime(UsagePacket& packet, std::size_t offset) {
    // No real month or hour is 0xFF, so an event that has not happened can't be mistaken for a
    // date.
    std::memset(&packet.bytes[offset], 0xFF, 8);
}

// Multiplier and offset, or nothing (zeros) when the multiplier is unknown.
void putCalibration(UsagePacket& packet, std::size_t offset, const Calibration& calibration) {
    // NaN marks an unknown multiplier. The offset is then left out too, since it means nothing
    // without its multiplier.
    const float multiplier = calibration.multiplier;
    if (std::isnan(multiplier))
        return;
    putF32LE(&packet.bytes[offset], multiplier);
    putF32LE(&packet.bytes[offset + 4], calibration.offset);
}

}  // namespace

// Samples the current state once and raises a counter for each condition that holds. The counts
// are therefore passes, not user actions: a setting left alone is counted again on every call, and
// EveryPass gives the total to compare with.
void UsageAnalytics::accumulateUsage() {
    AppState& state = *AppState::getInstance();
    UsageCounters& counters = state.usageCounters;
    const HardwareInfo& hw = state.hardwareInfo;

    counters.add(EveryPass);
    // Connection and mode are read once into locals, so the branches below agree with each other
    // even if the state changes during the pass.
    const bool connected = state.accessoryConnected;
    const bool spectrumMode = state.commonSettings.spectrumMode != 0;
    const bool powerMode = !spectrumMode;
    const bool waterfallOnly = spectrumMode && state.spectrumSettings.displayMode == 1;
    bool rolling;
    bool hasTimeScales;
    float timeScale;
    {
        // The scale tables are variable-length parts of hardwareInfo, which a
        // device-information packet replaces under this lock.
        SpinLockGuard lock(state.measurementDataLock);
        // Only these three values are copied under the lock, and the counting runs after its
        // release. The lock is not recursive, so nothing called in this block may take it again.
        rolling = state.isRollingMode();
        hasTimeScales = !hw.timeScales.empty();
        timeScale = state.currentTimeScale();
    }

    if (connected) {
        // Sub-GHz support matters only without a power meter: a device with power and sub-GHz
        // alone counts as KindPowerOnly. A device with neither power nor a band raises no kind
        // counter.
        const bool wifiBands = hw.supports2p4GHz || hw.supports5GHz;
        if (hw.supportsPower)
            counters.add(wifiBands ? KindPowerWithWifi : KindPowerOnly);
        else if (wifiBands || hw.supportsSubGHz)
            counters.add(KindSpectrumOnly);
        counters.add(ConnectedPass);
        if (powerMode)
            counters.add(ConnectedPowerPass);
        const CursorSettings& cursors = state.cursorSettings;
        if (cursors.cursorsOn) {
            counters.add(CursorsOn);
            // A display of the waterfall alone counts both pairs, whatever the two switches say.
            // Elsewhere one pair at most is counted, and verticalOn wins when both are on.
            if (waterfallOnly) {
                counters.add(VerticalPair);
                counters.add(HorizontalPair);
            } else if (cursors.verticalOn) {
                // The counters name a pair by the axis it is set along: vertical lines are
                // the pair along the horizontal axis.
                counters.add(HorizontalPair);
            } else if (cursors.horizontalOn) {
                counters.add(VerticalPair);
            }
        }
    } else {
        counters.add(UnconnectedPass);
        if (!state.hasHardwareEverConnected())
            counters.add(NeverConnectedPass);
    }

    const PowerSettings& power = state.powerSettings;
    if (powerMode) {
        for (const auto& slot : power.measurementSlots) {
            const int id = slot;
            // The position in the table picks the counter: id 17 is at index 1, so it raises 24 +
            // 2 = 26. An id missing from the table raises none, and a measurement shown in two
            // slots is counted twice.
            for (std::size_t i = 0; i < std::size(kMeasurementOrder); ++i) {
                if (kMeasurementOrder[i] == id)
                    counters.add(MeasurementsBase + 2 * i);
            }
        }
    }

    if (connected && powerMode && !rolling) {
        // The second position counter takes triggers placed beyond the five
        // divisions either side of the trigger point, i.e. off the screen.
        const float position = power.triggerPosition;
        // With 2 time units per division the screen runs from -10 to 10, and a trigger exactly on
        // either edge still counts as on screen.
        const bool offScreen = position < -5.0f * timeScale || position > 5.0f * timeScale;
        if (power.triggerOnPower) {
            counters.add(AnalogTrigger);
            counters.add(power.analogSlope ? AnalogSlopeOn : AnalogSlopeOff);
            counters.add(offScreen ? AnalogPositionSecond : AnalogPositionFirst);
        } else {
            counters.add(DigitalTrigger);
            const uint8_t type = power.digitalType;
            // Type 4 would give 72 + 8 = 80, the counter of the first digital slope.
            if (type <= 3)
                counters.add(DigitalTypeBase + 2 * type);
            counters.add(power.digitalSlope1 ? DigitalSlope1On : DigitalSlope1Off);
            // The second slope is counted only for types other than 0.
            if (type != 0)
                counters.add(power.digitalSlope2 ? DigitalSlope2On : DigitalSlope2Off);
            counters.add(offScreen ? DigitalPositionSecond : DigitalPositionFirst);
        }
        counters.add(power.triggerAuto ? TriggerAuto : TriggerNormal);
    }

    const int32_t runState = state.runState;
    // States 2 and 3 share the single-run counter; any other value raises nothing.
    if (runState == 0)
        counters.add(RunStateRunning);
    else if (runState == 1)
        counters.add(RunStatePaused);
    else if (runState == 2 || runState == 3)
        counters.add(RunStateSingle);

    const SpectrumSettings& spectrum = state.spectrumSettings;
    if (spectrumMode) {
        counters.add(SpectrumModePass);
        counters.add(waterfallOnly ? WaterfallOnly : OtherDisplay);
        for (std::size_t slot = 0; slot < spectrum.waveTypes.size(); ++slot) {
            const uint8_t wave = spectrum.waveTypes[slot];
            // Type 7 would land on type 0 of the next slot, so unknown types are left out.
            if (wave <= 6)
                counters.add(WaveTypeBase + 14 * slot + 2 * wave);
        }
    } else {
        const int32_t index = power.timeScaleIndex;
        // The index comes from the settings and can lie outside the counters, so it is checked at
        // both ends. Without scale tables it has nothing to refer to and is not counted.
        if (hasTimeScales && index >= 0 && static_cast<std::size_t>(index) < kTimeScaleCounters)
            counters.add(TimeScaleBase + 2 * static_cast<std::size_t>(index));
        counters.add(PowerModePass);
    }

    const CommonSettings& common = state.commonSettings;
    if (hw.supportsAttenuation) {
        // Step 8 would give 226 + 16 = 242, the first external attenuation bucket.
        const uint8_t step = common.internalAttenIndex;
        if (step <= 7)
            counters.add(AttenuatorStepBase + 2 * step);
    } else {
        // A device without an attenuator is counted as step 0, so that counter does not tell the
        // two cases apart.
        counters.add(AttenuatorStepBase);
    }
    const float external = common.externalAttenuation;
    std::size_t bucket = 5;  // above 8 dB, or NaN
    // Only negative values go to bucket 0; exactly 0 dB goes to bucket 1. Each upper limit belongs
    // to its own bucket, so 4.0 gives bucket 3 and raises 242 + 6 = 248.
    if (external < 0.0f)
        bucket = 0;
    else if (external <= 1.0f)
        bucket = 1;
    else if (external <= 2.0f)
        bucket = 2;
    else if (external <= 4.0f)
        bucket = 3;
    else if (external <= 8.0f)
        bucket = 4;
    counters.add(ExternalAttenuationBase + 2 * bucket);

    // Runs in power mode as well, on the stored slots. Types 0 and 6 raise nothing, while an
    // unknown type above 6 counts as a trace with no peaks.
    for (const auto& slotWave : spectrum.waveTypes) {
        const uint8_t wave = slotWave;
        if (wave >= 1 && wave <= 5) {
            // peakCounts starts at wave type 1, hence the - 1. Max hold, type 4, with a stored
            // count of 9 is capped at 5 and raises 256 + 10 = 266.
            const std::size_t peaks = std::min<std::size_t>(spectrum.peakCounts[wave - 1], 5);
            counters.add(PeakBucketBase + 2 * peaks);
        } else if (wave > 6) {
            counters.add(PeakBucketBase);
        }
    }

    if (spectrumMode) {
        const auto plan2p4 = static_cast<int32_t>(spectrum.channelPlan2p4GHz.load());
        // Plan 0 raises two counters, the "none" total and its own place in the list. Any other
        // value raises the "any" total, but only plans 1 to 7 have a place of their own.
        if (plan2p4 == 0) {
            counters.add(Plan2p4None);
            counters.add(Plan2p4Base);
        } else {
            counters.add(Plan2p4Any);
            if (plan2p4 >= 1 && plan2p4 <= 7)
                counters.add(Plan2p4Base + 2 * static_cast<std::size_t>(plan2p4));
        }
        const auto plan5 = static_cast<int32_t>(spectrum.channelPlan5GHz.load());
        if (plan5 == 0) {
            counters.add(Plan5None);
            counters.add(Plan5Base);
        } else {
            counters.add(Plan5Any);
            // Place 0 is taken by "no plan", so plan 8 goes to 292 + 2 = 294 and plan 11 to 300.
            if (plan5 >= 8 && plan5 <= 11)
                counters.add(Plan5Base + 2 * static_cast<std::size_t>(plan5 - 7));
        }
        counters.add(SpectrumModeSecond);
        counters.add(spectrum.colorSchemeSelection == 0 ? ColorSchemeDefault : ColorSchemeOther);
    }

    if (!connected) {
        const uint8_t signal = state.demoSettings.signal;
        // Signals 4 to 11 have no counter of their own and are counted as signal 0; values above
        // 11 are not counted.
        if (signal <= 3)
            counters.add(DemoSignalBase + 2 * signal);
        else if (signal <= 11)
            counters.add(DemoSignalBase);
    }

    const uint8_t units = common.powerUnits;
    if (units == 0)
        counters.add(UnitsDbm);
    else if (units == 1)
        counters.add(UnitsWatts);

    // The scan switch is counted only where it can matter: in spectrum mode, on a connected device
    // that reports scan support in either entry.
    if (connected && spectrumMode && (hw.supportsSsidScan[1] || hw.supportsSsidScan[2]))
        counters.add(spectrum.ssidScanOn ? SsidScanOn : SsidScanOff);

    if (spectrumMode) {
        const int32_t band = spectrum.band;
        const uint8_t region = spectrum.subGHzRegion;
        // Regions 6 and 7 are the 315 and 433 MHz ones; regions 0 to 5 share the other sub-GHz
        // counter. An unknown band or region raises nothing.
        if (band == 0)
            counters.add(Band2p4);
        else if (band == 1)
            counters.add(Band5);
        else if (band == 2 && (region == 6 || region == 7))
            counters.add(BandSubGHzLow);
        else if (band == 2 && region <= 5)
            counters.add(BandSubGHz900);
        counters.add(spectrum.autoScale ? AutoScaleOn : AutoScaleOff);
    }

    const std::time_t now = std::time(nullptr);
    std::tm local;
    // The hour is local time, unlike the packet's times, which are UTC, so the hour counters show
    // the user's time of day.
    if (localtime_r(&now, &local) != nullptr)
        counters.addHour(static_cast<std::size_t>(local.tm_hour));
}

// Fills the packet from the start and returns its used length, or -1 for a null destination. The
// counters are only read, not reset. The call can have a side effect on the state: it creates the
// installation id when there is none yet.
int UsageAnalytics::buildUsagePacket(UsagePacket* destination) {
    namespace L = UsagePacketLayout;
    if (destination == nullptr)
        return -1;
    UsagePacket& packet = *destination;
    // Needed before anything else: text terminators, skipped calibrations and the device fields of
    // an unconnected packet all rely on bytes that are already zero.
    packet.bytes.fill(0);
    AppState& state = *AppState::getInstance();
    const HardwareInfo& hw = state.hardwareInfo;
    const UsageCounters& counters = state.usageCounters;
    const bool connected = state.accessoryConnected;

    packet.bytes[L::kTypeOffset] = UsagePacket::kType;
    packet.bytes[L::kVersionOffset] = UsagePacket::kVersion;
    // The length is big-endian, while the numbers written further down are little-endian.
    putU16BE(&packet.bytes[L::kLengthOffset], UsagePacket::kUsedLength);
    putText(packet, L::kAppVersion, cocos2d::platform::applicationVersion());
    putText(packet, L::kPlatform, "Linux");
    putText(packet, L::kOsVersion, cocos2d::platform::osVersionString());
    putText(packet, L::kLanguage, cocos2d::platform::currentLanguageCode());
    putText(packet, L::kCountry, cocos2d::platform::countryCode());
    putText(packet, L::kHardwareModel, cocos2d::Device::getDeviceModel());

    std::string id = state.installationId();
    if (id.empty()) {
        state.ensureInstallationId();
        id = state.installationId();
    }
    putText(packet, L::kInstallationId, id);

    packet.bytes[L::kProductOffset] = hw.product;
    packet.bytes[L::kHardwareVersionOffset] = hw.version;
    packet.bytes[L::kCandidateOffset] = hw.candidate;
    std::string siliconId;
    {
        // A string can't be read while another thread replaces it, so it is copied under the lock
        // and written after the release.
        SpinLockGuard lock(state.measurementDataLock);
        siliconId = hw.siliconId;
    }
    putText(packet, L::kSiliconId, siliconId);

    putUtcTime(packet, L::kBuildTimeOffset, std::time(nullptr));
    const int demoFirstRun = state.demoFirstRunTimestamp();
    const int hardwareFirstConnect = state.hardwareFirstConnectTimestamp();
    // A timestamp of 0 or less means the event has not happened yet.
    if (demoFirstRun > 0)
        putUtcTime(packet, L::kDemoFirstRunOffset, demoFirstRun);
    else
        putAbsentTime(packet, L::kDemoFirstRunOffset);
    if (hardwareFirstConnect > 0) {
        putUtcTime(packet, L::kHardwareFirstConnectOffset, hardwareFirstConnect);
        if (demoFirstRun > 0) {
            // Whole days only, since the division drops the rest: 250000 seconds give 2. Unless
            // both events are known, the field stays zero.
            const int64_t days = (static_cast<int64_t>(hardwareFirstConnect) - demoFirstRun) / 86400;
            putU16LE(&packet.bytes[L::kDaysOffset], static_cast<uint16_t>(days));
        }
    } else {
        putAbsentTime(packet, L::kHardwareFirstConnectOffset);
    }
    putU32LE(&packet.bytes[L::kEveryPassOffset], counters.counter(0));

    // Without a device the whole calibration block stays zero.
    if (connected) {
        putCalibration(packet, L::kCalibPowerOffset, hw.calibPower);
        putCalibration(packet, L::kCalib2p4GHzOffset, hw.calib2p4GHz);
        putCalibration(packet, L::kCalib5GHzOffset, hw.calib5GHz);
        if (!std::isnan(static_cast<float>(hw.calibSubGHz.multiplier))) {
            // Going through int8_t keeps the sign in one byte: a floor of -95 is stored as 161,
            // which a reader must turn back into a signed value.
            const auto floor = static_cast<uint8_t>(static_cast<int8_t>(hw.noiseFloorSubGHz));
            // The one sub-GHz calibration is written to the low place, the 900 MHz place or both,
            // depending on the bands the device supports.
            if (hw.supports315MHz || hw.supports433MHz) {
                putCalibration(packet, L::kCalibSubGHzLowOffset, hw.calibSubGHz);
                packet.bytes[L::kNoiseFloorSubGHzLowOffset] = floor;
            }
            if (hw.supports900MHz) {
                putCalibration(packet, L::kCalibSubGHz900Offset, hw.calibSubGHz);
                packet.bytes[L::kNoiseFloorSubGHz900Offset] = floor;
            }
        }
        // As with the calibration itself, an unknown multiplier leaves the band's noise floor at
        // zero.
        if (!std::isnan(static_cast<float>(hw.calib2p4GHz.multiplier)))
            packet.bytes[L::kNoiseFloor2p4GHzOffset] =
                static_cast<uint8_t>(static_cast<int8_t>(hw.noiseFloor2p4GHz));
        if (!std::isnan(static_cast<float>(hw.calib5GHz.multiplier)))
            packet.bytes[L::kNoiseFloor5GHzOffset] =
                static_cast<uint8_t>(static_cast<int8_t>(hw.noiseFloor5GHz));
        if (hw.supportsAttenuation) {
            for (std::size_t i = 0; i < HardwareInfo::kCalibAttenuationSlots; ++i)
                putF32LE(&packet.bytes[L::kCalibAttenuationOffset + 4 * i], hw.calibAttenuation[i]);
        }
        putU32LE(&packet.bytes[L::kDeviceInfoWordOffset], hw.deviceInfoWord);
    }

    // The placement table decides where each run of counters goes in the packet, so a new counter
    // is sent by this loop only once a run covers it. A run of 15 from record offset 24 reads
    // offsets 24 to 52.
    for (const UsageCounterPlacement& run : usageCounterPlacements()) {
        for (std::size_t i = 0; i < run.count; ++i)
            putU16LE(&packet.bytes[run.packetOffset + 2 * i], counters.counter(run.recordOffset + 2 * i));
    }
    // Hour counters take one byte each, so they are copied apart from the 16-bit runs.
    for (std::size_t hour = 0; hour < UsageCounters::kHourCount; ++hour)
        packet.bytes[L::kHourCountersOffset + hour] = counters.hourCounter(hour);
    return UsagePacket::kUsedLength;
}
