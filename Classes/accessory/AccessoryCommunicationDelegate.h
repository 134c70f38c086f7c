#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "accessory/AccessoryDeviceFilter.h"
#include "accessory/SessionState.h"

class AccessPoint;
struct AccessoryProblem;
class AccessoryCommunication;
class AccessoryDevice;
struct PassEffects;

// What a resume or a restart does before the stream runs again: send the current
// settings first, clear the measurements, and with the clear keep the access-point
// list. The named steps below are the ones the interface asks for.
struct AcquisitionSteps {
    bool applySettings = false;
    bool resetData = false;
    bool keepAccessPoints = false;
};

namespace acquisition {
inline constexpr AcquisitionSteps kAsBefore{false, false, false};
inline constexpr AcquisitionSteps kApplySettings{true, false, false};
inline constexpr AcquisitionSteps kApplySettingsAndReset{true, true, false};
inline constexpr AcquisitionSteps kApplySettingsAndResetKeepingAccessPoints{true, true, true};
}  // namespace acquisition

// The device session: the one object that drives the attached accessory. It is
// the facade over its parts, which it owns with the current model's
// AccessoryProtocol: the packet framer, the state machine, the measurement
// assembler, the data-log writer and the demo player. It takes the USB
// transport's events on the I/O thread; and its session thread runs a pass every
// 100 ms with a device (50 ms without) that steps the state machine, plays the
// demo recordings when no accessory is attached, and only keeps the session
// reset while a saved capture is replayed. The parts know no locks or threads:
// the session's mutex is held around every use of them.
//
// Threads: every public operation may be called from any thread, and each takes
// the session mutex (see AccessoryCommunicationDelegatePrivate.h for the rule
// that keeps it deadlock-free). Callers must not hold an AppState lock when they
// call one: the session takes its own mutex before any AppState lock.
class AccessoryCommunicationDelegate {
  public:
    struct Private;

    // Whether the engine runs a scene; polled by the session thread before each pass.
    using SceneRunningPredicate = std::function<bool()>;

    // The session thread starts at once; its passes wait until the director runs a
    // scene. Construct it on the main thread (it fetches the director there).
    AccessoryCommunicationDelegate();
    // As above, with the passes waiting for `sceneIsRunning` instead (tests).
    explicit AccessoryCommunicationDelegate(SceneRunningPredicate sceneIsRunning);
    ~AccessoryCommunicationDelegate();
    AccessoryCommunicationDelegate(const AccessoryCommunicationDelegate&) = delete;
    AccessoryCommunicationDelegate& operator=(const AccessoryCommunicationDelegate&) = delete;

    // Sets the transport's six callbacks to this session's handlers and reads the
    // accessory family's vendor id from the settings store. The transport must
    // outlive the session's use of it (both live until process exit).
    void bindTo(AccessoryCommunication& link);

    // Starts the session thread unless it runs; stops it (after its current pass)
    // and joins it. Called from one controlling thread.
    void startThread();
    void stopThread();
    bool isThreadRunning() const;

    // ---- Acquisition operations (the interface, on the main thread) ----------

    // Always acts; SendDiscover also forgets the identification, so the
    // conversation starts over.
    void setState(SessionState state);
    SessionState getState() const;
    bool isConnected() const;
    // These four act only once the device is ready (identified, and
    // authenticated where the model requires it) and are ignored before that.
    // None of them checks the current state.
    void stopAcquisition();
    void resumeAcquisition(bool applySettings, bool resetData, bool keepAccessPoints);
    void restartAcquisition(bool applySettings, bool resetData, bool keepAccessPoints);
    void restartAcquisitionWithScan(bool applySettings, bool resetData, bool keepAccessPoints);
    void resumeAcquisition(const AcquisitionSteps& steps) {
        resumeAcquisition(steps.applySettings, steps.resetData, steps.keepAccessPoints);
    }
    void restartAcquisition(const AcquisitionSteps& steps) {
        restartAcquisition(steps.applySettings, steps.resetData, steps.keepAccessPoints);
    }
    void restartAcquisitionWithScan(const AcquisitionSteps& steps) {
        restartAcquisitionWithScan(steps.applySettings, steps.resetData, steps.keepAccessPoints);
    }
    // The protocol's description of the device, or "" without a protocol.
    std::string getDeviceDescription() const;

    // The last of the four operations above that was asked for, as asked, whether
    // or not the device was ready to act on it; none before the first. Views that
    // restart the acquisition are tested by reading it back from a session whose
    // threads never started.
    enum class AcquisitionRequestKind { Stop, Resume, Restart, RestartWithScan };
    struct AcquisitionRequest {
        AcquisitionRequestKind kind = AcquisitionRequestKind::Stop;
        bool applySettings = false;
        bool resetData = false;
        bool keepAccessPoints = false;
        // Counts every request from 1, so two equal requests in a row tell apart.
        uint64_t sequence = 0;
    };
    std::optional<AcquisitionRequest> lastAcquisitionRequest() const;
    // The next live pass asks for the battery value.
    void resetValueRequestTimer();

    // One grading pass over AppState's access points. The history loader calls it
    // holding measurementDataLock, then accessPointListLock; it takes no lock.
    static void computeChannelUtilization(bool force);

    // ---- Transport callbacks (the USB I/O thread) ----------------------------

    bool shouldConnect(AccessoryCommunication* link, AccessoryDevice* device);
    void didConnect(AccessoryCommunication* link, AccessoryDevice* device);
    void didFailToConnect(AccessoryCommunication* link, AccessoryDevice* device, int32_t error);
    void didDisconnect(AccessoryCommunication* link, AccessoryDevice* device, int32_t status);
    // A device that failed to open is no longer on the bus: its problem is over.
    void failedDeviceLeft(AccessoryCommunication* link, AccessoryDevice* device);
    // Every byte the accessory sends (and, with no device, the demo recordings).
    // Takes the session mutex: the caller must not hold it.
    void didReceiveData(AccessoryCommunication* link, AccessoryDevice* device, const uint8_t* data,
                        uint32_t length);
    // Does nothing and takes no lock: the transport may report a write from the
    // thread that clears its queue while that thread holds the session mutex.
    void didWriteData(AccessoryCommunication* link, AccessoryDevice* device, int32_t tag, int32_t status);

    // ---- Further operations ------------------------------------------------

    void setAccessoryConnected(bool connected);
    void closeDataLog();
    // Merges a scan into AppState's list (takes accessPointListLock).
    void mergeScannedAccessPoints(std::vector<std::unique_ptr<AccessPoint>> scanned);

    // Direct commands of the model with code 10: its fixed scan configuration
    // with mode 1, 2 or 0, and its stop sub-commands 2 and 1. Sent only with a
    // device, a protocol that scans and a command the protocol can build.
    void sendScanConfigurationMode1();
    void sendScanConfigurationMode2();
    void sendScanConfigurationMode0();
    void sendStopSubcommand2();
    void sendStopSubcommand1();

    // The countdown of a waiting state, in passes. With countDown a count already
    // at 0 expires at once; otherwise it is decremented and expires at 0. Without
    // countDown: whether the count is 0. The passes call these with the session
    // mutex held.
    void setTimeoutPasses(int32_t passes);
    bool timeoutExpired(bool countDown);

    // The device filter (the family's vendor id); `bindTo` loads the id.
    AccessoryDeviceFilter& deviceFilter();
    // The partner's vendor id for the model-10 partner check; none by default.
    void setPartnerVendorId(std::optional<uint16_t> vendorId);

    // How the session asks the running main scene to rebuild its display histories
    // from the live history (new settings took effect); called on the session thread.
    void setHistoryReloadRequest(std::function<void()> request);

    // Passes the session thread has run with a scene up (for diagnostics and tests).
    uint64_t passCount() const;

  private:
    void sessionLoop();
    void runPass();
    // The step of a pass while a saved capture is replayed: keeps the session reset.
    void replayStep();
    // The pass with a device (the state machine) and the pass without (demo playback).
    void livePass();
    void demoPass();

    // Packet handling, with the session mutex held (AccessoryCommunicationDelegateReceive.cpp,
    // AccessoryCommunicationDelegateMeasurements.cpp).
    class ReceiveClient;
    void receiveLocked(AccessoryDevice* device, const uint8_t* data, uint32_t length);
    void dispatchPacket(AccessoryDevice* device, const uint8_t* packet, uint32_t length);
    void handleDeviceInfoPacket(AccessoryDevice* device, const uint8_t* packet, uint32_t length);
    void handleSsidRecordsPacket(const uint8_t* packet, uint32_t length);
    void handlePowerPacket(const uint8_t* packet, uint32_t length);
    void handleSpectrumPacket(const uint8_t* packet, uint32_t length);
    bool isExpectedSource(const AccessoryDevice* device) const;
    // Readies a protocol object just made from a device-information packet.
    void prepareNewProtocol(AccessoryDevice* device);

    // Records an acquisition request for lastAcquisitionRequest; session mutex held.
    void noteAcquisitionRequestLocked(AcquisitionRequestKind kind, const AcquisitionSteps& steps);
    // Tells AppState (and, when it is news, standard output) why a present device cannot be used.
    void noteProblem(const AccessoryProblem& problem);
    // Forgets the connection after a disconnect (lostDevice) or a failed connect.
    void dropConnectionLocked(bool lostDevice);
    // Empties the gathering buffers and the rolling-strip skip count.
    void emptyGatheringBuffers();
    enum class Model10Command { ScanMode1, ScanMode2, ScanMode0, Stop2, Stop1 };
    void sendModel10Command(Model10Command command);

    // What the passes do around the state machine's steps (AccessoryCommunicationDelegatePasses.cpp,
    // AccessoryCommunicationDelegateDemo.cpp): the data log and trigger told of new
    // settings (session mutex held), then the pass's effects without the mutex.
    void settingsEffectsLocked(const PassEffects& effects);
    void applyPassEffects(PassEffects& effects);
    void demoFeedingStep(int64_t now);
    // The demo player's packet length: the current protocol's, under the session mutex.
    int32_t demoPacketLength(const uint8_t* bytes, uint32_t available);

    std::unique_ptr<Private> d_;
};
