// The simulated accessories behind the USB device seam: every enumeration makes a fresh device
// object of each one plugged in, as USB enumeration does, and the device object reads and writes
// the accessory as the USB transport reads and writes a real one.
#pragma once

#include <algorithm>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "accessory/AccessoryDevice.h"
#include "accessory/DeviceEnumerator.h"
#include "simulator/SimulatedAccessory.h"

class SimulatedAccessoryDevice : public AccessoryDevice {
  public:
    explicit SimulatedAccessoryDevice(SimulatedAccessory& accessory) : a_(accessory) {}

    int32_t open() override {
        open_ = a_.plugged();
        return open_ ? 0 : SimulatedAccessory::kNoDevice;
    }
    void close() override { open_ = false; }
    bool isOpen() const override { return open_; }

    // Replies come at once; a stream brings a packet every 20 ms.
    int32_t read(uint8_t* buffer, int32_t length, uint32_t timeoutMs) override {
        using Clock = SimulatedAccessory::Clock;
        const auto until = Clock::now() + std::chrono::milliseconds(timeoutMs);
        while (true) {
            const int32_t n = a_.take(buffer, length);
            if (n != 0 || Clock::now() >= until) {
                return n;
            }
            a_.waitForChange(std::min(until, Clock::now() + std::chrono::milliseconds(5)));
        }
    }

    // Each write carries one whole command: the transport queues them one by one.
    int32_t write(const uint8_t* buffer, int32_t length, uint32_t) override {
        return a_.write(buffer, length);
    }

    int32_t vendorId() const override { return a_.vendorId(); }
    int32_t productId() const override { return a_.productId(); }
    std::vector<std::string> protocolStrings() const override { return {}; }
    bool hasProtocolStrings() const override { return false; }
    bool isSameDevice(const AccessoryDevice& other) const override {
        auto* simulated = dynamic_cast<const SimulatedAccessoryDevice*>(&other);
        return simulated != nullptr && &simulated->a_ == &a_;
    }

  private:
    SimulatedAccessory& a_;
    bool open_ = false;
};

// The bus the simulated accessories are plugged into; lists those plugged in.
class SimulatedBus : public DeviceEnumerator {
  public:
    void attach(SimulatedAccessory& accessory) {
        std::lock_guard<std::mutex> lock(mutex_);
        attached_.push_back(&accessory);
    }
    int32_t listDevices(AccessoryDeviceList* devices) override {
        std::lock_guard<std::mutex> lock(mutex_);
        if (devices != nullptr) {
            devices->clear();
        }
        int32_t count = 0;
        for (SimulatedAccessory* accessory : attached_) {
            if (accessory->plugged()) {
                ++count;
                if (devices != nullptr) {
                    devices->push_back(std::make_unique<SimulatedAccessoryDevice>(*accessory));
                }
            }
        }
        return count;
    }

  private:
    std::mutex mutex_;
    std::vector<SimulatedAccessory*> attached_;
};
