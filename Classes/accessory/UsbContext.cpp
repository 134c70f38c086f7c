/*
 * Keeps the process's one libusb context and turns the bus listing into owned device objects. A
 * caller fills a list with listDevices, then passes it to one of the two free functions, which
 * move the chosen devices out and destroy the rest. Indices refer to the filled list, so they hold
 * only until it is filled again or cleared.
 */
#include "accessory/UsbContext.h"

#include <libusb.h>

#include <algorithm>
#include <cstdio>

#include "accessory/KelmarAccessoryDevice.h"
#include "accessory/UsbHandles.h"

UsbContext& UsbContext::getInstance() {
    // Function-local so that creation is thread-safe and the release runs at process exit.
    static UsbContext instance;
    return instance;
}

// A failure is not reported here: the null context is the mark by which listDevices knows to try
// again.
UsbContext::UsbContext() {
    if (libusb_init(&context_) != 0) {
        context_ = nullptr;
    }
}

UsbContext::~UsbContext() {
    if (context_ != nullptr) {
        libusb_exit(context_);
    }
}

int32_t UsbContext::listDevices(AccessoryDeviceList* devices) {
    if (devices != nullptr) {
        devices->clear();
    }
    if (context_ == nullptr && libusb_init(&context_) != 0) {
        context_ = nullptr;
        return -1;
    }
    libusb_device** raw = nullptr;
    ssize_t found = libusb_get_device_list(context_, &raw);
    // The caller's list has already been emptied, so after a failure it holds no devices from an
    // earlier call.
    if (found < 0) {
        return -1;
    }
    // Taking ownership at once frees the raw list on every way out, also when an allocation below
    // throws.
    UsbDeviceListHandle list(raw);
    if (devices != nullptr) {
        devices->reserve(static_cast<size_t>(found));
    }
    int32_t count = 0;
    for (ssize_t i = 0; i < found; ++i) {
        libusb_device_descriptor descriptor{};
        if (libusb_get_device_descriptor(list.get()[i], &descriptor) != 0) {
            std::printf("Error getting USB descriptor.\n");
            // Skipped devices leave no gap: if the second of three cannot be read, the third lands
            // at index 1 and the count is 2.
            continue;
        }
        if (devices != nullptr) {
            devices->push_back(std::make_unique<KelmarAccessoryDevice>(list.get()[i]));
        }
        ++count;
    }
    return count;
}

std::unique_ptr<AccessoryDevice> UsbContext::freeDeviceList(AccessoryDeviceList& devices, int32_t keepIndex) {
    std::unique_ptr<AccessoryDevice> kept;
    // An index out of range keeps nothing: the whole list is destroyed and the result is null.
    if (keepIndex >= 0 && static_cast<size_t>(keepIndex) < devices.size()) {
        kept = std::move(devices[static_cast<size_t>(keepIndex)]);
    }
    devices.clear();
    return kept;
}

AccessoryDeviceList UsbContext::freeDeviceListExcept(AccessoryDeviceList& devices,
                                                     const std::vector<int32_t>& keepIndices) {
    AccessoryDeviceList kept;
    for (size_t i = 0; i < devices.size(); ++i) {
        bool keep =
            std::find(keepIndices.begin(), keepIndices.end(), static_cast<int32_t>(i)) != keepIndices.end();
        // Walking the list rather than the indices makes repeated or out-of-range indices
        // harmless: {2, 0, 2} on three devices returns devices 0 and 2.
        if (keep && devices[i]) {
            kept.push_back(std::move(devices[i]));
        }
    }
    devices.clear();
    return kept;
}
