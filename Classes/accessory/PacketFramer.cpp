/*
 * Each call appends the new bytes to those held, then walks from sync byte to sync byte, asking
 * the client whether a packet may start there and how long it is. The walk stops at the first
 * incomplete packet, whose bytes move to the front of the buffer, so the client is asked about the
 * same start again on the next call.
 */
#include "accessory/PacketFramer.h"

#include <algorithm>
#include <cstring>

#include "accessory/WireVocabulary.h"

namespace {

constexpr std::size_t kInitialCapacity = 1000;
// Bytes a grown buffer keeps in hand beyond what the call needed.
constexpr uint32_t kGrowthMargin = 100;
// Framing needs the sync byte, the type byte and the model code.
constexpr uint32_t kMinimumFrame = 3;

}  // namespace

PacketFramer::PacketFramer() : buffer_(kInitialCapacity) {}

void PacketFramer::receive(const uint8_t* data, uint32_t length, Client& client) {
    // The flag is read only here, so a client that sets it from a callback does not interrupt the
    // walk in progress.
    if (discardPending_) {
        length_ = 0;
        discardPending_ = false;
    }
    // The 64-bit sum cannot wrap. With 990 bytes held and 200 arriving, 1190 exceeds the initial
    // 1000 and the buffer grows to 1290.
    const uint64_t needed = static_cast<uint64_t>(length_) + length;
    if (needed > buffer_.size()) {
        buffer_.resize(static_cast<std::size_t>(needed + kGrowthMargin));
    }
    std::memcpy(buffer_.data() + length_, data, length);
    length_ += length;

    // Taken after the resize, which may have moved the storage.
    uint8_t* const bytes = buffer_.data();
    const uint32_t held = length_;
    uint32_t position = 0;
    while (position < held) {
        const uint8_t* sync =
            static_cast<const uint8_t*>(std::memchr(bytes + position, kPacketSync, held - position));
        if (sync == nullptr) {
            position = held;
            break;
        }
        position = static_cast<uint32_t>(sync - bytes);
        const uint32_t remaining = held - position;
        if (remaining < kMinimumFrame) {
            break;
        }
        const Start start = client.startAt(bytes + position);
        if (start == Start::Skip) {
            ++position;
            continue;
        }
        if (start == Start::DropAll) {
            length_ = 0;
            return;
        }

        const int32_t packetLength = client.packetLength(bytes + position, remaining);
        // The client may report a length beyond the bytes held; only a packet that is fully here
        // is handed over.
        if (packetLength > 0 && static_cast<uint32_t>(packetLength) <= remaining) {
            client.packet(bytes + position, static_cast<uint32_t>(packetLength));
            position += static_cast<uint32_t>(packetLength);
        } else if (packetLength > 0 || packetLength == PacketLengthResult::NeedMore || packetLength == 0) {
            break;  // the rest of the packet comes with a later call
        } else if (packetLength == PacketLengthResult::SkipOneByte) {
            ++position;
        } else if (packetLength == PacketLengthResult::SkipTwoBytes) {
            position = std::min(position + 2, held);
        } else if (packetLength == PacketLengthResult::DropBuffer) {
            length_ = 0;
            return;
        } else {
            // An unlisted result is treated like a request for more bytes: nothing is dropped.
            break;
        }
    }

    if (position < held) {
        // The two ranges can overlap, which memmove allows and memcpy does not.
        std::memmove(bytes, bytes + position, held - position);
        length_ = held - position;
    } else {
        length_ = 0;
    }
}
