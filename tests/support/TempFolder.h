// Test helpers: a temporary folder removed with everything in it, and a scoped
// environment variable. Tests that reach the home, documents or settings folders
// point HOME and XDG_* into a TempFolder first, so the real home is never touched.
#pragma once

#include <ftw.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace tavik_test {

class TempFolder {
  public:
    TempFolder() {
        std::string pattern = "/tmp/tavik-test-XXXXXX";
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        if (mkdtemp(buffer.data()) == nullptr) {
            throw std::runtime_error("mkdtemp failed");
        }
        path_ = buffer.data();
    }
    ~TempFolder() {
        nftw(
            path_.c_str(), [](const char* p, const struct stat*, int, struct FTW*) { return std::remove(p); },
            16, FTW_DEPTH | FTW_PHYS);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // The folder's path, without a trailing "/".
    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

    // Writes a file (creating no folders); returns its full path.
    std::string write(const std::string& name, const std::string& contents) const {
        return writeAt(*this / name, contents);
    }
    // Writes a file at a full path (creating no folders); returns the path.
    static std::string writeAt(const std::string& full, const std::string& contents) {
        std::FILE* f = std::fopen(full.c_str(), "wb");
        if (f == nullptr) {
            throw std::runtime_error("cannot write " + full);
        }
        std::fwrite(contents.data(), 1, contents.size(), f);
        std::fclose(f);
        return full;
    }

  private:
    std::string path_;
};

// Sets (or, with nullopt, unsets) an environment variable for the scope.
class ScopedEnv {
  public:
    ScopedEnv(std::string name, const std::optional<std::string>& value) : name_(std::move(name)) {
        if (const char* old = getenv(name_.c_str())) {
            old_ = old;
        }
        if (value) {
            setenv(name_.c_str(), value->c_str(), 1);
        } else {
            unsetenv(name_.c_str());
        }
    }
    ~ScopedEnv() {
        if (old_) {
            setenv(name_.c_str(), old_->c_str(), 1);
        } else {
            unsetenv(name_.c_str());
        }
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

  private:
    std::string name_;
    std::optional<std::string> old_;
};

// HOME and the XDG folders inside one temporary folder for the scope.
class TempHome {
  public:
    TempHome()
        : home_("HOME", folder_.path()),
          documents_("XDG_DOCUMENTS_DIR", std::nullopt),
          config_("XDG_CONFIG_HOME", folder_ / ".config"),
          cache_("XDG_CACHE_HOME", folder_ / ".cache"),
          data_("XDG_DATA_HOME", folder_ / ".local/share") {}

    const TempFolder& folder() const { return folder_; }
    const std::string& path() const { return folder_.path(); }

  private:
    TempFolder folder_;
    ScopedEnv home_, documents_, config_, cache_, data_;
};

}  // namespace tavik_test
