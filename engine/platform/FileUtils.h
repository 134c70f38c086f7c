// The engine's file utilities: resource lookup through search paths, whole-file
// reads, the writable (documents) folder and the few file-system operations the
// application needs. One process-wide instance; every operation may be called
// from any thread.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "base/Data.h"

namespace cocos2d {

class FileUtils {
  public:
    static FileUtils* getInstance();

    FileUtils(const FileUtils&) = delete;
    FileUtils& operator=(const FileUtils&) = delete;

    // The folder relative search paths are resolved against, ending in "/". It is
    // $TAVIK_RESOURCES when that is set and not empty, else the build's resource folder.
    std::string getDefaultResourceRootPath() const;
    void setDefaultResourceRootPath(const std::string& path);

    // Search paths are tried in order; a relative one (the empty path included) is
    // taken inside the resource root. The resource root is always searched last,
    // so files at its top level are found whatever the list says.
    void setSearchPaths(const std::vector<std::string>& searchPaths);
    void addSearchPath(const std::string& path, bool front = false);
    // The search paths as full folder paths ending in "/", in lookup order.
    std::vector<std::string> getSearchPaths() const;

    // The full path of the first regular file named filename under the search paths;
    // empty when there is none. An absolute filename is returned unchanged.
    std::string fullPathForFilename(const std::string& filename) const;

    // The whole file, found as fullPathForFilename finds it; empty when it is
    // missing or unreadable.
    std::string getStringFromFile(const std::string& filename) const;
    Data getDataFromFile(const std::string& filename) const;

    // A regular file: an absolute path as it is, a relative one through the search paths.
    bool isFileExist(const std::string& filename) const;
    // A folder: an absolute path as it is, a relative one inside the resource root.
    bool isDirectoryExist(const std::string& dirPath) const;
    static bool isAbsolutePath(const std::string& path) { return !path.empty() && path[0] == '/'; }

    // The user's documents folder ending in "/": $XDG_DOCUMENTS_DIR when it is an
    // absolute path, else ~/Documents. Not created here.
    std::string getWritablePath() const;

    // Creates the folder and any missing parents; true when the folder exists afterwards.
    bool createDirectory(const std::string& dirPath) const;
    // Deletes one file (not a folder); true when it was deleted.
    bool removeFile(const std::string& filePath) const;
    // Renames a file; fails, changing nothing, when newPath already exists.
    bool renameFile(const std::string& oldPath, const std::string& newPath) const;
    // Full paths of the entries of a folder, sorted by name, without "." and "..";
    // sub-folders end in "/". Empty when the folder cannot be read.
    std::vector<std::string> listFiles(const std::string& dirPath) const;

  private:
    FileUtils();

    std::string resolveSearchPath(const std::string& path, const std::string& root) const;

    mutable std::mutex mutex_;  // guards the two fields below
    std::string resourceRoot_;
    std::vector<std::string> searchPaths_;  // as given, resolved at lookup
};

}  // namespace cocos2d
