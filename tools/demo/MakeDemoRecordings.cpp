// Writes every demo recording into a resource folder:
//     tavik_make_demo_recordings RESOURCE_ROOT
// Each file is written beside its final name and renamed into place, so a build that is
// interrupted, or two builds that regenerate at once, never leave half a recording.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "demo/DemoRecordingSet.h"

namespace {

bool writeFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    std::error_code error;
    std::filesystem::create_directories(path.parent_path(), error);
    if (error) {
        return false;
    }
    std::filesystem::path temporary = path;
    temporary += ".tmp" + std::to_string(::getpid());
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        out.close();
        if (!out) {
            std::filesystem::remove(temporary, error);
            return false;
        }
    }
    std::filesystem::rename(temporary, path, error);
    if (error) {
        std::filesystem::remove(temporary, error);
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s RESOURCE_ROOT\n", argv[0]);
        return 2;
    }
    const std::filesystem::path root = argv[1];
    const std::vector<DemoRecordingFile> files = demoRecordingFiles();
    std::vector<char> ok(files.size(), 0);
    // The recordings are independent; a few threads make the build wait less.
    const size_t workers = std::max(1u, std::min(4u, std::thread::hardware_concurrency()));
    std::vector<std::thread> threads;
    for (size_t w = 0; w < workers; ++w) {
        threads.emplace_back([&, w] {
            for (size_t i = w; i < files.size(); i += workers) {
                ok[i] = writeFile(root / files[i].path, demoRecordingBytes(files[i])) ? 1 : 0;
            }
        });
    }
    for (std::thread& t : threads) {
        t.join();
    }
    int failures = 0;
    for (size_t i = 0; i < files.size(); ++i) {
        if (!ok[i]) {
            std::fprintf(stderr, "cannot write %s\n", (root / files[i].path).c_str());
            ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}
