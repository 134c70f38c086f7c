/*
 * Finds resources by trying the search folders in order, reads whole files and wraps a few POSIX
 * calls. The root and the search paths sit behind one mutex; lookups copy them out resolved, as
 * folders ending in "/", and touch the disk only after the lock is dropped. That mutex is not
 * recursive, so code holding it must not call a public method that takes it again. Failures come
 * back as an empty value or false, without the reason.
 */
#include "platform/FileUtils.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "base/OwnedHandle.h"

namespace cocos2d {

namespace {

// An empty path stays empty; adding the slash would turn it into the file system's root.
std::string withTrailingSlash(std::string path) {
    if (!path.empty() && path.back() != '/') {
        path += '/';
    }
    return path;
}

// stat follows symbolic links, so a link to a regular file counts as one.
bool isRegularFile(const std::string& path) {
    struct stat st;
    return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool isDirectory(const std::string& path) {
    struct stat st;
    return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Reads a whole regular file; false when it cannot be opened or read to its end.
bool readWholeFile(const std::string& path, std::vector<unsigned char>& out) {
    // Cleared first, so that every failure leaves the caller an empty buffer instead of old
    // contents.
    out.clear();
    if (path.empty()) {
        return false;
    }
    FileHandle file(std::fopen(path.c_str(), "rb"));
    if (!file) {
        return false;
    }
    // On Linux fopen also opens a folder for reading, hence the type check. It asks the open
    // descriptor, not the path, so the file checked is the file read.
    struct stat st;
    if (fstat(fileno(file.get()), &st) != 0 || !S_ISREG(st.st_mode)) {
        return false;
    }
    // The size only spares reallocations; the loop reads to the real end even if the file grows
    // meanwhile.
    out.reserve(static_cast<std::size_t>(st.st_size));
    unsigned char chunk[65536];
    for (;;) {
        std::size_t n = std::fread(chunk, 1, sizeof chunk, file.get());
        out.insert(out.end(), chunk, chunk + n);
        // A short read means the end or an error, which ferror tells apart below. A file of
        // exactly 65536 bytes takes a second read that returns 0.
        if (n < sizeof chunk) {
            break;
        }
    }
    if (std::ferror(file.get())) {
        out.clear();
        return false;
    }
    return true;
}

std::string homeFolder() {
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] != '\0') {
        return home;
    }
    struct passwd pw;
    struct passwd* result = nullptr;
    std::vector<char> buffer(16384);
    // getpwuid_r returns 0 with a null result when the user has no entry, so both are tested.
    // pw_dir points into buffer and is copied into the returned string before buffer goes.
    if (getpwuid_r(getuid(), &pw, buffer.data(), buffer.size(), &result) == 0 && result != nullptr &&
        result->pw_dir != nullptr) {
        return result->pw_dir;
    }
    return "/";
}

}  // namespace

FileUtils* FileUtils::getInstance() {
    // Built on the first call, which C++ makes safe between threads; callers do not own the
    // pointer.
    static FileUtils instance;
    return &instance;
}

FileUtils::FileUtils() {
    // Read once, at construction: changing the variable later has no effect on the running
    // program.
    const char* fromEnvironment = std::getenv("TAVIK_RESOURCES");
    if (fromEnvironment != nullptr && fromEnvironment[0] != '\0') {
        resourceRoot_ = withTrailingSlash(fromEnvironment);
    } else {
        resourceRoot_ = withTrailingSlash(TAVIK_RESOURCE_ROOT);
    }
}

std::string FileUtils::getDefaultResourceRootPath() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return resourceRoot_;
}

void FileUtils::setDefaultResourceRootPath(const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    resourceRoot_ = withTrailingSlash(path);
}

void FileUtils::setSearchPaths(const std::vector<std::string>& searchPaths) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Kept unresolved, so a later change of the resource root also moves the relative paths.
    searchPaths_ = searchPaths;
}

void FileUtils::addSearchPath(const std::string& path, bool front) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (front) {
        searchPaths_.insert(searchPaths_.begin(), path);
    } else {
        searchPaths_.push_back(path);
    }
}

// Takes the root as an argument because getSearchPaths calls it with the mutex held. The root
// already ends in "/": with "/r/", "img" gives "/r/img/" and "" gives "/r/".
std::string FileUtils::resolveSearchPath(const std::string& path, const std::string& root) const {
    if (isAbsolutePath(path)) {
        return withTrailingSlash(path);
    }
    return withTrailingSlash(root + path);
}

std::vector<std::string> FileUtils::getSearchPaths() const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<std::string> resolved;
    for (const std::string& path : searchPaths_) {
        std::string full = resolveSearchPath(path, resourceRoot_);
        // A repeated folder keeps its first, higher place. Only the text is compared, so two
        // spellings of one folder both stay.
        if (std::find(resolved.begin(), resolved.end(), full) == resolved.end()) {
            resolved.push_back(full);
        }
    }
    // If the list already names the root, say through an empty path, it keeps that earlier place.
    if (std::find(resolved.begin(), resolved.end(), resourceRoot_) == resolved.end()) {
        resolved.push_back(resourceRoot_);
    }
    return resolved;
}

std::string FileUtils::fullPathForFilename(const std::string& filename) const {
    if (filename.empty()) {
        return "";
    }
    // Returned without looking at the disk; isFileExist therefore checks absolute names itself.
    if (isAbsolutePath(filename)) {
        return filename;
    }
    for (const std::string& folder : getSearchPaths()) {
        std::string candidate = folder + filename;
        if (isRegularFile(candidate)) {
            return candidate;
        }
    }
    return "";
}

std::string FileUtils::getStringFromFile(const std::string& filename) const {
    // An empty string can mean an empty file as well as a missing one; isFileExist tells them
    // apart.
    std::vector<unsigned char> bytes;
    if (!readWholeFile(fullPathForFilename(filename), bytes)) {
        return "";
    }
    return std::string(bytes.begin(), bytes.end());
}

Data FileUtils::getDataFromFile(const std::string& filename) const {
    std::vector<unsigned char> bytes;
    Data data;
    if (readWholeFile(fullPathForFilename(filename), bytes)) {
        data.assign(std::move(bytes));
    }
    return data;
}

bool FileUtils::isFileExist(const std::string& filename) const {
    if (isAbsolutePath(filename)) {
        return isRegularFile(filename);
    }
    return !fullPathForFilename(filename).empty();
}

bool FileUtils::isDirectoryExist(const std::string& dirPath) const {
    if (dirPath.empty()) {
        return false;
    }
    if (isAbsolutePath(dirPath)) {
        return isDirectory(dirPath);
    }
    return isDirectory(getDefaultResourceRootPath() + dirPath);
}

std::string FileUtils::getWritablePath() const {
    // The XDG rules ignore a relative value; so do we, rather than write beside
    // whatever the working directory happens to be.
    const char* documents = std::getenv("XDG_DOCUMENTS_DIR");
    if (documents != nullptr && documents[0] == '/') {
        return withTrailingSlash(documents);
    }
    return withTrailingSlash(homeFolder()) + "Documents/";
}

bool FileUtils::createDirectory(const std::string& dirPath) const {
    if (dirPath.empty()) {
        return false;
    }
    // Each missing ancestor in turn; EEXIST is fine, another thread may be
    // creating the same folder.
    std::size_t pos = 0;
    // Tries ever longer prefixes: "/a/b" gives "/a", then "/a/b" when find returns npos and substr
    // takes the rest. Searching from pos + 1 steps over the leading slash.
    while (pos != std::string::npos) {
        pos = dirPath.find('/', pos + 1);
        std::string prefix = dirPath.substr(0, pos);
        if (prefix.empty() || isDirectory(prefix)) {
            continue;
        }
        if (mkdir(prefix.c_str(), 0777) != 0 && errno != EEXIST) {
            return false;
        }
    }
    // EEXIST may also have come from a plain file of that name, so the answer rests on a last
    // look.
    return isDirectory(dirPath);
}

bool FileUtils::removeFile(const std::string& filePath) const {
    return !filePath.empty() && unlink(filePath.c_str()) == 0;
}

bool FileUtils::renameFile(const std::string& oldPath, const std::string& newPath) const {
    if (oldPath.empty() || newPath.empty()) {
        return false;
    }
    // The check for an existing target and the rename are one atomic step here; a plain rename
    // would replace the target.
    if (renameat2(AT_FDCWD, oldPath.c_str(), AT_FDCWD, newPath.c_str(), RENAME_NOREPLACE) == 0) {
        return true;
    }
    // Only these two codes mean that the flag is unsupported; others, such as EEXIST, are real
    // refusals.
    if (errno != EINVAL && errno != ENOSYS) {
        return false;
    }
    // A file system without the no-replace flag: a hard link fails on an existing
    // target just the same, and keeps the file if the unlink then fails.
    if (link(oldPath.c_str(), newPath.c_str()) != 0) {
        return false;
    }
    if (unlink(oldPath.c_str()) != 0) {
        // Takes the new name back, so that a failed rename leaves just the old one.
        unlink(newPath.c_str());
        return false;
    }
    return true;
}

std::vector<std::string> FileUtils::listFiles(const std::string& dirPath) const {
    std::vector<std::string> entries;
    if (dirPath.empty()) {
        return entries;
    }
    std::string folder =
        withTrailingSlash(isAbsolutePath(dirPath) ? dirPath : getDefaultResourceRootPath() + dirPath);
    DirectoryHandle dir(opendir(folder.c_str()));
    if (!dir) {
        return entries;
    }
    while (struct dirent* entry = readdir(dir.get())) {
        std::string name = entry->d_name;
        if (name == "." || name == "..") {
            continue;
        }
        std::string full = folder + name;
        // d_type saves a stat for each entry, but some file systems leave it unknown. A link to a
        // folder has its own type and is listed without the slash.
        bool isDir = entry->d_type == DT_DIR || (entry->d_type == DT_UNKNOWN && isDirectory(full));
        entries.push_back(isDir ? full + "/" : full);
    }
    // readdir promises no order. The sort goes by bytes, so capitals come before small letters.
    std::sort(entries.begin(), entries.end());
    return entries;
}

}  // namespace cocos2d
