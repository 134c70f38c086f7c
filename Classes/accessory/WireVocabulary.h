#pragma once

#include <cstdint>

// The words both ends of the USB link share: packet types, command ids, the sync byte
// and the result codes of the decoders. The packet helpers and every model protocol
// use them; this header needs nothing of theirs.

// The packet type in bits 7-5 of byte 1 of every packet from the accessory.
enum class PacketType : uint8_t {
    AuthReplyPacket = 0,
    PowerTracePacket = 1,
    AckPacket = 2,
    DeviceInfoPacket = 3,
    ValueReplyPacket = 4,
    SpectrumPacket = 5,
    StopReplyPacket = 6,
    SsidRecordsPacket = 7,
};

// Byte 2 of every command to the accessory.
enum class AccessoryCommand : uint8_t {
    CommandPower = 1,
    CommandSettings = 2,
    CommandDiscover = 3,
    CommandValueRequest = 4,
    CommandSpectrum = 5,
    CommandStop = 6,
    CommandSsidScan = 7,
};

// Results of the packet decoders.
struct ProtocolResult {
    static constexpr int32_t Decoded = 0;
    static constexpr int32_t BadSync = -1;
    static constexpr int32_t TooShort = -2;  // fewer bytes than the packet needs, or too little output room
    static constexpr int32_t NoBuffer = -3;
    static constexpr int32_t WrongType = -4;
    static constexpr int32_t NotSupported = -99;
};

// Results of packetLength other than a positive length.
struct PacketLengthResult {
    static constexpr int32_t NeedMore = -1;      // keep the bytes and wait for the next transfer
    static constexpr int32_t SkipTwoBytes = -2;  // a type this model never sends
    static constexpr int32_t SkipOneByte = -3;   // no sync byte here: search again from the next byte
    static constexpr int32_t DropBuffer = -99;   // a length field out of range: nothing held can be trusted
};

// Band codes that parseSpectrum reports (not SpectrumSettings::band).
struct SpectrumBandCode {
    static constexpr int32_t Band2p4GHz = 1;
    static constexpr int32_t Band5GHz = 2;
    static constexpr int32_t BandSubGHz = 3;
};

constexpr uint8_t kPacketSync = 0xAA;
constexpr uint8_t kNoSegment = 0xFF;

inline PacketType packetTypeOf(uint8_t byte1) {
    return static_cast<PacketType>(byte1 >> 5);
}
