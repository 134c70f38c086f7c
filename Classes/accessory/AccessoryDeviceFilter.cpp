/*
 * Turns the user's text setting into a vendor id and tests USB devices against it. storedVendorId
 * reads and parses the text but only returns the result; matching changes once that is passed to
 * setVendorId, which keeps it in the atomic that matches reads.
 */
#include "accessory/AccessoryDeviceFilter.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>

#include "accessory/AccessoryDevice.h"
#include "accessory/AccessoryModel.h"
#include "platform/UserDefault.h"

std::optional<uint16_t> AccessoryDeviceFilter::parseVendorId(const std::string& text) {
    auto isSpace = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    auto begin = std::find_if_not(text.begin(), text.end(), isSpace);
    // The backward search stops at begin, so text of white space alone gives an empty range, which
    // the length check rejects.
    auto end = std::find_if_not(text.rbegin(), std::string::const_reverse_iterator(begin), isSpace).base();
    std::string digits(begin, end);
    // The prefix goes before the length is checked: "0x12" leaves two digits and fails.
    if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
        digits.erase(0, 2);
    }
    if (digits.size() != 4) {
        return std::nullopt;
    }
    uint16_t value = 0;
    for (char c : digits) {
        int digit;
        if (c >= '0' && c <= '9') {
            digit = c - '0';
        } else if (c >= 'a' && c <= 'f') {
            digit = c - 'a' + 10;
        } else if (c >= 'A' && c <= 'F') {
            digit = c - 'A' + 10;
        } else {
            return std::nullopt;
        }
        // Four digits fill exactly 16 bits, so the cast loses nothing: "1a2b" gives 1, 26, 418,
        // 6699.
        value = static_cast<uint16_t>(value * 16 + digit);
    }
    return value;
}

std::optional<uint16_t> AccessoryDeviceFilter::storedVendorId() {
    cocos2d::UserDefault* store = cocos2d::UserDefault::getInstance();
    std::string text = store->getStringForKey(kVendorIdKey);
    // INT_MIN as the default marks an absent key, so an unset id prints nothing.
    if (text.empty()) {
        // A number stored by hand reads as no text; say so rather than ignore the setting silently.
        if (store->getIntegerForKey(kVendorIdKey, INT_MIN) != INT_MIN) {
            std::printf("Setting %s must be text of four hexadecimal digits, such as \"1a2b\".\n",
                        kVendorIdKey);
        }
        return std::nullopt;
    }
    std::optional<uint16_t> vendorId = parseVendorId(text);
    if (!vendorId) {
        std::printf("Setting %s is \"%s\", not four hexadecimal digits: no accessory will be opened.\n",
                    kVendorIdKey, text.c_str());
    }
    return vendorId;
}

void AccessoryDeviceFilter::setVendorId(std::optional<uint16_t> vendorId) {
    vendorId_.store(vendorId ? static_cast<int32_t>(*vendorId) : -1);
}

std::optional<uint16_t> AccessoryDeviceFilter::vendorId() const {
    int32_t value = vendorId_.load();
    if (value < 0) {
        return std::nullopt;
    }
    return static_cast<uint16_t>(value);
}

bool AccessoryDeviceFilter::matches(const AccessoryDevice& device) const {
    // Unset must be ruled out first: a device whose id cannot be read also reports a negative
    // number, which could equal -1.
    int32_t wanted = vendorId_.load();
    if (wanted < 0 || device.vendorId() != wanted) {
        return false;
    }
    return registrationOfUsbProductId(device.productId()) != nullptr;
}
