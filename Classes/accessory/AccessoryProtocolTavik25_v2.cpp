/*
 * Builds the commands and parses the replies of a dual-band accessory that expects an answer to a
 * challenge. Device info fills the state with calibration for later sweeps and with the enciphered
 * challenge; an authentication response needs both that challenge and the secrets set by the
 * caller. Scan fragments collect in the state until the last one arrives, when the joined block is
 * turned into access points and the buffer is emptied. Builders return the number of bytes written
 * or -1, while parsers return a ProtocolResult and fill only the outputs whose pointers are not
 * null.
 */
#include "accessory/AccessoryProtocolTavik25_v2.h"

#include <algorithm>
#include <cmath>

#include "accessory/BandSpectrum.h"
#include "accessory/DeviceInfoFields.h"
#include "accessory/PacketFields.h"
#include "accessory/SettingsCommandValues.h"
#include "core/AccessPoint.h"
#include "core/HardwareInfo.h"

namespace {

// Compared with byte 2 of the authentication reply; every other value counts as a refusal.
constexpr uint8_t kAuthAccepted = 0x53;
// Required in byte 0 of a reassembled block; a block with another value gives an empty list.
constexpr uint8_t kScanBlockFormat = 1;

// The 5 GHz channels of the scan configuration's mask, bit i for entry i.
constexpr uint8_t kMask5GHzChannels[] = {36,  40,  44,  48,  52,  56,  60,  64,  100, 104, 108, 112, 116,
                                         120, 124, 128, 132, 136, 140, 144, 149, 153, 157, 161, 165};

// The fixed body of a scan configuration; `clear` zeroes bytes 18-63 as the clear
// command does.
void writeScanConfiguration(uint8_t* out, uint8_t subCode, uint32_t mask5GHz, uint16_t mask2p4GHz,
                            bool clear) {
    // Clearing first gives the bytes not written below a fixed value even when the caller reuses a
    // buffer, and the checksum covers them too.
    std::fill(out, out + AccessoryProtocolTavik25_v2::kScanConfigurationLength, 0);
    out[0] = kPacketSync;
    out[1] = 0x00;  // not the length: the configuration is longer than a byte can say
    out[2] = static_cast<uint8_t>(AccessoryCommand::CommandSsidScan);
    out[3] = subCode;
    // Multi-byte fields are little-endian here, whereas the settings command writes its bin
    // numbers big-endian.
    putU32LE(out + 4, mask5GHz);
    putU16LE(out + 8, mask2p4GHz);
    putU16LE(out + 14, 100);
    putU16LE(out + 16, 0xFFFF);
    if (!clear) {
        putU16LE(out + 18, 1);
        putU16LE(out + 20, 255);
        out[22] = 0x80;
        putU16LE(out + 62, 0xFFFF);
    }
    // Must come last, since it covers bytes 0-241. Its own two bytes complete the 244: 242 + 2.
    putU16LE(out + 242, crc16(out, 242));
}

// The capture records of a scan block: an 84-byte capture header, then one 802.11
// frame. Only beacons give access points; one entry per BSSID, the latest record wins.
void parseScanRecords(const uint8_t* records, uint32_t remaining, AccessPointList& list) {
    constexpr uint32_t kHeader = AccessoryProtocolTavik25_v2::kCaptureHeaderLength;
    constexpr uint32_t kMinimumBeacon = 36;  // the fixed fields before the elements
    const uint8_t* at = records;
    // Each pass consumes at least the 84 header bytes, so the loop ends even when frames are
    // empty. A tail shorter than a header is ignored.
    while (remaining >= kHeader) {
        // A 16-bit length, so adding the header to it cannot overflow the 32-bit sum below.
        const uint32_t frameLength = getU16LE(at + 82);
        if (kHeader + frameLength > remaining) {
            break;  // runs past the block: keep what was found before it
        }
        const uint8_t* frame = at + kHeader;
        // The mask drops the two protocol version bits of the frame control byte; 0x80 is then a
        // management frame of subtype 8, a beacon. The 36 bytes are the 24-byte MAC header plus 12
        // bytes of timestamp, interval and capabilities.
        if (frameLength >= kMinimumBeacon && (frame[0] & 0xFC) == 0x80) {
            std::unique_ptr<AccessPoint> ap = AccessPoint::fromBeacon(frame, frameLength, at[8]);
            if (ap) {
                // The signal level comes from the capture header, not from the beacon, so it is
                // set after the frame has been parsed.
                ap->rssi = static_cast<float>(getI32LE(at + 32));
                auto same =
                    std::find_if(list.begin(), list.end(), [&ap](const std::unique_ptr<AccessPoint>& other) {
                        return std::equal(std::begin(other->bssid), std::end(other->bssid),
                                          std::begin(ap->bssid));
                    });
                // Replacing in place keeps the position of the first sighting: records A, B, A
                // give the second A followed by B.
                if (same != list.end()) {
                    *same = std::move(ap);
                } else {
                    list.push_back(std::move(ap));
                }
            }
        }
        at += kHeader + frameLength;
        remaining -= kHeader + frameLength;
    }
}

}  // namespace

// Works from the least significant bit up, so the polynomial appears bit-reversed as 0xA001. The
// single byte 0x01 gives 0xC0C1. With a start value of 0, leading zero bytes do not change the
// result.
uint16_t crc16(const uint8_t* bytes, size_t length) {
    uint16_t crc = 0;
    for (size_t i = 0; i < length; ++i) {
        crc ^= bytes[i];
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc & 1) ? static_cast<uint16_t>((crc >> 1) ^ 0xA001) : static_cast<uint16_t>(crc >> 1);
        }
    }
    return crc;
}

// Holds what must outlast a single packet: the device record, the open fragment set and the two
// inputs of the authentication response.
struct AccessoryProtocolTavik25_v2::State {
    State() { device.ssidScanSupported = true; }  // until the device says otherwise

    DualBandDeviceInfo device;
    bool partnerVariant = false;
    // Fragments in reassemblyBuffer; 0 while no set is open.
    uint32_t fragmentCount = 0;
    // The fragment count announced by the first fragment of the open set.
    uint8_t setFragmentTotal = 0;
    // Payloads without their fragment headers, joined in index order.
    std::vector<uint8_t> reassemblyBuffer;
    // The challenge as the device sent it; deciphered only while the response is built.
    uint8_t challengeCipherText[kChallengeLength] = {};
    // Tells a received challenge from the array's initial content; it is never reset, as a later
    // challenge simply overwrites the earlier one.
    bool challengeSet = false;
    // Empty until the caller supplies them; building a response and deciphering both refuse to run
    // before that.
    std::optional<AuthenticationSecrets> secrets;
};

namespace {

// The model's packets and behaviour as data; the order of the fields is ModelLayout's. Scan
// fragments: an 8-byte header and at most 10,000 payload bytes.
constexpr ModelLayout kTavikQ7xLayout{
    ModelCode::TavikQ7x,
    /*settingsCommandLength=*/12,
    {fixedLength(4), kNotSent, kAck, fixedLength(72), fixedLength(4), kBandSpectrum, kStopReply,
     PacketRule{LengthRule::FragmentPayload, 8, 0, 10000}},
    /*spectrum=*/{},
    /*power=*/{},
    /*ssid=*/{false, false, false},
    kShortSpectrum,
    /*polled=*/false,
    /*interleavedSegments=*/false,
    /*spectrumSegments=*/1,
    /*powerSegments=*/1,
    /*silentScanEnds=*/true,
    // A scan of every channel for the table, and one of the 5 GHz band, takes longer.
    /*silentScanLimits=*/{20000, 15000, 10000},
    {/*supportsAttenuation=*/false,
     /*scanAlongsideSpectrum=*/false,
     /*keepsDiscoveryState=*/false,
     /*hasSiliconId=*/true,
     /*requiresAuthentication=*/true,
     /*supportsValueRequest=*/true,
     /*supportsRssiZoom=*/true,
     /*segmentCounts=*/{1, 0, 1, 1},
     /*sweepPoints=*/{ModelHardware::kKept, 256, 512},
     /*powerTracePoints=*/0,
     /*waterfallBins=*/{0, 245, 512},
     /*sweepSeconds=*/{0.25f, 0.25f, 1.25f},
     /*powerTraceSeconds=*/0.1f,
     /*ssidDelaySeconds=*/0.0f,
     /*ssidIntervalSeconds=*/4.0f,
     /*rollingScaleIndex=*/-1},
    /*spectrumBeforePower=*/false,
    /*persistenceHidden=*/false,
    kTenthMegahertzFrequencies,
    kCommonDemoPresets,
    /*rollingAgainstRollingScale=*/false,
    /*replayLevels=*/{ReplayLevels::All, ReplayLevels::AboveNoiseFloor, ReplayLevels::AboveNoiseFloor},
    /*repeatedScanCommand=*/false,
};

}  // namespace

template <>
const ModelRegistration& modelRegistration<ModelCode::TavikQ7x>() {
    // Constant-initialised and never destroyed before program exit, so the reference can be held.
    static constexpr ModelRegistration registration{kTavikQ7xLayout, 10,
                                                    createProtocol<AccessoryProtocolTavik25_v2>};
    return registration;
}

AccessoryProtocolTavik25_v2::AccessoryProtocolTavik25_v2()
    : AccessoryProtocol(kTavikQ7xLayout, kAssumedBeforeDeviceInfo), state_(std::make_unique<State>()) {}

// Has to stand after the definition of State, which the unique_ptr deletes.
AccessoryProtocolTavik25_v2::~AccessoryProtocolTavik25_v2() = default;

// Reads up to byte 71, the end of the 72-byte packet named in the layout; the length must have
// been checked by the caller. A null info still updates state, capabilities and challenge.
void AccessoryProtocolTavik25_v2::decodeDeviceInfo(const uint8_t* packet, HardwareInfo* info) {
    State& s = *state_;
    s.device = readDualBandDeviceInfo(packet);
    setCapabilities(dualBandCapabilities(s.device));
    // The 16 bytes from offset 56 are kept enciphered. Each device-info packet replaces them, so a
    // response has to be built after the latest one.
    std::copy(packet + 56, packet + 56 + kChallengeLength, s.challengeCipherText);
    s.challengeSet = true;
    if (info != nullptr) {
        fillDualBandHardwareInfo(s.device, layout().hardware, *info);
    }
}

int32_t AccessoryProtocolTavik25_v2::buildSettingsCommand(uint8_t* buffer, uint32_t capacity,
                                                          const SettingsCommandValues& settings) {
    // A refused buffer returns before a sequence number is taken.
    if (!startSettingsCommand(buffer, capacity)) {
        return -1;
    }
    buffer[4] = nextSettingsSequence();
    const bool band5 = settings.band == 1;
    buffer[5] = band5 ? 1 : 0;
    // Without a focus the command is complete here, and bytes 7-11 stay as startSettingsCommand
    // left them.
    if (!settings.channelFocusActive) {
        return static_cast<int32_t>(settingsCommandLength());
    }
    // The sweep's bins over the band: 256 over 2,400-2,500 MHz, 512 over 5,145-5,860 MHz.
    const float bandStart = band5 ? 5145.0f : 2400.0f;
    const float bandEnd = band5 ? 5860.0f : 2500.0f;
    // Bins per MHz count the gaps between points, one fewer than the points: 255 gaps over 100
    // MHz, or 511 over 715 MHz.
    const float binsPerMHz = band5 ? 511.0f / 715.0f : 255.0f / 100.0f;
    const float a = settings.channelFocusLowMHz;
    const float b = settings.channelFocusHighMHz;
    // The limits may come in either order. A range wholly outside the band collapses onto one
    // edge, so 5,180-5,200 MHz on the 2.4 GHz band gives 2,500 twice and no focus is sent.
    const float lo = std::clamp(std::min(a, b), bandStart, bandEnd);
    const float hi = std::clamp(std::max(a, b), bandStart, bandEnd);
    if (hi > lo) {
        // Rounding outward keeps the requested range inside the window. For 2,412-2,437 MHz, 12 *
        // 2.55 = 30.6 gives first bin 30, and 37 * 2.55 = 94.35 gives end 95, so 65 bins are sent.
        const auto first = static_cast<uint16_t>(std::floor((lo - bandStart) * binsPerMHz));
        const auto end = static_cast<uint16_t>(std::ceil((hi - bandStart) * binsPerMHz));
        buffer[7] = 1;
        putU16BE(buffer + 8, first);
        putU16BE(buffer + 10, static_cast<uint16_t>(end - first));
    }
    return static_cast<int32_t>(settingsCommandLength());
}

int32_t AccessoryProtocolTavik25_v2::parseSpectrum(const uint8_t* packet, uint32_t length, float* points,
                                                   uint32_t capacity, int32_t* count, int32_t* bandCode,
                                                   uint8_t* segment) const {
    // Uses the calibration of the latest device info, so the same packet can give other levels
    // after a new one.
    return parseDualBandSpectrum(packet, length, points, capacity, count, bandCode, segment,
                                 state_->device.calib2p4, state_->device.calib5);
}

int32_t AccessoryProtocolTavik25_v2::parseSsidRecords(const uint8_t* packet, uint32_t length,
                                                      bool* inProgress, bool* complete,
                                                      AccessPointList* list) {
    if (packet == nullptr) {
        return ProtocolResult::NoBuffer;
    }
    if (length < kFragmentHeaderLength) {
        return ProtocolResult::TooShort;
    }
    if (packet[0] != kPacketSync) {
        return ProtocolResult::BadSync;
    }
    // At most 65,535, so adding the 8 header bytes below cannot wrap.
    const uint32_t payloadLength = getU16LE(packet + 4);
    if (length < kFragmentHeaderLength + payloadLength) {
        return ProtocolResult::TooShort;
    }
    const bool progress = (packet[1] & 0x01) != 0;
    if (inProgress != nullptr) {
        *inProgress = progress;
    }
    const uint8_t* payload = packet + kFragmentHeaderLength;
    // Returns before the list, the completion flag or the open set is touched, though inProgress
    // is already written. The missing index shows up when the next fragment fails the sequence
    // check.
    if (crc16(payload, payloadLength) != getU16LE(packet + 6)) {
        return ProtocolResult::Decoded;  // a corrupted fragment is dropped silently
    }
    // Emptied for each fragment that passes the checksum, so entries appear only on the call that
    // finishes a set.
    if (list != nullptr) {
        list->clear();
    }
    State& s = *state_;
    const uint8_t index = packet[2];
    const uint8_t total = packet[3];
    // The announced total is left alone, because fragment 0 overwrites it and no other fragment
    // can join an empty set.
    const auto restart = [&s] {
        s.reassemblyBuffer.clear();
        s.fragmentCount = 0;
    };
    // Fragment 0 always opens a new set, dropping whatever an unfinished one had gathered.
    if (index == 0) {
        restart();
        s.setFragmentTotal = total;
    } else if (index != s.fragmentCount || total != s.setFragmentTotal) {
        // Lost, doubled or foreign: the set cannot be whole any more.
        restart();
    }
    // After a restart the count is 0, so later fragments of the broken set are skipped until the
    // next fragment 0. The first test also rejects an announced total of zero.
    if (index < total && index == s.fragmentCount) {
        // The 16-bit length field can exceed kMaxFragmentPayload, so the joined size itself is
        // bounded. Going over abandons the set.
        if (s.reassemblyBuffer.size() + payloadLength > kMaxScanBlockLength) {
            restart();
        } else {
            s.reassemblyBuffer.insert(s.reassemblyBuffer.end(), payload, payload + payloadLength);
            ++s.fragmentCount;
        }
    }
    // Completion follows the numbering in the packet, not what was stored. If fragments 0 and 2 of
    // 3 arrive, fragment 2 still ends the set, but the count is 0 rather than 3 and the list stays
    // empty.
    if (static_cast<uint32_t>(index) + 1 != total) {
        if (complete != nullptr) {
            *complete = false;
        }
        return ProtocolResult::Decoded;
    }
    const std::vector<uint8_t>& block = s.reassemblyBuffer;
    // A final fragment that still carries the progress bit is not parsed, yet it ends the set like
    // any other.
    const bool whole = s.fragmentCount == static_cast<uint32_t>(index) + 1 && !progress;
    if (whole && list != nullptr && block.size() >= kScanBlockHeaderLength && block[0] == kScanBlockFormat) {
        // Held in 64 bits so that adding the 28-byte header cannot wrap: 0xFFFFFFF0 + 28 would be
        // 12 in 32 bits and pass the size test.
        const uint64_t recordBytes = getU32LE(block.data() + 24);
        if (block.size() >= kScanBlockHeaderLength + recordBytes) {
            parseScanRecords(block.data() + kScanBlockHeaderLength, static_cast<uint32_t>(recordBytes),
                             *list);
        }
    }
    // Only now may the buffer be cleared, because block refers to it. Completion is reported even
    // without usable records, so the caller learns that the set has ended.
    restart();
    if (complete != nullptr) {
        *complete = true;
    }
    return ProtocolResult::Decoded;
}

int32_t AccessoryProtocolTavik25_v2::buildSsidScanCommand(uint8_t* buffer, uint32_t capacity,
                                                          int32_t scanMode,
                                                          const std::vector<uint8_t>& channels) const {
    // The fixed sequence 1 becomes sub-code 2. With every channel selected, the bytes equal those
    // of buildScanAllCommand2.
    return buildScanConfiguration(buffer, capacity, 1, scanMode, channels);
}

uint32_t AccessoryProtocolTavik25_v2::ssidScanCommandLength() const {
    return kScanConfigurationLength;
}

int32_t AccessoryProtocolTavik25_v2::buildScanConfiguration(uint8_t* buffer, uint32_t capacity,
                                                            uint8_t sequence, int32_t scanMode,
                                                            const std::vector<uint8_t>& channels) const {
    if (buffer == nullptr || capacity < kScanConfigurationLength) {
        return -1;
    }
    // Starts with every channel enabled, and the modes then clear what they exclude, so an unknown
    // mode scans everything.
    uint16_t mask2p4 = 0xFFFF;
    uint32_t mask5 = 0xFFFFFFFF;
    if (scanMode == 1) {
        mask5 = 0;
    } else if (scanMode == 2) {
        mask2p4 = 0;
    } else if (scanMode == 3) {
        mask2p4 = 0;
        mask5 = 0;
        // Channels found in neither band are skipped, and duplicates set the same bit again. A
        // list without a known channel leaves both masks zero.
        for (uint8_t channel : channels) {
            if (channel >= 1 && channel <= 14) {
                // Channel 1 is bit 0 and channel 14 is bit 13.
                mask2p4 = static_cast<uint16_t>(mask2p4 | (1u << (channel - 1)));
                continue;
            }
            const uint8_t* end = std::end(kMask5GHzChannels);
            // The binary search needs the table in ascending order, and the index found is the bit
            // number, so the entries must keep their places: 36 gives bit 0 and 149 gives bit 20.
            const uint8_t* found = std::lower_bound(std::begin(kMask5GHzChannels), end, channel);
            if (found != end && *found == channel) {
                mask5 |= 1u << (found - std::begin(kMask5GHzChannels));
            }
        }
    }
    // The cast wraps at a byte, so sequence 255 gives sub-code 0, the one the clear command uses.
    writeScanConfiguration(buffer, static_cast<uint8_t>(sequence + 1), mask5, mask2p4, false);
    return static_cast<int32_t>(kScanConfigurationLength);
}

int32_t AccessoryProtocolTavik25_v2::buildScanAllCommand1(uint8_t* buffer, uint32_t capacity) const {
    if (buffer == nullptr || capacity < kScanConfigurationLength) {
        return -1;
    }
    // Sub-code 1 is the only difference from the second scan-all command, apart from the checksum
    // that follows from it.
    writeScanConfiguration(buffer, 1, 0xFFFFFFFF, 0xFFFF, false);
    return static_cast<int32_t>(kScanConfigurationLength);
}

int32_t AccessoryProtocolTavik25_v2::buildScanAllCommand2(uint8_t* buffer, uint32_t capacity) const {
    if (buffer == nullptr || capacity < kScanConfigurationLength) {
        return -1;
    }
    writeScanConfiguration(buffer, 2, 0xFFFFFFFF, 0xFFFF, false);
    return static_cast<int32_t>(kScanConfigurationLength);
}

int32_t AccessoryProtocolTavik25_v2::buildScanClearCommand(uint8_t* buffer, uint32_t capacity) const {
    if (buffer == nullptr || capacity < kScanConfigurationLength) {
        return -1;
    }
    // Both masks are empty and the sub-code is 0, but bytes 14-17 and the checksum are still
    // written.
    writeScanConfiguration(buffer, 0, 0, 0, true);
    return static_cast<int32_t>(kScanConfigurationLength);
}

namespace {
// The three stop commands differ only in byte 3. Unlike a scan configuration, this command is
// short enough to carry its length in byte 1.
int32_t writeStopCommand(uint8_t* buffer, uint32_t capacity, uint8_t variant) {
    if (buffer == nullptr || capacity < AccessoryProtocolTavik25_v2::kStopCommandLength) {
        return -1;
    }
    buffer[0] = kPacketSync;
    buffer[1] = static_cast<uint8_t>(AccessoryProtocolTavik25_v2::kStopCommandLength);
    buffer[2] = static_cast<uint8_t>(AccessoryCommand::CommandStop);
    buffer[3] = variant;
    return static_cast<int32_t>(AccessoryProtocolTavik25_v2::kStopCommandLength);
}
}  // namespace

int32_t AccessoryProtocolTavik25_v2::buildStopCommand(uint8_t* buffer, uint32_t capacity) const {
    // Variant 3 is the one behind the overridden method, and so the one reached through the base
    // class.
    return writeStopCommand(buffer, capacity, 3);
}

int32_t AccessoryProtocolTavik25_v2::buildStopCommand1(uint8_t* buffer, uint32_t capacity) const {
    return writeStopCommand(buffer, capacity, 1);
}

int32_t AccessoryProtocolTavik25_v2::buildStopCommand2(uint8_t* buffer, uint32_t capacity) const {
    return writeStopCommand(buffer, capacity, 2);
}

uint32_t AccessoryProtocolTavik25_v2::stopCommandLength() const {
    return kStopCommandLength;
}

// A refusal is still a well-formed reply and returns Decoded, so the caller has to look at
// accepted. On an error, accepted is left unchanged.
int32_t AccessoryProtocolTavik25_v2::parseAuthReply(const uint8_t* packet, uint32_t length,
                                                    bool* accepted) const {
    if (packet == nullptr) {
        return ProtocolResult::NoBuffer;
    }
    if (length < 4) {
        return ProtocolResult::TooShort;
    }
    if (packet[0] != kPacketSync) {
        return ProtocolResult::BadSync;
    }
    if (packetTypeOf(packet[1]) != PacketType::AuthReplyPacket) {
        return ProtocolResult::WrongType;
    }
    if (accepted != nullptr) {
        *accepted = packet[2] == kAuthAccepted;
    }
    return ProtocolResult::Decoded;
}

// Works on a copy in the caller's buffer and leaves the stored challenge enciphered, so repeated
// calls with the same secrets start from the same input.
int32_t AccessoryProtocolTavik25_v2::buildAuthResponse(uint8_t* buffer, uint32_t capacity) const {
    const State& s = *state_;
    if (buffer == nullptr || capacity < kAuthResponseLength || !s.secrets || !s.challengeSet) {
        return -1;
    }
    buffer[0] = kPacketSync;
    buffer[1] = static_cast<uint8_t>(kAuthResponseLength);
    buffer[2] = 0x00;
    buffer[3] = 0x00;
    uint8_t* response = buffer + 4;
    std::copy(s.challengeCipherText, s.challengeCipherText + kChallengeLength, response);
    // The addition must happen on the deciphered bytes, between the two cipher passes; the plain
    // text is in the buffer only until the second pass overwrites it.
    decipherBlocks(response, kChallengeLength, *s.secrets);
    for (uint32_t i = 0; i < kChallengeLength; ++i) {
        // Each byte wraps on its own without a carry into its neighbour: 250 with an addend of 10
        // becomes 4.
        response[i] = static_cast<uint8_t>(response[i] + s.secrets->addend);
    }
    encipherBlocks(response, kChallengeLength, *s.secrets);
    return static_cast<int32_t>(kAuthResponseLength);
}

uint32_t AccessoryProtocolTavik25_v2::authResponseLength() const {
    return kAuthResponseLength;
}

int32_t AccessoryProtocolTavik25_v2::parseValueReply(const uint8_t* packet, uint32_t length,
                                                     float* value) const {
    if (packet == nullptr) {
        return ProtocolResult::NoBuffer;
    }
    if (length < 4) {
        return ProtocolResult::TooShort;
    }
    if (packet[0] != kPacketSync) {
        return ProtocolResult::BadSync;
    }
    if (packetTypeOf(packet[1]) != PacketType::ValueReplyPacket) {
        return ProtocolResult::WrongType;
    }
    // Big-endian, unlike the scan fragment fields. A raw 3,700 becomes 3.7.
    if (value != nullptr) {
        *value = static_cast<float>(getU16BE(packet + 2)) * 0.001f;  // thousandths
    }
    return ProtocolResult::Decoded;
}

int32_t AccessoryProtocolTavik25_v2::buildValueRequest(uint8_t* buffer, uint32_t capacity) const {
    return writeShortCommand(buffer, capacity, AccessoryCommand::CommandValueRequest);
}

uint32_t AccessoryProtocolTavik25_v2::valueRequestLength() const {
    return kShortCommandLength;
}

std::string AccessoryProtocolTavik25_v2::description() const {
    const State& s = *state_;
    std::string text;
    text += s.partnerVariant ? "Product Name: Ko-Rel Air\n" : "Product Name: Tavik Q7x\n";
    // Before any device info has arrived, these lines describe the record's initial values.
    text += dualBandDescriptionLines(s.device);
    return text;
}

void AccessoryProtocolTavik25_v2::setPartnerVariant(bool partner) {
    state_->partnerVariant = partner;
}

void AccessoryProtocolTavik25_v2::setAuthenticationSecrets(const AuthenticationSecrets& secrets) {
    // Stores a copy and replaces earlier secrets; the next response uses it, as nothing derived
    // from the old ones is kept here.
    state_->secrets = secrets;
}

bool AccessoryProtocolTavik25_v2::hasAuthenticationSecrets() const {
    return state_->secrets.has_value();
}

bool AccessoryProtocolTavik25_v2::decipherChallenge(const uint8_t* source, uint8_t* destination,
                                                    size_t length) const {
    if (!state_->secrets || source == nullptr || destination == nullptr) {
        return false;
    }
    // Equal pointers mean deciphering in place. Otherwise the destination must not begin inside
    // the source range, which std::copy does not allow.
    if (source != destination) {
        std::copy(source, source + length, destination);
    }
    decipherBlocks(destination, length, *state_->secrets);
    return true;
}
