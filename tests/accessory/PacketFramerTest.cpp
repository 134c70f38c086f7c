// The framer on its own, with a client whose packets say how to treat them: the
// model-code byte is the packet's length, or one of the codes below.
#include <gtest/gtest.h>

#include <vector>

#include "accessory/AccessoryProtocol.h"
#include "accessory/PacketFramer.h"

namespace {

using Bytes = std::vector<uint8_t>;

// These codes lie above the lengths used in the tests, so byte 2 can serve as either a length or
// an instruction without a clash.
constexpr uint8_t kSkipStart = 0xF0;  // the client refuses a packet here
constexpr uint8_t kDropAll = 0xF1;    // the client knows no protocol for it
constexpr uint8_t kNeedMore = 0xF2;
constexpr uint8_t kSkipTwo = 0xF3;
constexpr uint8_t kSkipOne = 0xF4;
constexpr uint8_t kDropBuffer = 0xF5;
constexpr uint8_t kBadResult = 0xF6;  // a negative length no rule names

// Byte 2 of the packet drives both answers. The framer asks startAt first and needs a length only
// if the answer is Frame. Both methods read frame[2], which relies on the framer holding three
// bytes before it asks.
class ScriptedClient : public PacketFramer::Client {
  public:
    PacketFramer::Start startAt(const uint8_t* frame) override {
        // The count lets a test prove that the client was not asked at all.
        ++starts;
        if (frame[2] == kSkipStart) {
            return PacketFramer::Start::Skip;
        }
        return frame[2] == kDropAll ? PacketFramer::Start::DropAll : PacketFramer::Start::Frame;
    }
    int32_t packetLength(const uint8_t* frame, uint32_t) override {
        switch (frame[2]) {
            case kNeedMore:
                return PacketLengthResult::NeedMore;
            case kSkipTwo:
                return PacketLengthResult::SkipTwoBytes;
            case kSkipOne:
                return PacketLengthResult::SkipOneByte;
            case kDropBuffer:
                return PacketLengthResult::DropBuffer;
            case kBadResult:
                return -50;
            default:
                // Other values are the packet's length in bytes. This includes 0, on which the
                // framer waits.
                return frame[2];
        }
    }
    void packet(const uint8_t* packet, uint32_t length) override {
        // The bytes are copied, because the framer reuses its buffer for the data that follows.
        packets.emplace_back(packet, packet + length);
    }

    std::vector<Bytes> packets;
    int starts = 0;
};

// The length must be at least 3, since three header bytes are written, and below 0xF0, or the
// client would read it as one of its codes.
Bytes packetOf(uint8_t length, uint8_t fill = 0x11) {
    Bytes p(length, fill);
    p[0] = kPacketSync;
    p[1] = 0x40;
    p[2] = length;
    return p;
}

Bytes join(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& p : parts) {
        all.insert(all.end(), p.begin(), p.end());
    }
    return all;
}

TEST(PacketFramer, OneCallOfBytes) {
    struct Case {
        const char* name;
        Bytes bytes;
        std::vector<Bytes> packets;
        uint32_t held;
    };
    const Bytes five = packetOf(5);
    const Bytes seven = packetOf(7, 0x22);
    // The last column counts the bytes left in the buffer after the call. In the need-more case
    // the noise byte goes and 3 + 5 = 8 bytes stay. The third packet of the two-packet case
    // announces 9 bytes and has only 4, so those are held.
    const Case cases[] = {
        {"nothing but noise", {0x01, 0x02, 0x03, 0x55}, {}, 0},
        {"noise before a packet", join({{0x00, 0x13, 0x7F}, five}), {five}, 0},
        {"two packets and the start of a third", join({five, seven, {0xAA, 0x40, 9, 1}}), {five, seven}, 4},
        {"a sync byte without its type and model code", join({five, {0xAA, 0x40}}), {five}, 2},
        {"a packet the client refuses starts the search at the next byte",
         join({{0xAA, 0x40, kSkipStart}, five}),
         {five},
         0},
        {"a model no protocol knows drops the packets behind it",
         join({{0xAA, 0x60, kDropAll}, five}),
         {},
         0},
        {"need more keeps everything from the sync byte", join({{0x01, 0xAA, 0x40, kNeedMore}, five}), {}, 8},
        {"a type the model never sends skips two bytes", join({{0xAA, 0x40, kSkipTwo}, five}), {five}, 0},
        // Framed from its second byte, the sync byte there would make a 4-byte packet.
        {"the two-byte skip passes over a sync byte in second place",
         join({{0xAA, 0xAA, kSkipTwo, 0x04, 0x11}, five}),
         {five},
         0},
        {"no packet here skips one byte", join({{0xAA, 0x40, kSkipOne}, five}), {five}, 0},
        {"a length out of range drops everything held",
         join({five, {0xAA, 0x40, kDropBuffer}, seven}),
         {five},
         0},
        {"an unknown result waits like need more", join({{0xAA, 0x40, kBadResult}, five}), {}, 8},
        {"a length longer than what is held waits", {0xAA, 0x40, 9, 0, 0}, {}, 5},
        {"a zero length waits", {0xAA, 0x40, 0}, {}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PacketFramer framer;
        ScriptedClient client;
        framer.receive(c.bytes.data(), static_cast<uint32_t>(c.bytes.size()), client);
        EXPECT_EQ(client.packets, c.packets);
        EXPECT_EQ(framer.heldLength(), c.held);
    }
}

TEST(PacketFramer, PacketSplitOverCallsIsFramedWhenItsLastByteArrives) {
    const Bytes p = packetOf(40);
    PacketFramer framer;
    ScriptedClient client;
    framer.receive(p.data(), 2, client);  // sync and type only: kept, not yet shown to the client
    EXPECT_EQ(framer.heldLength(), 2u);
    EXPECT_EQ(client.starts, 0);
    // 2 + 37 makes 39 bytes, one short of the 40 announced in byte 2.
    framer.receive(p.data() + 2, 37, client);
    EXPECT_EQ(framer.heldLength(), 39u);
    EXPECT_TRUE(client.packets.empty());
    framer.receive(p.data() + 39, 1, client);
    EXPECT_EQ(framer.heldLength(), 0u);
    ASSERT_EQ(client.packets.size(), 1u);
    EXPECT_EQ(client.packets[0], p);

    // A tail held after a packet moves to the front and completes with the next call.
    const Bytes both = join({packetOf(5), packetOf(6, 0x33)});
    // Eight bytes are the whole first packet and three bytes of the second. Only those three may
    // remain, now at the front of the buffer.
    framer.receive(both.data(), 8, client);
    EXPECT_EQ(framer.heldLength(), 3u);
    framer.receive(both.data() + 8, 3, client);
    ASSERT_EQ(client.packets.size(), 3u);
    EXPECT_EQ(client.packets[2], packetOf(6, 0x33));
}

TEST(PacketFramer, DiscardForgetsHeldBytesAtTheNextReceive) {
    PacketFramer framer;
    ScriptedClient client;
    // This start announces 9 bytes but brings only 5, so it stays held.
    const Bytes start = {0xAA, 0x40, 9, 1, 2};
    framer.receive(start.data(), static_cast<uint32_t>(start.size()), client);
    // The request only marks the buffer: the held length stays 5 until the next receive drops the
    // bytes.
    framer.discardOnNextReceive();
    EXPECT_EQ(framer.heldLength(), 5u);
    // Without the discard these bytes would complete the stale packet.
    const Bytes p = packetOf(5);
    // With the old bytes still there, 5 + 5 = 10 would be enough for the announced 9, and the
    // first packet out would be a mix of both.
    framer.receive(p.data(), static_cast<uint32_t>(p.size()), client);
    ASSERT_EQ(client.packets.size(), 1u);
    EXPECT_EQ(client.packets[0], p);
    EXPECT_EQ(framer.heldLength(), 0u);
    // The discard is used up.
    framer.receive(start.data(), static_cast<uint32_t>(start.size()), client);
    // The five bytes from the call before are still there, and one more makes 6. A discard that
    // stayed in force would leave 1.
    framer.receive(start.data(), 1, client);
    EXPECT_EQ(framer.heldLength(), 6u);
}

TEST(PacketFramer, BufferGrowsForALargeCallAndKeepsItsRoom) {
    PacketFramer framer;
    ScriptedClient client;
    const std::size_t initial = framer.capacity();
    // The size is taken from the framer itself, so the call exceeds the buffer whatever its
    // initial room is.
    Bytes big(initial * 3, 0x00);
    big.back() = 0xAA;  // the one sync byte, at the very end: kept
    framer.receive(big.data(), static_cast<uint32_t>(big.size()), client);
    EXPECT_GE(framer.capacity(), big.size());
    EXPECT_EQ(framer.heldLength(), 1u);
    const std::size_t grown = framer.capacity();
    const Bytes p = packetOf(5);
    // The held sync byte stands before this packet, so byte 2 now reads 0x40, a length of 64, and
    // the framer waits. Only the capacity matters here: it must neither shrink nor grow.
    framer.receive(p.data(), static_cast<uint32_t>(p.size()), client);
    EXPECT_EQ(framer.capacity(), grown);
}

}  // namespace
