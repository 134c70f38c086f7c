#include "display/ColorRamp.h"

#include <cmath>

namespace {

// trunc toward zero, kept as the low 8 bits of the integer. Values no integer can
// hold (NaN, infinities) give 0 instead of undefined behaviour.
uint8_t channelByte(float x) {
    if (!(std::fabs(x) < 2147483648.0f))
        return 0;
    return static_cast<uint8_t>(static_cast<uint32_t>(static_cast<int32_t>(x)) & 0xFFu);
}

// The step v = trunc(i x 255 / (count - 1)) of the grey, fire, x-ray and green
// ramps, the product formed before the division. One entry counts as step 0.
uint8_t stepOf(uint32_t entry, uint32_t count) {
    if (count < 2)
        return 0;
    const float step = static_cast<float>(entry) * 255.0f / static_cast<float>(count - 1);
    return channelByte(step);
}

}  // namespace

ColorRamp::ColorRamp(uint32_t count) : count_(count), rgb_(static_cast<std::size_t>(count) * 3, 0) {}

void ColorRamp::set(uint32_t entry, uint8_t red, uint8_t green, uint8_t blue) {
    uint8_t* p = rgb_.data() + static_cast<std::size_t>(entry) * 3;
    p[0] = red;
    p[1] = green;
    p[2] = blue;
}

ColorRamp ColorRamp::makeGrey(uint32_t count) {
    ColorRamp ramp(count);
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t v = stepOf(i, count);
        ramp.set(i, v, v, v);
    }
    return ramp;
}

ColorRamp ColorRamp::makeFire(uint32_t count) {
    ColorRamp ramp(count);
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t v = stepOf(i, count);
        const float fv = static_cast<float>(v);
        if (v <= 85) {
            const float t = fv / 85.0f;
            ramp.set(i, channelByte(255.0f * t + 85.0f * (1.0f - t)), 0, 0);
        } else if (v <= 170) {
            const float t = (fv - 85.0f) / 85.0f;
            ramp.set(i, channelByte(255.0f * t + 255.0f * (1.0f - t)), channelByte(255.0f * t), 0);
        } else {
            // 255t + 255(1 - t) rounds just below 255 for some t, so red and green
            // dip to 254 there: the reference tables have it so.
            const float t = (fv - 170.0f) / 85.0f;
            const uint8_t full = channelByte(255.0f * t + 255.0f * (1.0f - t));
            ramp.set(i, full, full, channelByte(255.0f * t));
        }
    }
    return ramp;
}

ColorRamp ColorRamp::makeXRay(uint32_t count) {
    ColorRamp ramp(count);
    for (uint32_t i = 0; i < count; ++i) {
        const float x = static_cast<float>(stepOf(i, count)) / 255.0f;
        ramp.set(i, channelByte(174.0f * x + 86.0f * (1.0f - x)),
                 channelByte(246.0f * x + 93.0f * (1.0f - x)), channelByte(235.0f * x + 84.0f * (1.0f - x)));
    }
    return ramp;
}

ColorRamp ColorRamp::makeGreen(uint32_t count) {
    ColorRamp ramp(count);
    for (uint32_t i = 0; i < count; ++i) {
        const float x = static_cast<float>(stepOf(i, count)) / 255.0f;
        ramp.set(i, 0, channelByte(255.0f * x + 50.0f * (1.0f - x)), 0);
    }
    return ramp;
}

ColorRamp ColorRamp::makeRainbow(uint32_t count) {
    ColorRamp ramp(count);
    // One entry: 0 x 300 / 0 is NaN, and a NaN hue is black.
    const float last = static_cast<float>(count) - 1.0f;
    for (uint32_t i = 0; i < count; ++i) {
        const float hue = 300.0f - (static_cast<float>(i) * 300.0f) / last;
        hsvToRgb(hue, 1.0f, 1.0f, ramp.data() + static_cast<std::size_t>(i) * 3);
    }
    return ramp;
}

ColorRamp ColorRamp::makeWaterfallRainbow(uint32_t count) {
    ColorRamp ramp(count);
    const float last = static_cast<float>(count) - 1.0f;
    for (uint32_t i = 0; i < count; ++i) {
        const float u = 1.0f - static_cast<float>(i) / last;
        // The angle is formed in double and rounded once; the sine is single precision.
        const float angle = static_cast<float>(static_cast<double>(u) * 6.283);
        const float s = std::sin(angle);
        const float hue = (u - 0.1f * s) * 255.0f;
        hsvToRgb(hue, 1.0f, 1.0f, ramp.data() + static_cast<std::size_t>(i) * 3);
    }
    return ramp;
}

ColorRamp ColorRamp::forDensity(int32_t scheme, uint32_t count) {
    switch (scheme) {
        case static_cast<int32_t>(ColorScheme::Rainbow):
            return makeRainbow(count);
        case static_cast<int32_t>(ColorScheme::Fire):
            return makeFire(count);
        case static_cast<int32_t>(ColorScheme::XRay):
            return makeXRay(count);
        case static_cast<int32_t>(ColorScheme::Green):
            return makeGreen(count);
        default:
            return makeGrey(count);
    }
}

ColorRamp ColorRamp::forWaterfall(int32_t scheme, uint32_t count) {
    if (scheme == static_cast<int32_t>(ColorScheme::Rainbow))
        return makeWaterfallRainbow(count);
    return forDensity(scheme, count);
}

void ColorRamp::hsvToRgb(float hue, float saturation, float value, uint8_t* rgb) {
    // 360 degrees is the same red as 0; the constant is the float just short of
    // sextant 6 that the hue would otherwise land on.
    const float h = hue == 360.0f ? 5.9998331f : hue / 60.0f;
    const float c = saturation * value;
    const float x = c * (1.0f - std::fabs(std::fmod(h, 2.0f) - 1.0f));
    const float m = value - c;

    float r = 0.0f, g = 0.0f, b = 0.0f;
    if (h >= 0.0f && h < 1.0f) {
        r = c, g = x;
    } else if (h >= 1.0f && h < 2.0f) {
        r = x, g = c;
    } else if (h >= 2.0f && h < 3.0f) {
        g = c, b = x;
    } else if (h >= 3.0f && h < 4.0f) {
        g = x, b = c;
    } else if (h >= 4.0f && h < 5.0f) {
        r = x, b = c;
    } else if (h >= 5.0f && h < 6.0f) {
        r = c, b = x;
    } else {
        rgb[0] = rgb[1] = rgb[2] = 0;  // negative, 6 or more, or NaN
        return;
    }
    rgb[0] = channelByte((r + m) * 255.0f);
    rgb[1] = channelByte((g + m) * 255.0f);
    rgb[2] = channelByte((b + m) * 255.0f);
}
