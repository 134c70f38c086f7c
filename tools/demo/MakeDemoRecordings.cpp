// Writes every demo recording into a resource folder:
//     tavik_make_demo_recordings RESOURCE_ROOT [RECIPE_FILE]
// Each file is written beside its final name and renamed into place, so a build that is
// interrupted, or two builds that regenerate at once, never leave half a recording.
// RECIPE_FILE holds the fingerprint of the sources the generator was built from. The
// recordings made from it are stamped with it ("packets/.recipe", written last); when
// the stamp already matches and every recording is there, another build tree of the same
// sources finds its recordings made and only marks them as up to date.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "demo/DemoRecordingSet.h"

namespace {

// The stamp of the recipe the recordings were made from.
const char* const kStamp = "packets/.recipe";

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

std::string readText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Whether the recordings under `root` were made from `recipe`: then they are marked as
// newer than the generator that asks, so the build does not ask again.
bool alreadyMade(const std::filesystem::path& root, const std::vector<DemoRecordingFile>& files,
                 const std::string& recipe) {
    if (recipe.empty() || readText(root / kStamp) != recipe) {
        return false;
    }
    std::error_code error;
    for (const DemoRecordingFile& file : files) {
        if (!std::filesystem::is_regular_file(root / file.path, error)) {
            return false;
        }
    }
    const auto now = std::filesystem::file_time_type::clock::now();
    for (const DemoRecordingFile& file : files) {
        std::filesystem::last_write_time(root / file.path, now, error);
        if (error) {
            return false;
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: %s RESOURCE_ROOT [RECIPE_FILE]\n", argv[0]);
        return 2;
    }
    const std::filesystem::path root = argv[1];
    const std::string recipe = argc == 3 ? readText(argv[2]) : std::string();
    if (argc == 3 && recipe.empty()) {
        std::fprintf(stderr, "cannot read the recipe %s\n", argv[2]);
        return 1;
    }
    const std::vector<DemoRecordingFile> files = demoRecordingFiles();
    if (alreadyMade(root, files, recipe)) {
        return 0;
    }
    // Whatever happens from here, the recordings are not those of the old stamp.
    std::error_code error;
    std::filesystem::remove(root / kStamp, error);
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
    if (failures == 0 && !recipe.empty() &&
        !writeFile(root / kStamp, std::vector<uint8_t>(recipe.begin(), recipe.end()))) {
        std::fprintf(stderr, "cannot write %s\n", (root / kStamp).c_str());
        ++failures;
    }
    return failures == 0 ? 0 : 1;
}
