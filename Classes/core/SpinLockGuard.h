#pragma once

#include <mutex>

// Every lock of the program is taken the same way: try it; while another thread
// holds it, sleep 100 microseconds and try again. Threads never block inside the
// mutex itself, so a thread stuck on a lock can still be observed and stopped.
//
// Lock order (a thread that needs several takes them in this order and releases
// them in reverse): the device session's mutex, AppState::measurementDataLock,
// AppState::accessPointListLock, AppState::powerDataLock, then one history
// database's own lock. No AppState lock
// is taken while a history database's lock is held. None of them is recursive.
void lockBySpinning(std::mutex& mutex);

// Holds one mutex, taken by spinning, for the guard's scope.
class SpinLockGuard {
  public:
    explicit SpinLockGuard(std::mutex& mutex) : mutex_(mutex) { lockBySpinning(mutex_); }
    ~SpinLockGuard() { mutex_.unlock(); }
    SpinLockGuard(const SpinLockGuard&) = delete;
    SpinLockGuard& operator=(const SpinLockGuard&) = delete;

  private:
    std::mutex& mutex_;
};
