/*
 * Writes 16 raw bytes as dashed hexadecimal text, and makes new random identifiers by passing a
 * generated UUID through that same formatter and stripping the dashes.
 */
#include "core/Uuid.h"

#include <boost/uuid/uuid.hpp>
#include <boost/uuid/uuid_generators.hpp>

#include <algorithm>

std::string formatUuid(const uint8_t bytes[16]) {
    static const char kDigits[] = "0123456789abcdef";
    std::string text;
    text.reserve(36);
    for (int i = 0; i < 16; ++i) {
        // The dash goes in ahead of bytes 4, 6, 8 and 10, giving 8-4-4-4-12 digits.
        if (i == 4 || i == 6 || i == 8 || i == 10)
            text.push_back('-');
        text.push_back(kDigits[bytes[i] >> 4]);
        text.push_back(kDigits[bytes[i] & 0x0F]);
    }
    return text;
}

std::string newInstallationId() {
    boost::uuids::random_generator generator;
    const boost::uuids::uuid id = generator();
    uint8_t bytes[16];
    std::copy(id.begin(), id.end(), bytes);
    std::string text = formatUuid(bytes);
    text.erase(std::remove(text.begin(), text.end(), '-'), text.end());
    return text;
}
