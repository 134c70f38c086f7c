#include "core/CaptureCopy.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <vector>

#include "base/OwnedHandle.h"
#include "core/PartialFile.h"

namespace {

// Suffixes of the files SQLite keeps beside a database and reads when it opens it.
const char* const kSideFiles[] = {"-wal", "-journal"};

// A copy folder is kFolderPrefix, the process id, '-' and mkdtemp's six characters.
constexpr const char* kFolderPrefix = "tavik-capture-";

// Bytes copied between two looks at the cancel flag: a few milliseconds of disk.
constexpr size_t kChunkBytes = 8u << 20;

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

bool cancelled(const std::atomic<bool>* cancel);

// Copies the bytes [from, to) of in to the same offsets of out, in chunks with a look at the cancel
// flag between them. The kernel copies without passing the bytes through here; where it cannot
// (another file system on an older kernel), pread and pwrite go on from where it stopped.
CaptureCopy::Result copyExtent(int in, int out, off_t from, off_t to, const std::atomic<bool>* cancel) {
    bool byKernel = true;
    std::vector<char> buffer;
    while (from < to) {
        if (cancelled(cancel)) {
            return CaptureCopy::Result::Cancelled;
        }
        const size_t want = static_cast<size_t>(std::min<off_t>(to - from, static_cast<off_t>(kChunkBytes)));
        ssize_t n;
        if (byKernel) {
            loff_t inOffset = from;
            loff_t outOffset = from;
            n = ::copy_file_range(in, &inOffset, out, &outOffset, want, 0);
            if (n < 0 && (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP ||
                          errno == EBADF)) {
                byKernel = false;  // not offered for these files: copy them by hand
                continue;
            }
        } else {
            buffer.resize(std::min(want, static_cast<size_t>(1) << 16));
            n = ::pread(in, buffer.data(), buffer.size(), from);
            if (n > 0) {
                for (ssize_t done = 0; done < n;) {
                    const ssize_t w =
                        ::pwrite(out, buffer.data() + done, static_cast<size_t>(n - done), from + done);
                    if (w < 0 && errno == EINTR) {
                        continue;
                    }
                    if (w <= 0) {
                        return CaptureCopy::Result::NoRoom;
                    }
                    done += w;
                }
            } else if (n < 0 && errno != EINTR) {
                return CaptureCopy::Result::Unreadable;
            }
        }
        if (n == 0) {
            break;  // the file became shorter meanwhile: what is left is a hole
        }
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            if (errno == ENOSPC || errno == EFBIG || errno == EDQUOT) {
                return CaptureCopy::Result::NoRoom;
            }
            return CaptureCopy::Result::Unreadable;
        }
        from += n;
    }
    return CaptureCopy::Result::Copied;
}

// Copies one file. missingIsFine: a side file that does not exist is nothing to copy.
CaptureCopy::Result copyFile(const std::string& from, const std::string& to, bool missingIsFine,
                             const std::atomic<bool>* cancel) {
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
    // Only the extents that hold data are copied, at their offsets, and the copy is given the
    // original's length: a sparse file stays sparse, and its holes cost neither time nor disk.
    const off_t size = info.st_size;
    off_t offset = 0;
    while (offset < size) {
        off_t data = ::lseek(in.get(), offset, SEEK_DATA);
        if (data < 0) {
            if (errno == ENXIO) {
                break;  // only a hole is left
            }
            data = offset;  // no extent map here: copy everything
        }
        off_t hole = ::lseek(in.get(), data, SEEK_HOLE);
        if (hole < 0 || hole <= data) {
            hole = size;
        }
        const CaptureCopy::Result extent = copyExtent(in.get(), out.get(), data, hole, cancel);
        if (extent != CaptureCopy::Result::Copied) {
            return extent;
        }
        offset = hole;
    }
    if (::ftruncate(out.get(), size) != 0) {
        return CaptureCopy::Result::NoRoom;
    }
    return out.close() ? CaptureCopy::Result::Copied : CaptureCopy::Result::NoRoom;
}

bool cancelled(const std::atomic<bool>* cancel) {
    return cancel != nullptr && cancel->load(std::memory_order_relaxed);
}

void removeFolder(const std::string& folder) {
    // The folder holds only the copy and what SQLite made beside it.
    if (cocos2d::DirectoryHandle dir{::opendir(folder.c_str())}) {
        while (const dirent* entry = ::readdir(dir.get())) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..") {
                ::unlink((folder + "/" + name).c_str());
            }
        }
    }
    ::rmdir(folder.c_str());
}

}  // namespace

CaptureCopy::~CaptureCopy() {
    remove();
}

CaptureCopy::Result CaptureCopy::make(const std::string& path, const std::atomic<bool>* cancel) {
    remove();
    std::string pattern = temporaryFolder() + "/" + kFolderPrefix + std::to_string(::getpid()) + "-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) {
        return Result::NoRoom;
    }
    folder_ = pattern;
    const std::string copy = folder_ + "/capture.db";
    Result result = copyFile(path, copy, false, cancel);
    for (const char* suffix : kSideFiles) {
        if (result == Result::Copied) {
            result = copyFile(path + suffix, copy + suffix, true, cancel);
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
    removeFolder(folder_);
    folder_.clear();
    copyPath_.clear();
}

bool CaptureCopy::hasSideFiles(const std::string& path) {
    for (const char* suffix : kSideFiles) {
        struct stat info;
        if (::lstat((path + suffix).c_str(), &info) == 0) {
            return true;
        }
    }
    return false;
}

void CaptureCopy::removeLeftovers() {
    const std::string base = temporaryFolder();
    cocos2d::DirectoryHandle dir{::opendir(base.c_str())};
    if (!dir) {
        return;
    }
    const std::string prefix = kFolderPrefix;
    std::vector<std::string> gone;
    while (const dirent* entry = ::readdir(dir.get())) {
        const std::string name = entry->d_name;
        // Exactly the prefix, digits, '-' and six characters: other folders that merely share the
        // prefix are not ours to judge.
        if (name.compare(0, prefix.size(), prefix) != 0) {
            continue;
        }
        const std::size_t dash = name.find('-', prefix.size());
        if (dash == std::string::npos || dash == prefix.size() || name.size() != dash + 7) {
            continue;
        }
        const std::string digits = name.substr(prefix.size(), dash - prefix.size());
        if (digits.find_first_not_of("0123456789") != std::string::npos || digits.size() > 9) {
            continue;
        }
        if (processGone(std::stol(digits))) {
            gone.push_back(base + "/" + name);
        }
    }
    for (const std::string& folder : gone) {
        struct stat info;
        // Only a real folder of this user: a link or someone else's folder is left alone.
        if (::lstat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::getuid()) {
            removeFolder(folder);
        }
    }
}
