/*
 * Checks USB access at four levels: the read that recovers from a halted endpoint, a device object
 * with no USB device behind it, enumeration of the machine's real bus, and the freeing of device
 * lists. The halt recovery runs on scripted transfers passed in as callables, so it needs no
 * hardware. The enumeration test takes whatever the bus holds and compares several listings with
 * one another. The list tests use fake accessories, whose live-object counts show which device
 * objects were destroyed.
 */
#include <gtest/gtest.h>
#include <libusb.h>

#include <deque>
#include <vector>

#include "accessory/FakeAccessory.h"
#include "accessory/KelmarAccessoryDevice.h"
#include "accessory/UsbContext.h"

namespace {

// One scripted bulk transfer: the libusb result and the bytes it reports.
struct Transfer {
    // Zero for success or a negative libusb error code.
    int result;
    int transferred;
};

TEST(KelmarRead, HaltRecoveryAndTimeOuts) {
    struct Case {
        const char* name;
        std::vector<Transfer> transfers;
        // Result of the clear-halt callable; zero lets the read try its transfer once more.
        int clearResult;
        int32_t expected;
        // Equals the number of scripted transfers in each case, so a script is used up exactly.
        int expectedTransfers;
        int expectedClears;
    };
    const Case cases[] = {
        {"data", {{0, 64}}, 0, 64, 1, 0},
        {"time-out without data is no error", {{LIBUSB_ERROR_TIMEOUT, 0}}, 0, 0, 1, 0},
        {"time-out keeps what arrived", {{LIBUSB_ERROR_TIMEOUT, 12}}, 0, 12, 1, 0},
        {"halt cleared, second transfer succeeds", {{LIBUSB_ERROR_PIPE, 0}, {0, 7}}, 0, 7, 2, 1},
        {"halt that cannot be cleared",
         {{LIBUSB_ERROR_PIPE, 0}},
         LIBUSB_ERROR_NO_DEVICE,
         LIBUSB_ERROR_NO_DEVICE,
         1,
         1},
        {"second halt in one read is an error",
         {{LIBUSB_ERROR_PIPE, 0}, {LIBUSB_ERROR_PIPE, 0}},
         0,
         LIBUSB_ERROR_PIPE,
         2,
         1},
        {"device gone", {{LIBUSB_ERROR_NO_DEVICE, 0}}, 0, LIBUSB_ERROR_NO_DEVICE, 1, 0},
        {"overflow", {{LIBUSB_ERROR_OVERFLOW, 5}}, 0, LIBUSB_ERROR_OVERFLOW, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::deque<Transfer> script(c.transfers.begin(), c.transfers.end());
        int transfers = 0;
        int clears = 0;
        int32_t result = KelmarAccessoryDevice::readRecoveringHalt(
            [&](int* transferred) {
                ++transfers;
                // The count must be back at -1 before a retry too: after a halt the first attempt
                // has left 0 in it, and the second call checks for -1 again.
                EXPECT_EQ(*transferred, -1);  // libusb fills the count in
                Transfer t = script.front();
                script.pop_front();
                *transferred = t.transferred;
                return t.result;
            },
            [&] {
                ++clears;
                return c.clearResult;
            });
        // A time-out yields the byte count, so 12 bytes that arrived before it are returned as 12,
        // while an overflow yields its error code although 5 bytes were reported.
        EXPECT_EQ(result, c.expected);
        EXPECT_EQ(transfers, c.expectedTransfers);
        EXPECT_EQ(clears, c.expectedClears);
    }
}

TEST(KelmarDevice, WithoutUsbDeviceNothingOpensOrTransfers) {
    KelmarAccessoryDevice device;
    EXPECT_EQ(device.open(), -1);
    EXPECT_FALSE(device.isOpen());
    uint8_t buffer[4] = {};
    EXPECT_EQ(device.read(buffer, sizeof buffer, 10), -1);
    EXPECT_EQ(device.write(buffer, sizeof buffer, 10), -1);
    EXPECT_EQ(device.vendorId(), -1);
    EXPECT_EQ(device.productId(), -1);
    EXPECT_TRUE(device.protocolStrings().empty());
    EXPECT_FALSE(device.hasProtocolStrings());
    // With no USB device there is no identity to compare, so the object does not even match
    // itself.
    EXPECT_FALSE(device.isSameDevice(device));
    device.close();  // harmless when nothing is open
    EXPECT_FALSE(device.isOpen());
}

// Whatever this machine has on its bus (often nothing, or no USB at all), enumeration answers
// consistently and never crashes.
TEST(UsbContextEnumeration, CountMatchesTheListedDevices) {
    UsbContext& usb = UsbContext::getInstance();
    AccessoryDeviceList devices;
    int32_t count = usb.listDevices(&devices);
    // A negative count means enumeration failed; the list must then stay empty, and the counting
    // call must fail as well.
    if (count < 0) {
        EXPECT_TRUE(devices.empty());
        EXPECT_EQ(usb.listDevices(nullptr), -1);
        return;
    }
    ASSERT_EQ(devices.size(), static_cast<size_t>(count));
    for (const auto& device : devices) {
        ASSERT_NE(device, nullptr);
        EXPECT_FALSE(device->isOpen());
        EXPECT_FALSE(device->hasProtocolStrings());
        EXPECT_GE(device->vendorId(), 0);
    }
    // A null list asks for the count alone.
    EXPECT_EQ(usb.listDevices(nullptr), count);

    // Objects of two enumerations for one physical device are the same device.
    AccessoryDeviceList again;
    // The first list is still held here, so objects from both enumerations exist side by side.
    ASSERT_EQ(usb.listDevices(&again), count);
    for (int32_t i = 0; i < count; ++i) {
        EXPECT_TRUE(devices[i]->isSameDevice(*again[i]));
        if (i > 0) {
            EXPECT_FALSE(devices[i]->isSameDevice(*devices[0]));
        }
    }
}

TEST(UsbContextDeviceLists, FreeKeepsOnlyTheChosenDevices) {
    struct Case {
        const char* name;
        std::vector<int32_t> keep;  // one entry: freeDeviceList; otherwise freeDeviceListExcept
        // True passes keep[0] to freeDeviceList, so such a case needs one entry in keep.
        bool single;
        std::vector<int> kept;  // indices of the accessories that survive, in order
    };
    const Case cases[] = {
        {"keep none", {-1}, true, {}},
        {"keep the third", {2}, true, {2}},
        {"index past the end keeps none", {7}, true, {}},
        {"empty set destroys all", {}, false, {}},
        {"set keeps in list order", {3, 0}, false, {0, 3}},
        {"indices outside the list are ignored", {-1, 9, 1}, false, {1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared before the lists so that it is destroyed after them, and the accessories
        // outlive their device objects.
        std::vector<std::unique_ptr<FakeAccessory>> accessories;
        AccessoryDeviceList list;
        for (int i = 0; i < 4; ++i) {
            // The product id is the index, which lets a surviving device be traced to its
            // accessory.
            accessories.push_back(std::make_unique<FakeAccessory>(0x1234, i));
            list.push_back(accessories.back()->makeDeviceObject());
        }
        AccessoryDeviceList kept;
        if (c.single) {
            auto device = UsbContext::freeDeviceList(list, c.keep[0]);
            if (device) {
                kept.push_back(std::move(device));
            }
        } else {
            kept = UsbContext::freeDeviceListExcept(list, c.keep);
        }
        // Both functions empty the caller's list, whether or not a device was kept.
        EXPECT_TRUE(list.empty());
        ASSERT_EQ(kept.size(), c.kept.size());
        // Order follows the list and not the set: keeping {3, 0} gives product ids 0, 3.
        for (size_t k = 0; k < kept.size(); ++k) {
            EXPECT_EQ(kept[k]->productId(), c.kept[k]);
        }
        for (int i = 0; i < 4; ++i) {
            bool survives = std::find(c.kept.begin(), c.kept.end(), i) != c.kept.end();
            // A kept device has its one object, now owned by kept; a count of 0 proves that the
            // others were destroyed and not just dropped from the list.
            EXPECT_EQ(accessories[i]->liveObjects(), survives ? 1 : 0) << "device " << i;
        }
    }
}

}  // namespace
