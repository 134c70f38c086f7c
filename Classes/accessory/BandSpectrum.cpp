/*
 * Measures, checks and converts spectrum packets that carry one band each. The length function
 * tells a stream reader how many bytes to take; the parser then checks the head, picks points and
 * calibration by the band byte, and converts. The head check and the conversion also stand alone,
 * for a model with a single band.
 */
#include "accessory/BandSpectrum.h"

#include "accessory/LevelScale.h"
#include "accessory/PacketFields.h"

int32_t dualBandSpectrumLength(const uint8_t* bytes, uint32_t available) {
    if (available == kStatusPacketLength && (bytes[1] & 0x07) != 0) {
        return static_cast<int32_t>(kStatusPacketLength);
    }
    // The band byte at index 2 decides the length, so nothing can be said before it has arrived.
    if (available < 3) {
        return PacketLengthResult::NeedMore;
    }
    uint32_t length;
    switch (bytes[2]) {
        case 0:
            length = kSpectrumHeaderLength + kPoints2p4GHz;
            break;
        case 1:
            length = kSpectrumHeaderLength + kPoints5GHz;
            break;
        default:
            // An unknown band gives no length to skip by, so the buffered bytes cannot be split
            // into packets.
            return PacketLengthResult::DropBuffer;
    }
    // available may run past this packet; only its own 260 or 516 bytes are reported.
    return available < length ? PacketLengthResult::NeedMore : static_cast<int32_t>(length);
}

// Sync is judged as soon as 2 bytes exist, so a 2-byte packet with a wrong first byte is BadSync
// and not TooShort.
int32_t checkSpectrumHead(const uint8_t* packet, uint32_t length, int32_t* count) {
    if (packet == nullptr) {
        return ProtocolResult::NoBuffer;
    }
    if (length < 2) {
        return ProtocolResult::TooShort;
    }
    if (packet[0] != kPacketSync) {
        return ProtocolResult::BadSync;
    }
    if (length < 3) {
        return ProtocolResult::TooShort;
    }
    if (packetTypeOf(packet[1]) != PacketType::SpectrumPacket) {
        return ProtocolResult::WrongType;
    }
    // Zeroed only once the head is accepted: a head error leaves the caller's count alone, while a
    // later failure leaves it at 0.
    if (count != nullptr) {
        *count = 0;
    }
    return ProtocolResult::Decoded;
}

// Checks nothing itself: the caller must have made sure of 4 + pointCount packet bytes and room
// for pointCount floats.
void convertSpectrumPoints(const uint8_t* packet, uint32_t pointCount, const BandCalibration& calibration,
                           float* points) {
    for (uint32_t i = 0; i < pointCount; ++i) {
        points[i] = spectrumLevel(packet[kSpectrumHeaderLength + i], calibration.multiplier,
                                  calibration.offset, calibration.floorDbm);
    }
}

int32_t parseDualBandSpectrum(const uint8_t* packet, uint32_t length, float* points, uint32_t capacity,
                              int32_t* count, int32_t* bandCode, uint8_t* segment,
                              const BandCalibration& band2p4, const BandCalibration& band5) {
    int32_t head = checkSpectrumHead(packet, length, count);
    if (head != ProtocolResult::Decoded) {
        return head;
    }
    if (isSpectrumStatusPacket(packet, length)) {
        return ProtocolResult::Decoded;
    }
    uint32_t pointCount;
    int32_t code;
    const BandCalibration* calibration;
    switch (packet[2]) {
        case 0:
            pointCount = kPoints2p4GHz;
            code = SpectrumBandCode::Band2p4GHz;
            calibration = &band2p4;
            break;
        case 1:
            pointCount = kPoints5GHz;
            code = SpectrumBandCode::Band5GHz;
            calibration = &band5;
            break;
        // An unknown band is refused before the sizes are compared, as it has no point count.
        default:
            return ProtocolResult::NotSupported;
    }
    // For 5 GHz this asks for 516 bytes and room for 512 floats; a 260-byte packet marked as band
    // 1 is too short.
    if (length < kSpectrumHeaderLength + pointCount || capacity < pointCount) {
        return ProtocolResult::TooShort;
    }
    if (points == nullptr) {
        return ProtocolResult::NoBuffer;
    }
    convertSpectrumPoints(packet, pointCount, *calibration, points);
    if (count != nullptr) {
        *count = static_cast<int32_t>(pointCount);
    }
    if (bandCode != nullptr) {
        *bandCode = code;
    }
    if (segment != nullptr) {
        *segment = packet[1] & 0x0F;
    }
    return ProtocolResult::Decoded;
}

// The raw noise is cast to int because std::to_string would print a float with six decimals,
// 161.000000 for 161.
std::string dualBandCalibrationLines(const BandCalibration& band2p4, const BandCalibration& band5) {
    std::string text;
    text += "Spectrum 2.4 Ghz (M,b): (" + fixed5(band2p4.multiplier) + "," + fixed5(band2p4.offset) + ")\n";
    text += "Noise: 2.4GHz:" + fixed5(band2p4.floorDbm) + "dBm (" +
            std::to_string(static_cast<int>(band2p4.rawNoise)) + ")\n";
    text += "Spectrum 5 Ghz (M,b): (" + fixed5(band5.multiplier) + "," + fixed5(band5.offset) + ")\n";
    text += "Noise: 5 GHz:" + fixed5(band5.floorDbm) + "dBm (" +
            std::to_string(static_cast<int>(band5.rawNoise)) + ")\n";
    return text;
}
