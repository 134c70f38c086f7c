/*
 * Holds how one power trace is drawn, with two sets of defaults, and converts it to and from a
 * fixed byte image. image() and setImage() must use the same offsets; applyImage() passes raw
 * bytes to the shared applySettingsImage helper.
 */
#include "core/TraceChannel.h"

#include "core/ByteOrder.h"
#include "core/SettingsImage.h"

TraceChannel::TraceChannel(uint8_t visibleFlag, RgbColor drawColor)
    : visible(visibleFlag), offset(0.0f), color(drawColor) {}

TraceChannel TraceChannel::powerDefaults() {
    return TraceChannel(1, RgbColor(0, 255, 0));
}

TraceChannel TraceChannel::referenceDefaults() {
    return TraceChannel(0, RgbColor(255, 255, 255));
}

TraceChannel::Image TraceChannel::image() const {
    // Zero fill leaves the reserved bytes at zero.
    Image out{};
    out[0] = visible;
    putF32LE(&out[4], offset);
    out[8] = color.r;
    out[9] = color.g;
    out[10] = color.b;
    return out;
}

void TraceChannel::setImage(const Image& in) {
    visible = in[0];
    offset = getF32LE(&in[4]);
    color = RgbColor(in[8], in[9], in[10]);
}

bool TraceChannel::applyImage(const uint8_t* data, std::size_t size) {
    return applySettingsImage(*this, data, size);
}
