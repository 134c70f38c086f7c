#pragma once

#include <atomic>
#include <type_traits>

// A value that one thread writes and others poll without a lock. Every access is
// relaxed: readers tolerate an older value, and nothing else is ordered by it.
// Unlike std::atomic it copies, so records that hold such fields stay value
// records (a copy reads each field once and writes it once).
template <typename T>
class RelaxedAtomic {
    static_assert(std::is_trivially_copyable<T>::value, "RelaxedAtomic holds plain values");

  public:
    constexpr RelaxedAtomic() noexcept : value_(T()) {}
    constexpr RelaxedAtomic(T value) noexcept : value_(value) {}  // NOLINT: implicit on purpose
    RelaxedAtomic(const RelaxedAtomic& other) noexcept : value_(other.load()) {}
    RelaxedAtomic& operator=(const RelaxedAtomic& other) noexcept {
        store(other.load());
        return *this;
    }
    RelaxedAtomic& operator=(T value) noexcept {
        store(value);
        return *this;
    }

    operator T() const noexcept { return load(); }  // NOLINT: implicit on purpose
    T load() const noexcept { return value_.load(std::memory_order_relaxed); }
    void store(T value) noexcept { value_.store(value, std::memory_order_relaxed); }
    T exchange(T value) noexcept { return value_.exchange(value, std::memory_order_relaxed); }

    // Read-modify-write of integers, one atomic step (unsigned types wrap).
    template <typename U = T, typename = std::enable_if_t<std::is_integral<U>::value>>
    T fetchAdd(T delta) noexcept {
        return value_.fetch_add(delta, std::memory_order_relaxed);
    }
    template <typename U = T, typename = std::enable_if_t<std::is_integral<U>::value>>
    RelaxedAtomic& operator++() noexcept {
        fetchAdd(T(1));
        return *this;
    }
    template <typename U = T, typename = std::enable_if_t<std::is_integral<U>::value>>
    RelaxedAtomic& operator--() noexcept {
        value_.fetch_sub(T(1), std::memory_order_relaxed);
        return *this;
    }
    template <typename U = T, typename = std::enable_if_t<std::is_integral<U>::value>>
    RelaxedAtomic& operator+=(T delta) noexcept {
        fetchAdd(delta);
        return *this;
    }

  private:
    std::atomic<T> value_;
};
