/*
 * Turns plain values into the byte packets that the accessory models send. Most encoders get a
 * zero-filled buffer from header(), which sets the sync byte and packet type, and then write their
 * fields at fixed offsets, so untouched bytes stay 0. Scan results take one of two paths: access
 * points become 64-byte records packed into an SSID packet, or captured frames become a scan block
 * that is cut into fragments with checksums. The functions keep no state between calls.
 */
#include "encoders/PacketEncoders.h"

#include <algorithm>
#include <cmath>

#include "accessory/AccessoryProtocol.h"
#include "accessory/AccessoryProtocolTavik25_v2.h"
#include "accessory/PacketFields.h"
#include "core/AccessPoint.h"

namespace {

// The type takes the top three bits and `low` the other five. Masking `low` keeps an oversized
// value from changing the type.
uint8_t typeByte(PacketType type, uint8_t low = 0) {
    return static_cast<uint8_t>((static_cast<uint8_t>(type) << 5) | (low & 0x1F));
}

// Bit 4 carries the flag and bits 0 to 3 the segment: segment 5 with the flag set gives low bits
// 0x15. A segment above 15 loses its upper bits.
uint8_t segmentByte(PacketType type, uint8_t segment, bool flag = false) {
    return typeByte(type, static_cast<uint8_t>((flag ? 0x10 : 0) | (segment & 0x0F)));
}

Packet header(size_t length, PacketType type, uint8_t low = 0) {
    Packet packet(length, 0);
    packet[0] = kPacketSync;
    packet[1] = typeByte(type, low);
    return packet;
}

// The packet must already hold at + count bytes, because this overwrites and never grows it.
void putRaw(Packet& packet, size_t at, size_t count, const std::vector<uint8_t>& raw) {
    std::copy_n(raw.begin(), std::min(count, raw.size()), packet.begin() + static_cast<std::ptrdiff_t>(at));
}

// The models report a running scan in different places, so the caller fills either the low bits of
// byte 1 or byte 3 and passes 0 for the other.
Packet ssidPacket(const std::vector<std::array<uint8_t, kSsidRecordLength>>& records, uint8_t statusBit1,
                  uint8_t statusByte3) {
    // The count has a single byte, so records after the 255th are left out.
    const size_t count = std::min<size_t>(records.size(), 255);
    Packet packet = header(kSsidPacketHeaderLength + kSsidRecordLength * count, PacketType::SsidRecordsPacket,
                           statusBit1);
    packet[2] = static_cast<uint8_t>(count);
    packet[3] = statusByte3;
    for (size_t i = 0; i < count; ++i) {
        std::copy(
            records[i].begin(), records[i].end(),
            packet.begin() + static_cast<std::ptrdiff_t>(kSsidPacketHeaderLength + kSsidRecordLength * i));
    }
    return packet;
}

// Writes up to byte 52, so the packet needs at least 53 bytes; the callers allocate 56 and 72.
// Flags are sent as 0x53 for yes and 0 for no, unlike the 1 and 0 of the Tavik and TavikPro
// packets.
void putDualBandFields(Packet& p, const DualBandDeviceInfoFields& f, ModelCode model) {
    p[2] = productCodeOf(model);
    p[3] = f.version;
    p[4] = f.candidate;
    p[8] = f.ssidScan ? 0x53 : 0;
    p[9] = f.band2p4 ? 0x53 : 0;
    p[10] = f.band5 ? 0x53 : 0;
    std::copy(f.siliconId.begin(), f.siliconId.end(), p.begin() + 12);
    putF32BE(p.data() + 24, f.multiplier2p4);
    putF32BE(p.data() + 28, f.offset2p4);
    p[36] = f.rawNoise2p4;
    putF32BE(p.data() + 40, f.multiplier5);
    putF32BE(p.data() + 44, f.offset5);
    p[52] = f.rawNoise5;
}

}  // namespace

Packet encodeAck() {
    return header(3, PacketType::AckPacket);
}

Packet encodeStopReply() {
    return header(4, PacketType::StopReplyPacket);
}

// The low bit of byte 1 is set here, with no points behind it, and the length is 4 bytes.
Packet encodeSpectrumStatus() {
    return header(4, PacketType::SpectrumPacket, 0x01);
}

Packet encodeTavikDeviceInfo(const TavikDeviceInfoFields& f) {
    Packet p = header(68, PacketType::DeviceInfoPacket);
    p[2] = productCodeOf(ModelCode::Tavik);
    p[3] = f.version;
    p[4] = f.candidate;
    p[6] = f.triggerCount;
    p[7] = f.sampleRateMsps;
    p[8] = f.spectrum ? 1 : 0;
    p[9] = f.power ? 1 : 0;
    p[10] = f.fpgaProtocol;
    p[11] = f.fpgaVersion;
    // Eight floats from byte 12 end at byte 43, right before the power multiplier at 44.
    for (size_t i = 0; i < f.attenuation.size(); ++i) {
        putF32BE(p.data() + 12 + 4 * i, f.attenuation[i]);
    }
    putF32BE(p.data() + 44, f.powerMultiplier);
    putF32BE(p.data() + 48, f.powerOffset);
    putF32BE(p.data() + 52, f.spectrumMultiplier);
    putF32BE(p.data() + 56, f.spectrumOffset);
    putU32BE(p.data() + 60, f.deviceInfoWord);
    p[64] = f.rawNoise;
    return p;
}

Packet encodeTavikSpectrum(uint8_t segment, const std::vector<uint8_t>& raw) {
    Packet p = header(52, PacketType::SpectrumPacket);
    // Replaces the type byte written by header() with one that also holds the segment.
    p[1] = segmentByte(PacketType::SpectrumPacket, segment);
    putRaw(p, 2, 50, raw);
    return p;
}

Packet encodeTavikPowerTrace(uint8_t segment, bool triggered, const std::vector<uint8_t>& raw) {
    Packet p = header(62, PacketType::PowerTracePacket);
    p[1] = segmentByte(PacketType::PowerTracePacket, segment, triggered);
    putRaw(p, 2, 40, raw);
    return p;
}

Packet encodeTavik2DeviceInfo(const Tavik2DeviceInfoFields& f) {
    Packet p = header(60, PacketType::DeviceInfoPacket);
    p[2] = productCodeOf(ModelCode::TavikPro);
    p[3] = f.version;
    p[4] = f.candidate;
    p[5] = f.rfCount;
    p[6] = f.triggerCount;
    p[7] = f.sampleRateMsps;
    p[8] = f.spectrum ? 1 : 0;
    p[9] = f.power ? 1 : 0;
    p[14] = f.fpgaProtocol;
    p[15] = f.fpgaVersion;
    // The 17 id bytes fill 16 to 32; bytes 33 to 35 stay 0 before the floats start at 36.
    std::copy(f.siliconId.begin(), f.siliconId.end(), p.begin() + 16);
    putF32BE(p.data() + 36, f.powerMultiplier);
    putF32BE(p.data() + 40, f.powerOffset);
    putF32BE(p.data() + 44, f.spectrumMultiplier);
    putF32BE(p.data() + 48, f.spectrumOffset);
    p[56] = f.rawNoise;
    return p;
}

Packet encodeTavik2Spectrum(const std::vector<uint8_t>& raw) {
    Packet p = header(260, PacketType::SpectrumPacket);
    putRaw(p, 4, 256, raw);
    return p;
}

Packet encodeTavik2PowerTrace(uint8_t segment, bool triggered, const std::vector<uint8_t>& raw) {
    Packet p = header(1254, PacketType::PowerTracePacket);
    p[1] = segmentByte(PacketType::PowerTracePacket, segment, triggered);
    // The samples fill bytes 4 to 1003, and the remaining 250 bytes of the packet stay 0.
    putRaw(p, 4, 1000, raw);
    return p;
}

Packet encodeTavik2SsidRecords(const std::vector<std::array<uint8_t, kSsidRecordLength>>& records,
                               bool scanRunning) {
    return ssidPacket(records, 0, scanRunning ? 1 : 0);
}

// Security and cipher set separate bits, so they combine freely: security 4 with cipher 2 gives
// 0x00400004. Values without a case add no bit.
uint32_t securityWordFor(int32_t security, int32_t cipher) {
    // Only when both are unknown is the word all ones; with one of them known, the known part is
    // encoded alone.
    if (security == -1 && cipher == -1) {
        return 0xFFFFFFFF;
    }
    // Security 0 drops the cipher, so the word is 0 whatever cipher was passed.
    if (security == 0) {
        return 0;
    }
    uint32_t word = 0;
    switch (security) {
        case 1:
            word |= 1u << 20;
            break;
        case 3:
            word |= 1u << 21;
            break;
        case 4:
            word |= 1u << 22;
            break;
        case 2:
            word |= 1u << 0;
            break;
    }
    switch (cipher) {
        case 1:
            word |= 1u << 1;
            break;
        case 2:
            word |= 1u << 2;
            break;
        case 3:
            word |= (1u << 1) | (1u << 2);
            break;
    }
    return word;
}

std::array<uint8_t, kSsidRecordLength> encodeSsidRecord(const AccessPoint& ap, SsidRecordFlavour flavour) {
    std::array<uint8_t, kSsidRecordLength> r{};
    r[1] = static_cast<uint8_t>(ap.channel);
    // Rounding comes first, then the signed value is stored as two's complement: -55 becomes
    // 0xFFC9, high byte first.
    putU16BE(r.data() + 2, static_cast<uint16_t>(static_cast<int16_t>(std::lround(ap.rssi))));
    std::copy(ap.bssid.begin(), ap.bssid.end(), r.begin() + 4);
    uint16_t widthCode = 0;
    switch (ap.channelWidth) {
        case 10:
            widthCode = 1;
            break;
        case 20:
            widthCode = 2;
            break;
        case 40:
        case 80:
        case 160:
            widthCode = 3;  // wider VHT channels are told by their centre segments
            break;
    }
    const uint16_t secondary = ap.secondaryChannel == 1 ? 1 : ap.secondaryChannel == 2 ? 2 : 0;
    // The width code sits above the secondary channel: 40 MHz with secondary 2 gives 0x0C00 |
    // 0x0200 = 0x0E00. A width without a case leaves the code 0.
    putU16BE(r.data() + 10, static_cast<uint16_t>((widthCode << 10) | (secondary << 8)));
    r[12] = std::min<uint8_t>(ap.ssidLength, AccessPoint::kMaxSsidLength);
    // The name starts at byte 13 and the modes sit at byte 45, which leaves room for 32
    // characters.
    std::copy_n(ap.ssid.begin(), r[12], r.begin() + 13);
    // The dual-band flavour keeps every mode bit, while the other flavour has a single code, so
    // the newest of n, g and b wins and the rest are lost.
    if (flavour == SsidRecordFlavour::DualBand) {
        r[45] = ap.protocols & 0x1F;
        r[50] = static_cast<uint8_t>(ap.channelSegment1);
        r[51] = static_cast<uint8_t>(ap.channelSegment2);
    } else {
        r[45] = (ap.protocols & AccessPoint::Protocol80211n)   ? 4
                : (ap.protocols & AccessPoint::Protocol80211g) ? 2
                : (ap.protocols & AccessPoint::Protocol80211b) ? 1
                                                               : 0;
    }
    // The band flag is the reverse of the field: band 1 is written as 0, anything else as 1.
    r[46] = ap.band == 1 ? 0 : 1;
    // Codes 0 and 1 are swapped between the access point and the record, and an unknown type is
    // written as 3.
    switch (ap.networkType) {
        case 1:
            r[47] = 0;
            break;
        case 0:
            r[47] = 1;
            break;
        case 2:
            r[47] = 2;
            break;
        default:
            r[47] = 3;
    }
    putU32BE(r.data() + 52, securityWordFor(ap.security, ap.cipher));
    putU32BE(r.data() + 56, ap.maxDataRate);
    // This has to stay the last step, as any later change to the record would break the checksum.
    // A sum of 0x30 over the first 63 bytes gives 0xD0; a sum of 0 gives 0x100, which the cast
    // turns into 0.
    uint8_t sum = 0;
    for (size_t i = 0; i + 1 < r.size(); ++i) {
        sum = static_cast<uint8_t>(sum + r[i]);
    }
    r[63] = static_cast<uint8_t>(0x100 - sum);  // all 64 bytes add up to 0
    return r;
}

Packet encodeTavik25DeviceInfo(const DualBandDeviceInfoFields& fields) {
    Packet p = header(56, PacketType::DeviceInfoPacket);
    putDualBandFields(p, fields, ModelCode::TavikJ4x);
    return p;
}

Packet encodeDualBandSpectrum(uint8_t band, uint8_t segment, const std::vector<uint8_t>& raw) {
    // Any band other than 1 is treated as 2.4 GHz, here and in byte 2, so the point count and the
    // band byte agree.
    const size_t points = band == 1 ? 512 : 256;
    Packet p = header(4 + points, PacketType::SpectrumPacket);
    p[1] = segmentByte(PacketType::SpectrumPacket, segment);
    p[2] = band == 1 ? 1 : 0;
    putRaw(p, 4, points, raw);
    return p;
}

Packet encodeTavik25SsidRecords(const std::vector<std::array<uint8_t, kSsidRecordLength>>& records,
                                bool scanRunning) {
    // Records after the 20th are dropped, so a longer list must be split by the caller.
    std::vector<std::array<uint8_t, kSsidRecordLength>> first(
        records.begin(), records.begin() + static_cast<std::ptrdiff_t>(std::min<size_t>(records.size(), 20)));
    return ssidPacket(first, scanRunning ? 1 : 0, 0);
}

Packet encodeTavik25v2DeviceInfo(const DualBandDeviceInfoFields& fields,
                                 const std::array<uint8_t, 16>& challenge,
                                 const AuthenticationSecrets& secrets) {
    Packet p = header(72, PacketType::DeviceInfoPacket);
    putDualBandFields(p, fields, ModelCode::TavikQ7x);
    std::copy(challenge.begin(), challenge.end(), p.begin() + 56);
    // Only the 16 challenge bytes are enciphered, in place; the device fields before them stay
    // plain.
    encipherBlocks(p.data() + 56, challenge.size(), secrets);
    return p;
}

// The addend goes in before enciphering, and the sum wraps at 256: 0xF0 plus an addend of 0x20
// gives 0x10. The 4 header bytes stay plain, and the 20 in the second one equals the full length.
Packet expectedAuthResponse(const std::array<uint8_t, 16>& challenge, const AuthenticationSecrets& secrets) {
    Packet p = {kPacketSync, 20, 0, 0};
    for (uint8_t byte : challenge) {
        p.push_back(static_cast<uint8_t>(byte + secrets.addend));
    }
    encipherBlocks(p.data() + 4, challenge.size(), secrets);
    return p;
}

Packet encodeAuthReply(bool accepted) {
    Packet p = header(4, PacketType::AuthReplyPacket);
    p[2] = accepted ? 0x53 : 0x00;
    return p;
}

Packet encodeValueReply(float value) {
    Packet p = header(4, PacketType::ValueReplyPacket);
    // The limits are applied before the cast because converting an out-of-range float to an
    // integer is undefined. NaN compares false and passes through clamp, so the next line turns it
    // into 0. A value of 3.7 is sent as 3700, or 0x0E74.
    const float thousandths = std::clamp(std::round(value * 1000.0f), 0.0f, 65535.0f);
    putU16BE(p.data() + 2, static_cast<uint16_t>(std::isnan(thousandths) ? 0.0f : thousandths));
    return p;
}

std::vector<uint8_t> encodeScanBlock(const std::vector<BeaconCapture>& captures) {
    std::vector<uint8_t> block(28, 0);
    block[0] = 1;  // block format
    for (const BeaconCapture& capture : captures) {
        std::vector<uint8_t> record(84, 0);
        record[8] = capture.channel;
        putI32LE(record.data() + 32, capture.rssiDbm);
        // The frame length lets a reader find the next record, since frames vary in size and
        // follow their headers without padding.
        putU16LE(record.data() + 82, static_cast<uint16_t>(capture.frame.size()));
        block.insert(block.end(), record.begin(), record.end());
        block.insert(block.end(), capture.frame.begin(), capture.frame.end());
    }
    // Written last because it needs the finished size, without the 28 header bytes: one 100-byte
    // frame gives 84 + 100 = 184.
    putU32LE(block.data() + 24, static_cast<uint32_t>(block.size() - 28));
    return block;
}

// A null payload is passed with length 0 to announce a scan that has nothing to deliver yet; the
// packet is then the 8 header bytes alone.
Packet encodeScanFragment(uint8_t index, uint8_t count, const uint8_t* payload, uint16_t length,
                          bool scanRunning) {
    Packet p = header(8, PacketType::SsidRecordsPacket, scanRunning ? 1 : 0);
    p[2] = index;
    p[3] = count;
    putU16LE(p.data() + 4, length);
    putU16LE(p.data() + 6, crc16(payload, length));
    p.insert(p.end(), payload, payload + length);
    return p;
}

// The fragment size is forced to at least 1, which avoids dividing by zero. The count rounds up:
// 25,000 bytes at 10,000 each give fragments of 10,000, 10,000 and 5,000. An empty block still
// yields one empty fragment.
std::vector<Packet> encodeScanFragments(const std::vector<uint8_t>& block, uint32_t maxPayload,
                                        bool scanRunning) {
    const uint32_t size =
        std::clamp<uint32_t>(maxPayload, 1, AccessoryProtocolTavik25_v2::kMaxFragmentPayload);
    const size_t count = std::max<size_t>(1, (block.size() + size - 1) / size);
    std::vector<Packet> fragments;
    // Index and count are single bytes, so at most 255 fragments are made and the rest of the
    // block is not sent.
    for (size_t i = 0; i < count && i < 255; ++i) {
        const size_t at = i * size;
        // The inner minimum keeps the unsigned subtraction from wrapping below zero.
        const size_t length = std::min<size_t>(size, block.size() - std::min(at, block.size()));
        fragments.push_back(
            encodeScanFragment(static_cast<uint8_t>(i), static_cast<uint8_t>(std::min<size_t>(count, 255)),
                               block.data() + at, static_cast<uint16_t>(length), scanRunning));
    }
    return fragments;
}

// Uses the same offsets as the 2.4 GHz part of the dual-band packet, with bytes 8 and 9 naming the
// supported ranges instead of scan and band.
Packet encodeTavikS1GDeviceInfo(const S1GDeviceInfoFields& f) {
    Packet p = header(40, PacketType::DeviceInfoPacket);
    p[2] = productCodeOf(ModelCode::TavikS1G);
    p[3] = f.version;
    p[4] = f.candidate;
    p[8] = f.m6x ? 0x53 : 0;
    p[9] = f.m3x ? 0x53 : 0;
    std::copy(f.siliconId.begin(), f.siliconId.end(), p.begin() + 12);
    putF32BE(p.data() + 24, f.multiplier);
    putF32BE(p.data() + 28, f.offset);
    p[36] = f.rawNoise;
    return p;
}

Packet encodeTavikS1GSpectrum(uint8_t segment, const std::vector<uint8_t>& raw) {
    Packet p = header(260, PacketType::SpectrumPacket);
    p[1] = segmentByte(PacketType::SpectrumPacket, segment);
    putRaw(p, 4, 256, raw);
    return p;
}
