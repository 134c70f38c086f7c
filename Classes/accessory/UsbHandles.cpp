/*
 * Wraps libusb's release calls as noexcept functions with the signatures the owning handles take
 * as deleters.
 */
#include "accessory/UsbHandles.h"

#include <libusb.h>

namespace usb_release {

void closeHandle(libusb_device_handle* handle) noexcept {
    libusb_close(handle);
}

void unrefDevice(libusb_device* device) noexcept {
    libusb_unref_device(device);
}

void freeDeviceList(libusb_device** list) noexcept {
    // The 1 also drops the list's reference on each device.
    libusb_free_device_list(list, 1);
}

}  // namespace usb_release
