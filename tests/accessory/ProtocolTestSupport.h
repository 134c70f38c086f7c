#pragma once

#include <cstdint>
#include <vector>

#include "accessory/ChallengeCipher.h"
#include "core/AppState.h"
#include "simulator/SimulatedAccessory.h"
#include "support/AppStateReset.h"

// A key of the tests' own (the simulated Q7x's); the device family's key is never in the tree.
inline AuthenticationSecrets testSecrets() {
    return simulatedAccessoryKey();
}

// The model with every setting at its default and no accessory described.
inline AppState& freshAppState() {
    AppState& state = tavik_test::resetAppState();
    state.channelFocusActive = false;
    return state;
}

inline std::vector<uint8_t> repeated(size_t count, uint8_t value) {
    return std::vector<uint8_t>(count, value);
}

inline std::vector<uint8_t> ramp(size_t count) {
    std::vector<uint8_t> values(count);
    for (size_t i = 0; i < count; ++i)
        values[i] = static_cast<uint8_t>(i);
    return values;
}
