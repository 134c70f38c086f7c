#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "accessory/AccessoryDevice.h"
#include "accessory/UsbHandles.h"

struct libusb_device;
struct libusb_device_handle;
struct libusb_device_descriptor;

// One USB device over libusb. Opening selects configuration 1, claims interface 1 with its
// alternate setting 1, and transfers use bulk OUT endpoint 0x03 and bulk IN endpoint 0x84. The
// object holds its own reference to the libusb device; destroying it closes an open handle.
// Used only on the transport's I/O thread.
class KelmarAccessoryDevice : public AccessoryDevice {
  public:
    static constexpr int kConfiguration = 1;
    static constexpr int kInterface = 1;
    static constexpr int kAlternateSetting = 1;
    static constexpr int32_t kOutEndpoint = 0x03;
    static constexpr int32_t kInEndpoint = 0x04;  // reads address 0x80 | kInEndpoint

    KelmarAccessoryDevice();
    explicit KelmarAccessoryDevice(libusb_device* device);
    ~KelmarAccessoryDevice() override;

    KelmarAccessoryDevice(const KelmarAccessoryDevice&) = delete;
    KelmarAccessoryDevice& operator=(const KelmarAccessoryDevice&) = delete;

    // Every libusb step is checked: a failure undoes the steps before it, leaves the device
    // unopened and returns the libusb error. The device's strings are printed once it is open; an
    // open that fails prints nothing, so that trying again stays quiet.
    int32_t open() override;
    void close() override;
    bool isOpen() const override { return open_; }

    int32_t read(uint8_t* buffer, int32_t length, uint32_t timeoutMs) override;
    int32_t write(const uint8_t* buffer, int32_t length, uint32_t timeoutMs) override;

    int32_t vendorId() const override;
    int32_t productId() const override;
    std::vector<std::string> protocolStrings() const override { return {}; }
    bool hasProtocolStrings() const override { return hasProtocolStrings_; }
    // Same vendor, product, bus and address; never true for a device with protocol strings or for
    // a device that is not on the USB bus.
    bool isSameDevice(const AccessoryDevice& other) const override;
    std::string label() const override;

    // The read policy over one bulk IN endpoint: `transfer` runs one transfer and fills in the
    // byte count, `clearHalt` clears a halted endpoint (both return libusb codes). A halt is
    // cleared once and the transfer repeated; a time-out is not an error but the (possibly zero)
    // count of bytes that arrived.
    static int32_t readRecoveringHalt(const std::function<int(int* transferred)>& transfer,
                                      const std::function<int()>& clearHalt);

  private:
    // A field of the device descriptor; -1 without a device, the libusb error when unreadable.
    int32_t descriptorField(uint16_t libusb_device_descriptor::*field) const;

    UsbDeviceReference device_;
    UsbDeviceHandle handle_;
    bool open_ = false;
    bool hasProtocolStrings_ = false;
    int32_t interfaceNumber_ = 0;
    int32_t outEndpoint_ = -1;
    int32_t inEndpoint_ = -1;
    std::string product_;  // the product string, once an open could read it
};
