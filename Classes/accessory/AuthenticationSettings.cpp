/*
 * Loads the key material from the settings store and checks its form before anyone can use it. The
 * loader only fetches the three values; the parser does all the checking, so it can be run without
 * a store. The result is complete or absent, never partly filled.
 */
#include "accessory/AuthenticationSettings.h"

#include "platform/UserDefault.h"

const char kAuthKeySetting[] = "Tavik25v2AuthKey";
const char kAuthRoundConstantSetting[] = "Tavik25v2AuthRoundConstant";
const char kAuthAddendSetting[] = "Tavik25v2AuthAddend";

namespace {
// Takes both letter cases; -1 marks any other character, as no digit is negative.
int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}
}  // namespace

std::optional<AuthenticationSecrets> parseAuthenticationSecrets(const std::string& keyDigits,
                                                                int64_t roundConstant, int64_t addend) {
    AuthenticationSecrets secrets;
    // Checks everything before the narrowing casts below, which would otherwise wrap 65536 to 0.
    // The key needs 4 digits for each of 8 words, 32 in all; the loader's -1 fails the lower
    // bounds.
    if (keyDigits.size() != 4 * secrets.key.size() || roundConstant < 0 || roundConstant > 0xFFFF ||
        addend < 0 || addend > 0xFF) {
        return std::nullopt;
    }
    for (size_t word = 0; word < secrets.key.size(); ++word) {
        uint32_t value = 0;
        for (size_t digit = 0; digit < 4; ++digit) {
            const int v = hexValue(keyDigits[4 * word + digit]);
            if (v < 0) {
                return std::nullopt;
            }
            // The first digit ends up highest: "1A2F" grows through 0x1, 0x1A and 0x1A2 to 0x1A2F.
            value = (value << 4) | static_cast<uint32_t>(v);
        }
        secrets.key[word] = static_cast<uint16_t>(value);
    }
    secrets.roundConstant = static_cast<uint16_t>(roundConstant);
    secrets.addend = static_cast<uint8_t>(addend);
    return secrets;
}

std::optional<AuthenticationSecrets> loadAuthenticationSecrets() {
    cocos2d::UserDefault* store = cocos2d::UserDefault::getInstance();
    // -1 stands for a key never stored: no default value is assumed.
    return parseAuthenticationSecrets(store->getStringForKey(kAuthKeySetting),
                                      store->getIntegerForKey(kAuthRoundConstantSetting, -1),
                                      store->getIntegerForKey(kAuthAddendSetting, -1));
}
