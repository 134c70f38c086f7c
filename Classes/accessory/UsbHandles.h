// Owning handles of what libusb hands out: an open device handle (closed, which also gives its
// claimed interfaces back to the system), a reference to a device (dropped) and a device list
// (freed with the references it holds).
#pragma once

#include "base/OwnedHandle.h"

struct libusb_device;
struct libusb_device_handle;

namespace usb_release {
void closeHandle(libusb_device_handle* handle) noexcept;
void unrefDevice(libusb_device* device) noexcept;
void freeDeviceList(libusb_device** list) noexcept;
}  // namespace usb_release

using UsbDeviceHandle = cocos2d::OwnedHandle<libusb_device_handle, &usb_release::closeHandle>;
using UsbDeviceReference = cocos2d::OwnedHandle<libusb_device, &usb_release::unrefDevice>;
using UsbDeviceListHandle = cocos2d::OwnedHandle<libusb_device*, &usb_release::freeDeviceList>;
