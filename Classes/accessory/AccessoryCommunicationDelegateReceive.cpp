// Reception: the receive buffer, framing on the sync byte, the choice of the
// model's protocol from the first device-information packet, and the dispatch of
// control, device-information and access-point packets. Everything here runs
// with the session mutex held.
#include <algorithm>
#include <cstring>

#include "accessory/AccessoryCommunicationDelegate.h"
#include "accessory/AccessoryCommunicationDelegatePrivate.h"
#include "accessory/AccessoryDevice.h"
#include "accessory/AccessoryProtocolTavik25_v2.h"
#include "accessory/AuthenticationSettings.h"
#include "core/AccessPoint.h"
#include "core/AppState.h"
#include "core/HardwareInfo.h"
#include "core/HistoryDatabaseManager.h"
#include "core/SpinLockGuard.h"

namespace {

// The partner's accessories announce this accessory protocol, or are USB devices of
// the partner's vendor id with this product id.
constexpr const char* kPartnerProtocolString = "com.ko-rel.air";
constexpr int32_t kPartnerProductId = 0xA500;
// Bytes a grown buffer keeps in hand beyond what the call needed.
constexpr uint32_t kReceiveGrowthMargin = 100;
// Framing needs the sync byte, the type byte and the model code.
constexpr uint32_t kMinimumFrame = 3;

}  // namespace

bool AccessoryCommunicationDelegate::isExpectedSource(const AccessoryDevice* device) const {
    // A connected accessory speaks through its device; without one only the demo
    // player (no device) feeds the handler.
    return AppState::getInstance()->accessoryConnected ? device != nullptr : device == nullptr;
}

void AccessoryCommunicationDelegate::prepareNewProtocol(AccessoryDevice* device) {
    auto* model = dynamic_cast<AccessoryProtocolTavik25_v2*>(d_->protocol.get());
    if (model == nullptr) {
        return;
    }
    // The key must be in place before the device information deciphers its challenge.
    if (std::optional<AuthenticationSecrets> secrets = loadAuthenticationSecrets()) {
        model->setAuthenticationSecrets(*secrets);
    }
    if (device == nullptr) {
        return;
    }
    if (device->hasProtocolStrings()) {
        const std::vector<std::string> names = device->protocolStrings();
        if (std::find(names.begin(), names.end(), kPartnerProtocolString) != names.end()) {
            model->setPartnerVariant(true);
        }
        return;
    }
    const int32_t partner = d_->partnerVendorId;
    if (partner >= 0 && device->vendorId() == partner && device->productId() == kPartnerProductId) {
        model->setPartnerVariant(true);
    }
}

void AccessoryCommunicationDelegate::receiveLocked(AccessoryDevice* device, const uint8_t* data,
                                                   uint32_t length) {
    Private& d = *d_;
    if (d.resetReceiveBuffer) {
        d.receiveLength = 0;
        d.resetReceiveBuffer = false;
    }
    const uint64_t needed = static_cast<uint64_t>(d.receiveLength) + length;
    if (needed > d.receiveBuffer.size()) {
        d.receiveBuffer.resize(static_cast<std::size_t>(needed + kReceiveGrowthMargin));
    }
    std::memcpy(d.receiveBuffer.data() + d.receiveLength, data, length);
    d.receiveLength += length;

    uint8_t* const bytes = d.receiveBuffer.data();
    const uint32_t held = d.receiveLength;
    uint32_t position = 0;
    while (position < held) {
        const uint8_t* sync =
            static_cast<const uint8_t*>(std::memchr(bytes + position, kPacketSync, held - position));
        if (sync == nullptr) {
            position = held;
            break;
        }
        position = static_cast<uint32_t>(sync - bytes);
        const uint32_t remaining = held - position;
        if (remaining < kMinimumFrame) {
            break;
        }
        const PacketType type = packetTypeOf(bytes[position + 1]);

        if (!d.deviceIdentified) {
            // Until a device-information packet identifies the device, nothing else is
            // looked at. One from a source the session does not expect must not
            // replace the protocol of the device it waits for.
            if (type != PacketType::DeviceInfoPacket || !isExpectedSource(device)) {
                ++position;
                continue;
            }
            d.protocol.reset();
            d.protocol = createAccessoryProtocol(bytes[position + 2]);
            if (!d.protocol) {
                d.receiveLength = 0;  // a model no protocol knows: nothing held can be framed
                return;
            }
            prepareNewProtocol(device);
        }
        if (!d.protocol) {
            ++position;  // identified without a protocol cannot happen; never frame blind
            continue;
        }

        const int32_t packetLength = d.protocol->packetLength(bytes + position, remaining);
        if (packetLength > 0 && static_cast<uint32_t>(packetLength) <= remaining) {
            dispatchPacket(device, bytes + position, static_cast<uint32_t>(packetLength));
            position += static_cast<uint32_t>(packetLength);
        } else if (packetLength > 0 || packetLength == PacketLengthResult::NeedMore || packetLength == 0) {
            break;  // the rest of the packet comes with a later call
        } else if (packetLength == PacketLengthResult::SkipOneByte) {
            ++position;
        } else if (packetLength == PacketLengthResult::SkipTwoBytes) {
            position = std::min(position + 2, held);
        } else if (packetLength == PacketLengthResult::DropBuffer) {
            d.receiveLength = 0;
            return;
        } else {
            break;
        }
    }

    if (position < held) {
        std::memmove(bytes, bytes + position, held - position);
        d.receiveLength = held - position;
    } else {
        d.receiveLength = 0;
    }
}

void AccessoryCommunicationDelegate::dispatchPacket(AccessoryDevice* device, const uint8_t* packet,
                                                    uint32_t length) {
    Private& d = *d_;
    AccessoryProtocol& protocol = *d.protocol;
    switch (packetTypeOf(packet[1])) {
        case PacketType::AuthReplyPacket: {
            if (d.state != SessionState::AwaitAuthResult) {
                return;
            }
            bool accepted = false;
            if (protocol.parseAuthReply(packet, length, &accepted) != 0) {
                return;
            }
            d.deviceReady = accepted;
            d.state = accepted ? SessionState::Authenticated : SessionState::AuthFailed;
            return;
        }
        case PacketType::PowerTracePacket:
            handlePowerPacket(packet, length);
            return;
        case PacketType::AckPacket:
            if (protocol.parseAck(packet, length) != 0) {
                return;
            }
            emptyGatheringBuffers();
            d.state = SessionState::SettingsApplied;
            return;
        case PacketType::DeviceInfoPacket:
            if (d.state == SessionState::AwaitDeviceInfo) {
                handleDeviceInfoPacket(device, packet, length);
            }
            return;
        case PacketType::ValueReplyPacket: {
            float value = 0.0f;
            if (protocol.parseValueReply(packet, length, &value) != 0) {
                return;
            }
            AppState::getInstance()->batteryVoltage = value;
            if (d.state == SessionState::AwaitValue || d.state == SessionState::RequestValue) {
                d.state = SessionState::ValueReceived;
            }
            return;
        }
        case PacketType::SpectrumPacket:
            handleSpectrumPacket(packet, length);
            return;
        case PacketType::StopReplyPacket:
            if (protocol.parseStopReply(packet, length) != 0) {
                return;
            }
            if (d.state == SessionState::StopStreaming || d.state == SessionState::AwaitStopReply) {
                d.state = SessionState::Stopped;
            }
            return;
        case PacketType::SsidRecordsPacket:
            handleSsidRecordsPacket(packet, length);
            return;
    }
}

void AccessoryCommunicationDelegate::handleDeviceInfoPacket(AccessoryDevice* device, const uint8_t* packet,
                                                            uint32_t length) {
    Private& d = *d_;
    // A demo packet while a device connects, or the reverse, changes nothing: it
    // must not replace the live device's calibration or clear its histories.
    if (!isExpectedSource(device)) {
        return;
    }
    HardwareInfo info;
    if (d.protocol->parseDeviceInfo(packet, length, &info) != 0) {
        return;
    }
    d.deviceIdentified = true;
    d.state = SessionState::DeviceIdentified;

    AppState& app = *AppState::getInstance();
    {
        AppState::AllLocksGuard locks(app);
        app.hardwareInfo = info;
        if (!app.hardwareInfo.timeScales.empty() && app.powerSettings.timeScaleIndex < 0) {
            app.powerSettings.timeScaleIndex = 14;
        }
        if (!app.hardwareInfo.amplitudeScales.empty() && app.powerSettings.amplitudeScaleIndex < 0) {
            app.powerSettings.amplitudeScaleIndex = 0;
        }
        const HardwareInfo& hw = app.hardwareInfo;
        if (app.commonSettings.spectrumMode != 0) {
            const bool measuresSpectrum = hw.supportsSubGHz || hw.supports2p4GHz || hw.supports5GHz ||
                                          hw.supportsSsidScan[0] || hw.supportsSsidScan[1] ||
                                          hw.supportsSsidScan[2];
            if (!measuresSpectrum) {
                app.commonSettings.spectrumMode = 0;
                app.menuBarNeedsUpdate = true;
            }
        } else if (!hw.supportsPower) {
            app.commonSettings.spectrumMode = 1;
            app.menuBarNeedsUpdate = true;
        }
        app.resetMeasurements(false);
    }
    app.displayRangeLow = app.bandAmplitudeMin();
    app.displayRangeHigh = app.spectrumSettings.autoScale ? app.autoScaleTop() : app.bandAmplitudeMax();
}

void AccessoryCommunicationDelegate::handleSsidRecordsPacket(const uint8_t* packet, uint32_t length) {
    Private& d = *d_;
    AppState& app = *AppState::getInstance();
    bool inProgress = false;
    bool complete = false;
    AccessPointList list;
    if (d.protocol->parseSsidRecords(packet, length, &inProgress, &complete, &list) != 0) {
        return;
    }
    if (inProgress) {
        if (d.state == SessionState::AwaitStream) {
            d.state = SessionState::Streaming;
            d.ssidPacketCount = 0;
        }
    } else {
        ++d.ssidPacketCount;
        if (app.spectrumSettings.ssidScanOn && app.hardwareInfo.scanAlongsideSpectrum &&
            app.ssidScanInProgress) {
            app.ssidScanInProgress = false;
        }
        d.lastSsidPacketMs = AppState::currentTimeMs();
        const bool refreshing =
            app.spectrumSettings.ssidScanOn && app.spectrumSettings.ssidRefreshInterval > 0.0f;
        if (complete && app.commonSettings.spectrumMode != 0 &&
            (app.spectrumSettings.displayMode == 1 || refreshing) &&
            !app.hardwareInfo.scanAlongsideSpectrum) {
            // The device interrupted its spectrum stream for the scan: go back to it.
            d.scanPhase = false;
            d.restartRequested = true;
            d.state = SessionState::StopStreaming;
        }
    }
    // A packet without accepted records gives no list; the history loader merges
    // the stored lists into AppState's.
    if (!list.empty()) {
        if (app.liveHistory && app.liveHistory->isOpen()) {
            app.liveHistory->logAccessPoints(list);
        }
        ++app.ssidScanCount;
    }
}
