#pragma once

#include <cstdint>
#include <string>

// Spectrum packets of the models that sweep one band per packet (the dual-band models
// and the sub-GHz model): AA, type 5 with the segment in bits 3-0, a band byte, one
// unread byte, then one raw byte per point. A 4-byte packet with low bits in byte 1 is
// a status packet without points.

// dBm = raw x multiplier + offset, never below floorDbm; rawNoise is the device's noise
// reading in raw units, floorDbm that reading calibrated.
struct BandCalibration {
    float multiplier = 1.0f;
    float offset = 1.0f;
    float floorDbm = -100.0f;
    float rawNoise = 0.0f;

    void set(float m, float b, uint8_t noise) {
        multiplier = m;
        offset = b;
        rawNoise = noise;
        floorDbm = static_cast<float>(noise) * m + b;
    }
};

constexpr uint32_t kSpectrumHeaderLength = 4;
constexpr uint32_t kStatusPacketLength = 4;
constexpr uint32_t kPoints2p4GHz = 256;
constexpr uint32_t kPoints5GHz = 512;

// packetLength of a type-5 packet whose sync byte and type are already checked. A status
// packet is recognised only when it is all that is available: sharing a read with the
// next packet, its byte 2 is taken as a band byte.
int32_t dualBandSpectrumLength(const uint8_t* bytes, uint32_t available);

// parseSpectrum of the dual-band models: band byte 0 is 2.4 GHz, 1 is 5 GHz.
int32_t parseDualBandSpectrum(const uint8_t* packet, uint32_t length, float* points, uint32_t capacity,
                              int32_t* count, int32_t* bandCode, uint8_t* segment,
                              const BandCalibration& band2p4, const BandCalibration& band5);

// The head of those parsers: packet, 2 bytes, sync, 3 bytes, type 5; sets the count to 0.
// Returns Decoded to go on.
int32_t checkSpectrumHead(const uint8_t* packet, uint32_t length, int32_t* count);

// True for the 4-byte status packet that parseSpectrum answers with no points.
inline bool isSpectrumStatusPacket(const uint8_t* packet, uint32_t length) {
    return length == kStatusPacketLength && (packet[1] & 0x07) == 1;
}

// Writes `pointCount` calibrated points from packet byte 4 on.
void convertSpectrumPoints(const uint8_t* packet, uint32_t pointCount, const BandCalibration& calibration,
                           float* points);

// The calibration lines of the dual-band models' descriptions.
std::string dualBandCalibrationLines(const BandCalibration& band2p4, const BandCalibration& band5);
