/*
 * Builds and recognises temporary names from one prefix and suffix, so that a name made by
 * partialSiblingPath can be read back by pidOf. A save takes such a name and later hands it to
 * placePartialFile, which moves it into place or deletes it. The sweep of leftovers goes the other
 * way: it reads the process id out of each name in the folder and asks processGone about it.
 */
#include "core/PartialFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <vector>

#include "base/OwnedHandle.h"

namespace {

constexpr const char* kPrefix = ".tavik-save-";
constexpr const char* kSuffix = ".part";

// The process id in a temporary name of ours, or -1 for any other name.
long pidOf(const std::string& name) {
    const std::string prefix = kPrefix;
    const std::string suffix = kSuffix;
    // The middle must hold at least one character, which also keeps the substr length below from
    // wrapping.
    if (name.size() <= prefix.size() + suffix.size() || name.compare(0, prefix.size(), prefix) != 0 ||
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0) {
        return -1;
    }
    const std::string middle = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
    const std::size_t dash = middle.find('-');
    // The middle must be digits, one dash, digits: "123-4" gives 123, while "-4", "123-" and
    // "1-2-3" give -1. At most nine digits before the dash keep std::stol within range.
    if (dash == 0 || dash == std::string::npos || dash > 9 || dash + 1 == middle.size() ||
        middle.find_first_not_of("0123456789-") != std::string::npos ||
        middle.find('-', dash + 1) != std::string::npos) {
        return -1;
    }
    return std::stol(middle.substr(0, dash));
}

}  // namespace

bool processGone(long pid) {
    // Signal 0 delivers nothing and only tests for the process. A failure with EPERM means it
    // exists under another user, so ESRCH alone counts as gone. The -1 of pidOf must stop at the
    // first test, since kill gives zero and negative ids a wider meaning.
    return pid > 0 && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

std::string partialSiblingPath(const std::string& path) {
    static std::atomic<unsigned> counter{0};
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    for (;;) {
        // The atomic counter gives each thread its own number; the lstat below skips a name left
        // by an earlier process that had the same id.
        const std::string candidate = folder + kPrefix + std::to_string(static_cast<long>(::getpid())) + "-" +
                                      std::to_string(counter.fetch_add(1)) + kSuffix;
        struct stat info;
        if (::lstat(candidate.c_str(), &info) != 0) {
            return candidate;
        }
    }
}

void removePartialFile(const std::string& partial) {
    ::unlink(partial.c_str());
    ::unlink((partial + "-journal").c_str());
}

bool placePartialFile(const std::string& partial, const std::string& path, bool replace) {
    int rc;
    if (replace) {
        rc = ::rename(partial.c_str(), path.c_str());
    } else {
        rc = ::renameat2(AT_FDCWD, partial.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE);
        if (rc != 0 && (errno == EINVAL || errno == ENOSYS)) {
            // No such rename on this file system: a hard link fails the same way on an existing name.
            rc = ::link(partial.c_str(), path.c_str());
            // Both names now refer to the same file, so dropping the temporary one leaves the data
            // under path.
            if (rc == 0) {
                ::unlink(partial.c_str());
            }
        }
    }
    if (rc != 0) {
        removePartialFile(partial);
        return false;
    }
    return true;
}

void removeStalePartialFiles(const std::string& folder) {
    std::string base = folder;
    if (!base.empty() && base.back() != '/') {
        base += '/';
    }
    // Names are collected first and unlinked after the directory is closed, so the listing does
    // not change while it is read.
    std::vector<std::string> stale;
    if (cocos2d::DirectoryHandle dir{::opendir(base.c_str())}) {
        while (const dirent* entry = ::readdir(dir.get())) {
            std::string name = entry->d_name;
            const std::string journal = "-journal";
            // A journal is judged by the file it belongs to: ".tavik-save-123-0.part-journal" is
            // tested as ".tavik-save-123-0.part", but the full name is what gets removed.
            if (name.size() > journal.size() &&
                name.compare(name.size() - journal.size(), journal.size(), journal) == 0) {
                name.resize(name.size() - journal.size());
            }
            if (processGone(pidOf(name))) {
                stale.push_back(base + entry->d_name);
            }
        }
    }
    for (const std::string& file : stale) {
        struct stat info;
        if (::lstat(file.c_str(), &info) == 0 && S_ISREG(info.st_mode)) {
            ::unlink(file.c_str());
        }
    }
}
