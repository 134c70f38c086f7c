#pragma once

#include <cstdint>
#include <string>

#include "core/AccessoryProblem.h"

// The fault a (negative) libusb error of a failed open, claim or configuration stands for.
AccessoryFault accessoryFaultOfUsbError(int32_t error);

// libusb's name of the error ("LIBUSB_ERROR_ACCESS"), or the number for one it does not know.
std::string usbErrorName(int32_t error);
