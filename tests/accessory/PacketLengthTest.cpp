/*
 * Checks how each model's protocol finds the length of the packet at the front of a buffer. A
 * positive result is the packet's size in bytes. The negative ones tell the framer what to do: -1
 * waits for more bytes, -2 skips a type the model does not send, -3 skips a byte that is no sync
 * byte, and -99 drops a buffer whose header is out of range. One test uses a table of hand-built
 * bytes, one covers inputs too short to judge, and the last measures what the encoders build, so
 * encoders and protocols must agree on each size.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ProtocolTestSupport.h"
#include "accessory/AccessoryProtocol.h"
#include "core/AccessPoint.h"
#include "encoders/BeaconFrameBuilder.h"
#include "encoders/PacketEncoders.h"

namespace {

constexpr uint8_t kTavik = productCodeOf(ModelCode::Tavik);
constexpr uint8_t kPro = productCodeOf(ModelCode::TavikPro);
constexpr uint8_t kJ4x = productCodeOf(ModelCode::TavikJ4x);
constexpr uint8_t kQ7x = productCodeOf(ModelCode::TavikQ7x);
constexpr uint8_t kS1G = productCodeOf(ModelCode::TavikS1G);

using Bytes = std::vector<uint8_t>;

// The head is a copy, so the caller's bytes stay as they are. A size below the head's own length
// would cut the head off.
Bytes sized(Bytes head, size_t size, uint8_t fill = 0) {
    head.resize(size, fill);
    return head;
}

// The expected value is a length when positive and an instruction to the framer when negative.
struct LengthCase {
    const char* name;
    uint8_t model;
    Bytes bytes;
    int32_t expected;
};

// Sizes follow from the header. A record packet is 64 bytes per record plus 4, so two records need
// 132 bytes and 131 must wait. A Q7x fragment has its length in bytes 4 and 5, low byte first:
// 0x10, 0x27 is 0x2710 = 10,000, and with the 8 header bytes that makes 10,008.
TEST(PacketLength, HandBuiltPacketsOfEveryModel) {
    // A range is judged only once the header is there: 21 J4x records give -1 with three bytes and
    // -99 with four, and a fragment of 10,001 gives -1 with six bytes and -99 with eight. The
    // status bytes 0xAA, 0xA1 are a packet of 4 only when nothing follows them. With more bytes
    // behind, the same start is measured as a sweep of 260.
    const LengthCase cases[] = {
        // The first model.
        {"power", 2, sized({0xAA, 0x20}, 62), 62},
        {"ack", kTavik, {0xAA, 0x40, 0x00}, 3},
        {"device info", 2, sized({0xAA, 0x60, 2}, 68), 68},
        {"spectrum", 2, sized({0xAA, 0xA0}, 52), 52},
        {"spectrum of 51 bytes", 2, sized({0xAA, 0xA0}, 51), -1},
        {"auth type", kTavik, {0xAA, 0x00, 0x00, 0x00}, -2},
        {"value type", kTavik, {0xAA, 0x80}, -2},
        {"stop type", kTavik, {0xAA, 0xC0, 0x00, 0x00}, -2},
        {"ssid type", kTavik, {0xAA, 0xE0, 0x00, 0x00}, -2},
        // The Pro family.
        {"power", 6, sized({0xAA, 0x30}, 1254), 1254},
        {"spectrum", 6, sized({0xAA, 0xA0}, 260), 260},
        {"device info", 6, sized({0xAA, 0x7F, 6}, 60), 60},
        {"stop reply", kPro, {0xAA, 0xC0, 0x00, 0x00}, 4},
        {"ssid, no records", kPro, {0xAA, 0xE0, 0x00, 0x00}, 4},
        {"ssid, count not yet there", kPro, {0xAA, 0xE0}, -1},
        {"ssid, 255 records", 6, sized({0xAA, 0xE0, 255}, 64 * 255 + 4), 64 * 255 + 4},
        {"ssid, 2 records short", 6, sized({0xAA, 0xE0, 2}, 131), -1},
        {"auth type", kPro, {0xAA, 0x00, 0x00, 0x00}, -2},
        {"value type", kPro, {0xAA, 0x80, 0x00, 0x00}, -2},
        // The J4x model.
        {"status packet alone", kJ4x, {0xAA, 0xA1, 0x00, 0x00}, 4},
        {"status bytes with more behind", 7, sized({0xAA, 0xA1, 0x00, 0x00}, 300), 260},
        {"4 bytes without status bits", kJ4x, {0xAA, 0xA0, 0x00, 0x00}, -1},
        {"5 GHz sweep", 7, sized({0xAA, 0xA0, 0x01}, 516), 516},
        {"unknown band byte", 7, sized({0xAA, 0xA0, 0x02}, 10), -99},
        {"band byte not yet there", kJ4x, {0xAA, 0xA0}, -1},
        {"ssid, 20 records pending", kJ4x, {0xAA, 0xE0, 20, 0x00}, -1},
        {"ssid, 20 records", 7, sized({0xAA, 0xE0, 20}, 64 * 20 + 4), 64 * 20 + 4},
        {"ssid, 21 records", kJ4x, {0xAA, 0xE0, 21, 0x00}, -99},
        {"ssid, 21 records, 3 bytes", kJ4x, {0xAA, 0xE0, 21}, -1},
        {"stop reply, 2 bytes", kJ4x, {0xAA, 0xC0}, -1},
        {"stop reply", kJ4x, {0xAA, 0xC0, 0x00, 0x00}, 4},
        {"device info", 7, sized({0xAA, 0x60, 7}, 56), 56},
        {"power type", 7, sized({0xAA, 0x20}, 62), -2},
        {"auth type", kJ4x, {0xAA, 0x00}, -2},
        // The Q7x model.
        {"status packet alone", kQ7x, {0xAA, 0xA1, 0x00, 0x00}, 4},
        {"status bytes with a sweep behind", 10, sized({0xAA, 0xA1, 0x00, 0x00}, 260), 260},
        {"unknown band byte", 10, sized({0xAA, 0xA0, 0x02}, 5), -99},
        {"auth reply", kQ7x, {0xAA, 0x00, 0x53, 0x00}, 4},
        {"value reply", kQ7x, {0xAA, 0x80, 0x0E, 0x74}, 4},
        {"value reply, 3 bytes", kQ7x, {0xAA, 0x80, 0x0E}, -1},
        {"device info", 10, sized({0xAA, 0x60, 10}, 72), 72},
        {"power type", kQ7x, {0xAA, 0x20, 0, 0}, -2},
        {"fragment of 10,000", 10, sized({0xAA, 0xE0, 0, 1, 0x10, 0x27}, 10008), 10008},
        {"fragment of 10,000, one short", 10, sized({0xAA, 0xE0, 0, 1, 0x10, 0x27}, 10007), -1},
        {"fragment of 10,001", 10, sized({0xAA, 0xE0, 0, 1, 0x11, 0x27}, 8), -99},
        {"fragment of 10,001, header not whole", kQ7x, {0xAA, 0xE0, 0, 1, 0x11, 0x27}, -1},
        {"empty fragment", 10, sized({0xAA, 0xE0}, 8), 8},
        // The sub-GHz models.
        {"stop reply, 3 bytes", kS1G, {0xAA, 0xC0, 0x00}, -1},
        {"stop reply", kS1G, {0xAA, 0xC0, 0x00, 0x00}, 4},
        {"status packet alone", kS1G, {0xAA, 0xA1, 0x00, 0x00}, 4},
        {"sweep, any byte 2", 11, sized({0xAA, 0xA1, 0x09}, 260), 260},
        {"device info", 11, sized({0xAA, 0x60, 11}, 40), 40},
        {"ssid type", 11, sized({0xAA, 0xE0}, 100), -2},
        {"power type", kS1G, {0xAA, 0x20}, -2},
        {"value type", kS1G, {0xAA, 0x80}, -2},
    };
    for (const LengthCase& c : cases) {
        // Each case gets a fresh protocol, so no result can depend on the case before it.
        auto p = createAccessoryProtocol(c.model);
        EXPECT_EQ(p->packetLength(c.bytes.data(), static_cast<uint32_t>(c.bytes.size())), c.expected)
            << "model " << int(c.model) << ": " << c.name;
    }
}

TEST(PacketLength, TooFewBytesWaitAndNoSyncSkipsOneByte) {
    // The first two bytes are a sync byte and the device-information type. From the third byte on
    // there is the same type without a sync byte.
    const uint8_t bytes[] = {0xAA, 0x60, 0x55, 0x60};
    for (uint8_t model : {kTavik, kPro, kJ4x, kQ7x, kS1G}) {
        auto p = createAccessoryProtocol(model);
        // A null pointer must be caught before any byte is read, even though the length claims 10
        // bytes.
        EXPECT_EQ(p->packetLength(nullptr, 10), -1);
        EXPECT_EQ(p->packetLength(bytes, 0), -1);
        EXPECT_EQ(p->packetLength(bytes, 1), -1);
        // The type byte behind the wrong first byte is valid, so -3 shows that the sync byte is
        // checked first. An answer of -2 would skip two bytes and could pass over a real start.
        EXPECT_EQ(p->packetLength(bytes + 2, 2), -3) << "no sync byte is told before the type";
    }
}

// Every packet the encoders build is measured whole, waits while any part of it is
// missing, and is measured alike with the next packet behind it.
TEST(PacketLength, EncodedPacketsAreMeasuredWholeAndWaitWhileIncomplete) {
    AccessPoint ap;
    ap.channel = 6;
    ap.bssid = {1, 2, 3, 4, 5, 6};
    const auto record = encodeSsidRecord(ap, SsidRecordFlavour::Pro);
    const Bytes block = encodeScanBlock({{6, -40, encodeBeacon(ap)}});
    // Each packet is paired with the model that receives it. The record packet of the J4x carries
    // 20 records, the most it may hold, and so measures 20 * 64 + 4 = 1284 bytes.
    const std::vector<std::pair<uint8_t, Packet>> packets = {
        {kTavik, encodeTavikDeviceInfo({})},
        {kTavik, encodeTavikSpectrum(1, ramp(50))},
        {kTavik, encodeTavikPowerTrace(5, true, ramp(40))},
        {kTavik, encodeAck()},
        {kPro, encodeTavik2DeviceInfo({})},
        {kPro, encodeTavik2Spectrum(ramp(256))},
        {kPro, encodeTavik2PowerTrace(0, false, ramp(1000))},
        {kPro, encodeTavik2SsidRecords({record, record}, true)},
        {kPro, encodeTavik2SsidRecords({}, false)},
        {kPro, encodeStopReply()},
        {kJ4x, encodeTavik25DeviceInfo({})},
        {kJ4x, encodeDualBandSpectrum(0, 0, ramp(256))},
        {kJ4x, encodeDualBandSpectrum(1, 0, ramp(512))},
        {kJ4x, encodeTavik25SsidRecords(std::vector<std::array<uint8_t, 64>>(20, record), false)},
        {kJ4x, encodeStopReply()},
        {kQ7x, encodeTavik25v2DeviceInfo({}, {}, testSecrets())},
        {kQ7x, encodeDualBandSpectrum(1, 0, ramp(512))},
        {kQ7x, encodeAuthReply(true)},
        {kQ7x, encodeValueReply(3.7f)},
        {kQ7x, encodeScanFragments(block).front()},
        {kQ7x, encodeStopReply()},
        {kS1G, encodeTavikS1GDeviceInfo({})},
        {kS1G, encodeTavikS1GSpectrum(0, ramp(256))},
        {kS1G, encodeStopReply()},
        {kS1G, encodeAck()},
    };
    for (const auto& [model, packet] : packets) {
        auto p = createAccessoryProtocol(model);
        const auto size = static_cast<int32_t>(packet.size());
        SCOPED_TRACE("model " + std::to_string(model) + ", byte 1 " + std::to_string(packet[1]) + ", size " +
                     std::to_string(size));
        EXPECT_EQ(p->packetLength(packet.data(), static_cast<uint32_t>(size)), size);
        // Prefixes start at 2, as shorter input is covered by the test above. They include the
        // first 4 bytes of each sweep, which must wait and not pass for a 4-byte status packet.
        for (uint32_t prefix = 2; prefix < packet.size(); ++prefix) {
            // The ASSERT ends the test at the first wrong prefix. A long packet could otherwise
            // report a thousand failures.
            ASSERT_EQ(p->packetLength(packet.data(), prefix), -1) << "prefix " << prefix;
        }
        // Bytes behind a packet must not change its measured size. A status packet could not be in
        // this list: with bytes behind it, it is taken for the start of a sweep.
        Bytes twoPackets = packet;
        twoPackets.insert(twoPackets.end(), packet.begin(), packet.end());
        EXPECT_EQ(p->packetLength(twoPackets.data(), static_cast<uint32_t>(twoPackets.size())), size);
    }
}

}  // namespace
