#include "accessory/DemoRecordings.h"

namespace {

// Case matters: the folders are looked up on a case-sensitive file system.
const char* const kPrefixes[] = {
    "packets/Tavik/Tavik_",           "packets/Tavik2/Tavik2_",         "packets/TavikJ4x/TavikJ4x_",
    "packets/TavikS1G/M6X/TavikS1G_", "packets/TavikS1G/M3x/TavikS1G_", "packets/TavikQ7/TavikQ7_",
};

const char* const kSignalSuffixes[] = {"None.bin", "Wifi.bin", "Dect.bin", "Dsss.bin"};

const char* const kRegionNames[] = {"USA",   "China",     "Europe", "Japan",
                                    "Korea", "Singapore", "315MHz", "433MHz"};

std::string signalSuffix(uint8_t signal) {
    return signal < 4 ? kSignalSuffixes[signal] : "";
}

}  // namespace

std::string demoRecordingPrefix(uint8_t model) {
    return model < 6 ? kPrefixes[model] : "";
}

std::string demoRecordingPath(uint8_t model, DemoRecording recording, uint8_t signal, int32_t region) {
    std::string prefix = demoRecordingPrefix(model);
    if (prefix.empty()) {
        return "";
    }
    switch (recording) {
        case DemoRecording::DeviceInfo:
            return prefix + "discover.bin";
        case DemoRecording::Settings:
            return prefix + "settings.bin";
        case DemoRecording::AccessPoints:
            return prefix + "ssid.bin";
        case DemoRecording::Spectrum2p4GHz:
            return prefix + "spectrum" + signalSuffix(signal);
        case DemoRecording::Spectrum5GHz:
            return prefix + "spectrum" + (signal < 4 ? std::string("5GHz") + signalSuffix(signal) : "");
        case DemoRecording::SpectrumSubGHz:
            if (region < 0 || region > 7) {
                return "";
            }
            return prefix + "spectrum" + kRegionNames[region] + ".bin";
        case DemoRecording::Power:
            return prefix + "power" + signalSuffix(signal);
    }
    return "";
}

uint32_t demoPacketSize(uint8_t model, DemoRecording recording) {
    switch (recording) {
        case DemoRecording::Spectrum2p4GHz:
            return model == 0 ? 52 : 260;
        case DemoRecording::Spectrum5GHz:
            return 516;
        case DemoRecording::SpectrumSubGHz:
            return 260;
        case DemoRecording::Power:
            return model == 1 ? 1254 : 62;
        default:
            return 0;
    }
}
