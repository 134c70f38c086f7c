#include "accessory/AccessoryCommunication.h"

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "accessory/AccessoryDevice.h"
#include "accessory/DeviceEnumerator.h"
#include "accessory/UsbContext.h"
#include "accessory/WriteRequest.h"
#include "core/SpinLockGuard.h"

// Held by Private. A namespace of its own rather than an unnamed one: a type with internal
// linkage may not be a member's type of a class that the unity build sees outside its main file.
namespace accessory_communication {

struct Callbacks {
    AccessoryCommunication::FilterCallback filter;
    AccessoryCommunication::ConnectedCallback connected;
    AccessoryCommunication::ConnectFailedCallback connectFailed;
    AccessoryCommunication::DisconnectedCallback disconnected;
    AccessoryCommunication::DataReceivedCallback dataReceived;
    AccessoryCommunication::WriteCompletedCallback writeCompleted;
    AccessoryCommunication::FailedDeviceLeftCallback failedDeviceLeft;
};

// A device whose open failed: its last device object, kept to know it again in later
// enumerations, and when it may be tried again.
struct FailedDevice {
    std::unique_ptr<AccessoryDevice> device;
    std::chrono::steady_clock::time_point retryAt;
};

}  // namespace accessory_communication

struct AccessoryCommunication::Private {
    using Callbacks = accessory_communication::Callbacks;

    Private(AccessoryCommunication* owner, DeviceEnumerator& devices) : owner(owner), devices(devices) {}

    AccessoryCommunication* const owner;
    DeviceEnumerator& devices;

    std::thread thread;
    std::atomic<bool> running{false};
    std::atomic<bool> stopRequested{false};
    std::atomic<bool> paused{false};
    std::atomic<bool> reconnectRequested{false};

    // The sleep between passes ends early on a stop request.
    std::mutex wakeMutex;
    std::condition_variable wake;

    // Replaced whole by the setters, so a pass works on one consistent set without holding a lock
    // while a callback runs.
    std::mutex callbacksLock;
    std::shared_ptr<const Callbacks> callbacks = std::make_shared<Callbacks>();

    // Held by the I/O thread for the whole chunked write of the head request, so a writer may wait
    // up to the write's time-outs. Never held while a callback runs.
    std::mutex queueLock;
    std::deque<std::unique_ptr<WriteRequest>> queue;

    // The held device is used only by the I/O thread, which changes `device` under `deviceLock`;
    // other threads read it under the lock (for the reports of `clearWriteQueue`), so the device
    // cannot be destroyed while they report it.
    std::mutex deviceLock;
    std::unique_ptr<AccessoryDevice> device;

    // Devices that failed to open, used only by the I/O thread.
    std::vector<accessory_communication::FailedDevice> failed;
    std::atomic<int64_t> openRetryIntervalMs{kOpenRetryIntervalMs};

    std::shared_ptr<const Callbacks> currentCallbacks() {
        SpinLockGuard guard(callbacksLock);
        return callbacks;
    }

    template <typename Change>
    void changeCallbacks(Change change) {
        SpinLockGuard guard(callbacksLock);
        auto next = std::make_shared<Callbacks>(*callbacks);
        change(*next);
        callbacks = std::move(next);
    }

    void threadMain();
    void passWithoutDevice();
    // Whether `candidate` failed to open before and waits for its next try; a device listed again
    // is marked seen.
    bool waitsForRetry(AccessoryDevice& candidate, std::vector<bool>& seen);
    void noteOpenFailure(std::unique_ptr<AccessoryDevice> candidate, std::vector<bool>& seen);
    // Forgets failed devices this enumeration did not offer again, reporting each.
    void forgetFailedDevicesNotSeen(const std::vector<bool>& seen, const Callbacks& callbacks);
    void passWithDevice(std::array<uint8_t, kReadBufferSize>& buffer);
    void writeHeadRequest(const Callbacks& callbacks);
    void holdDevice(std::unique_ptr<AccessoryDevice> opened);
    void letDeviceGo();
    void sleepUntilNextPass();
};

void AccessoryCommunication::Private::threadMain() {
    // On the I/O thread's own stack: the data-received callback copies what it keeps.
    std::array<uint8_t, kReadBufferSize> buffer;
    while (!stopRequested.load()) {
        if (device) {
            passWithDevice(buffer);
        } else {
            passWithoutDevice();
        }
        sleepUntilNextPass();
    }
    if (device) {
        letDeviceGo();
    }
    failed.clear();  // their USB references go on this thread, before the USB context may
    running.store(false);
}

void AccessoryCommunication::Private::passWithoutDevice() {
    if (paused.load()) {
        return;
    }
    AccessoryDeviceList found;
    const int32_t count = devices.listDevices(&found);
    if (count < 0) {
        return;  // nothing is known of the bus, so nothing of the devices that failed either
    }
    auto current = currentCallbacks();
    std::vector<bool> seen(failed.size(), false);
    if (count > 0 && current->filter) {
        for (size_t i = 0; i < found.size(); ++i) {
            AccessoryDevice* candidate = found[i].get();
            if (candidate == nullptr || !current->filter(owner, candidate) ||
                waitsForRetry(*candidate, seen)) {
                continue;
            }
            int32_t result = candidate->open();
            if (result == 0) {
                holdDevice(UsbContext::freeDeviceList(found, static_cast<int32_t>(i)));
                if (current->connected) {
                    current->connected(owner, candidate);
                }
                // The devices that failed stay known: the next pass without a device sees them.
                return;
            }
            if (current->connectFailed) {
                current->connectFailed(owner, candidate, result);
            }
            noteOpenFailure(std::move(found[i]), seen);
        }
    }
    forgetFailedDevicesNotSeen(seen, *current);
    // Every device not opened is destroyed with the list.
}

bool AccessoryCommunication::Private::waitsForRetry(AccessoryDevice& candidate, std::vector<bool>& seen) {
    for (size_t i = 0; i < failed.size(); ++i) {
        if (failed[i].device->isSameDevice(candidate)) {
            seen[i] = true;
            return std::chrono::steady_clock::now() < failed[i].retryAt;
        }
    }
    return false;
}

void AccessoryCommunication::Private::noteOpenFailure(std::unique_ptr<AccessoryDevice> candidate,
                                                      std::vector<bool>& seen) {
    const auto retryAt =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(openRetryIntervalMs.load());
    for (size_t i = 0; i < failed.size(); ++i) {
        if (failed[i].device->isSameDevice(*candidate)) {
            failed[i] = {std::move(candidate), retryAt};
            seen[i] = true;
            return;
        }
    }
    failed.push_back({std::move(candidate), retryAt});
    seen.push_back(true);
}

void AccessoryCommunication::Private::forgetFailedDevicesNotSeen(const std::vector<bool>& seen,
                                                                 const Callbacks& current) {
    std::vector<accessory_communication::FailedDevice> kept;
    for (size_t i = 0; i < failed.size(); ++i) {
        if (seen[i]) {
            kept.push_back(std::move(failed[i]));
        } else if (current.failedDeviceLeft) {
            current.failedDeviceLeft(owner, failed[i].device.get());
        }
    }
    failed = std::move(kept);
}

void AccessoryCommunication::Private::passWithDevice(std::array<uint8_t, kReadBufferSize>& buffer) {
    if (reconnectRequested.exchange(false) || paused.load()) {
        letDeviceGo();
        return;
    }
    if (!device->isOpen()) {
        return;
    }
    auto current = currentCallbacks();
    writeHeadRequest(*current);

    int32_t result = device->read(buffer.data(), kReadBufferSize, kReadTimeoutMs);
    if (result > 0) {
        if (current->dataReceived) {
            current->dataReceived(owner, device.get(), buffer.data(), result);
        }
    } else if (result < 0) {
        // A failed read means the accessory is gone (or unusable) whoever listens for data.
        letDeviceGo();
    }
}

void AccessoryCommunication::Private::writeHeadRequest(const Callbacks& current) {
    std::unique_ptr<WriteRequest> done;
    bool written = false;
    {
        SpinLockGuard guard(queueLock);
        if (queue.empty()) {
            return;
        }
        const WriteRequest& request = *queue.front();
        int32_t sent = 0;
        while (true) {
            int32_t result = device->write(request.data + sent, request.length - sent, kWriteChunkTimeoutMs);
            if (result <= 0) {
                break;  // a failed request is not retried
            }
            sent += result;
            if (sent >= request.length) {
                written = true;
                break;
            }
        }
        done = std::move(queue.front());
        queue.pop_front();
    }
    if (current.writeCompleted) {
        current.writeCompleted(owner, device.get(), done->tag, written ? 0 : -1);
    }
}

void AccessoryCommunication::Private::holdDevice(std::unique_ptr<AccessoryDevice> opened) {
    SpinLockGuard guard(deviceLock);
    device = std::move(opened);
}

void AccessoryCommunication::Private::letDeviceGo() {
    auto current = currentCallbacks();
    if (current->disconnected) {
        current->disconnected(owner, device.get(), 0);
    }
    std::unique_ptr<AccessoryDevice> gone;
    {
        SpinLockGuard guard(deviceLock);
        gone = std::move(device);
    }
    // Destroying the device closes its handle and drops its USB reference.
}

void AccessoryCommunication::Private::sleepUntilNextPass() {
    auto interval = std::chrono::milliseconds(device ? kConnectedPassIntervalMs : kIdlePassIntervalMs);
    std::unique_lock<std::mutex> lock(wakeMutex);
    wake.wait_for(lock, interval, [this] { return stopRequested.load(); });
}

AccessoryCommunication::AccessoryCommunication() : AccessoryCommunication(UsbContext::getInstance()) {}

AccessoryCommunication::AccessoryCommunication(DeviceEnumerator& devices)
    : d_(std::make_unique<Private>(this, devices)) {}

AccessoryCommunication::~AccessoryCommunication() {
    stop();
    clearWriteQueue(true);
}

void AccessoryCommunication::setConnectionCallbacks(FilterCallback filter, ConnectedCallback connected,
                                                    ConnectFailedCallback connectFailed,
                                                    DisconnectedCallback disconnected) {
    d_->changeCallbacks([&](Private::Callbacks& c) {
        c.filter = std::move(filter);
        c.connected = std::move(connected);
        c.connectFailed = std::move(connectFailed);
        c.disconnected = std::move(disconnected);
    });
}

void AccessoryCommunication::setDataCallbacks(DataReceivedCallback dataReceived,
                                              WriteCompletedCallback writeCompleted) {
    d_->changeCallbacks([&](Private::Callbacks& c) {
        c.dataReceived = std::move(dataReceived);
        c.writeCompleted = std::move(writeCompleted);
    });
}

void AccessoryCommunication::setFailedDeviceLeftCallback(FailedDeviceLeftCallback left) {
    d_->changeCallbacks([&](Private::Callbacks& c) { c.failedDeviceLeft = std::move(left); });
}

void AccessoryCommunication::setOpenRetryInterval(std::chrono::milliseconds interval) {
    d_->openRetryIntervalMs.store(interval.count());
}

void AccessoryCommunication::start() {
    if (d_->thread.joinable()) {
        return;
    }
    // Cleared before the thread exists, so a new thread never sees the previous stop request.
    d_->stopRequested.store(false);
    d_->running.store(true);
    try {
        d_->thread = std::thread([this] { d_->threadMain(); });
    } catch (const std::system_error&) {
        d_->running.store(false);
    }
}

void AccessoryCommunication::stop() {
    if (!d_->thread.joinable()) {
        return;
    }
    {
        std::lock_guard<std::mutex> lock(d_->wakeMutex);
        d_->stopRequested.store(true);
    }
    d_->wake.notify_all();
    d_->thread.join();
}

bool AccessoryCommunication::isRunning() const {
    return d_->running.load();
}

void AccessoryCommunication::setPaused(bool paused) {
    d_->paused.store(paused);
}

void AccessoryCommunication::requestReconnect() {
    d_->reconnectRequested.store(true);
}

bool AccessoryCommunication::write(const uint8_t* data, int32_t length, int32_t tag, bool ownsData) {
    if (data == nullptr || length <= 0) {
        return false;
    }
    auto request = std::make_unique<WriteRequest>(data, length, tag, ownsData);
    SpinLockGuard guard(d_->queueLock);
    d_->queue.push_back(std::move(request));
    return true;
}

bool AccessoryCommunication::clearWriteQueue(bool notify) {
    std::deque<std::unique_ptr<WriteRequest>> dropped;
    {
        SpinLockGuard guard(d_->queueLock);
        dropped.swap(d_->queue);
    }
    auto current = d_->currentCallbacks();
    if (notify && current->writeCompleted && !dropped.empty()) {
        SpinLockGuard guard(d_->deviceLock);
        for (const auto& request : dropped) {
            current->writeCompleted(this, d_->device.get(), request->tag, -1);
        }
    }
    return true;  // owned data is freed with the dropped requests
}

bool AccessoryCommunication::reportConnected() {
    auto current = d_->currentCallbacks();
    if (current->connected) {
        current->connected(this, nullptr);
    }
    return true;
}
