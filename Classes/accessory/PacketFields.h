#pragma once

#include <cstdint>
#include <string>

#include "accessory/WireVocabulary.h"
#include "core/ByteOrder.h"

// Field helpers shared by the model protocols and the packet encoders. Callers check
// that the bytes they touch are inside the packet before they call them.

// Byte 3 of every settings command.
constexpr uint8_t kSettingsMarker = 0x53;

// Every command except the settings and a few of the Q7x model is AA 03 id.
constexpr uint32_t kShortCommandLength = 3;

inline int32_t writeShortCommand(uint8_t* buffer, uint32_t capacity, AccessoryCommand command) {
    if (buffer == nullptr || capacity < kShortCommandLength) {
        return -1;
    }
    buffer[0] = kPacketSync;
    buffer[1] = static_cast<uint8_t>(kShortCommandLength);
    buffer[2] = static_cast<uint8_t>(command);
    return static_cast<int32_t>(kShortCommandLength);
}

// The checks of the fixed-size replies (acknowledgement, stop reply), in their order.
inline int32_t checkShortReply(const uint8_t* packet, uint32_t length, uint32_t size, PacketType type) {
    if (packet == nullptr) {
        return ProtocolResult::NoBuffer;
    }
    if (length < size) {
        return ProtocolResult::TooShort;
    }
    if (packet[0] != kPacketSync) {
        return ProtocolResult::BadSync;
    }
    if (packetTypeOf(packet[1]) != type) {
        return ProtocolResult::WrongType;
    }
    return ProtocolResult::Decoded;
}

// The head of every packet decoder: packet given, `size` bytes, sync byte, type.
inline int32_t checkPacketHead(const uint8_t* packet, uint32_t length, uint32_t size, PacketType type) {
    return checkShortReply(packet, length, size, type);
}

// Bytes as lower-case hexadecimal digits, two per byte, as the silicon id is shown.
inline std::string hexDigits(const uint8_t* bytes, uint32_t count) {
    static const char kDigits[] = "0123456789abcdef";
    std::string text;
    text.reserve(count * 2);
    for (uint32_t i = 0; i < count; ++i) {
        text.push_back(kDigits[bytes[i] >> 4]);
        text.push_back(kDigits[bytes[i] & 0x0F]);
    }
    return text;
}

// A float in fixed notation with 5 decimals, as the device descriptions print them.
std::string fixed5(float value);

// "Enabled" or "Disabled".
inline const char* enabledText(bool on) {
    return on ? "Enabled" : "Disabled";
}
