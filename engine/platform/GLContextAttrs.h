// The bits of each buffer of the window's GL context, chosen by the application before the
// window exists.
#pragma once

namespace cocos2d {

struct GLContextAttrs {
    int redBits = 8;
    int greenBits = 8;
    int blueBits = 8;
    int alphaBits = 8;
    int depthBits = 24;
    int stencilBits = 8;
    int multisamplingCount = 0;
    // Swaps wait for the display's refresh.
    bool vsync = true;
};

}  // namespace cocos2d
