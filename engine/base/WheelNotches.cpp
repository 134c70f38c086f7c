#include "base/WheelNotches.h"

#include <cmath>

namespace cocos2d {

int WheelNotches::add(float delta) {
    if (!std::isfinite(delta) || delta == 0.0f) {
        return 0;
    }
    if ((delta > 0.0f) != (_rest > 0.0f) && _rest != 0.0f) {
        _rest = 0.0f;
    }
    // No real wheel turns further in one event; the bound keeps the count an int.
    _rest += std::fmax(-1000.0f, std::fmin(1000.0f, delta));
    // A whole step reported as 0.9999 after float sums still counts as one.
    const float whole = std::trunc(_rest + (_rest > 0.0f ? 1e-4f : -1e-4f));
    _rest -= whole;
    if (std::fabs(_rest) < 1e-4f) {
        _rest = 0.0f;
    }
    return static_cast<int>(whole);
}

}  // namespace cocos2d
