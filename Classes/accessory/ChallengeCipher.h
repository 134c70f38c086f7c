#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// The key material of the Q7x model's authentication. It is the device family's secret:
// it is never compiled in, never logged and never shown; the session reads it from the
// settings store and tests use a key of their own.
struct AuthenticationSecrets {
    std::array<uint16_t, 8> key{};  // k0..k7 of the 128-bit key
    uint16_t roundConstant = 0;     // subtracted from the round sum at every round
    uint8_t addend = 0;             // added to every challenge byte of the response
};

// The 64-bit block cipher of the challenge and the response: four 16-bit little-endian
// words per 8-byte block, 16 rounds, all arithmetic modulo 2^16. Blocks are independent;
// the bytes of a final partial block are left as they are.
void encipherBlocks(uint8_t* bytes, size_t length, const AuthenticationSecrets& secrets);
void decipherBlocks(uint8_t* bytes, size_t length, const AuthenticationSecrets& secrets);
