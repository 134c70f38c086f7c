// The byte layout the capture fuzz target turns into the rows of a capture, and back.
//
// Rows, in this order, each field read from the bytes that follow (missing bytes read as 0):
//   1 byte: HARDWARE_INFO rows (1 to 3: 1 + value % 3); per row: product (1), support flags (1:
//     bit 0 2.4 GHz, 1 5 GHz, 2 900 MHz, 3 315 MHz, 4 433 MHz, 5 SSID, 6 power, 7 RSSI zoom),
//     NULL mask of the six calibration groups (1), 17 calibration floats (4 each, any bit pattern),
//     attenuation blob length (1, % 40) and its bytes;
//   1 byte: APP_STATE rows (1 to 4); per row: hardware_id (1, signed), internal attenuation index
//     (1), external attenuation (float), display mode (1), band byte (1), time and amplitude indexes
//     (1 each, signed), trigger position and analog level (floats), then 8 bytes for the other
//     trigger columns;
//   4 bytes: the visible span in ms (little-endian, unsigned);
//   then events to the end: time step (2, signed ms, little-endian, from 1,700,000,000,000),
//     event type (1), appstate_index (1, signed), data length (2, little-endian) and the data.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace capture_fuzz {

constexpr int64_t kFirstTimeMs = 1700000000000;

class Reader {
  public:
    Reader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    bool atEnd() const { return pos_ >= size_; }
    uint8_t byte() { return pos_ < size_ ? data_[pos_++] : 0; }
    int8_t signedByte() { return static_cast<int8_t>(byte()); }
    uint16_t u16() {
        const uint16_t low = byte();
        return static_cast<uint16_t>(low | (byte() << 8));
    }
    uint32_t u32() {
        const uint32_t low = u16();
        return low | (static_cast<uint32_t>(u16()) << 16);
    }
    float f32() {
        const uint32_t bits = u32();
        float value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }
    std::vector<uint8_t> bytes(size_t count) {
        std::vector<uint8_t> out;
        while (count-- > 0 && !atEnd()) {
            out.push_back(byte());
        }
        return out;
    }

  private:
    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
};

class Writer {
  public:
    void byte(uint8_t value) { out_.push_back(value); }
    void u16(uint16_t value) {
        byte(static_cast<uint8_t>(value));
        byte(static_cast<uint8_t>(value >> 8));
    }
    void u32(uint32_t value) {
        u16(static_cast<uint16_t>(value));
        u16(static_cast<uint16_t>(value >> 16));
    }
    void f32(float value) {
        uint32_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        u32(bits);
    }
    void bytes(const std::vector<uint8_t>& values) { out_.insert(out_.end(), values.begin(), values.end()); }
    const std::vector<uint8_t>& data() const { return out_; }

  private:
    std::vector<uint8_t> out_;
};

}  // namespace capture_fuzz
