// The picture check of the demo recordings:
//     tavik_demo_pictures RESOURCE_ROOT OUTPUT_FOLDER [MINUTES]
// decodes the first minute of every spectrum recording with the accessory protocols and
// draws it as a waterfall PNG, and draws the first power traces of every power recording,
// so that the simulated signals can be judged by eye. Given MINUTES, it draws that long a
// span of every spectrum recording instead, as the demo plays it (from its start, again
// from the start when it ends), each row of the picture the strongest levels of a few
// seconds: a span long enough to hold the recording twice shows where it repeats.
// Prints the pictures it wrote.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "accessory/AccessoryProtocol.h"
#include "core/HardwareInfo.h"
#include "demo/DemoRecordingSet.h"
#include "demo/WaterfallPicture.h"

namespace {

std::vector<uint8_t> readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string pictureName(const std::string& path) {
    std::string name = path;
    for (char& c : name) {
        if (c == '/') {
            c = '_';
        }
    }
    return name.substr(0, name.size() - 4) + ".png";
}

}  // namespace

int main(int argc, char** argv) {
    const double minutes = argc == 4 ? std::atof(argv[3]) : 0;
    if ((argc != 3 && argc != 4) || (argc == 4 && !(minutes > 0))) {
        std::fprintf(stderr, "usage: %s RESOURCE_ROOT OUTPUT_FOLDER [MINUTES]\n", argv[0]);
        return 2;
    }
    const bool span = minutes > 0;
    const std::filesystem::path root = argv[1];
    const std::filesystem::path outFolder = argv[2];
    std::filesystem::create_directories(outFolder);
    int failures = 0;
    for (const DemoRecordingFile& file : demoRecordingFiles()) {
        const bool spectrum = file.recording == DemoRecording::Spectrum2p4GHz ||
                              file.recording == DemoRecording::Spectrum5GHz ||
                              file.recording == DemoRecording::SpectrumSubGHz;
        if (!spectrum && (span || file.recording != DemoRecording::Power)) {
            continue;
        }
        std::vector<uint8_t> info =
            readFile(root / demoRecordingPath(file.model, DemoRecording::DeviceInfo, 0, 0));
        std::vector<uint8_t> bytes = readFile(root / file.path);
        std::unique_ptr<AccessoryProtocol> protocol =
            info.size() > 2 ? createAccessoryProtocol(info[2]) : nullptr;
        HardwareInfo hardware;
        if (!protocol ||
            protocol->parseDeviceInfo(info.data(), static_cast<uint32_t>(info.size()), &hardware) != 0) {
            std::fprintf(stderr, "%s: no device information\n", file.path.c_str());
            ++failures;
            continue;
        }
        const uint32_t size = demoPacketSize(file.model, file.recording);
        std::vector<std::vector<float>> rows;
        std::vector<float> gathered;
        std::vector<uint8_t> order;
        float values[1000];
        size_t wanted = 0;
        float low = -100;
        float trigger = 0;
        if (spectrum) {
            size_t slot = file.recording == DemoRecording::Spectrum2p4GHz ? HardwareInfo::Band2p4GHz
                          : file.recording == DemoRecording::Spectrum5GHz ? HardwareInfo::Band5GHz
                                                                          : HardwareInfo::SubGHz;
            const Calibration& c = slot == HardwareInfo::Band2p4GHz ? hardware.calib2p4GHz
                                   : slot == HardwareInfo::Band5GHz ? hardware.calib5GHz
                                                                    : hardware.calibSubGHz;
            float noise = static_cast<float>(slot == HardwareInfo::Band2p4GHz ? hardware.noiseFloor2p4GHz
                                             : slot == HardwareInfo::Band5GHz ? hardware.noiseFloor5GHz
                                                                              : hardware.noiseFloorSubGHz);
            low = std::floor(static_cast<float>(c.offset) +
                             static_cast<float>(c.multiplier) * static_cast<uint8_t>(noise)) -
                  2;
            // The player plays one packet every sweep period the device reports.
            wanted = static_cast<size_t>(
                std::lround((span ? 60.0 * minutes : 60.0) / hardware.sweepSeconds[slot]));
        } else {
            low = -62;
            trigger = protocol->layout().demo.triggerLevel;
            wanted = 40 * static_cast<size_t>(protocol->powerSegmentCount());
        }
        bool bad = bytes.size() % size != 0 || bytes.size() < size;
        for (size_t packet = 0; !bad && packet < wanted; ++packet) {
            // The player starts again from the first packet when the recording ends.
            const size_t at = packet % (bytes.size() / size) * size;
            int32_t count = 0;
            uint8_t segment = kNoSegment;
            int32_t result;
            int32_t segments;
            if (spectrum) {
                int32_t band = 0;
                result = protocol->parseSpectrum(&bytes[at], size, values, 1000, &count, &band, &segment);
                segments = protocol->spectrumSegmentCount(band);
            } else {
                uint8_t triggered = 0;
                result =
                    protocol->parsePowerTrace(&bytes[at], size, values, 1000, &count, &segment, &triggered);
                segments = protocol->powerSegmentCount();
            }
            if (result != 0) {
                bad = true;
                continue;
            }
            if (segment == 0) {
                gathered.clear();
                order.clear();
            }
            gathered.insert(gathered.end(), values, values + count);
            order.push_back(segment);
            if (static_cast<int32_t>(order.size()) == segments) {
                protocol->deinterleave(gathered.data(), static_cast<uint32_t>(gathered.size()), order.data(),
                                       static_cast<uint8_t>(order.size()));
                rows.push_back(gathered);
                gathered.clear();
                order.clear();
            }
        }
        if (bad || rows.empty()) {
            std::fprintf(stderr, "%s: does not decode\n", file.path.c_str());
            ++failures;
            continue;
        }
        if (span) {
            rows = strongestPerRow(rows, 720);
        }
        PngImage picture =
            spectrum ? waterfallPicture(rows, low, low + 72) : powerPicture(rows, low, 4, trigger);
        std::string name = pictureName(file.path);
        if (span) {
            char suffix[32];
            std::snprintf(suffix, sizeof suffix, "_%gmin.png", minutes);
            name = name.substr(0, name.size() - 4) + suffix;
        }
        std::filesystem::path out = outFolder / name;
        if (!picture.save(out.string())) {
            std::fprintf(stderr, "cannot write %s\n", out.c_str());
            ++failures;
            continue;
        }
        std::printf("%s\n", out.c_str());
    }
    return failures == 0 ? 0 : 1;
}
