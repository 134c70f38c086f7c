/*
 * Holds the rules the spectrum panel's controls follow, as functions that keep no state. Values
 * pass through in both directions: a stored setting becomes a row, title, colour or slider
 * percent, and a chosen row or percent becomes the value to store. For sliders the two directions
 * must stay a matched pair, because percentOnGrid searches the very function that turns a percent
 * into a value. Controls that disturb the acquisition get a Restart describing the request, which
 * requestRestart passes to the device session.
 */
#include "menus/SpectrumMenuRules.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>

#include "accessory/AccessoryCommunicationDelegate.h"
#include "core/Formatting.h"
#include "core/HardwareInfo.h"

namespace spectrum_menu {

namespace {

// The 900 MHz regions, by SpectrumSettings::subGHzRegion; 315 and 433 MHz follow them.
const char* const kSubGHzRegionKeys[] = {
    "SPECTRUM_MENU_BAND_900MHZ_US",     "SPECTRUM_MENU_BAND_900MHZ_CHINA",
    "SPECTRUM_MENU_BAND_900MHZ_EUROPE", "SPECTRUM_MENU_BAND_900MHZ_JAPAN",
    "SPECTRUM_MENU_BAND_900MHZ_KOREA",  "SPECTRUM_MENU_BAND_900MHZ_SINGAPORE",
};

// The six keys above make these 6 and 7. bandRows gives them as the region of a band 2 row, so
// another 900 MHz key would shift both and give stored regions a new meaning.
constexpr uint8_t kRegion315MHz = std::size(kSubGHzRegionKeys);
constexpr uint8_t kRegion433MHz = kRegion315MHz + 1;

// Indexed by wave type, in the order waveColor also assumes. A short list would still compile and
// leave null pointers at the end, from which waveTitleKey cannot build a string.
const char* const kWaveTitleKeys[kWaveTypeCount] = {
    "SPECTRUM_WAVE_NONE",     "SPECTRUM_WAVE_RAW",      "SPECTRUM_WAVE_DECAY",    "SPECTRUM_WAVE_AVERAGE",
    "SPECTRUM_WAVE_MAX_HOLD", "SPECTRUM_WAVE_MIN_HOLD", "SPECTRUM_WAVE_HEAT_MAP",
};

uint32_t packed(uint8_t r, uint8_t g, uint8_t b) {
    return static_cast<uint32_t>(r) * 65536u + static_cast<uint32_t>(g) * 256u + b;
}

int clampPercent(int percent) {
    return std::min(100, std::max(0, percent));
}

// A float percent truncated towards zero into 0..100; NaN is 0.
int truncatedPercent(float value) {
    if (std::isnan(value)) {
        return 0;
    }
    return static_cast<int>(std::min(100.0f, std::max(0.0f, value)));
}

// The percent shown for a value: of the percents whose grid value lies nearest to it, the
// one nearest to the plain estimate. A value on the grid is thereby always shown at a
// percent that stands for it again, while the estimate decides among equal ones.
template <typename Grid>
int percentOnGrid(float value, int estimate, Grid grid) {
    if (std::isnan(value)) {
        return 0;
    }
    // The estimate starts as the best and must itself lie in 0..100. For 50 s on the refresh grid
    // it is 40, which stands for 40 s; 42 to 49 all stand for 50 s, and 42 wins as the nearest to
    // 40.
    int best = estimate;
    float bestDistance = std::fabs(grid(estimate) - value);
    for (int p = 0; p <= 100; ++p) {
        const float distance = std::fabs(grid(p) - value);
        // Strict comparisons let the lower percent keep its place when two are equally near in
        // both respects. For an infinite value all distances are infinite, so the estimate stays.
        if (distance < bestDistance ||
            (distance == bestDistance && std::abs(p - estimate) < std::abs(best - estimate))) {
            best = p;
            bestDistance = distance;
        }
    }
    return best;
}

std::string withUnit(uint32_t decimals, float value, const char* unit) {
    return formatFixed(decimals, value) + unit;
}

}  // namespace

// ---- Bands --------------------------------------------------------------------

std::vector<BandRow> bandRows(const HardwareInfo& hardware) {
    std::vector<BandRow> rows;
    if (hardware.supports2p4GHz) {
        rows.push_back({"SPECTRUM_MENU_BAND_2_4GHZ", 0, 0});
    }
    if (hardware.supports5GHz) {
        rows.push_back({"SPECTRUM_MENU_BAND_5GHZ", 1, 0});
    }
    // The three frequency flags count only under supportsSubGHz. The rows added here share band 2
    // and differ in region alone, which is why bandRowOf compares regions for that band.
    if (hardware.supportsSubGHz) {
        if (hardware.supports900MHz) {
            for (uint8_t region = 0; region < std::size(kSubGHzRegionKeys); ++region) {
                rows.push_back({kSubGHzRegionKeys[region], 2, region});
            }
        }
        if (hardware.supports315MHz) {
            rows.push_back({"SPECTRUM_MENU_BAND_315MHZ", 2, kRegion315MHz});
        }
        if (hardware.supports433MHz) {
            rows.push_back({"SPECTRUM_MENU_BAND_433MHZ", 2, kRegion433MHz});
        }
    }
    return rows;
}

std::size_t bandRowOf(const std::vector<BandRow>& rows, int32_t band, uint8_t region) {
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // For the other bands a region left in the settings must be ignored: 5 GHz with region 3
        // stored would otherwise not be found, since its row carries 0.
        if (rows[i].band == band && (band != 2 || rows[i].region == region)) {
            return i;
        }
    }
    return rows.size();
}

// ---- Trace slots --------------------------------------------------------------

std::string waveTitleKey(uint8_t waveType) {
    return waveType < kWaveTypeCount ? kWaveTitleKeys[waveType] : "UNKNOWN";
}

uint32_t waveColor(uint8_t waveType, const std::array<RgbColor, 5>& traceColors) {
    if (waveType == 0) {
        return packed(166, 166, 166);
    }
    if (waveType <= 5) {
        const RgbColor& c = traceColors[waveType - 1];
        return packed(c.r, c.g, c.b);
    }
    return packed(255, 255, 255);
}

uint8_t waveTypeOfRow(int64_t row) {
    // Tested at full width before narrowing: 257 cast first would become 1 and pass for a valid
    // type.
    return row >= 1 && row <= 6 ? static_cast<uint8_t>(row) : 0;
}

// ---- Sliders ------------------------------------------------------------------

float refreshIntervalForPercent(int percent) {
    const float v = 1.2f * static_cast<float>(clampPercent(percent));
    if (v <= 0.0f) {
        return 0.0f;
    }
    if (v >= 120.0f) {
        return 120.0f;
    }
    // Cut down to a whole ten, then raised to at least 20: 57 percent makes 68.4 and gives 60,
    // while 1 to 24 percent all give 20. 99 percent makes 118.8 and gives 110, so 120 needs the
    // full 100.
    const float tens = std::trunc(v / 10.0f) * 10.0f;
    return tens < 20.0f ? 20.0f : tens;
}

int percentForRefreshInterval(float seconds) {
    // The factor undoes the 1.2 of the grid; cutting to a ten then settles which of the percents
    // sharing an interval is shown.
    const int q = truncatedPercent(seconds * 0.8333333f);
    return percentOnGrid(seconds, (q / 10) * 10, refreshIntervalForPercent);
}

float holdTimeForPercent(int percent) {
    return std::min(std::max(0.03f * static_cast<float>(clampPercent(percent)), 0.0f), 3.0f);
}

int percentForHoldTime(float seconds) {
    // The estimate may be cut one percent low when the product rounds to just under a whole
    // number, which the search then corrects. 1 s lies off the grid: it is estimated at 33 and
    // stays there, as 0.99 is nearer than 1.02.
    return percentOnGrid(seconds, truncatedPercent(seconds * 33.333332f), holdTimeForPercent);
}

float decayAmountForPercent(int percent) {
    return std::min(std::max(0.1f * static_cast<float>(clampPercent(percent)), 0.0f), 10.0f);
}

int percentForDecayAmount(float dB) {
    return percentOnGrid(dB, truncatedPercent(dB * 10.0f), decayAmountForPercent);
}

float averageAmountForPercent(int percent) {
    return std::min(std::max(0.04f * static_cast<float>(clampPercent(percent)), 0.0f), 4.0f);
}

int percentForAverageAmount(float amount) {
    return percentOnGrid(amount, truncatedPercent(amount * 25.0f), averageAmountForPercent);
}

std::string refreshIntervalText(float seconds, const std::string& alwaysText) {
    return seconds == 0.0f ? alwaysText : withUnit(0, seconds, "s");
}

std::string holdTimeText(float seconds) {
    return withUnit(2, seconds, "s");
}

std::string decayAmountText(float dB) {
    return withUnit(2, dB, "dB");  // an amount, not a level
}

std::string averageAmountText(float amount) {
    return withUnit(2, amount, "s");
}

// ---- Acquisition restarts -------------------------------------------------------

namespace {

Restart restart(Restart::Kind kind, const AcquisitionSteps& steps) {
    Restart r;
    r.kind = kind;
    r.applySettings = steps.applySettings;
    r.resetData = steps.resetData;
    r.keepAccessPoints = steps.keepAccessPoints;
    return r;
}

// A restart that begins with a scan when `scanFirst`.
Restart::Kind restartKind(bool scanFirst) {
    return scanFirst ? Restart::Kind::RestartWithScan : Restart::Kind::Restart;
}

}  // namespace

Restart displayModeRestart(int32_t displayMode, bool scanAlongsideSpectrum) {
    if (displayMode == 1 || scanAlongsideSpectrum) {
        return Restart();
    }
    return restart(Restart::Kind::RestartWithScan, acquisition::kAsBefore);
}

Restart scanningOnRestart(bool canScan, int32_t displayMode) {
    // canScan is the parameter here and hides the function of that name, so the caller has to pass
    // the accessory's answer in.
    return restart(restartKind(canScan && displayMode != 1), acquisition::kApplySettings);
}

Restart scanningOffRestart() {
    return restart(Restart::Kind::Restart, acquisition::kApplySettings);
}

Restart accessPointTableRestart(bool scanAlongsideSpectrum, int32_t displayMode) {
    if (scanAlongsideSpectrum) {
        return Restart();
    }
    return restart(restartKind(displayMode != 1), acquisition::kApplySettings);
}

Restart bandRestart() {
    return restart(Restart::Kind::Restart, acquisition::kApplySettingsAndResetKeepingAccessPoints);
}

Restart internalAttenuationRestart() {
    return restart(Restart::Kind::Restart, acquisition::kApplySettings);
}

bool canScan(const HardwareInfo& hardware) {
    return hardware.supportsSsidScan[0] || hardware.supportsSsidScan[1] || hardware.supportsSsidScan[2];
}

void requestRestart(AccessoryCommunicationDelegate* session, const Restart& restart) {
    // Without a session the request is dropped, not kept for later.
    if (session == nullptr) {
        return;
    }
    switch (restart.kind) {
        case Restart::Kind::Restart:
            session->restartAcquisition(restart.applySettings, restart.resetData, restart.keepAccessPoints);
            break;
        case Restart::Kind::RestartWithScan:
            session->restartAcquisitionWithScan(restart.applySettings, restart.resetData,
                                                restart.keepAccessPoints);
            break;
        case Restart::Kind::None:
            break;
    }
}

}  // namespace spectrum_menu
