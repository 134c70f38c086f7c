/*
 * Feeds recorded packets to a callback at the pace of the device's own trace, sweep and
 * access-point periods. playDuePackets is the repeated pass: the spectrum mode picks either the
 * power trace or a sweep of the selected band plus the access points, with times and read offsets
 * kept in playback_. Those recordings load on first use and stay there, whereas playDeviceInfo and
 * playSettingsAck read their file afresh and feed it whole. applyPresets feeds nothing and only
 * changes settings that the later passes read.
 */
#include "accessory/DemoPlayer.h"

#include <algorithm>

#include "accessory/AccessoryModel.h"
#include "accessory/AccessoryProtocol.h"
#include "accessory/DemoRecordings.h"
#include "core/AppState.h"
#include "platform/FileUtils.h"

namespace {

// The smallest whole device-information recording each demo model can hold: the
// device-information packet of the model it records.
uint32_t deviceInfoSize(uint8_t demoModel) {
    // Must come before the cast and lookup below, which need a real demo model. The zero leaves
    // playWhole to reject only an empty file.
    if (!isDemoHardware(demoModel)) {
        return 0;
    }
    const ModelLayout& layout = modelLayout(recordedModel(static_cast<DemoHardware>(demoModel)));
    return layout.packets[static_cast<size_t>(PacketType::DeviceInfoPacket)].length;
}
constexpr uint32_t kAckSize = 3;

// A packet kind is due when none was played yet or its period has passed; periods are
// the device's seconds, fractions of a millisecond dropped.
bool isDue(int64_t lastMs, float periodSeconds, int64_t now) {
    // Cut to whole milliseconds: 0.0625 s becomes 62, so a packet played at 1000 is due again from
    // 1062.
    const int64_t period = static_cast<int64_t>(static_cast<double>(periodSeconds) * 1000.0);
    return lastMs == 0 || now >= lastMs + period;
}

// Regions 0 to 5 share the 900 MHz flag, while 6 and 7 each have their own. Any other region
// counts as unsupported, so no sweep is played for it.
bool regionBandSupported(const HardwareInfo& hw, int32_t region) {
    if (region >= 0 && region <= 5) {
        return hw.supports900MHz;
    }
    if (region == 6) {
        return hw.supports315MHz;
    }
    return region == 7 && hw.supports433MHz;
}

}  // namespace

DemoPlayer::DemoPlayer(Feed feed, PacketLength packetLength)
    : feed_(std::move(feed)), packetLength_(std::move(packetLength)) {}

void DemoPlayer::applyPresets(AppState& app) {
    const uint8_t product = app.hardwareInfo.product;
    PowerSettings& power = app.powerSettings;
    power.triggerOnPower = 1;
    power.triggerHoldoff = 0.001f;
    const ModelLayout* layout = modelLayout(product);
    // A product without a layout takes the common presets, so the reference is valid either way.
    const DemoPresets& presets = layout != nullptr ? layout->demo : kCommonDemoPresets;
    power.analogLevel = presets.triggerLevel;
    power.triggerPosition = presets.triggerPosition;
    power.timeScaleIndex = presets.timeScaleIndex;
    if (presets.subGHzBand) {
        app.spectrumSettings.band = 2;
        const uint8_t signal = app.demoSettings.signal;
        uint8_t region;
        if (app.hardwareInfo.supports900MHz) {
            // Signals 4 to 9 map onto regions 0 to 5, so signal 7 gives region 3; other signals
            // fall back to region 0. Without 900 MHz support, signal 10 gives region 6 and the
            // rest give 7. The numbers must stay in step with regionBandSupported, or the chosen
            // region would play no sweeps.
            region = signal >= 4 && signal <= 9 ? static_cast<uint8_t>(signal - 4) : 0;
        } else {
            region = signal == 10 ? 6 : 7;
        }
        app.spectrumSettings.subGHzRegion = region;
    }
}

void DemoPlayer::playDeviceInfo(uint8_t model) {
    playWhole(demoRecordingPath(model, DemoRecording::DeviceInfo, 0, 0), deviceInfoSize(model));
}

void DemoPlayer::playSettingsAck(uint8_t model) {
    playWhole(demoRecordingPath(model, DemoRecording::Settings, 0, 0), kAckSize);
}

void DemoPlayer::playDuePackets(const AppState& app, int64_t now) {
    DemoPlayback& demo = playback_;
    const HardwareInfo& hw = app.hardwareInfo;
    const DemoSettings& settings = app.demoSettings;
    const uint8_t model = settings.model;
    const DemoHardware hardware = static_cast<DemoHardware>(model);
    const uint8_t signal = settings.signal;
    const bool internal = settings.internalHardware;
    if (!app.commonSettings.spectrumMode) {
        if (isDue(demo.powerFedMs, hw.powerTraceSeconds, now)) {
            if (hardware != DemoHardware::TavikJ4x) {  // the only recorded model without a power meter
                playPacket(demo.powerData, demo.powerOffset,
                           demoRecordingPath(model, DemoRecording::Power, signal, 0),
                           demoPacketSize(model, DemoRecording::Power));
            }
            // Stamped even when nothing was fed, so the next attempt waits a full period.
            demo.powerFedMs = now;
        }
        // Power mode ends here, so access points are played only in spectrum mode.
        return;
    }
    const int32_t band = app.spectrumSettings.band;
    if (band == 2) {
        const int32_t region = app.spectrumSettings.subGHzRegion;
        // The three bands share spectrumFedMs: after a band change the first sweep waits until the
        // new band's period has passed since the last stamp, whichever band set it. Internal
        // hardware feeds no recorded sweep but still moves the stamp.
        if (hw.supportsSubGHz && regionBandSupported(hw, region) &&
            isDue(demo.spectrumFedMs, hw.sweepSeconds[HardwareInfo::SubGHz], now)) {
            if (!internal) {
                playPacket(demo.spectrumSubGHzData, demo.spectrumSubGHzOffset,
                           demoRecordingPath(model, DemoRecording::SpectrumSubGHz, signal, region),
                           demoPacketSize(model, DemoRecording::SpectrumSubGHz));
            }
            demo.spectrumFedMs = now;
        }
    } else if (band == 1) {
        if (hw.supports5GHz && isDue(demo.spectrumFedMs, hw.sweepSeconds[HardwareInfo::Band5GHz], now)) {
            if (!internal && (hardware == DemoHardware::TavikJ4x || hardware == DemoHardware::TavikJ4xV2)) {
                playPacket(demo.spectrum5GHzData, demo.spectrum5GHzOffset,
                           demoRecordingPath(model, DemoRecording::Spectrum5GHz, signal, 0),
                           demoPacketSize(model, DemoRecording::Spectrum5GHz));
            }
            demo.spectrumFedMs = now;
        }
    } else if (band == 0) {
        if (hw.supports2p4GHz && isDue(demo.spectrumFedMs, hw.sweepSeconds[HardwareInfo::Band2p4GHz], now)) {
            if (!internal) {
                playPacket(demo.spectrum2p4GHzData, demo.spectrum2p4GHzOffset,
                           demoRecordingPath(model, DemoRecording::Spectrum2p4GHz, signal, 0),
                           demoPacketSize(model, DemoRecording::Spectrum2p4GHz));
            }
            demo.spectrumFedMs = now;
        }
    }
    // Reached whether or not a sweep was due, because access points keep their own start time and
    // interval.
    playAccessPoints(app, now);
}

void DemoPlayer::playAccessPoints(const AppState& app, int64_t now) {
    DemoPlayback& demo = playback_;
    const HardwareInfo& hw = app.hardwareInfo;
    const DemoSettings& settings = app.demoSettings;
    const bool internal = settings.internalHardware;
    if (!app.spectrumSettings.ssidScanOn || !(internal || (settings.signal == 1 && settings.option))) {
        return;
    }
    // The delay counts from the first pass that gets this far, not from the start of the demo:
    // with a start at 5000 and a delay of 2 s, nothing plays before 7000.
    if (demo.ssidStartMs == 0) {
        demo.ssidStartMs = now;
    }
    const float delay = internal ? 0.0f : static_cast<float>(hw.ssidDelaySeconds);
    if (now < demo.ssidStartMs + static_cast<int64_t>(static_cast<double>(delay) * 1000.0) ||
        !isDue(demo.ssidFedMs, hw.ssidIntervalSeconds, now)) {
        return;
    }
    // Set before the recording is read, so a missing or empty file is tried again only after
    // another interval.
    demo.ssidFedMs = now;
    if (internal) {
        demo.ssidOffset = 0;
        return;
    }
    if (demo.ssidData.isNull()) {
        demo.ssidData = cocos2d::FileUtils::getInstance()->getDataFromFile(
            demoRecordingPath(settings.model, DemoRecording::AccessPoints, 0, 0));
    }
    const std::size_t size = demo.ssidData.getSize();
    if (size == 0) {
        return;
    }
    const uint8_t* bytes = demo.ssidData.getBytes();
    // A negative offset is treated as the end of the recording, which gives length 0 and a rewind.
    const std::size_t at = demo.ssidOffset >= 0 ? static_cast<std::size_t>(demo.ssidOffset) : size;
    // Packets here may differ in length, so packetLength_ measures the one at the offset, and one
    // that runs past the end is not fed. With packets of 120 and 180 bytes in a 300-byte
    // recording, the third due time finds the offset at 300, feeds nothing and rewinds; the fourth
    // plays the first packet again.
    const int32_t length = at < size ? packetLength_(bytes + at, static_cast<uint32_t>(size - at)) : 0;
    if (length >= 1 && at + static_cast<std::size_t>(length) <= size) {
        feed_(bytes + at, static_cast<uint32_t>(length));
        demo.ssidOffset = static_cast<int32_t>(at + static_cast<std::size_t>(length));
    } else {
        demo.ssidOffset = 0;  // the next due time starts the recording over
    }
}

// The data is local and goes away on return, so feed_ must be finished with the bytes by then.
void DemoPlayer::playWhole(const std::string& path, uint32_t minimumSize) {
    cocos2d::Data data = cocos2d::FileUtils::getInstance()->getDataFromFile(path);
    // A file shorter than the one packet it must hold is skipped: its bytes would only
    // wait in the receive buffer for a rest that never comes.
    if (data.getSize() < minimumSize || data.getSize() == 0) {
        return;
    }
    feed_(data.getBytes(), static_cast<uint32_t>(data.getSize()));
}

void DemoPlayer::playPacket(cocos2d::Data& data, int32_t& offset, const std::string& path, uint32_t size) {
    // The path counts only while nothing is loaded: a recording already held keeps playing even if
    // the signal or region now names another file, until the playback state is reset.
    if (data.isNull()) {
        data = cocos2d::FileUtils::getInstance()->getDataFromFile(path);
    }
    const std::size_t length = data.getSize();
    // A recording shorter than one packet is skipped, never read past its end.
    if (size == 0 || length < size) {
        return;
    }
    std::size_t at = offset >= 0 ? static_cast<std::size_t>(offset) : length;
    // std::min keeps the unsigned subtraction from wrapping round when the offset lies past the
    // end. With 100-byte packets in 250 bytes, offsets 0 and 100 play, then 200 leaves only 50 and
    // playback returns to 0.
    if (length - std::min(at, length) < size) {
        at = 0;  // the recording wraps; its last incomplete packet is never played
    }
    feed_(data.getBytes() + at, size);
    offset = static_cast<int32_t>(at + size);
}
