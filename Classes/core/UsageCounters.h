#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

// The usage counters: a 342-byte block of 159 unsigned 16-bit counters with 24
// one-byte hour-of-day counters at bytes 148-171. Counters wrap at their width.
// They are bumped from several threads (menus on the main thread, the usage
// reporter on its own), so each counter is a relaxed atomic; the block as a whole
// is not a snapshot.
class UsageCounters {
  public:
    static constexpr std::size_t kImageSize = 342;
    static constexpr std::size_t kHourOffset = 148;  // bytes 148-171, one per local hour
    static constexpr std::size_t kHourCount = 24;

    // Byte offsets of the counters that menu and tool-bar handlers bump once per action.
    enum ActionCounter : std::size_t {
        ReferenceGrab = 16,
        Screenshot = 92,
        DataLogEmail = 94,
        ConfigLoad = 96,
        ConfigSave = 98,
        DataLogStart = 100,
        RunStateChange = 110,
        Action = 172,
        Clear = 254,
    };

    UsageCounters() { clear(); }
    UsageCounters(const UsageCounters&) = delete;
    UsageCounters& operator=(const UsageCounters&) = delete;

    void clear();

    // The 16-bit counter at an even byte offset outside the hour block. An offset
    // that names no 16-bit counter reads 0 and is not counted.
    uint16_t counter(std::size_t offset) const;
    void add(std::size_t offset, uint16_t amount = 1);
    void setCounter(std::size_t offset, uint16_t value);

    // The hour-of-day counters, hour 0 to 23 (others ignored).
    uint8_t hourCounter(std::size_t hour) const;
    void addHour(std::size_t hour, uint8_t amount = 1);

    // The little-endian byte image stored under "analytics".
    void writeImage(uint8_t* out) const;  // kImageSize bytes
    void readImage(const uint8_t* in);    // kImageSize bytes

  private:
    static constexpr std::size_t kWordCount = (kImageSize - kHourCount) / 2;  // 159
    static bool wordIndex(std::size_t offset, std::size_t& index);

    std::array<std::atomic<uint16_t>, kWordCount> words_;
    std::array<std::atomic<uint8_t>, kHourCount> hours_;
};
