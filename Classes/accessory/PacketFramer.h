#pragma once

#include <cstdint>
#include <vector>

// Cuts the accessory's byte stream into packets. Bytes that do not yet make a
// whole packet are kept for the next call; every packet starts at a sync byte
// followed by its type and model code. Which packets may start where, how long
// each is and what becomes of it are the client's: the framer only keeps the
// bytes and walks them.
//
// Not thread-safe: the session calls it with its mutex held.
class PacketFramer {
  public:
    // What the client makes of a sync byte with its type and model code behind it.
    enum class Start {
        Frame,    // a packet of the current protocol may start here
        Skip,     // not a packet to look at: search again from the next byte
        DropAll,  // nothing held can be framed: forget every byte
    };

    class Client {
      public:
        virtual ~Client() = default;
        // `frame` holds at least the sync byte, the type byte and the model code.
        virtual Start startAt(const uint8_t* frame) = 0;
        // The length of the packet at `frame`, of which `available` bytes are held,
        // or a PacketLengthResult.
        virtual int32_t packetLength(const uint8_t* frame, uint32_t available) = 0;
        // One whole packet; the bytes are the framer's and only valid during the call.
        virtual void packet(const uint8_t* packet, uint32_t length) = 0;
    };

    PacketFramer();

    // Adds `length` bytes and hands every whole packet held to the client, in order.
    void receive(const uint8_t* data, uint32_t length, Client& client);

    // The next receive starts with nothing held (a new connection, a replay).
    void discardOnNextReceive() { discardPending_ = true; }

    // Bytes held for the rest of a packet.
    uint32_t heldLength() const { return length_; }
    // Room the buffer has: it grows to what a call needs plus a margin and never
    // shrinks, so a steady stream stops allocating.
    std::size_t capacity() const { return buffer_.size(); }

  private:
    std::vector<uint8_t> buffer_;
    uint32_t length_ = 0;
    bool discardPending_ = false;
};
