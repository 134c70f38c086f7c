// Why an accessory that is plugged in cannot be used: the USB link and the device session report
// it, the main scene tells the user once and shows it while it lasts. The session thread, the USB
// thread and the main thread share one `AccessoryStatus`.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>

enum class AccessoryFault : int32_t {
    None = 0,
    NoPermission = 1,  // the system refuses this user the device (no udev rule)
    Busy = 2,          // another program holds the device
    NoAnswer = 3,      // opened, but the discovery goes unanswered
    OpenFailed = 4,    // any other refusal of the open, the claim or the configuration
};

struct AccessoryProblem {
    AccessoryFault fault = AccessoryFault::None;
    std::string device;    // the device as the USB layer names it, e.g. "Tavik Pro (1a2b:0007, USB 001/004)"
    std::string usbError;  // the USB layer's name for the error; empty for NoAnswer
    int32_t vendorId = -1;

    bool operator==(const AccessoryProblem& other) const {
        return fault == other.fault && device == other.device && usbError == other.usbError;
    }
    bool operator!=(const AccessoryProblem& other) const { return !(*this == other); }
};

class AccessoryStatus {
  public:
    // A problem of a present device. True when it differs from the one reported before (a new
    // device, or another fault): only then is it news for the user.
    bool report(const AccessoryProblem& problem);
    // The problem is over: the device is usable, or gone. `clearFor` clears only a problem of
    // that device.
    void clear();
    void clearFor(const std::string& device);
    AccessoryProblem problem() const;
    // Counts every reported problem that was news, from 1; 0 before the first.
    uint64_t sequence() const;

    // The device being connected, for the connection popover; empty while none is.
    void setConnectingDevice(const std::string& device);
    std::string connectingDevice() const;

  private:
    mutable std::mutex mutex_;
    AccessoryProblem problem_;
    uint64_t sequence_ = 0;
    std::string connecting_;
};
