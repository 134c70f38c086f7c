/*
 * Enciphers and deciphers byte buffers in place, 8 bytes at a time. Each block is loaded as four
 * words, taken through the rounds and stored again. Deciphering replays the same mix values in
 * reverse order and subtracts them, so both directions must change together.
 */
#include "accessory/ChallengeCipher.h"

#include "core/ByteOrder.h"

namespace {

constexpr int kRounds = 16;

// With a, b and sum at 0, x = 0x1234 gives 0x2340 ^ 0x1234 ^ 0x0091 = 0x31E5.
uint16_t mix(uint16_t x, uint16_t a, uint16_t b, uint16_t sum) {
    const uint16_t left = static_cast<uint16_t>(static_cast<uint16_t>(x << 4) + a);
    const uint16_t middle = static_cast<uint16_t>(x + sum);
    const uint16_t right = static_cast<uint16_t>((x >> 5) + b);
    return static_cast<uint16_t>(left ^ middle ^ right);
}

void encipherBlock(uint8_t* block, const AuthenticationSecrets& s) {
    uint16_t w[4];
    for (int i = 0; i < 4; ++i)
        w[i] = getU16LE(block + 2 * i);
    const auto& k = s.key;
    uint16_t sum = 0;
    for (int round = 0; round < kRounds; ++round) {
        sum = static_cast<uint16_t>(sum - s.roundConstant);
        // Each word is mixed from its neighbour as just updated; only w[0] uses w[3] from the
        // round before. Reordering these lines changes the cipher.
        w[0] = static_cast<uint16_t>(w[0] + mix(w[3], k[0], k[1], sum));
        w[1] = static_cast<uint16_t>(w[1] + mix(w[0], k[2], k[3], sum));
        w[2] = static_cast<uint16_t>(w[2] + mix(w[1], k[4], k[5], sum));
        w[3] = static_cast<uint16_t>(w[3] + mix(w[2], k[6], k[7], sum));
    }
    for (int i = 0; i < 4; ++i)
        putU16LE(block + 2 * i, w[i]);
}

void decipherBlock(uint8_t* block, const AuthenticationSecrets& s) {
    uint16_t w[4];
    for (int i = 0; i < 4; ++i)
        w[i] = getU16LE(block + 2 * i);
    const auto& k = s.key;
    // The round sum of the last encipher round, then walked back one round at a time.
    uint16_t sum = static_cast<uint16_t>(0u - static_cast<uint32_t>(kRounds) * s.roundConstant);
    for (int round = 0; round < kRounds; ++round) {
        // Undone last word first, while w[2] still holds the value that enciphering mixed into
        // w[3].
        w[3] = static_cast<uint16_t>(w[3] - mix(w[2], k[6], k[7], sum));
        w[2] = static_cast<uint16_t>(w[2] - mix(w[1], k[4], k[5], sum));
        w[1] = static_cast<uint16_t>(w[1] - mix(w[0], k[2], k[3], sum));
        w[0] = static_cast<uint16_t>(w[0] - mix(w[3], k[0], k[1], sum));
        sum = static_cast<uint16_t>(sum + s.roundConstant);
    }
    for (int i = 0; i < 4; ++i)
        putU16LE(block + 2 * i, w[i]);
}

}  // namespace

void encipherBlocks(uint8_t* bytes, size_t length, const AuthenticationSecrets& secrets) {
    // A length of 20 processes the blocks at 0 and 8 and leaves bytes 16 to 19 alone.
    for (size_t at = 0; at + 8 <= length; at += 8)
        encipherBlock(bytes + at, secrets);
}

void decipherBlocks(uint8_t* bytes, size_t length, const AuthenticationSecrets& secrets) {
    for (size_t at = 0; at + 8 <= length; at += 8)
        decipherBlock(bytes + at, secrets);
}
