// Simulated accessories, one per model, behind the USB device seam: each answers the
// commands a session writes as a device of its model does (discovery, authentication,
// settings, value requests, streaming, scans, stop), with packets from the encoders, and
// can be unplugged or made to fail a write. One `SimulatedAccessory` is one physical
// device; every enumeration makes a fresh device object of it, as USB enumeration does.
// All members are safe to use from any thread.
#pragma once

#include <algorithm>
#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "ProtocolTestSupport.h"
#include "accessory/AccessoryDevice.h"
#include "accessory/DeviceEnumerator.h"
#include "core/AccessPoint.h"
#include "encoders/BeaconFrameBuilder.h"
#include "encoders/PacketEncoders.h"

// Commands enter through the device object's write(), which records each one and has answer() act
// on it at once, changing the stream state and appending encoded replies to one pending buffer.
// read() drains that buffer and, when it is empty and a stream is due, makes the next packet
// itself, so the simulation needs no thread of its own. One mutex in the accessory guards this
// state. Device objects and the bus only borrow the accessory, so it must outlive both. The bus
// holds its own mutex while it takes an accessory's, and that order must stay.
enum class SimulatedModel { Tavik, TavikPro, TavikJ4x, TavikQ7x, TavikM6x, TavikM3x };

class SimulatedAccessory {
  public:
    static constexpr int32_t kNoDevice = -4;  // LIBUSB_ERROR_NO_DEVICE
    static constexpr int32_t kIoError = -1;   // LIBUSB_ERROR_IO
    // Goes out in the Q7x's device information and is used again to check the host's answer, so
    // both sides must use this one value.
    static constexpr std::array<uint8_t, 16> kChallenge{0x10, 0x32, 0x54, 0x76, 0x98, 0xBA, 0xDC, 0xFE,
                                                        0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF};
    static constexpr float kBatteryVolts = 3.7f;

    SimulatedAccessory(SimulatedModel model, int32_t vendorId, int32_t productId)
        : model_(model), vendorId_(vendorId), productId_(productId), secrets_(testSecrets()) {}

    SimulatedModel model() const { return model_; }
    int32_t vendorId() const { return vendorId_; }
    int32_t productId() const { return productId_; }

    // The Q7x's own key; a host with another key is refused.
    void setSecrets(const AuthenticationSecrets& secrets) {
        // The secrets shape both the device information and the check of the answer, so set them
        // before the host's discover.
        locked([&] { secrets_ = secrets; });
    }
    // Pulled out: reads fail as USB reads of a vanished device do, and no
    // enumeration lists it until it is plugged in again.
    void unplug() {
        // Unread bytes go too: otherwise the first read after plugIn() would deliver leftovers
        // ahead of the new discovery reply. The recorded commands stay, so counts run on across a
        // replug.
        locked([&] {
            plugged_ = false;
            stream_ = Stream::None;
            pending_.clear();
        });
    }
    // Pulled out in the middle of a packet: the next read of a stream gets the first half of its
    // packet, and then the device is gone as unplug() leaves it.
    void unplugMidPacket() {
        // Only arms the cut; read() carries it out on the next bytes it finds pending. Until then
        // the device stays plugged in.
        locked([&] { cutNextPacket_ = true; });
    }
    void plugIn() {
        locked([&] { plugged_ = true; });
    }
    bool plugged() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return plugged_;
    }
    // The next write fails as a USB write error, taking none of the bytes.
    void failNextWrite() {
        // Sets the count rather than adding to it, so two calls before a write still fail just
        // one. The failed command is not recorded and gets no answer.
        locked([&] { failWrites_ = 1; });
    }

    // Every command the host wrote, whole, in order.
    std::vector<std::vector<uint8_t>> commands() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return commands_;
    }
    // Commands whose byte 2 is `id` (3 discover, 2 settings, 5 spectrum, 6 stop, ...).
    int count(uint8_t id) const {
        // Shorter writes, such as a one-byte marker, are skipped before byte 2 is looked at.
        std::lock_guard<std::mutex> lock(mutex_);
        return static_cast<int>(
            std::count_if(commands_.begin(), commands_.end(),
                          [&](const std::vector<uint8_t>& c) { return c.size() > 2 && c[2] == id; }));
    }
    bool streamingSpectrum() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return stream_ == Stream::Spectrum;
    }
    bool streaming() const {
        std::lock_guard<std::mutex> lock(mutex_);
        // The polled model ignores the stop command, so once asked for data it counts as streaming
        // until a discover or an unplug.
        return stream_ != Stream::None;
    }
    // The Q7x's answer to the challenge, as a host with this key must send it.
    static Packet authResponseFor(const AuthenticationSecrets& secrets) {
        return expectedAuthResponse(kChallenge, secrets);
    }

    std::unique_ptr<AccessoryDevice> makeDeviceObject();

  private:
    // read() and write() touch several fields under one lock, so they need the fields themselves:
    // the public accessors lock the same non-recursive mutex and would deadlock.
    friend class SimulatedAccessoryDevice;
    enum class Stream { None, Spectrum, Power };

    // Changes state under the mutex, then wakes a waiting read() so that it sees the change at
    // once. `f` must not call a member that locks.
    template <typename F>
    void locked(F f) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            f();
        }
        changed_.notify_all();
    }
    // The caller holds the mutex. Packets lie end to end with no boundary kept, so one read may
    // return part of a packet or several together.
    void queue(const Packet& packet) { pending_.insert(pending_.end(), packet.begin(), packet.end()); }

    bool polled() const { return model_ == SimulatedModel::Tavik; }
    bool dualBand() const { return model_ == SimulatedModel::TavikJ4x || model_ == SimulatedModel::TavikQ7x; }

    Packet deviceInfo() const {
        switch (model_) {
            case SimulatedModel::Tavik:
                return encodeTavikDeviceInfo(TavikDeviceInfoFields());
            case SimulatedModel::TavikPro: {
                Tavik2DeviceInfoFields f;
                f.power = true;
                return encodeTavik2DeviceInfo(f);
            }
            case SimulatedModel::TavikJ4x:
                return encodeTavik25DeviceInfo(DualBandDeviceInfoFields());
            case SimulatedModel::TavikQ7x:
                return encodeTavik25v2DeviceInfo(DualBandDeviceInfoFields(), kChallenge, secrets_);
            case SimulatedModel::TavikM6x:
                return encodeTavikS1GDeviceInfo(S1GDeviceInfoFields());
            case SimulatedModel::TavikM3x: {
                S1GDeviceInfoFields f;
                f.m6x = false;
                f.m3x = true;
                return encodeTavikS1GDeviceInfo(f);
            }
        }
        return {};
    }

    // One sweep or trace of the stream, in the model's packets.
    void queueStreamPacket() {
        // Levels run from 60 to 99 and start over: packet 0 has 60, packet 39 has 99, packet 40
        // has 60 again. Neighbouring sweeps therefore differ.
        const uint8_t level = static_cast<uint8_t>(60 + (sent_++ % 40));
        if (stream_ == Stream::Power) {
            if (model_ == SimulatedModel::Tavik) {
                // One power command brings a whole trace: six packets of 40 values, 240 in all, at
                // a single level.
                for (uint8_t s = 0; s < 6; ++s) {
                    queue(encodeTavikPowerTrace(s, true, repeated(40, level)));
                }
            } else {
                queue(encodeTavik2PowerTrace(0, true, repeated(1000, level)));
            }
            return;
        }
        switch (model_) {
            case SimulatedModel::Tavik:
                queue(encodeTavikSpectrum(0, repeated(50, level)));
                queue(encodeTavikSpectrum(1, repeated(50, level)));
                break;
            case SimulatedModel::TavikPro:
                queue(encodeTavik2Spectrum(repeated(256, level)));
                break;
            case SimulatedModel::TavikJ4x:
            case SimulatedModel::TavikQ7x:
                // The sweep follows the band of the last settings command: 512 values for 5 GHz,
                // 256 otherwise.
                queue(encodeDualBandSpectrum(band5GHz_ ? 1 : 0, 0, repeated(band5GHz_ ? 512 : 256, level)));
                break;
            default:
                queue(encodeTavikS1GSpectrum(0, repeated(256, level)));
                break;
        }
    }

    static std::unique_ptr<AccessPoint> network(uint16_t channel, const char* ssid, int band) {
        auto ap = std::make_unique<AccessPoint>();
        ap->ssidLength = static_cast<uint8_t>(std::char_traits<char>::length(ssid));
        std::copy_n(ssid, ap->ssidLength, ap->ssid.begin());
        // Band and channel make the address unique within a scan: channel 36 in band 1 ends in
        // 01:24, channel 6 in band 0 in 00:06.
        ap->bssid = {0x02, 0x00, 0x00, 0x00, static_cast<uint8_t>(band), static_cast<uint8_t>(channel)};
        ap->networkType = 1;
        ap->band = band;
        ap->channel = channel;
        ap->channelWidth = 20;
        ap->protocols = band == 1 ? AccessPoint::Protocol80211a | AccessPoint::Protocol80211n
                                  : AccessPoint::Protocol80211g | AccessPoint::Protocol80211n;
        ap->security = 4;
        ap->cipher = 2;
        ap->rssi = -55;
        return ap;
    }

    // A scan: first word that it runs, then what it heard.
    void queueScan() {
        std::vector<std::unique_ptr<AccessPoint>> heard;
        heard.push_back(network(6, "SimulatedNet", 0));
        if (dualBand()) {
            heard.push_back(network(36, "SimulatedNet-5G", 1));
        }
        if (model_ == SimulatedModel::TavikQ7x) {
            // The Q7x reports raw beacon frames cut into fragments, where the other models send
            // finished network records. The empty fragment comes first, as the notice that the
            // scan runs.
            queue(encodeScanFragment(0, 1, nullptr, 0, true));
            std::vector<BeaconCapture> captures;
            for (const auto& ap : heard) {
                // The -55 repeats the signal level set in network(); change the two together.
                captures.push_back({static_cast<uint8_t>(ap->channel), -55, encodeBeacon(*ap)});
            }
            for (const Packet& fragment : encodeScanFragments(encodeScanBlock(captures))) {
                queue(fragment);
            }
            return;
        }
        std::vector<std::array<uint8_t, kSsidRecordLength>> records;
        SsidRecordFlavour flavour =
            model_ == SimulatedModel::TavikPro ? SsidRecordFlavour::Pro : SsidRecordFlavour::DualBand;
        for (const auto& ap : heard) {
            records.push_back(encodeSsidRecord(*ap, flavour));
        }
        if (model_ == SimulatedModel::TavikPro) {
            queue(encodeTavik2SsidRecords({}, true));
            queue(encodeTavik2SsidRecords(records, false));
        } else {
            queue(encodeTavik25SsidRecords({}, true));
            queue(encodeTavik25SsidRecords(records, false));
        }
    }

    // What the device does with one command (the caller holds the mutex).
    void answer(const std::vector<uint8_t>& c) {
        // The size test comes first because byte 2 is read below. An ignored write is still in
        // commands(), since write() records it before calling this.
        if (c.size() < 3 || c[0] != 0xAA) {
            return;
        }
        const bool q7x = model_ == SimulatedModel::TavikQ7x;
        // The authentication answer has 0 in byte 2 and is told by its length and header. One
        // differing byte gives a refusal. The outcome is not stored, so later commands are
        // answered either way, and a test that expects none after a refusal is testing the host.
        if (q7x && c.size() == 20 && c[1] == 0x14 && c[2] == 0x00) {
            queue(encodeAuthReply(c == expectedAuthResponse(kChallenge, secrets_)));
            return;
        }
        switch (c[2]) {
            case 3:
                stream_ = Stream::None;
                queue(deviceInfo());
                break;
            case 2:
                // The length test covers the read of byte 5. That byte is the band for the
                // dual-band models only; the Pro's settings carry another value there, so it is
                // left alone for other models.
                if (c.size() > 5 && c[3] == 0x53) {
                    if (dualBand()) {
                        band5GHz_ = c[5] == 1;
                    }
                    queue(encodeAck());
                }
                break;
            case 4:
                if (q7x) {
                    queue(encodeValueReply(kBatteryVolts));
                }
                break;
            case 5:
                // For the other models this only switches the stream on; read() makes the packets
                // as they fall due.
                stream_ = Stream::Spectrum;
                if (polled()) {
                    queueStreamPacket();  // a polled device sends one sweep a command
                }
                break;
            case 1:
                if (model_ == SimulatedModel::Tavik || model_ == SimulatedModel::TavikPro) {
                    stream_ = Stream::Power;
                    if (polled()) {
                        queueStreamPacket();
                    }
                }
                break;
            case 7:
                if (model_ == SimulatedModel::TavikPro || dualBand()) {
                    if (!(model_ == SimulatedModel::TavikPro)) {
                        // The sweep does not resume by itself: the host must send the spectrum
                        // command again. The Pro keeps its stream through a scan.
                        stream_ = Stream::None;  // the dual-band models stop sweeping to scan
                    }
                    queueScan();
                }
                break;
            case 6:
                // The polled model has no running stream to end, so it gives no stop reply, and a
                // host must not wait for one.
                if (!polled()) {
                    stream_ = Stream::None;
                    queue(encodeStopReply());
                }
                break;
        }
    }

    const SimulatedModel model_;
    const int32_t vendorId_;
    const int32_t productId_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    AuthenticationSecrets secrets_;
    bool plugged_ = true;
    bool cutNextPacket_ = false;  // unplugMidPacket: the next stream packet arrives half
    int failWrites_ = 0;
    Stream stream_ = Stream::None;
    bool band5GHz_ = false;
    uint32_t sent_ = 0;
    std::vector<uint8_t> pending_;
    // Starts at the clock's zero, so the first packet of a stream is due at once.
    std::chrono::steady_clock::time_point nextPacket_{};
    std::vector<std::vector<uint8_t>> commands_;
};

class SimulatedAccessoryDevice : public AccessoryDevice {
  public:
    explicit SimulatedAccessoryDevice(SimulatedAccessory& accessory) : a_(accessory) {}

    int32_t open() override {
        // Checked only here: a later unplug leaves the object open, and the host learns of it from
        // the error of its next read or write.
        open_ = a_.plugged();
        return open_ ? 0 : SimulatedAccessory::kNoDevice;
    }
    void close() override { open_ = false; }
    bool isOpen() const override { return open_; }

    // Replies come at once; a stream brings a packet every 20 ms.
    int32_t read(uint8_t* buffer, int32_t length, uint32_t timeoutMs) override {
        using Clock = std::chrono::steady_clock;
        // The deadline is fixed on entry, so wake-ups do not lengthen the timeout. With a timeout
        // of 0 the loop still runs once and returns what is pending.
        const auto until = Clock::now() + std::chrono::milliseconds(timeoutMs);
        std::unique_lock<std::mutex> lock(a_.mutex_);
        while (true) {
            if (!a_.plugged_) {
                return SimulatedAccessory::kNoDevice;
            }
            // A new packet is made only when the buffer is empty, so a slow reader gets fewer
            // packets and no growing backlog.
            if (a_.pending_.empty() && a_.stream_ != SimulatedAccessory::Stream::None && !a_.polled() &&
                Clock::now() >= a_.nextPacket_) {
                a_.queueStreamPacket();
                a_.nextPacket_ = Clock::now() + std::chrono::milliseconds(20);
            }
            if (!a_.pending_.empty() && a_.cutNextPacket_) {
                // Half the pending bytes, rounded down: 101 give 50. The minimum of 1 keeps a
                // one-byte buffer from returning 0, which means a timeout.
                const int32_t n = std::min<int32_t>(length, std::max<int32_t>(1, static_cast<int32_t>(a_.pending_.size() / 2)));
                std::copy(a_.pending_.begin(), a_.pending_.begin() + n, buffer);
                a_.cutNextPacket_ = false;
                // The state of unplug() is set by hand because the mutex is already held. This
                // read still succeeds; the next one reports the missing device.
                a_.plugged_ = false;
                a_.stream_ = SimulatedAccessory::Stream::None;
                a_.pending_.clear();
                return n;
            }
            if (!a_.pending_.empty()) {
                // What does not fit stays for the next read: 600 pending bytes and a 512-byte
                // buffer give 512, then 88.
                const int32_t n = std::min<int32_t>(length, static_cast<int32_t>(a_.pending_.size()));
                std::copy(a_.pending_.begin(), a_.pending_.begin() + n, buffer);
                a_.pending_.erase(a_.pending_.begin(), a_.pending_.begin() + n);
                return n;
            }
            if (Clock::now() >= until) {
                return 0;
            }
            // Waiting releases the mutex so that write() can get in. The 5 ms cap is needed
            // because a stream packet falls due by time alone, with nobody to signal it.
            a_.changed_.wait_until(lock, std::min(until, Clock::now() + std::chrono::milliseconds(5)));
        }
    }

    // Each write carries one whole command: the transport queues them one by one.
    int32_t write(const uint8_t* buffer, int32_t length, uint32_t) override {
        {
            // Recording and answering share one lock, so a test that sees a command in count()
            // also finds its effect on the stream done.
            std::lock_guard<std::mutex> lock(a_.mutex_);
            // Tested before the armed failure, so a write to an unplugged device does not use that
            // failure up.
            if (!a_.plugged_) {
                return SimulatedAccessory::kNoDevice;
            }
            if (a_.failWrites_ > 0) {
                --a_.failWrites_;
                return SimulatedAccessory::kIoError;
            }
            std::vector<uint8_t> command(buffer, buffer + length);
            a_.commands_.push_back(command);
            a_.answer(command);
        }
        a_.changed_.notify_all();
        return length;
    }

    int32_t vendorId() const override { return a_.vendorId_; }
    int32_t productId() const override { return a_.productId_; }
    std::vector<std::string> protocolStrings() const override { return {}; }
    bool hasProtocolStrings() const override { return false; }
    bool isSameDevice(const AccessoryDevice& other) const override {
        // Two objects are the same device when they borrow the same accessory. The ids are not
        // compared, as two accessories may share them; an object of another class gives null and
        // so false.
        auto* simulated = dynamic_cast<const SimulatedAccessoryDevice*>(&other);
        return simulated != nullptr && &simulated->a_ == &a_;
    }

  private:
    SimulatedAccessory& a_;
    bool open_ = false;
};

// Defined here because it needs the complete device class.
inline std::unique_ptr<AccessoryDevice> SimulatedAccessory::makeDeviceObject() {
    return std::make_unique<SimulatedAccessoryDevice>(*this);
}

// The bus the simulated accessories are plugged into; lists those plugged in.
class SimulatedBus : public DeviceEnumerator {
  public:
    void attach(SimulatedAccessory& accessory) {
        std::lock_guard<std::mutex> lock(mutex_);
        // Kept by pointer and without a check for duplicates: an accessory attached twice would be
        // listed twice.
        attached_.push_back(&accessory);
    }
    int32_t listDevices(AccessoryDeviceList* devices) override {
        std::lock_guard<std::mutex> lock(mutex_);
        // A null list asks for the count alone; otherwise old entries are dropped first, so the
        // list and the count agree.
        if (devices != nullptr) {
            devices->clear();
        }
        int32_t count = 0;
        for (SimulatedAccessory* accessory : attached_) {
            // The accessory may be unplugged right after this test; open() on the listed object
            // then returns kNoDevice.
            if (accessory->plugged()) {
                ++count;
                if (devices != nullptr) {
                    devices->push_back(accessory->makeDeviceObject());
                }
            }
        }
        return count;
    }

  private:
    std::mutex mutex_;
    std::vector<SimulatedAccessory*> attached_;
};
