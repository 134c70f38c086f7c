/*
 * Plays the device end of the accessory link in memory, so a host can run without hardware.
 * write() records each accepted command and passes it to answer(), which changes the stream state
 * and appends reply packets to pending_. take() hands those bytes out and, for models that stream
 * by themselves, makes the next sweep when it is due. The two may run on different threads: both
 * hold mutex_, and waitForChange() sleeps until a write or a deadline.
 */
#include "simulator/SimulatedAccessory.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "core/AccessPoint.h"
#include "encoders/BeaconFrameBuilder.h"

// The constructor stores these values as the device's own, so a host must use the same ones to be
// accepted unless setSecrets() replaces them.
AuthenticationSecrets simulatedAccessoryKey() {
    AuthenticationSecrets s;
    s.key = {0x0123, 0x4567, 0x89AB, 0xCDEF, 0xFEDC, 0xBA98, 0x7654, 0x3210};
    s.roundConstant = 0x9E37;
    s.addend = 0x5A;
    return s;
}

std::string keyDigits(const AuthenticationSecrets& secrets) {
    std::string digits;
    for (uint16_t word : secrets.key) {
        char text[5];
        // Leading zeros are kept so that each word takes four digits: 0x12 becomes 0012. The
        // buffer holds those four and the terminator.
        std::snprintf(text, sizeof text, "%04x", static_cast<unsigned>(word));
        digits += text;
    }
    return digits;
}

namespace {

std::vector<uint8_t> repeated(size_t count, uint8_t value) {
    // The parentheses matter: braces would ask for a list of two bytes instead of `count` copies.
    return std::vector<uint8_t>(count, value);
}

// Band and channel form the last two address bytes, so networks on different channels get
// different addresses: band 1, channel 36 ends in 01 24. The name is copied without a length check
// and must fit the ssid array.
std::unique_ptr<AccessPoint> network(uint16_t channel, const char* ssid, int band) {
    auto ap = std::make_unique<AccessPoint>();
    ap->ssidLength = static_cast<uint8_t>(std::char_traits<char>::length(ssid));
    std::copy_n(ssid, ap->ssidLength, ap->ssid.begin());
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

}  // namespace

SimulatedAccessory::SimulatedAccessory(SimulatedModel model, int32_t vendorId, int32_t productId)
    : model_(model), vendorId_(vendorId), productId_(productId), secrets_(simulatedAccessoryKey()) {}

int32_t SimulatedAccessory::productIdOf(SimulatedModel model) {
    switch (model) {
        case SimulatedModel::TavikQ7x:
            return 10;
        case SimulatedModel::TavikM6x:
        case SimulatedModel::TavikM3x:
            return 11;
        default:
            return 7;
    }
}

void SimulatedAccessory::setSecrets(const AuthenticationSecrets& secrets) {
    locked([&] { secrets_ = secrets; });
}

void SimulatedAccessory::setStreamInterval(std::chrono::milliseconds interval) {
    locked([&] { streamInterval_ = interval; });
}

void SimulatedAccessory::setBatteryVolts(float volts) {
    locked([&] { batteryVolts_ = volts; });
}

// Queued bytes and the stream are dropped as well, so after plugIn() the host reads nothing left
// over and must start a stream again. The command log is kept.
void SimulatedAccessory::unplug() {
    locked([&] {
        plugged_ = false;
        stream_ = Stream::None;
        pending_.clear();
    });
}

// Only arms the cut. It happens in the next take() that has bytes to deliver, and until then the
// device looks plugged in.
void SimulatedAccessory::unplugMidPacket() {
    locked([&] { cutNextPacket_ = true; });
}

void SimulatedAccessory::plugIn() {
    locked([&] { plugged_ = true; });
}

bool SimulatedAccessory::plugged() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return plugged_;
}

void SimulatedAccessory::failNextWrite() {
    locked([&] { failWrites_ = 1; });
}

// A silent device still accepts and records commands but does not act on them. A stream that is
// already running continues, because take() does not look at this flag.
void SimulatedAccessory::setSilent(bool silent) {
    locked([&] { silent_ = silent; });
}

std::vector<std::vector<uint8_t>> SimulatedAccessory::commands() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return commands_;
}

// The command id is the third byte; shorter commands are in the log but are not counted under any
// id.
int SimulatedAccessory::count(uint8_t id) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return static_cast<int>(
        std::count_if(commands_.begin(), commands_.end(),
                      [&](const std::vector<uint8_t>& c) { return c.size() > 2 && c[2] == id; }));
}

bool SimulatedAccessory::streamingSpectrum() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return stream_ == Stream::Spectrum;
}

bool SimulatedAccessory::streaming() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return stream_ != Stream::None;
}

// Uses the given secrets rather than the stored ones, so a caller can also build the response of a
// host with a different key.
Packet SimulatedAccessory::authResponseFor(const AuthenticationSecrets& secrets) {
    return expectedAuthResponse(kChallenge, secrets);
}

int32_t SimulatedAccessory::write(const uint8_t* buffer, int32_t length) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // A write that fails here or just below is neither recorded nor answered, so commands()
        // lists only what the device received.
        if (!plugged_) {
            return kNoDevice;
        }
        if (failWrites_ > 0) {
            --failWrites_;
            return kIoError;
        }
        std::vector<uint8_t> command(buffer, buffer + length);
        commands_.push_back(command);
        if (!silent_) {
            answer(command);
        }
    }
    // Notifying after the lock is released lets a woken reader take the mutex at once.
    changed_.notify_all();
    return length;
}

int32_t SimulatedAccessory::take(uint8_t* buffer, int32_t length) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!plugged_) {
        return kNoDevice;
    }
    const Clock::time_point now = Clock::now();
    // Stream packets are made only when a reader comes and the queue is empty, so a slow reader
    // builds up no backlog. The next due time counts from now, not from the missed one: with a 50
    // ms interval, a packet made at 70 ms sets the next for 120 ms.
    if (pending_.empty() && stream_ != Stream::None && !polled() && now >= nextPacket_) {
        queueStreamPacket();
        nextPacket_ = now + streamInterval_;
    }
    if (pending_.empty() || length <= 0) {
        return 0;
    }
    // Delivers half of what is queued, at least 1 byte and no more than the buffer holds, and then
    // disconnects. With 260 bytes queued the reader gets up to 130, and its next call returns
    // kNoDevice.
    if (cutNextPacket_) {
        const int32_t n =
            std::min<int32_t>(length, std::max<int32_t>(1, static_cast<int32_t>(pending_.size() / 2)));
        std::copy(pending_.begin(), pending_.begin() + n, buffer);
        cutNextPacket_ = false;
        plugged_ = false;
        stream_ = Stream::None;
        pending_.clear();
        return n;
    }
    // What does not fit stays at the front for the next call: a 260-byte packet read through a
    // 64-byte buffer takes five calls.
    const int32_t n = std::min<int32_t>(length, static_cast<int32_t>(pending_.size()));
    std::copy(pending_.begin(), pending_.begin() + n, buffer);
    pending_.erase(pending_.begin(), pending_.begin() + n);
    return n;
}

// Can return before the deadline without any change, as condition variables may wake spuriously,
// and a write made before the wait begins is not remembered. Callers should check again with
// take().
void SimulatedAccessory::waitForChange(Clock::time_point until) const {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait_until(lock, until);
}

// Takes no lock, since its callers run under write() or take(), which already hold the mutex;
// std::mutex must not be locked twice by one thread.
void SimulatedAccessory::queue(const Packet& packet) {
    pending_.insert(pending_.end(), packet.begin(), packet.end());
}

// A polled device sends a sweep only in reply to a command, so take() makes no packets for it and
// the stop command has no effect on it.
bool SimulatedAccessory::polled() const {
    return model_ == SimulatedModel::Tavik;
}

bool SimulatedAccessory::dualBand() const {
    return model_ == SimulatedModel::TavikJ4x || model_ == SimulatedModel::TavikQ7x;
}

Packet SimulatedAccessory::deviceInfo() const {
    switch (model_) {
        case SimulatedModel::Tavik:
            return encodeTavikDeviceInfo(TavikDeviceInfoFields());
        case SimulatedModel::TavikPro: {
            Tavik2DeviceInfoFields f;
            // The field defaults to false, but answer() lets this model stream power, so the
            // device information has to announce it.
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
void SimulatedAccessory::queueStreamPacket() {
    // The level climbs from 60 to 99 and starts over, so a reader can tell successive sweeps
    // apart. It advances once per call, which gives all segments of one sweep or trace the same
    // level.
    const uint8_t level = static_cast<uint8_t>(60 + (sent_++ % 40));
    // answer() starts a power stream only on Tavik and TavikPro, so the else branch serves
    // TavikPro alone.
    if (stream_ == Stream::Power) {
        if (model_ == SimulatedModel::Tavik) {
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
            // The band chosen by the last configuration command sets both the band byte and the
            // number of points, which have to match.
            queue(encodeDualBandSpectrum(band5GHz_ ? 1 : 0, 0, repeated(band5GHz_ ? 512 : 256, level)));
            break;
        default:
            queue(encodeTavikS1GSpectrum(0, repeated(256, level)));
            break;
    }
}

// A scan: first word that it runs, then what it heard.
void SimulatedAccessory::queueScan() {
    std::vector<std::unique_ptr<AccessPoint>> heard;
    heard.push_back(network(6, "SimulatedNet", 0));
    if (dualBand()) {
        heard.push_back(network(36, "SimulatedNet-5G", 1));
    }
    if (model_ == SimulatedModel::TavikQ7x) {
        // An empty fragment with the running flag tells the host that the scan has begun.
        queue(encodeScanFragment(0, 1, nullptr, 0, true));
        std::vector<BeaconCapture> captures;
        for (const auto& ap : heard) {
            // The channel travels beside the frame as well, and the level repeats the one set in
            // network(), so both scan formats report -55.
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
        // The first packet has no records and reports a running scan; the second brings the
        // records with the flag cleared, which ends it.
        queue(encodeTavik2SsidRecords({}, true));
        queue(encodeTavik2SsidRecords(records, false));
    } else {
        queue(encodeTavik25SsidRecords({}, true));
        queue(encodeTavik25SsidRecords(records, false));
    }
}

// What the device does with one command (the caller holds the mutex).
void SimulatedAccessory::answer(const std::vector<uint8_t>& c) {
    // Anything too short or with another first byte gets no reply, though write() has already
    // recorded it.
    if (c.size() < 3 || c[0] != 0xAA) {
        return;
    }
    const bool q7x = model_ == SimulatedModel::TavikQ7x;
    // The authentication response has 0 where commands carry their id, so it is recognised by
    // length and header before the switch. The whole packet is compared, header included.
    if (q7x && c.size() == 20 && c[1] == 0x14 && c[2] == 0x00) {
        queue(encodeAuthReply(c == expectedAuthResponse(kChallenge, secrets_)));
        return;
    }
    switch (c[2]) {
        case 3:
            // The stream stops before the reply is queued, so no new sweep follows it. Sweeps
            // already in the queue are still delivered first.
            stream_ = Stream::None;
            queue(deviceInfo());
            break;
        case 2:
            // The size check guards the reads of bytes 3 and 5. Without 0x53 in byte 3 the band
            // stays as it was and no acknowledgement is sent.
            if (c.size() > 5 && c[3] == 0x53) {
                if (dualBand()) {
                    band5GHz_ = c[5] == 1;
                }
                queue(encodeAck());
            }
            break;
        case 4:
            if (q7x) {
                queue(encodeValueReply(batteryVolts_));
            }
            break;
        case 5:
            // For the other models this only sets the state, and take() makes the first packet
            // once one is due.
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
                // TavikPro keeps its stream running, so its sweeps resume once the scan packets
                // have been read.
                if (model_ != SimulatedModel::TavikPro) {
                    stream_ = Stream::None;  // the dual-band models stop sweeping to scan
                }
                queueScan();
            }
            break;
        case 6:
            if (!polled()) {
                // Bytes already queued are not cleared, so the host may read the end of a sweep
                // before the stop reply.
                stream_ = Stream::None;
                queue(encodeStopReply());
            }
            break;
    }
}
