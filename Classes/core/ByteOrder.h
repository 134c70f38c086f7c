/*
 * Moves integers of 16, 32 and 64 bits and 32-bit floats in and out of byte buffers by shifting.
 * The signed and float functions only reinterpret the bits and pass them to the unsigned function
 * of the same width, so the byte order is decided in the unsigned ones alone. Each put function
 * has a get function that reverses it, and the two must change together.
 */
#pragma once

#include <cstdint>
#include <cstring>

// Explicit byte order for every stored or transmitted layout: values are put
// together and taken apart byte by byte, so an image means the same on any
// compiler and host. Callers check that the range they touch is inside the buffer.

inline void putU16LE(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
inline void putU32LE(uint8_t* p, uint32_t v) {
    // The lowest byte goes first: 0x11223344 is stored as 44 33 22 11.
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<uint8_t>(v >> (8 * i));
}
inline void putU64LE(uint8_t* p, uint64_t v) {
    for (int i = 0; i < 8; ++i)
        p[i] = static_cast<uint8_t>(v >> (8 * i));
}
inline void putI32LE(uint8_t* p, int32_t v) {
    putU32LE(p, static_cast<uint32_t>(v));
}
inline void putI64LE(uint8_t* p, int64_t v) {
    putU64LE(p, static_cast<uint64_t>(v));
}
inline void putF32LE(uint8_t* p, float v) {
    uint32_t bits;
    // Copying the bits keeps the exact pattern, where a cast would convert the number: 1.0f
    // becomes 0x3F800000, stored as 00 00 80 3F.
    std::memcpy(&bits, &v, sizeof bits);
    putU32LE(p, bits);
}

inline uint16_t getU16LE(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
inline uint32_t getU32LE(const uint8_t* p) {
    uint32_t v = 0;
    // Starts at the highest byte, so each shift makes room for the next lower one.
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | p[i];
    return v;
}
inline uint64_t getU64LE(const uint8_t* p) {
    uint64_t v = 0;
    for (int i = 7; i >= 0; --i)
        v = (v << 8) | p[i];
    return v;
}
inline int32_t getI32LE(const uint8_t* p) {
    // Reinterprets the upper half of the range as negative: 0xFFFFFFFF comes back as -1.
    return static_cast<int32_t>(getU32LE(p));
}
inline int64_t getI64LE(const uint8_t* p) {
    return static_cast<int64_t>(getU64LE(p));
}
inline float getF32LE(const uint8_t* p) {
    uint32_t bits = getU32LE(p);
    float v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

inline void putU16BE(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v >> 8);
    p[1] = static_cast<uint8_t>(v);
}
inline void putU32BE(uint8_t* p, uint32_t v) {
    // The first byte takes the shift by 24, so the highest byte leads.
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<uint8_t>(v >> (8 * (3 - i)));
}
inline uint16_t getU16BE(const uint8_t* p) {
    return static_cast<uint16_t>((p[0] << 8) | p[1]);
}
inline uint32_t getU32BE(const uint8_t* p) {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v = (v << 8) | p[i];
    return v;
}
inline void putU64BE(uint8_t* p, uint64_t v) {
    for (int i = 0; i < 8; ++i)
        p[i] = static_cast<uint8_t>(v >> (8 * (7 - i)));
}
inline uint64_t getU64BE(const uint8_t* p) {
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i)
        v = (v << 8) | p[i];
    return v;
}
inline void putF32BE(uint8_t* p, float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    putU32BE(p, bits);
}
inline float getF32BE(const uint8_t* p) {
    uint32_t bits = getU32BE(p);
    float v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}
