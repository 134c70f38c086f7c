/*
 * Keeps the current accessory problem, a count of the reports that were news and the connecting
 * device under one lock; getters hand out copies, so threads can poll.
 */
#include "core/AccessoryProblem.h"

#include "core/SpinLockGuard.h"

bool AccessoryStatus::report(const AccessoryProblem& problem) {
    SpinLockGuard lock(mutex_);
    // The comparison ignores vendorId. Clearing keeps the count, so the same fault reported after
    // a clear is news again.
    if (problem == problem_) {
        return false;
    }
    problem_ = problem;
    ++sequence_;
    return true;
}

void AccessoryStatus::clear() {
    SpinLockGuard lock(mutex_);
    problem_ = AccessoryProblem();
}

void AccessoryStatus::clearFor(const std::string& device) {
    SpinLockGuard lock(mutex_);
    if (problem_.device == device) {
        problem_ = AccessoryProblem();
    }
}

AccessoryProblem AccessoryStatus::problem() const {
    SpinLockGuard lock(mutex_);
    return problem_;
}

uint64_t AccessoryStatus::sequence() const {
    SpinLockGuard lock(mutex_);
    return sequence_;
}

void AccessoryStatus::setConnectingDevice(const std::string& device) {
    SpinLockGuard lock(mutex_);
    connecting_ = device;
}

std::string AccessoryStatus::connectingDevice() const {
    SpinLockGuard lock(mutex_);
    return connecting_;
}
