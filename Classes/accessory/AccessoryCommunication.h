#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

class AccessoryDevice;
class DeviceEnumerator;

// The USB link: one I/O thread that finds an accessory, opens it, writes the queued command
// packets and reads what the accessory sends, reporting every event to six callbacks. It knows
// nothing of packets: bytes go out as queued and come in as read.
//
// Every callback runs on the I/O thread except the write-completed reports of
// `clearWriteQueue`, which run on the thread that clears. No transport lock is held while a
// callback runs, so a callback may queue writes. Each callback may be empty. The device pointer
// a callback gets is valid only during the call.
class AccessoryCommunication {
  public:
    // Whether to open the device offered during enumeration.
    using FilterCallback = std::function<bool(AccessoryCommunication* link, AccessoryDevice* device)>;
    using ConnectedCallback = std::function<void(AccessoryCommunication* link, AccessoryDevice* device)>;
    // `error` is the (negative) result of `AccessoryDevice::open`.
    using ConnectFailedCallback =
        std::function<void(AccessoryCommunication* link, AccessoryDevice* device, int32_t error)>;
    // `status` is always 0.
    using DisconnectedCallback =
        std::function<void(AccessoryCommunication* link, AccessoryDevice* device, int32_t status)>;
    // `bytes` live in the I/O thread's read buffer: copy what is kept. `count` > 0.
    using DataReceivedCallback = std::function<void(AccessoryCommunication* link, AccessoryDevice* device,
                                                    const uint8_t* bytes, int32_t count)>;
    // `status` 0 when every byte went out, -1 when the write failed or the request was dropped;
    // `device` is null when the queue is cleared with no device held.
    using WriteCompletedCallback = std::function<void(AccessoryCommunication* link, AccessoryDevice* device,
                                                      int32_t tag, int32_t status)>;

    static constexpr int32_t kReadBufferSize = 20000;
    static constexpr uint32_t kReadTimeoutMs = 300;
    static constexpr uint32_t kWriteChunkTimeoutMs = 1000;
    static constexpr int32_t kConnectedPassIntervalMs = 1;
    static constexpr int32_t kIdlePassIntervalMs = 100;
    // A device that could not be opened is tried again this long after the failed try, not at
    // every enumeration: the connect-failed callback comes once a try.
    static constexpr int32_t kOpenRetryIntervalMs = 3000;
    // A device that could not be opened is no longer listed (unplugged, or refused by the
    // filter). `device` is the last device object that failed, valid only during the call.
    using FailedDeviceLeftCallback =
        std::function<void(AccessoryCommunication* link, AccessoryDevice* device)>;

    // Finds devices on the USB bus (the process-wide `UsbContext`).
    AccessoryCommunication();
    // Finds devices through `devices`, which must outlive the transport.
    explicit AccessoryCommunication(DeviceEnumerator& devices);
    // Stops the thread, then drops the queue, reporting each request as failed.
    ~AccessoryCommunication();

    AccessoryCommunication(const AccessoryCommunication&) = delete;
    AccessoryCommunication& operator=(const AccessoryCommunication&) = delete;

    void setConnectionCallbacks(FilterCallback filter, ConnectedCallback connected,
                                ConnectFailedCallback connectFailed, DisconnectedCallback disconnected);
    void setDataCallbacks(DataReceivedCallback dataReceived, WriteCompletedCallback writeCompleted);
    void setFailedDeviceLeftCallback(FailedDeviceLeftCallback left);
    // How long a device that failed to open waits for its next try (tests shorten it).
    void setOpenRetryInterval(std::chrono::milliseconds interval);

    // Starts the I/O thread unless it runs. `start` and `stop` are called from one controlling
    // thread. `stop` wakes an idle thread at once, waits for the transfer in progress (a read
    // waits at most kReadTimeoutMs, a write chunk kWriteChunkTimeoutMs), lets a held device go
    // (reporting the disconnect) and joins.
    void start();
    void stop();
    bool isRunning() const;

    // While paused a held device is let go at the next pass and nothing is enumerated.
    void setPaused(bool paused);
    // Lets the held device go once; the next enumeration finds it again.
    void requestReconnect();

    // Queues one packet at the tail. False, with nothing queued and nothing freed, when `data` is
    // null or `length` is not positive; the caller then still owns the bytes.
    bool write(const uint8_t* data, int32_t length, int32_t tag, bool ownsData);
    // Drops every queued request in order; with `notify`, each is reported as failed (-1) with the
    // current device. Owned data is freed. Always true.
    bool clearWriteQueue(bool notify);
    // Calls the connected callback with no device. Always true.
    bool reportConnected();

  private:
    struct Private;
    std::unique_ptr<Private> d_;
};
