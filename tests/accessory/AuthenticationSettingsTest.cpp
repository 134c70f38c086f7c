/*
 * Checks that the authentication secrets are accepted only when key, round constant and addend are
 * all present and in range. One test feeds the parser directly, the other writes the three
 * settings to a store in a temporary directory and loads them from there.
 */
#include "accessory/AuthenticationSettings.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <string>

#include "ProtocolTestSupport.h"
#include "platform/UserDefault.h"

namespace {

using cocos2d::UserDefault;

// The key is 32 hexadecimal digits in either case, and the numbers must fit 16 and 8 bits. A
// setting that was never stored arrives as -1.
TEST(AuthenticationSettings, ParsesOnlyWholeWellFormedKeyMaterial) {
    const std::string key = "0123456789abcdefFEDCBA9876543210";
    const auto secrets = parseAuthenticationSecrets(key, 0x9E37, 0x5A);
    ASSERT_TRUE(secrets.has_value());
    EXPECT_EQ(secrets->key, testSecrets().key);
    EXPECT_EQ(secrets->roundConstant, 0x9E37);
    EXPECT_EQ(secrets->addend, 0x5A);
    struct Case {
        const char* name;
        std::string key;
        int64_t round, addend;
    };
    const Case refused[] = {
        {"no key", "", 1, 1},
        {"key one digit short", key.substr(1), 1, 1},
        {"key one digit long", key + "0", 1, 1},
        {"not hexadecimal", "0123456789abcdefFEDCBA987654321g", 1, 1},
        {"round constant never stored", key, -1, 1},
        {"round constant above 16 bits", key, 0x10000, 1},
        {"addend never stored", key, 1, -1},
        {"addend above 8 bits", key, 1, 256},
    };
    for (const Case& c : refused) {
        EXPECT_FALSE(parseAuthenticationSecrets(c.key, c.round, c.addend).has_value()) << c.name;
    }
}

TEST(AuthenticationSettings, ReadsTheStoreAndHasNoDefault) {
    char pattern[] = "/tmp/tavik-auth-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string root = pattern;
    // The store is a singleton, so it is dropped before the environment changes; the next access
    // then opens one below the temporary directory instead of the user's own.
    UserDefault::destroyInstance();
    setenv("HOME", root.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (root + "/config").c_str(), 1);
    EXPECT_FALSE(loadAuthenticationSecrets().has_value()) << "a fresh store holds no key";
    UserDefault* store = UserDefault::getInstance();
    store->setStringForKey(kAuthKeySetting, "0123456789ABCDEFFEDCBA9876543210");
    store->setIntegerForKey(kAuthRoundConstantSetting, 0x9E37);
    EXPECT_FALSE(loadAuthenticationSecrets().has_value()) << "the addend is missing";
    store->setIntegerForKey(kAuthAddendSetting, 0x5A);
    const auto secrets = loadAuthenticationSecrets();
    ASSERT_TRUE(secrets.has_value());
    EXPECT_EQ(secrets->key, testSecrets().key);
    EXPECT_EQ(secrets->roundConstant, testSecrets().roundConstant);
    EXPECT_EQ(secrets->addend, testSecrets().addend);
    // Closed before its directory is removed, so later users of the singleton start anew.
    UserDefault::destroyInstance();
    std::system(("rm -rf '" + root + "'").c_str());
}

}  // namespace
