#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One attached accessory as the USB transport and the device session see it. The transport opens,
// reads and writes it on its I/O thread; the session and the packet handler only ask for its
// identity. Production devices are `KelmarAccessoryDevice` (libusb); tests and the simulated
// accessories implement the same operations without USB.
//
// Results follow the USB layer's convention: negative numbers are errors (libusb error codes for
// USB devices), -1 also meaning "not open" or "no device".
class AccessoryDevice {
  public:
    virtual ~AccessoryDevice() = default;

    // 0 once the device is open and configured (again 0 when it already was); a negative error
    // otherwise, in which case nothing stays open.
    virtual int32_t open() = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;

    // Reads up to `length` bytes, waiting at most `timeoutMs`. Returns the byte count (0 when the
    // wait ended without data) or a negative error.
    virtual int32_t read(uint8_t* buffer, int32_t length, uint32_t timeoutMs) = 0;
    // Writes up to `length` bytes within `timeoutMs`. Returns the byte count written, or a
    // negative error (a time-out is an error even if part of the data went out).
    virtual int32_t write(const uint8_t* buffer, int32_t length, uint32_t timeoutMs) = 0;

    // USB identity; negative when it cannot be read.
    virtual int32_t vendorId() const = 0;
    virtual int32_t productId() const = 0;

    // Devices reached through a transport that names accessory protocols carry the names; devices
    // found on the USB bus never do.
    virtual std::vector<std::string> protocolStrings() const = 0;
    virtual bool hasProtocolStrings() const = 0;

    // How the user is told which device is meant, e.g. "Tavik Pro (1a2b:0007, USB 001/004)": the
    // product name when an open could read it, the USB ids and the place on the bus. The same text
    // for every device object of one plugged-in device that got as far in opening.
    virtual std::string label() const { return {}; }

    // Whether `other` is the same physical device (used to tell a reconnected accessory from a
    // different one).
    virtual bool isSameDevice(const AccessoryDevice& other) const = 0;
};
