/*
 * Translates libusb error numbers into the application's fault kinds and into text; only missing
 * permission and a busy device are told apart, and every other number becomes a general failure to
 * open.
 */
#include "accessory/UsbErrors.h"

#include <libusb.h>

#include <cstring>

AccessoryFault accessoryFaultOfUsbError(int32_t error) {
    switch (error) {
        case LIBUSB_ERROR_ACCESS:
            return AccessoryFault::NoPermission;
        case LIBUSB_ERROR_BUSY:
            return AccessoryFault::Busy;
        default:
            return AccessoryFault::OpenFailed;
    }
}

std::string usbErrorName(int32_t error) {
    const char* name = libusb_error_name(error);
    // libusb names an error it does not know "**UNKNOWN**".
    if (name == nullptr || std::strchr(name, '*') != nullptr) {
        return "USB error " + std::to_string(error);
    }
    return name;
}
