// The attenuation controls the spectrum menu and the power menu share: the internal
// attenuator's steps and the external attenuation's wheel picker, as pure functions. One
// home, so that both menus show and read the same values.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace attenuation {

constexpr unsigned kInternalSteps = 8;  // 0 to 28 dB in 4-dB steps

// "0 dB" to "28 dB" for steps 0 to 7, "UNKNOWN" otherwise.
std::string internalTitle(int64_t step);
// A picker row or stored step: 1 to 7 stay, anything else is 0.
uint8_t internalStepOfRow(int64_t row);

// The external-attenuation picker's wheels: sign, whole dB, hundredths, unit.
constexpr std::array<unsigned, 4> kExternalWheelRows = {2, 100, 100, 1};
std::string externalWheelTitle(unsigned component, unsigned row);
// "-3.50 dB": an amount, never a level.
std::string externalTitle(float dB);
// The wheel rows that show a value: (sign, whole, hundredths, 0), the hundredths rounded
// and the magnitude kept within 99.99. An unknown value (NaN) shows +00.00.
std::vector<int32_t> externalRows(float dB);
// The value of the wheels' rows (sign, whole, hundredths; the unit is not read); 0 for
// fewer than two rows. A "-" sign with 00.00 gives a negative zero.
float externalOfRows(const std::vector<int32_t>& rows);

}  // namespace attenuation
