/*
 * Turns attenuation values into picker rows and titles and back, holding no state. externalRows
 * and externalOfRows undo each other to within a hundredth for magnitudes up to 99.99, with row 0
 * of the first wheel as the minus sign.
 */
#include "menus/AttenuationRules.h"

#include <cmath>

#include "core/Formatting.h"

namespace attenuation {

std::string internalTitle(int64_t step) {
    if (step < 0 || step >= static_cast<int64_t>(kInternalSteps)) {
        return "UNKNOWN";
    }
    return std::to_string(step * 4) + " dB";
}

uint8_t internalStepOfRow(int64_t row) {
    return row >= 1 && row <= 7 ? static_cast<uint8_t>(row) : 0;
}

std::string externalWheelTitle(unsigned component, unsigned row) {
    switch (component) {
        case 0:
            return row == 0 ? "-" : "+";
        case 1:
        case 2:
            return formatString("%02u", row);
        case 3:
            return "dB";
        default:
            return std::string();
    }
}

std::string externalTitle(float dB) {
    return formatFixed(2, dB) + " dB";
}

std::vector<int32_t> externalRows(float dB) {
    // NaN is caught first because casting it to an integer below would be undefined.
    if (std::isnan(dB)) {
        return {1, 0, 0, 0};
    }
    const int32_t sign = dB < 0.0f ? 0 : 1;
    // Half a hundredth is added because the casts below truncate: -3.5 gives 3.505, then 3 and 50,
    // so the rows are {0, 3, 50, 0}.
    const float y = std::fabs(dB) + 0.005f;
    int32_t whole = 0;
    int32_t hundredths = 0;
    // Also catches infinity, and stops the whole part reaching 100, past the wheel's last row.
    if (y > 99.99f) {
        whole = 99;
        hundredths = 99;
    } else if (y >= 0.01f) {
        whole = static_cast<int32_t>(y);
        hundredths = static_cast<int32_t>((y - static_cast<float>(whole)) * 100.0f);
    }
    return {sign, whole, hundredths, 0};
}

float externalOfRows(const std::vector<int32_t>& rows) {
    if (rows.size() < 2) {
        return 0.0f;
    }
    float magnitude = static_cast<float>(rows[1]);
    if (rows.size() > 2) {
        magnitude += 0.01f * static_cast<float>(rows[2]);
    }
    return rows[0] == 0 ? -magnitude : magnitude;
}

}  // namespace attenuation
