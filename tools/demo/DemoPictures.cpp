// The picture check of the demo recordings:
//     tavik_demo_pictures RESOURCE_ROOT OUTPUT_FOLDER
// decodes the first minute of every spectrum recording with the accessory protocols and
// draws it as a waterfall PNG, and draws the first power traces of every power recording,
// so that the simulated signals can be judged by eye. Prints the pictures it wrote.
#include <cmath>
#include <cstdio>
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
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s RESOURCE_ROOT OUTPUT_FOLDER\n", argv[0]);
        return 2;
    }
    const std::filesystem::path root = argv[1];
    const std::filesystem::path outFolder = argv[2];
    std::filesystem::create_directories(outFolder);
    int failures = 0;
    for (const DemoRecordingFile& file : demoRecordingFiles()) {
        const bool spectrum = file.recording == DemoRecording::Spectrum2p4GHz ||
                              file.recording == DemoRecording::Spectrum5GHz ||
                              file.recording == DemoRecording::SpectrumSubGHz;
        if (!spectrum && file.recording != DemoRecording::Power) {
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
            wanted = static_cast<size_t>(std::lround(60.0 / hardware.sweepSeconds[slot]));
        } else {
            low = -62;
            trigger = isModel(hardware.product, ModelCode::Tavik) ? -31.7f : -36.31f;
            wanted = 40 * static_cast<size_t>(protocol->powerSegmentCount());
        }
        bool bad = bytes.size() % size != 0;
        for (size_t at = 0; at + size <= bytes.size() && at / size < wanted; at += size) {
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
        PngImage picture =
            spectrum ? waterfallPicture(rows, low, low + 72) : powerPicture(rows, low, 4, trigger);
        std::filesystem::path out = outFolder / pictureName(file.path);
        if (!picture.save(out.string())) {
            std::fprintf(stderr, "cannot write %s\n", out.c_str());
            ++failures;
            continue;
        }
        std::printf("%s\n", out.c_str());
    }
    return failures == 0 ? 0 : 1;
}
