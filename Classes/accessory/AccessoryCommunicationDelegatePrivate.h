// The session record of AccessoryCommunicationDelegate, shared by the session's
// sources: construction and the transport callbacks, packet reception, the
// measurement packets, the live pass and demo playback.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "accessory/AccessoryCommunicationDelegate.h"
#include "accessory/AccessoryDeviceFilter.h"
#include "accessory/AccessoryProtocol.h"
#include "accessory/DemoPlayback.h"
#include "accessory/SessionState.h"

struct AccessoryCommunicationDelegate::Private {
    // The session mutex. It guards every member below except the thread fields
    // and the pass counter: the session state and flags, `protocol`, the receive
    // and gathering buffers, and the data-log file (DataLogFile and the log
    // members). The main thread (acquisition operations), the USB I/O thread
    // (transport callbacks, device data) and the session thread (passes, demo
    // data) each hold it while they use any of them.
    //
    // Deadlock rule:
    // - It is taken before any AppState lock (and so before a history database's
    //   lock), never while one is held; the main thread never calls a session
    //   operation while it holds an AppState lock.
    // - It is never held across AccessoryCommunication::write (which may wait for
    //   the I/O thread's chunked write), a sleep, or UsageAnalytics::stop (which
    //   joins the reporter's thread). Commands are built under it, then queued
    //   after it is released.
    // - The write-completed callback takes no lock at all: the transport reports
    //   dropped writes on the thread that clears its queue, which may hold it.
    // - It is not recursive: the demo pass feeds didReceiveData without holding it.
    // Taken by spinning, as every lock of the program (SpinLockGuard).
    std::mutex sessionMutex;

    // The transport and device of the connection; none without a device. The
    // transport keeps the device object alive from the connected to the
    // disconnected callback; the session only asks it for its identity.
    AccessoryCommunication* link = nullptr;
    AccessoryDevice* device = nullptr;
    SessionState state = SessionState::AwaitDeviceInfo;
    // The last acquisition operation asked for (lastAcquisitionRequest).
    std::optional<AccessoryCommunicationDelegate::AcquisitionRequest> lastAcquisitionRequest;
    uint64_t acquisitionRequestCount = 0;

    std::thread thread;
    std::atomic<bool> threadRunning{false};
    std::atomic<bool> stopRequested{false};
    std::atomic<uint64_t> passes{0};

    bool connectPending = false;    // the next live pass starts the machine over
    bool deviceIdentified = false;  // set only while `protocol` exists
    bool deviceReady = false;       // identified and, where required, authenticated
    bool spectrumBeforePower = false;
    int32_t timeoutPasses = 0;
    bool restartRequested = false;
    bool applySettingsOnRestart = false;
    bool scanPhase = false;
    bool resetDataRequested = false;
    bool keepAccessPoints = false;
    bool resetReceiveBuffer = false;  // the next data-received call starts with an empty buffer
    bool forcedScan = false;
    bool firstSettingsPending = false;
    // Wall-clock milliseconds (AppState::currentTimeMs); 0 is never.
    int64_t scanTimerMs = 0;
    int64_t lastTriggerMs = 0;
    int64_t lastSsidPacketMs = 0;

    // Received bytes not yet framed: the first receiveLength bytes of the buffer,
    // whose size is its capacity. It grows to what a call needs plus 100 bytes
    // and never shrinks.
    std::vector<uint8_t> receiveBuffer;
    uint32_t receiveLength = 0;

    uint32_t ssidPacketCount = 0;  // access-point packets since the last scan start
    int32_t settingsCount = 0;     // settings applications since the last discovery
    std::unique_ptr<AccessoryProtocol> protocol;

    // Gathering buffers of one power trace and of one sweep per band (indexed by
    // HardwareInfo::BandSlot): the values in arrival order and the segment
    // numbers they came in.
    std::vector<float> powerSegments;
    std::vector<uint8_t> powerSegmentOrder;
    uint32_t rollingSkipCount = 0;  // rolling-strip samples still to skip
    std::array<std::vector<float>, 3> spectrumSegments;
    std::array<std::vector<uint8_t>, 3> spectrumSegmentOrder;

    bool scanCommandSent = false;
    bool logHeaderPending = false;  // the next data-log batch writes the scale line
    // Kind of the last complete measurement: 1 power trace, 2 2.4 GHz sweep,
    // 3 5 GHz sweep, 4 + region a sub-GHz sweep; 0 before the first.
    int32_t lastDataKind = 0;
    int64_t logStartMs = 0;  // start of the current data log; 0 without one
    int64_t lastScanCommandMs = 0;
    int64_t lastValueRequestMs = 0;  // 0: ask at the next chance

    AccessoryCommunicationDelegate::SceneRunningPredicate sceneIsRunning;
    // Asks the main scene to rebuild its display histories; empty until the
    // application sets it.
    std::function<void()> historyReloadRequest;
    // Outside the session mutex's guard: the demo pass alone uses it.
    DemoPlayback demo;
    AccessoryDeviceFilter filter;
    std::atomic<int32_t> partnerVendorId{-1};  // -1: none
};

// What a pass does once it has let go of the session mutex: the commands it built, to be
// queued in order, and the calls that take other locks or may wait (the history
// database, the AppState locks, the usage reporter, the main scene).
struct AccessoryCommunicationDelegate::PassEffects {
    struct Write {
        uint8_t* data;  // from malloc; the transport frees it once queued
        int32_t length;
        int32_t tag;
        bool afterPause;  // queued one second after the write before it
    };

    PassEffects() = default;
    PassEffects(const PassEffects&) = delete;
    PassEffects& operator=(const PassEffects&) = delete;
    ~PassEffects();

    AccessoryCommunication* link = nullptr;
    int64_t now = 0;
    std::vector<Write> writes;
    bool logHardwareInfo = false;
    bool startUsageReporting = false;
    bool startHistorySession = false;
    bool logAppState = false;
    bool requestHistoryReload = false;
    bool resetPlaybackClock = false;
    bool resetMeasurements = false;
    bool keepAccessPoints = false;
};
