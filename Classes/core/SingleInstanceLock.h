// One running copy of the program per user. Two copies would share the live history (the second's
// start empties the first's recording while it runs), the settings store and the accessory, so a
// copy that starts while another runs must step back before it touches any of them.
//
// The lock is an flock on a file beside the live history. The system drops it whenever its holder
// ends, also on a crash or a kill, so a stale lock file never keeps the program from starting.
#pragma once

#include <string>

class SingleInstanceLock {
  public:
    enum class Result {
        Acquired,       // this process is the running copy
        HeldByAnother,  // another process holds the lock
        Unavailable,    // the lock file cannot be made or locked; nothing is known of other copies
    };

    SingleInstanceLock() = default;
    ~SingleInstanceLock();
    SingleInstanceLock(const SingleInstanceLock&) = delete;
    SingleInstanceLock& operator=(const SingleInstanceLock&) = delete;

    // Takes the lock on path (created when missing) without waiting; kept until release or
    // destruction. A lock already held by this object is released first.
    Result acquire(const std::string& path);
    void release();
    bool isHeld() const { return fd_ >= 0; }

  private:
    int fd_ = -1;
};
