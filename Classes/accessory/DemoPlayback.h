#pragma once

#include <cstdint>

#include "base/Data.h"

// What demo playback keeps between passes: the recordings it has loaded, its read
// position in each and when it last played each kind of packet (wall-clock
// milliseconds, 0 never). Only the session thread's demo pass touches it, so it needs no
// lock.
struct DemoPlayback {
    cocos2d::Data powerData;
    cocos2d::Data ssidData;
    cocos2d::Data spectrum2p4GHzData;
    cocos2d::Data spectrum5GHzData;
    cocos2d::Data spectrumSubGHzData;
    int32_t powerOffset = 0;
    int32_t ssidOffset = 0;
    int32_t spectrum2p4GHzOffset = 0;
    int32_t spectrum5GHzOffset = 0;
    int32_t spectrumSubGHzOffset = 0;
    int64_t powerFedMs = 0;
    int64_t spectrumFedMs = 0;  // any band
    int64_t ssidStartMs = 0;    // when access-point playback first became due
    int64_t ssidFedMs = 0;

    // Drops the recordings (they are loaded again when next needed) and forgets the
    // positions and times.
    void reset() { *this = DemoPlayback(); }
};
