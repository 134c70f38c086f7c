/*
 * Turns a demo model's number, a kind of recording, a signal and a region into a resource path and
 * a packet size. Both start from one table with a row per demo model: the row's prefix begins the
 * path, and its model code leads to the layout that sizes are read from. The functions that take a
 * raw model byte check it before they reach the table, while those that take a DemoHardware index
 * it directly. Everything is computed from constants, so calls may come in any order.
 */
#include "accessory/DemoRecordings.h"

#include "accessory/AccessoryProtocol.h"
#include "accessory/BandSpectrum.h"

namespace {

struct DemoFolder {
    DemoHardware hardware;
    ModelCode model;
    // Case matters: the folders are looked up on a case-sensitive file system.
    const char* prefix;
    bool powerMeter;
};

// A row's position is its demo model number. The two sub-GHz variants share one ModelCode but not
// a folder, so a row cannot be found by its model code.
constexpr DemoFolder kFolders[kDemoHardwareCount] = {
    {DemoHardware::Tavik, ModelCode::Tavik, "packets/Tavik/Tavik_", true},
    {DemoHardware::TavikPro, ModelCode::TavikPro, "packets/Tavik2/Tavik2_", true},
    {DemoHardware::TavikJ4x, ModelCode::TavikJ4x, "packets/TavikJ4x/TavikJ4x_", false},
    {DemoHardware::Tavik900MHz, ModelCode::TavikS1G, "packets/TavikS1G/M6X/TavikS1G_", false},
    {DemoHardware::Tavik433MHz, ModelCode::TavikS1G, "packets/TavikS1G/M3x/TavikS1G_", false},
    {DemoHardware::TavikJ4xV2, ModelCode::TavikQ7x, "packets/TavikQ7/TavikQ7_", false},
};

// Evaluated at compile time, so a row out of place stops the build instead of giving one model
// another's recordings.
constexpr bool foldersInDemoOrder() {
    for (std::size_t i = 0; i < kDemoHardwareCount; ++i) {
        if (demoHardwareByte(kFolders[i].hardware) != i) {
            return false;
        }
    }
    return true;
}
static_assert(foldersInDemoOrder(), "a demo model's folder is found by its number");

// Has no range check of its own: a raw byte must pass isDemoHardware before it is cast and handed
// in.
const DemoFolder& folderOf(DemoHardware hardware) {
    return kFolders[demoHardwareByte(hardware)];
}

const char* const kSignalSuffixes[] = {"None.bin", "Wifi.bin", "Dect.bin", "Dsss.bin"};

const char* const kRegionNames[] = {"USA",   "China",     "Europe", "Japan",
                                    "Korea", "Singapore", "315MHz", "433MHz"};

// Signal 1 gives "Wifi.bin". From 4 up the suffix is empty, which also keeps the index inside the
// array.
std::string signalSuffix(uint8_t signal) {
    return signal < 4 ? kSignalSuffixes[signal] : "";
}

}  // namespace

ModelCode recordedModel(DemoHardware hardware) {
    return folderOf(hardware).model;
}

bool demoHasPowerMeter(DemoHardware hardware) {
    return folderOf(hardware).powerMeter;
}

std::string demoRecordingPrefix(uint8_t model) {
    return isDemoHardware(model) ? folderOf(static_cast<DemoHardware>(model)).prefix : "";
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
            // The "5GHz" part goes in only with a valid signal: 2 gives "spectrum5GHzDect.bin",
            // while 4 leaves just "spectrum", the same path as for 2.4 GHz.
            return prefix + "spectrum" + (signal < 4 ? std::string("5GHz") + signalSuffix(signal) : "");
        case DemoRecording::SpectrumSubGHz:
            // The region is signed, so both ends are tested before it indexes the names; 7 is the
            // last entry of kRegionNames and must move with it.
            if (region < 0 || region > 7) {
                return "";
            }
            return prefix + "spectrum" + kRegionNames[region] + ".bin";
        case DemoRecording::Power:
            return prefix + "power" + signalSuffix(signal);
    }
    // Reached only by a value outside the enum, as each enumerator returns above.
    return "";
}

uint32_t demoPacketSize(uint8_t model, DemoRecording recording) {
    if (!isDemoHardware(model)) {
        return 0;
    }
    const ModelLayout& layout = modelLayout(recordedModel(static_cast<DemoHardware>(model)));
    switch (recording) {
        case DemoRecording::Spectrum2p4GHz:
            // A model of band packets has no fixed spectrum layout: its 2.4 GHz packet then.
            return layout.spectrum.length != 0 ? layout.spectrum.length
                                               : kSpectrumHeaderLength + kPoints2p4GHz;
        case DemoRecording::Spectrum5GHz:
            return kSpectrumHeaderLength + kPoints5GHz;
        case DemoRecording::SpectrumSubGHz:
            return layout.packets[static_cast<size_t>(PacketType::SpectrumPacket)].length;
        case DemoRecording::Power:
            return layout.power.length;
        default:
            return 0;
    }
}
