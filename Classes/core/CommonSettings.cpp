/*
 * Converts the settings to and from a byte image with fixed offsets: a little-endian float in
 * bytes 0 to 3, then single bytes. image() and setImage() must agree on every offset.
 */
#include "core/CommonSettings.h"

#include "core/ByteOrder.h"
#include "core/SettingsImage.h"

CommonSettings::CommonSettings()
    : externalAttenuation(0.0f),
      internalAttenIndex(0),
      traceStyle(0),
      spectrumMode(1),
      powerUnits(0),
      showAxisLegends(1) {}

CommonSettings::Image CommonSettings::image() const {
    // Zeroed first, so bytes 5 and 6, which no field fills, stay zero.
    Image out{};
    putF32LE(&out[0], externalAttenuation);
    out[4] = internalAttenIndex;
    out[7] = traceStyle;
    out[8] = spectrumMode;
    out[9] = powerUnits;
    out[10] = showAxisLegends;
    return out;
}

void CommonSettings::setImage(const Image& in) {
    externalAttenuation = getF32LE(&in[0]);
    internalAttenIndex = in[4];
    traceStyle = in[7];
    spectrumMode = in[8];
    powerUnits = in[9];
    showAxisLegends = in[10];
}

bool CommonSettings::applyImage(const uint8_t* data, std::size_t size) {
    return applySettingsImage(*this, data, size);
}
