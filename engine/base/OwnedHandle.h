// One owner for a pointer that a C library hands out (a FILE, a directory stream, a libusb
// handle): the library's own release function runs exactly once, on every path out of the
// owner's scope, so no caller writes an unwind path by hand. A null handle is never released.
#pragma once

#include <dirent.h>

#include <cstdio>
#include <memory>

namespace cocos2d {

template <typename T, auto Release>
struct ReleaseWith {
    void operator()(T* handle) const noexcept { Release(handle); }
};

// OwnedHandle<libusb_device_handle, &libusb_close> handle(raw);
template <typename T, auto Release>
using OwnedHandle = std::unique_ptr<T, ReleaseWith<T, Release>>;

namespace detail {
// A close error cannot be reported from a destructor; a writer that must know whether its bytes
// reached the disk calls closeFile itself.
inline void closeFileQuietly(std::FILE* file) noexcept {
    std::fclose(file);
}
inline void closeDirectoryQuietly(DIR* directory) noexcept {
    closedir(directory);
}
}  // namespace detail

using FileHandle = OwnedHandle<std::FILE, &detail::closeFileQuietly>;
using DirectoryHandle = OwnedHandle<DIR, &detail::closeDirectoryQuietly>;

// Closes the file now and answers whether the close succeeded (buffered bytes written); an empty
// handle answers false.
inline bool closeFile(FileHandle& file) {
    std::FILE* raw = file.release();
    return raw != nullptr && std::fclose(raw) == 0;
}

}  // namespace cocos2d
