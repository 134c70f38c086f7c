#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "accessory/DeviceEnumerator.h"

struct libusb_context;

// The process-wide libusb context and the enumeration of the USB bus. Created on first use and
// released at process exit, which must come after the transport's I/O thread has ended.
class UsbContext : public DeviceEnumerator {
  public:
    static UsbContext& getInstance();

    // One `KelmarAccessoryDevice` per attached USB device whose descriptor can be read, in bus
    // order; -1 when libusb is unavailable or the bus cannot be listed. Without a context, every
    // call tries to initialise libusb again, so a bus that appears later is found.
    int32_t listDevices(AccessoryDeviceList* devices) override;

    // Destroys every device of `devices` but the one at `keepIndex` (-1 keeps none), leaves the
    // list empty and hands back the kept device.
    static std::unique_ptr<AccessoryDevice> freeDeviceList(AccessoryDeviceList& devices, int32_t keepIndex);
    // The same for a set of indices; the kept devices come back in list order. An empty set
    // destroys everything.
    static AccessoryDeviceList freeDeviceListExcept(AccessoryDeviceList& devices,
                                                    const std::vector<int32_t>& keepIndices);

    UsbContext(const UsbContext&) = delete;
    UsbContext& operator=(const UsbContext&) = delete;

  private:
    UsbContext();
    ~UsbContext() override;

    libusb_context* context_ = nullptr;
};
