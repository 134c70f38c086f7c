/*
 * Runs the accessory session on a thread of its own and takes the USB link's events on the link's
 * I/O thread. While a scene is running, the session thread makes timed passes: a reset step during
 * a replay, a live pass when a device is held, a demo pass otherwise. Bytes from the link and from
 * the demo enter by the same receive method. The two threads share the state machine, the framer,
 * the gathering buffers and the link and device pointers, guarded by `sessionMutex`. Bind the
 * session to a link before starting that link, and stop the link before destroying the session.
 */
#include "accessory/AccessoryCommunicationDelegate.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <system_error>

#include "accessory/AccessoryCommunication.h"
#include "accessory/AccessoryCommunicationDelegatePrivate.h"
#include "accessory/AccessoryDevice.h"
#include "accessory/AccessoryProtocolTavik25_v2.h"
#include "accessory/ChannelUtilization.h"
#include "accessory/UsbErrors.h"
#include "base/Director.h"
#include "core/AppState.h"
#include "core/HistoryDatabaseManager.h"
#include "core/SpinLockGuard.h"
#include "core/UsageAnalytics.h"

namespace {

// A pass lasts at least this long; a longer one is followed at once by the next.
constexpr auto kPassWithDevice = std::chrono::milliseconds(100);
constexpr auto kPassWithoutDevice = std::chrono::milliseconds(50);
// Until the interface is up the thread checks for a scene this often.
constexpr auto kSceneWait = std::chrono::milliseconds(10);
// Sleeps are cut into slices so that a stop request ends the thread promptly.
constexpr auto kSleepSlice = std::chrono::milliseconds(10);

// Comes back in `didWriteData` with the result of the write, where it is ignored.
constexpr int32_t kCommandWriteTag = 3;

// The line standard output gets when a plugged-in accessory turns out unusable.
std::string problemLine(const AccessoryProblem& problem) {
    // The mask leaves 16 bits, so four digits and the terminator fit: 0x12F is printed as 012f.
    char vendor[8];
    std::snprintf(vendor, sizeof vendor, "%04x", static_cast<unsigned>(problem.vendorId & 0xFFFF));
    std::string line = "Accessory " + problem.device;
    switch (problem.fault) {
        case AccessoryFault::NoPermission:
            line += " cannot be opened: no permission (" + problem.usbError +
                    "); install the udev rule: scripts/install-udev-rule " + vendor;
            break;
        case AccessoryFault::Busy:
            line += " is held by another program (" + problem.usbError + ")";
            break;
        case AccessoryFault::NoAnswer:
            line += " does not answer the discovery";
            break;
        case AccessoryFault::OpenFailed:
        // Shares the general text, so a problem with no more exact fault still prints its USB
        // error.
        case AccessoryFault::None:
            line += " cannot be opened (" + problem.usbError + ")";
            break;
    }
    return line + ". Trying again every few seconds.\n";
}

}  // namespace

// `report` decides whether the problem is news; the flush makes the line appear at once even when
// standard output is buffered into a pipe or file.
void AccessoryCommunicationDelegate::noteProblem(const AccessoryProblem& problem) {
    // Each try that fails the same way again stays quiet.
    if (AppState::getInstance()->accessoryStatus.report(problem)) {
        std::fputs(problemLine(problem).c_str(), stdout);
        std::fflush(stdout);
    }
}

// The demo's bytes go through `didReceiveData` with a null link and device, so they take the path
// of real accessory data. Both callbacks use the session's `d_`, which is not set until this
// constructor returns, so the demo may not call them while it is being constructed.
AccessoryCommunicationDelegate::Private::Private(AccessoryCommunicationDelegate& session)
    : demo([&session](const uint8_t* bytes,
                      uint32_t length) { session.didReceiveData(nullptr, nullptr, bytes, length); },
           [&session](const uint8_t* bytes, uint32_t available) {
               return session.demoPacketLength(bytes, available);
           }) {}

// The director is fetched once, on the constructing thread; the session thread then only asks the
// stored pointer for its scene.
AccessoryCommunicationDelegate::AccessoryCommunicationDelegate()
    : AccessoryCommunicationDelegate([director = cocos2d::Director::getInstance()] {
          return director->getRunningScene() != nullptr;  // the one director field other threads may read
      }) {}

AccessoryCommunicationDelegate::AccessoryCommunicationDelegate(SceneRunningPredicate sceneIsRunning)
    : d_(std::make_unique<Private>(*this)) {
    // Set before the thread starts, because `sessionLoop` reads the predicate without a lock.
    d_->sceneIsRunning = std::move(sceneIsRunning);
    startThread();
}

AccessoryCommunicationDelegate::~AccessoryCommunicationDelegate() {
    // The thread uses `d_` until it is joined, so this must come before the members are destroyed.
    stopThread();
}

void AccessoryCommunicationDelegate::bindTo(AccessoryCommunication& link) {
    // The stored vendor ID is in place before the link can call `shouldConnect`. The callbacks
    // keep a plain `this`, so the session must outlive their last call. The three setters below
    // change the link's callbacks one after another, so a link already running could make a pass
    // with only some of them.
    d_->filter.setVendorId(AccessoryDeviceFilter::storedVendorId());
    link.setConnectionCallbacks(
        [this](AccessoryCommunication* l, AccessoryDevice* device) { return shouldConnect(l, device); },
        [this](AccessoryCommunication* l, AccessoryDevice* device) { didConnect(l, device); },
        [this](AccessoryCommunication* l, AccessoryDevice* device, int32_t error) {
            didFailToConnect(l, device, error);
        },
        [this](AccessoryCommunication* l, AccessoryDevice* device, int32_t status) {
            didDisconnect(l, device, status);
        });
    link.setFailedDeviceLeftCallback(
        [this](AccessoryCommunication* l, AccessoryDevice* device) { failedDeviceLeft(l, device); });
    link.setDataCallbacks(
        [this](AccessoryCommunication* l, AccessoryDevice* device, const uint8_t* bytes, int32_t count) {
            // Keeps a negative count from becoming a huge unsigned length.
            if (count > 0) {
                didReceiveData(l, device, bytes, static_cast<uint32_t>(count));
            }
        },
        [this](AccessoryCommunication* l, AccessoryDevice* device, int32_t tag, int32_t status) {
            didWriteData(l, device, tag, status);
        });
}

// ---- The session thread --------------------------------------------------------

void AccessoryCommunicationDelegate::startThread() {
    // Joinable with `threadRunning` false means the loop has returned but was not joined.
    // Assigning a new thread over a joinable one would end the program, hence the join below.
    if (d_->thread.joinable()) {
        if (d_->threadRunning) {
            return;
        }
        d_->thread.join();  // ended on its own; collect it before starting anew
    }
    d_->stopRequested = false;
    // Set before the thread exists: the loop clears it on its way out, and setting it afterwards
    // could overwrite that.
    d_->threadRunning = true;
    try {
        d_->thread = std::thread([this] { sessionLoop(); });
    } catch (const std::system_error&) {
        d_->threadRunning = false;  // no thread; nothing reports it
    }
}

// Waits for the pass in progress, since only the sleeps are cut short. Call it neither from the
// session thread, which cannot join itself, nor with `sessionMutex` held, which a pass needs to
// finish.
void AccessoryCommunicationDelegate::stopThread() {
    if (!d_->thread.joinable()) {
        return;
    }
    d_->stopRequested = true;
    d_->thread.join();
}

bool AccessoryCommunicationDelegate::isThreadRunning() const {
    return d_->threadRunning;
}

// Counts finished passes; waiting for a scene adds nothing.
uint64_t AccessoryCommunicationDelegate::passCount() const {
    return d_->passes;
}

void AccessoryCommunicationDelegate::sessionLoop() {
    using Clock = std::chrono::steady_clock;
    // Each round without a scene only sleeps; an empty predicate counts as no scene. Otherwise it
    // makes one pass, commits the history and sleeps for what is left of the interval. With a
    // device, a pass of 30 ms is followed by about 70 ms of sleep, and one of 130 ms by none.
    while (!d_->stopRequested) {
        if (!d_->sceneIsRunning || !d_->sceneIsRunning()) {
            std::this_thread::sleep_for(kSceneWait);
            continue;
        }
        const Clock::time_point start = Clock::now();
        runPass();
        // The pass's history events (this thread's and the link thread's) reach the disk together.
        if (HistoryDatabaseManager* history = AppState::getInstance()->liveHistory.get()) {
            history->commit();
        }
        // Raised after the commit, so whoever sees the count grow knows that the commit call for
        // that pass has returned.
        ++d_->passes;
        bool withDevice;
        {
            // Looked up again after the pass, because the link thread may have connected or
            // dropped a device meanwhile; the pause follows the new state.
            SpinLockGuard lock(d_->sessionMutex);
            withDevice = d_->link != nullptr && d_->device != nullptr;
        }
        const Clock::time_point end = start + (withDevice ? kPassWithDevice : kPassWithoutDevice);
        for (Clock::time_point now = Clock::now(); now < end && !d_->stopRequested; now = Clock::now()) {
            // The last slice is cut to what remains: with 4 ms left it sleeps 4 ms, not 10.
            std::this_thread::sleep_for(std::min<Clock::duration>(end - now, kSleepSlice));
        }
    }
    d_->threadRunning = false;
}

void AccessoryCommunicationDelegate::runPass() {
    // Checked first, so a replay takes precedence even while a device is held.
    if (AppState::getInstance()->replayActive) {
        replayStep();  // nothing is sent to the accessory while a capture is replayed
        return;
    }
    bool withDevice;
    {
        // The lock covers only this test. The link thread may drop the device as soon as it is
        // released, so the result chooses the kind of pass and does not vouch for the pointers.
        SpinLockGuard lock(d_->sessionMutex);
        withDevice = d_->link != nullptr && d_->device != nullptr;
    }
    if (withDevice) {
        livePass();
    } else {
        demoPass();
    }
}

// Repeated on every pass of a replay, so whatever the link thread changes in between is reset
// again. The link and device pointers stay as they are, and live passes resume with them once the
// replay ends.
void AccessoryCommunicationDelegate::replayStep() {
    AppState& app = *AppState::getInstance();
    SpinLockGuard lock(d_->sessionMutex);
    d_->machine.replayReset();
    d_->framer.discardOnNextReceive();
    emptyGatheringBuffers();
    d_->dataLog.stop(app);
    app.ssidScanInProgress = false;
    app.batteryVoltage = std::numeric_limits<float>::quiet_NaN();
    app.batteryAlertShown = 0;
    app.connectionPending = false;
}

// Takes no lock itself; `replayStep`, `didConnect` and `dropConnectionLocked` call it with
// `sessionMutex` held.
void AccessoryCommunicationDelegate::emptyGatheringBuffers() {
    d_->assembler.clear();
}

// ---- Acquisition operations ------------------------------------------------------

void AccessoryCommunicationDelegate::setState(SessionState state) {
    SpinLockGuard lock(d_->sessionMutex);
    d_->machine.setState(state);
}

SessionState AccessoryCommunicationDelegate::getState() const {
    SpinLockGuard lock(d_->sessionMutex);
    return d_->machine.state();
}

bool AccessoryCommunicationDelegate::isConnected() const {
    // Answers from the session's own pointer, not from `accessoryConnected` in the app state,
    // which `setAccessoryConnected` can change separately.
    SpinLockGuard lock(d_->sessionMutex);
    return d_->device != nullptr;
}

// The caller holds `sessionMutex`. The sequence number tells apart two requests that are otherwise
// equal: two restarts with the same steps get numbers one apart.
void AccessoryCommunicationDelegate::noteAcquisitionRequestLocked(AcquisitionRequestKind kind,
                                                                  const AcquisitionSteps& steps) {
    AcquisitionRequest request;
    request.kind = kind;
    request.applySettings = steps.applySettings;
    request.resetData = steps.resetData;
    request.keepAccessPoints = steps.keepAccessPoints;
    request.sequence = ++d_->acquisitionRequestCount;
    d_->lastAcquisitionRequest = request;
}

std::optional<AccessoryCommunicationDelegate::AcquisitionRequest>
AccessoryCommunicationDelegate::lastAcquisitionRequest() const {
    // Returns a copy made under the lock, empty until the first request is noted.
    SpinLockGuard lock(d_->sessionMutex);
    return d_->lastAcquisitionRequest;
}

void AccessoryCommunicationDelegate::stopAcquisition() {
    SpinLockGuard lock(d_->sessionMutex);
    // The request is noted and passed to the machine under one lock, here and in the three methods
    // below, so the last one noted is also the last one the machine got. A stop has no steps of
    // its own and is noted with `kAsBefore`.
    noteAcquisitionRequestLocked(AcquisitionRequestKind::Stop, acquisition::kAsBefore);
    d_->machine.stop();
}

void AccessoryCommunicationDelegate::resumeAcquisition(bool applySettings, bool resetData,
                                                       bool keepAccessPoints) {
    SpinLockGuard lock(d_->sessionMutex);
    noteAcquisitionRequestLocked(AcquisitionRequestKind::Resume,
                                 {applySettings, resetData, keepAccessPoints});
    d_->machine.resume(applySettings, resetData, keepAccessPoints);
}

void AccessoryCommunicationDelegate::restartAcquisition(bool applySettings, bool resetData,
                                                        bool keepAccessPoints) {
    SpinLockGuard lock(d_->sessionMutex);
    noteAcquisitionRequestLocked(AcquisitionRequestKind::Restart,
                                 {applySettings, resetData, keepAccessPoints});
    d_->machine.restart(applySettings, resetData, keepAccessPoints);
}

void AccessoryCommunicationDelegate::restartAcquisitionWithScan(bool applySettings, bool resetData,
                                                                bool keepAccessPoints) {
    SpinLockGuard lock(d_->sessionMutex);
    noteAcquisitionRequestLocked(AcquisitionRequestKind::RestartWithScan,
                                 {applySettings, resetData, keepAccessPoints});
    d_->machine.restartWithScan(applySettings, resetData, keepAccessPoints);
}

std::string AccessoryCommunicationDelegate::getDeviceDescription() const {
    SpinLockGuard lock(d_->sessionMutex);
    // Empty while no protocol is chosen.
    return d_->protocol ? d_->protocol->description() : std::string();
}

void AccessoryCommunicationDelegate::resetValueRequestTimer() {
    SpinLockGuard lock(d_->sessionMutex);
    d_->machine.resetValueRequestTimer();
}

void AccessoryCommunicationDelegate::computeChannelUtilization(bool force) {
    ChannelUtilization::computeChannelUtilization(*AppState::getInstance(), force);
}

// ---- Transport callbacks ---------------------------------------------------------

bool AccessoryCommunicationDelegate::shouldConnect(AccessoryCommunication*, AccessoryDevice* device) {
    // In the background every device is refused. The link then forgets its failed devices as if
    // they had left, so after the return to the foreground they are tried at once instead of
    // waiting out the retry interval.
    if (AppState::getInstance()->inBackground || device == nullptr) {
        return false;
    }
    // Protocol strings are enough on their own; the vendor filter decides only for devices without
    // them.
    if (device->hasProtocolStrings()) {
        return true;
    }
    return d_->filter.matches(*device);
}

// Runs on the link's I/O thread once the device is open. `reportConnected` calls it with a null
// device: the app state then says connected, but `isConnected` stays false and the passes remain
// demo passes.
void AccessoryCommunicationDelegate::didConnect(AccessoryCommunication* link, AccessoryDevice* device) {
    AppState& app = *AppState::getInstance();
    SpinLockGuard lock(d_->sessionMutex);
    d_->link = link;
    d_->device = device;
    // Bytes gathered before this connection, from the demo or an earlier device, must not be
    // joined with the new device's data.
    d_->framer.discardOnNextReceive();
    emptyGatheringBuffers();
    d_->machine.connected();
    app.accessoryConnected = true;
    app.ssidScanInProgress = false;
    app.clearRequested = true;
    app.recordHardwareFirstConnect();
    app.batteryVoltage = std::numeric_limits<float>::quiet_NaN();
    app.batteryAlertShown = 0;
    app.accessoryStatus.setConnectingDevice(device != nullptr ? device->label() : std::string());
    app.connectionPending = true;
}

void AccessoryCommunicationDelegate::didFailToConnect(AccessoryCommunication*, AccessoryDevice* device,
                                                      int32_t error) {
    {
        SpinLockGuard lock(d_->sessionMutex);
        // The link opens devices only while it holds none, so no working connection is cut here.
        // False keeps the battery reading and the status problem, because no device was lost.
        dropConnectionLocked(false);
    }
    if (device != nullptr) {
        AccessoryProblem problem;
        // The problem is built and printed after the mutex is released, so output does not hold up
        // the session thread.
        problem.fault = accessoryFaultOfUsbError(error);
        problem.device = device->label();
        problem.usbError = usbErrorName(error);
        problem.vendorId = device->vendorId();
        noteProblem(problem);
    }
}

void AccessoryCommunicationDelegate::failedDeviceLeft(AccessoryCommunication*, AccessoryDevice* device) {
    if (device != nullptr) {
        // The label is the text `didFailToConnect` stored as the problem's device, so it says
        // whose problem is over.
        AppState::getInstance()->accessoryStatus.clearFor(device->label());
    }
}

void AccessoryCommunicationDelegate::didDisconnect(AccessoryCommunication*, AccessoryDevice*, int32_t) {
    bool wasReady;
    {
        SpinLockGuard lock(d_->sessionMutex);
        // Read before `dropConnectionLocked` tells the machine of the loss, since the answer is
        // about the session that is ending.
        wasReady = AppState::getInstance()->accessoryConnected && d_->machine.deviceIdentified() &&
                   d_->machine.deviceReady();
    }
    // The reporter is stopped without the session mutex: stopping joins its thread.
    UsageAnalytics* usage = UsageAnalytics::getInstance();
    if (wasReady) {
        // Has to be queued before `stop` below, which ends the reporter's thread.
        usage->queueFinalPacket();
    }
    usage->stop();

    // The link destroys the device after this callback returns, so the session's pointer to it
    // must be cleared before then.
    SpinLockGuard lock(d_->sessionMutex);
    dropConnectionLocked(true);
}

// The caller holds `sessionMutex`. `lostDevice` is true when a held device went away and false
// when an open failed; only a loss clears the battery reading and the status problem.
void AccessoryCommunicationDelegate::dropConnectionLocked(bool lostDevice) {
    AppState& app = *AppState::getInstance();
    d_->link = nullptr;
    d_->device = nullptr;
    d_->framer.discardOnNextReceive();
    emptyGatheringBuffers();
    d_->machine.connectionDropped(lostDevice);
    app.accessoryConnected = false;

    d_->dataLog.stop(app);
    app.ssidScanInProgress = false;
    app.clearRequested = true;
    if (lostDevice) {
        // A device that never connected leaves the battery reading as it was.
        app.batteryVoltage = std::numeric_limits<float>::quiet_NaN();
    }
    app.batteryAlertShown = 0;
    app.connectionPending = false;
    app.accessoryStatus.setConnectingDevice(std::string());
    if (lostDevice) {
        // A device that did not answer is gone; one that failed to open stays until it leaves.
        app.accessoryStatus.clear();
    }
}

// Called on the link's I/O thread for accessory data and through the demo's callback, with a null
// device, for demo data.
void AccessoryCommunicationDelegate::didReceiveData(AccessoryCommunication*, AccessoryDevice* device,
                                                    const uint8_t* data, uint32_t length) {
    if (data == nullptr || length == 0) {
        return;
    }
    SpinLockGuard lock(d_->sessionMutex);
    // The link's bytes lie in its read buffer and are valid only during this call, so whatever is
    // kept must be copied.
    receiveLocked(device, data, length);
}

// A failed write needs nothing here: the link has already taken the request off its queue, and a
// lost accessory shows up as a failed read, which leads to `didDisconnect`.
void AccessoryCommunicationDelegate::didWriteData(AccessoryCommunication*, AccessoryDevice*, int32_t,
                                                  int32_t) {}

// ---- Further operations ----------------------------------------------------------

void AccessoryCommunicationDelegate::setAccessoryConnected(bool connected) {
    // Changes only the flag in the app state, not the session's link or device. `didDisconnect`
    // reads the flag too: when it is false, no final usage packet is queued.
    AppState::getInstance()->accessoryConnected = connected;
}

void AccessoryCommunicationDelegate::closeDataLog() {
    SpinLockGuard lock(d_->sessionMutex);
    d_->dataLog.close();
}

void AccessoryCommunicationDelegate::mergeScannedAccessPoints(
    std::vector<std::unique_ptr<AccessPoint>> scanned) {
    AppState& app = *AppState::getInstance();
    // The list has its own lock, so a merge does not wait for the session mutex.
    SpinLockGuard lock(app.accessPointListLock);
    app.mergeAccessPoints(std::move(scanned), false);
}

// This and the four senders below differ only in the command they pass on; without a suitable
// device they do nothing and report nothing.
void AccessoryCommunicationDelegate::sendScanConfigurationMode1() {
    sendModel10Command(Model10Command::ScanMode1);
}
void AccessoryCommunicationDelegate::sendScanConfigurationMode2() {
    sendModel10Command(Model10Command::ScanMode2);
}
void AccessoryCommunicationDelegate::sendScanConfigurationMode0() {
    sendModel10Command(Model10Command::ScanMode0);
}
void AccessoryCommunicationDelegate::sendStopSubcommand2() {
    sendModel10Command(Model10Command::Stop2);
}
void AccessoryCommunicationDelegate::sendStopSubcommand1() {
    sendModel10Command(Model10Command::Stop1);
}

// Works in three steps: builds the command under `sessionMutex`, queues it unlocked, then takes
// the mutex again to tell the machine about a scan configuration.
void AccessoryCommunicationDelegate::sendModel10Command(Model10Command command) {
    const bool scanConfiguration = command == Model10Command::ScanMode0 ||
                                   command == Model10Command::ScanMode1 ||
                                   command == Model10Command::ScanMode2;
    AccessoryCommunication* link;
    uint8_t* buffer;
    int32_t built;
    {
        SpinLockGuard lock(d_->sessionMutex);
        // A null protocol or one of another class gives null here, so the command goes only to
        // this model, and only if it supports the SSID scan.
        auto* model = dynamic_cast<AccessoryProtocolTavik25_v2*>(d_->protocol.get());
        if (d_->link == nullptr || d_->device == nullptr || model == nullptr || !model->supportsSsidScan()) {
            return;
        }
        link = d_->link;
        const uint32_t capacity =
            scanConfiguration ? model->ssidScanCommandLength() : model->stopCommandLength();
        // `malloc(0)` may return null, which would look like a lack of memory, so at least one
        // byte is requested.
        buffer = static_cast<uint8_t*>(std::malloc(capacity == 0 ? 1 : capacity));
        if (buffer == nullptr) {
            return;
        }
        switch (command) {
            case Model10Command::ScanMode1:
                built = model->buildScanAllCommand1(buffer, capacity);
                break;
            case Model10Command::ScanMode2:
                built = model->buildScanAllCommand2(buffer, capacity);
                break;
            case Model10Command::ScanMode0:
                built = model->buildScanClearCommand(buffer, capacity);
                break;
            case Model10Command::Stop2:
                built = model->buildStopCommand2(buffer, capacity);
                break;
            case Model10Command::Stop1:
            default:
                built = model->buildStopCommand1(buffer, capacity);
                break;
        }
        // `built` is the number of bytes to send and may be less than the capacity; below 1 there
        // is no command, and the buffer is still ours to free.
        if (built < 1) {
            std::free(buffer);
            return;
        }
    }
    // Queued without the session mutex: the write may wait for the I/O thread.
    if (!link->write(buffer, built, kCommandWriteTag, true)) {
        // A refused write leaves the buffer with the caller. After an accepted one it belongs to
        // the link and must not be touched here.
        std::free(buffer);
        return;
    }
    // Reached only when the command was queued, so the machine never counts a scan the link
    // refused. The time is that of queueing; the bytes may go out later. Stop commands are not
    // reported to the machine.
    if (scanConfiguration) {
        SpinLockGuard lock(d_->sessionMutex);
        d_->machine.scanConfigurationSent(AppState::currentTimeMs());
    }
}

void AccessoryCommunicationDelegate::setTimeoutPasses(int32_t passes) {
    d_->machine.setTimeoutPasses(passes);
}

bool AccessoryCommunicationDelegate::timeoutExpired(bool countDown) {
    return d_->machine.timeoutExpired(countDown);
}

AccessoryDeviceFilter& AccessoryCommunicationDelegate::deviceFilter() {
    return d_->filter;
}

void AccessoryCommunicationDelegate::setPartnerVendorId(std::optional<uint16_t> vendorId) {
    // No vendor is kept as -1, outside the 16-bit range 0 to 65535, so an ID of 0 stays distinct
    // from none.
    d_->partnerVendorId = vendorId ? static_cast<int32_t>(*vendorId) : -1;
}
