/*
 * Turns the byte stream of an accessory into packets, decoded values and commands, with a
 * ModelLayout supplying the numbers that differ between models. packetLengthOf finds where a
 * packet ends, and the parse methods then check the packet again by themselves before they write
 * results. parseDeviceInfo hands a checked packet to the model's decodeDeviceInfo, which is where
 * capabilities and level scales get set; parseSpectrum and parsePowerTrace apply those scales, so
 * levels decoded earlier use the uncalibrated defaults. Segments collected over several packets
 * arrive in any order, and deinterleave sorts them once the set is whole.
 */
#include "accessory/AccessoryProtocol.h"

#include <algorithm>
#include <vector>

#include "accessory/BandSpectrum.h"
#include "accessory/PacketFields.h"
#include "accessory/SsidRecord.h"
#include "core/AccessPoint.h"

// Works on a buffer that may hold part of a packet, so each rule first makes sure that the bytes
// holding its count or length have arrived. A positive result is the full packet length and is
// returned only when that many bytes are available.
int32_t packetLengthOf(const ModelLayout& layout, const uint8_t* bytes, uint32_t available) {
    if (bytes == nullptr || available < 2) {
        return PacketLengthResult::NeedMore;
    }
    if (bytes[0] != kPacketSync) {
        return PacketLengthResult::SkipOneByte;
    }
    const PacketRule& rule = layout.packets[static_cast<size_t>(packetTypeOf(bytes[1]))];
    uint32_t length = rule.length;
    switch (rule.rule) {
        case LengthRule::NotSent:
            return PacketLengthResult::SkipTwoBytes;
        case LengthRule::Fixed:
            break;
        case LengthRule::RecordCount:
            // The limit is tested only once the fixed part is in. With fewer bytes the computed
            // length is at least rule.length, so the result is NeedMore and the test is made on a
            // later call. A limit of 0 switches the test off.
            if (rule.limit != 0 && available >= rule.length && bytes[2] > rule.limit) {
                return PacketLengthResult::DropBuffer;
            }
            if (available < 3) {
                return PacketLengthResult::NeedMore;
            }
            length = rule.length + rule.recordLength * bytes[2];
            break;
        case LengthRule::FragmentPayload: {
            if (available < 6) {
                return PacketLengthResult::NeedMore;
            }
            // The payload size is a little-endian 16-bit field in bytes 4 and 5, hence the wait
            // for 6 bytes. Unlike the record count, a limit of 0 here refuses every payload that
            // is not empty.
            const uint32_t payload = getU16LE(bytes + 4);
            if (available >= rule.length && payload > rule.limit) {
                return PacketLengthResult::DropBuffer;
            }
            length = rule.length + payload;
            break;
        }
        case LengthRule::BandSpectrum:
            return dualBandSpectrumLength(bytes, available);
        case LengthRule::SpectrumOrStatus:
            // The shorter status form is recognised by the buffer holding exactly that many bytes
            // and by a nonzero value in the low three bits of byte 1. Otherwise the packet is
            // measured by the rule's fixed length.
            if (available == kStatusPacketLength && (bytes[1] & 0x07) != 0) {
                return static_cast<int32_t>(kStatusPacketLength);
            }
            break;
    }
    return available < length ? PacketLengthResult::NeedMore : static_cast<int32_t>(length);
}

int32_t parseLevelPacket(const LevelPacketLayout& layout, PacketType type, const uint8_t* packet,
                         uint32_t length, float* values, uint32_t capacity, int32_t* count, uint8_t* segment,
                         const LevelScale& scale) {
    if (packet == nullptr) {
        return ProtocolResult::NoBuffer;
    }
    if (length < 2) {
        return ProtocolResult::TooShort;
    }
    if (packet[0] != kPacketSync) {
        return ProtocolResult::BadSync;
    }
    if (packetTypeOf(packet[1]) != type) {
        return ProtocolResult::WrongType;
    }
    // The outputs are reset only after the sync byte and type have passed, so a caller that gets
    // NoBuffer for a null packet, BadSync or WrongType finds its old count and segment untouched.
    if (count != nullptr) {
        *count = 0;
    }
    if (segment != nullptr) {
        *segment = kNoSegment;
    }
    if (values == nullptr) {
        return ProtocolResult::NoBuffer;
    }
    if (layout.length == 0) {
        return ProtocolResult::NotSupported;
    }
    // Both sizes are settled before the loop, which then runs on layout.values alone. This relies
    // on the layout keeping dataOffset + values within its length, as 2 + 50 = 52 does for a
    // 52-byte packet.
    if (length < layout.length || capacity < layout.values) {
        return ProtocolResult::TooShort;
    }
    const uint8_t* raw = packet + layout.dataOffset;
    for (uint32_t i = 0; i < layout.values; ++i) {
        values[i] = spectrumLevel(raw[i], scale.multiplier, scale.offset, scale.floorDbm);
    }
    if (count != nullptr) {
        *count = static_cast<int32_t>(layout.values);
    }
    // The segment number is the low four bits of byte 1. A layout without that field reports
    // segment 0, so a decoded packet never yields kNoSegment.
    if (segment != nullptr) {
        *segment = layout.segmentInHeader ? packet[1] & 0x0F : 0;
    }
    return ProtocolResult::Decoded;
}

AccessoryProtocol::AccessoryProtocol(const ModelLayout& layout, DeviceCapabilities beforeDeviceInfo)
    : layout_(layout), capabilities_(beforeDeviceInfo) {}

AccessoryProtocol::~AccessoryProtocol() = default;

// The base keeps its capabilities, level scales and settings sequence across a reset; a model with
// reassembly state clears it in an override.
void AccessoryProtocol::reset() {}

int32_t AccessoryProtocol::packetLength(const uint8_t* bytes, uint32_t available) const {
    return packetLengthOf(layout_, bytes, available);
}

bool AccessoryProtocol::requiresPolling() const {
    return layout_.polled;
}

// The band code is ignored: a model has one spectrum segment count for whatever band is asked
// about.
int32_t AccessoryProtocol::spectrumSegmentCount(int32_t) const {
    return layout_.spectrumSegments;
}

int32_t AccessoryProtocol::powerSegmentCount() const {
    return layout_.powerSegments;
}

int32_t AccessoryProtocol::reservedQuery1() const {
    return 0;
}

int32_t AccessoryProtocol::reservedQuery2() const {
    return 0;
}

int32_t AccessoryProtocol::parseDeviceInfo(const uint8_t* packet, uint32_t length, HardwareInfo* info) {
    const int32_t head = checkPacketHead(packet, length, packetRule(PacketType::DeviceInfoPacket).length,
                                         PacketType::DeviceInfoPacket);
    if (head != ProtocolResult::Decoded) {
        return head;
    }
    // The model code is compared before decodeDeviceInfo runs, because the field offsets there
    // hold for one model only and a foreign packet would overwrite the state with misread values.
    if (!isModel(packet[2], layout_.model)) {
        return ProtocolResult::NotSupported;
    }
    decodeDeviceInfo(packet, info);
    return ProtocolResult::Decoded;
}

bool AccessoryProtocol::startSettingsCommand(uint8_t* buffer, uint32_t capacity) const {
    const uint32_t length = settingsCommandLength();
    if (buffer == nullptr || capacity < length) {
        return false;
    }
    // Zeroing the whole command first means that a field the model leaves alone goes out as 0 and
    // not as leftover buffer content. The length is sent in one byte, so a layout's settings
    // command cannot exceed 255 bytes.
    std::fill(buffer, buffer + length, 0);
    buffer[0] = kPacketSync;
    buffer[1] = static_cast<uint8_t>(length);
    buffer[2] = static_cast<uint8_t>(AccessoryCommand::CommandSettings);
    buffer[3] = kSettingsMarker;
    return true;
}

int32_t AccessoryProtocol::writeListedShortCommand(uint8_t* buffer, uint32_t capacity,
                                                   AccessoryCommand command) const {
    // Bit n of shortCommands stands for the command whose enum value is n.
    // listedShortCommandLength tests the same bit, so a command that cannot be built also reports
    // length 0.
    if ((layout_.shortCommands & (1u << static_cast<unsigned>(command))) == 0) {
        return -1;
    }
    return writeShortCommand(buffer, capacity, command);
}

uint32_t AccessoryProtocol::listedShortCommandLength(AccessoryCommand command) const {
    return (layout_.shortCommands & (1u << static_cast<unsigned>(command))) != 0 ? kShortCommandLength : 0;
}

int32_t AccessoryProtocol::parseAck(const uint8_t* packet, uint32_t length) const {
    return checkShortReply(packet, length, 3, PacketType::AckPacket);
}

int32_t AccessoryProtocol::parsePowerTrace(const uint8_t* packet, uint32_t length, float* samples,
                                           uint32_t capacity, int32_t* count, uint8_t* segment,
                                           uint8_t* triggered) const {
    // Tested ahead of the packet itself, so a model without power traces answers NotSupported even
    // for a null or foreign packet, and leaves count and segment as they were.
    if (layout_.power.length == 0) {
        return ProtocolResult::NotSupported;
    }
    const int32_t result = parseLevelPacket(layout_.power, PacketType::PowerTracePacket, packet, length,
                                            samples, capacity, count, segment, powerScale_);
    // The trigger flag is bit 4 of byte 1, just above the segment number: low bits 1 0011 mean
    // segment 3 with the trigger set. It is written only after a successful decode, when packet is
    // known not to be null.
    if (result == ProtocolResult::Decoded && triggered != nullptr) {
        *triggered = (packet[1] >> 4) & 1;
    }
    return result;
}

int32_t AccessoryProtocol::parseSpectrum(const uint8_t* packet, uint32_t length, float* points,
                                         uint32_t capacity, int32_t* count, int32_t* bandCode,
                                         uint8_t* segment) const {
    const int32_t result = parseLevelPacket(layout_.spectrum, PacketType::SpectrumPacket, packet, length,
                                            points, capacity, count, segment, spectrumScale_);
    if (result == ProtocolResult::Decoded && bandCode != nullptr) {
        *bandCode = layout_.spectrum.bandCode;
    }
    return result;
}

int32_t AccessoryProtocol::buildPowerCommand(uint8_t* buffer, uint32_t capacity) const {
    return writeListedShortCommand(buffer, capacity, AccessoryCommand::CommandPower);
}

uint32_t AccessoryProtocol::powerCommandLength() const {
    return listedShortCommandLength(AccessoryCommand::CommandPower);
}

int32_t AccessoryProtocol::buildSpectrumCommand(uint8_t* buffer, uint32_t capacity) const {
    return writeListedShortCommand(buffer, capacity, AccessoryCommand::CommandSpectrum);
}

uint32_t AccessoryProtocol::spectrumCommandLength() const {
    return listedShortCommandLength(AccessoryCommand::CommandSpectrum);
}

int32_t AccessoryProtocol::parseSsidRecords(const uint8_t* packet, uint32_t length, bool* inProgress,
                                            bool* complete, AccessPointList* list) {
    const PacketRule& rule = packetRule(PacketType::SsidRecordsPacket);
    if (rule.rule != LengthRule::RecordCount) {
        return ProtocolResult::NotSupported;
    }
    // The list is emptied before the packet is checked, so a refused packet leaves it empty and
    // not filled with the access points of the previous one.
    if (list != nullptr) {
        list->clear();
    }
    if (packet == nullptr) {
        return ProtocolResult::NoBuffer;
    }
    if (length < rule.length) {
        return ProtocolResult::TooShort;
    }
    if (packet[0] != kPacketSync) {
        return ProtocolResult::BadSync;
    }
    const uint32_t records = packet[2];
    // The count byte comes from the device, so the space it claims is compared with the bytes
    // given before a record is touched.
    if (length < rule.length + rule.recordLength * records) {
        return ProtocolResult::TooShort;
    }
    const SsidHeaderRule& header = layout_.ssid;
    if (inProgress != nullptr) {
        *inProgress = header.progressInByte1 ? (packet[1] & 0x01) != 0 : packet[3] == 1;
    }
    // Where full packets continue, a packet holding as many records as the limit means more
    // follow: with a limit of 10, a packet of 10 is not the end and one of 9 is. Without that rule
    // each packet completes the list.
    if (complete != nullptr) {
        *complete = !header.fullPacketContinues || records < rule.limit;
    }
    logSsidSeparator();
    if (list == nullptr) {
        return ProtocolResult::Decoded;
    }
    const SsidRecordFlavour flavour =
        header.dualBandRecords ? SsidRecordFlavour::DualBand : SsidRecordFlavour::Pro;
    for (uint32_t i = 0; i < records; ++i) {
        const uint8_t* record = packet + rule.length + rule.recordLength * i;
        std::unique_ptr<AccessPoint> ap = decodeSsidRecord(record, i, flavour);
        // A record that decodes to null is skipped, so the list can be shorter than the packet's
        // count. The index i still counts the skipped records.
        if (ap) {
            list->push_back(std::move(ap));
        }
    }
    return ProtocolResult::Decoded;
}

// Scan mode and channels have no place in a short command and are ignored here; a model that can
// send them overrides this together with ssidScanCommandLength.
int32_t AccessoryProtocol::buildSsidScanCommand(uint8_t* buffer, uint32_t capacity, int32_t,
                                                const std::vector<uint8_t>&) const {
    return writeListedShortCommand(buffer, capacity, AccessoryCommand::CommandSsidScan);
}

uint32_t AccessoryProtocol::ssidScanCommandLength() const {
    return listedShortCommandLength(AccessoryCommand::CommandSsidScan);
}

int32_t AccessoryProtocol::parseStopReply(const uint8_t* packet, uint32_t length) const {
    const PacketRule& rule = layout_.packets[static_cast<size_t>(PacketType::StopReplyPacket)];
    if (rule.rule == LengthRule::NotSent) {
        return ProtocolResult::NotSupported;
    }
    return checkShortReply(packet, length, rule.length, PacketType::StopReplyPacket);
}

int32_t AccessoryProtocol::buildStopCommand(uint8_t* buffer, uint32_t capacity) const {
    return writeListedShortCommand(buffer, capacity, AccessoryCommand::CommandStop);
}

uint32_t AccessoryProtocol::stopCommandLength() const {
    return listedShortCommandLength(AccessoryCommand::CommandStop);
}

// The three authentication defaults agree with each other: no reply is understood, no response is
// built and its length is 0. The value request methods below follow the same pattern.
int32_t AccessoryProtocol::parseAuthReply(const uint8_t*, uint32_t, bool*) const {
    return ProtocolResult::NotSupported;
}

int32_t AccessoryProtocol::buildAuthResponse(uint8_t*, uint32_t) const {
    return -1;
}

uint32_t AccessoryProtocol::authResponseLength() const {
    return 0;
}

int32_t AccessoryProtocol::parseValueReply(const uint8_t*, uint32_t, float*) const {
    return ProtocolResult::NotSupported;
}

int32_t AccessoryProtocol::buildValueRequest(uint8_t*, uint32_t) const {
    return -1;
}

uint32_t AccessoryProtocol::valueRequestLength() const {
    return 0;
}

bool AccessoryProtocol::deinterleave(float* values, uint32_t count, const uint8_t* segments,
                                     uint8_t segmentCount) const {
    return deinterleaveSegments(
        values, count, segments, segmentCount,
        layout_.interleavedSegments ? SegmentOrder::Interleaved : SegmentOrder::Consecutive);
}

bool deinterleaveSegments(float* values, uint32_t count, const uint8_t* segments, uint8_t segmentCount,
                          SegmentOrder order) {
    if (values == nullptr || segments == nullptr || count == 0 || segmentCount == 0) {
        return false;
    }
    // Only a permutation of 0..n-1 fills every position exactly once; a duplicate
    // would leave the position of the missing segment holding stale values.
    std::vector<bool> seen(segmentCount, false);
    for (uint32_t i = 0; i < segmentCount; ++i) {
        if (segments[i] >= segmentCount || seen[segments[i]]) {
            return false;
        }
        seen[segments[i]] = true;
    }
    // A single segment is already in order, and with fewer values than segments k would be 0, so
    // there is nothing to move.
    if (segmentCount == 1 || count < segmentCount) {
        return true;
    }
    const uint32_t n = segmentCount;
    // Values beyond n * k, the remainder of the division, keep their places at the end.
    const uint32_t k = count / n;
    // The shortcut holds for consecutive segments only. Interleaved ones need spreading out even
    // when they arrived as 0, 1, 2.
    if (order == SegmentOrder::Consecutive) {
        bool inOrder = true;
        for (uint32_t i = 0; i < n; ++i) {
            inOrder = inOrder && segments[i] == i;
        }
        if (inOrder) {
            return true;
        }
    }
    // Reading from a copy is needed because targets overlap values not yet moved.
    std::vector<float> scratch(values, values + n * k);
    for (uint32_t i = 0; i < n; ++i) {
        const uint32_t s = segments[i];
        for (uint32_t j = 0; j < k; ++j) {
            // Take 100 values in 2 segments that arrived as 1, 0, so k is 50. Interleaved, the
            // first 50 values go to points 1, 3, 5 up to 99; consecutive, they go to points 50 to
            // 99.
            const uint32_t target = order == SegmentOrder::Interleaved ? s + j * n : s * k + j;
            values[target] = scratch[i * k + j];
        }
    }
    return true;
}
