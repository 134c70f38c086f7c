#pragma once

#include <cstdint>

// The states of the conversation with the accessory. The session thread's
// passes, the packet handler and the interface's acquisition operations move
// it; demo playback walks the same values with steps of its own.
enum class SessionState : int32_t {
    SendDiscover = 0,
    AwaitDeviceInfo = 1,
    DeviceIdentified = 2,
    SendAuthResponse = 3,
    AwaitAuthResult = 4,
    Authenticated = 5,
    AuthFailed = 6,
    SendSettings = 7,
    AwaitSettingsAck = 8,
    SettingsApplied = 9,
    RequestValue = 10,
    AwaitValue = 11,
    ValueReceived = 12,
    StartStreaming = 13,
    AwaitStream = 14,
    Streaming = 15,
    StopStreaming = 16,
    AwaitStopReply = 17,
    Stopped = 18,
};
