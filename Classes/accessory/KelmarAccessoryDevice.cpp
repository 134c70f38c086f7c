#include "accessory/KelmarAccessoryDevice.h"

#include <libusb.h>

#include <algorithm>
#include <cstdio>
#include <utility>

namespace {

// One string descriptor of a device being opened; `index` 0 means the device has none, which
// libusb reports as an error like any other unreadable string. The line printed for it once the
// device is open.
struct DeviceString {
    std::string text;
    std::string line;
};

DeviceString readStringDescriptor(libusb_device_handle* handle, uint8_t index, const char* label,
                                  const char* failure) {
    unsigned char text[100] = {};
    int length = libusb_get_string_descriptor_ascii(handle, index, text, sizeof text);
    char line[160];
    if (length < 0) {
        std::snprintf(line, sizeof line, "    %s: %d\n", failure, length);
        return {std::string(), line};
    }
    std::snprintf(line, sizeof line, "    %s: %.*s\n", label, length, reinterpret_cast<const char*>(text));
    return {std::string(reinterpret_cast<const char*>(text), static_cast<size_t>(length)), line};
}

}  // namespace

KelmarAccessoryDevice::KelmarAccessoryDevice() = default;

KelmarAccessoryDevice::KelmarAccessoryDevice(libusb_device* device)
    : device_(device != nullptr ? libusb_ref_device(device) : nullptr) {}

// Closing the handle also gives the interface back to the system; the alternate setting is left as
// it is because the device may already be gone. The handle goes before the device reference.
KelmarAccessoryDevice::~KelmarAccessoryDevice() = default;

int32_t KelmarAccessoryDevice::open() {
    if (open_) {
        return 0;
    }
    if (device_ == nullptr) {
        return -1;
    }
    libusb_device_handle* raw = nullptr;
    int result = libusb_open(device_.get(), &raw);
    UsbDeviceHandle handle(raw);
    if (result != 0 || !handle) {
        return result != 0 ? result : -1;
    }

    std::string lines;
    libusb_device_descriptor descriptor{};
    if (libusb_get_device_descriptor(device_.get(), &descriptor) == 0) {
        const DeviceString serial = readStringDescriptor(handle.get(), descriptor.iSerialNumber,
                                                         "Serial Number", "Unable to get Serial Number");
        const DeviceString maker = readStringDescriptor(handle.get(), descriptor.iManufacturer,
                                                        "Manufacturer", "Unable to get Manufacturer");
        const DeviceString product = readStringDescriptor(handle.get(), descriptor.iProduct, "Product",
                                                          "Unable to get Product Description");
        lines = serial.line + maker.line + product.line;
        product_ = product.text;
    }

    // Setting the configuration that is already active would reset the whole device and fails
    // while a kernel driver holds any of its interfaces, so it is set only when it differs.
    // Every failure below leaves by return: the handle closes itself, which also gives a claimed
    // interface back.
    int active = 0;
    result = libusb_get_configuration(handle.get(), &active);
    if (result == 0 && active != kConfiguration) {
        result = libusb_set_configuration(handle.get(), kConfiguration);
    }
    if (result == 0) {
        result = libusb_claim_interface(handle.get(), kInterface);
    }
    if (result == 0) {
        result = libusb_set_interface_alt_setting(handle.get(), kInterface, kAlternateSetting);
        if (result != 0) {
            libusb_release_interface(handle.get(), kInterface);
        }
    }
    if (result != 0) {
        return result;
    }

    std::fputs(lines.c_str(), stdout);
    handle_ = std::move(handle);
    open_ = true;
    interfaceNumber_ = kInterface;
    outEndpoint_ = kOutEndpoint;
    inEndpoint_ = kInEndpoint;
    return 0;
}

void KelmarAccessoryDevice::close() {
    if (handle_) {
        libusb_set_interface_alt_setting(handle_.get(), interfaceNumber_, 0);
        libusb_release_interface(handle_.get(), interfaceNumber_);
    }
    handle_.reset();
    open_ = false;
    interfaceNumber_ = 0;
    outEndpoint_ = 0;
    inEndpoint_ = 0;
}

int32_t KelmarAccessoryDevice::readRecoveringHalt(const std::function<int(int*)>& transfer,
                                                  const std::function<int()>& clearHalt) {
    int transferred = -1;
    int result = transfer(&transferred);
    if (result == LIBUSB_ERROR_PIPE) {
        int cleared = clearHalt();
        if (cleared != 0) {
            return cleared;
        }
        transferred = -1;
        result = transfer(&transferred);
    }
    if (result == 0 || result == LIBUSB_ERROR_TIMEOUT) {
        // A count libusb never filled in must not read as an error.
        return std::max(transferred, 0);
    }
    return result;
}

int32_t KelmarAccessoryDevice::read(uint8_t* buffer, int32_t length, uint32_t timeoutMs) {
    if (!open_) {
        return -1;
    }
    const unsigned char endpoint = static_cast<unsigned char>(LIBUSB_ENDPOINT_IN | inEndpoint_);
    return readRecoveringHalt(
        [&](int* transferred) {
            return libusb_bulk_transfer(handle_.get(), endpoint, buffer, length, transferred, timeoutMs);
        },
        [&] { return libusb_clear_halt(handle_.get(), endpoint); });
}

int32_t KelmarAccessoryDevice::write(const uint8_t* buffer, int32_t length, uint32_t timeoutMs) {
    if (!open_) {
        return -1;
    }
    int transferred = 0;
    // libusb takes a mutable pointer for both directions; an OUT transfer only reads it.
    int result = libusb_bulk_transfer(handle_.get(), static_cast<unsigned char>(outEndpoint_),
                                      const_cast<uint8_t*>(buffer), length, &transferred, timeoutMs);
    return result == 0 ? transferred : result;
}

int32_t KelmarAccessoryDevice::descriptorField(uint16_t libusb_device_descriptor::*field) const {
    if (device_ == nullptr) {
        return -1;
    }
    libusb_device_descriptor descriptor{};
    int result = libusb_get_device_descriptor(device_.get(), &descriptor);
    return result == 0 ? descriptor.*field : result;
}

int32_t KelmarAccessoryDevice::vendorId() const {
    return descriptorField(&libusb_device_descriptor::idVendor);
}

int32_t KelmarAccessoryDevice::productId() const {
    return descriptorField(&libusb_device_descriptor::idProduct);
}

bool KelmarAccessoryDevice::isSameDevice(const AccessoryDevice& other) const {
    if (hasProtocolStrings_ || other.hasProtocolStrings()) {
        return false;
    }
    const auto* usb = dynamic_cast<const KelmarAccessoryDevice*>(&other);
    if (usb == nullptr || device_ == nullptr || usb->device_ == nullptr) {
        return false;
    }
    return vendorId() == usb->vendorId() && productId() == usb->productId() &&
           libusb_get_bus_number(device_.get()) == libusb_get_bus_number(usb->device_.get()) &&
           libusb_get_device_address(device_.get()) == libusb_get_device_address(usb->device_.get());
}

std::string KelmarAccessoryDevice::label() const {
    char ids[16];
    std::snprintf(ids, sizeof ids, "%04x:%04x", vendorId() & 0xFFFF, productId() & 0xFFFF);
    char place[24] = "";
    if (device_ != nullptr) {
        std::snprintf(place, sizeof place, "USB %03u/%03u",
                      static_cast<unsigned>(libusb_get_bus_number(device_.get())),
                      static_cast<unsigned>(libusb_get_device_address(device_.get())));
    }
    // "Tavik Pro (1a2b:0007, USB 001/004)", or without a name "1a2b:0007 (USB 001/004)".
    if (product_.empty()) {
        return *place != '\0' ? std::string(ids) + " (" + place + ")" : std::string(ids);
    }
    return product_ + " (" + ids + (*place != '\0' ? std::string(", ") + place : std::string()) + ")";
}
