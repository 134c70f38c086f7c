/*
 * Checks the filter that decides which USB devices belong to the accessory family: text becomes a
 * 16-bit vendor id or nothing, the id is set on a filter, and the filter compares it and the
 * product id with those of a device. The store tests read the same text form through the cocos2d
 * UserDefault singleton, which is rebuilt for each of them over a folder of its own.
 */
#include "accessory/AccessoryDeviceFilter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "accessory/FakeAccessory.h"
#include "platform/UserDefault.h"

namespace {

TEST(AccessoryVendorId, ParsesFourHexDigitsOnly) {
    struct Case {
        const char* text;
        std::optional<uint16_t> expected;
    };
    // Whitespace around the text and a 0x prefix in either case are dropped, then exactly four hex
    // digits must remain. "-123" and "+123" have four characters, but a sign is no digit. Zero is
    // an id like another, not the missing value.
    const Case cases[] = {
        {"1a2b", 0x1a2b},        {"1A2B", 0x1a2b},        {"0x1a2b", 0x1a2b},     {" 0X00ff\n", 0x00ff},
        {"0000", 0x0000},        {"ffff", 0xffff},        {"", std::nullopt},     {"   ", std::nullopt},
        {"1a2", std::nullopt},   {"12345", std::nullopt}, {"0x", std::nullopt},   {"1a2g", std::nullopt},
        {"1a 2b", std::nullopt}, {"-123", std::nullopt},  {"+123", std::nullopt}, {"1a2b:0007", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AccessoryDeviceFilter::parseVendorId(c.text), c.expected) << '"' << c.text << '"';
    }
}

TEST(AccessoryDeviceFilter, MatchesTheConfiguredVendorWithTheFamilyProducts) {
    struct Case {
        std::optional<uint16_t> configured;
        int32_t vendor;
        int32_t product;
        bool matches;
    };
    // A vendor of -1 cut to 16 bits would equal 0xffff, so the last row needs the comparison to be
    // made at full width.
    const Case cases[] = {
        {std::nullopt, 0x1234, 7, false},  // nothing matches before the vendor id is set
        {0x1234, 0x1234, 7, true},        {0x1234, 0x1234, 10, true}, {0x1234, 0x1234, 11, true},
        {0x1234, 0x1234, 8, false},       {0x1234, 0x1234, 9, false}, {0x1234, 0x4321, 7, false},
        {0x1234, -1, 7, false},  // unreadable descriptor
        {0xffff, -1, 7, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << std::hex << c.vendor << ":" << c.product);
        AccessoryDeviceFilter filter;
        filter.setVendorId(c.configured);
        EXPECT_EQ(filter.vendorId(), c.configured);
        FakeAccessory accessory(c.vendor, c.product);
        EXPECT_EQ(filter.matches(*accessory.makeDeviceObject()), c.matches);
    }
}

TEST(AccessoryDeviceFilter, ClearingTheVendorIdMatchesNothingAgain) {
    AccessoryDeviceFilter filter;
    FakeAccessory accessory(0x1234, 7);
    auto device = accessory.makeDeviceObject();
    filter.setVendorId(0x1234);
    EXPECT_TRUE(filter.matches(*device));
    filter.setVendorId(std::nullopt);
    EXPECT_FALSE(filter.matches(*device));
}

// The store lives in a temporary configuration folder, never the user's.
class StoredVendorId : public ::testing::Test {
  protected:
    // mkdtemp fills in the pattern in place, so it must be a writable array. The singleton is
    // dropped after the variables are set, so that the next getInstance builds its store with them
    // in place.
    void SetUp() override {
        char pattern[] = "/tmp/tavik-vendor-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root_ = pattern;
        setenv("HOME", root_.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (root_ + "/config").c_str(), 1);
        cocos2d::UserDefault::destroyInstance();
    }
    void TearDown() override {
        cocos2d::UserDefault::destroyInstance();
        std::filesystem::remove_all(root_);
    }
    std::string root_;
};

TEST_F(StoredVendorId, ReadsTheTextSettingAndIgnoresAnythingElse) {
    auto* store = cocos2d::UserDefault::getInstance();
    EXPECT_EQ(AccessoryDeviceFilter::storedVendorId(), std::nullopt);  // no default

    store->setStringForKey("accessoryVendorId", "1A2b");
    EXPECT_EQ(AccessoryDeviceFilter::storedVendorId(), 0x1a2b);

    store->setStringForKey("accessoryVendorId", "12345");
    EXPECT_EQ(AccessoryDeviceFilter::storedVendorId(), std::nullopt);

    // 6699 is 0x1a2b in decimal, but a number under the key counts neither as 0x1a2b nor, by its
    // digits, as 0x6699.
    store->setIntegerForKey("accessoryVendorId", 6699);
    EXPECT_EQ(AccessoryDeviceFilter::storedVendorId(), std::nullopt);

    // Only the key without configuration prefix counts.
    store->deleteValueForKey("accessoryVendorId");
    store->setStringForKey("config0.accessoryVendorId", "1a2b");
    EXPECT_EQ(AccessoryDeviceFilter::storedVendorId(), std::nullopt);
}

}  // namespace
