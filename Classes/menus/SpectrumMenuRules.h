// What the spectrum menu shows and asks for, apart from its widgets: the band rows an
// accessory offers, the trace kinds' titles and colours, the slider grids and their value
// texts, and the acquisition restart each control asks of the
// device session. Pure functions of their arguments, so every rule is tested without a panel.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/RgbColor.h"

struct HardwareInfo;
class AccessoryCommunicationDelegate;

namespace spectrum_menu {

// ---- Bands --------------------------------------------------------------------

// One row of the band picker: its title key and the band (and sub-GHz region) it writes.
struct BandRow {
    const char* titleKey;
    int32_t band;
    uint8_t region;  // meaningful for band 2 only
};

// The rows of the bands the accessory reports: 2.4 GHz, 5 GHz, the six 900 MHz regions,
// 315 MHz, 433 MHz, each group only when offered.
std::vector<BandRow> bandRows(const HardwareInfo& hardware);
// The row of a band and region; rows.size() when the band is not offered. The region
// counts only for the sub-GHz band.
std::size_t bandRowOf(const std::vector<BandRow>& rows, int32_t band, uint8_t region);

// ---- Trace slots --------------------------------------------------------------

constexpr unsigned kWaveTypeCount = 7;  // None to HeatMap

// The title key of a wave type, "UNKNOWN" (shown as it stands) above HeatMap.
std::string waveTitleKey(uint8_t waveType);
// None grey, the five trace kinds their colours of traceColors, HeatMap and anything
// else white; packed 0xRRGGBB.
uint32_t waveColor(uint8_t waveType, const std::array<RgbColor, 5>& traceColors);
// A picker row or stored slot value as a wave type: 1 to 6 stay, anything else is None.
uint8_t waveTypeOfRow(int64_t row);

// ---- Sliders ------------------------------------------------------------------
//
// Each slider has a grid: the value a whole percent p (0 to 100) stands for. The percent
// shown for a stored value is chosen so that it stands for that value again when the value
// is on the grid; moving a slider to the percent it shows therefore leaves a grid value as
// it is, however often the menu refreshes.

// 0 (always) or 20 to 120 s in steps of 10.
float refreshIntervalForPercent(int percent);
int percentForRefreshInterval(float seconds);
// 0 to 3 s in steps of 0.03.
float holdTimeForPercent(int percent);
int percentForHoldTime(float seconds);
// 0 to 10 dB in steps of 0.1.
float decayAmountForPercent(int percent);
int percentForDecayAmount(float dB);
// 0 to 4 in steps of 0.04.
float averageAmountForPercent(int percent);
int percentForAverageAmount(float amount);

// "30s"; 0 shows `alwaysText`.
std::string refreshIntervalText(float seconds, const std::string& alwaysText);
std::string holdTimeText(float seconds);      // "1.00s"
std::string decayAmountText(float dB);        // "2.00dB"
std::string averageAmountText(float amount);  // "1.00s"

// ---- Acquisition restarts -------------------------------------------------------

// What a control asks of the device session.
struct Restart {
    enum class Kind { None, Restart, RestartWithScan };
    Kind kind = Kind::None;
    bool applySettings = false;
    bool resetData = false;
    bool keepAccessPoints = false;

    bool operator==(const Restart& o) const {
        return kind == o.kind && applySettings == o.applySettings && resetData == o.resetData &&
               keepAccessPoints == o.keepAccessPoints;
    }
};

// REAL and BOTH: an accessory whose scans interrupt the stream begins again with a scan
// (nothing applied, nothing reset); the waterfall alone asks for nothing.
Restart displayModeRestart(int32_t displayMode, bool scanAlongsideSpectrum);
// Scanning ON: with an accessory that scans, a scan first unless only the waterfall shows;
// without one the settings alone.
Restart scanningOnRestart(bool canScan, int32_t displayMode);
// Scanning OFF: the settings again.
Restart scanningOffRestart();
// Showing or hiding the access-point table, once the table is dealt with: only an
// accessory whose scans interrupt the stream needs a restart (a scan first unless only the
// waterfall shows).
Restart accessPointTableRestart(bool scanAlongsideSpectrum, int32_t displayMode);
// A band chosen (also the same one again): the settings, the data reset, the access
// points kept.
Restart bandRestart();
// An internal-attenuation step chosen.
Restart internalAttenuationRestart();

// At least one band's scan flag is set.
bool canScan(const HardwareInfo& hardware);

// Asks the session for the restart; nothing for Kind::None or a null session.
void requestRestart(AccessoryCommunicationDelegate* session, const Restart& restart);

}  // namespace spectrum_menu
