// How the design resolution maps onto the window.
#pragma once

namespace cocos2d {

enum class ResolutionPolicy {
    EXACT_FIT,     // stretched to fill, each axis on its own
    NO_BORDER,     // one scale that fills the window; the overflow is cut off
    SHOW_ALL,      // one scale that shows all of it; bars where the aspects differ
    FIXED_HEIGHT,  // the height fits; the design width follows the window
    FIXED_WIDTH,   // the width fits; the design height follows the window
    UNKNOWN,
};

}  // namespace cocos2d
