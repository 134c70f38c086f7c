#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "accessory/DemoPlayback.h"

class AppState;
namespace cocos2d {
class Data;
}

// Plays the demo recordings of the chosen demo model as if an accessory had sent
// them: the device information and the acknowledgement whole, and in the
// streaming states the spectrum, power and access-point packets that are due at
// the recorded device's own periods. Which recording plays follows the demo
// settings and the current band and mode in AppState.
//
// Only the session thread's demo pass uses it, so it needs no lock; the two
// callbacks take the session mutex themselves.
class DemoPlayer {
  public:
    // Takes the bytes as the data-received handler takes an accessory's.
    using Feed = std::function<void(const uint8_t* bytes, uint32_t length)>;
    // The length of the packet at `bytes` under the session's current protocol
    // (the access-point recording is cut with it); 0 without a protocol.
    using PacketLength = std::function<int32_t(const uint8_t* bytes, uint32_t available)>;

    DemoPlayer(Feed feed, PacketLength packetLength);

    // The discover step: the model's device-information recording.
    void playDeviceInfo(uint8_t model);
    // The settings step: the recorded acknowledgement.
    void playSettingsAck(uint8_t model);
    // The streaming states, while running or armed for a single acquisition: the
    // packets that are due at `now` (wall-clock milliseconds).
    void playDuePackets(const AppState& app, int64_t now);

    // Forgets the recordings, positions and times: a new demo model or signal
    // takes effect, its recordings loaded when next needed.
    void reset() { playback_.reset(); }
    const DemoPlayback& playback() const { return playback_; }

    // The power-trigger presets that make the recorded power signal trigger, and
    // the sub-GHz region that matches the demo signal.
    static void applyPresets(AppState& app);

  private:
    void playWhole(const std::string& path, uint32_t minimumSize);
    void playPacket(cocos2d::Data& data, int32_t& offset, const std::string& path, uint32_t size);
    void playAccessPoints(const AppState& app, int64_t now);

    Feed feed_;
    PacketLength packetLength_;
    DemoPlayback playback_;
};
