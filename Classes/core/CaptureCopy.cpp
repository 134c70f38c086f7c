#include "core/CaptureCopy.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "base/OwnedHandle.h"

namespace {

// Suffixes of the files SQLite keeps beside a database and reads when it opens it.
const char* const kSideFiles[] = {"-wal", "-journal"};

std::string temporaryFolder() {
    const char* tmp = std::getenv("TMPDIR");
    return tmp != nullptr && tmp[0] == '/' ? std::string(tmp) : std::string("/tmp");
}

class Descriptor {
  public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }
    // Closes now and answers whether the close succeeded (a late write error shows here).
    bool close() {
        const int fd = fd_;
        fd_ = -1;
        return fd < 0 || ::close(fd) == 0;
    }

  private:
    int fd_;
};

// Copies one file. missingIsFine: a side file that does not exist is nothing to copy.
CaptureCopy::Result copyFile(const std::string& from, const std::string& to, bool missingIsFine) {
    // O_NONBLOCK: opening a pipe put where a capture should be must not wait for a writer.
    Descriptor in(::open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (in.get() < 0) {
        if (errno == ENOENT || errno == ENOTDIR || errno == ELOOP || errno == ENAMETOOLONG) {
            return missingIsFine ? CaptureCopy::Result::Copied : CaptureCopy::Result::Missing;
        }
        return errno == EISDIR ? CaptureCopy::Result::NotAFile : CaptureCopy::Result::Unreadable;
    }
    struct stat info;
    if (::fstat(in.get(), &info) != 0) {
        return CaptureCopy::Result::Unreadable;
    }
    if (!S_ISREG(info.st_mode)) {
        return CaptureCopy::Result::NotAFile;
    }
    const int flags = ::fcntl(in.get(), F_GETFL);
    if (flags < 0 || ::fcntl(in.get(), F_SETFL, flags & ~O_NONBLOCK) != 0) {
        return CaptureCopy::Result::Unreadable;
    }
    Descriptor out(::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (out.get() < 0) {
        return CaptureCopy::Result::NoRoom;
    }
    // The kernel copies without passing the bytes through here (a day's capture is half a
    // gigabyte); where it cannot (another file system on an older kernel), the plain loop goes on
    // from where it stopped, as both calls move the files' offsets.
    for (;;) {
        const ssize_t n = ::copy_file_range(in.get(), nullptr, out.get(), nullptr, 1 << 30, 0);
        if (n == 0) {
            return out.close() ? CaptureCopy::Result::Copied : CaptureCopy::Result::NoRoom;
        }
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            if (errno == ENOSPC || errno == EFBIG || errno == EDQUOT) {
                return CaptureCopy::Result::NoRoom;
            }
            if (errno == EIO) {
                return CaptureCopy::Result::Unreadable;
            }
            break;  // not offered for these files: copy them by hand
        }
    }
    std::vector<char> buffer(1 << 16);
    for (;;) {
        const ssize_t n = ::read(in.get(), buffer.data(), buffer.size());
        if (n == 0) {
            break;
        }
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return CaptureCopy::Result::Unreadable;
        }
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = ::write(out.get(), buffer.data() + done, static_cast<size_t>(n - done));
            if (w < 0 && errno == EINTR) {
                continue;
            }
            if (w <= 0) {
                return CaptureCopy::Result::NoRoom;
            }
            done += w;
        }
    }
    return out.close() ? CaptureCopy::Result::Copied : CaptureCopy::Result::NoRoom;
}

}  // namespace

CaptureCopy::~CaptureCopy() {
    remove();
}

CaptureCopy::Result CaptureCopy::make(const std::string& path) {
    remove();
    std::string pattern = temporaryFolder() + "/tavik-capture-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) {
        return Result::NoRoom;
    }
    folder_ = pattern;
    const std::string copy = folder_ + "/capture.db";
    Result result = copyFile(path, copy, false);
    for (const char* suffix : kSideFiles) {
        if (result == Result::Copied) {
            result = copyFile(path + suffix, copy + suffix, true);
        }
    }
    if (result != Result::Copied) {
        remove();
        return result;
    }
    copyPath_ = copy;
    return Result::Copied;
}

void CaptureCopy::remove() {
    if (folder_.empty()) {
        return;
    }
    // The folder holds only the copy and what SQLite made beside it.
    if (cocos2d::DirectoryHandle dir{::opendir(folder_.c_str())}) {
        while (const dirent* entry = ::readdir(dir.get())) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..") {
                ::unlink((folder_ + "/" + name).c_str());
            }
        }
    }
    ::rmdir(folder_.c_str());
    folder_.clear();
    copyPath_.clear();
}
