#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "accessory/AccessoryDevice.h"

// Devices of one enumeration, in bus order. Entries may be empty once a device was taken out.
using AccessoryDeviceList = std::vector<std::unique_ptr<AccessoryDevice>>;

// Where the transport finds devices: the USB bus in production (`UsbContext`), a fake or a
// simulated accessory elsewhere. Called only from the transport's I/O thread.
class DeviceEnumerator {
  public:
    virtual ~DeviceEnumerator() = default;

    // Lists the attached devices into `devices` (when given; it is replaced) and returns how many
    // were found, or -1 when the bus cannot be listed at all.
    virtual int32_t listDevices(AccessoryDeviceList* devices) = 0;
};
