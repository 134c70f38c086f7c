#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>

class AccessoryDevice;

// Which USB devices are accessories of the family: the family's vendor id with the USB product id of
// a registered model. The vendor id is the user's setting "accessoryVendorId" and has no default: until it is
// set, no USB device matches. Set from any thread; `matches` runs on the transport's I/O thread.
class AccessoryDeviceFilter {
  public:
    // The settings-store key, without configuration prefix.
    static constexpr const char* kVendorIdKey = "accessoryVendorId";

    // The vendor id as `lsusb` prints it before the colon: exactly four hexadecimal digits, in
    // either case, optionally after "0x" and surrounded by white space. Anything else is no id.
    static std::optional<uint16_t> parseVendorId(const std::string& text);
    // The vendor id kept in the settings store under `kVendorIdKey`, as text such as "1a2b". A
    // value that is not a vendor id counts as none and is reported on standard output.
    static std::optional<uint16_t> storedVendorId();

    void setVendorId(std::optional<uint16_t> vendorId);
    std::optional<uint16_t> vendorId() const;

    // The device's vendor id is the configured one and its product id is one of the family's.
    bool matches(const AccessoryDevice& device) const;

  private:
    // -1 while no vendor id is configured.
    std::atomic<int32_t> vendorId_{-1};
};
