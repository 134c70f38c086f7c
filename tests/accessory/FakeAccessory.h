#pragma once

// A scripted stand-in for an attached accessory, for tests of the USB transport. One
// `FakeAccessory` is one physical device: it outlives the device objects each enumeration makes
// of it and records what was done to them. All members are safe to use from any thread.

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "accessory/AccessoryDevice.h"
#include "accessory/DeviceEnumerator.h"

class FakeAccessory {
  public:
    FakeAccessory(int32_t vendorId, int32_t productId) : vendorId_(vendorId), productId_(productId) {}

    int32_t vendorId() const { return vendorId_; }
    int32_t productId() const { return productId_; }

    // Scripting. `failOpen` makes every open return the error. `chunkLimit` caps the bytes one
    // write call takes; `writeResults` are returned by the next write calls instead.
    void setOpenResult(int32_t result) {
        locked([&] { openResult_ = result; });
    }
    void setChunkLimit(int32_t limit) {
        locked([&] { chunkLimit_ = limit; });
    }
    void queueWriteResults(std::vector<int32_t> results) {
        locked([&] { writeResults_.insert(writeResults_.end(), results.begin(), results.end()); });
    }
    // The next read returns these bytes (or the error), waking a read that waits.
    void queueRead(std::vector<uint8_t> bytes) {
        locked([&] { reads_.push_back(Read{std::move(bytes), 0}); });
    }
    void queueReadError(int32_t error) {
        locked([&] { reads_.push_back(Read{{}, error}); });
    }

    // What happened, in order: "open", "read", "write:<byte count offered>", "destroyed".
    std::vector<std::string> events() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return events_;
    }
    // Bytes accepted by write calls, concatenated.
    std::vector<uint8_t> written() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return written_;
    }
    int count(const std::string& event) const {
        std::lock_guard<std::mutex> lock(mutex_);
        return static_cast<int>(std::count(events_.begin(), events_.end(), event));
    }
    int liveObjects() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return liveObjects_;
    }
    bool readPending() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return readPending_;
    }
    uint32_t lastReadTimeout() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return lastReadTimeout_;
    }
    int32_t lastReadLength() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return lastReadLength_;
    }

    std::unique_ptr<AccessoryDevice> makeDeviceObject();

  private:
    friend class FakeAccessoryDevice;
    struct Read {
        std::vector<uint8_t> bytes;
        int32_t error;
    };

    template <typename F>
    void locked(F f) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            f();
        }
        changed_.notify_all();
    }

    const int32_t vendorId_;
    const int32_t productId_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    int32_t openResult_ = 0;
    int32_t chunkLimit_ = 1 << 30;
    std::deque<int32_t> writeResults_;
    std::deque<Read> reads_;
    std::vector<std::string> events_;
    std::vector<uint8_t> written_;
    int liveObjects_ = 0;
    bool readPending_ = false;
    uint32_t lastReadTimeout_ = 0;
    int32_t lastReadLength_ = 0;
};

class FakeAccessoryDevice : public AccessoryDevice {
  public:
    explicit FakeAccessoryDevice(FakeAccessory& accessory) : accessory_(accessory) {
        accessory_.locked([&] { ++accessory_.liveObjects_; });
    }
    ~FakeAccessoryDevice() override {
        accessory_.locked([&] {
            --accessory_.liveObjects_;
            accessory_.events_.push_back("destroyed");
        });
    }

    int32_t open() override {
        int32_t result = 0;
        accessory_.locked([&] {
            accessory_.events_.push_back("open");
            result = accessory_.openResult_;
        });
        open_ = result == 0;
        return result;
    }
    void close() override { open_ = false; }
    bool isOpen() const override { return open_; }

    // Waits for scripted data as a USB read does, up to the time-out.
    int32_t read(uint8_t* buffer, int32_t length, uint32_t timeoutMs) override {
        std::unique_lock<std::mutex> lock(accessory_.mutex_);
        accessory_.events_.push_back("read");
        accessory_.readPending_ = true;
        accessory_.lastReadTimeout_ = timeoutMs;
        accessory_.lastReadLength_ = length;
        accessory_.changed_.notify_all();
        accessory_.changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                     [&] { return !accessory_.reads_.empty(); });
        accessory_.readPending_ = false;
        if (accessory_.reads_.empty()) {
            return 0;
        }
        FakeAccessory::Read next = std::move(accessory_.reads_.front());
        accessory_.reads_.pop_front();
        if (next.error != 0) {
            return next.error;
        }
        int32_t n = std::min<int32_t>(length, static_cast<int32_t>(next.bytes.size()));
        std::copy(next.bytes.begin(), next.bytes.begin() + n, buffer);
        return n;
    }

    int32_t write(const uint8_t* buffer, int32_t length, uint32_t /*timeoutMs*/) override {
        std::lock_guard<std::mutex> lock(accessory_.mutex_);
        accessory_.events_.push_back("write:" + std::to_string(length));
        int32_t result = std::min(length, accessory_.chunkLimit_);
        if (!accessory_.writeResults_.empty()) {
            result = accessory_.writeResults_.front();
            accessory_.writeResults_.pop_front();
        }
        if (result > 0) {
            accessory_.written_.insert(accessory_.written_.end(), buffer, buffer + std::min(result, length));
        }
        return result;
    }

    int32_t vendorId() const override { return accessory_.vendorId_; }
    int32_t productId() const override { return accessory_.productId_; }
    std::vector<std::string> protocolStrings() const override { return {}; }
    bool hasProtocolStrings() const override { return false; }
    bool isSameDevice(const AccessoryDevice& other) const override {
        auto* fake = dynamic_cast<const FakeAccessoryDevice*>(&other);
        return fake != nullptr && &fake->accessory_ == &accessory_;
    }

  private:
    FakeAccessory& accessory_;
    bool open_ = false;
};

inline std::unique_ptr<AccessoryDevice> FakeAccessory::makeDeviceObject() {
    return std::make_unique<FakeAccessoryDevice>(*this);
}

// A bus the test plugs fake accessories into. Each enumeration makes fresh device objects, as USB
// enumeration does.
class FakeBus : public DeviceEnumerator {
  public:
    void plug(FakeAccessory& accessory) {
        std::lock_guard<std::mutex> lock(mutex_);
        attached_.push_back(&accessory);
    }
    void unplugAll() {
        std::lock_guard<std::mutex> lock(mutex_);
        attached_.clear();
    }
    // While failing, the bus cannot be listed (as without a USB context).
    void setFailing(bool failing) {
        std::lock_guard<std::mutex> lock(mutex_);
        failing_ = failing;
    }
    int enumerations() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return enumerations_;
    }

    int32_t listDevices(AccessoryDeviceList* devices) override {
        std::lock_guard<std::mutex> lock(mutex_);
        ++enumerations_;
        if (devices != nullptr) {
            devices->clear();
        }
        if (failing_) {
            return -1;
        }
        if (devices != nullptr) {
            for (FakeAccessory* accessory : attached_) {
                devices->push_back(accessory->makeDeviceObject());
            }
        }
        return static_cast<int32_t>(attached_.size());
    }

  private:
    mutable std::mutex mutex_;
    std::vector<FakeAccessory*> attached_;
    bool failing_ = false;
    int enumerations_ = 0;
};

// Polls `done` until it holds or `limit` passes; true when it held.
inline bool eventually(const std::function<bool()>& done,
                       std::chrono::milliseconds limit = std::chrono::milliseconds(10000)) {
    auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}
