#pragma once

#include <cstdint>
#include <memory>
#include <string>

class AccessPoint;

// The 64-byte access-point records of the Pro family and the J4x model.
constexpr uint32_t kSsidRecordLength = 64;
constexpr uint32_t kSsidPacketHeaderLength = 4;

enum class SsidRecordFlavour {
    Pro,       // byte 45 a mode code (1 b, 2 g, 4 n); no VHT segments
    DualBand,  // byte 45 a mode bit set, bytes 50-51 the VHT segments; empty records skipped
};

// Security and cipher of a record's security word.
void decodeSecurityWord(uint32_t word, int32_t& security, int32_t& cipher);

// The access point of record `index` of a packet, or null when the record is refused
// (bad checksum, reported on standard output; for the J4x an empty BSSID or channel).
std::unique_ptr<AccessPoint> decodeSsidRecord(const uint8_t* record, uint32_t index,
                                              SsidRecordFlavour flavour);

// The scan diagnostics of the on-screen log, level 8.
void logScanDiagnostic(const std::string& line);
void logSsidSeparator();
