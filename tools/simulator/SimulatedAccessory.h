// Simulated accessories, one per model: each answers the commands a host writes as a device of
// its model does (discovery, authentication, settings, value requests, streaming, scans, stop),
// with packets from the encoders, and can be unplugged or made to fail a write. One
// `SimulatedAccessory` is one physical device. The in-process session tests reach it through the
// USB device seam, the simulator program through a simulated USB bus; both use the calls below.
// All members are safe to use from any thread.
#pragma once

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "accessory/ChallengeCipher.h"
#include "encoders/PacketEncoders.h"

enum class SimulatedModel { Tavik, TavikPro, TavikJ4x, TavikQ7x, TavikM6x, TavikM3x };

// The key the simulated Q7x holds unless told otherwise: a key of the tests' own, the family's
// key is never in the tree.
AuthenticationSecrets simulatedAccessoryKey();
// The key as the settings store holds it: 32 hexadecimal digits, the first word first.
std::string keyDigits(const AuthenticationSecrets& secrets);

class SimulatedAccessory {
  public:
    using Clock = std::chrono::steady_clock;
    static constexpr int32_t kNoDevice = -4;  // LIBUSB_ERROR_NO_DEVICE
    static constexpr int32_t kIoError = -1;   // LIBUSB_ERROR_IO
    static constexpr std::array<uint8_t, 16> kChallenge{0x10, 0x32, 0x54, 0x76, 0x98, 0xBA, 0xDC, 0xFE,
                                                        0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF};
    static constexpr float kBatteryVolts = 5.1f;  // a full battery
    // A streaming device sends a sweep or a trace this often, unless told otherwise.
    static constexpr std::chrono::milliseconds kStreamInterval{20};

    SimulatedAccessory(SimulatedModel model, int32_t vendorId, int32_t productId);

    SimulatedModel model() const { return model_; }
    int32_t vendorId() const { return vendorId_; }
    int32_t productId() const { return productId_; }
    // The product id a device of this model has.
    static int32_t productIdOf(SimulatedModel model);

    // The Q7x's own key; a host with another key is refused.
    void setSecrets(const AuthenticationSecrets& secrets);
    void setStreamInterval(std::chrono::milliseconds interval);
    // What the Q7x answers to a value request, in volts.
    void setBatteryVolts(float volts);
    // Pulled out: reads fail as USB reads of a vanished device do, and no enumeration lists it
    // until it is plugged in again.
    void unplug();
    // Pulled out in the middle of a packet: the next read of a stream gets the first half of its
    // packet, and then the device is gone as unplug() leaves it.
    void unplugMidPacket();
    void plugIn();
    bool plugged() const;
    // The next write fails as a USB write error, taking none of the bytes.
    void failNextWrite();
    // No answer to anything: commands are taken and recorded, nothing comes back.
    void setSilent(bool silent);

    // One whole command from the host: the byte count taken, or kNoDevice / kIoError.
    int32_t write(const uint8_t* buffer, int32_t length);
    // What the device has to send now, up to `length` bytes: the byte count, 0 when nothing is
    // due yet, kNoDevice once unplugged. A stream's next packet falls due one stream interval
    // after the one before.
    int32_t take(uint8_t* buffer, int32_t length);
    // Waits until something changed (a write, a fault, a plug) or `until`, whichever comes first.
    void waitForChange(Clock::time_point until) const;

    // Every command the host wrote, whole, in order.
    std::vector<std::vector<uint8_t>> commands() const;
    // Commands whose byte 2 is `id` (3 discover, 2 settings, 5 spectrum, 6 stop, ...).
    int count(uint8_t id) const;
    bool streamingSpectrum() const;
    bool streaming() const;
    // The Q7x's answer to the challenge, as a host with this key must send it.
    static Packet authResponseFor(const AuthenticationSecrets& secrets);

  private:
    enum class Stream { None, Spectrum, Power };

    template <typename F>
    void locked(F f) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            f();
        }
        changed_.notify_all();
    }
    void queue(const Packet& packet);
    bool polled() const;
    bool dualBand() const;
    Packet deviceInfo() const;
    void queueStreamPacket();
    void queueScan();
    void answer(const std::vector<uint8_t>& command);

    const SimulatedModel model_;
    const int32_t vendorId_;
    const int32_t productId_;
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    AuthenticationSecrets secrets_;
    float batteryVolts_ = kBatteryVolts;
    bool plugged_ = true;
    bool silent_ = false;
    bool cutNextPacket_ = false;  // unplugMidPacket: the next stream packet arrives half
    int failWrites_ = 0;
    Stream stream_ = Stream::None;
    bool band5GHz_ = false;
    uint32_t sent_ = 0;
    std::vector<uint8_t> pending_;
    Clock::time_point nextPacket_{};
    Clock::duration streamInterval_ = kStreamInterval;
    std::vector<std::vector<uint8_t>> commands_;
};
