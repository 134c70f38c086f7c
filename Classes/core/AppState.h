#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include "core/AccessPoint.h"
#include "core/AccessoryProblem.h"
#include "core/CommonSettings.h"
#include "core/CursorSettings.h"
#include "core/DataLogState.h"
#include "core/DemoSettings.h"
#include "core/FolderFault.h"
#include "core/HardwareInfo.h"
#include "core/HistoryDatabaseManager.h"
#include "core/PeakMarker.h"
#include "core/PowerSettings.h"
#include "core/RelaxedAtomic.h"
#include "core/SpectrumRecord.h"
#include "core/SpectrumSettings.h"
#include "core/SpinLockGuard.h"
#include "core/TraceChannel.h"
#include "core/TraceHistory.h"
#include "core/UsageCounters.h"
#include "core/UsagePacket.h"

class ScreenLog;

// The access point chosen for the site evaluation.
struct SelectedAccessPoint {
    uint8_t ssidLength = 0;  // at most 32
    std::array<uint8_t, 6> bssid{};
    std::array<uint8_t, 32> ssid{};
};

// The program-wide model: the working configuration's settings, what the
// accessory reported, the measured spectrum, power and access-point data, the
// play-back clock, the flags threads hand to one another, the usage counters, the
// two history databases and three locks. Created by the first getInstance and
// alive until the process ends. Every subsystem reads and writes the fields
// directly; nothing notifies: writers set fields and flags, readers poll.
//
// Locking: see SpinLockGuard.h for how every lock is taken and the lock order.
//   measurementDataLock: the spectrum records, the processed power traces, the
//     redraw flags the views read, and the variable-length parts of hardwareInfo
//     (silicon id, scale tables) for every reader.
//   accessPointListLock: accessPoints and the utilisation data derived from it.
//   powerDataLock: the raw power-meter samples; also taken last by every
//     whole-state operation (measurement reset after a device or band change,
//     history trim, configuration load, save and reset, automatic scaling, the
//     save when leaving). A device-information packet replaces hardwareInfo with
//     all three held, in the same hold as the measurement reset that follows.
// Fields that one thread writes and another reads without the guarding lock are
// RelaxedAtomic: readers tolerate an older value.
class AppState {
  public:
    static constexpr std::size_t kCursorTraceValueCount = 23;
    static constexpr std::size_t kWaterfallPeakCount = 20;
    static constexpr std::size_t kPowerMeasurementCount = 23;  // indexed by PowerMeasurement id
    static constexpr std::size_t kOptimizationBssidCount = 20;

    // Names every part of the program shares: the fonts of every label (found
    // through the search paths), the product word that names the data folder, and
    // the temporary image of the site-evaluation report.
    static constexpr const char* kRegularFontPath = "fonts/mplus-TESTFLIGHT-063/mplus-1c-regular.ttf";
    static constexpr const char* kBoldFontPath = "fonts/mplus-TESTFLIGHT-063/mplus-1c-bold.ttf";
    static constexpr const char* kProductWord = "Tavik";
    static constexpr const char* kReportImageName = "__TMP.png";

    // The single object; the first call (on the main thread, before any other
    // thread exists) creates it with every default.
    static AppState* getInstance();

    AppState(const AppState&) = delete;
    AppState& operator=(const AppState&) = delete;

    // ---- Settings and records, in the model's order -------------------------

    RelaxedAtomic<int32_t>
        graticuleMask;  // 1 crosshairs, 2 major tics, 4 minor tics, 8 major grid, 16 minor grid
    RelaxedAtomic<int32_t> alertsMask;  // 1 alert at start-up, 2 alert on disconnect

    HardwareInfo hardwareInfo;
    CursorSettings cursorSettings;

    // Values of the drawn traces at the cursor positions, written by the display
    // layers as they draw (main thread).
    std::array<float, kCursorTraceValueCount> cursorTraceValues;
    std::array<PeakMarker, kWaterfallPeakCount> waterfallPeaks;  // written by the waterfall view

    CommonSettings commonSettings;
    SpectrumSettings spectrumSettings;
    PowerSettings powerSettings;
    TraceChannel powerChannel;

    TraceHistory powerTrace;  // the live power-meter traces
    RelaxedAtomic<bool> powerTraceUpdated;
    std::array<RelaxedAtomic<float>, kPowerMeasurementCount> powerMeasurements;  // NaN when not measured

    // The grabbed reference trace (persisted with the configuration).
    TraceChannel referenceChannel;
    TraceHistory referenceTrace;
    RelaxedAtomic<int32_t> referenceMaxRollPointsNeeded;
    RelaxedAtomic<int32_t> referenceTimeScaleIndex;
    RelaxedAtomic<int32_t> referenceAmplitudeScaleIndex;
    RelaxedAtomic<bool> referenceIsValid;

    // Guarded by measurementDataLock.
    SpectrumRecord spectrumSubGHz;  // 256 points
    SpectrumRecord spectrum2p4GHz;  // 256 points
    SpectrumRecord spectrum5GHz;    // 512 points

    // Guarded by accessPointListLock; the list owns its records.
    std::vector<std::unique_ptr<AccessPoint>> accessPoints;
    // BSSIDs the user put in the utilisation table's optimisation section; all zero is free.
    std::array<std::array<uint8_t, 6>, kOptimizationBssidCount> optimizationBssids;
    // The grading pass's working data. Of it only the pass counter is read outside
    // the pass; every clear of the utilisation data resets it.
    RelaxedAtomic<uint8_t> utilizationPassCounter;  // grading calls since the last pass

    DemoSettings demoSettings;
    std::string accountName;     // UTF-8, for the site-evaluation report
    std::string accountAddress;  // UTF-8

    // ---- Run-time state ------------------------------------------------------

    // Accessory and connection.
    RelaxedAtomic<bool> accessoryConnected;
    RelaxedAtomic<bool> connectionPending;  // connected, session start-up not finished
    // The device being connected, and why a plugged-in accessory cannot be used.
    AccessoryStatus accessoryStatus;
    RelaxedAtomic<bool> inBackground;     // while set the device filter refuses every device
    RelaxedAtomic<float> batteryVoltage;  // volts, NaN when unknown
    RelaxedAtomic<uint8_t> batteryAlertFlag;
    RelaxedAtomic<uint8_t> batteryAlertShown;

    // Acquisition and run state.
    RelaxedAtomic<int32_t> runState;       // 0 running, 1 paused, 2 single armed, 3 single captured
    RelaxedAtomic<int32_t> triggerStatus;  // 0 triggered, 1 auto trigger, 2 uncertain
    RelaxedAtomic<DataLogState> dataLogState;
    // Why the data log was last given up for its folder; the session sets it, the scene takes it
    // (back to None) when it tells the user.
    RelaxedAtomic<FolderFault> dataLogStopFault;
    RelaxedAtomic<bool> clearRequested;
    RelaxedAtomic<bool> powerTriggered;  // a stopped power trace is being re-scaled
    RelaxedAtomic<float> frozenTriggerPosition;
    RelaxedAtomic<int32_t> frozenAmplitudeScaleIndex;
    RelaxedAtomic<int32_t> frozenTimeScaleIndex;
    RelaxedAtomic<float> viewTriggerPosition;
    RelaxedAtomic<int32_t> viewAmplitudeScaleIndex;
    RelaxedAtomic<int32_t> viewTimeScaleIndex;

    // Scans, access points and their tables.
    RelaxedAtomic<uint32_t> ssidScanCount;  // scans since the list was cleared
    RelaxedAtomic<bool> ssidScanInProgress;
    RelaxedAtomic<bool> ssidTableNeedsSort;
    RelaxedAtomic<bool> utilizationTableNeedsSort;
    RelaxedAtomic<bool> ssidTableVisible;
    RelaxedAtomic<bool> utilizationTableVisible;
    RelaxedAtomic<bool> utilizationEditMode;
    SelectedAccessPoint selectedAccessPoint;  // main thread
    RelaxedAtomic<float> noiseLevel;          // dBm of the current band, NaN unknown
    RelaxedAtomic<bool> siteEvaluationPending;

    // Display and interaction.
    RelaxedAtomic<bool> touchActive;
    RelaxedAtomic<int32_t> deviceClass;  // interface-metrics class 0 to 3
    RelaxedAtomic<bool> menuBarNeedsUpdate;
    RelaxedAtomic<float> displayRangeLow;   // dBm at the bottom of the spectrum plot
    RelaxedAtomic<float> displayRangeHigh;  // dBm at the top
    RelaxedAtomic<bool> channelFocusShown;
    RelaxedAtomic<bool> channelFocusActive;
    RelaxedAtomic<float> channelFocusLowMHz;
    RelaxedAtomic<float> channelFocusHighMHz;
    // Written on the main thread and read by the session thread: both hold
    // measurementDataLock while they touch the vector.
    std::vector<uint16_t> channelFocusChannels;

    // Play-back clock, wall-clock milliseconds. Each field is atomic on its own; a
    // reader may see old and new fields mixed for one frame.
    RelaxedAtomic<int64_t> historyStartMs;
    RelaxedAtomic<int64_t> historyEndMs;
    RelaxedAtomic<int64_t> playPositionMs;  // the visible span ends here
    RelaxedAtomic<int64_t> markerFromMs;    // trim guides inside the history range
    RelaxedAtomic<int64_t> markerToMs;
    RelaxedAtomic<int64_t> viewSpanMs;
    // [0] from guide follows the history start, [1] to guide follows the end,
    // [2] the play position follows the end.
    std::array<RelaxedAtomic<bool>, 3> timeMarkersPinned;
    RelaxedAtomic<bool> trimGuideEnabled;
    RelaxedAtomic<bool> replayActive;       // the history loader reads captureHistory
    RelaxedAtomic<int32_t> playbackPaused;  // 1 freezes the view time

    ScreenLog* screenLog = nullptr;  // set by start-up before any other thread reads it

    UsageCounters usageCounters;

    // The live history of this run ("history.db" in the temporary folder, opened by
    // start-up) and the capture opened for replay; both created closed by the
    // constructor. Each has its own lock, taken after any AppState lock.
    std::unique_ptr<HistoryDatabaseManager> liveHistory;
    std::unique_ptr<HistoryDatabaseManager> captureHistory;

    std::mutex accessPointListLock;
    std::mutex measurementDataLock;
    std::mutex powerDataLock;

    // Takes the three AppState locks in the lock order, releasing them in reverse.
    class AllLocksGuard {
      public:
        explicit AllLocksGuard(AppState& state)
            : measurement_(state.measurementDataLock),
              accessPoints_(state.accessPointListLock),
              power_(state.powerDataLock) {}

      private:
        SpinLockGuard measurement_;
        SpinLockGuard accessPoints_;
        SpinLockGuard power_;
    };

    // ---- Operations ----------------------------------------------------------

    // Writes every persisted setting's default. Callers hold the three locks when
    // other threads run.
    void resetSettingsToDefaults();
    bool clearUsageCounters();

    // Measurement clears (callers hold the locks named).
    void clearSpectrumData(bool keepAccessPoints);  // measurement, and access-point unless keep
    void clearAccessPoints();                       // accessPointListLock
    void clearChannelUtilization();                 // accessPointListLock
    void clearPowerTrace();                         // measurement and power
    void resetMeasurements(bool keepAccessPoints);  // all three

    // dB added to readings: 0 without an accessory.
    float attenuationOffset() const;

    // Power-view scales (callers hold measurementDataLock: they read the tables).
    bool isRollingMode() const;
    float currentAmplitudeScale() const;
    float currentTimeScale() const;
    bool nextAmplitudeScale();
    bool previousAmplitudeScale();
    bool nextTimeScale();
    bool previousTimeScale();

    // The current band's dBm range and the automatic-scaling top.
    float bandAmplitudeMin() const;
    float bandAmplitudeMax() const;
    float autoScaleTop() const;
    // The highest level seen on the current band (measurement and access-point locks).
    float peakLevel() const;

    // Merges one scan into accessPoints (accessPointListLock). The list's records
    // pass to the operation; null entries are skipped.
    void mergeAccessPoints(std::vector<std::unique_ptr<AccessPoint>> scanned, bool keepTimes);
    // Orders accessPoints by a SpectrumSettings::SSIDSortCriteria and SSIDSortOrder
    // (accessPointListLock). An unknown criterion leaves the list as it is.
    void sortAccessPointsUsingCriteria(uint8_t criteria, uint8_t order);

    // The rows a history recording stores for the device description and for the settings its data
    // depend on (AppStateHistoryRows.cpp). hardwareInfoRow reads the silicon id: the caller holds
    // measurementDataLock.
    HardwareInfoRow hardwareInfoRow() const;
    AppStateRow appStateRow() const;
    // The pairs a live sweep of a history band code and a live power trace are stored with.
    LevelCalibration sweepCalibration(uint8_t bandCode) const;
    LevelCalibration powerCalibration() const;

    // Wall-clock milliseconds since the epoch: the time base of the history.
    static int64_t currentTimeMs();
    // Puts another clock behind currentTimeMs (tests step time with it); null
    // restores the wall clock. Safe from any thread.
    static void setTimeSource(int64_t (*source)());

    // The spectrum record of a SpectrumSettings::band value (2 sub-GHz, 1 5 GHz,
    // anything else 2.4 GHz).
    SpectrumRecord& spectrumForBand(int32_t band);
    const SpectrumRecord& spectrumForBand(int32_t band) const;

    // ---- Configuration persistence (AppStatePersistence.cpp) -----------------
    // Slots 0 to 3 live in the settings store under "config0." to "config3.";
    // slot 0 is the working configuration. Other slot numbers do nothing.
    // Callers other than start-up hold the three locks for a load or save.

    static constexpr int kAppVersion = 11;      // settings generation, written on every save
    static constexpr int kSettingsVersion = 7;  // layout of the stored records
    static constexpr unsigned kConfigurationSlots = 4;

    int storedAppVersion(unsigned slot) const;       // -1 when absent or for a bad slot
    int storedSettingsVersion(unsigned slot) const;  // -1 when absent or for a bad slot
    bool saveConfiguration(unsigned slot);           // writes every key, then flushes
    bool loadConfiguration(unsigned slot);           // migrates older layouts

    bool loadUsageCounters();  // from "analytics"; false when fewer than 342 bytes are stored
    void saveUsageCounters();
    // The unsent usage packets under "analyticsPacket", appended to / stored from
    // the reporter's queue (which holds its queue lock while it calls these).
    bool loadPendingUsagePackets(std::deque<UsagePacket>& queue);
    void savePendingUsagePackets(const std::deque<UsagePacket>& queue);

    // The installation identifier: 32 lower-case hex digits, created once.
    void ensureInstallationId();
    std::string installationId() const;

    // First-use time stamps, seconds since 1970 UTC; -1 when never recorded.
    void ensureDemoFirstRunTimestamp();
    int demoFirstRunTimestamp() const;
    bool hasDemoEverRun() const;
    void recordHardwareFirstConnect();
    bool hasHardwareEverConnected() const;
    int hardwareFirstConnectTimestamp() const;

  private:
    AppState();
    ~AppState() = default;

    const DbmRange& currentBandRange() const;
    std::array<uint8_t, 4> drawTraceColor();

    std::minstd_rand traceColorRandom_;  // used by the merge, under accessPointListLock
};
