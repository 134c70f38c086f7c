// Test helper: makes the calling process meet file and folder modes as any user does. Root writes
// wherever it likes, so a test of a read-only file or folder drops the two capabilities that let it
// (in a forked child: they do not come back). Dropping capabilities needs no privilege.
#pragma once

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace tavik_test {

inline bool obeyFileModes() {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2] = {};
    if (syscall(SYS_capget, &header, data) != 0) {
        return false;
    }
    const unsigned mask = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH);
    data[0].effective &= ~mask;
    data[0].permitted &= ~mask;
    return syscall(SYS_capset, &header, data) == 0;
}

}  // namespace tavik_test
