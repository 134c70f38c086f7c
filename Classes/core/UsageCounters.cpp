/*
 * Keeps usage counts in two arrays of atomics, 16-bit words and hour bytes, while callers name a
 * word by its byte offset in the stored image. wordIndex turns that offset into an array slot for
 * counter, add and setCounter. writeImage and readImage walk the same layout in opposite
 * directions, so they must change together.
 */
#include "core/UsageCounters.h"

#include "core/ByteOrder.h"

bool UsageCounters::wordIndex(std::size_t offset, std::size_t& index) {
    if (offset % 2 != 0 || offset + 2 > kImageSize)
        return false;
    if (offset < kHourOffset) {
        index = offset / 2;
        return true;
    }
    if (offset < kHourOffset + kHourCount)
        return false;
    // Skipping the 24 hour bytes keeps the slots contiguous: offset 146 gives 73, 172 gives (172 -
    // 24) / 2 = 74, and 340 gives 158, the last.
    index = (offset - kHourCount) / 2;
    return true;
}

void UsageCounters::clear() {
    for (auto& word : words_)
        word.store(0, std::memory_order_relaxed);
    for (auto& hour : hours_)
        hour.store(0, std::memory_order_relaxed);
}

uint16_t UsageCounters::counter(std::size_t offset) const {
    std::size_t index;
    if (!wordIndex(offset, index))
        return 0;
    return words_[index].load(std::memory_order_relaxed);
}

void UsageCounters::add(std::size_t offset, uint16_t amount) {
    std::size_t index;
    if (wordIndex(offset, index))
        words_[index].fetch_add(amount, std::memory_order_relaxed);
}

void UsageCounters::setCounter(std::size_t offset, uint16_t value) {
    std::size_t index;
    if (wordIndex(offset, index))
        words_[index].store(value, std::memory_order_relaxed);
}

uint8_t UsageCounters::hourCounter(std::size_t hour) const {
    return hour < kHourCount ? hours_[hour].load(std::memory_order_relaxed) : 0;
}

void UsageCounters::addHour(std::size_t hour, uint8_t amount) {
    if (hour < kHourCount)
        hours_[hour].fetch_add(amount, std::memory_order_relaxed);
}

void UsageCounters::writeImage(uint8_t* out) const {
    for (std::size_t offset = 0; offset < kImageSize;) {
        // Two-byte steps land exactly on 148 and resume at 172, so no word straddles the hour
        // block.
        if (offset >= kHourOffset && offset < kHourOffset + kHourCount) {
            out[offset] = hours_[offset - kHourOffset].load(std::memory_order_relaxed);
            offset += 1;
        } else {
            putU16LE(&out[offset], counter(offset));
            offset += 2;
        }
    }
}

// Overwrites each counter instead of adding to it, so a bump that lands before its counter's store
// is lost.
void UsageCounters::readImage(const uint8_t* in) {
    for (std::size_t offset = 0; offset < kImageSize;) {
        if (offset >= kHourOffset && offset < kHourOffset + kHourCount) {
            hours_[offset - kHourOffset].store(in[offset], std::memory_order_relaxed);
            offset += 1;
        } else {
            setCounter(offset, getU16LE(&in[offset]));
            offset += 2;
        }
    }
}
