#pragma once

#include <cstdint>
#include <string>

// The 36-character canonical text of a UUID: lower-case hexadecimal, dashes
// after the 4th, 6th, 8th and 10th byte.
std::string formatUuid(const uint8_t bytes[16]);

// A new random (RFC 4122 version 4) UUID as 32 lower-case hexadecimal digits
// without dashes: the form the installation identifier is stored in.
std::string newInstallationId();
