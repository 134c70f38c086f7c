#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "accessory/ChallengeCipher.h"

// Where the Q7x model's key material lives: three settings-store keys without a
// configuration prefix, with no default. Without all three, well formed, the model
// cannot be authenticated and the session starts the discovery again.
//   "Tavik25v2AuthKey"            the 128-bit key as 32 hexadecimal digits, k0 first,
//                                 each word most significant digit first
//   "Tavik25v2AuthRoundConstant"  the cipher's round constant, an integer 0 to 65535
//   "Tavik25v2AuthAddend"         the response's addend, an integer 0 to 255
extern const char kAuthKeySetting[];
extern const char kAuthRoundConstantSetting[];
extern const char kAuthAddendSetting[];

// The key material from its stored forms, or none when any part is missing or malformed.
std::optional<AuthenticationSecrets> parseAuthenticationSecrets(const std::string& keyDigits,
                                                                int64_t roundConstant, int64_t addend);

// Reads the three keys from the settings store. Nothing of them is logged or shown.
std::optional<AuthenticationSecrets> loadAuthenticationSecrets();
