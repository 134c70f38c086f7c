/*
 * Keeps the demo choice as four bytes, in the same order in image and setImage.
 */
#include "core/DemoSettings.h"

#include "core/SettingsImage.h"

DemoSettings::DemoSettings()
    : model(static_cast<uint8_t>(DemoHardware::TavikJ4xV2)),
      signal(static_cast<uint8_t>(DemoSignal::Wifi)),
      option(1),
      internalHardware(0) {}

DemoSettings::Image DemoSettings::image() const {
    return Image{model, signal, option, internalHardware};
}

// Bytes are taken over unchecked: a model of 200 is kept as 200, and isDemoHardware then returns
// false for it.
void DemoSettings::setImage(const Image& in) {
    model = in[0];
    signal = in[1];
    option = in[2];
    internalHardware = in[3];
}

bool DemoSettings::applyImage(const uint8_t* data, std::size_t size) {
    return applySettingsImage(*this, data, size);
}
