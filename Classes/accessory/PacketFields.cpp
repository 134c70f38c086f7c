/*
 * Prints a float through a stack buffer that fits even the largest finite value: sign, 39 digits,
 * point and five decimals.
 */
#include "accessory/PacketFields.h"

#include <cstdio>

std::string fixed5(float value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.5f", static_cast<double>(value));
    return text;
}
