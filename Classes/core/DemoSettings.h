#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "core/RelaxedAtomic.h"

// The demo recording folders, one per accessory model (the sub-GHz model has one per variant):
// the demo's own numbering, stored in DemoSettings::model. Not the product code a device reports
// (the accessory's ModelCode).
enum class DemoHardware : uint8_t {
    Tavik = 0,
    TavikPro = 1,
    TavikJ4x = 2,
    Tavik900MHz = 3,
    Tavik433MHz = 4,
    TavikJ4xV2 = 5,
};
constexpr std::size_t kDemoHardwareCount = 6;
// Every demo model, in the order of their numbers.
constexpr std::array<DemoHardware, kDemoHardwareCount> kAllDemoHardware = {
    DemoHardware::Tavik,       DemoHardware::TavikPro,    DemoHardware::TavikJ4x,
    DemoHardware::Tavik900MHz, DemoHardware::Tavik433MHz, DemoHardware::TavikJ4xV2,
};

// The byte DemoSettings::model stores for a demo model.
constexpr uint8_t demoHardwareByte(DemoHardware hardware) {
    return static_cast<uint8_t>(hardware);
}
// True when a stored DemoSettings::model byte names a demo model.
constexpr bool isDemoHardware(uint8_t byte) {
    return byte < kDemoHardwareCount;
}
// The localisation key of a demo model's name.
constexpr const char* demoHardwareTitleKey(DemoHardware hardware) {
    constexpr const char* kKeys[kDemoHardwareCount] = {"DEMO_HDWR_TAVIK",        "DEMO_HDWR_TAVIK_PRO",
                                                       "DEMO_HDWR_TAVIK_J4x",    "DEMO_HDWR_TAVIK_900MHZ",
                                                       "DEMO_HDWR_TAVIK_433MHZ", "DEMO_HDWR_TAVIK_J4x_V2"};
    return kKeys[demoHardwareByte(hardware)];
}

// The recording played within a model's folder.
enum class DemoSignal : uint8_t {
    None = 0,
    Wifi = 1,
    Dect = 2,
    Dsss = 3,
    USA = 4,
    China = 5,
    Europe = 6,
    Japan = 7,
    Korea = 8,
    Singapore = 9,
    Band315MHz = 10,
    Band433MHz = 11,
};

// What the demo plays with no accessory attached, stored as a 4-byte image.
// model and signal are kept as the stored bytes: a value from outside may lie
// beyond the enumerations, and their users check it before using it as an index.
struct DemoSettings {
    static constexpr std::size_t kImageSize = 4;
    using Image = std::array<uint8_t, kImageSize>;

    RelaxedAtomic<uint8_t> model;             // byte 0, a DemoHardware value
    RelaxedAtomic<uint8_t> signal;            // 1, a DemoSignal value
    RelaxedAtomic<uint8_t> option;            // 2: with the Wi-Fi signal, play demo access points
    RelaxedAtomic<uint8_t> internalHardware;  // 3: the demo stands for a built-in accessory

    DemoSettings();  // the defaults

    Image image() const;
    void setImage(const Image& image);
    bool applyImage(const uint8_t* data, std::size_t size);  // see applySettingsImage
};
