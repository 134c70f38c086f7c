/*
 * Takes a mutex by polling it, with a short sleep between tries.
 */
#include "core/SpinLockGuard.h"

#include <chrono>
#include <thread>

void lockBySpinning(std::mutex& mutex) {
    while (!mutex.try_lock()) {
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
}
